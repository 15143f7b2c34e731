// The robot child: plays the game as a child would, for as long as it runs. From the title into
// the house, a tap on a target, the panda's walk, the activity played to its popup (now and then
// with a mistake), home by the house button or the back key, and on to the next target, so
// that over a long run every route from every spot and every activity comes up. It uses the
// language chooser and the sound switches once.
//
// What to do on a screen is that screen's player, one row of a table by class name
// (players.cpp); a screen without a row is a stand-in, left by the back key. The robot sees
// the game only as a test does (play/game_view.h) and acts only through inputs (play/hands.h).
// Everything it draws comes from its own generator seeded with --seed, so a headless run is
// the same run every time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "play/hands.h"

namespace eng {
class Node;
}

namespace play {

// The house's targets, in the hub's order: what each is called in the scene, the activity it
// leads to, and the panda's spot once that activity is finished.
struct TargetRow {
    const char* node;
    const char* activity;
    int spotAfter;
};
constexpr int kTargetCount = 6;
const std::array<TargetRow, kTargetCount>& targets();

// What the robot remembers of one screen while it stays on it; a new scene starts afresh.
struct Visit {
    double since = 0;  // when the scene settled
    int step = 0;
    int tries = 0;
    double mark = 0;
    eng::Vec2 seen;
    bool mistake = false;  // this visit makes its mistake
    bool popupSeen = false;
    bool leaving = false;
};

class RobotChild;

// The next target of a round: of every order of the targets `left`, starting from `spot`,
// the first target of the order that takes the most routes (spot, target) not in `routes`;
// a target finished leaves the panda on spotAfter[target]. A route that starts where it ends
// counts three, and the round's last target, taken once more from its own spot, one more.
// Orders go in sorted sequence, each with one number from `draw`; the higher breaks a tie.
int bestFirstTarget(std::vector<int> left, int spot, const std::set<std::pair<int, int>>& routes,
                    const std::array<int, kTargetCount>& spotAfter, const std::function<uint32_t()>& draw);

// One decision of a screen's player. The robot asks again as soon as the hands are free.
struct Turn {
    RobotChild& robot;
    eng::Node* screen;
    Visit& visit;
    Hands& hands;
    double now;
    double onScreen() const { return now - visit.since; }
};

using Player = void (*)(Turn&);
struct PlayerRow {
    const char* screen;
    Player play;
};
// Every screen the robot knows how to play, by class name.
const std::vector<PlayerRow>& players();
Player playerFor(std::string_view screen);

class RobotChild {
public:
    RobotChild(uint64_t seed, double dt);

    // Called at the start of every frame, before the game's step: sends what is due and, with
    // free hands, asks the running screen's player what to do next.
    void beforeFrame(double now);
    // Lifts every finger and forgets the current screen (a run handed over mid-gesture).
    void release() { hands_.release(); }

    // --- what it has done ---------------------------------------------------------------
    // Routes taken, as (spot, target index).
    const std::set<std::pair<int, int>>& routesTaken() const { return routes_; }
    // Popups reached, by activity class.
    const std::map<std::string, int>& popups() const { return popups_; }
    int popupCount() const;
    // Full rounds: every target visited and its activity played or left.
    int rounds() const { return rounds_; }

    // --- for the players ----------------------------------------------------------------
    uint32_t random(uint32_t n);     // 0 .. n-1
    bool chance(double p);
    float between(float lo, float hi);
    // The panda's spot as the robot worked it out from what it finished last.
    int spot() const { return spot_; }
    // The target the hub's player should tap next.
    int chooseTarget();
    // That target was tapped: its activity is expected next (the route counts once it opens).
    void tookRoute(int target);
    // The popup of the running activity is up.
    void reachedPopup(const std::string& activity);
    // Screens not in the table are never chosen while this is on (the stuck check wants a popup).
    void setPlayableOnly(bool on) { playableOnly_ = on; }
    bool languageUsed = false;    // the house's language button pressed
    bool languageChosen = false;  // a language chosen in the chooser
    bool soundUsed = false;
    // Whether a mistake is due now (about one visit in four).
    bool wantsMistake() { return chance(0.25); }

private:
    void enterScreen(const std::string& name, double now);

    std::mt19937_64 rng_;
    Hands hands_;
    const void* scene_ = nullptr;  // compared only
    std::string screen_;
    Visit visit_;

    int spot_ = 1;
    int pendingTarget_ = -1;   // tapped; its activity is next
    int playingTarget_ = -1;   // whose activity runs now
    bool completed_ = false;   // its popup came up
    std::set<std::pair<int, int>> routes_;
    std::map<std::string, int> popups_;
    std::array<bool, kTargetCount> visitedThisRound_{};
    int rounds_ = 0;
    bool playableOnly_ = false;
};

}  // namespace play
