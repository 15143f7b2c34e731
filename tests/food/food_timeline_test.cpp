// The food choice as a child plays it: the real executable, headless, with the bundled pack,
// a script on standard input and the trace read back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../headless/run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = kFrame + 1e-3;

// Where the eight foods lie (their centres), foods 1 to 8.
struct Point {
    double x, y;
};
const Point kFood[8] = {{516.05, 418.86}, {621.76, 482.74}, {411.16, 494.73}, {444.07, 478.76},
                        {517.03, 54.47},  {230.38, 412.86}, {672.83, 79.44},  {321.34, 95.41}};
constexpr double kLeftColumn = 104.572517, kRightColumn = 921.373047;
const double kSlotRows[4] = {627, 500, 380, 243};

const std::map<std::string, double> kApproving = {
    {"GOOD CHOICE .mp3", 1.33}, {"HMM THAT'S RIGHT .mp3", 2.0}, {"RIGHT CHOICE .mp3", 1.28}, {"THAT'S GOOD FOR YOU .mp3", 1.33}};
const char* const kTap = "Food & Object Tap Sound.mp3";
const char* const kClosing = "THEY ARE ALL IN THEIR PLACE YOU DID A GREAT JOB .mp3";

std::string tapFood(double t, int food) {
    const Point p = kFood[food - 1];
    return "at " + std::to_string(t) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

RunResult play(const std::string& script, const std::string& seed = "5",
               std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scene", "GoodView", "--fresh", "--seed", seed, "--trace-anim"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = headless_test::runHeadless(script, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<const TraceLine*> linesOf(const RunResult& r, const std::string& ev, const char* key,
                                      const std::string& value) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == ev && l.str(key) == value) out.push_back(&l);
    }
    return out;
}
std::vector<const TraceLine*> soundsOf(const RunResult& r, const std::string& file) {
    return linesOf(r, "sound", "file", file);
}
std::vector<const TraceLine*> approvingOf(const RunResult& r) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && kApproving.count(l.str("file"))) out.push_back(&l);
    }
    return out;
}
const TraceLine* stopOf(const RunResult& r, const TraceLine& sound) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound_stop" && l.num("id") == sound.num("id")) return &l;
    }
    return nullptr;
}
std::vector<const TraceLine*> animsOf(const RunResult& r, const std::string& node, const std::string& name) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "anim" && l.str("node") == node && l.str("name") == name) out.push_back(&l);
    }
    return out;
}
std::vector<double> times(const std::vector<const TraceLine*>& lines) {
    std::vector<double> out;
    for (const TraceLine* l : lines) out.push_back(l->t);
    return out;
}

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    if (!node.HasMember("children")) return nullptr;
    for (const auto& c : node["children"].GetArray()) {
        if (name == c["name"].GetString()) return &c;
    }
    return nullptr;
}
const rapidjson::Value* findNode(const rapidjson::Value& node, const std::string& name) {
    if (node.HasMember("name") && name == node["name"].GetString()) return &node;
    if (!node.HasMember("children")) return nullptr;
    for (const auto& c : node["children"].GetArray()) {
        if (const rapidjson::Value* found = findNode(c, name)) return found;
    }
    return nullptr;
}
// The activity layer of the n-th dump.
const rapidjson::Value& goodView(const RunResult& r, int n = 0) {
    int at = -1;
    for (int i = 0; i <= n; ++i) at = r.find("dump", size_t(at + 1));
    EXPECT_GE(at, 0);
    const rapidjson::Value* g = child(r.trace[size_t(at)]["scene"], "GoodView");
    EXPECT_NE(g, nullptr);
    return *g;
}

void expectTimes(const std::vector<double>& got, const std::vector<double>& want, double slack) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], slack) << "entry " << i;
}

