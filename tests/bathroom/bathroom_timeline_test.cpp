// The bathroom activity as a child plays it: the real executable, headless, with the bundled
// pack, a script on standard input and the trace read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <fstream>
#include <iterator>

#include "../headless/run_game.h"
#include "engine/sprites/texture.h"

namespace {

using headless_test::RunResult;
using headless_test::TraceLine;

constexpr double kFrame = 1.0 / 60;
constexpr double kSlack = kFrame + 1e-3;

struct P {
    double x, y;
};
constexpr P kHandle{615.761902, 565.583252};
constexpr P kMopRest{916.022827, 406.697906};
constexpr P kMatRest{811.612427, 154.345795};
constexpr P kMatSign{507.946808, 332.037994};
constexpr P kMarkers[10] = {
    {239.462952, 272.131714}, {343.224823, 281.129822}, {474.062073, 302.044342}, {606.844849, 226.168457},
    {734.601624, 239.138702}, {681.747925, 384.891693}, {554.963928, 403.860657}, {466.117798, 370.9487},
    {401.266632, 329.038635}, {255.513611, 213.198227},
};
// The finger that puts the eraser's middle on a floor point.
P fingerFor(P floor) { return {floor.x + 70, floor.y + 210}; }

class Script {
public:
    Script& at(double t, const std::string& command) {
        char head[32];
        std::snprintf(head, sizeof head, "at %.4f ", t);
        text += head + command + "\n";
        return *this;
    }
    Script& at(double t, const char* verb, P p) {
        char args[64];
        std::snprintf(args, sizeof args, "%s %.3f %.3f", verb, p.x, p.y);
        return at(t, args);
    }
    // The handle grabbed at t and turned in four moves of 11 units, 0.1 s apart; the tap is
    // closed at t + 0.4 and the handle let go at t + 0.5.
    Script& closeTap(double t) {
        at(t, "down", kHandle);
        for (int i = 1; i <= 4; ++i) at(t + 0.1 * i, "move", {kHandle.x + 11 * i, kHandle.y});
        return at(t + 0.5, "up", {kHandle.x + 44, kHandle.y});
    }
    // A short stroke through `floor`'s finger point: down 15 units to its left, three moves of
    // 10 units, 0.05 s apart, up (unless `lift` is false).
    Script& wipe(double t, P floor, bool lift = true) {
        const P f = fingerFor(floor);
        at(t, "down", {f.x - 15, f.y});
        for (int i = 1; i <= 3; ++i) at(t + 0.05 * i, "move", {f.x - 15 + 10 * i, f.y});
        if (lift) at(t + 0.2, "up", {f.x + 15, f.y});
        return *this;
    }
    std::string text;
};

RunResult play(const Script& s, double until = 0) {
    std::vector<std::string> args = {"--scene", "BathroomView", "--fresh", "--seed", "3"};
    if (until > 0) {
        args.push_back("--until");
        args.push_back(std::to_string(until));
    }
    RunResult r = headless_test::runHeadless(s.text, args);
    if (std::getenv("BATH_DEBUG")) std::fprintf(stderr, "%s\n----\n%s\n", s.text.c_str(), r.out.c_str());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<const TraceLine*> soundsOf(const RunResult& r, const std::string& file) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound" && l.str("file") == file) out.push_back(&l);
    }
    return out;
}

std::vector<double> timesOf(const RunResult& r, const std::string& file) {
    std::vector<double> out;
    for (const TraceLine* l : soundsOf(r, file)) out.push_back(l->t);
    return out;
}

const TraceLine* stopOf(const RunResult& r, const TraceLine& sound) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "sound_stop" && l.num("id") == sound.num("id")) return &l;
    }
    return nullptr;
}

// One start of `file` at `at`, stopped `length` later by its sound step (length < 0: a plain
// effect that nothing stops).
void expectVoice(const RunResult& r, const std::string& file, double at, double length) {
    SCOPED_TRACE(file);
    const auto v = soundsOf(r, file);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0]->t, at, kSlack);
    const TraceLine* stop = stopOf(r, *v[0]);
    if (length < 0) {
        EXPECT_EQ(stop, nullptr);
        return;
    }
    ASSERT_NE(stop, nullptr);
    EXPECT_NEAR(stop->t - v[0]->t, length, kSlack);
}

void expectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], kSlack) << "#" << i;
}

// ---- dumps --------------------------------------------------------------------------------

const rapidjson::Value* child(const rapidjson::Value& node, const std::string& name) {
    for (const auto& c : node["children"].GetArray()) {
        if (name == c["name"].GetString()) return &c;
    }
    return nullptr;
}

