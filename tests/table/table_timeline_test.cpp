// The table activity as a child plays it: the real executable, headless, with the bundled
// pack, a script on standard input and the trace read back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../headless/run_game.h"
#include "table_drag_cases.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;
using tablecases::Drag;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = kFrame + 1e-3;

const std::map<std::string, double> kWordLengths = {
    {"THAT'S RIGHT .mp3", 1.25}, {"GREAT .mp3", 1.04},  {"FANTASTIC .mp3", 1.54},
    {"CLEVER .mp3", 1.04},       {"YOU DID A TERRIFIC JOB .mp3", 2.48}, {"GENIUS .mp3", 1.41}};

std::string num(double v) { return std::to_string(v); }

// The script lines that play the table: the cloth at `times[0]`, the drags and the roll at
// the times that follow, in the order 2, 3, 4, roll, 6, 7, 8, 9, 10.
std::string playAt(const std::vector<double>& times, double dragLength = 0.4) {
    std::string s = "at " + num(times.at(0)) + " tap " + num(tablecases::kClothTap.x) + " " +
                    num(tablecases::kClothTap.y) + "\n";
    size_t i = 1;
    for (int step = 2; step <= 10; ++step, ++i) {
        if (step == 5) {
            s += "at " + num(times.at(i)) + " tap " + num(tablecases::kRollTap.x) + " " + num(tablecases::kRollTap.y) + "\n";
            continue;
        }
        const Drag& d = *tablecases::dragOf(step);
        const eng::Vec2 a = tablecases::startPoint(d), b = tablecases::finishPoint(d);
        s += "at " + num(times.at(i)) + " drag " + num(a.x) + " " + num(a.y) + " " + num(b.x) + " " + num(b.y) + " " +
             num(dragLength) + " 10\n";
    }
    return s;
}

RunResult play(const std::string& script, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--scene", "TableView", "--fresh", "--seed", "11"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = headless_test::runHeadless(script, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<const TraceLine*> soundsNamed(const RunResult& r, const std::string& file) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && l.str("file") == file) out.push_back(&l);
    }
    return out;
}

std::vector<const TraceLine*> words(const RunResult& r) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && kWordLengths.count(l.str("file"))) out.push_back(&l);
    }
    return out;
}

const TraceLine* stopOf(const RunResult& r, const TraceLine& sound) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound_stop" && l.num("id") == sound.num("id")) return &l;
    }
    return nullptr;
}

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    if (!node.HasMember("children")) return nullptr;
    for (const auto& c : node["children"].GetArray()) {
        if (name == c["name"].GetString()) return &c;
    }
    return nullptr;
}

// Steps 2, 3, 4, 6, 7, 8, 9, 10: the frame in which each drag finished.
std::vector<double> finishTimes(const RunResult& r) {
    std::vector<double> out;
    for (const TraceLine* l : soundsNamed(r, "Drag on Line.mp3")) out.push_back(l->t);
    return out;
}

