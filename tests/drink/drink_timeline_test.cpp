// The drink activity as a child plays it: the real executable, headless, with the bundled
// pack, a script on standard input and the trace read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../headless/run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;

constexpr double kFrame = 1.0 / 60;
// Something that happens inside a frame's step is stamped with the frame's end, so times
// taken from the scene's start may be one frame later than the round figure.
constexpr double kSlack = kFrame + 1e-3;

const std::set<std::string> kApproving = {"NOW THE DRINK IS READY TO HAVE ENJOY IT .mp3", "THAT WAS GREAT WORK .mp3",
                                          "THAT'S RIGHT .mp3"};
const std::set<std::string> kCorrecting = {"AW THAT WAS TOO HOT .mp3", "BLOW SOME MORE .mp3",
                                           "MAKE IT COOLER BY BLOWING IT .mp3"};

RunResult play(const std::string& script) {
    RunResult r = headless_test::runHeadless(script, {"--scene", "DrinkView", "--fresh", "--seed", "5", "--trace-anim"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<const TraceLine*> soundsOf(const RunResult& r, const std::set<std::string>& files) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && files.count(l.str("file"))) out.push_back(&l);
    }
    return out;
}

const TraceLine* stopOf(const RunResult& r, const TraceLine& sound) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound_stop" && l.num("id") == sound.num("id")) return &l;
    }
    return nullptr;
}

int stopsOf(const RunResult& r, const TraceLine& sound) {
    return static_cast<int>(std::count_if(r.trace.begin(), r.trace.end(), [&](const TraceLine& l) {
        return l.ev == "sound_stop" && l.num("id") == sound.num("id");
    }));
}

// The first anim line of `node` naming `animation`, or null.
const TraceLine* anim(const RunResult& r, const std::string& node, const std::string& animation) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "anim" && l.str("node") == node && l.str("name") == animation) return &l;
    }
    return nullptr;
}

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    for (const auto& c : node["children"].GetArray()) {
        if (name == c["name"].GetString()) return &c;
    }
    return nullptr;
}

