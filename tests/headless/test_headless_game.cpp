// The game's start-up as the headless runner shows it: the launch order, the life cycle, a
// re-created surface, the host's callbacks, and the runner's own contract (output, errors).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "run_game.h"

using headless_test::RunResult;
using headless_test::runHeadless;
using headless_test::runRaw;
using headless_test::TraceLine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Timers and scripted events land on frame boundaries: at the time asked for, or up to one
// frame later (times in the trace have three decimals).
void expectWithinAFrameAfter(double t, double expected, double frame = kFrame) {
    EXPECT_GE(t, expected - 1e-3);
    EXPECT_LE(t, expected + frame + 1e-3);
}

void expectCleanTrace(const RunResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.badLines.empty()) << "not a trace line: " << (r.badLines.empty() ? "" : r.badLines[0]);
    EXPECT_FALSE(r.trace.empty());
}

TEST(HeadlessRunner, StandardOutputCarriesOnlyTraceLines) {
    RunResult r = runRaw({"--headless", "--data", headless_test::freshFolder("plain"), "--script", "-", "--trace", "-"},
                         "at 1 quit\n");
    expectCleanTrace(r);
    for (const TraceLine& line : r.trace) EXPECT_LE(line.t, 1.0 + 1e-9) << line.raw;
    // Log lines go into the trace, not around it.
    EXPECT_GT(r.count("log"), 0);
}

TEST(HeadlessRunner, LaunchesInTheOrderOfTheStartUpSequence) {
    RunResult r = runHeadless("at 2 quit\n", {"--fresh", "--lang", "de", "--tracking-id", "UA-123"});
    expectCleanTrace(r);
    const int tracker = r.find("host", 0, "call", "setTrackerWithTrackingId");
    ASSERT_GE(tracker, 0);
    EXPECT_EQ(r.trace[tracker].args(), std::vector<std::string>{"UA-123"});
    const int music = r.find("music", tracker, "file", "MAIN SCREEN.mp3");
    ASSERT_GT(music, tracker);
    EXPECT_TRUE(r.trace[music]["loop"].GetBool());
    const int silent = r.find("music_volume", music);
    ASSERT_GT(silent, music);
    EXPECT_EQ(r.trace[silent].num("v"), 0);
    const int language = r.find("host", silent, "call", "call_multilang");
    ASSERT_GT(language, silent);
    EXPECT_EQ(r.trace[language].args(), std::vector<std::string>{"10"});
    // The splash asks the host at its set-up, and a scene line follows its set-up.
    const int hide = r.find("host", language, "call", "hideMore");
    ASSERT_GT(hide, language);
    const int splash = r.find("scene", hide, "name", "SplashActivity");
    ASSERT_GT(splash, hide);
    EXPECT_EQ(r.trace[splash].str("transition"), "none");
    const int title = r.find("scene", splash, "name", "MainScreen");
    ASSERT_GT(title, splash);
    EXPECT_EQ(r.trace[title].str("transition"), "none");
    expectWithinAFrameAfter(r.trace[title].t - r.trace[splash].t, 0.2);
    // Nothing starts twice.
    EXPECT_EQ(r.count("scene"), 2);
    EXPECT_EQ(r.count("host", "call", "setTrackerWithTrackingId"), 1);
}

TEST(HeadlessRunner, LanguageAndTrackingIdComeFromTheRightPlace) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string env;
        std::string language;
        std::string trackingId;
    } cases[] = {
        {"a German device", {"--lang", "de"}, "", "10", ""},
        {"a stored choice beats the device", {"--lang", "de", "--set", "IsLocalAppLanguage=true", "--set", "MyMultiLanguageID=19"}, "", "19", ""},
        {"a stored id alone does not", {"--lang", "de", "--set", "MyMultiLanguageID=19"}, "", "10", ""},
        {"an unknown device language is English", {"--lang", "EN"}, "", "13", ""},
        {"the tracking id from the environment", {"--lang", "th"}, "WARDLEBEE_TRACKING_ID=UA-ENV", "49", "UA-ENV"},
        {"the option beats the environment", {"--lang", "pt", "--tracking-id", "UA-OPT"}, "WARDLEBEE_TRACKING_ID=UA-ENV", "38", "UA-OPT"},
    };
    for (const Case& c : cases) {
        RunResult r = runHeadless("at 0.1 quit\n", c.args, c.env);
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        const int language = r.find("host", 0, "call", "call_multilang");
        const int tracker = r.find("host", 0, "call", "setTrackerWithTrackingId");
        ASSERT_GE(language, 0) << c.what;
        ASSERT_GE(tracker, 0) << c.what;
        EXPECT_EQ(r.trace[language].args(), std::vector<std::string>{c.language}) << c.what;
        EXPECT_EQ(r.trace[tracker].args(), std::vector<std::string>{c.trackingId}) << c.what;
    }
}

