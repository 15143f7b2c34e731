// The stairs activity as a child plays it: the real executable, headless, with the bundled
// pack, a script on standard input and the trace and scene dumps read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../headless/run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = kFrame + 1e-3;

constexpr double kLeftX = 113.65, kRightX = 908.40, kButtonY = 118.35;
constexpr const char* kTap = "Other button.mp3";
constexpr const char* kChooseTheRight = "A AW CHOOSE THE RIGHT 1 .mp3";
constexpr const char* kIncorrect = "NO THAT'S INCORRECT .mp3";
constexpr const char* kOpening = "BE VERY CAREFUL WHILE GO UP AND DOWN THOUGH STAIRS.mp3";
constexpr double kPandaX = 549.937927, kPandaStartY = 362.92337;

// Where each step puts the panda: after the right press, after the left press.
constexpr double kRightY[8] = {336.98291, 300.098785, 264.106384, 228.195053, 189.284363, 149.319824, 115.354019, 76.443321};
constexpr double kLeftY[8] = {321.986053, 287.047485, 251.136169, 212.225464, 175.260284, 139.348953, 101.411018, 64.445854};
constexpr double kHighlightY[8] = {361.950592, 323.013947, 283.047485, 244.164658, 210.198853, 175.260284, 138.37619, 95.412285};

// A sound step of `length` seconds ends with the first frame at or past it.
double onFrames(double length) { return std::ceil(length * 60 - 1e-6) / 60; }

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}
std::string tap(double t, bool right) {
    return "at " + num(t) + " tap " + num(right ? kRightX : kLeftX) + " " + num(kButtonY) + "\n";
}
std::string dumpAt(double t) { return "at " + num(t) + " dump\n"; }

RunResult play(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scene", "StairView", "--fresh", "--seed", "5", "--trace-anim"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = headless_test::runHeadless(script, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<const TraceLine*> all(const RunResult& r, const std::string& ev, const char* key = nullptr,
                                  const std::string& value = {}) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == ev && (!key || l.str(key) == value)) out.push_back(&l);
    }
    return out;
}

std::vector<double> timesOf(const RunResult& r, const std::string& file) {
    std::vector<double> out;
    for (const TraceLine* l : all(r, "sound", "file", file)) out.push_back(l->t);
    return out;
}

// When a sound was stopped; -1 if it never was.
double stopTime(const RunResult& r, const TraceLine& sound) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound_stop" && l.num("id") == sound.num("id")) return l.t;
    }
    return -1;
}

// The panda's track-1 animations that started at or after `from`, in order.
std::vector<std::pair<double, std::string>> pandaAnims(const RunResult& r, double from = 0) {
    std::vector<std::pair<double, std::string>> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "anim" && l.str("node") == "panda" && l.num("track") == 1 && l.t >= from - 1e-6)
            out.emplace_back(l.t, l.str("name"));
    }
    return out;
}

double firstAnim(const RunResult& r, const std::string& name, double from = 0) {
    for (const auto& [t, n] : pandaAnims(r, from)) {
        if (n == name) return t;
    }
    return -1;
}

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    for (const auto& c : node["children"].GetArray()) {
        if (name == c["name"].GetString()) return &c;
    }
    return nullptr;
}

// The activity layer of each dump, in order.
std::vector<const rapidjson::Value*> stairDumps(const RunResult& r) {
    std::vector<const rapidjson::Value*> out;
    for (const TraceLine* l : all(r, "dump")) out.push_back(child((*l)["scene"], "StairView"));
    return out;
}

double y(const rapidjson::Value& node) { return node["pos"][1].GetDouble(); }
double x(const rapidjson::Value& node) { return node["pos"][0].GetDouble(); }
bool visible(const rapidjson::Value& node) { return node["visible"].GetBool(); }
int actions(const rapidjson::Value& node) { return node["actions"].GetInt(); }

