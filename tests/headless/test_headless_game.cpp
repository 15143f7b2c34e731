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
    const std::string blocker = headless_test::freshFolder("blocker") + "/a-file";
    std::ofstream(blocker) << "not a folder\n";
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
        // A run that could save nothing must not play on as if it could.
        {"a data folder inside a file", {"--data", blocker + "/data"}, "", "--data"},
        {"a screenshot folder that is a file", {"--screenshot-dir", blocker}, "", "--screenshot-dir"},
        {"a screenshot folder inside a file", {"--screenshot-dir", blocker + "/shots"}, "", "--screenshot-dir"},
        // A value is shown escaped and cut: no second line, no terminal sequence.
        {"an escape sequence in a value", {"--scene", "\x1b[2J\nView"}, "", "\\x1b[2J\\nView"},
        {"a very long value", {"--lang", std::string(5000, 'a')}, "", "aaa..."},
    };
    for (const Case& c : cases) {
        RunResult r = runHeadless(c.script, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out.substr(0, 200);
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.what;
        EXPECT_LT(r.err.size(), 400u) << c.what;
    }
}

// The trace reaches its file every frame, so a run that is killed keeps what it had traced:
// everything a complete run traces in its first seconds is there after a kill much later.
TEST(HeadlessRunner, AKilledRunKeepsItsTraceUpToTheLastFrame) {
    const std::string dir = headless_test::freshFolder("killed");
    auto readLines = [](const std::string& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    const std::string exe = WARDLEBEE_EXE;
    const std::string full = dir + "/full.jsonl", killed = dir + "/killed.jsonl";
    ASSERT_EQ(std::system((exe + " --headless --fresh --data " + dir + "/a --until 5 --trace " + full + " >/dev/null 2>&1").c_str()), 0);
    // Well past 5 s of virtual time when the kill comes; the run itself would last days.
    const std::string cmd = "( " + exe + " --headless --fresh --data " + dir + "/b --until 900000 --trace " + killed +
                            " & pid=$!; sleep 1.5; kill -9 $pid; wait $pid ) >/dev/null 2>&1";
    ASSERT_NE(std::system(cmd.c_str()), -1);
    const std::vector<std::string> want = readLines(full), got = readLines(killed);
    ASSERT_FALSE(want.empty());
    ASSERT_GE(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // The data folders differ; nothing else of the first seconds may.
        if (want[i].find("\"path\"") != std::string::npos) continue;
        EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
}

TEST(HeadlessRunner, HelpAndVersion) {
    RunResult version = runRaw({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("wardlebee ", 0), 0u) << version.out;
    RunResult help = runRaw({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("cancel X Y [ID]"), std::string::npos);
}

// Each finger of the script is a touch of its own. The drink shows it: a second finger that
// lands on the blow zone under the same id would end the first one's gesture (its blow sound
// stops), under its own id it changes nothing; lifting or cancelling ends the blow.
TEST(HeadlessRunner, FingersOfTheScriptAreSeparateTouches) {
    struct Case {
        const char* what;
        const char* script;
        double stopAt;  // when the first blow sound stops
        int blows;      // blow sounds started
    } cases[] = {
        {"a second finger", "at 1 down 100 500\nat 1.5 down 120 520 1\nat 2 move 130 530 1\nat 3 up 100 500\n", 3.0, 1},
        {"the same finger again", "at 1 down 100 500\nat 1.5 down 120 520\nat 3 up 120 520\n", 1.5, 2},
        {"a cancelled finger", "at 1 down 100 500 4\nat 1.5 move 100 500 0\nat 2.5 cancel 90 490 4\n", 2.5, 1},
        {"lifting a finger never put down", "at 1 down 100 500 2\nat 1.5 up 100 500 3\nat 2 up 100 500 2\n", 2.0, 1},
    };
    for (const Case& c : cases) {
        RunResult r = runHeadless(std::string(c.script) + "at 3.2 quit\n", {"--scene", "DrinkView"});
        expectCleanTrace(r);
        const int blow = r.find("sound", 0, "file", "Air Blow.mp3");
        ASSERT_GE(blow, 0) << c.what;
        EXPECT_TRUE(r.trace[blow]["loop"].GetBool()) << c.what;
        expectWithinAFrameAfter(r.trace[blow].t, 1.0);
        EXPECT_EQ(r.count("sound", "file", "Air Blow.mp3"), c.blows) << c.what;
        int stop = -1;
        for (size_t i = blow + 1; i < r.trace.size() && stop < 0; ++i) {
            if (r.trace[i].ev == "sound_stop" && r.trace[i].num("id") == r.trace[blow].num("id")) stop = int(i);
        }
        ASSERT_GE(stop, 0) << c.what;
        expectWithinAFrameAfter(r.trace[stop].t, c.stopAt);
    }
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

// A pack with files missing: the game plays on, and each missing file is named in exactly one
// line however many nodes ask for it.
TEST(HeadlessRunner, EachMissingFileIsNamedOnceAndTheGameGoesOn) {
    namespace fs = std::filesystem;
    const fs::path pack = fs::path(headless_test::freshFolder("holey")) / "assets";
    fs::copy(WARDLEBEE_ASSETS, pack, fs::copy_options::recursive);
    const std::vector<std::string> missing = {"RoomView_Bg.png", "Panda_Front.json", "star.plist"};
    for (const std::string& f : missing) fs::remove(pack / f);
    RunResult r = runHeadless("at 6 quit\n", {"--assets", pack.string(), "--scene", "RoomView"});
    expectCleanTrace(r);
    for (const std::string& f : missing) {
        int lines = 0;
        for (const TraceLine& line : r.trace)
            if ((line.ev == "assert" || line.ev == "log") && line.str("text").find(f) != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1) << f;
    }
}
