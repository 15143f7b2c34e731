/*
 * Runs a play session frame by frame: each beforeFrame sends input for that frame and returns
 * false once the run is over. One kind hands every frame to the robot child; the other alternates
 * between random input and a check, in which a fresh robot must reach a popup in time. Stuck
 * checks accumulate and decide the exit code.
 */
#include "play/session.h"

#include <algorithm>

#include "engine/base/log.h"
#include "play/game_view.h"
#include "play/monkey.h"
#include "play/robot.h"

namespace play {
namespace {

class Autoplay : public Session {
public:
    // Without a value in rounds the run has no end of its own; with 0 it ends on the first frame,
    // before any input.
    Autoplay(uint64_t seed, double dt, std::optional<int> rounds) : robot_(seed, dt), rounds_(rounds) {}

    bool beforeFrame(double now) override {
        if (rounds_ && robot_.rounds() >= *rounds_) return false;
        robot_.beforeFrame(now);
        return true;
    }

private:
    RobotChild robot_;
    std::optional<int> rounds_;
};

class MonkeyRun : public Session {
public:
    // A checkEvery of zero or less leaves just the check at the end; the floor of 1 keeps the
    // modulo in beforeFrame from dividing by zero.
    MonkeyRun(uint64_t seed, double dt, long long events, long long checkEvery, double checkSeconds)
        : seed_(seed), dt_(dt), events_(events), checkEvery_(checkEvery > 0 ? checkEvery : std::max(events, 1LL)),
          checkSeconds_(checkSeconds), monkey_(seed, dt) {}

    bool beforeFrame(double now) override {
        if (robot_) return check(now);
        // The monkey's own inputs first, so that "idle" speaks of this frame.
        monkey_.beforeFrame(now, false);
        if (!monkey_.idle()) return true;
        const long long done = monkey_.events();
        if (done >= events_ || (done > 0 && done % checkEvery_ == 0)) {
            // The count stands still during a check, so without this test the same check would
            // start again forever. With 1000 events and checkEvery 300, a count of 1000 first
            // starts the last check, then finishes.
            if (checkedAt_ != done) {
                startCheck(now);
                return true;
            }
            if (done >= events_) return finish();
        }
        monkey_.beforeFrame(now, true);
        return true;
    }

    int exitCode() const override { return stuck_ > 0 ? 1 : 0; }

private:
    void startCheck(double now) {
        monkey_.release();
        checkedAt_ = monkey_.events();
        ++checks_;
        // A new robot starts with no popups, so check() sees only its own; the shifted seed varies
        // its choices yet keeps them repeatable.
        robot_ = std::make_unique<RobotChild>(seed_ + static_cast<uint64_t>(checks_), dt_);
        robot_->setPlayableOnly(true);
        checkStart_ = now;
    }

    bool check(double now) {
        // Looked at before the time limit, so a popup found on the last frame still counts.
        if (robot_->popupCount() > 0) {
            robot_->release();
            robot_.reset();
            return true;
        }
        if (now - checkStart_ > checkSeconds_) {
            ++stuck_;
            eng::log("monkey: stuck after %lld events: no popup within %.0f s, on %s", monkey_.events(),
                     checkSeconds_, screenName().c_str());
            robot_->release();
            robot_.reset();
            return true;
        }
        robot_->beforeFrame(now);
        return true;
    }

    bool finish() {
        eng::log("monkey: %lld events, %d checks, %d stuck", monkey_.events(), checks_, stuck_);
        return false;
    }

    uint64_t seed_;
    double dt_;
    long long events_, checkEvery_;
    double checkSeconds_;
    Monkey monkey_;
    std::unique_ptr<RobotChild> robot_;
    double checkStart_ = 0;
    // Starts at -1 so that even a run of 0 events gets its check.
    long long checkedAt_ = -1;
    int checks_ = 0, stuck_ = 0;
};

}  // namespace

std::unique_ptr<Session> autoplay(uint64_t seed, double dt, std::optional<int> rounds) {
    return std::make_unique<Autoplay>(seed, dt, rounds);
}

std::unique_ptr<Session> monkey(uint64_t seed, double dt, long long events, long long checkEvery, double checkSeconds) {
    return std::make_unique<MonkeyRun>(seed, dt, events, checkEvery, checkSeconds);
}

}  // namespace play