// The n-th dump's node at a path of names below the scene ("BathroomView/sceneRoot/...").
const rapidjson::Value* node(const RunResult& r, int n, const std::string& path) {
    int seen = 0;
    for (const TraceLine& l : r.trace) {
        if (l.ev != "dump" || seen++ != n) continue;
        const rapidjson::Value* at = &l["scene"];
        size_t from = 0;
        while (at && from <= path.size()) {
            const size_t slash = path.find('/', from);
            at = child(*at, path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        return at;
    }
    return nullptr;
}

const char* kFloor = "BathroomView/sceneRoot/floorLayer/";

int visibleMarkers(const RunResult& r, int dump) {
    int n = 0;
    for (int i = 0; i < 10; ++i) {
        const rapidjson::Value* m = node(r, dump, kFloor + ("dirtMarkers[" + std::to_string(i) + "]"));
        EXPECT_NE(m, nullptr);
        if (m && (*m)["visible"].GetBool()) ++n;
    }
    return n;
}

double posOf(const rapidjson::Value* n, int axis) { return n ? (*n)["pos"][axis].GetDouble() : -1e9; }

// ---- set-up -------------------------------------------------------------------------------

TEST(BathroomTimeline, TheSetUpPlacesEveryNodeOnItsView) {
    Script s;
    s.at(0.5, "dump");
    const RunResult r = play(s, 0.6);
    struct Row {
        std::string path;
        double x, y;
        int z;
        double rotation;
        int opacity;
    };
    const std::string top = "BathroomView/sceneRoot/topLayer/";
    std::vector<Row> rows = {
        {"BathroomView/sceneRoot", 0, 0, 0, 0, 255},
        {"BathroomView/sceneRoot/topLayer", 0, 0, 0, 0, 255},
        {"BathroomView/sceneRoot/floorLayer", 0, -768, 0, 0, 255},
        {top + "background", 512, 384, 0, 0, 255},
        {top + "tapBody", 548.965149, 357.005707, 2, 0, 255},
        {top + "tapHandle", 615.761902, 565.583252, 2, 0, 255},
        {top + "tipPoint", 781.456604, 592.577576, 2, 0, 255},
        {std::string(kFloor) + "background", 512, 384, 0, 0, 255},
        {std::string(kFloor) + "mop", 1500, 427.855591, 3, -30, 255},
        {std::string(kFloor) + "matSign", kMatSign.x, kMatSign.y, 3, 0, 0},
        {std::string(kFloor) + "doorMat", 1500, -300, 3, 0, 255},
        {std::string(kFloor) + "waterCanvas", 512, 384, 0, 0, 255},
        {std::string(kFloor) + "eraser", 406.130463, 427.855591, -5, -30, 255},
        {"BathroomView/completeParticles", 630.839783, 574.58136, 1000, 0, 255},
    };
    for (int i = 0; i < 10; ++i) {
        rows.push_back({std::string(kFloor) + "dirtMarkers[" + std::to_string(i) + "]", kMarkers[i].x, kMarkers[i].y, -1, 0, 255});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const rapidjson::Value* n = node(r, 0, row.path);
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(posOf(n, 0), row.x, 1e-3);
        EXPECT_NEAR(posOf(n, 1), row.y, 1e-3);
        EXPECT_EQ((*n)["z"].GetInt(), row.z);
        EXPECT_DOUBLE_EQ((*n)["rotation"][0].GetDouble(), row.rotation);
        EXPECT_EQ((*n)["opacity"].GetInt(), row.opacity);
    }
    // The canvas lies over the floor picture; the panel and the popup as the frame adds them.
    const rapidjson::Value* floor = node(r, 0, "BathroomView/sceneRoot/floorLayer");
    ASSERT_NE(floor, nullptr);
    std::vector<std::string> order;
    for (const auto& c : (*floor)["children"].GetArray()) order.emplace_back(c["name"].GetString());
    EXPECT_LT(std::find(order.begin(), order.end(), "background") - order.begin(),
              std::find(order.begin(), order.end(), "waterCanvas") - order.begin());
    EXPECT_EQ((*node(r, 0, "BathroomView/settingPanel"))["tag"].GetInt(), 8956);
    EXPECT_EQ((*node(r, 0, "BathroomView/settingPanel"))["z"].GetInt(), 100000);
    EXPECT_DOUBLE_EQ((*node(r, 0, "BathroomView/levelCompleted"))["scale"][1].GetDouble(), 0);
}

// ---- the tap ------------------------------------------------------------------------------

TEST(BathroomTimeline, FourStepsCloseTheTapSlowTheDropsAndScrollToTheFloor) {
    Script s;
    s.at(2.0, "down", kHandle);
    const double steps[4] = {3.0, 5.0, 7.5, 10.0};
    for (int i = 0; i < 4; ++i) s.at(steps[i], "move", {kHandle.x + 11 * (i + 1), kHandle.y});
    s.at(10.5, "up", {kHandle.x + 44, kHandle.y});
    s.at(10.95, "dump").at(11.55, "dump");
    const RunResult r = play(s, 14.5);

    expectTimes(timesOf(r, "Other button.mp3"), {2.0});
    // The last step is the burst, not a fourth turning sound.
    expectTimes(timesOf(r, "Tap_Off.mp3"), {3.0, 5.0, 7.5});
    expectTimes(timesOf(r, "particle1.mp3"), {10.0});
    // Every 0.4 s, then every 0.8, 1.0 and 1.2 s counted from each step, then none.
    expectTimes(timesOf(r, "Water Drop.mp3"), {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.8, 4.6, 6.0, 7.0, 8.7, 9.9});

    expectVoice(r, "BATHROOMS ARE NOT FOR PLAYING SO BE CAREFUL.mp3", 1.0, -1);
    expectVoice(r, "CLOSE THE TAP .mp3", 4.3, 1.28);
    expectVoice(r, "LET'S CLEAN THE FLOOR .mp3", 10.0 + 2.5, 1.38);

    // The views wait 1.0 s, then scroll up one screen in 0.5 s; the mop starts in from the right.
    EXPECT_DOUBLE_EQ(posOf(node(r, 0, "BathroomView/sceneRoot"), 1), 0);
    EXPECT_DOUBLE_EQ(posOf(node(r, 1, "BathroomView/sceneRoot"), 1), 768);
    EXPECT_DOUBLE_EQ(posOf(node(r, 1, "BathroomView/sceneRoot/floorLayer"), 1), -768);
    EXPECT_DOUBLE_EQ(posOf(node(r, 0, std::string(kFloor) + "mop"), 0), 1500);
    // The burst does not scroll: it stays on the layer, where the tap was.
    EXPECT_NEAR(posOf(node(r, 1, "BathroomView/completeParticles"), 0), 630.839783, 1e-3);
}

// The tap turns one step per move event that ends more than 10 units from the last step point.
TEST(BathroomTimeline, TheTapTurnsOnceAMoveAndOnlyPastTenUnits) {
    struct Row {
        const char* what;
        int moves;
        double travel;  // the whole drag, in even moves
        int steps;
    };
    const Row rows[] = {
        {"a little over 40 units in half-unit moves", 84, 42, 4},
        {"one move of 100 units", 1, 100, 1},
        {"one move of exactly 10 units", 1, 10, 0},
        {"one move of 10.5 units", 1, 10.5, 1},
        {"40 units in 1-unit moves (steps at 11, 22 and 33)", 40, 40, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Script s;
        s.at(2.0, "down", kHandle);
        for (int i = 1; i <= row.moves; ++i) {
            s.at(2.0 + 0.01 * i, "move", {kHandle.x + row.travel * i / row.moves, kHandle.y});
        }
        s.at(3.5, "up", {kHandle.x + row.travel, kHandle.y});
        const RunResult r = play(s, 4.0);
        EXPECT_EQ(soundsOf(r, "Tap_Off.mp3").size(), static_cast<size_t>(std::min(row.steps, 3)));
        EXPECT_EQ(soundsOf(r, "particle1.mp3").size(), row.steps == 4 ? 1u : 0u);
    }
}

// Let go early: the pointer is back at once, the hand retraces the tap path from 0.5 s on.
TEST(BathroomTimeline, LettingGoOfTheHandleEarlyRestartsTheTapPath) {
    Script s;
    s.at(0.5, "dump");                       // 0: hand parked, first path not yet begun
    s.at(1.1, "dump");                       // 1: first tap path under way
    s.at(2.0, "down", kHandle).at(2.05, "dump");  // 2: grabbed: pointer and hand hidden
    s.at(2.1, "move", {kHandle.x + 11, kHandle.y});
    s.at(3.0, "up", {kHandle.x + 11, kHandle.y});
    s.at(3.45, "dump");                      // 3: pointer back, hand still waiting
    s.at(3.55, "dump");                      // 4: hand on the path again
    s.at(4.77, "dump");                      // 5: halfway along the second leg
    const RunResult r = play(s, 5.0);

    auto visible = [&](int dump, const std::string& path) {
        const rapidjson::Value* n = node(r, dump, path);
        return n && (*n)["visible"].GetBool();
    };
    const std::string hand = "BathroomView/hintHand", tip = "BathroomView/sceneRoot/topLayer/tipPoint";
    EXPECT_DOUBLE_EQ(posOf(node(r, 0, hand), 0), 10000);  // parked off screen until the first path
    EXPECT_TRUE(visible(1, hand));
    EXPECT_FALSE(visible(2, hand));
    EXPECT_FALSE(visible(2, tip));
    EXPECT_TRUE(visible(3, tip));
    EXPECT_FALSE(visible(3, hand));
    EXPECT_TRUE(visible(4, hand));
    // 0.05 s into the first leg, which runs at 0.005 s per unit: 10 units from its start.
    const double startX = 813.557922, startY = 590.550964, viaX = 662.778992, viaY = 511.675751;
    const double leg = std::hypot(viaX - startX, viaY - startY);
    const double along = (3.55 - 3.5) / 0.005;
    EXPECT_NEAR(posOf(node(r, 4, hand), 0), startX + (viaX - startX) * along / leg, 1.0);
    EXPECT_NEAR(posOf(node(r, 4, hand), 1), startY + (viaY - startY) * along / leg, 1.0);
    // The second leg from the via point to the end point, at 0.005 s per unit as well.
    const double endX = 495.949341, endY = 537.616211;
    const double leg2 = std::hypot(endX - viaX, endY - viaY);
    const double into = (4.77 - 3.5 - 0.005 * leg) / (0.005 * leg2);
    ASSERT_GT(into, 0.3);
    ASSERT_LT(into, 0.7);
    EXPECT_NEAR(posOf(node(r, 5, hand), 0), viaX + (endX - viaX) * into, 4.0);  // a frame: 3.3 units
    EXPECT_NEAR(posOf(node(r, 5, hand), 1), viaY + (endY - viaY) * into, 4.0);
    // One step was taken; the tap still drips.
    EXPECT_EQ(soundsOf(r, "Tap_Off.mp3").size(), 1u);
    EXPECT_TRUE(soundsOf(r, "particle1.mp3").empty());
}

// ---- the floor ----------------------------------------------------------------------------

// closeTap(2.0) closes the tap at 2.4: the mop slides in from 3.9 and rests from 4.9.
constexpr double kClosed = 2.4;
constexpr double kMopResting = kClosed + 2.5;

// From the mop's grip at `t`, one move to each marker's finger point in turn, 0.05 s apart,
// and a last short move that lets the check see the last marker under the eraser. Marker 5
// comes last: no other stop of the eraser covers it, so the floor is clean at the last move.
// Returns the time of the last move.
constexpr int kSweepOrder[10] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 5};
double sweepAll(Script& s, double t, double step = 0.05) {
    s.at(t, "down", kMopRest);
    double at = t;
    for (int i : kSweepOrder) s.at(at += step, "move", fingerFor(kMarkers[i]));
    const P last = fingerFor(kMarkers[5]);
    s.at(at += step, "move", {last.x + 5, last.y});
    return at;
}

TEST(BathroomTimeline, TheMopIsTakenOnlyAtRestAndThenFollowsEveryStroke) {
    Script s;
    s.closeTap(2.0);
    // Sliding in: the point is on the mop, which must not be taken.
    s.at(4.5, "dump");
    s.at(4.5, "down", kMopRest).at(4.55, "move", {kMopRest.x - 40, kMopRest.y}).at(4.6, "up", {kMopRest.x - 40, kMopRest.y});
    // At rest: taken by a touch and a lift.
    s.at(5.5, "tap", kMopRest);
    // A stroke far from the mop now mops: the mop jumps to the finger.
    s.wipe(6.0, kMarkers[0]).at(6.3, "dump");
    // A second stroke after a pause, away from where the mop now lies, restarts the sound.
    s.wipe(7.0, kMarkers[4], false).at(7.8, "up", fingerFor(kMarkers[4]));
    const RunResult r = play(s, 9.0);

    const rapidjson::Value* sliding = node(r, 0, std::string(kFloor) + "mop");
    ASSERT_NE(sliding, nullptr);
    EXPECT_EQ((*sliding)["actions"].GetInt(), 1);
    EXPECT_LT(std::abs(posOf(sliding, 0) - kMopRest.x), 150);  // the touch lay on the mop's picture

    expectTimes(timesOf(r, "tap button.mp3"), {5.5});
    const auto sweeps = soundsOf(r, "mop sweep.mp3");
    ASSERT_EQ(sweeps.size(), 2u);
    EXPECT_NEAR(sweeps[0]->t, 6.05, kSlack);
    EXPECT_NEAR(sweeps[1]->t, 7.05, kSlack);
    for (const TraceLine* sweep : sweeps) {
        EXPECT_TRUE((*sweep)["loop"].GetBool());
        ASSERT_NE(stopOf(r, *sweep), nullptr);
    }
    // The first stops with its lift; the second, held without moving, within 0.2 s of its
    // last move (the check runs every 0.2 s from the closing).
    EXPECT_NEAR(stopOf(r, *sweeps[0])->t, 6.2, kSlack);
    EXPECT_GT(stopOf(r, *sweeps[1])->t, 7.15 - 1e-3);
    EXPECT_LE(stopOf(r, *sweeps[1])->t, 7.15 + 0.2 + kSlack);

    const P f0 = fingerFor(kMarkers[0]);
    EXPECT_NEAR(posOf(node(r, 1, std::string(kFloor) + "mop"), 0), f0.x + 15, 1e-3);
    EXPECT_NEAR(posOf(node(r, 1, std::string(kFloor) + "mop"), 1), f0.y, 1e-3);
    EXPECT_FALSE((*node(r, 1, std::string(kFloor) + "dirtMarkers[0]"))["visible"].GetBool());
}

// Wiping only the middles of the three puddles leaves markers at their edges; the floor is
// clean once every marker has been under the eraser, and the check sees it while the finger
// is still down: the mop leaves, the voice is cut, the burst, the mat and the next voice.
TEST(BathroomTimeline, TheFloorIsCleanOnlyWhenEveryMarkerWasWiped) {
    Script s;
    s.closeTap(2.0);
    // Quick enough to be done while the floor voice (4.9 to 6.28) still runs.
    s.at(4.95, "tap", kMopRest);
    const P middles[3] = {{664.724487, 222.19632}, {585.930359, 387.891083}, {383.270416, 284.129181}};
    double t = 4.78;
    for (const P& m : middles) s.wipe(t += 0.22, m);
    s.at(t += 0.22, "dump");  // 0
    const double last = sweepAll(s, t + 0.02, 0.034);
    ASSERT_LT(last + 0.2, kClosed + 2.5 + 1.38);
    s.at(last + 0.3, "dump");  // 1
    s.at(last + 1.5, "up", fingerFor(kMarkers[5]));
    s.at(last + 1.8, "dump");  // 2
    const RunResult r = play(s, last + 4.0);

    const int left = visibleMarkers(r, 0);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 10);
    EXPECT_EQ(visibleMarkers(r, 1), 0);

    // Seen by the first check after the last move.
    const auto bursts = timesOf(r, "particle1.mp3");
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_GT(bursts[1], last - 1e-3);
    EXPECT_LE(bursts[1], last + 0.2 + kSlack);
    const double clean = bursts[1];
    EXPECT_NEAR(posOf(node(r, 1, "BathroomView/completeParticles"), 0), 512, 1e-3);
    EXPECT_NEAR(posOf(node(r, 1, "BathroomView/completeParticles"), 1), 384, 1e-3);
    // The floor voice, still running, is cut there.
    const auto floorVoice = soundsOf(r, "LET'S CLEAN THE FLOOR .mp3");
    ASSERT_EQ(floorVoice.size(), 1u);
    ASSERT_NE(stopOf(r, *floorVoice[0]), nullptr);
    EXPECT_NEAR(stopOf(r, *floorVoice[0])->t, clean, 1e-3);
    expectVoice(r, "PLACE THE MAT NOW .mp3", clean + 1.0, 1.43);

    // The mop slides out and hides; the outline and the mat come in; the sweep has stopped.
    const rapidjson::Value* mop = node(r, 2, std::string(kFloor) + "mop");
    ASSERT_NE(mop, nullptr);
    EXPECT_FALSE((*mop)["visible"].GetBool());
    EXPECT_DOUBLE_EQ(posOf(mop, 0), 1500);
    EXPECT_DOUBLE_EQ(posOf(mop, 1), 384);
    EXPECT_EQ((*node(r, 2, std::string(kFloor) + "matSign"))["opacity"].GetInt(), 255);
    EXPECT_NEAR(posOf(node(r, 2, std::string(kFloor) + "doorMat"), 0), kMatRest.x, 1e-3);
    EXPECT_NEAR(posOf(node(r, 2, std::string(kFloor) + "doorMat"), 1), kMatRest.y, 1e-3);
    for (const TraceLine* sweep : soundsOf(r, "mop sweep.mp3")) EXPECT_NE(stopOf(r, *sweep), nullptr);
    // The later lift does not start the mat stage a second time.
    EXPECT_EQ(soundsOf(r, "PLACE THE MAT NOW .mp3").size(), 1u);
}

// The lift of the mop on a clean floor, between two checks, starts the mat stage itself: no
// burst, and the floor voice is not cut.
TEST(BathroomTimeline, LiftingTheMopOnACleanFloorBringsTheMatWithoutABurst) {
    Script s;
    s.closeTap(2.0);
    // The checks run at 2.6, 2.8, ...: the last move at 5.505 and the lift at 5.535 fall
    // between two of them.
    const double last = sweepAll(s, 4.955);
    ASSERT_NEAR(last, 5.505, 1e-9);
    const double lift = last + 0.03;
    s.at(lift, "up", fingerFor(kMarkers[5]));
    s.at(last + 0.1, "dump");        // 0
    s.at(lift + 0.45, "dump");       // 1: the hint still waits
    s.at(lift + 0.55, "dump");       // 2: the mat path shown
    s.at(lift + 0.98, "dump");       // 3: the mat still on its way, the outline fading in
    s.at(lift + 1.03, "dump");       // 4: the mat at rest
    s.at(lift + 1.53, "dump");       // 5: the outline drawn
    const RunResult r = play(s, 9.0);
    EXPECT_FALSE((*node(r, 1, "BathroomView/hintHand"))["visible"].GetBool());
    EXPECT_TRUE((*node(r, 2, "BathroomView/hintHand"))["visible"].GetBool());
    EXPECT_NEAR(posOf(node(r, 2, "BathroomView/hintHand"), 0), 863.493347, 40);
    const std::string mat = std::string(kFloor) + "doorMat", sign = std::string(kFloor) + "matSign";
    EXPECT_EQ((*node(r, 3, mat))["actions"].GetInt(), 1);
    EXPECT_EQ((*node(r, 4, mat))["actions"].GetInt(), 0);
    EXPECT_NEAR(posOf(node(r, 4, mat), 0), kMatRest.x, 1e-3);
    EXPECT_NEAR(posOf(node(r, 4, mat), 1), kMatRest.y, 1e-3);
    EXPECT_LT((*node(r, 3, sign))["opacity"].GetInt(), 255);
    EXPECT_GT((*node(r, 3, sign))["opacity"].GetInt(), 0);
    EXPECT_EQ((*node(r, 5, sign))["opacity"].GetInt(), 255);

    expectTimes(timesOf(r, "particle1.mp3"), {kClosed});
    expectVoice(r, "LET'S CLEAN THE FLOOR .mp3", kClosed + 2.5, 1.38);
    expectVoice(r, "PLACE THE MAT NOW .mp3", last + 0.03 + 1.0, 1.43);
    EXPECT_NEAR(posOf(node(r, 0, "BathroomView/completeParticles"), 0), 630.839783, 1e-3);
    EXPECT_EQ((*node(r, 0, std::string(kFloor) + "mop"))["actions"].GetInt(), 1);
}

// A touch on the closed tap's handle, while the views wait to scroll, must not count as
// holding the mop: without a grab of the mop, strokes wipe nothing.
TEST(BathroomTimeline, TheClosedTapsHandleDoesNotHoldTheMop) {
    Script s;
    s.closeTap(2.0);
    s.at(2.8, "tap", kHandle);
    // Both strokes begin well left of the resting mop.
    s.wipe(kMopResting + 0.5, kMarkers[0]).wipe(kMopResting + 1.0, kMarkers[1]);
    s.at(kMopResting + 1.5, "dump");
    const RunResult r = play(s, kMopResting + 2.0);

    expectTimes(timesOf(r, "Other button.mp3"), {2.0});
    EXPECT_TRUE(soundsOf(r, "mop sweep.mp3").empty());
    EXPECT_EQ(visibleMarkers(r, 0), 10);
    EXPECT_NEAR(posOf(node(r, 0, std::string(kFloor) + "mop"), 0), kMopRest.x, 1e-3);
}

// ---- the mat ------------------------------------------------------------------------------

// The floor cleaned by the lift at 5.535 (see above): the mat rests from 6.535.
constexpr double kClean = 5.535;
Script toTheMat() {
    Script s;
    s.closeTap(2.0);
    sweepAll(s, 4.955);
    s.at(kClean, "up", fingerFor(kMarkers[5]));
    return s;
}

const TraceLine* settingOf(const RunResult& r, const std::string& key, bool value) {
    for (const TraceLine& l : r.trace) {
        if (l.ev == "setting" && l.str("key") == key && l["value"].GetBool() == value) return &l;
    }
    return nullptr;
}

TEST(BathroomTimeline, AMatDroppedBesideTheOutlineReturnsAndOnItCompletes) {
    Script s = toTheMat();
    s.at(7.035, "down", kMatRest).at(7.1, "move", {kMatSign.x + 31, kMatSign.y}).at(7.15, "dump");  // 0: held
    s.at(7.2, "up", {kMatSign.x + 31, kMatSign.y});
    s.at(7.3, "dump").at(7.42, "dump").at(7.55, "dump");  // 1 2 3
    s.at(7.7, "down", kMatRest).at(7.8, "move", {kMatSign.x + 10, kMatSign.y - 10}).at(7.9, "up", kMatSign);
    s.at(8.0, "tap", kMatRest);
    s.at(8.2, "dump");  // 4: moved onto the outline in 0.2 s, shrunk to half in 0.2 s more
    s.at(8.9, "dump");  // 5: grown back in 0.5 s
    s.at(10.5, "back");
    const RunResult r = play(s, 12.0);
    const std::string mat = std::string(kFloor) + "doorMat";

    // Held, it lies under the finger; let go, it is back at its waiting place in 0.2 s, and
    // the mat path runs from 0.3 s on.
    EXPECT_NEAR(posOf(node(r, 0, mat), 0), kMatSign.x + 31, 1e-3);
    EXPECT_NEAR(posOf(node(r, 0, mat), 1), kMatSign.y, 1e-3);
    EXPECT_EQ((*node(r, 1, mat))["actions"].GetInt(), 1);
    EXPECT_EQ((*node(r, 2, mat))["actions"].GetInt(), 0);
    EXPECT_NEAR(posOf(node(r, 2, mat), 0), kMatRest.x, 1e-3);
    EXPECT_NEAR(posOf(node(r, 2, mat), 1), kMatRest.y, 1e-3);
    EXPECT_FALSE((*node(r, 2, "BathroomView/hintHand"))["visible"].GetBool());
    EXPECT_TRUE((*node(r, 3, "BathroomView/hintHand"))["visible"].GetBool());

    // Placed at 7.8: the snap, the burst on the outline, the put sound, touch off.
    const double placed = 7.8;
    expectTimes(timesOf(r, "tap button.mp3"), {4.955, 7.035, 7.7});
    expectTimes(timesOf(r, "particle1.mp3"), {kClosed, placed});
    expectVoice(r, "put sound.mp3", placed, 0.5);
    EXPECT_NEAR(posOf(node(r, 5, "BathroomView/completeParticles"), 0), kMatSign.x, 1e-3);
    EXPECT_NEAR(posOf(node(r, 5, "BathroomView/completeParticles"), 1), kMatSign.y, 1e-3);
    EXPECT_NEAR(posOf(node(r, 5, mat), 0), kMatSign.x, 1e-3);
    EXPECT_NEAR(posOf(node(r, 5, mat), 1), kMatSign.y, 1e-3);
    EXPECT_DOUBLE_EQ((*node(r, 5, mat))["scale"][0].GetDouble(), 1.0);
    EXPECT_NEAR((*node(r, 4, mat))["scale"][0].GetDouble(), 0.5, 0.045);
    EXPECT_NEAR((*node(r, 4, mat))["scale"][1].GetDouble(), 0.5, 0.045);
    // The lift at 7.9 and the tap at 8.0 reach nobody: their log lines are missing.
    int released = 0;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "log" && l.str("text").find("*POSX") != std::string::npos && l.t > placed) ++released;
    }
    EXPECT_EQ(released, 0);

    // A second later: the cheer, the key written and flushed, the popup with its sparkle.
    expectVoice(r, "YOU DID  A GREAT JOB .mp3", placed + 1.0, 1.46);
    const int key = r.find("setting", 0, "key", "FromBathView");
    ASSERT_GE(key, 0);
    EXPECT_TRUE(r.trace[static_cast<size_t>(key)]["value"].GetBool());
    EXPECT_NEAR(r.trace[static_cast<size_t>(key)].t, placed + 1.0, kSlack);
    EXPECT_EQ(r.trace[static_cast<size_t>(key) + 1].ev, "flush");
    expectTimes(timesOf(r, "Ending Sparkle.mp3"), {r.trace[static_cast<size_t>(key)].t});
    EXPECT_DOUBLE_EQ((*node(r, 5, "BathroomView/levelCompleted"))["scale"][1].GetDouble(), 1.0);

    // Home: the hub fades in and consumes the key.
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(home)].t, 10.5, kSlack);
    EXPECT_EQ(r.trace[static_cast<size_t>(home)].str("transition"), "fade");
    const TraceLine* consumed = settingOf(r, "FromBathView", false);
    ASSERT_NE(consumed, nullptr);
    EXPECT_GE(consumed->t, 10.5 - 1e-3);
}