// Before anything is tapped: the room as it is laid out, the hint on the table, the opening
// sentence after 1.0 s for 5.0 s.
TEST(FoodTimeline, TheRoomIsLaidOutAndTheOpeningSentencePlays) {
    const RunResult r = play("at 0.5 dump\n", "5", {"--until", "7"});
    struct Row {
        const char* name;
        double x, y;
        double scaleX, scaleY;
        int z, tag;
    };
    const double face = 0.74 * 0.25;  // BTN_SCALE_X at run time
    const Row rows[] = {
        {"background", 512, 384, 1, 1, 0, -1},
        {"tvTable", 520.917053, 633.514893, 1, 1, 0, -1},
        {"chairShadows[0]", 227.465485, 394.862579, 1, 1, 0, -1},
        {"chairShadows[1]", 778.53833, 404.91449, 1, 1, 0, -1},
        {"tableShadow", 525.942993, 327.984802, 1, 1, 0, -1},
        {"chairs[0]", 229.411026, 394.862579, 1, 1, 0, -1},
        {"chairs[1]", 795.561768, 397.861938, -1, 1, 0, -1},
        {"table", 541.020874, 332.037994, -1, 1, 0, -1},
        {"plates[0]", 630.839783, 454.768829, 1, 1, 0, -1},
        {"plates[1]", 422.181122, 461.821411, 1, 1, 0, -1},
        {"plates[2]", 518.971497, 393.889801, 1, 1, 0, -1},
        {"foods[0]", 516.053223, 418.857513, 1, 1, 0, 101},
        {"foods[1]", 621.76062, 482.735901, 1, 1, 0, 102},
        {"foods[2]", 411.156433, 494.733368, 1, 1, 0, 103},
        {"foods[3]", 444.06839, 478.763763, 1, 1, 0, 104},
        {"foods[4]", 517.02594, 54.474983, 1, 1, 0, 105},
        {"foods[5]", 230.383789, 412.858765, 1, 1, 0, 106},
        {"foods[6]", 672.830933, 79.442688, 1, 1, 0, 107},
        {"foods[7]", 321.337555, 95.412285, 1, 1, 0, 108},
        {"panels[0]", 102.626976, 393.889801, 1, 1, 0, -1},
        {"panels[1]", 922.345764, 397.861938, 1, 1, 0, -1},
        {"leftFace", 105.707413, 14.591514, -face, 0.25, 10, -1},
        {"rightFace", 921.373047, 11.592147, -face, 0.25, 10, -1},
        {"completeParticles", 10000, 10000, 1, 1, 1000, -1},
        {"hintHand", 570.852417, 401.915131, 1, 1, 1000, -1},
        {"levelCompleted", 0, 0, 1, 0, 1000, -1},
        {"settingPanel", 0, 0, 1, 1, 100000, 8956},
    };
    const rapidjson::Value& g = goodView(r);
    // Children in the order they were added: the furniture back to front, foods, panels.
    std::vector<std::string> order;
    for (const auto& c : g["children"].GetArray()) order.emplace_back(c["name"].GetString());
    size_t last = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const rapidjson::Value* n = child(g, row.name);
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR((*n)["pos"][0].GetDouble(), row.x, 1e-3);
        EXPECT_NEAR((*n)["pos"][1].GetDouble(), row.y, 1e-3);
        EXPECT_NEAR((*n)["scale"][0].GetDouble(), row.scaleX, 1e-4);
        EXPECT_NEAR((*n)["scale"][1].GetDouble(), row.scaleY, 1e-4);
        EXPECT_EQ((*n)["z"].GetInt(), row.z);
        EXPECT_EQ((*n)["tag"].GetInt(), row.tag);
        EXPECT_TRUE((*n)["visible"].GetBool());
        const size_t at = size_t(std::find(order.begin(), order.end(), row.name) - order.begin());
        if (row.z == 0) {
            EXPECT_GE(at, last);
            last = at;
        }
    }
    // The slots and their flying pictures and stars come after the panels.
    EXPECT_GT(std::find(order.begin(), order.end(), "slotShadows[0]") - order.begin(),
              std::find(order.begin(), order.end(), "panels[1]") - order.begin());
    EXPECT_EQ(r.count("host", "call", "sendScreen"), 1);
    EXPECT_EQ(r.trace[size_t(r.find("host", 0, "call", "sendScreen"))].args(),
              std::vector<std::string>{"Wardlebee_GoodView"});

    const auto opening = soundsOf(r, "FOOD_STARTING VOCAL.mp3");
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_NEAR(opening[0]->t, 1.0, kSlack);
    ASSERT_NE(stopOf(r, *opening[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *opening[0])->t - opening[0]->t, 5.0, 1e-3);
    // The left face starts on the first animation its skeleton lists, the right one idles.
    const auto leftIdle = animsOf(r, "leftFace", "Idle");
    ASSERT_FALSE(leftIdle.empty());
    EXPECT_NEAR(leftIdle[0]->t, 0, kSlack);
    ASSERT_FALSE(animsOf(r, "rightFace", "Silent_2").empty());
    EXPECT_NEAR(animsOf(r, "rightFace", "Silent_2")[0]->t, 0, kSlack);
}

