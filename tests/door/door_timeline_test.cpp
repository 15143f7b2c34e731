// The front door and its chain as a child plays them: the real executable, headless, with the
// bundled pack, a script on standard input and the trace (and dumps) read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../headless/run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;

constexpr double kFrame = 1.0 / 60;
// Scripted times and timers land on frame boundaries; the trace has three decimals.
constexpr double kExact = 1e-3 + 1e-9;

// The choice buttons, the door, and places that are none of them (design units).
constexpr const char* kOpen = "188 566";
constexpr const char* kClose = "196 330";
constexpr const char* kDoor = "570 415";

RunResult play(const std::string& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--scene", "OutDoorView", "--fresh", "--seed", "3"};
    args.insert(args.end(), more.begin(), more.end());
    RunResult r = headless_test::runHeadless(script, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.badLines.empty());
    return r;
}

std::vector<double> timesOf(const RunResult& r, const std::string& file) {
    std::vector<double> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && l.str("file") == file) out.push_back(l.t);
    }
    return out;
}

// The time a sound was stopped (by its id), or -1.
double stopOf(const RunResult& r, const std::string& file) {
    const int at = r.find("sound", 0, "file", file);
    if (at < 0) return -1;
    for (size_t i = static_cast<size_t>(at); i < r.trace.size(); ++i) {
        if (r.trace[i].ev == "sound_stop" && r.trace[i].num("id") == r.trace[at].num("id")) return r.trace[i].t;
    }
    return -1;
}

void expectTimes(const RunResult& r, const std::string& file, const std::vector<double>& expected) {
    const std::vector<double> got = timesOf(r, file);
    ASSERT_EQ(got.size(), expected.size()) << file;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], kExact) << file << " #" << i;
}

// A node of a dump by name, depth first; null when none.
const rapidjson::Value* node(const rapidjson::Value& n, const std::string& name) {
    if (n.HasMember("name") && n["name"].IsString() && name == n["name"].GetString()) return &n;
    if (!n.HasMember("children")) return nullptr;
    for (const auto& c : n["children"].GetArray()) {
        if (const rapidjson::Value* found = node(c, name)) return found;
    }
    return nullptr;
}

// The dump taken at about `t`.
const rapidjson::Value& dumpAt(const RunResult& r, double t) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "dump" && std::fabs(l.t - t) < kFrame) return l["scene"];
    }
    static rapidjson::Value none(rapidjson::kObjectType);
    ADD_FAILURE() << "no dump at " << t;
    return none;
}

bool visible(const RunResult& r, double t, const std::string& name) {
    const rapidjson::Value* n = node(dumpAt(r, t), name);
    return n && (*n)["visible"].GetBool();
}

double x(const RunResult& r, double t, const std::string& name) {
    const rapidjson::Value* n = node(dumpAt(r, t), name);
    return n ? (*n)["pos"][0].GetDouble() : NAN;
}
double y(const RunResult& r, double t, const std::string& name) {
    const rapidjson::Value* n = node(dumpAt(r, t), name);
    return n ? (*n)["pos"][1].GetDouble() : NAN;
}

