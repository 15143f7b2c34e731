// A run played by the robot child or the monkey instead of a script: what the runner and the
// window call at the start of every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace play {

class Session {
public:
    virtual ~Session() = default;
    // Before the frame that starts at `now`; false when the session is over and the run ends.
    virtual bool beforeFrame(double now) = 0;
    // The process's exit code once the session is over: 0, or 1 when the game got stuck.
    virtual int exitCode() const { return 0; }
};

// The robot child, for as long as the run lasts; with `rounds`, it ends once that many full
// rounds are done (every target visited, its activity played to its popup or, for a screen
// not built yet, left), back in the house.
std::unique_ptr<Session> autoplay(uint64_t seed, double dt, std::optional<int> rounds);

// `events` monkey events. After every `checkEvery` of them (and after the last) the robot child
// takes over where the monkey left off and must reach an activity's popup within
// `checkSeconds` of virtual time; one that does not is a stuck game (a log line
// "monkey: stuck ..."), and the run's exit code is 1. The last line is the summary
// "monkey: N events, C checks, S stuck".
std::unique_ptr<Session> monkey(uint64_t seed, double dt, long long events, long long checkEvery = 10000,
                                double checkSeconds = 120);

}  // namespace play