// A right food during the opening sentence, then a left one during it and one after it: the
// right face says no and starts turning purple; the left face is happy at each; a voice
// approves only the left food tapped after the sentence.
TEST(FoodTimeline, RightFoodsAreRefusedLeftFoodsApprovedOnceTheOpeningIsOver) {
    const RunResult r = play(tapFood(2.0, 5) + tapFood(3.0, 2) + tapFood(7.0, 1) + "at 10 dump\n");

    expectTimes(times(soundsOf(r, kTap)), {2.0, 3.0, 7.0}, 1e-3);
    expectTimes(times(soundsOf(r, "Panda Face_Silent_No.mp3")), {2.5}, kSlack);
    expectTimes(times(animsOf(r, "rightFace", "Silent_No")), {2.5}, kSlack);
    expectTimes(times(soundsOf(r, "Panda Face_Happy.mp3")), {3.5, 7.5}, kSlack);
    expectTimes(times(animsOf(r, "leftFace", "Happy")), {3.5, 7.5}, kSlack);
    // The faces go back to their idle runs after their reaction.
    EXPECT_FALSE(animsOf(r, "rightFace", "Silent_2_EB").empty());
    EXPECT_GT(animsOf(r, "rightFace", "Silent_2_EB").back()->t, 2.5);

    const auto voices = approvingOf(r);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0]->t, 7.0, 1e-3);
    const TraceLine* stop = stopOf(r, *voices[0]);
    ASSERT_NE(stop, nullptr);
    EXPECT_NEAR(stop->t - voices[0]->t, kApproving.at(voices[0]->str("file")), kSlack);

    // The purple steps start 0.3 s after the refusal.
    const auto first = linesOf(r, "log", "text", "Opacity::0");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0]->t, 2.5 + 0.3, kSlack);
    ASSERT_EQ(linesOf(r, "log", "text", "Opacity::1").size(), 1u);
    EXPECT_NEAR(linesOf(r, "log", "text", "Opacity::1")[0]->t, 2.5 + 0.6, kSlack);

    // The two foods are in their left or right column; the third of the four left slots
    // and the food still on the table are where they were.
    const rapidjson::Value& g = goodView(r);
    EXPECT_FALSE((*child(g, "foods[4]"))["visible"].GetBool());
    EXPECT_FALSE((*child(g, "foods[1]"))["visible"].GetBool());
    EXPECT_TRUE((*child(g, "foods[2]"))["visible"].GetBool());
    EXPECT_FALSE((*child(g, "hintHand"))["visible"].GetBool());
    EXPECT_NEAR((*child(g, "flyingFoods[4]"))["pos"][0].GetDouble(), kRightColumn, 1e-3);
    EXPECT_NEAR((*child(g, "flyingFoods[1]"))["pos"][0].GetDouble(), kLeftColumn, 1e-3);
    EXPECT_NEAR((*child(g, "flyingFoods[2]"))["pos"][0].GetDouble(), 10000, 1e-3);
}