TEST(DoorTimeline, NothingAnswersBeforeTheRingAndTheChoiceShowsSixSecondsAfterIt) {
    const RunResult r = play(std::string("at 0.5 tap ") + kOpen + "\nat 1.9 tap " + kDoor + "\nat 1.95 tap " + kClose +
                             "\nat 2.1 dump\nat 3 tap " + kOpen + "\nat 4.05 dump\nat 7.9 tap " + kOpen +
                             "\nat 7.9 tap " + kClose + "\nat 7.95 dump\nat 8.05 dump\nat 9 quit\n");
    EXPECT_TRUE(timesOf(r, "Other button.mp3").empty());
    EXPECT_TRUE(timesOf(r, "Door open.mp3").empty());
    expectTimes(r, "YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3", {1.0});
    EXPECT_NEAR(stopOf(r, "YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3"), 1.0 + 3.47, kFrame + kExact);
    // The hand glides in for 2.0 s, rings for 1.98 s, glides out.
    expectTimes(r, "Door bell.mp3", {4.0});
    EXPECT_NEAR(stopOf(r, "Door bell.mp3"), 4.0 + 1.98, kFrame + kExact);
    // The careful word with the second hand, when the choice shows.
    expectTimes(r, "BECAREFUL WHILE OPENING THE DOOR.mp3", {8.0});

    EXPECT_TRUE(visible(r, 2.1, "ringLayer"));
    EXPECT_FALSE(visible(r, 2.1, "choiceLayer"));
    EXPECT_GT(x(r, 2.1, "ringHand"), -300.640911);
    EXPECT_LT(x(r, 2.1, "ringHand"), -300.640911 + 337.281822 * 0.1);
    EXPECT_NEAR(y(r, 2.1, "ringHand"), 528.699158, 1e-3);
    EXPECT_NEAR(x(r, 4.05, "ringHand"), 36.640911, 1e-3);
    EXPECT_TRUE(visible(r, 7.95, "ringLayer"));
    EXPECT_FALSE(visible(r, 7.95, "choiceLayer"));
    EXPECT_FALSE(visible(r, 8.05, "ringLayer"));
    EXPECT_TRUE(visible(r, 8.05, "choiceLayer"));
    // The next visitor's hand waits outside, not mirrored.
    EXPECT_NEAR(x(r, 8.05, "ringHand"), -300, 1e-3);
    EXPECT_NEAR(y(r, 8.05, "ringHand"), 601.575684, 1e-3);
    const rapidjson::Value* hand = node(dumpAt(r, 8.05), "ringHand");
    ASSERT_NE(hand, nullptr);
    EXPECT_GT((*hand)["scale"][0].GetDouble(), 0);
}

// The careful word waits for nothing: when the layer is busy (here squeezing for the host as
// the choice shows) it is skipped.
TEST(DoorTimeline, TheCarefulWordIsSkippedWhileTheLayerIsBusy) {
    const RunResult quiet = play("at 7.8 host ScaleMyView 90\nat 9 quit\n");
    EXPECT_TRUE(timesOf(quiet, "BECAREFUL WHILE OPENING THE DOOR.mp3").empty());
    const RunResult said = play("at 7.4 host ScaleMyView 90\nat 9 quit\n");
    expectTimes(said, "BECAREFUL WHILE OPENING THE DOOR.mp3", {8.0});
}

TEST(DoorTimeline, TheStrangersDoorShutsOnlyByATapOnTheDoorAndTheNextVisitorRings) {
    struct Case {
        double openAt;
        bool strangerSpeaks;  // not while the careful word (8.0 to 10.97) still plays
    } cases[] = {{8.2, false}, {11.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openAt);
        const double o = c.openAt;
        auto at = [](double t) { return "at " + std::to_string(t) + " "; };
        const RunResult r = play(at(o) + "tap " + kOpen + "\n" + at(o + 0.1) + "dump\n" + at(o + 1) + "tap 100 100\n" +
                                 at(o + 1.5) + "tap 900 650\n" + at(o + 1.6) + "tap " + kClose + "\n" + at(o + 2) +
                                 "tap " + kDoor + "\n" + at(o + 2.2) + "tap " + kDoor + "\n" + at(o + 2.3) + "dump\n" +
                                 at(o + 8.6) + "tap " + kOpen + "\n" + at(o + 9) + "quit\n");
        expectTimes(r, "Door open.mp3", {o, o + 8.6});
        expectTimes(r, "Other button.mp3", {o, o + 2, o + 8.6});
        expectTimes(r, "HEY I AM LIDIYA.mp3", c.strangerSpeaks ? std::vector<double>{o} : std::vector<double>{});
        EXPECT_TRUE(visible(r, o + 0.1, "hintHand"));
        EXPECT_NEAR(x(r, o + 0.1, "hintHand"), 604.899292, 1e-3);
        EXPECT_FALSE(visible(r, o + 0.1, "ringLayer"));
        EXPECT_FALSE(visible(r, o + 0.1, "choiceLayer"));
        // The paw shrinks away as the door shuts, half a second after the tap on it.
        expectTimes(r, "Door close.mp3", {o + 2.5});
        EXPECT_FALSE(visible(r, o + 2.3, "hintHand"));
        // The next visitor rings at once: the bell 2.0 s later, the choice 6.0 s later, and he
        // is the friend.
        expectTimes(r, "Door bell.mp3", {4.0, o + 4.5});
        expectTimes(r, "HEY I AM POM POM.mp3", {o + 8.6});
        expectTimes(r, "BECAREFUL WHILE OPENING THE DOOR.mp3", {8.0});
    }
}

