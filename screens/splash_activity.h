// The first scene: the splash picture, handing over to the title screen after 0.2 s.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace eng {
class Sprite;
class Texture2D;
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
    // The title's pictures, opened while the splash shows so the window decodes them in its
    // idle time (the title follows without a fade); held until the title has taken them.
    std::vector<eng::RefPtr<eng::Texture2D>> titlePictures_;
};
