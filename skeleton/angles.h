// Angle wrapping shared by timelines, mixing and constraints.
#pragma once

#include <cmath>

namespace skel {

// Into [-180, 180): whole turns taken off. For ordinary angles the editor's runtime does it
// with an integer truncation, and the same expression keeps our rounding equal to its; angles
// beyond an int's reach (absurd keys in a damaged file) are wrapped exactly by a remainder.
inline float wrap180(float r) {
    double q = 16384.499999999996 - double(r / 360);
    if (!(q > -2e9 && q < 2e9)) {
        double m = std::fmod(double(r), 360.0);  // exact, whatever the size
        return float(m >= 180 ? m - 360 : m < -180 ? m + 360 : m);
    }
    return r - float(16384 - int(q)) * 360;
}

}  // namespace skel
