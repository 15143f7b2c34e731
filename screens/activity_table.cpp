/*
 * Holds the activity rows as compile-time constants and finds them by id, class name or hub
 * number. Lookup by id is a plain array index, which works only while row order equals enum order;
 * a check at build time enforces that. The other two lookups scan from the top and return null
 * when no row fits. All of them hand out pointers or references into the same constant table, so
 * callers may keep them for the whole run, as ActivityFrame does with its profile.
 */
#include "screens/activity_table.h"

namespace {

using K = IntroVoice::Kind;
// Fills the second voice slot of a row with one voice. Its kind is None, which finishFrame skips.
constexpr IntroVoice kNoVoice{};

// Designated initializers must follow the order in which ActivityProfile declares its fields. A
// field left out takes its default there: Stair and Table name no hubSpot, so theirs is spot 0,
// and rows without popupTag get eng::kInvalidTag. The strings are literals, so the pointers in a
// row never dangle. The completion names differ in spelling from row to row; each is used as it
// stands as the key of a scheduled run.
constexpr std::array<ActivityProfile, kActivityCount> kProfiles = {{
    {
        .id = ActivityId::Bathroom,
        .className = "BathroomView",
        .index = 6,
        .screenName = "Wardlebee_BathroomView",
        .completionOperation = "CallLevelComplted",
        .completionKey = "FromBathView",
        .hubSpot = {2, {1350, 200}},
        .intro = {{{K::EntryVocal, 1.0f, "BATHROOMS ARE NOT FOR PLAYING SO BE CAREFUL.mp3", 0},
                   {K::SoundStep, 4.3f, "CLOSE THE TAP .mp3", 1.28f}}},
        .tapSound = "Other button.mp3",
        .handImage = "Indication_Hand.png",
        .pathHint = PathHint::ThreePoint,
        .tappedHint = TappedHint::None,
        .hasPopup = true,
    },
    {
        .id = ActivityId::Drink,
        .className = "DrinkView",
        .index = 5,
        .screenName = "Wardlebee_DrinkView",
        .completionOperation = "CallLevelCompleted",
        .completionKey = "FromDrinkView",
        .hubSpot = {5, {525, 290}},
        .intro = {{{K::SoundStep, 1.0f, "STARTING VOCAL.mp3", 7.25f}, kNoVoice}},
        .tapSound = "",
        .handImage = "RoundBlinkHand.png",
        .pathHint = PathHint::None,
        .tappedHint = TappedHint::Still,
        .hasPopup = true,
    },
    {
        .id = ActivityId::Food,
        .className = "GoodView",
        .index = 3,
        .screenName = "Wardlebee_GoodView",
        .completionOperation = "CallLevelCompleted",
        .completionKey = "FromFoodView",
        .hubSpot = {4, {200, 110}},
        .intro = {{{K::SoundStep, 1.0f, "FOOD_STARTING VOCAL.mp3", 5.0f}, kNoVoice}},
        .tapSound = "Food & Object Tap Sound.mp3",
        .handImage = "RoundBlinkHand.png",
        .pathHint = PathHint::None,
        .tappedHint = TappedHint::Still,
        .hasPopup = true,
    },
    {
        // Completes in its chain stage, which writes the key.
        .id = ActivityId::OutDoor,
        .className = "OutDoorView",
        .index = 2,
        .screenName = "Wardlebee_OutDoorView",
        .completionOperation = nullptr,
        .completionKey = nullptr,
        .intro = {{{K::SoundStep, 1.0f, "YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3", 3.47f}, kNoVoice}},
        .tapSound = "Other button.mp3",
        .handImage = "RoundBlinkHand.png",
        .pathHint = PathHint::None,
        .tappedHint = TappedHint::Pulsing,
        .hasPopup = false,
    },
    {
        .id = ActivityId::OutDoorChain,
        .className = "OutDoorViewChain",
        .index = 2,
        .isStage = true,
        .screenName = nullptr,
        .completionOperation = "CallLevelCompleted",
        .completionKey = "FromOutDoorView",
        .hubSpot = {3, {550, 25}},
        .intro = {{{K::SoundStep, 0.5f, "OPEN THE LATCH .mp3", 1.36f}, kNoVoice}},
        .tapSound = "Other button.mp3",
        .handImage = "Indication_Hand.png",
        .handRotation = -30,
        .pathHint = PathHint::TwoPoint,
        .pathHintResetsHand = true,
        .tappedHint = TappedHint::None,
        .hasPopup = true,
    },
    {
        .id = ActivityId::Stair,
        .className = "StairView",
        .index = 1,
        .screenName = "Wardlebee_StairView",
        .completionOperation = "CallLevelCompleted",
        .completionKey = "FromStairView",
        .intro = {{{K::SoundStep, 1.0f, "BE VERY CAREFUL WHILE GO UP AND DOWN THOUGH STAIRS.mp3", 4.95f},
                   kNoVoice}},
        .tapSound = "Other button.mp3",
        .handImage = "Indication_Hand.png",
        .pathHint = PathHint::None,
        .tappedHint = TappedHint::Pulsing,
        .hasPopup = true,
        .popupTag = 2111,
    },
    {
        .id = ActivityId::Table,
        .className = "TableView",
        .index = 4,
        .screenName = "Wardlebee_TableView",
        .completionOperation = "callLevelCompleted",
        .completionKey = "FromTableView",
        .intro = {{{K::SoundStep, 0.8f, "YOU CAN GET HURT WITH THOSE TABLE EDGES SO BE VERY CAREFUL.mp3", 6.05f},
                   kNoVoice}},
        .tapSound = "tap button.mp3",
        .handImage = "Indication_Hand.png",
        .pathHint = PathHint::ThreePoint,
        .pathHintResetsHand = true,
        .tappedHint = TappedHint::Pulsing,
        .hasPopup = true,
    },
}};

// Swapping Drink and Food would fail at i = 1, where the id reads 2. A forgotten row fails too:
// the array is then filled up with a zeroed entry, whose id is 0 in the last place.
constexpr bool rowsFollowTheirIds() {
    for (std::size_t i = 0; i < kProfiles.size(); ++i) {
        if (static_cast<std::size_t>(kProfiles[i].id) != i) return false;
    }
    return true;
}
static_assert(rowsFollowTheirIds(), "activityProfile(id) reads row id: keep the rows in ActivityId order");

}  // namespace

const std::array<ActivityProfile, kActivityCount>& activityProfiles() { return kProfiles; }

// The id must be one of the enumerators, because its number is used directly as the index.
const ActivityProfile& activityProfile(ActivityId id) { return kProfiles[static_cast<std::size_t>(id)]; }

// Compares the text, not the pointers, and case counts. Stages are found as well, so
// "OutDoorViewChain" gives its own row.
const ActivityProfile* activityProfileFor(const std::string& className) {
    for (const ActivityProfile& row : kProfiles) {
        if (className == row.className) return &row;
    }
    return nullptr;
}

const ActivityProfile* activityOpenedBy(int index) {
    for (const ActivityProfile& row : kProfiles) {
        // The door and its chain share number 2, so the number alone does not pick one row.
        // Skipping stages makes 2 give OutDoor wherever the chain's row stands. A number outside 1
        // to 6, such as 0, matches nothing.
        if (row.index == index && !row.isStage) return &row;
    }
    return nullptr;
}
