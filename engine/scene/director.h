// The director: the running scene, the frame loop and virtual time.
//
// One frame (mainLoop(dt)):
//   1. the scheduler's timers, 2. the actions, 3. a running transition's progress,
//   4. pending scene switches (the safe point: no callback of the old scene is on the
//      stack), 5. the autorelease pool is drained.
// Scene switches asked for during a frame happen at step 4 of that frame (the safe point);
// asked for between frames, at settleBetweenFrames(). A new scene enters (onEnter) there;
// its actions take their zero-length first step and its timers' clocks start at that moment,
// and both advance by dt from the following frame on, like anything started during a frame. With a fade of t seconds both scenes run for the
// whole fade, touch and back key are off, and the old scene is released (onExit, cleanup)
// at the safe point of the frame in which the fade ends. A switch asked for during a fade
// waits for its end; a later request replaces an earlier waiting one.
//
// stopAnimation() stops the frame loop (the game went to the background): a frame then only
// advances virtual time and drains the autorelease pool; no timer, action, fade or scene
// switch runs until startAnimation().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/scene/action_manager.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace eng {

class DrawList;
class InputDispatcher;

class Director {
public:
    static Director* getInstance();
    // Drops every scene and pending request and resets time, sizes and settings to the start
    // state (tests; the end of the process).
    void reset();

    // --- scenes --------------------------------------------------------------------------
    // The first scene (runs at once); later calls act like replaceScene.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the next safe point; a TransitionFade fades over.
    void replaceScene(Scene* scene);
    // The running scene; during a fade the incoming one (it already runs).
    Scene* getRunningScene() const;
    // The fade in progress, or null.
    TransitionFade* getTransition() const { return transition_.get(); }
    bool isTransitioning() const { return transition_ != nullptr; }
    // Called when a scene is run or replaced (at the request, after the new scene's set-up):
    // the scene, "fade" or "none", and the fade's duration (0 without).
    using SceneListener = std::function<void(Scene* scene, const char* transition, float duration)>;
    void setSceneListener(SceneListener l) { sceneListener_ = std::move(l); }

    // --- frame loop ----------------------------------------------------------------------
    void mainLoop(float dt);
    // Call once after delivering the input that arrived between two frames (touches, the back
    // key, host call-backs), outside every handler: what the handlers asked for happens at the
    // moment of the input — a scene replacement takes place now, and the timers and actions
    // they started count from now, as if started inside a frame.
    void settleBetweenFrames();
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // Virtual seconds since the director started (the sum of the frames' dt); the trace clock.
    double getTotalTime() const { return totalTime_; }
    uint64_t getTotalFrames() const { return frames_; }
    bool isInFrame() const { return inFrame_; }

    // --- sizes ---------------------------------------------------------------------------
    // The design space (1024 x 768 after setDesignResolutionSize), stretched exactly onto the
    // frame (exact fit: x and y scale independently).
    void setDesignResolutionSize(float width, float height);
    Size getWinSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    Size getVisibleSize() const { return designSize_; }
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    // A frame pixel (y down) to a design point: (px * W_design / W, (H - py) * H_design / H).
    Vec2 convertFrameToDesign(float px, float py) const;

    // --- services ------------------------------------------------------------------------
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    InputDispatcher* getInputDispatcher() { return input_.get(); }

    // --- drawing -------------------------------------------------------------------------
    // Appends the running scene (during a fade: the visible scene and the black cover) to
    // the list. Drawing the list is the renderer's job.
    void visit(DrawList& list);

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void applyPending();
    void switchTo(Scene* next);
    void finishTransition();
    void notifyListener(Scene* requested);
    void dropAll();
    void settleStartedNow();

    Scheduler scheduler_;
    ActionManager actionManager_;
    std::unique_ptr<InputDispatcher> input_;
    RefPtr<Scene> running_;
    RefPtr<TransitionFade> transition_;
    RefPtr<Scene> pending_;
    SceneListener sceneListener_;
    Size designSize_{1024, 768};
    Size frameSize_{1024, 768};
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool displayStats_ = false;
    bool inFrame_ = false;
};

}  // namespace eng