// Two right foods 10 s apart: the purple starts again from clear at the second, runs its 100
// steps and stops.
TEST(FoodTimeline, TwoRightFoodsTenSecondsApartRestartThePurple) {
    const RunResult r = play(tapFood(2.0, 5) + tapFood(12.0, 6), "5", {"--until", "44"});
    std::vector<std::pair<double, int>> steps;
    for (const TraceLine& l : r.trace) {
        const std::string text = l.ev == "log" ? l.str("text") : "";
        if (text.rfind("Opacity::", 0) == 0) steps.emplace_back(l.t, std::stoi(text.substr(9)));
    }
    // 2.5 + 0.3 (k + 1) for k = 0 to 32, then from 12.5 on again from 0 to 99.
    ASSERT_EQ(steps.size(), 33u + 100u);
    for (size_t k = 0; k < 33; ++k) {
        EXPECT_EQ(steps[k].second, int(k));
        EXPECT_NEAR(steps[k].first, 2.5 + 0.3 * double(k + 1), kSlack) << k;
    }
    for (size_t k = 0; k < 100; ++k) {
        EXPECT_EQ(steps[33 + k].second, int(k));
        EXPECT_NEAR(steps[33 + k].first, 12.5 + 0.3 * double(k + 1), kSlack) << k;
    }
    expectTimes(times(soundsOf(r, "Panda Face_Silent_No.mp3")), {2.5, 12.5}, kSlack);
    expectTimes(times(animsOf(r, "rightFace", "Silent_No")), {2.5, 12.5}, kSlack);
    EXPECT_TRUE(approvingOf(r).empty());
    EXPECT_TRUE(soundsOf(r, "Panda Face_Happy.mp3").empty());
}