// The volumes after each life-cycle step, and when the splash hands over.
TEST(HeadlessRunner, BackgroundMutesAndForegroundRestoresEvenDuringTheSplash) {
    RunResult r = runHeadless("at 0.1 background\nat 0.5 foreground\nat 1 quit\n");
    expectCleanTrace(r);
    const int hidden = r.find("music_volume", r.find("scene", 0, "name", "SplashActivity"));
    ASSERT_GE(hidden, 0);
    struct Step {
        const char* ev;
        double v;
        double t;
    } expected[] = {{"music_volume", 0, 0.1}, {"fx_volume", 0, 0.1}, {"music_volume", 0.7, 0.5}, {"fx_volume", 1, 0.5}};
    int at = hidden;
    for (const Step& s : expected) {
        at = r.find(s.ev, static_cast<size_t>(at));
        ASSERT_GE(at, 0) << s.ev << " " << s.v;
        EXPECT_NEAR(r.trace[at].num("v"), s.v, 1e-6) << s.ev;
        expectWithinAFrameAfter(r.trace[at].t, s.t);
        ++at;
    }
    // The frame loop stood still in the background: the splash's 0.2 s ran 0.1 before and
    // 0.1 after.
    const int title = r.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(title, 0);
    expectWithinAFrameAfter(r.trace[title].t, 0.6, 2 * kFrame);
}

TEST(HeadlessRunner, ANewSurfacePostsTheForegroundNotificationOnceAndDoesNotRelaunch) {
    RunResult r = runHeadless("at 0.5 surface 800 600\nat 1 quit\n");
    expectCleanTrace(r);
    ASSERT_EQ(r.count("notify", "name", "event_come_to_foreground"), 1);
    expectWithinAFrameAfter(r.trace[r.find("notify")].t, 0.5);
    EXPECT_EQ(r.count("music"), 1);
    EXPECT_EQ(r.count("host", "call", "setTrackerWithTrackingId"), 1);
    EXPECT_EQ(r.count("scene", "name", "SplashActivity"), 1);
}

TEST(HeadlessRunner, AdvertisingCallbacksWriteTheStoreOnTheNextFrame) {
    RunResult r = runHeadless("at 0.5 host isAdColonyAdAvailable\nat 0.7 host AdColonyVideoShown\n"
                              "at 0.8 host saveShareCallback\nat 0.9 host ScaleMyView 89\nat 1 quit\n");
    expectCleanTrace(r);
    const struct {
        const char* text;
        bool value;
        double t;
    } expected[] = {{"AdColony ad Available", true, 0.5}, {"AdColony Video Compelte", false, 0.7}};
    size_t from = 0;
    for (const auto& e : expected) {
        const int box = r.find("messagebox", from, "text", e.text);
        ASSERT_GE(box, 0) << e.text;
        EXPECT_EQ(r.trace[box].str("title"), e.text);
        expectWithinAFrameAfter(r.trace[box].t, e.t);
        const int setting = r.find("setting", box, "key", "isAdColonyAdAvailable");
        ASSERT_GT(setting, box);
        EXPECT_EQ(r.trace[setting]["value"].GetBool(), e.value);
        EXPECT_GT(r.find("flush", setting), setting);
        from = static_cast<size_t>(setting) + 1;
    }
    EXPECT_EQ(r.count("messagebox"), 2);
}

TEST(HeadlessRunner, SceneOptionRunsTheLaunchThenStartsAtThatScreen) {
    RunResult r = runHeadless("at 1 quit\n", {"--scene", "MainScreen"});
    expectCleanTrace(r);
    EXPECT_EQ(r.count("scene", "name", "SplashActivity"), 0);
    const int first = r.find("scene");
    ASSERT_GE(first, 0);
    EXPECT_EQ(r.trace[first].str("name"), "MainScreen");
    EXPECT_LT(r.find("host", 0, "call", "call_multilang"), first);
    EXPECT_LT(r.find("music", 0, "file", "MAIN SCREEN.mp3"), first);
}

TEST(HeadlessRunner, DumpsTheRunningSceneToTheTraceOrAFile) {
    const std::string dir = headless_test::freshFolder("dumps");
    const std::string file = dir + "/new folder/scene graph.json";
    RunResult r = runHeadless("at 0.5 dump\nat 0.5 dump " + file + "\nat 0.6 quit\n");
    expectCleanTrace(r);
    const int dump = r.find("dump");
    ASSERT_GE(dump, 0);
    const auto& scene = r.trace[dump]["scene"];
    ASSERT_TRUE(scene.IsObject());
    ASSERT_TRUE(scene["children"].IsArray());
    ASSERT_FALSE(scene["children"].Empty());
    EXPECT_STREQ(scene["children"][0]["class"].GetString(), "MainScreen");
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    rapidjson::Document fromFile;
    fromFile.Parse(line.c_str());
    ASSERT_FALSE(fromFile.HasParseError());
    EXPECT_STREQ(fromFile["children"][0]["class"].GetString(), "MainScreen");
}

