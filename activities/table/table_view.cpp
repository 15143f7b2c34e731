/*
 * Leads the child through laying a table as a fixed sequence held in toolSeq: 1 and 5 are taps, 2
 * to 4 and 6 to 10 are drags along an arrow, each described by a row of dragSteps. onTouchesBegan
 * checks the tap or arms a drag, onTouchesMoved follows it, and finishDrag advances toolSeq, swaps
 * the picture and prepares what the row says comes next. The arrow's bounding box is the touch
 * target, so its place matters even while it is hidden. After step 10 complete shows the finished
 * table and schedules the end of the activity.
 */
#include "activities/table/table_view.h"

#include "app/globals.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/input/touch.h"
#include "engine/services/random.h"
#include "engine/sprites/sprite.h"
#include "screens/navigation.h"

using eng::Vec2;

namespace {

using Axis = TableView::Threshold::Axis;
using Piece = TableView::Piece;
using Then = TableView::Then;

// These two build the start and finish conditions of the rows. Values are in design units, and the
// comparison is strict.
constexpr TableView::Threshold above(Axis a, float v) { return {a, true, v}; }
constexpr TableView::Threshold below(Axis a, float v) { return {a, false, v}; }

// Design point to layer point.
Vec2 design(Vec2 p) { return {p.x * designFactorX(), p.y * designFactorY()}; }

constexpr Vec2 kClothTablePosition{268.483856f, 136.349594f};
constexpr Vec2 kClothPosition{309.340088f, 571.582031f};
constexpr Vec2 kMainTapRolePosition{213.360352f, 542.642151f};
constexpr Vec2 kTapRolePosition{207.360352f, 542.642151f};
constexpr Vec2 kFinishedTablePosition{512, 384};
// Already in layer units and far outside the picture, so that the bounding box of a parked sprite
// cannot catch a touch.
constexpr Vec2 kParked{10000, 10000};

constexpr Vec2 kClothHint{300.260925f, 593.550354f};
constexpr Vec2 kClothOnTable{389.269165f, 326.039276f};
constexpr float kClothSlide = 0.5f;
constexpr Vec2 kFirstArrow{378.244446f, 323.039886f};
constexpr Vec2 kRollHint{256.324249f, 486.708038f};
constexpr Vec2 kStripsOnTable{370.300201f, 320.040527f};
constexpr Vec2 kFirstStripArrow{454.120331f, 306.016479f};

constexpr float kPulse = 0.5f;
constexpr float kPulseScale = 1.1f;

// `length` goes to SoundAction along with the file. As long as that action runs on the layer,
// Appreciation and the roll prompt start no voice of their own.
struct Voice {
    const char* file;
    float length;
};
constexpr Voice kTapItProperly{"TAP IT PROPERLY .mp3", 1.72f};
constexpr Voice kCheer{"YOU DID A GREAT JOB WELL DONE .mp3", 3.75f};
// Drawn by random mod 6.
constexpr Voice kEncouraging[6] = {
    {"THAT'S RIGHT .mp3", 1.25f},        {"GREAT .mp3", 1.04f},
    {"FANTASTIC .mp3", 1.54f},           {"CLEVER .mp3", 1.04f},
    {"YOU DID A TERRIFIC JOB .mp3", 2.48f}, {"GENIUS .mp3", 1.41f},
};
constexpr const char* kDragDone = "Drag on Line.mp3";

// A pulse between the design scale and a tenth more, `across` times as wide.
eng::Action* pulse(float across) {
    // One cycle takes a second and repeats without end, so tapCloth and tapRoll stop it with
    // stopAllActions.
    const float sx = designFactorX(), sy = designFactorY();
    return eng::RepeatForever::create(eng::Sequence::create({
        eng::ScaleTo::create(kPulse, sx * kPulseScale * across, sy * kPulseScale),
        eng::ScaleTo::create(kPulse, sx * across, sy),
    }));
}

}  // namespace

