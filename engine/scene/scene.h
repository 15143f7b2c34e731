// Scenes: the root of what is on screen, and the round-fade transition between two scenes.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace eng {

// A scene is a node the size of the design space; every screen is a layer inside one.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getClassName() const override { return "Scene"; }
    // The name traces and logs use for this scene: the class of its first child that is a
    // layer (the screen), else the scene's own class.
    std::string getScreenName() const;
    // The same name without making a string of it (the robot child asks every frame).
    const char* getScreenClassName() const;
};

// The round fade: over `duration` seconds the outgoing scene fades to black during the first
// half, then the incoming scene fades in from black. Both scenes run during the whole
// transition (the incoming one from its start); the director releases the outgoing one at
// the end. Hand it to Director::replaceScene.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* incoming);
    using Scene::init;
    bool init(float duration, Scene* incoming);
    ~TransitionFade() override;
    const char* getClassName() const override { return "TransitionFade"; }

    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const { return progress_; }
    // Black over the picture: rising to 1 at the midpoint, then falling back to 0.
    float getBlackAlpha() const;
    bool isFinished() const { return finished_; }

    // Driven by the director.
    void begin(Scene* outgoing);   // takes over the outgoing scene; the incoming one enters
    void setProgress(float p) { progress_ = p; }
    void markFinished() { finished_ = true; }
    void visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity) override;

private:
    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float progress_ = 0;
    bool finished_ = false;
};

}  // namespace eng