// The square of side 60 around the outline's middle, edges included.
TEST(BathroomTimeline, TheMatSnapsOnlyInsideItsSquare) {
    struct Row {
        double dx, dy;
        bool placed;
    };
    const Row rows[] = {
        {31, 0, false}, {-31, 0, false}, {0, 31, false}, {0, -31, false},
        {29, 29, true}, {-29, -29, true}, {29.5, -29.5, true}, {0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + ", " + std::to_string(row.dy));
        Script s = toTheMat();
        const P to{kMatSign.x + row.dx, kMatSign.y + row.dy};
        s.at(7.035, "down", kMatRest).at(7.1, "move", to).at(7.2, "up", to);
        const RunResult r = play(s, 8.5);
        EXPECT_EQ(soundsOf(r, "put sound.mp3").size(), row.placed ? 1u : 0u);
        EXPECT_EQ(settingOf(r, "FromBathView", true) != nullptr, row.placed);
    }
}

// Leaving between the snap and the completion: nothing of the completion runs afterwards.
TEST(BathroomTimeline, LeavingDuringTheSnapCancelsTheCompletion) {
    Script s = toTheMat();
    s.at(7.035, "down", kMatRest).at(7.1, "move", kMatSign);
    s.at(7.6, "back");
    const RunResult r = play(s, 10.0);

    ASSERT_EQ(soundsOf(r, "put sound.mp3").size(), 1u);
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(home)].t, 7.6, kSlack);
    EXPECT_EQ(settingOf(r, "FromBathView", true), nullptr);
    EXPECT_TRUE(soundsOf(r, "Ending Sparkle.mp3").empty());
    EXPECT_TRUE(soundsOf(r, "YOU DID  A GREAT JOB .mp3").empty());
}