// step, hint path, start (touch began), finish (touch moved), picture, what follows,
// next arrow's rotation and position, next hint's delay, hand hidden first, encouraging word.
const std::vector<TableView::DragStep>& TableView::dragSteps() {
    // Row 2 reads: press the arrow above y 370, drag below y 231, the cloth then gets its second
    // picture, the arrow turns to 70 and the hint of step 3 follows after 0.5 s, with no word of
    // praise. The fields for the next arrow and hint count only with Then::NextDrag, and such a
    // row needs a row for the following step, because finishDrag uses it without a null test. The
    // list is built once and stays, so pointers into it remain valid.
    static const std::vector<DragStep> rows = {
        {2, {{{442.122864f, 378.892975f}, {437.096893f, 283.075378f}, {436.124115f, 190.257126f}}},
         above(Axis::Y, 370), below(Axis::Y, 231),
         Piece::Cloth, "TabelView_Cloth_2.png", Then::NextDrag, 70, {435.151367f, 373.948059f}, 0.5f, false, false},
        {3, {{{583.822693f, 365.922729f}, {491.08551f, 336.98291f}, {402.23938f, 307.070312f}}},
         below(Axis::X, 529), below(Axis::X, 342),
         Piece::Cloth, "TabelView_Cloth_3.png", Then::NextDrag, -90, {362.193787f, 266.132996f}, 0.2f, false, true},
        {4, {{{316.311584f, 225.195694f}, {416.182404f, 226.168457f}, {500.975311f, 223.169098f}}},
         below(Axis::X, 300.430664f), above(Axis::X, 451.091827f),
         Piece::Cloth, "TabelView_Cloth_4.png", Then::TapTheRoll, 0, {}, 0, false, false},
        {6, {{{515.080444f, 363.977203f}, {515.080444f, 277.07663f}, {512.972778f, 174.287521f}}},
         above(Axis::Y, 375.916412f), below(Axis::Y, 224.222931f),
         Piece::Strips, "Tap_Role_2.png", Then::NextDrag, 40, {370.138062f, 471.792267f}, 0.5f, false, true},
        {7, {{{488.005066f, 504.704254f}, {426.072205f, 434.827118f}, {367.219757f, 364.949982f}}},
         above(Axis::X, 409.152618f), below(Axis::X, 314.366058f),
         Piece::Strips, "Tap_Role_3.png", Then::NextDrag, -100, {394.295135f, 119.407219f}, 0.5f, false, true},
        {8, {{{348.250793f, 77.416084f}, {435.151367f, 75.470551f}, {538.1026f, 73.443954f}}},
         below(Axis::X, 333.39328f), above(Axis::X, 486),
         Piece::Strips, "Tap_Role_4.png", Then::NextDrag, 180, {506.001282f, 136.349594f}, 0.7f, false, true},
        {9, {{{560.962646f, 24.562382f}, {560.962646f, 96.385056f}, {556.909424f, 197.228622f}}},
         below(Axis::Y, 75.44775f), above(Axis::Y, 221.223557f),
         Piece::Strips, "Tap_Role_5.png", Then::NextDrag, 0, {321.337555f, 425.82901f}, 0.7f, true, true},
        {10, {{{380.190002f, 483.708679f}, {382.135529f, 391.944275f}, {375.164032f, 300.098785f}}},
         above(Axis::Y, 472.706787f), below(Axis::Y, 340.955048f),
         Piece::Strips, "Tap_Role_6.png", Then::Complete, 0, {}, 0, false, false},
    };
    return rows;
}

// Null for the tap steps 1 and 5 and for 11, the value after the last drag; the touch handlers
// rely on that to ignore drags there. The callers that dereference the result directly ask for
// steps known to have a row.
const TableView::DragStep* TableView::dragStep(int step) {
    for (const DragStep& row : dragSteps()) {
        if (row.step == step) return &row;
    }
    return nullptr;
}

// `p` is in layer units, so the design value is scaled by the factor of its own axis. With a
// vertical factor of 0.5 the bound 231 becomes 115.5, and a finger exactly on it does not count.
bool TableView::Threshold::isMetBy(const Vec2& p) const {
    const float v = axis == Axis::X ? p.x : p.y;
    const float bound = value * (axis == Axis::X ? designFactorX() : designFactorY());
    return above ? v > bound : v < bound;
}

TableView::TableView() : ActivityFrame(ActivityId::Table) {}

eng::Scene* TableView::scene() { return sceneWith(create()); }

TableView* TableView::create() { return eng::createAndInit<TableView>(); }

// ---- set-up -------------------------------------------------------------------------------