// Scripts find where to touch from the dump: every node's box in design coordinates, a
// skeleton's from its pose, and each sprite's picture by name.
TEST(HeadlessRunner, DumpGivesEveryNodeItsScreenBoxAndEverySpriteItsPicture) {
    RunResult r = runHeadless("at 0.1 dump\nat 0.2 quit\n", {"--fresh"});
    expectCleanTrace(r);
    const int splash = r.find("dump");
    ASSERT_GE(splash, 0);
    const auto& layer = r.trace[splash]["scene"]["children"][0];
    ASSERT_STREQ(layer["class"].GetString(), "SplashActivity");
    const auto& picture = layer["children"][0];
    EXPECT_STREQ(picture["name"].GetString(), "splash");
    EXPECT_STREQ(picture["texture"].GetString(), "Splash.png");
    ASSERT_EQ(picture["box"].Size(), 4u);
    const double full[4] = {0, 0, 1024, 768};
    for (rapidjson::SizeType i = 0; i < 4; ++i) EXPECT_NEAR(picture["box"][i].GetDouble(), full[i], 1e-3) << i;
    EXPECT_FALSE(layer.HasMember("texture")) << "only sprites name a picture";

    // A skeleton node's box is its pose, not an empty point at its feet.
    RunResult hub = runHeadless("at 0.5 dump\nat 0.6 quit\n", {"--fresh", "--scene", "RoomView"});
    expectCleanTrace(hub);
    const int later = hub.find("dump");
    ASSERT_GE(later, 0);
    const rapidjson::Value* panda = nullptr;
    std::function<void(const rapidjson::Value&)> walk = [&](const rapidjson::Value& n) {
        if (std::string(n["name"].GetString()) == "frontPanda") panda = &n;
        for (const auto& c : n["children"].GetArray()) walk(c);
    };
    walk(hub.trace[later]["scene"]);
    ASSERT_NE(panda, nullptr);
    EXPECT_STREQ((*panda)["class"].GetString(), "SkeletonAnimation");
    const auto& box = (*panda)["box"];
    EXPECT_LT(box[0].GetDouble(), box[2].GetDouble());
    EXPECT_LT(box[1].GetDouble(), box[3].GetDouble());
    EXPECT_FALSE(panda->HasMember("texture"));
}

TEST(HeadlessRunner, UntilEndsTheRunAndTheTraceClockIsVirtual) {
    RunResult r = runHeadless("", {"--until", "0.5", "--dt", "0.1"});
    expectCleanTrace(r);
    const int title = r.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(title, 0);
    // With frames of 0.1 s every line falls on a tenth.
    expectWithinAFrameAfter(r.trace[title].t, 0.2, 0.1);
    for (const TraceLine& line : r.trace) {
        EXPECT_LE(line.t, 0.5 + 1e-9);
        EXPECT_NEAR(line.t * 10, std::round(line.t * 10), 1e-6) << line.raw;
    }
}

TEST(HeadlessRunner, BadInputIsOneLineAndExitTwoWithNothingRun) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        std::string mention;
    } cases[] = {
        {"a script line that does not parse", {}, "at 0.5 back\nat x tap 1 2\n", "line 2"},
        {"an unknown option", {"--frobnicate"}, "", "--frobnicate"},
        {"a bad dt", {"--dt", "abc"}, "", "--dt"},
        {"an unknown screen", {"--scene", "NoSuchView"}, "", "--scene"},
        // Both once ran no frame at all, or never ended.
        {"a time beyond any run", {}, "at 1e17 quit\n", "line 1"},
        {"a frame too short to count", {"--dt", "1e-300"}, "", "--dt"},
    };
    for (const Case& c : cases) {
        RunResult r = runHeadless(c.script, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out.substr(0, 200);
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    }
}

TEST(HeadlessRunner, HelpAndVersion) {
    RunResult version = runRaw({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("wardlebee ", 0), 0u) << version.out;
    RunResult help = runRaw({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(HeadlessRunner, ScreenshotsHaveTheFrameSize) {
    const std::string dir = headless_test::freshFolder("shots");
    // The script's file lands in a folder of its own, made on the way.
    RunResult r = runHeadless("at 0.5 screenshot " + dir + "/made/title.png\nat 0.6 quit\n",
                              {"--frame-size", "640x480", "--screenshot-dir", dir + "/each"});
    expectCleanTrace(r);
    if (r.find("log", 0, "text", "screenshots are not available in this build (" + dir + "/made/title.png not written)") >= 0) {
        GTEST_SKIP() << "built without the software renderer";
    }
    auto pngSize = [](const std::string& path, int& w, int& h) {
        std::ifstream in(path, std::ios::binary);
        unsigned char b[24] = {};
        in.read(reinterpret_cast<char*>(b), 24);
        if (!in || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return false;
        w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
        h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
        return true;
    };
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(dir + "/made/title.png", w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // One picture per screen shown.
    EXPECT_TRUE(std::filesystem::exists(dir + "/each/001-SplashActivity.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/each/002-MainScreen.png"));
}

}  // namespace
