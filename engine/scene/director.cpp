#include "engine/scene/director.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/render/draw_list.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes released during process exit still reach the scheduler.
    static Director* director = new Director();
    return director;
}

Director::Director() : input_(std::make_unique<InputDispatcher>()) {}
Director::~Director() = default;

void Director::notifyListener(Scene* requested) {
    if (!sceneListener_ || !requested) return;
    auto* fade = dynamic_cast<TransitionFade*>(requested);
    Scene* shown = fade ? fade->getInScene() : requested;
    sceneListener_(shown, fade ? "fade" : "none", fade ? fade->getDuration() : 0.0f);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || transition_ || pending_) {
        replaceScene(scene);
        return;
    }
    notifyListener(scene);
    switchTo(scene);
    settleStartedNow();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // A fade into the scene that already runs would release that scene at its end and leave
    // the game on a scene that no longer runs; like a plain repeat request, it is refused.
    auto* fade = dynamic_cast<TransitionFade*>(scene);
    Scene* shown = fade ? fade->getInScene() : scene;
    if (shown == running_.get() || scene == pending_.get()) {
        assertLog("Director::replaceScene: that scene is already running or waiting");
        return;
    }
    notifyListener(scene);
    if (!running_ && !transition_ && !inFrame_) {
        switchTo(scene);
        settleStartedNow();
        return;
    }
    pending_ = scene;  // a later request replaces an earlier one still waiting
}

Scene* Director::getRunningScene() const { return running_.get(); }

void Director::switchTo(Scene* next) {
    RefPtr<Scene> keepNext(next);
    if (pending_.get() == next) pending_.reset();
    input_->reset();
    RefPtr<Scene> old = running_;
    if (auto* fade = dynamic_cast<TransitionFade*>(next)) {
        // Both scenes run for the whole fade; the old one leaves when it ends.
        transition_ = fade;
        running_ = fade->getInScene();
        fade->begin(old.get());
        running_->onEnter();
        fade->onEnter();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
    // `old` is released here, outside every callback of its own.
}

void Director::finishTransition() {
    RefPtr<TransitionFade> fade = transition_;
    RefPtr<Scene> out(fade->getOutScene());
    if (out) {
        out->onExitTransitionDidStart();
        out->onExit();
        out->cleanup();
    }
    fade->onExit();
    fade->cleanup();
    transition_.reset();
    input_->reset();
    if (running_) running_->onEnterTransitionDidFinish();
}

void Director::applyPending() {
    if (transition_ && transition_->isFinished()) finishTransition();
    if (pending_ && !transition_) switchTo(pending_.get());
}

// A scene that starts running between frames starts its clock at that moment, like one
// started inside a frame: its timers and actions then advance by the next frame's dt, so a
// 0.2 s timer of a scene run at t fires at t + 0.2, not one frame later.
void Director::settleStartedNow() {
    scheduler_.settleFresh();
    actionManager_.settleFresh();
}

void Director::settleBetweenFrames() {
    if (inFrame_ || !animating_) return;
    applyPending();
    settleStartedNow();
}

void Director::mainLoop(float dt) {
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    inFrame_ = true;
    totalTime_ += dt;
    ++frames_;
    if (animating_) {
        scheduler_.update(dt);
        actionManager_.update(dt);
        applyPending();
        settleStartedNow();
        scheduler_.endFramePasses();
    }
    AutoreleasePool::drain();
    inFrame_ = false;
}

void Director::setDesignResolutionSize(float width, float height) {
    if (width > 0 && height > 0) designSize_ = Size(width, height);
}

void Director::setFrameSize(float width, float height) {
    if (width > 0 && height > 0) frameSize_ = Size(width, height);
}

Vec2 Director::convertFrameToDesign(float px, float py) const {
    return {px * designSize_.width / frameSize_.width,
            (frameSize_.height - py) * designSize_.height / frameSize_.height};
}

void Director::visit(DrawList& list) {
    if (transition_) {
        transition_->visit(list, AffineTransform::identity(), 1.0f);
    } else if (running_) {
        running_->visit(list, AffineTransform::identity(), 1.0f);
    }
}

void Director::dropAll() {
    RefPtr<TransitionFade> fade = transition_;
    RefPtr<Scene> running = running_;
    RefPtr<Scene> pending = pending_;
    transition_.reset();
    running_.reset();
    pending_.reset();
    input_->reset();
    if (fade) {
        if (Scene* out = fade->getOutScene(); out && out->isRunning()) {
            out->onExit();
            out->cleanup();
        }
        fade->onExit();
        fade->cleanup();
    }
    if (running && running->isRunning()) {
        running->onExit();
        running->cleanup();
    }
}

void Director::reset() {
    dropAll();
    AutoreleasePool::drain();
    sceneListener_ = nullptr;
    designSize_ = Size(1024, 768);
    frameSize_ = Size(1024, 768);
    totalTime_ = 0;
    frames_ = 0;
    animationInterval_ = 1.0 / 60;
    animating_ = true;
    displayStats_ = false;
}

}  // namespace eng