TEST(DoorTimeline, KeepingTheDoorClosedFirstBringsTheFriendAndOpeningBringsTheChain) {
    const RunResult r = play(std::string("at 8.2 tap ") + kClose + "\nat 14.1 tap " + kOpen + "\nat 14.5 tap " + kOpen +
                             "\nat 14.55 tap " + kOpen + "\nat 15 dump\nat 16.45 dump\nat 16.55 dump\nat 17.5 quit\n");
    expectTimes(r, "Other button.mp3", {8.2, 14.5});
    expectTimes(r, "Door bell.mp3", {4.0, 10.2});
    expectTimes(r, "Door open.mp3", {14.5});
    expectTimes(r, "HEY I AM POM POM.mp3", {14.5});
    EXPECT_TRUE(timesOf(r, "HEY I AM LIDIYA.mp3").empty());
    expectTimes(r, "BECAREFUL WHILE OPENING THE DOOR.mp3", {8.0});
    // The friend steps up into the door.
    EXPECT_NEAR(x(r, 15, "panda"), 718.654846, 1e-3);
    EXPECT_NEAR(y(r, 15, "panda"), 176.314117, 1e-3);
    EXPECT_EQ(node(dumpAt(r, 16.45), "OutDoorViewChain"), nullptr);
    const rapidjson::Value* chain = node(dumpAt(r, 16.55), "OutDoorViewChain");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ((*chain)["z"].GetInt(), 100);
    EXPECT_FALSE(visible(r, 16.55, "ringLayer"));
    EXPECT_FALSE(visible(r, 16.55, "choiceLayer"));
    expectTimes(r, "OPEN THE LATCH .mp3", {17.0});
    EXPECT_EQ(r.count("host", "call", "sendScreen"), 1);  // the chain reports no screen of its own
}