TEST(DrinkTimeline, OneHoldFromTheStartCoolsTheDrinkAndOpensThePopup) {
    const RunResult r = play(
        "at 0.5 down 100 500\n"
        "at 11.0 dump\n"
        "at 11.5 up 100 500\n"
        "at 11.6 down 100 500\n"
        "at 11.7 up 100 500\n"
        "at 12.5 tap 160 700\n");

    const auto opening = soundsOf(r, {"STARTING VOCAL.mp3"});
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_NEAR(opening[0]->t, 1.0, kSlack);
    ASSERT_NE(stopOf(r, *opening[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *opening[0])->t - opening[0]->t, 7.25, 1e-3);

    // One blow, from the press until the drink is ready 8.85 s later.
    const auto blow = soundsOf(r, {"Air Blow.mp3"});
    ASSERT_EQ(blow.size(), 1u);
    EXPECT_NEAR(blow[0]->t, 0.5, 1e-3);
    EXPECT_TRUE(blow[0]->json->operator[]("loop").GetBool());
    const TraceLine* blowStop = stopOf(r, *blow[0]);
    ASSERT_NE(blowStop, nullptr);
    const double ready = blowStop->t;
    EXPECT_NEAR(ready, 0.5 + 8.85, kSlack);
    const auto approving = soundsOf(r, kApproving);
    ASSERT_EQ(approving.size(), 1u);
    EXPECT_NEAR(approving[0]->t, ready, 1e-3);
    EXPECT_TRUE(soundsOf(r, kCorrecting).empty());

    // The side panda starts to blow with the press and keeps blowing until the drink is ready.
    const TraceLine* bow1 = anim(r, "pandaSide", "Bow fishing_1");
    const TraceLine* bow2 = anim(r, "pandaSide", "Bow fishing_2");
    ASSERT_NE(bow1, nullptr);
    ASSERT_NE(bow2, nullptr);
    EXPECT_NEAR(bow1->t, 0.5, kSlack);
    EXPECT_GT(bow2->t, bow1->t);
    EXPECT_LT(bow2->t, ready);

    // The face: hot while the heat is above 75, then hotter, then the happy run from 45 on.
    const TraceLine* hot2 = anim(r, "pandaFace", "Hot_2");
    const TraceLine* smile = anim(r, "pandaFace", "Smile");
    ASSERT_NE(hot2, nullptr);
    ASSERT_NE(smile, nullptr);
    // Heat 75 comes with the press and 24 steps, heat 45 with 54; the face changes once the
    // one or two "Hot_1" (1.2 s each) already playing and queued have run out.
    EXPECT_GE(hot2->t, 0.5 + 24 * 0.15 - kSlack);
    EXPECT_LT(hot2->t, 0.5 + 24 * 0.15 + 2.4 + kSlack);
    EXPECT_GE(smile->t, 0.5 + 54 * 0.15 - kSlack);
    EXPECT_LT(smile->t, 0.5 + 54 * 0.15 + 2.4 + kSlack);

    // One second after heat 40: the key, written and flushed, and the popup with its sparkle.
    const int key = r.find("setting", 0, "key", "FromDrinkView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[static_cast<size_t>(key)]["value"].GetBool());
    EXPECT_NEAR(r.trace[static_cast<size_t>(key)].t, ready + 1.0, 1e-3);
    EXPECT_EQ(r.trace[static_cast<size_t>(key) + 1].ev, "flush");
    const auto sparkle = soundsOf(r, {"Ending Sparkle.mp3"});
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_NEAR(sparkle[0]->t, ready + 1.0, 1e-3);

    const int dump = r.find("dump");
    ASSERT_GE(dump, 0);
    const rapidjson::Value& scene = r.trace[static_cast<size_t>(dump)]["scene"];
    const rapidjson::Value* drink = child(scene, "DrinkView");
    ASSERT_NE(drink, nullptr);
    EXPECT_EQ((*child(*drink, "levelCompleted"))["scale"][1].GetDouble(), 1.0);
    EXPECT_FALSE((*child(*drink, "pandaSide"))["visible"].GetBool());
    const rapidjson::Value* menu = child(*child(*drink, "settingPanel"), "menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_GT((*child(*menu, "button5"))["pos"][0].GetDouble(), (*child(*menu, "button1"))["pos"][0].GetDouble() + 300);

    // Touch is off from heat 40 on: the later press blows nothing. The house button leads home.
    const int house = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(house, 0);
    EXPECT_EQ(r.trace[static_cast<size_t>(house)].str("transition"), "fade");
    EXPECT_NEAR(r.trace[static_cast<size_t>(house)].t, 12.5 + kFrame + 0.4, kSlack);
    EXPECT_EQ(r.count("sound", "file", "Other button.mp3"), 1);
}

// Each press lowers the heat by one at once: sixty taps do it, and the sixtieth, which makes
// the drink ready by itself, starts no blow that nothing would stop.
TEST(DrinkTimeline, SixtyQuickTapsCoolTheDrinkAsWell) {
    std::string script;
    for (int i = 0; i < 60; ++i) script += "at " + std::to_string(0.5 + 0.1 * i) + " tap 100 500\n";
    script += "at 8.0 dump\n";
    const RunResult r = play(script);

    const auto blows = soundsOf(r, {"Air Blow.mp3"});
    EXPECT_EQ(blows.size(), 59u);
    // Each stopped by its own release, and only then: the sixtieth press stops nothing again.
    for (const TraceLine* b : blows) EXPECT_EQ(stopsOf(r, *b), 1) << b->raw;
    // The voices stay quiet while the opening sentence runs.
    EXPECT_TRUE(soundsOf(r, kCorrecting).empty());
    EXPECT_TRUE(soundsOf(r, kApproving).empty());
    const int key = r.find("setting", 0, "key", "FromDrinkView");
    ASSERT_GE(key, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(key)].t, 0.5 + 5.9 + 1.0, kSlack);
}

TEST(DrinkTimeline, AnEarlyReleaseIsQuietALaterOneIsCorrected) {
    const RunResult r = play(
        "at 0.5 down 100 500\n"
        "at 1.0 back\n"
        "at 2.0 up 100 500\n"
        "at 9.0 down 100 500\n"
        "at 10.0 up 100 500\n"
        "at 12.0 back\n");

    const TraceLine* bow3 = anim(r, "pandaSide", "Bow fishing_3");
    ASSERT_NE(bow3, nullptr);
    EXPECT_NEAR(bow3->t, 2.0, kSlack);
    const auto correcting = soundsOf(r, kCorrecting);
    ASSERT_EQ(correcting.size(), 1u);
    EXPECT_NEAR(correcting[0]->t, 10.0, 1e-3);
    for (const TraceLine* b : soundsOf(r, {"Air Blow.mp3"})) EXPECT_NE(stopOf(r, *b), nullptr);

    // The back key is off for the first 3.0 s, then leads home.
    EXPECT_EQ(r.count("scene"), 2);
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(home)].t, 12.0, 1e-3);
}

// Leaving by the back key between heat 40 and the completion cancels the completion: the
// next hub must not find a key written behind its back.
TEST(DrinkTimeline, TheBackKeyBeforeTheCompletionCancelsIt) {
    const RunResult r = play(
        "at 0.5 down 100 500\n"
        "at 9.8 back\n"
        "at 11.0 up 100 500\n");

    ASSERT_GE(r.find("sound", 0, "file", "Air Blow.mp3"), 0);
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(home)].t, 9.8, 1e-3);
    for (const TraceLine& l : r.trace) {
        if (l.ev == "setting" && l.str("key") == "FromDrinkView") {
            EXPECT_FALSE(l["value"].GetBool()) << l.raw;
        }
    }
    EXPECT_LT(r.find("sound", 0, "file", "Ending Sparkle.mp3"), 0);
}

}  // namespace
