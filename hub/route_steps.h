// The vocabulary the thirty walk routes are written in: set-up operations done at once when a
// route starts, and the steps of the sequences that run on the hub and the three panda views.
// Plain data with no engine in it, so the routes can be read, checked and timed without a scene;
// hub/route_player.h turns them into engine actions.
//
// The constructors below exist so that hub/routes.cpp reads like the route listings:
//     {hub,   {show(back), wait(3), show(front), wait(3)}},
//     {front, {wait(3), moveTo(0, 201, 464), ..., open(1)}}
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace walk {

// Who runs a sequence. The views carry their view numbers (show_Character's argument).
enum class Actor { Hub = 0, Front = 1, Back = 2, Side = 3 };
inline constexpr Actor hub = Actor::Hub;
inline constexpr Actor front = Actor::Front;
inline constexpr Actor back = Actor::Back;
inline constexpr Actor side = Actor::Side;

enum class Loop : bool { No = false, Yes = true };
inline constexpr Loop looping = Loop::Yes;
inline constexpr Loop notLooping = Loop::No;

// A duration: a number of the listing, or a share of an animation's length read when the
// route starts ("wait the length of Impinge", "for half the length of Hand_Burn").
struct Time {
    float seconds = 0;
    const char* lengthOf = nullptr;  // set: share x the length of this animation
    float share = 1;

    constexpr Time() = default;
    // Literals of the listings are written as doubles and kept as the float the engine uses.
    constexpr Time(double s) : seconds(static_cast<float>(s)) {}  // NOLINT(implicit)
    constexpr Time(const char* animation, float shareOfLength)
        : lengthOf(animation), share(shareOfLength) {}
};
constexpr Time lengthOf(const char* animation) { return Time(animation, 1.0f); }
constexpr Time halfLengthOf(const char* animation) { return Time(animation, 0.5f); }

// The x of a stop point. The table routes stop before the table at a point that depends on
// I5_Width, read when the route starts.
enum class XRule { Fixed, LeftOfTable, RightOfTable };
struct StopX {
    XRule rule = XRule::Fixed;
    float x = 0;
    constexpr StopX(double fixed) : x(static_cast<float>(fixed)) {}  // NOLINT(implicit)
    constexpr explicit StopX(XRule r) : rule(r) {}
};
inline constexpr StopX leftOfTable{XRule::LeftOfTable};    // 425 - 1.8 x I5_Width
inline constexpr StopX rightOfTable{XRule::RightOfTable};  // 760 + I5_Width

// ---- set-up operations ---------------------------------------------------------------------
enum class SetupKind { ClearTracks, Track1, At, MirrorNow, ShowNow };

struct SetupOp {
    SetupKind kind;
    Actor view;
    const char* animation = nullptr;  // Track1
    Loop loop = Loop::No;             // Track1
    float x = 0, y = 0;               // At

    SetupOp(SetupKind k, Actor v) : kind(k), view(v) {}
};

inline SetupOp clearTracks(Actor v) { return {SetupKind::ClearTracks, v}; }
inline SetupOp track1(Actor v, const char* animation, Loop l) {
    SetupOp op(SetupKind::Track1, v);
    op.animation = animation;
    op.loop = l;
    return op;
}
inline SetupOp at(Actor v, double x, double y) {
    SetupOp op(SetupKind::At, v);
    op.x = static_cast<float>(x);
    op.y = static_cast<float>(y);
    return op;
}
inline SetupOp mirrorNow(Actor v) { return {SetupKind::MirrorNow, v}; }
inline SetupOp showNow(Actor v) { return {SetupKind::ShowNow, v}; }

// ---- sequence steps ------------------------------------------------------------------------
enum class StepKind { Wait, Move, ZOrder, Show, Anim, Sound, Together, Mirror, HideBottle, Open };

struct Step {
    StepKind kind;
    Time time;                     // Wait, Sound, Move, Mirror
    StopX x = 0.0;                 // Move
    float y = 0;                   // Move
    int number = 0;                // ZOrder: the z-order; Show: the view; Open: the activity
    const char* name = nullptr;    // Anim: the animation; Sound: the file
    Loop loop = Loop::No;          // Anim
    std::optional<Actor> on;       // Anim: the view whose skeleton plays it (none: the runner)
    std::vector<Step> parts;       // Together

    explicit Step(StepKind k) : kind(k) {}
};

inline Step wait(Time t) {
    Step s(StepKind::Wait);
    s.time = t;
    return s;
}
// Durations 0, 0.00001 and 0.0001 place the view at once.
inline Step moveTo(double t, StopX x, double y) {
    Step s(StepKind::Move);
    s.time = t;
    s.x = x;
    s.y = static_cast<float>(y);
    return s;
}
inline Step zOrder(int z) {
    Step s(StepKind::ZOrder);
    s.number = z;
    return s;
}
inline Step show(Actor v) {
    Step s(StepKind::Show);
    s.number = static_cast<int>(v);
    return s;
}
inline Step anim(const char* animation, std::optional<Actor> on = std::nullopt, Loop l = Loop::No) {
    Step s(StepKind::Anim);
    s.name = animation;
    s.on = on;
    s.loop = l;
    return s;
}
inline Step animOn(const char* animation, Actor v) { return anim(animation, v); }
inline Step animLoopingOn(const char* animation, Actor v) { return anim(animation, v, Loop::Yes); }
inline Step sound(const char* file, Time t) {
    Step s(StepKind::Sound);
    s.time = t;
    s.name = file;
    return s;
}
inline Step together(Step a, Step b) {
    Step s(StepKind::Together);
    s.parts.push_back(std::move(a));
    s.parts.push_back(std::move(b));
    return s;
}
// Turns the runner to face the other way: a scale-to the side view's set-up scale with X negated.
inline Step mirrorIn(double t) {
    Step s(StepKind::Mirror);
    s.time = t;
    return s;
}
inline Step mirror() { return mirrorIn(0); }
inline Step hideBottle() { return Step(StepKind::HideBottle); }
inline Step open(int activity) {
    Step s(StepKind::Open);
    s.number = activity;
    return s;
}

// ---- routes --------------------------------------------------------------------------------
// The six targets of the hub, in the order a tap tests them.
enum class Target { Puddle, Bottle, Glass, Table, StairsDoor, FrontDoor };

struct Sequence {
    Actor runner;
    std::vector<Step> steps;
};

struct Route {
    int number;
    int fromSpot;
    Target target;
    std::vector<SetupOp> setup;         // done at once, in this order
    std::vector<Sequence> sequences;    // started in this order, in the same frame
};

}  // namespace walk