// Leaving while the views wait to scroll: the mop never comes, its voice never plays.
TEST(BathroomTimeline, LeavingDuringTheScrollCancelsTheMop) {
    Script s;
    s.closeTap(2.6);  // closed at 3.0, after the back key came on
    s.at(3.5, "back");
    const RunResult r = play(s, 8.0);

    expectTimes(timesOf(r, "particle1.mp3"), {3.0});
    const int home = r.find("scene", 0, "name", "RoomView");
    ASSERT_GE(home, 0);
    EXPECT_NEAR(r.trace[static_cast<size_t>(home)].t, 3.5, kSlack);
    EXPECT_TRUE(soundsOf(r, "LET'S CLEAN THE FLOOR .mp3").empty());
    EXPECT_TRUE(soundsOf(r, "mop sweep.mp3").empty());
}

// ---- the picture --------------------------------------------------------------------------

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // The colour at a design point (the frame is the design size).
    std::array<int, 3> at(double x, double y) const {
        const size_t i = (static_cast<size_t>(h - 1 - static_cast<int>(y)) * static_cast<size_t>(w) +
                          static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

Shot readShot(const std::string& path) {
    Shot s;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(eng::decodePng(bytes.data(), bytes.size(), s.w, s.h, s.rgba)) << path;
    return s;
}

bool isWater(const std::array<int, 3>& c) { return c[2] - c[0] > 60; }

// Before and after one stroke of 200 units through the largest puddle's middle: the water is
// gone along the eraser's path, 70 left of and 210 below the finger, and nowhere else.
TEST(BathroomTimeline, TheScreenshotShowsTheFloorThroughTheWipedStripOnly) {
    const std::string dir = headless_test::freshFolder("bathroom_shots");
    const double y = 284.129181;
    Script s;
    s.closeTap(2.0);
    s.at(4.955, "tap", kMopRest);
    s.at(5.1, "screenshot " + dir + "/before.png");
    s.at(5.2, "down", fingerFor({300, y})).at(5.3, "move", fingerFor({500, y}));
    s.at(5.4, "screenshot " + dir + "/after.png");
    const RunResult r = play(s, 6.0);
    const Shot before = readShot(dir + "/before.png"), after = readShot(dir + "/after.png");
    ASSERT_EQ(after.w, 1024);
    ASSERT_EQ(after.h, 768);

    // Left of the mop's head, which covers the stroke's end.
    for (double x = 300; x <= 380; x += 10) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(isWater(before.at(x, y)));
        EXPECT_FALSE(isWater(after.at(x, y)));
    }
    // Beside the strip, 60 above and below its middle, and in the other puddles: untouched.
    for (const P p : {P{340, y + 60}, P{340, y - 60}, P{664.724487, 222.19632}, P{585.930359, 387.891083}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(isWater(after.at(p.x, p.y)));
        EXPECT_EQ(before.at(p.x, p.y), after.at(p.x, p.y));
    }
}

}  // namespace