// A child who waits for every sentence: each drag that earns a word gets it, the roll its
// reminder, and one second after the tenth drag the key, the panel and the popup; then the
// house button leads home, where the hub takes the key.
TEST(TableTimeline, AQuietPlayEncouragesOnTheRightStepsAndCompletesASecondAfterTheLastDrag) {
    std::string script = playAt({7.5, 8.5, 11.5, 14.5, 17.5, 18.5, 21.5, 24.5, 27.5, 30.5});
    script += "at 32.5 dump\nat 32.6 tap 400 300\nat 35 tap 160 700\nat 37 quit\n";
    const RunResult r = play(script);

    const auto opening = soundsNamed(r, "YOU CAN GET HURT WITH THOSE TABLE EDGES SO BE VERY CAREFUL.mp3");
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_NEAR(opening[0]->t, 0.8, kSlack);
    ASSERT_NE(stopOf(r, *opening[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *opening[0])->t - opening[0]->t, 6.05, kSlack);

    const std::vector<double> done = finishTimes(r);
    ASSERT_EQ(done.size(), 8u);
    const int steps[8] = {2, 3, 4, 6, 7, 8, 9, 10};
    const auto said = words(r);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("step " + std::to_string(steps[i]));
        const Drag& d = *tablecases::dragOf(steps[i]);
        int here = 0;
        for (const TraceLine* w : said) {
            if (std::abs(w->t - done[i]) > 1e-3) continue;
            ++here;
            const TraceLine* stop = stopOf(r, *w);
            ASSERT_NE(stop, nullptr);
            EXPECT_NEAR(stop->t - w->t, kWordLengths.at(w->str("file")), kSlack) << w->str("file");
        }
        EXPECT_EQ(here, d.encourages ? 1 : 0);
    }
    EXPECT_EQ(said.size(), 5u);

    const auto tapIt = soundsNamed(r, "TAP IT PROPERLY .mp3");
    ASSERT_EQ(tapIt.size(), 1u);
    EXPECT_NEAR(tapIt[0]->t, done[2], 1e-3);
    ASSERT_NE(stopOf(r, *tapIt[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *tapIt[0])->t - tapIt[0]->t, 1.72, kSlack);

    // Every touch that began a step: the cloth, the eight drags and the roll; each touch logs
    // the step it came in, none after the last drag.
    EXPECT_EQ(r.count("sound", "file", "tap button.mp3"), 10);
    EXPECT_EQ(r.count("log", "text", "TOOL SEQ::1"), 1);
    EXPECT_EQ(r.count("log", "text", "TOOL SEQ::5"), 1);
    EXPECT_EQ(r.count("log", "text", "TOOL SEQ::10"), 1);
    EXPECT_EQ(r.count("log", "text", "TOOL SEQ::11"), 0);

    const auto cheer = soundsNamed(r, "YOU DID A GREAT JOB WELL DONE .mp3");
    ASSERT_EQ(cheer.size(), 1u);
    EXPECT_NEAR(cheer[0]->t, done[7], 1e-3);
    ASSERT_NE(stopOf(r, *cheer[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *cheer[0])->t - cheer[0]->t, 3.75, kSlack);

    const int key = r.find("setting", 0, "key", "FromTableView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[static_cast<size_t>(key)]["value"].GetBool());
    EXPECT_NEAR(r.trace[static_cast<size_t>(key)].t, done[7] + 1.0, kSlack);
    EXPECT_EQ(r.trace[static_cast<size_t>(key) + 1].ev, "flush");
    const auto sparkle = soundsNamed(r, "Ending Sparkle.mp3");
    ASSERT_EQ(sparkle.size(), 1u);
    EXPECT_NEAR(sparkle[0]->t, done[7] + 1.0, kSlack);

    const int dump = r.find("dump");
    ASSERT_GE(dump, 0);
    const rapidjson::Value* table = child(r.trace[static_cast<size_t>(dump)]["scene"], "TableView");
    ASSERT_NE(table, nullptr);
    for (const char* shown : {"background", "finishedTable"}) {
        ASSERT_NE(child(*table, shown), nullptr) << shown;
        EXPECT_TRUE((*child(*table, shown))["visible"].GetBool()) << shown;
    }
    for (const char* hidden : {"clothTable", "cloth", "mainTapRole", "tapRole", "arrow", "hintHand"}) {
        ASSERT_NE(child(*table, hidden), nullptr) << hidden;
        EXPECT_FALSE((*child(*table, hidden))["visible"].GetBool()) << hidden;
    }
    EXPECT_EQ((*child(*table, "arrow"))["pos"][0].GetDouble(), 10000);
    EXPECT_EQ((*child(*table, "levelCompleted"))["scale"][1].GetDouble(), 1.0);

    // Touch is off from the tenth drag: the tap on the table says nothing. Home, the hub reads
    // and clears the key.
    const int house = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(house, 0);
    EXPECT_EQ(r.trace[static_cast<size_t>(house)].str("transition"), "fade");
    EXPECT_NEAR(r.trace[static_cast<size_t>(house)].t, 35 + kFrame + 0.4, kSlack);
    // (The hub's set-up, which clears it, comes before the scene line.)
    const int cleared = r.find("setting", static_cast<size_t>(key) + 1, "key", "FromTableView");
    ASSERT_GE(cleared, 0);
    EXPECT_FALSE(r.trace[static_cast<size_t>(cleared)]["value"].GetBool());
    EXPECT_LT(cleared, house);
    EXPECT_GT(r.trace[static_cast<size_t>(cleared)].t, 35.0);
}

// A quick child: the word and the roll's reminder wait for the opening sentence and for one
// another, and the completion cuts off a word still running.
TEST(TableTimeline, TheWordAndTheReminderAreSkippedWhileAnotherSentenceRuns) {
    const RunResult r = play(playAt({1.0, 1.6, 2.4, 3.2, 4.0, 7.2, 7.8, 11.0, 14.0, 14.7}, 0.3) + "at 16 quit\n");
    const std::vector<double> done = finishTimes(r);
    ASSERT_EQ(done.size(), 8u);
    ASSERT_LT(done[2], 6.85);  // steps 2 to 4 under the opening sentence
    EXPECT_TRUE(soundsNamed(r, "TAP IT PROPERLY .mp3").empty());

    // Step 6 speaks; step 7 comes while that word runs; 8 and 9 speak again.
    const auto said = words(r);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_NEAR(said[0]->t, done[3], 1e-3);
    EXPECT_LT(done[4] - done[3], kWordLengths.at(said[0]->str("file")));
    EXPECT_NEAR(said[1]->t, done[5], 1e-3);
    EXPECT_NEAR(said[2]->t, done[6], 1e-3);

    // Step 10 comes 0.7 s after step 9, while its word runs: the completion stops it.
    const TraceLine* stop = stopOf(r, *said[2]);
    ASSERT_NE(stop, nullptr);
    EXPECT_NEAR(stop->t, done[7], 1e-3);
    EXPECT_EQ(soundsNamed(r, "YOU DID A GREAT JOB WELL DONE .mp3").size(), 1u);
    const int key = r.find("setting", 0, "key", "FromTableView");
    ASSERT_GE(key, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(key)].t, done[7] + 1.0, kSlack);
}

std::string point(eng::Vec2 p) { return num(p.x) + " " + num(p.y); }

// A drag that leaves the arrow is lost until it starts again in the right place; a lifted drag
// goes on with a new touch; the roll waits as long as the child likes.
TEST(TableTimeline, ALostDragIsRestartedALiftedOneContinuedAndTheRollTappedLate) {
    using namespace tablecases;
    const Drag& two = *dragOf(2);
    const Drag& three = *dragOf(3);
    const Drag& four = *dragOf(4);
    const std::string script =
        "at 1 tap " + point(kClothTap) + "\n" +
        // Off the arrow halfway, then on to the finish: nothing.
        "at 2 down " + point(startPoint(two)) + "\nat 2.1 move " + point(acrossFrom(two, shyOfStart(two))) +
        "\nat 2.2 move " + point(finishPoint(two)) + "\nat 2.3 up " + point(finishPoint(two)) + "\n" +
        "at 3 drag " + point(startPoint(two)) + " " + point(finishPoint(two)) + " 0.4 10\n" +
        // The finished drag left step 3 armed; a move off the arrow clears that first.
        "at 4 down 1010 10\nat 4.05 move 1010 10\nat 4.1 up 1010 10\n" +
        "at 4.5 down " + point(startPoint(three)) + "\nat 4.6 up " + point(startPoint(three)) + "\n" +
        "at 5 down " + point(shyOfStart(three)) + "\nat 5.1 move " + point(finishPoint(three)) + "\nat 5.2 up " +
        point(finishPoint(three)) + "\n" +
        "at 6 drag " + point(startPoint(four)) + " " + point(finishPoint(four)) + " 0.4 10\n" +
        "at 8 tap " + point(kClothTap) + "\nat 20 tap " + point(kRollTap) + "\nat 21 quit\n";
    const RunResult r = play(script);
    const std::vector<double> done = finishTimes(r);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_GT(done[0], 3.0);
    EXPECT_LT(done[0], 3.45);
    EXPECT_NEAR(done[1], 5.1, kSlack);
    EXPECT_GT(done[2], 6.0);
    EXPECT_LT(done[2], 6.45);
    // The cloth, the lost drag's start, its restart, step 3's first touch, step 4, the roll.
    const auto taps = soundsNamed(r, "tap button.mp3");
    ASSERT_EQ(taps.size(), 6u);
    EXPECT_NEAR(taps[5]->t, 20.0, kSlack);
    EXPECT_EQ(r.count("log", "text", "TOOL SEQ::5"), 2);
}

// From the house: the table target's route ends in the real activity, not a stand-in card.
TEST(TableTimeline, TheHubsTableRouteOpensTheTable) {
    RunResult r = headless_test::runHeadless("at 5 tap 650 450\nat 39 dump\nat 40 quit\n",
                                             {"--scene", "RoomView", "--fresh", "--seed", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int opened = r.find("scene", 0, "name", "TableView");
    ASSERT_GE(opened, 0);
    EXPECT_EQ(r.trace[static_cast<size_t>(opened)].str("transition"), "fade");
    bool screen = false;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "host" && l.str("call") == "sendScreen" && !l.args().empty() && l.args()[0] == "Wardlebee_TableView") screen = true;
        if (l.ev == "log") {
            EXPECT_EQ(l.str("text").find("not built yet"), std::string::npos) << l.raw;
        }
    }
    EXPECT_TRUE(screen);
    const int dump = r.find("dump");
    ASSERT_GE(dump, 0);
    const rapidjson::Value* table = child(r.trace[static_cast<size_t>(dump)]["scene"], "TableView");
    ASSERT_NE(table, nullptr);
    EXPECT_NE(child(*table, "cloth"), nullptr);
    EXPECT_NE(child(*table, "arrow"), nullptr);
}

}  // namespace
