// The frame every safety activity shares: creation and scene wrapping, the vertical squeeze
// the host asks for, the hint hand, the introductory voice, the back key that returns to the
// house hub, and the completion path that records the finished activity, opens the panel and
// shows the popup.
//
// What differs between the seven activities is one row of the activity table
// (screens/activity_table.h); an activity class passes its ActivityId to the frame's
// constructor and builds only its own content. Its set-up reads:
//
//   bool DrinkView::init() {
//       if (!initFrame()) return false;  // analytics screen name, touch on
//       ... the activity's own nodes ...
//       startFrame();                    // squeeze and back-key schedules, hint hand
//       ShowTappedHint(...);             // a first hint, if any
//       finishFrame();                   // introductory voice, panel, popup
//       return true;
//   }
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "engine/base/math.h"
#include "engine/scene/layer.h"
#include "screens/activity_table.h"
#include "screens/design_factors.h"
#include "screens/panel_owner.h"

namespace eng {
class Scene;
class Sprite;
}  // namespace eng
class LevelCompleted;
class SettingPanel;

class ActivityFrame : public eng::Layer, public PanelOwner {
public:
    // The panel's tag and z-order, and the popup's z-order, in every activity.
    static constexpr int kPanelTag = 8956;
    static constexpr int kPanelZOrder = 100000;
    static constexpr int kPopupZOrder = 1000;
    static constexpr int kHintZOrder = 1000;
    static constexpr float kBackKeyDelay = 3.0f;

    const ActivityProfile& profile() const { return *profile_; }
    const char* getClassName() const override { return profile_->className; }

    // --- squeeze ------------------------------------------------------------------------
    // Every frame: animates to the squeeze the host asked for, once per request.
    void ScaleMyView(float dt);
    // At set-up: the current squeeze, at once.
    void ScaleMyView_Init();

    // --- hint hand ----------------------------------------------------------------------
    void CreateInication();
    // Repeats: wait `delay`, appear at `start`, glide through `via` to `end` (0.005 s per
    // design unit of each leg), vanish.
    void ShowIndication(const eng::Vec2& start, const eng::Vec2& via, const eng::Vec2& end, float delay);
    // Repeats: wait `delay`, appear at `start`, glide to `end` (0.009 s per unit), vanish.
    void ShowIndication(const eng::Vec2& start, const eng::Vec2& end, float delay);
    // The hand rests on `point` (pulsing, in the activities that pulse).
    void ShowTappedHint(const eng::Vec2& point);
    void HideIndication();

    // --- sounds, touch, back key --------------------------------------------------------
    void TapSound();
    void EntryVocal(float dt);
    void TouchOn() { setTouchEnabled(true); }
    void TouchOff() { setTouchEnabled(false); }
    void EnabledKeyBack(float dt);
    // Back to the house hub, unless the panel is navigating or pausing for a share.
    void onKeyBackClicked() override;

    // --- completion ---------------------------------------------------------------------
    // Steps 1 to 4 of every completion: key written and flushed, panel opened, popup shown,
    // heart burst. The activity's own operation (CallLevelCompleted, ...) calls it and adds
    // its extras.
    void CompleteActivity();
    // Runs the activity's completion operation once after `delay`, on the layer's scheduler
    // under the operation's name, so leaving the activity cancels it.
    void scheduleCompletion(std::function<void()> operation, float delay);
    // Opens this activity's panel, or the panel of the activity beneath a stage.
    void OpenSettingPanel();

    // --- leaving ------------------------------------------------------------------------
    // Leaves for the house hub: the schedules and actions of this layer (and of any stage on
    // it) stop first, so nothing it had pending runs during the fade or after; then its back
    // key goes off, every effect stops and the hub fades in over 1.0 s. The back key and the
    // panel's house button both end here.
    void LeaveForHouse() override;
    // What leaving stops in this layer: its schedules and actions. An activity whose children
    // run timelines of their own (a sound inside a child's sequence) stops those as well.
    virtual void stopPendingWork();

    // Frame members; the nodes belong to the layer.
    eng::Sprite* hintHand = nullptr;
    SettingPanel* settingPanel = nullptr;
    LevelCompleted* levelCompleted = nullptr;

    // The pictures finishFrame and startFrame open for an activity (hint hand, panel,
    // popup), for a screen that opens the activity over itself without a fade.
    static std::vector<std::string> framePictures(ActivityId activity);

protected:
    explicit ActivityFrame(ActivityId activity) : profile_(&activityProfile(activity)) {}
    // A profile of the caller's own (it must outlive the layer): tests, and stages that are
    // not in the table.
    explicit ActivityFrame(const ActivityProfile& profile) : profile_(&profile) {}

    // Set-up, step 1 and 2: the analytics screen name, touch on.
    bool initFrame();
    // Steps 3 to 6: ScaleMyView every frame, EnabledKeyBack after 3.0 s, ScaleMyView_Init,
    // CreateInication (a stage: only the hint hand).
    void startFrame();
    // Steps 7 to 9: the introductory voice, the panel, the hidden popup.
    void finishFrame();

private:
    const ActivityProfile* profile_;
};