eng::Sprite* TableView::addSprite(eng::Sprite*& field, const char* file, const char* name, Vec2 position, int z) {
    // Fills the caller's field through the reference and also returns the sprite, which lets init
    // chain a pulse or setVisible to the call.
    field = eng::Sprite::create(file);
    field->setName(name);
    field->setScale(designFactorX(), designFactorY());
    field->setPosition(design(position));
    addChild(field, z);
    return field;
}

bool TableView::init() {
    if (!initFrame()) return false;

    addSprite(background, "TabelView_BG_Ipad.png", "background", {512, 384}, 0);
    addSprite(clothTable, "TabelView_Cloth_table_2.png", "clothTable", kClothTablePosition, 0);
    // Puts the middle of the left edge, not the centre, on kClothTablePosition.
    clothTable->setAnchorPoint(Vec2(0, 0.5f));
    addSprite(cloth, "TabelView_Cloth_1.png", "cloth", kClothPosition, 0)->runAction(pulse(1));
    addSprite(mainTapRole, "Main_Tap_Role.png", "mainTapRole", kMainTapRolePosition, 0)->runAction(pulse(BTN_SCALE_X));
    // Its pulse already runs while it is hidden; finishDrag only has to show it after step 4.
    mainTapRole->setVisible(false);
    addSprite(tapRole, "Tap_Role_1.png", "tapRole", kTapRolePosition, 2)->setVisible(false);
    addSprite(arrow, "TabelView_arrow.png", "arrow", kClothTablePosition, 3)->setVisible(false);
    addSprite(finishedTable, "TabelView_Table.png", "finishedTable", kFinishedTablePosition, 10)->setVisible(false);

    startFrame();
    toolSeq = 1;
    ShowTappedHint(design(kClothHint));
    finishFrame();
    return true;
}

// ---- touches ------------------------------------------------------------------------------

void TableView::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    eng::log("TOOL SEQ::%d", toolSeq);
    if (toolSeq == 1) {
        if (cloth->getBoundingBox().containsPoint(touchLocation)) tapCloth();
    } else if (toolSeq == 5) {
        if (mainTapRole->getBoundingBox().containsPoint(touchLocation)) tapRoll();
    } else if (const DragStep* row = dragStep(toolSeq)) {
        // Both tests must pass: the finger is on the arrow and on the starting side of it. The box
        // test does not ask whether the arrow is visible, so a drag can begin during the delay
        // before it appears.
        if (arrow->getBoundingBox().containsPoint(touchLocation) && row->start.isMetBy(touchLocation)) beginDrag(*row);
    }
}

void TableView::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    const DragStep* row = dragStep(toolSeq);
    if (!row) return;
    // The finger has to stay on the arrow. A single move outside its box disarms the drag, even if
    // that point lies past the finish, and only beginDrag arms it again.
    if (!dragArmed || !arrow->getBoundingBox().containsPoint(touchLocation)) {
        dragArmed = false;
        return;
    }
    if (row->finish.isMetBy(touchLocation)) finishDrag(*row);
}

void TableView::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.empty()) return;
    touchLocation = convertToNodeSpace(touches.front()->getLocation());
    // Lifting the finger during any drag step brings the hint back after a pause. If the drag has
    // just finished, toolSeq has already moved on and the hint is the one for the new step.
    if (const DragStep* row = dragStep(toolSeq)) ShowIndication(*row, kLiftHintDelay);
}

// A finger the system takes away is a finger lifted.
void TableView::onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    onTouchesEnded(touches, event);
}

// The endless pulse is stopped before the slide starts. The arrow's rotation has not been touched
// since init, so only its place is set here, and it appears after kArrowDelay.
void TableView::tapCloth() {
    TapSound();
    cloth->stopAllActions();
    cloth->runAction(eng::MoveTo::create(kClothSlide, design(kClothOnTable)));
    toolSeq = 2;
    arrow->setPosition(design(kFirstArrow));
    arrow->runAction(eng::Sequence::create({eng::DelayTime::create(kArrowDelay), eng::Show::create()}));
    HideIndication();
    ShowIndication(*dragStep(2), kArrowDelay);
}

