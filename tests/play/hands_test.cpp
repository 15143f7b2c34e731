// The robot's and the monkey's hands: when each input of a gesture falls due, and where. The
// same timing as the script's commands (a tap lifts one frame later, a drag's moves are evenly
// spaced), so that a gesture of the robot means what the same script line means.
#include <gtest/gtest.h>

#include <vector>

#include "play/hands.h"

namespace {

using play::Hands;
using play::Input;
using Kind = Input::Kind;

constexpr double kDt = 1.0 / 60;

struct Sent {
    double t;
    Kind kind;
    int finger;
    float x, y;
};

// Runs frames of kDt from 0 until the hands are free (or `until`), recording what is sent.
struct Recorder {
    std::vector<Sent> sent;
    double now = 0;
    Hands hands{kDt, [this](const Input& in) { sent.push_back({now, in.kind, in.finger, in.point.x, in.point.y}); }};

    void runUntilFree(double until = 100) {
        for (long k = 0; now <= until; ++k) {
            now = static_cast<double>(k) * kDt;
            hands.deliver(now);
            if (!hands.busy() && k > 0) break;
        }
    }
    void runTo(double t) {
        for (long k = 0;; ++k) {
            const double at = static_cast<double>(k) * kDt;
            if (at > t + 1e-9) break;
            now = at;
            hands.deliver(now);
        }
    }
};

TEST(PlayHands, GesturesFallDueAsTheScriptsWould) {
    struct Row {
        const char* what;
        void (*queue)(Hands&);
        std::vector<Sent> expected;
    };
    const Row rows[] = {
        {"a tap lifts one frame after it landed, at the same point",
         [](Hands& h) { h.tap({100, 200}); },
         {{0, Kind::Down, 0, 100, 200}, {kDt, Kind::Up, 0, 100, 200}}},
        {"a hold lifts after its seconds",
         [](Hands& h) { h.hold({5, 6}, 0.5, 2); },
         {{0, Kind::Down, 2, 5, 6}, {30 * kDt, Kind::Up, 2, 5, 6}}},
        {"a wait delays what follows; the back key is one input",
         [](Hands& h) {
             h.wait(0.25);
             h.back();
         },
         {{15 * kDt, Kind::Back, 0, 0, 0}}},
        {"a two-leg drag shares its moves between the legs, evenly in time",
         [](Hands& h) { h.drag({{0, 0}, {100, 0}, {100, 100}}, 0.4, 4); },
         {{0, Kind::Down, 0, 0, 0},
          {6 * kDt, Kind::Move, 0, 50, 0},
          {12 * kDt, Kind::Move, 0, 100, 0},
          {18 * kDt, Kind::Move, 0, 100, 50},
          {24 * kDt, Kind::Move, 0, 100, 100},
          {24 * kDt, Kind::Up, 0, 100, 100}}},
        {"gestures follow each other: the second tap starts where the first ended",
         [](Hands& h) {
             h.tap({1, 1});
             h.tap({2, 2});
         },
         {{0, Kind::Down, 0, 1, 1}, {kDt, Kind::Up, 0, 1, 1}, {kDt, Kind::Down, 0, 2, 2}, {2 * kDt, Kind::Up, 0, 2, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recorder r;
        row.queue(r.hands);
        r.runUntilFree();
        ASSERT_EQ(r.sent.size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(r.sent[i].t, row.expected[i].t, 1e-9);
            EXPECT_EQ(r.sent[i].kind, row.expected[i].kind);
            EXPECT_EQ(r.sent[i].finger, row.expected[i].finger);
            EXPECT_FLOAT_EQ(r.sent[i].x, row.expected[i].x);
            EXPECT_FLOAT_EQ(r.sent[i].y, row.expected[i].y);
        }
    }
}

TEST(PlayHands, SeveralFingersAtTheirOwnMomentsKeepTimeOrder) {
    Recorder r;
    const double t0 = r.hands.freeAt();
    r.hands.at(t0 + 0.5, Input(Kind::Up, 1, {3, 3}));
    r.hands.at(t0 + 0.1, Input(Kind::Down, 1, {3, 3}));
    r.hands.at(t0 + 0.1, Input(Kind::Down, 2, {4, 4}));  // same moment: in the order queued
    r.hands.at(t0 + 0.3, Input(Kind::Up, 2, {4, 4}));
    r.runUntilFree();
    ASSERT_EQ(r.sent.size(), 4u);
    EXPECT_EQ(r.sent[0].finger, 1);
    EXPECT_EQ(r.sent[0].kind, Kind::Down);
    EXPECT_EQ(r.sent[1].finger, 2);
    EXPECT_EQ(r.sent[1].kind, Kind::Down);
    EXPECT_EQ(r.sent[2].finger, 2);
    EXPECT_EQ(r.sent[2].kind, Kind::Up);
    EXPECT_NEAR(r.sent[2].t, 18 * kDt, 1e-9);
    EXPECT_EQ(r.sent[3].finger, 1);
    EXPECT_NEAR(r.sent[3].t, 30 * kDt, 1e-9);
}

TEST(PlayHands, LettingGoLiftsTheFingersThatAreDownAndSendsNothingMore) {
    Recorder r;
    r.hands.hold({10, 20}, 2.0, 3);
    r.hands.tap({50, 50});
    r.runTo(0.5);
    ASSERT_EQ(r.sent.size(), 1u);  // only the hold's touch so far
    r.hands.release();
    ASSERT_EQ(r.sent.size(), 2u);
    EXPECT_EQ(r.sent[1].kind, Kind::Up);
    EXPECT_EQ(r.sent[1].finger, 3);
    EXPECT_FLOAT_EQ(r.sent[1].x, 10);
    EXPECT_FALSE(r.hands.busy());
    r.runTo(3);
    EXPECT_EQ(r.sent.size(), 2u);
    // A finger already lifted is not lifted again.
    r.hands.release();
    EXPECT_EQ(r.sent.size(), 2u);
}

}  // namespace
