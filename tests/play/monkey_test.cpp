// The monkey through the real executable: many random events over every kind of input, then
// a game that the robot child can still play to a popup; a stuck game is reported and fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::runHeadless;

// Twice ten thousand events, from two different screens: the default run of the CI.
TEST(Monkey, RandomEventsLeaveTheGamePlayableWithACleanTrace) {
    struct Case {
        const char* seed;
        const char* scene;
    } cases[] = {{"21", "RoomView"}, {"22", "OutDoorView"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const RunResult r = runHeadless("", {"--fresh", "--monkey", "10000", "--seed", c.seed, "--scene", c.scene});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_TRUE(r.badLines.empty()) << (r.badLines.empty() ? "" : r.badLines[0]);
        EXPECT_EQ(r.count("assert"), 0);
        ASSERT_FALSE(r.trace.empty());
        EXPECT_EQ(r.trace.back().str("text"), "monkey: 10000 events, 1 checks, 0 stuck");
        // The check is the robot child's: it reached a popup after the monkey.
        EXPECT_GE(r.count("log", "text", "autoplay: popup of TableView") + r.count("log", "text", "autoplay: popup of GoodView") +
                      r.count("log", "text", "autoplay: popup of DrinkView") +
                      r.count("log", "text", "autoplay: popup of BathroomView") +
                      r.count("log", "text", "autoplay: popup of StairView") +
                      r.count("log", "text", "autoplay: popup of OutDoorView"),
                  1);
        // Every kind of event came: touches, the back key, the life cycle, surfaces, the host.
        EXPECT_GT(r.count("scene"), 20);
        EXPECT_GT(r.count("host", "call", "sendScreen"), 20);
        EXPECT_GT(r.count("music_volume"), 10);
        EXPECT_GT(r.count("messagebox"), 0);  // the host's video callback
    }
}

TEST(Monkey, TheSameSeedSendsTheSameEvents) {
    const RunResult a = runHeadless("", {"--fresh", "--monkey", "300", "--seed", "4"});
    const RunResult b = runHeadless("", {"--fresh", "--monkey", "300", "--seed", "4"});
    const RunResult c = runHeadless("", {"--fresh", "--monkey", "300", "--seed", "5"});
    ASSERT_EQ(a.exitCode, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

// A host that blows the view up to two and a half times its height and never gives it back
// leaves PLAY below the screen: the robot child cannot get on, and the run says so.
TEST(Monkey, AGameThatCannotBePlayedOnIsReportedAsStuck) {
    const RunResult r = runHeadless("at 0.1 host ScaleMyView 250\n", {"--fresh", "--monkey", "1", "--seed", "3"});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.trace.empty());
    const int stuck = r.find("log", 0, "text", "monkey: stuck after 1 events: no popup within 120 s, on MainScreen");
    ASSERT_GE(stuck, 0);
    EXPECT_EQ(r.trace.back().str("text"), "monkey: 1 events, 1 checks, 1 stuck");
    EXPECT_GT(r.trace[stuck].t, 120);
    EXPECT_LT(r.trace[stuck].t, 125);
}

// The soak's one stuck state (seed 10 from the splash, the check after 40000 events): the
// monkey's last press had been the right button's, so the stairs waited for the left one with
// the panda halfway down a step, and the robot child, starting afresh, pressed right for ever.
// Here the script makes that press and the monkey's one event (seed 6) stays off the buttons.
TEST(Monkey, TheRobotChildGoesOnDownTheStairsFromHalfwayDownAStep) {
    const RunResult r = runHeadless("at 0.1 tap 908 118\n", {"--fresh", "--scene", "StairView", "--monkey", "1", "--seed", "6"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back().str("text"), "monkey: 1 events, 1 checks, 0 stuck");
    // The situation: the script's press took the panda halfway, and the robot's first press
    // (right again, well after the touch pause) was refused before any step was made.
    const int firstStep = r.find("sound", 0, "file", "Stair_1.mp3");
    ASSERT_GT(firstStep, 0);
    std::vector<double> presses;
    for (int i = 0; i < firstStep; ++i)
        if (r.trace[size_t(i)].ev == "sound" && r.trace[size_t(i)].str("file") == "Other button.mp3")
            presses.push_back(r.trace[size_t(i)].t);
    ASSERT_EQ(presses.size(), 3u);  // the script's, the refused one, and the left that steps
    EXPECT_DOUBLE_EQ(presses[0], 0.1);
    EXPECT_GT(presses[1], 0.5);
    EXPECT_DOUBLE_EQ(presses[2], r.trace[size_t(firstStep)].t);
    // From there the robot child goes all the way down to the popup.
    int from = firstStep;
    for (int n = 2; n <= 8; ++n) {
        const int step = r.find("sound", size_t(from), "file", "Stair_" + std::to_string(n) + ".mp3");
        ASSERT_GT(step, from) << n;
        from = step;
    }
    const int done = r.find("setting", size_t(from), "key", "FromStairView");
    ASSERT_GT(done, 0);
    EXPECT_TRUE(r.trace[size_t(done)]["value"].GetBool());
    EXPECT_GT(r.find("log", size_t(done), "text", "autoplay: popup of StairView"), done);
}

TEST(Monkey, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--headless", "--monkey", "0"}, "wardlebee: --monkey: expected a positive number of events, got '0'"},
        {{"--headless", "--monkey", "-5"}, "wardlebee: --monkey: expected a positive number of events, got '-5'"},
        {{"--headless", "--monkey", "many"}, "wardlebee: --monkey: expected a positive number of events, got 'many'"},
        {{"--headless", "--monkey", "100000001"}, "wardlebee: --monkey: at most 100000000 events, got '100000001'"},
        {{"--headless", "--monkey"}, "wardlebee: --monkey: missing value N"},
        {{"--monkey", "10"}, "wardlebee: --monkey: only with --headless"},
        {{"--headless", "--monkey", "10", "--autoplay"},
         "wardlebee: --monkey: not with --autoplay (the monkey hands over to the robot child by itself)"},
        {{"--headless", "--autoplay=yes"}, "wardlebee: --autoplay: takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const RunResult r = headless_test::runRaw(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, std::string(c.error) + "\n");
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