// Swaps the pulsing roll for the strips on the table. The roll is parked as well as hidden, and
// the strips are moved from their first place to kStripsOnTable. toolSeq skips from 5 to 6, the
// first row that works on the strips.
void TableView::tapRoll() {
    TapSound();
    HideIndication();
    toolSeq = 6;
    tapRole->setVisible(true);
    mainTapRole->setVisible(false);
    mainTapRole->stopAllActions();
    mainTapRole->setPosition(kParked);
    tapRole->setPosition(design(kStripsOnTable));
    showArrow(0, kFirstStripArrow);
    ShowIndication(*dragStep(6), kArrowDelay);
}

// Arms the drag for onTouchesMoved, which finds the row again through toolSeq. The hint is taken
// away so that it does not move about under the finger.
void TableView::beginDrag(const DragStep&) {
    TapSound();
    HideIndication();
    dragArmed = true;
}

void TableView::finishDrag(const DragStep& row) {
    eng::AudioEngine::getInstance()->playEffect(kDragDone);
    // From here on `row` is the finished step and dragStep(toolSeq) the next one. After step 10
    // the value is 11, which matches no tap and no row, so later touches do nothing.
    ++toolSeq;
    // A quick drag can finish before the arrow it followed had appeared: its pending show must
    // not bring the arrow back over the next step.
    arrow->stopAllActions();
    // Hidden until showArrow's delay has run out, so the arrow is not seen jumping to its new
    // place.
    arrow->setVisible(false);
    (row.piece == Piece::Cloth ? cloth : tapRole)->setTexture(row.picture);

    switch (row.then) {
        case Then::NextDrag:
            // The arrow and the hint are prepared for the next row, but the angle, the place and
            // the hint's delay come from the finished one. Only row 9 asks for the hand to be
            // hidden again first.
            showArrow(row.nextRotation, row.nextArrow);
            if (row.hideHintFirst) HideIndication();
            ShowIndication(*dragStep(toolSeq), row.nextHintDelay);
            if (row.appreciation) Appreciation();
            break;
        case Then::TapTheRoll:
            // Step 5 is a tap, so there is no arrow to place: the arrow stays hidden, and a tap
            // hint points at the roll instead.
            mainTapRole->setVisible(true);
            HideIndication();
            ShowTappedHint(design(kRollHint));
            if (getNumberOfRunningActions() == 0) runAction(SoundAction::create(kTapItProperly.file, kTapItProperly.length));
            break;
        case Then::Complete:
            // Parked besides being hidden, because the touch tests look at the arrow's box and not
            // at its visibility.
            arrow->setPosition(kParked);
            complete();
            break;
    }
}

// Expects the arrow to be hidden already. The position changes at once and the picture appears
// after kArrowDelay, so touches are tested against the new place during the wait.
void TableView::showArrow(float rotation, Vec2 position) {
    arrow->setRotation(rotation);
    arrow->setPosition(design(position));
    arrow->runAction(eng::Sequence::create({eng::DelayTime::create(kArrowDelay), eng::Show::create()}));
}

// ---- hints and voices ---------------------------------------------------------------------

void TableView::ShowIndication(const DragStep& row, float delay) {
    // The class name is needed: this method hides the frame's method of the same name. The three
    // points of the row are scaled here, so the frame receives layer units.
    ActivityFrame::ShowIndication(design(row.path[0]), design(row.path[1]), design(row.path[2]), delay);
}

void TableView::Appreciation() {
    // The opening sentence or an earlier word still runs: no second voice over it.
    if (getNumberOfRunningActions() > 0) return;
    // A draw of 8 gives 8 % 6 = 2, the third entry. The divisor must match the size of
    // kEncouraging, or the index could run past its end.
    const Voice& v = kEncouraging[eng::Random::next() % 6];
    runAction(SoundAction::create(v.file, v.length));
}

// ---- completion ---------------------------------------------------------------------------

void TableView::complete() {
    finishedTable->setVisible(true);
    clothTable->setVisible(false);
    cloth->setVisible(false);
    mainTapRole->setVisible(false);
    tapRole->setVisible(false);
    HideIndication();
    TouchOff();
    scheduleCompletion([this] { callLevelCompleted(); }, kCompletionDelay);
    // Ends a word or prompt still running, so the cheer does not compete with it. It must stay
    // ahead of the cheer's own runAction, which it would otherwise cancel.
    stopAllActions();
    runAction(SoundAction::create(kCheer.file, kCheer.length));
}

void TableView::callLevelCompleted() { CompleteActivity(); }
