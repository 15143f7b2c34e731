// The route interpreter: turns one route of hub/routes.h into engine actions on the hub and
// its three panda views, all started in the same frame.
//
// The lengths of animations a route waits on are read from the views when the route starts,
// and the table routes' stop points use I5_Width as it is then.
#pragma once

#include "engine/actions/action.h"
#include "engine/base/ref.h"
#include "hub/route_steps.h"

namespace eng {
class Node;
}
namespace skel {
class SkeletonAnimation;
}

// What a route plays on: the node that runs the hub's own sequences, the three views, and the
// hub's operations that the call-back steps reach. RoomView is the one real stage; tests may
// build a smaller one.
class RouteStage {
public:
    virtual eng::Node* stageNode() = 0;
    // Front, Back or Side; never null while a route runs.
    virtual skel::SkeletonAnimation* view(walk::Actor v) = 0;
    virtual void show_Character(eng::Integer* viewNumber) = 0;
    virtual void hide_Bottle() = 0;
    virtual void open_View(eng::Integer* activity) = 0;

protected:
    ~RouteStage() = default;
};

// The scale every view has after show_Character: (0.24 x BTN_SCALE_X, 0.24) times the design
// factors. Mirror steps turn to this with X negated.
eng::Vec2 pandaViewScale();

// Does the route's set-up operations at once, then starts its sequences in order.
void playRoute(const walk::Route& route, RouteStage& stage);
