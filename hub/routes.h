// The thirty walk routes of the house hub, as data, and what can be worked out from the data
// alone: which route a tap starts, when a route opens its activity, where the table routes stop.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "hub/route_steps.h"

namespace walk {

// Routes 1 to 30, in number order (allRoutes()[n - 1] is route n).
const std::vector<Route>& allRoutes();
// The route with that number, or null outside 1 to 30.
const Route* findRoute(int number);

// The route a tap on the target starts with the panda at the spot; 0 for a spot outside 1 to 5.
int routeFor(Target target, int spot);
// The activity index a target opens (1 stairs ... 6 bathroom).
int activityOf(Target target);

// The view whose skeleton gives an animation's length when a route waits on it: the front
// view for "Hand_Burn" and "Bottle_Eating", the side view for "Impinge" and "Idle_EB".
// Any other name is read on the front view.
Actor lengthView(std::string_view animation);

// Length in seconds of a named animation, as read from the playing view when a route starts.
using AnimationLength = std::function<float(std::string_view animation)>;

// A duration's value: its number, or share x the animation's length.
float seconds(const Time& t, const AnimationLength& length);
// How long a step holds its sequence: a spawn as long as its longer part, instant steps 0.
double stepDuration(const Step& s, const AnimationLength& length);

// The x of a stop point with the given I5_Width; the table routes' rule from the left is
// worked out in double precision and then rounded to float.
float resolveX(const StopX& x, int i5Width);

// The route's step "open n": who runs it, the activity, and the time from the start of the
// route until the step is reached. None when the route has no such step.
struct Opening {
    Actor runner;
    int activity;
    double at;
};
std::optional<Opening> findOpening(const Route& route, const AnimationLength& length);

}  // namespace walk
