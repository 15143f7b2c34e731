#include "play/robot.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "hub/routes.h"
#include "play/game_view.h"

namespace play {

const std::array<TargetRow, kTargetCount>& targets() {
    // The hub's test order: puddle, bottle, glass, table, stairs door, front door.
    static const std::array<TargetRow, kTargetCount> rows = {{
        {"puddle", "BathroomView", 2},
        {"bottle", "GoodView", 4},
        {"glassFront", "DrinkView", 5},
        {"tableSprite", "TableView", 1},
        {"stairDoor", "StairView", 1},
        {"frontDoor", "OutDoorView", 3},
    }};
    return rows;
}

Player playerFor(std::string_view screen) {
    for (const PlayerRow& row : players())
        if (screen == row.screen) return row.play;
    return nullptr;
}

RobotChild::RobotChild(uint64_t seed, double dt) : rng_(seed), hands_(dt) {}

uint32_t RobotChild::random(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

bool RobotChild::chance(double p) { return static_cast<double>(rng_() % 1000000) < p * 1e6; }

float RobotChild::between(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng_() % 10001) / 10000.0f;
}

int RobotChild::popupCount() const {
    int n = 0;
    for (const auto& [name, count] : popups_) n += count;
    return n;
}

namespace {

bool isActivity(const std::string& name) {
    for (const TargetRow& t : targets())
        if (name == t.activity) return true;
    return false;
}

}  // namespace

void RobotChild::enterScreen(const std::string& name, double now) {
    if (name == "RoomView") {
        // Back home: the hub puts the panda where the finished activity was, else at spot 1.
        if (playingTarget_ >= 0) {
            spot_ = completed_ ? targets()[size_t(playingTarget_)].spotAfter : 1;
            visitedThisRound_[size_t(playingTarget_)] = true;
            if (std::all_of(visitedThisRound_.begin(), visitedThisRound_.end(), [](bool v) { return v; })) {
                ++rounds_;
                visitedThisRound_.fill(false);
                eng::log("autoplay: round %d done", rounds_);
            }
        } else {
            spot_ = 1;
        }
        playingTarget_ = -1;
        pendingTarget_ = -1;
        completed_ = false;
    } else if (isActivity(name)) {
        if (pendingTarget_ >= 0 && name == targets()[size_t(pendingTarget_)].activity) {
            playingTarget_ = pendingTarget_;
            completed_ = false;
            routes_.insert({spot_, playingTarget_});
            static const walk::Target kinds[kTargetCount] = {walk::Target::Puddle, walk::Target::Bottle,
                                                             walk::Target::Glass, walk::Target::Table,
                                                             walk::Target::StairsDoor, walk::Target::FrontDoor};
            eng::log("autoplay: route %d from spot %d to %s (%zu of 30)",
                     walk::routeFor(kinds[playingTarget_], spot_), spot_, targets()[size_t(playingTarget_)].node,
                     routes_.size());
        }
        pendingTarget_ = -1;
    }
    visit_ = Visit{};
    visit_.since = now;
    visit_.mistake = wantsMistake();
}

void RobotChild::beforeFrame(double now) {
    hands_.deliver(now);
    eng::Scene* scene = settledScene();
    if (!scene) return;
    const char* name = scene->getScreenClassName();
    if (scene != scene_ || screen_ != name) {
        // A new screen: what the hands were doing was meant for the old one.
        hands_.release();
        hands_.deliver(now);
        scene_ = scene;
        screen_ = name;
        enterScreen(screen_, now);
    }
    if (hands_.busy()) return;
    eng::Node* layer = screenLayer();
    if (!layer) return;
    Turn turn{*this, layer, visit_, hands_, now};
    if (Player play = playerFor(name)) {
        play(turn);
    } else {
        // A stand-in: a look at it, then the back key, again if it stays.
        hands_.wait(1.5);
        hands_.back();
        hands_.wait(1.5);
    }
    if (!hands_.busy()) hands_.wait(0.25);  // a player with nothing to do looks again soon
}

int RobotChild::chooseTarget() {
    // The targets not visited in this round; none left: the next round's.
    std::vector<int> left;
    for (int t = 0; t < kTargetCount; ++t) {
        if (playableOnly_ && !playerFor(targets()[size_t(t)].activity)) continue;
        if (!visitedThisRound_[size_t(t)]) left.push_back(t);
    }
    if (left.empty()) {
        for (int t = 0; t < kTargetCount; ++t)
            if (!playableOnly_ || playerFor(targets()[size_t(t)].activity)) left.push_back(t);
    }
    std::array<int, kTargetCount> spotAfter{};
    for (int t = 0; t < kTargetCount; ++t) {
        const TargetRow& row = targets()[size_t(t)];
        spotAfter[size_t(t)] = playerFor(row.activity) ? row.spotAfter : 1;
    }
    return bestFirstTarget(std::move(left), spot_, routes_, spotAfter, [this] { return random(1u << 20); });
}

int bestFirstTarget(std::vector<int> left, int spot, const std::set<std::pair<int, int>>& routes,
                    const std::array<int, kTargetCount>& spotAfter, const std::function<uint32_t()>& draw) {
    // The order that takes the most routes not taken yet (each activity finished moves the
    // panda to its spot, where the next route starts); the first of the best orders is next.
    // Equal orders go to chance, one draw for every order. A round has at most six targets:
    // 720 orders, so what an order asks is looked up beforehand: the spots it can meet (the
    // start and each target's), numbered, and for each of them and each target whether that
    // route is taken; the routes an order takes are bits.
    if (left.empty()) return 0;
    std::array<int, kTargetCount + 1> spots{};
    size_t spotCount = 0;
    auto indexOf = [&](int value) {
        for (size_t i = 0; i < spotCount; ++i)
            if (spots[i] == value) return i;
        spots[spotCount] = value;
        return spotCount++;
    };
    const size_t start = indexOf(spot);
    std::array<size_t, kTargetCount> after{};
    for (int t : left) after[size_t(t)] = indexOf(spotAfter[size_t(t)]);
    std::array<std::array<bool, kTargetCount>, kTargetCount + 1> known{};
    for (size_t i = 0; i < spotCount; ++i)
        for (int t : left) known[i][size_t(t)] = routes.count({spots[i], t}) > 0;
    auto bit = [](size_t s, int t) { return uint64_t{1} << (s * kTargetCount + size_t(t)); };

    std::sort(left.begin(), left.end());
    int best = left.front(), bestNew = -1;
    uint32_t bestDraw = 0;
    do {
        size_t s = start;
        int fresh = 0;
        uint64_t taken = 0;
        for (int t : left) {
            // A route that starts where it ends comes up only at the turn of a round: worth more.
            if (!known[s][size_t(t)] && !(taken & bit(s, t))) {
                taken |= bit(s, t);
                fresh += s == after[size_t(t)] ? 3 : 1;
            }
            s = after[size_t(t)];
        }
        // The round's last target can open the next round again from its own spot: the only
        // way to the routes that start where they end.
        const int last = left.back();
        if (!known[s][size_t(last)] && !(taken & bit(s, last))) ++fresh;
        const uint32_t d = draw();
        if (fresh > bestNew || (fresh == bestNew && d > bestDraw)) {
            bestNew = fresh;
            bestDraw = d;
            best = left.front();
        }
    } while (std::next_permutation(left.begin(), left.end()));
    return best;
}

void RobotChild::tookRoute(int target) { pendingTarget_ = target; }

void RobotChild::reachedPopup(const std::string& activity) {
    ++popups_[activity];
    completed_ = true;
    eng::log("autoplay: popup of %s", activity.c_str());
}

}  // namespace play