// A visit as the check plays it: right foods first, two of them 10 s apart, then all the rest;
// the last approving voice is cut by the end; later taps do nothing; the popup, the key, and
// the house button home.
TEST(FoodTimeline, EightFoodsEachInItsOwnSlotThenThePopupAndHome) {
    std::string script = tapFood(2.0, 5) + tapFood(12.0, 6) + tapFood(14.0, 7) + tapFood(14.5, 8) +
                         tapFood(15.0, 1) + tapFood(15.2, 2) + tapFood(15.4, 3) + tapFood(18.0, 4);
    for (int food = 1; food <= 8; ++food) script += tapFood(18.3 + 0.1 * food, food);
    script += "at 21 dump\nat 24 tap 160 700\n";
    const RunResult r = play(script);

    // Eight taps taken, none after the eighth food.
    expectTimes(times(soundsOf(r, kTap)), {2.0, 12.0, 14.0, 14.5, 15.0, 15.2, 15.4, 18.0}, 1e-3);
    expectTimes(times(soundsOf(r, "Panda Face_Silent_No.mp3")), {2.5, 12.5, 14.5, 15.0}, kSlack);
    // Foods 1 to 3 within 0.5 s: one reaction after the last of them. Food 4 reacts after the end.
    expectTimes(times(soundsOf(r, "Panda Face_Happy.mp3")), {15.9, 18.5}, kSlack);

    // The voice of food 1 runs over foods 2 and 3; food 4's starts and is cut at once.
    const auto voices = approvingOf(r);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_NEAR(voices[0]->t, 15.0, 1e-3);
    EXPECT_NEAR(stopOf(r, *voices[0])->t - 15.0, kApproving.at(voices[0]->str("file")), kSlack);
    EXPECT_NEAR(voices[1]->t, 18.0, 1e-3);
    ASSERT_NE(stopOf(r, *voices[1]), nullptr);
    EXPECT_NEAR(stopOf(r, *voices[1])->t, 18.0, 1e-3);

    // The closing sentence 1.0 s after the eighth food, for 4.61 s; the key a second after it.
    const auto closing = soundsOf(r, kClosing);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_NEAR(closing[0]->t, 19.0, kSlack);
    ASSERT_NE(stopOf(r, *closing[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *closing[0])->t - closing[0]->t, 4.61, kSlack);
    const int key = r.find("setting", 0, "key", "FromFoodView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[size_t(key)]["value"].GetBool());
    EXPECT_NEAR(r.trace[size_t(key)].t, 19.0, kSlack);
    EXPECT_EQ(r.trace[size_t(key) + 1].ev, "flush");
    expectTimes(times(soundsOf(r, "Ending Sparkle.mp3")), {r.trace[size_t(key)].t}, 1e-3);

    // Every picture in its own slot at its own scale, 1 to 4 left and 5 to 8 right, one a slot.
    const rapidjson::Value& g = goodView(r);
    std::set<std::pair<double, double>> slots;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("food " + std::to_string(i + 1));
        const std::string index = "[" + std::to_string(i) + "]";
        const rapidjson::Value& flying = *child(g, "flyingFoods" + index);
        const rapidjson::Value& slot = *child(g, "slotShadows" + index);
        EXPECT_EQ(flying["pos"][0].GetDouble(), slot["pos"][0].GetDouble());
        EXPECT_EQ(flying["pos"][1].GetDouble(), slot["pos"][1].GetDouble());
        EXPECT_EQ(flying["scale"][0].GetDouble(), 1.0);
        EXPECT_EQ(flying["scale"][1].GetDouble(), 1.0);
        EXPECT_EQ(flying["actions"].GetInt(), 0);
        EXPECT_NEAR(slot["pos"][0].GetDouble(), i < 4 ? kLeftColumn : kRightColumn, 1e-3);
        EXPECT_NE(std::find(std::begin(kSlotRows), std::end(kSlotRows), slot["pos"][1].GetDouble()),
                  std::end(kSlotRows));
        slots.insert({slot["pos"][0].GetDouble(), slot["pos"][1].GetDouble()});
        EXPECT_FALSE((*child(g, "foods" + index))["visible"].GetBool());
        EXPECT_FALSE((*child(g, "trailStars" + index))["visible"].GetBool());
        EXPECT_NEAR((*child(g, "trailStars" + index))["pos"][1].GetDouble(), slot["pos"][1].GetDouble(), 1e-3);
    }
    EXPECT_EQ(slots.size(), 8u);
    EXPECT_EQ((*child(g, "levelCompleted"))["scale"][1].GetDouble(), 1.0);
    // The burst sits at the slot of the last food tapped.
    EXPECT_EQ((*child(g, "completeParticles"))["pos"][1].GetDouble(),
              (*child(g, "slotShadows[3]"))["pos"][1].GetDouble());

    const int house = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(house, 0);
    EXPECT_EQ(r.trace[size_t(house)].str("transition"), "fade");
    EXPECT_NEAR(r.trace[size_t(house)].t, 24.0 + kFrame + 0.4, kSlack);
}

// A food flies for 0.5 s, then swells for 0.2 s and settles in 0.1 s; its stars fly with it
// and vanish.
TEST(FoodTimeline, AFoodFliesIntoItsSlotInHalfASecondThenSettles) {
    const RunResult r = play(tapFood(2.0, 7) + "at 2.25 dump\nat 2.6 dump\nat 2.77 dump\nat 2.79 dump\n");
    const rapidjson::Value& mid = goodView(r, 0);
    const rapidjson::Value& swelling = goodView(r, 1);
    const rapidjson::Value& settling = goodView(r, 2);
    const rapidjson::Value& settled = goodView(r, 3);
    const rapidjson::Value& slot = *child(settled, "slotShadows[6]");
    const double sx = slot["pos"][0].GetDouble(), sy = slot["pos"][1].GetDouble();
    // Halfway (0.25 s of 0.5, give or take a frame): halfway along the line.
    const rapidjson::Value& food = *child(mid, "flyingFoods[6]");
    const double f = (food["pos"][0].GetDouble() - kFood[6].x) / (sx - kFood[6].x);
    EXPECT_NEAR(f, 0.5, 0.05);
    EXPECT_NEAR(food["pos"][1].GetDouble(), kFood[6].y + f * (sy - kFood[6].y), 0.5);
    EXPECT_TRUE((*child(mid, "trailStars[6]"))["visible"].GetBool());
    EXPECT_NEAR((*child(mid, "trailStars[6]"))["pos"][0].GetDouble(), food["pos"][0].GetDouble(), 1e-3);
    // 0.1 s into the swell to 1.1 (0.2 s).
    EXPECT_NEAR((*child(swelling, "flyingFoods[6]"))["scale"][0].GetDouble(), 1.05, 0.01);
    EXPECT_EQ((*child(swelling, "flyingFoods[6]"))["pos"][0].GetDouble(), sx);
    EXPECT_FALSE((*child(swelling, "trailStars[6]"))["visible"].GetBool());
    // A frame before the end (2.783) it is still settling; at 2.8 it is done.
    EXPECT_EQ((*child(settling, "flyingFoods[6]"))["actions"].GetInt(), 1);
    EXPECT_GT((*child(settling, "flyingFoods[6]"))["scale"][0].GetDouble(), 1.0);
    EXPECT_LT((*child(settling, "flyingFoods[6]"))["scale"][0].GetDouble(), 1.05);
    EXPECT_EQ((*child(settled, "flyingFoods[6]"))["scale"][0].GetDouble(), 1.0);
    EXPECT_EQ((*child(settled, "flyingFoods[6]"))["scale"][1].GetDouble(), 1.0);
    EXPECT_EQ((*child(settled, "flyingFoods[6]"))["actions"].GetInt(), 0);
}

// Leaving right after the eighth food: nothing the activity had pending runs after the leave.
TEST(FoodTimeline, LeavingBeforeTheCompletionCancelsIt) {
    std::string script = "at 1.0 back\n";
    for (int food = 1; food <= 8; ++food) script += tapFood(3.0 + 0.2 * food, food);
    script += "at 4.8 back\n";
    const RunResult r = play(script, "5", {"--until", "8"});

    // The back key waits 3.0 s; then it leads home.
    ASSERT_EQ(r.count("scene"), 2);
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[size_t(home)].t, 4.8, 1e-3);
    EXPECT_EQ(r.count("sound", "file", kTap), 8);
    for (const TraceLine& l : r.trace) {
        if (l.ev == "setting" && l.str("key") == "FromFoodView") {
            EXPECT_FALSE(l["value"].GetBool()) << l.raw;
        }
    }
    EXPECT_TRUE(soundsOf(r, kClosing).empty());
    // The last food's reaction (due at 5.1) and the purple steps stop with the leave.
    EXPECT_TRUE(soundsOf(r, "Panda Face_Silent_No.mp3").empty() ||
                soundsOf(r, "Panda Face_Silent_No.mp3").back()->t < 4.8);
    for (const TraceLine& l : r.trace) {
        if (l.ev == "log" && l.str("text").rfind("Opacity::", 0) == 0) {
            EXPECT_LT(l.t, 4.8 + 1e-3) << l.raw;
        }
    }
}

