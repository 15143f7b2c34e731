// The first scene: the splash picture, handing over to the title screen after 0.2 s.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace eng {
class Sprite;
}

class SplashActivity : public eng::Layer {
public:
    static eng::Scene* scene();
    static SplashActivity* create();
    bool init() override;
    const char* getClassName() const override { return "SplashActivity"; }

    // Replaces the splash with the title screen, without a transition.
    void Navigate(float dt);

    // The back key does nothing while the splash shows.
    void onKeyBackClicked() override {}
    // Touches are only remembered.
    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

private:
    eng::Size screenSize_;
    eng::Sprite* splash_ = nullptr;
    float scaleX_ = 1;
    float scaleY_ = 1;
    eng::Vec2 touchPosition_;
};