// Which highlights (1 to 8) are visible.
std::vector<int> litHighlights(const rapidjson::Value& layer) {
    std::vector<int> out;
    for (int n = 1; n <= 8; ++n) {
        const rapidjson::Value* h = child(layer, "stairHighlights[" + std::to_string(n - 1) + "]");
        if (h && visible(*h)) out.push_back(n);
    }
    return out;
}

std::vector<const rapidjson::Value*> soundTexts(const rapidjson::Value& layer, int z) {
    std::vector<const rapidjson::Value*> out;
    for (const auto& c : layer["children"].GetArray()) {
        if (std::string("soundText") == c["name"].GetString() && c["z"].GetInt() == z) out.push_back(&c);
    }
    return out;
}

// ---- the whole way down ----------------------------------------------------------------------

struct Descent {
    double right[8], left[8];
    Descent() {
        for (int n = 0; n < 7; ++n) {
            right[n] = 6.5 + 1.2 * n;
            left[n] = right[n] + 0.6;
        }
        // The last step comes after the sound texts of the seventh have gone.
        right[7] = left[6] + 1.7;
        left[7] = right[7] + 0.7;
    }
};

TEST(StairsTimeline, SixteenCorrectPressesTakeThePandaDownAndOpenThePopupAfterTheFinale) {
    const Descent d;
    const double last = d.left[7];
    std::string script;
    for (int n = 0; n < 8; ++n) {
        script += tap(d.right[n], true) + dumpAt(d.right[n] + 0.55);
        script += tap(d.left[n], false) + (n < 7 ? dumpAt(d.left[n] + 0.55) : dumpAt(last + 0.35));
    }
    // Touches during the finale and on the popup.
    script += tap(last + 0.5, true) + tap(last + 0.9, false) + tap(last + 1.3, true);
    script += tap(last + 2.2, false) + tap(last + 2.6, true) + dumpAt(last + 3.0);
    const RunResult r = play(script);
    const auto dumps = stairDumps(r);
    ASSERT_EQ(dumps.size(), 17u);

    const auto opening = all(r, "sound", "file", kOpening);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_NEAR(opening[0]->t, 1.0, kSlack);
    EXPECT_NEAR(stopTime(r, *opening[0]) - opening[0]->t, 4.95, 1e-3);

    // One button sound a correct press, none for the five touches after the last one.
    const auto taps = timesOf(r, kTap);
    ASSERT_EQ(taps.size(), 16u);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE("step " + std::to_string(n + 1));
        EXPECT_NEAR(taps[static_cast<size_t>(2 * n)], d.right[n], 1e-3);
        EXPECT_NEAR(taps[static_cast<size_t>(2 * n + 1)], d.left[n], 1e-3);

        // The panda keeps its x and reaches the half-step, then the stair.
        const rapidjson::Value& afterRight = *dumps[static_cast<size_t>(2 * n)];
        EXPECT_NEAR(x(*child(afterRight, "panda")), kPandaX, 1e-3);
        EXPECT_NEAR(y(*child(afterRight, "panda")), kRightY[n], 1e-3);
        // The animations a press sets appear in the trace with the frame after the touch.
        EXPECT_NEAR(firstAnim(r, "Stair_Down_1", d.right[n]), d.right[n] + kFrame, 1e-3);
        EXPECT_NEAR(firstAnim(r, "Stair_Down_2", d.left[n]), d.left[n] + kFrame, 1e-3);
        if (n == 7) break;

        const rapidjson::Value& afterLeft = *dumps[static_cast<size_t>(2 * n + 1)];
        EXPECT_NEAR(x(*child(afterLeft, "panda")), kPandaX, 1e-3);
        EXPECT_NEAR(y(*child(afterLeft, "panda")), kLeftY[n], 1e-3);

        // The button to press next pulses, the other one is still; the pulse stops once the
        // panda stands on the last stair but one (the step count has reached 8).
        {
            EXPECT_EQ(actions(*child(afterRight, "leftButton")), 1);
            EXPECT_EQ(actions(*child(afterRight, "rightButton")), 0);
            EXPECT_EQ(actions(*child(afterLeft, "rightButton")), n < 6 ? 1 : 0);
            EXPECT_EQ(actions(*child(afterLeft, "leftButton")), 0);
            // The highlight moves on to the stair the panda stands on.
            EXPECT_EQ(litHighlights(afterRight), std::vector<int>{n + 1});
            EXPECT_EQ(litHighlights(afterLeft), std::vector<int>{n + 2});
            // Four sound texts over the next stair: the first flying, three still waiting.
            const auto texts = soundTexts(afterLeft, 15);
            ASSERT_EQ(texts.size(), 4u);
            int waiting = 0;
            for (const auto* t : texts) {
                if (visible(*t)) {
                    EXPECT_GT(y(*t), kHighlightY[n + 1] + 20 + 1);
                } else {
                    ++waiting;
                    EXPECT_NEAR(x(*t), 407.103241, 1e-3);
                    EXPECT_NEAR(y(*t), kHighlightY[n + 1] + 20, 1e-3);
                }
            }
            EXPECT_EQ(waiting, 3);

            // Each left press says its stair for 1.0 s.
            const auto step = all(r, "sound", "file", "Stair_" + std::to_string(n + 1) + ".mp3");
            ASSERT_FALSE(step.empty());
            EXPECT_NEAR(step[0]->t, d.left[n], 1e-3);
            EXPECT_NEAR(stopTime(r, *step[0]), d.left[n] + 1.0, 1e-3);
        }
    }
    EXPECT_EQ(all(r, "sound", "file", "Stair_9.mp3").size(), 0u);

    // The eighth left press: no sound texts of its own and no highlight change; the buttons
    // are still. The top stair has lit, its two to four texts wait over it.
    const rapidjson::Value& finale = *dumps[15];
    EXPECT_TRUE(soundTexts(finale, 15).empty());
    const auto lit = litHighlights(finale);
    EXPECT_EQ(lit.back(), 8);
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(std::count(lit.begin(), lit.end(), n), 0) << n;
    const auto waiting = soundTexts(finale, 0);
    for (const auto* t : waiting) {
        EXPECT_FALSE(visible(*t));
        EXPECT_NEAR(x(*t), 407.103241, 1e-3);
        EXPECT_NEAR(y(*t), kHighlightY[0] + 20, 1e-3);
    }
    for (const char* b : {"leftButton", "rightButton"}) {
        EXPECT_EQ(actions(*child(finale, b)), 0) << b;
        EXPECT_NEAR((*child(finale, b))["scale"][0].GetDouble(), 1.0, 1e-6) << b;
        EXPECT_NEAR((*child(finale, b))["scale"][1].GetDouble(), 1.26, 1e-6) << b;
    }

    // The last press's own stair sound is cut at once by the finale, which cheers for 1.8 s
    // and plays each stair's sound once a sprite, 0.2 s apart, stair k first at 0.2 (k + 1).
    const auto eighth = all(r, "sound", "file", "Stair_8.mp3");
    ASSERT_FALSE(eighth.empty());
    EXPECT_NEAR(eighth[0]->t, last, 1e-3);
    EXPECT_NEAR(stopTime(r, *eighth[0]), last, 1e-3);
    const auto wonderful = all(r, "sound", "file", "THAT WAS WONDERFUL .mp3");
    ASSERT_EQ(wonderful.size(), 1u);
    EXPECT_NEAR(wonderful[0]->t, last, 1e-3);
    EXPECT_NEAR(stopTime(r, *wonderful[0]), last + 1.8, 1e-3);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("finale stair " + std::to_string(k));
        std::vector<const TraceLine*> sounds;
        for (const TraceLine* s : all(r, "sound", "file", "Stair_" + std::to_string(k) + ".mp3")) {
            if (s->t > last + 0.1) sounds.push_back(s);
        }
        // One sound a sprite: two to four a stair.
        EXPECT_GE(sounds.size(), 2u);
        EXPECT_LE(sounds.size(), 4u);
        if (k == 1) {
            EXPECT_EQ(sounds.size(), waiting.size());
        }
        for (size_t j = 0; j < sounds.size(); ++j) {
            EXPECT_NEAR(sounds[j]->t, last + 0.2 * (k + 1) + 0.2 * static_cast<double>(j), 1e-3);
            EXPECT_NEAR(stopTime(r, *sounds[j]) - sounds[j]->t, 0.5, 1e-3);
        }
    }

    // 1.8 s after the last press: the key, flushed, once; the popup with its sparkle.
    const auto keys = all(r, "setting", "key", "FromStairView");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE((*keys[0])["value"].GetBool());
    EXPECT_NEAR(keys[0]->t, last + 1.8, kSlack);
    const auto sparkle = timesOf(r, "Ending Sparkle.mp3");
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_NEAR(sparkle[0], keys[0]->t, 1e-3);
    const rapidjson::Value& done = *dumps[16];
    EXPECT_EQ((*child(done, "levelCompleted"))["scale"][1].GetDouble(), 1.0);
    EXPECT_FALSE(visible(*child(done, "panda")));
    EXPECT_NEAR(y(*child(done, "panda")), 64.445854, 1e-3);
    EXPECT_EQ(litHighlights(done), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---- set-up -------------------------------------------------------------------------------------

// The layer's children in drawing order with their z-order, tag, place, scale and visibility.
TEST(StairsTimeline, TheSetUpLaysOutTheStaircase) {
    const RunResult r = play(dumpAt(0.5) + dumpAt(0.75) + dumpAt(1.0) + dumpAt(1.25));
    ASSERT_EQ(r.count("host", "call", "sendScreen"), 1);
    EXPECT_EQ(r.trace[static_cast<size_t>(r.find("host", 0, "call", "sendScreen"))].args(),
              std::vector<std::string>{"Wardlebee_StairView"});
    const auto dumps = stairDumps(r);
    ASSERT_EQ(dumps.size(), 4u);
    // The right button pulses from the start: out to 1.1 in 0.5 s, back in 0.5 s, again.
    const double pulse[4] = {1.1, 1.05, 1.0, 1.05};
    for (size_t i = 0; i < 4; ++i) {
        const rapidjson::Value& right = *child(*dumps[i], "rightButton");
        EXPECT_NEAR(right["scale"][0].GetDouble(), pulse[i], 1e-3) << i;
        EXPECT_NEAR(right["scale"][1].GetDouble(), 1.26 * pulse[i], 1e-3) << i;
        EXPECT_EQ(actions(right), 1);
        EXPECT_EQ(actions(*child(*dumps[i], "leftButton")), 0);
    }
    struct Row {
        std::string name;
        int z, tag;
        double x, y, sx, sy;
        bool visible;
    };
    std::vector<Row> expected = {
        {"background", 0, -1, 512, 384, 1, 1, true},
        {"door", 0, -1, 501.948059, 461.821411, 1, 1, true},
        {"stairs", 0, -1, 512.972778, 231.194427, 1, 1, true},
    };
    for (int n = 8; n >= 1; --n) {
        const double hx[8] = {505.028503, 511.027222, 511.027222, 511.027222, 514.107666, 512.0, 510.054474, 507.136169};
        expected.push_back({"stairHighlights[" + std::to_string(n - 1) + "]", 0, -1, hx[n - 1], kHighlightY[n - 1], 1, 1,
                            n == 1});
    }
    const std::vector<Row> rest = {
        {"leftButton", 2, -1, 113.65168, 118.353386, 1, 1.26, true},
        {"rightButton", 2, -1, 908.402771, 118.353386, 1.1, 1.386, true},  // pulsing, at its widest
        {"wood", 3, -1, 512.972778, 463.766937, 1, 1, true},
        {"panda", 10, -1, kPandaX, kPandaStartY, 0.74 * 0.33, 0.33, true},
        {"hintHand", 1000, -1, 960.283752, 85.441422, -1, -1, true},
        {"levelCompleted", 1000, 2111, 0, 0, 1, 0, true},
        {"settingPanel", 100000, 8956, 0, 0, 1, 1, true},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    const auto& children = (*dumps[0])["children"];
    ASSERT_EQ(children.Size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& e = expected[i];
        const rapidjson::Value& c = children[static_cast<rapidjson::SizeType>(i)];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(std::string(c["name"].GetString()), e.name);
        EXPECT_EQ(c["z"].GetInt(), e.z);
        EXPECT_EQ(c["tag"].GetInt(), e.tag);
        EXPECT_NEAR(x(c), e.x, 1e-3);
        EXPECT_NEAR(y(c), e.y, 1e-3);
        if (e.sx >= 0) {
            EXPECT_NEAR(c["scale"][0].GetDouble(), e.sx, 1e-2);
            EXPECT_NEAR(c["scale"][1].GetDouble(), e.sy, 1e-2);
        }
        EXPECT_EQ(visible(c), e.visible);
    }
}

// Leaving by the back key in the middle of the finale takes its pending stair sounds, sound
// texts and completion along: nothing of the stairs sounds over the house.
TEST(StairsTimeline, LeavingDuringTheFinaleLeavesNothingOfItBehind) {
    const Descent d;
    std::string script;
    for (int n = 0; n < 8; ++n) script += tap(d.right[n], true) + tap(d.left[n], false);
    const double back = d.left[7] + 0.5;
    script += "at " + num(back) + " back\n";
    const RunResult r = play(script, {"--until", num(back + 3.0)});
    const int house = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(house, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(house)].t, back, kSlack);
    EXPECT_GE(r.find("sound", 0, "file", "Stair_1.mp3"), 0);
    for (const TraceLine& l : r.trace) {
        if (l.ev != "sound" || l.t < back) continue;
        const std::string file = l.str("file");
        EXPECT_NE(file.rfind("Stair_", 0), 0u) << l.raw;
        EXPECT_NE(file, "Ending Sparkle.mp3") << l.raw;
    }
    EXPECT_EQ(r.find("setting", 0, "key", "FromStairView"), -1);
}

// ---- wrong presses ------------------------------------------------------------------------------

// A left press before any right press: the button sound and the sad face, and the voice only
// once the opening sentence is over; the panda stays on the top stair and the next right press
// is still the first step.
TEST(StairsTimeline, ALeftPressFirstIsWrongAndSaysSoOnlyAfterTheOpeningSentence) {
    struct Case {
        double at;
        bool voice;
    };
    for (const Case c : {Case{0.5, false}, Case{3.0, false}, Case{6.5, true}}) {
        SCOPED_TRACE("left press at " + num(c.at));
        const RunResult r = play(tap(c.at, false) + dumpAt(c.at + 0.6) + tap(c.at + 1.0, true) + dumpAt(c.at + 1.6),
                                 {"--until", "10"});
        EXPECT_EQ(timesOf(r, kTap), (std::vector<double>{c.at, c.at + 1.0}));
        const auto voice = all(r, "sound", "file", kChooseTheRight);
        ASSERT_EQ(voice.size(), c.voice ? 1u : 0u);
        if (c.voice) {
            EXPECT_NEAR(voice[0]->t, c.at, 1e-3);
            EXPECT_NEAR(stopTime(r, *voice[0]), c.at + onFrames(2.71), 1e-3);
        }
        EXPECT_NEAR(firstAnim(r, "Sad_EB", c.at), c.at + kFrame, 1e-3);
        EXPECT_EQ(all(r, "sound", "file", "Stair_1.mp3").size(), 0u);

        const auto dumps = stairDumps(r);
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_NEAR(y(*child(*dumps[0], "panda")), kPandaStartY, 1e-3);
        EXPECT_EQ(actions(*child(*dumps[0], "rightButton")), 1);  // still the one pulsing
        EXPECT_EQ(litHighlights(*dumps[0]), std::vector<int>{1});
        const rapidjson::Value& hand = *child(*dumps[0], "hintHand");
        EXPECT_TRUE(visible(hand));
        EXPECT_NEAR(x(hand), 960.283752, 1e-3);
        EXPECT_NEAR(y(hand), 85.441422, 1e-3);

        EXPECT_NEAR(y(*child(*dumps[1], "panda")), kRightY[0], 1e-3);
        const rapidjson::Value& moved = *child(*dumps[1], "hintHand");
        EXPECT_NEAR(x(moved), 164.559845, 1e-3);
        EXPECT_NEAR(y(moved), 83.414818, 1e-3);
    }
}

// Right twice: the second is wrong, says "NO THAT'S INCORRECT" and refuses; a wrong left press
// while a stair sound runs only gets the button sound and the sad face.
TEST(StairsTimeline, ARightPressTwiceAndAWrongPressDuringAStepSound) {
    const RunResult r = play(tap(6.5, true) + tap(7.5, true) + dumpAt(7.8) + dumpAt(7.9) + dumpAt(8.0) + dumpAt(8.95) +
                             dumpAt(9.05) + tap(9.9, false) + tap(10.5, false) + dumpAt(11.0) + tap(11.5, true) +
                             dumpAt(12.1));
    EXPECT_EQ(timesOf(r, kTap), (std::vector<double>{6.5, 7.5, 9.9, 10.5, 11.5}));
    const auto no = all(r, "sound", "file", kIncorrect);
    ASSERT_EQ(no.size(), 1u);
    EXPECT_NEAR(no[0]->t, 7.5, 1e-3);
    EXPECT_NEAR(stopTime(r, *no[0]), 7.5 + onFrames(2.14), 1e-3);
    // The refusal, then the waiting pose on a loop.
    EXPECT_NEAR(firstAnim(r, "Stair_Down_No", 7.5), 7.5 + kFrame, 1e-3);
    EXPECT_NEAR(firstAnim(r, "Stair_Down_Idle_EB", 7.5 + kFrame), 7.5 + kFrame + 1.2, 1e-3);
    EXPECT_EQ(timesOf(r, "Stair_1.mp3"), std::vector<double>{9.9});
    EXPECT_TRUE(all(r, "sound", "file", kChooseTheRight).empty());
    EXPECT_NEAR(firstAnim(r, "Sad_EB", 10.5), 10.5 + kFrame, 1e-3);

    const auto dumps = stairDumps(r);
    ASSERT_EQ(dumps.size(), 7u);
    // The wrong press's feedback runs to its end: down to 0.8 in 0.3 s, back in 0.2 s, then
    // 1.0 s of rest; the left button pulses all the while.
    struct Feedback {
        size_t dump;
        double sx, sy;
        int actions;
    };
    for (const Feedback& f : {Feedback{0, 0.8, 1.008, 1}, Feedback{1, 0.9, 1.134, 1}, Feedback{2, 1.0, 1.26, 1},
                              Feedback{3, 1.0, 1.26, 1}, Feedback{4, 1.0, 1.26, 0}}) {
        SCOPED_TRACE("dump " + std::to_string(f.dump));
        const rapidjson::Value& right = *child(*dumps[f.dump], "rightButton");
        EXPECT_NEAR(right["scale"][0].GetDouble(), f.sx, 1e-4);
        EXPECT_NEAR(right["scale"][1].GetDouble(), f.sy, 1e-4);
        EXPECT_EQ(actions(right), f.actions);
        EXPECT_EQ(actions(*child(*dumps[f.dump], "leftButton")), 1);
        EXPECT_NEAR(y(*child(*dumps[f.dump], "panda")), kRightY[0], 1e-3);
    }
    EXPECT_NEAR(y(*child(*dumps[5], "panda")), kLeftY[0], 1e-3);
    EXPECT_NEAR(y(*child(*dumps[6], "panda")), kRightY[1], 1e-3);
}

// After a correct press every touch is ignored for 0.3 s.
TEST(StairsTimeline, TouchesInTheThreeTenthsAfterACorrectPressAreIgnored) {
    const RunResult r = play(tap(6.5, true) + tap(6.75, false) + tap(6.85, false) + tap(7.1, true) + tap(7.2, true));
    EXPECT_EQ(timesOf(r, kTap), (std::vector<double>{6.5, 6.85, 7.2}));
    EXPECT_EQ(timesOf(r, "Stair_1.mp3"), std::vector<double>{6.85});
    EXPECT_NEAR(firstAnim(r, "Stair_Down_1", 6.9), 7.2 + kFrame, 1e-3);
}

// Each press starts 1.5 s of press feedback; a button that already runs two of them (the
// pulse does not run on the wrong one) takes no third press.
TEST(StairsTimeline, AThirdQuickPressOnAButtonRunningTwoActionsIsIgnored) {
    const RunResult r = play(tap(6.5, false) + tap(6.6, false) + tap(7.9, false) + dumpAt(7.95) + tap(8.05, false) +
                             dumpAt(8.08));
    EXPECT_EQ(timesOf(r, kTap), (std::vector<double>{6.5, 6.6, 8.05}));
    // Only the first says the voice: it still runs on the layer at the later presses.
    EXPECT_EQ(timesOf(r, kChooseTheRight), std::vector<double>{6.5});
    const auto dumps = stairDumps(r);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(actions(*child(*dumps[0], "leftButton")), 2);
    EXPECT_EQ(actions(*child(*dumps[1], "leftButton")), 2);
    EXPECT_NEAR(y(*child(*dumps[1], "panda")), kPandaStartY, 1e-3);
}

// The back key is off for the first 3.0 s, then leads home through a 1.0 s fade.
TEST(StairsTimeline, TheBackKeyLeadsHomeAfterThreeSeconds) {
    const RunResult r = play("at 2.5 back\nat 3.5 back\n");
    const auto scenes = all(r, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]->str("name"), "RoomView");
    EXPECT_EQ(scenes[1]->str("transition"), "fade");
    EXPECT_NEAR(scenes[1]->num("duration"), 1.0, 1e-6);
    EXPECT_NEAR(scenes[1]->t, 3.5, kSlack);
}

}  // namespace