// From the house: the bottle's route opens the food choice; played through, the house button
// leads to a hub that takes the key and puts the panda at the food's spot.
TEST(FoodTimeline, TheBottleInTheHouseLeadsHereAndBack) {
    std::string script = "at 5 tap 256 60\n";
    for (int food = 1; food <= 8; ++food) script += tapFood(12.0 + 0.2 * food, food);
    script += "at 16 tap 160 700\nat 19 dump\n";
    RunResult r = headless_test::runHeadless(script, {"--scene", "RoomView", "--fresh", "--seed", "5", "--until", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const int food = r.find("scene", 0, "name", "GoodView");
    ASSERT_GE(food, 0);
    EXPECT_EQ(r.trace[size_t(food)].str("transition"), "fade");
    EXPECT_EQ(r.count("sound", "file", kTap), 8);
    const int key = r.find("setting", 0, "key", "FromFoodView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[size_t(key)]["value"].GetBool());
    const int home = r.find("scene", size_t(food), "name", "RoomView");
    ASSERT_GE(home, 0);
    // The new hub consumes the key at its set-up.
    const int consumed = r.find("setting", size_t(key + 1), "key", "FromFoodView");
    ASSERT_GE(consumed, 0);
    EXPECT_FALSE(r.trace[size_t(consumed)]["value"].GetBool());
    EXPECT_LE(consumed, home);

    const int dump = r.find("dump");
    ASSERT_GE(dump, 0);
    const rapidjson::Value* panda = findNode(r.trace[size_t(dump)]["scene"], "frontPanda");
    ASSERT_NE(panda, nullptr);
    EXPECT_EQ((*panda)["pos"][0].GetDouble(), 200);
    EXPECT_EQ((*panda)["pos"][1].GetDouble(), 110);
}

}  // namespace
