// The table activity: the child taps the cloth onto the table and spreads it in three drags,
// then taps the roll and runs it along the table's edges in five more drags, each along an
// arrow; the finished table, a cheer and the completion popup end it.
#pragma once

#include <array>
#include <vector>

#include "engine/base/math.h"
#include "screens/activity_frame.h"

namespace eng {
class Sprite;
}

class TableView : public ActivityFrame {
public:
    static eng::Scene* scene();
    static TableView* create();
    bool init() override;

    // One bound on one coordinate of a touch: x or y, strictly above or strictly below.
    struct Threshold {
        enum class Axis { X, Y } axis;
        bool above;
        float value;  // design units
        bool isMetBy(const eng::Vec2& designPoint) const;
    };
    // Which picture a finished drag changes.
    enum class Piece { Cloth, Strips };
    // What follows a finished drag once its picture has changed.
    enum class Then {
        NextDrag,   // the next arrow, its hint
        TapTheRoll, // no arrow: the hand points at the roll
        Complete,   // the finished table and the completion
    };
    struct DragStep {
        int step;
        std::array<eng::Vec2, 3> path;  // the hint hand's three points
        Threshold start;   // on the touch that begins the drag
        Threshold finish;  // on a move of the armed drag
        Piece piece;
        const char* picture;
        Then then;
        float nextRotation;        // the arrow of the next step (NextDrag)
        eng::Vec2 nextArrow;
        float nextHintDelay;       // ShowIndication of the next step's path
        bool hideHintFirst;
        bool appreciation;
    };
    // The eight drag steps, in order: 2, 3, 4, 6, 7, 8, 9, 10.
    static const std::vector<DragStep>& dragSteps();
    // The row of a drag step, or null for the taps (1, 5) and the end (11).
    static const DragStep* dragStep(int step);

    static constexpr float kArrowDelay = 0.5f;
    static constexpr float kLiftHintDelay = 0.2f;
    static constexpr float kCompletionDelay = 1.0f;

    void onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) override;
    void onTouchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) override;

    // The three-point hint of a drag step, in design units.
    void ShowIndication(const DragStep& row, float delay);
    void Appreciation();
    void callLevelCompleted();

    // Fields, in the order the activity declares them (levelCompleted, hintHand and
    // settingPanel are the frame's); nodes belong to the layer.
    int toolSeq = 0;
    bool dragArmed = false;
    eng::Sprite* background = nullptr;
    eng::Vec2 touchLocation;
    eng::Sprite* clothTable = nullptr;
    eng::Sprite* cloth = nullptr;
    eng::Sprite* arrow = nullptr;
    eng::Sprite* mainTapRole = nullptr;
    eng::Sprite* tapRole = nullptr;
    eng::Sprite* finishedTable = nullptr;

    TableView();

private:
    eng::Sprite* addSprite(eng::Sprite*& field, const char* file, const char* name, eng::Vec2 position, int z);
    void tapCloth();
    void tapRoll();
    void beginDrag(const DragStep& row);
    void finishDrag(const DragStep& row);
    void showArrow(float rotation, eng::Vec2 position);
    void complete();
};
