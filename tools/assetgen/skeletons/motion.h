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

// ---- the front-facing heads (the front panda, the face alone, the bird)

// Eyes in slot "eyes" with the pupils in slot "pupils", hidden while the eyes are shut.
inline const EyeSet kEyes{"eyes", "eyes_open", "eyes_closed", "pupils", "pupils"};
// The panda's cheek slot, a faint blush and a bright one.
inline constexpr Rgba kCheeksSoft{255, 255, 255, 140};
inline constexpr Rgba kCheeksBright{255, 255, 255, 255};

// From fraction f: the eyes picture (the pupils show only with "eyes_open") and the mouth
// picture; an empty name leaves that slot as it is.
inline void face(Keyer& k, double f, const std::string& eyes, const std::string& mouthName) {
    if (!eyes.empty()) {
        k.attach("eyes", {{f, eyes}});
        k.attach("pupils", {{f, eyes == "eyes_open" ? "pupils" : ""}});
    }
    if (!mouthName.empty()) k.attach("mouth", {{f, mouthName}});
}

// The front and back pandas at rest: the body swells a little, head and arms sway with it.
inline void breathe(Keyer& k, double amount = 1) {
    const int c = cyclesFor(k.duration(), 2.0);
    k.scaleWave("body", 0.012 * amount, 0.02 * amount, c);
    k.rotateWave("head", 2.5 * amount, c, 0.25);
    k.rotateWave("armL", 3 * amount, c, 0.1);
    k.rotateWave("armR", -3 * amount, c, 0.1);
}

}  // namespace skelgen::motion
