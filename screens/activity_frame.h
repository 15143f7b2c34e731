// The frame every safety activity shares: creation and scene wrapping, the vertical squeeze
// the host asks for, the hint hand, the introductory voice, the back key that returns to the
// house hub, and the completion path that records the finished activity, opens the panel and
// shows the popup.
//
// What differs between the seven activities is one row of kActivityProfiles (activity_frame.cpp);
// an activity class passes its class name to the frame's constructor and builds only its own
// content. Its set-up reads:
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

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "engine/base/math.h"
#include "engine/scene/layer.h"

namespace eng {
class Scene;
class Sprite;
}  // namespace eng
class LevelCompleted;
class SettingPanel;

// The horizontal and vertical design factors: a design point (x, y) is the node point
// (x * fx, y * fy). Both are 1 once the launch has fixed My_ScreenSize at 1024 x 768 (and
// before that, so a screen built early is not squashed to nothing).
float designFactorX();
float designFactorY();

// One part of an activity's introductory voice, started at the end of the set-up.
struct IntroVoice {
    enum class Kind {
        None,
        SoundStep,  // a sequence on the layer: a delay, then a SoundAction of `length` seconds
        EntryVocal, // EntryVocal scheduled once after `delay`: the file played as a plain effect
    };
    Kind kind = Kind::None;
    float delay = 0;
    const char* file = "";
    float length = 0;
};

// How the hint hand rests on a point (ShowTappedHint).
enum class TappedHint { None, Still, Pulsing };
// Which path hint an activity runs (ShowIndication).
enum class PathHint { None, ThreePoint, TwoPoint };

// One activity's values of the frame.
struct ActivityProfile {
    const char* className;
    const char* screenName;  // analytics; null: the activity sends none
    std::array<IntroVoice, 2> intro;
    const char* tapSound;  // "": TapSound plays nothing
    // The completion operation's name (also the key of its scheduled run) and the settings
    // key it writes; both null when the activity completes in a stage above it.
    const char* completionOperation;
    const char* completionKey;
    const char* handImage;
    float handRotation;
    PathHint pathHint;
    bool pathHintResetsHand;  // the three-point hint first stops the hand and resets its scale
    TappedHint tappedHint;
    bool hasPopup;
    int popupTag;  // eng::kInvalidTag: none
    // A stage laid over another activity (the door chain): no panel, squeeze or back key of
    // its own; the activity beneath provides them.
    bool isStage;
};

// The table of all seven; the profile of a class name, or null.
const std::vector<ActivityProfile>& activityProfiles();
const ActivityProfile* activityProfileFor(const std::string& className);

class ActivityFrame : public eng::Layer {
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
    // Leaves an activity for the house hub: the schedules and actions of the activity layer
    // (and of any stage on it) stop first, so nothing it had pending runs during the fade or
    // after; then its back key goes off, every effect stops and the hub fades in over 1.0 s.
    static void LeaveForHouse(eng::Node* activityLayer);
    // What leaving stops in this layer: its schedules and actions. An activity whose children
    // run timelines of their own (a sound inside a child's sequence) stops those as well.
    virtual void stopPendingWork();

    // Frame members; the nodes belong to the layer.
    eng::Sprite* hintHand = nullptr;
    SettingPanel* settingPanel = nullptr;
    LevelCompleted* levelCompleted = nullptr;

protected:
    // `className` must have a row in the table (a missing row is a programming error; the
    // frame then runs with an empty profile named after the class).
    explicit ActivityFrame(const char* className);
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
