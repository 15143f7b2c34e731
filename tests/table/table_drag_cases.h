// The table's eight drags as the child sees them, written out here once more (not read from
// the activity) so a changed point, bound or arrow in the activity fails the tests: the hint
// path, the bound a touch must pass to begin and to finish, the arrow shown for the step and
// the picture the finished drag leaves.
#pragma once

#include <cmath>
#include <string>

#include "engine/base/math.h"

namespace tablecases {

using eng::Vec2;

enum class Axis { X, Y };

struct Bound {
    Axis axis;
    bool above;  // the touch must lie strictly above (else strictly below) the value
    float value;
};

struct Drag {
    int step;
    Vec2 p0, p1, p2;
    Bound start, finish;
    float arrowRotation;
    Vec2 arrowAt;
    const char* piece;    // the field whose picture the finished drag changes
    const char* picture;
    float hintDelay;      // the hint of this step starts this long after the previous one ends
    bool encourages;      // a finished drag says an encouraging word
};

constexpr Bound above(Axis a, float v) { return {a, true, v}; }
constexpr Bound below(Axis a, float v) { return {a, false, v}; }

inline const Drag kDrags[] = {
    {2, {442.122864f, 378.892975f}, {437.096893f, 283.075378f}, {436.124115f, 190.257126f},
     above(Axis::Y, 370), below(Axis::Y, 231), 0, {378.244446f, 323.039886f},
     "cloth", "TabelView_Cloth_2.png", 0.5f, false},
    {3, {583.822693f, 365.922729f}, {491.08551f, 336.98291f}, {402.23938f, 307.070312f},
     below(Axis::X, 529), below(Axis::X, 342), 70, {435.151367f, 373.948059f},
     "cloth", "TabelView_Cloth_3.png", 0.5f, true},
    {4, {316.311584f, 225.195694f}, {416.182404f, 226.168457f}, {500.975311f, 223.169098f},
     below(Axis::X, 300.430664f), above(Axis::X, 451.091827f), -90, {362.193787f, 266.132996f},
     "cloth", "TabelView_Cloth_4.png", 0.2f, false},
    {6, {515.080444f, 363.977203f}, {515.080444f, 277.07663f}, {512.972778f, 174.287521f},
     above(Axis::Y, 375.916412f), below(Axis::Y, 224.222931f), 0, {454.120331f, 306.016479f},
     "tapRole", "Tap_Role_2.png", 0.5f, true},
    {7, {488.005066f, 504.704254f}, {426.072205f, 434.827118f}, {367.219757f, 364.949982f},
     above(Axis::X, 409.152618f), below(Axis::X, 314.366058f), 40, {370.138062f, 471.792267f},
     "tapRole", "Tap_Role_3.png", 0.5f, true},
    {8, {348.250793f, 77.416084f}, {435.151367f, 75.470551f}, {538.1026f, 73.443954f},
     below(Axis::X, 333.39328f), above(Axis::X, 486), -100, {394.295135f, 119.407219f},
     "tapRole", "Tap_Role_4.png", 0.5f, true},
    {9, {560.962646f, 24.562382f}, {560.962646f, 96.385056f}, {556.909424f, 197.228622f},
     below(Axis::Y, 75.44775f), above(Axis::Y, 221.223557f), 180, {506.001282f, 136.349594f},
     "tapRole", "Tap_Role_5.png", 0.7f, true},
    {10, {380.190002f, 483.708679f}, {382.135529f, 391.944275f}, {375.164032f, 300.098785f},
     above(Axis::Y, 472.706787f), below(Axis::Y, 340.955048f), 0, {321.337555f, 425.82901f},
     "tapRole", "Tap_Role_6.png", 0.7f, false},
};

constexpr Vec2 kClothTap{309.340088f, 571.582031f};
constexpr Vec2 kRollTap{213.360352f, 542.642151f};

inline float along(Axis a, Vec2 p) { return a == Axis::X ? p.x : p.y; }

// The point of the hint path, drawn on straight beyond its ends, where the bound's coordinate
// is `value` (every path runs one way along its bounds' axis).
inline Vec2 onPath(const Drag& d, Axis a, float value) {
    const bool firstLeg = (value - along(a, d.p1)) * (along(a, d.p1) - along(a, d.p0)) < 0;
    const Vec2 from = firstLeg ? d.p0 : d.p1, to = firstLeg ? d.p1 : d.p2;
    const float k = (value - along(a, from)) / (along(a, to) - along(a, from));
    return from + (to - from) * k;
}

// `by` units past the bound on its own side (0: on the bound itself, which does not count).
inline Vec2 past(const Drag& d, const Bound& b, float by) {
    return onPath(d, b.axis, b.value + (b.above ? by : -by));
}
inline Vec2 startPoint(const Drag& d, float by = 12) { return past(d, d.start, by); }
inline Vec2 finishPoint(const Drag& d, float by = 12) { return past(d, d.finish, by); }
// On the path, short of the start bound: a touch beginning there arms nothing (and finishes
// nothing either).
inline Vec2 shyOfStart(const Drag& d) { return past(d, d.start, -12); }
// Far from the path across its direction, at the same height (or column) as `p`.
inline Vec2 acrossFrom(const Drag& d, Vec2 p) {
    return d.start.axis == Axis::Y ? Vec2(p.x < 512 ? 1000.0f : 20.0f, p.y) : Vec2(p.x, p.y < 384 ? 740.0f : 20.0f);
}

inline const Drag* dragOf(int step) {
    for (const Drag& d : kDrags) {
        if (d.step == step) return &d;
    }
    return nullptr;
}

}  // namespace tablecases
