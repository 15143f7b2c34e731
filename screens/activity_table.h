// Every safety activity as one row: the names that the activity and the screens around it
// must agree on, and the values of the frame that differ between the seven.
//
// Each name has one field that both of its sides read: the activity's class name (what its
// layer reports, and the name the scene table builds it under), the hub's open_View number,
// the analytics screen name, and the settings key its completion writes and the next hub
// consumes, with the spot the hub then puts the panda at.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "engine/base/math.h"
#include "engine/scene/node.h"

// The rows, in table order.
enum class ActivityId { Bathroom, Drink, Food, OutDoor, OutDoorChain, Stair, Table };
inline constexpr std::size_t kActivityCount = 7;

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

// Where the hub puts the panda once it has consumed the activity's completion key: the spot
// its next route starts from, and the position of the three panda views. Spot 0: the panda
// stays where a new hub puts it.
struct HubSpot {
    int spot = 0;
    eng::Vec2 position;
};

struct ActivityProfile {
    ActivityId id;
    const char* className;
    // The hub's open_View number (1 to 6). A stage shares the number of the activity it is
    // laid over; open_View opens that activity, never the stage.
    int index;
    // A stage laid over another activity (the door chain): no panel, squeeze or back key of
    // its own; the activity beneath provides them.
    bool isStage = false;
    const char* screenName;  // analytics; null: the activity sends none

    // The completion operation's name (also the key of its scheduled run) and the settings
    // key it writes; both null when the activity completes in a stage above it.
    const char* completionOperation;
    const char* completionKey;
    HubSpot hubSpot = {};

    std::array<IntroVoice, 2> intro;
    const char* tapSound;  // "": TapSound plays nothing
    const char* handImage;
    float handRotation = 0;
    PathHint pathHint;
    bool pathHintResetsHand = false;  // the three-point hint first stops the hand and resets its scale
    TappedHint tappedHint;
    bool hasPopup;
    int popupTag = eng::kInvalidTag;  // eng::kInvalidTag: none
};

// The table, one row per ActivityId in its order.
const std::array<ActivityProfile, kActivityCount>& activityProfiles();
const ActivityProfile& activityProfile(ActivityId id);
// The row of a class name, or null.
const ActivityProfile* activityProfileFor(const std::string& className);
// The activity that the hub's open_View number opens (never a stage), or null.
const ActivityProfile* activityOpenedBy(int index);
