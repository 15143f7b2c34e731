// The monkey: random events as fast fingers and a restless system would send them (taps,
// drags, holds, several fingers at once, the back key, background and foreground, a surface
// lost and made again, the host's callbacks), aimed most of the time at what can be pressed
// on screen (menu items and named nodes, from the scene graph's boxes). Seeded: the same seed
// sends the same events to the same game.
#pragma once

#include <cstdint>
#include <random>

#include "play/hands.h"

namespace play {

class Monkey {
public:
    Monkey(uint64_t seed, double dt);
    // At the start of every frame: sends what is due and, with free hands and `more`, makes
    // the next event.
    void beforeFrame(double now, bool more = true);
    // Events made so far (one gesture, key or call each).
    long long events() const { return events_; }
    // Whether the last event has been sent completely (as of the last beforeFrame).
    bool idle() const { return !hands_.busy(); }
    // Lifts every finger (before someone else plays).
    void release() { hands_.release(); }

private:
    void makeEvent();
    eng::Vec2 anywhere();
    eng::Vec2 aimed();  // on something pressable, else anywhere
    uint32_t random(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }
    double seconds(double lo, double hi);

    std::mt19937_64 rng_;
    Hands hands_;
    long long events_ = 0;
};

}  // namespace play