TEST(DoorTimeline, TheBackKeyLeavesForTheHouseAndNothingPendingFollows) {
    struct Case {
        const char* what;
        std::string script;
        bool leaves;
        const char* neverAfter;  // a sound that was pending when the key was pressed
    } cases[] = {
        {"in the first three seconds", "at 2.5 back\n", false, nullptr},
        {"while the bell is on its way", std::string("at 8.2 tap ") + kClose + "\nat 9.5 back\n", true, "Door bell.mp3"},
        {"while the chain is on its way", std::string("at 8.2 tap ") + kClose + "\nat 14.5 tap " + kOpen + "\nat 15 back\n",
         true, "OPEN THE LATCH .mp3"},
        {"during the chain", std::string("at 8.2 tap ") + kClose + "\nat 14.5 tap " + kOpen + "\nat 18 back\n", true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = play(c.script + "at 21 quit\n");
        const int house = r.find("scene", 0, "name", "RoomView");
        EXPECT_EQ(house >= 0, c.leaves);
        if (house < 0) continue;
        EXPECT_EQ(r.trace[house].str("transition"), "fade");
        EXPECT_NEAR(r.trace[house].num("duration"), 1.0, 1e-6);
        if (c.neverAfter) {
            EXPECT_LT(r.find("sound", static_cast<size_t>(house), "file", c.neverAfter), 0);
        }
        EXPECT_LT(r.find("sound", static_cast<size_t>(house), "file", "particle1.mp3"), 0);
        EXPECT_FALSE(r.find("setting", 0, "key", "FromOutDoorView") >= 0 &&
                     r.trace[r.find("setting", 0, "key", "FromOutDoorView")]["value"].IsTrue());
    }
}

// The chain comes up at 16.5 s after a keep-closed and an open. A short tug, then two fingers:
// the second one on the bead neither grabs, steers nor lets go; the first one's pull sounds.
TEST(DoorTimeline, TheChainTakesOneFingerAndOnlyAPullRattlesIt) {
    const RunResult r = play(std::string("at 8.2 tap ") + kClose + "\nat 14.5 tap " + kOpen +
                             "\nat 18 drag 772.5 347 772.5 362 0.3 6\n"
                             "at 19 down 772.5 347\nat 19.1 down 775 350 1\nat 19.2 move 100 700 1\n"
                             "at 19.3 up 100 700 1\nat 19.4 move 772.5 420\nat 19.6 move 775 487\nat 19.8 up 775 487\n"
                             "at 24 quit\n");
    // The tap sound of each grab: the door's two buttons, the tug, the first finger.
    expectTimes(r, "Other button.mp3", {8.2, 14.5, 18.0, 19.0});
    expectTimes(r, "Chain pull open.mp3", {19.8});
    const std::vector<double> goal = timesOf(r, "particle1.mp3");
    ASSERT_EQ(goal.size(), 1u) << "the pull did not open the latch";
    EXPECT_GT(goal[0], 19.8);
    const int key = r.find("setting", 0, "key", "FromOutDoorView");
    ASSERT_GE(key, 0);
    EXPECT_NEAR(r.trace[key].t, goal[0] + 1.0, kExact);
    EXPECT_EQ(r.count("setting", "key", "FromOutDoorView"), 1);
}

// From the house: tap the front door, meet the friend, pull the bead out of the slot, go home
// by the panel's house button; the house takes the door as done.
TEST(DoorTimeline, FromTheHouseThroughBothStagesAndHome) {
    const std::vector<std::string> house = {"--scene", "RoomView", "--fresh", "--seed", "1"};
    RunResult first = headless_test::runHeadless("at 5 tap 30 300\nat 30 quit\n", house);
    const int opened = first.find("scene", 0, "name", "OutDoorView");
    ASSERT_GE(opened, 0) << "the front door never opened";
    const double t0 = first.trace[opened].t;
    auto at = [t0](double t) { return "at " + std::to_string(t0 + t) + " "; };
    const std::string script = "at 5 tap 30 300\n" + at(8.2) + "tap " + kClose + "\n" + at(14.5) + "tap " + kOpen +
                               "\n" + at(18) + "drag 772.5 347 775 487 0.6 36\n" + at(24) + "tap 160 700\n" +
                               at(26) + "quit\n";
    RunResult r = headless_test::runHeadless(script, house);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const int door = r.find("scene", 0, "name", "OutDoorView");
    ASSERT_GE(door, 0);
    EXPECT_NEAR(r.trace[door].t, t0, kExact);
    // The pull's sound as the finger lifts, 0.6 s after the grab (the bead's tap sound).
    ASSERT_EQ(timesOf(r, "Chain pull open.mp3").size(), 1u);
    const double pulled = timesOf(r, "Chain pull open.mp3")[0];
    double grabbed = -1;
    for (double t : timesOf(r, "Other button.mp3")) grabbed = t < pulled ? t : grabbed;
    EXPECT_NEAR(pulled - grabbed, 0.6, kFrame + kExact);
    const std::vector<double> goal = timesOf(r, "particle1.mp3");
    ASSERT_EQ(goal.size(), 1u);
    const int key = r.find("setting", 0, "key", "FromOutDoorView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[key]["value"].IsTrue());
    EXPECT_NEAR(r.trace[key].t, goal[0] + 1.0, kExact);
    expectTimes(r, "Ending Sparkle.mp3", {goal[0] + 1.0});
    const int home = r.find("scene", static_cast<size_t>(door) + 1, "name", "RoomView");
    ASSERT_GE(home, 0) << "the house button did not lead home";
    EXPECT_GT(r.trace[home].t, t0 + 24);
    // The new hub consumes the key as it is set up.
    const int consumed = r.find("setting", static_cast<size_t>(key) + 1, "key", "FromOutDoorView");
    ASSERT_GE(consumed, 0);
    EXPECT_TRUE(r.trace[consumed]["value"].IsFalse());
}

}  // namespace
