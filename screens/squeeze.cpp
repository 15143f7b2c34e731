#include "screens/squeeze.h"

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/scene/node.h"

namespace {
constexpr float kSqueezeSeconds = 0.5f;
// The middle of the top edge stays where it is.
const eng::Vec2 kTopEdgeAnchor(0.5f, 1.0f);
}  // namespace

float squeezeScale() { return ScalePixels / 100; }

void applySqueezeNow(eng::Node* screen) {
    screen->setAnchorPoint(kTopEdgeAnchor);
    screen->setScaleY(squeezeScale());
    IsScaleWithAnimation = false;
}

void animateSqueezeIfAsked(eng::Node* screen) {
    // Taken and cleared in one step: the host may ask again from its own thread meanwhile.
    if (!IsScaleWithAnimation.exchange(false)) return;
    screen->setAnchorPoint(kTopEdgeAnchor);
    screen->runAction(eng::ScaleTo::create(kSqueezeSeconds, 1.0f, squeezeScale()));
}
