// Little pieces of motion shared by the characters' recipes.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "tools/assetgen/skeletons/rig.h"

namespace skelgen::motion {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kBlinkSeconds = 0.14;

// How many whole cycles of about `period` seconds fit the duration (at least one), so loops
// close on themselves at any length the manifest gives.
inline int cyclesFor(double duration, double period) {
    return std::max(1, static_cast<int>(std::lround(duration / period)));
}

// 0 before a, 1 after b, eased in between.
inline double window(double f, double a, double b) {
    if (f <= a) return 0;
    if (f >= b) return 1;
    const double u = (f - a) / (b - a);
    return u * u * (3 - 2 * u);
}

// Rises over [a, a + ramp], holds, falls over [b - ramp, b].
inline double plateau(double f, double a, double b, double ramp) {
    return window(f, a, a + ramp) * (1 - window(f, b - ramp, b));
}

inline double wave(double f, int cycles, double phase = 0) {
    return std::sin(2 * kPi * (cycles * f + phase));
}

// The eyes of a character: the slot and its open and closed pictures, and the pupils that
// hide while the eyes are shut (pupilsSlot empty when the eye picture has its own pupil).
struct EyeSet {
    std::string eyes, open, closed, pupilsSlot, pupils;
};

// Eyes open from the start, shut briefly at each fraction.
inline void blink(Keyer& k, const EyeSet& e, std::initializer_list<double> at) {
    const double len = std::min(0.2, kBlinkSeconds / k.duration());
    k.attach(e.eyes, {{0, e.open}});
    if (!e.pupilsSlot.empty()) k.attach(e.pupilsSlot, {{0, e.pupils}});
    for (double f : at) {
        k.attach(e.eyes, {{f, e.closed}, {std::min(1.0, f + len), e.open}});
        if (!e.pupilsSlot.empty())
            k.attach(e.pupilsSlot, {{f, ""}, {std::min(1.0, f + len), e.pupils}});
    }
}

}  // namespace skelgen::motion
