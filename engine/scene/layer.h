// Layers: a screen, or a part of one, that takes touches and the back key.
//
// Touch and the back key are off until switched on. The input dispatcher delivers every
// touch that no menu swallowed to every layer of the running scene whose touch is on, front
// to back; switching touch off stops delivery at once, even in the middle of a gesture.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/node.h"

namespace eng {

class Touch;
class Event;
class Menu;

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* getClassName() const override { return "Layer"; }
    Layer* asLayer() override { return this; }
    virtual Menu* asMenu() { return nullptr; }

    virtual void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // Locations are in design space (Touch::getLocation); convertToNodeSpace gives the
    // layer's own. The default handlers do nothing.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    // The Android back key.
    virtual void onKeyBackClicked();

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

// A layer filled with one colour (a plain card, a dimmer).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    using Layer::init;
    bool init(const Color4B& color, float width, float height);
    const char* getClassName() const override { return "LayerColor"; }
    void draw(DrawList& list, const AffineTransform& worldTransform, float opacity) override;
};

}  // namespace eng
