/*
 * Gives a layer the size of the design space and input handlers that do nothing, and builds on it
 * a layer that draws itself as one plain coloured rectangle.
 */
#include "engine/scene/layer.h"

#include "engine/input/touch.h"
#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"

namespace eng {

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The design size is read once, here, so it has to be set before layers are created.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyBackClicked() {}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAndInit<LayerColor>(color, width, height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which sets the full design size.
    setContentSize(Size(width, height));
    setColor(Color3B{color.r, color.g, color.b});
    // The colour is stored in two parts: {0, 0, 0, 128} becomes black with opacity 128.
    setOpacity(color.a);
    return true;
}

// Fills with the opacity passed in, not with getOpacity(); the null texture leaves only the
// colour.
void LayerColor::draw(DrawList& list, const AffineTransform& worldTransform, float opacity) {
    appendTexturedQuad(list, nullptr, BlendMode::Normal, worldTransform, getContentSize(), getColor(),
                       opacity);
}

}  // namespace eng