namespace {

// From the house: the stairs door opens the activity at the end of its walk; played to the
// end, the panel's house button leads back to a hub that takes the completion key.
TEST(StairsTimeline, TheHubOpensTheStairsAndTakesTheCompletionBack) {
    const std::string walk = "at 5 tap 191 560\n";
    const std::vector<std::string> args = {"--scene", "RoomView", "--fresh", "--seed", "5"};
    const RunResult first = headless_test::runHeadless(walk, {"--scene", "RoomView", "--fresh", "--seed", "5", "--until", "25"});
    const int opened = first.find("scene", 0, "name", "StairView");
    ASSERT_GE(opened, 0) << "the stairs door opened nothing";
    const double open = first.trace[static_cast<size_t>(opened)].t;
    EXPECT_EQ(first.trace[static_cast<size_t>(opened)].str("transition"), "fade");

    const Descent d;
    std::string script = walk;
    for (int n = 0; n < 8; ++n) script += tap(open + d.right[n], true) + tap(open + d.left[n], false);
    const double house = open + d.left[7] + 2.5;
    script += "at " + num(house) + " tap 160 700\n";
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--until", num(house + 2.0)});
    const RunResult r = headless_test::runHeadless(script, all);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.find("scene", 0, "name", "StairView"), opened);

    const int done = r.find("setting", 0, "key", "FromStairView");
    ASSERT_GE(done, 0);
    EXPECT_TRUE(r.trace[static_cast<size_t>(done)]["value"].GetBool());
    EXPECT_NEAR(r.trace[static_cast<size_t>(done)].t, open + d.left[7] + 1.8, kSlack);
    const int back = r.find("scene", static_cast<size_t>(done), "name", "RoomView");
    ASSERT_GE(back, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(back)].t, house + kFrame + 0.4, kSlack);
    const int taken = r.find("setting", static_cast<size_t>(done) + 1, "key", "FromStairView");
    ASSERT_GE(taken, 0);
    EXPECT_FALSE(r.trace[static_cast<size_t>(taken)]["value"].GetBool());
    EXPECT_LT(taken, back);
}

}  // namespace
