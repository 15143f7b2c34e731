// The table activity in-process, with the bundled pack's pictures (the arrow's box is the
// drag area, so its picture matters): every drag's arming and finishing, the arrows and hints
// of each step, the taps that do nothing, the encouraging words.
#include <algorithm>
#include <cmath>
#include <set>

#include "../screens/screen_harness.h"
#include "activities/table/table_view.h"
#include "engine/sprites/sprite.h"
#include "table_drag_cases.h"

namespace {

using eng::Vec2;
using tablecases::Drag;
using tablecases::kDrags;

const std::set<std::string> kWords = {"THAT'S RIGHT .mp3", "GREAT .mp3", "FANTASTIC .mp3",
                                      "CLEVER .mp3", "YOU DID A TERRIFIC JOB .mp3", "GENIUS .mp3"};

float toSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float k = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
    return p.distance(a + ab * k);
}

std::string pictureOf(const eng::Sprite* s) { return s && s->getTexture() ? s->getTexture()->getName() : ""; }

class TableTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        eng::FileUtils::getInstance()->setAssetRoot(WARDLEBEE_ASSETS);
    }

    // A fresh activity in the running scene (the previous one, if any, removed first).
    TableView* start() {
        if (table) scene->removeChild(table);
        table = show(TableView::create());
        frame();
        return table;
    }
    void began(Vec2 p) { input()->touchBegan(1, p); frame(); }
    void moved(Vec2 p) { input()->touchMoved(1, p); frame(); }
    void ended(Vec2 p) { input()->touchEnded(1, p); frame(); }

    // Plays every step before `step` the way the hint shows, waiting `pause` after each.
    void reach(int step, double pause = 0.6) {
        for (int s = table->toolSeq; s < step; ++s) {
            if (s == 1 || s == 5) {
                tap(s == 1 ? tablecases::kClothTap : tablecases::kRollTap);
            } else {
                const Drag& d = *tablecases::dragOf(s);
                began(tablecases::startPoint(d));
                moved(tablecases::finishPoint(d));
                ended(tablecases::finishPoint(d));
            }
            runFor(pause);
        }
        ASSERT_EQ(table->toolSeq, step);
    }
    eng::Sprite* piece(const Drag& d) const {
        return std::string(d.piece) == "cloth" ? table->cloth : table->tapRole;
    }
    bool inArrow(Vec2 p) const { return table->arrow->getBoundingBox().containsPoint(p); }
    // Sounds started since trace line `from`.
    size_t soundsSince(size_t from, const std::string& file) const {
        size_t n = 0;
        for (size_t i = from; i < trace.size(); ++i) n += trace[i].ev == "sound" && trace[i].str("file") == file;
        return n;
    }

    TableView* table = nullptr;
};

// ---- every drag step: the arrow, the hint, and the whole drag inside the arrow's box -------

TEST_F(TableTest, EachDragStepShowsItsArrowAndHintAndThePackArrowHoldsTheWholeDrag) {
    start();
    // Quiet first: the opening sentence is over, so only the drags speak.
    runFor(7.0);
    ASSERT_FALSE(pictureOf(table->arrow).empty());
    ASSERT_FALSE(table->arrow->getTexture()->isPlaceholder()) << "no pack at " << WARDLEBEE_ASSETS;

    // The finger stays down after each tap and each finishing move until the step's arrow
    // and hint have shown (lifting would restart the hint sooner).
    began(tablecases::kClothTap);
    for (const Drag& d : kDrags) {
        SCOPED_TRACE("step " + std::to_string(d.step));
        if (d.step == 6) began(tablecases::kRollTap);
        ASSERT_EQ(table->toolSeq, d.step);
        const double begun = now() - screentest::kDt;
        EXPECT_FLOAT_EQ(table->arrow->getRotation(), d.arrowRotation);
        EXPECT_NEAR(table->arrow->getPositionX(), d.arrowAt.x, 1e-3);
        EXPECT_NEAR(table->arrow->getPositionY(), d.arrowAt.y, 1e-3);

        // The arrow appears 0.5 s into the step, the hand at p0 after the step's delay, then
        // glides to p1 and p2 at 0.005 s a unit.
        const double firstShown = std::min<double>(0.5, d.hintDelay);
        runFor(begun + firstShown - 2 * screentest::kDt - now());
        EXPECT_FALSE(table->arrow->isVisible());
        EXPECT_FALSE(table->hintHand->isVisible());
        runFor(begun + d.hintDelay + 2 * screentest::kDt - now());
        ASSERT_TRUE(table->hintHand->isVisible());
        EXPECT_LT(table->hintHand->getPosition().distance(d.p0), 8.0f);
        // Followed frame by frame until it hides: always on one of the two legs, through p1,
        // to p2, and gone when the glide's time is up.
        const double glideEnds = begun + d.hintDelay + 0.005 * (d.p0.distance(d.p1) + d.p1.distance(d.p2));
        float offPath = 0, byP1 = 1e9f;
        Vec2 last;
        while (table->hintHand->isVisible() && now() < glideEnds + 3 * screentest::kDt) {
            last = table->hintHand->getPosition();
            offPath = std::max(offPath, std::min(toSegment(last, d.p0, d.p1), toSegment(last, d.p1, d.p2)));
            byP1 = std::min(byP1, last.distance(d.p1));
            frame();
        }
        EXPECT_FALSE(table->hintHand->isVisible());
        EXPECT_NEAR(now(), glideEnds, 2 * screentest::kDt);
        EXPECT_LT(offPath, 0.5f);
        EXPECT_LT(byP1, 4.0f);
        EXPECT_LT(last.distance(d.p2), 4.0f);
        runFor(std::max(0.0, begun + 0.5 + 2 * screentest::kDt - now()));
        EXPECT_TRUE(table->arrow->isVisible());
        ended(table->touchLocation);

        // The hint's three points and both ends of the drag, a little past each bound, lie
        // inside the box of the pack's arrow; the box is convex, so the whole drag does.
        for (Vec2 p : {d.p0, d.p1, d.p2, tablecases::startPoint(d), tablecases::finishPoint(d)}) {
            EXPECT_TRUE(inArrow(p)) << "(" << p.x << ", " << p.y << ")";
        }

        // Quiet again before the drag, so the word it earns has the layer to itself.
        runFor(2.6);
        const size_t mark = trace.size();
        const std::string before = pictureOf(piece(d));
        began(tablecases::startPoint(d));
        EXPECT_TRUE(table->dragArmed);
        EXPECT_FALSE(table->hintHand->isVisible());
        moved(tablecases::finishPoint(d));
        EXPECT_EQ(table->toolSeq, d.step + 1);
        EXPECT_EQ(pictureOf(piece(d)), d.picture);
        EXPECT_NE(before, d.picture);
        EXPECT_FALSE(table->arrow->isVisible());
        EXPECT_EQ(soundsSince(mark, "tap button.mp3"), 1u);
        EXPECT_EQ(soundsSince(mark, "Drag on Line.mp3"), 1u);
        size_t words = 0;
        for (const std::string& w : kWords) words += soundsSince(mark, w);
        EXPECT_EQ(words, d.encourages ? 1u : 0u);
        EXPECT_EQ(soundsSince(mark, "TAP IT PROPERLY .mp3"), d.step == 4 ? 1u : 0u);
        EXPECT_EQ(soundsSince(mark, "YOU DID A GREAT JOB WELL DONE .mp3"), d.step == 10 ? 1u : 0u);
        if (d.step == 10) break;
        if (d.step != 4) continue;
        // After the cloth, no arrow but the roll: the hand rests on it and drags do nothing.
        ended(tablecases::finishPoint(d));
        runFor(1.0);
        EXPECT_FALSE(table->arrow->isVisible());
        EXPECT_TRUE(table->mainTapRole->isVisible());
        EXPECT_TRUE(table->hintHand->isVisible());
        EXPECT_NEAR(table->hintHand->getPositionX(), 256.324249f, 1e-3);
        EXPECT_NEAR(table->hintHand->getPositionY(), 486.708038f, 1e-3);
        const Drag& next = *tablecases::dragOf(6);
        const size_t quiet = trace.size();
        began(tablecases::startPoint(next));
        moved(tablecases::finishPoint(next));
        ended(tablecases::finishPoint(next));
        EXPECT_EQ(table->toolSeq, 5);
        EXPECT_EQ(soundsSince(quiet, "tap button.mp3") + soundsSince(quiet, "Drag on Line.mp3"), 0u);
    }
    EXPECT_EQ(table->toolSeq, 11);
    for (const std::string& line : logs) EXPECT_EQ(line.find("TabelView_arrow.png"), std::string::npos) << line;
}

// ---- arming and finishing -------------------------------------------------------------------

enum class At {
    Start,         // past the start bound, on the path
    OnStartBound,  // the start bound itself
    ShyOfStart,    // on the path before the start bound
    StartOutside,  // meets the start bound, far outside the arrow
    Finish,        // past the finish bound
    OnFinishBound, // the finish bound itself
    Outside,       // far outside the arrow
};
enum class Do { Began, Moved, Ended };
struct Touch {
    Do what;
    At where;
};
struct ArmCase {
    const char* name;
    std::vector<Touch> touches;
    bool armedAfter;
    bool finishes;
};

Vec2 pointFor(const Drag& d, At at) {
    using namespace tablecases;
    switch (at) {
        case At::Start: return startPoint(d);
        case At::OnStartBound: return startPoint(d, 0);
        case At::ShyOfStart: return shyOfStart(d);
        case At::StartOutside: return acrossFrom(d, startPoint(d));
        case At::Finish: return finishPoint(d);
        case At::OnFinishBound: return finishPoint(d, 0);
        case At::Outside: return acrossFrom(d, shyOfStart(d));
    }
    return {};
}

const ArmCase kArmCases[] = {
    {"began past the start, moved past the finish", {{Do::Began, At::Start}, {Do::Moved, At::Finish}}, true, true},
    {"began on the start bound", {{Do::Began, At::OnStartBound}, {Do::Moved, At::Finish}}, false, false},
    {"began short of the start", {{Do::Began, At::ShyOfStart}, {Do::Moved, At::Finish}}, false, false},
    {"began outside the arrow", {{Do::Began, At::StartOutside}, {Do::Moved, At::Finish}}, false, false},
    {"moved only onto the finish bound", {{Do::Began, At::Start}, {Do::Moved, At::OnFinishBound}}, true, false},
    {"moved onto the finish bound, then past it",
     {{Do::Began, At::Start}, {Do::Moved, At::OnFinishBound}, {Do::Moved, At::Finish}}, true, true},
    {"left the arrow and came back",
     {{Do::Began, At::Start}, {Do::Moved, At::Outside}, {Do::Moved, At::Finish}}, false, false},
    {"lifted and continued by a touch short of the start",
     {{Do::Began, At::Start}, {Do::Ended, At::Start}, {Do::Began, At::ShyOfStart}, {Do::Moved, At::Finish}}, true, true},
    {"left the arrow, lifted, continued short of the start",
     {{Do::Began, At::Start}, {Do::Moved, At::Outside}, {Do::Ended, At::Outside}, {Do::Began, At::ShyOfStart},
      {Do::Moved, At::Finish}}, false, false},
    {"left the arrow, lifted, began past the start again",
     {{Do::Began, At::Start}, {Do::Moved, At::Outside}, {Do::Ended, At::Outside}, {Do::Began, At::Start},
      {Do::Moved, At::Finish}}, true, true},
    {"a touch outside the arrow keeps an armed drag",
     {{Do::Began, At::Start}, {Do::Ended, At::Start}, {Do::Began, At::StartOutside}, {Do::Ended, At::StartOutside},
      {Do::Began, At::ShyOfStart}, {Do::Moved, At::Finish}}, true, true},
};

// Outside every step's arrow.
constexpr Vec2 kFarCorner{1010, 10};

TEST_F(TableTest, EveryDragArmsAndFinishesOnlyAsItsBoundsAndTheArrowAllow) {
    for (const Drag& d : kDrags) {
        for (const ArmCase& c : kArmCases) {
            SCOPED_TRACE("step " + std::to_string(d.step) + ": " + c.name);
            start();
            reach(d.step, 0.05);
            if (HasFatalFailure()) return;
            // The drag before this one left the step armed; a move off the arrow clears that.
            began(kFarCorner);
            moved(kFarCorner);
            ended(kFarCorner);
            ASSERT_FALSE(table->dragArmed);
            // The points the case relies on are where it says they are.
            ASSERT_TRUE(inArrow(pointFor(d, At::ShyOfStart)));
            ASSERT_FALSE(inArrow(pointFor(d, At::StartOutside)));
            ASSERT_FALSE(inArrow(pointFor(d, At::Outside)));
            const std::string before = pictureOf(piece(d));
            const size_t mark = trace.size();
            for (const Touch& t : c.touches) {
                const Vec2 p = pointFor(d, t.where);
                if (t.what == Do::Began) began(p);
                if (t.what == Do::Moved) moved(p);
                if (t.what == Do::Ended) ended(p);
            }
            EXPECT_EQ(table->dragArmed, c.armedAfter);
            const int next = d.step + 1;
            EXPECT_EQ(table->toolSeq, c.finishes ? next : d.step);
            EXPECT_EQ(pictureOf(piece(d)), c.finishes ? std::string(d.picture) : before);
            EXPECT_EQ(soundsSince(mark, "Drag on Line.mp3"), c.finishes ? 1u : 0u);
        }
    }
}

// An armed drag that finishes stays armed into the next step: the same finger, still on the
// new arrow, finishes that one too once it meets its finish bound.
TEST_F(TableTest, AFinishedDragLeavesTheNextStepArmed) {
    start();
    reach(2, 0.05);
    const Drag& two = *tablecases::dragOf(2);
    const Drag& three = *tablecases::dragOf(3);
    began(tablecases::startPoint(two));
    moved(tablecases::finishPoint(two));
    ASSERT_EQ(table->toolSeq, 3);
    EXPECT_TRUE(table->dragArmed);
    ASSERT_TRUE(inArrow(tablecases::finishPoint(three)));
    moved(tablecases::finishPoint(three));
    EXPECT_EQ(table->toolSeq, 4);
    EXPECT_EQ(pictureOf(table->cloth), "TabelView_Cloth_3.png");
}

// A drag can finish while the hand is showing (lifted, then continued by a touch that arms
// nothing, so nothing hid the hand). The ninth drag takes the hand away at once; the others
// leave it until the next hint starts.
TEST_F(TableTest, OnlyTheNinthDragHidesTheShowingHandAtOnce) {
    for (int step : {2, 3, 6, 7, 8, 9}) {
        SCOPED_TRACE("step " + std::to_string(step));
        const Drag& d = *tablecases::dragOf(step);
        start();
        reach(step, 0.05);
        if (HasFatalFailure()) return;
        began(tablecases::startPoint(d));
        ended(tablecases::startPoint(d));
        runFor(0.3);
        ASSERT_TRUE(table->hintHand->isVisible());
        began(tablecases::shyOfStart(d));
        ASSERT_TRUE(table->hintHand->isVisible());
        moved(tablecases::finishPoint(d));
        ASSERT_EQ(table->toolSeq, step + 1);
        EXPECT_EQ(table->hintHand->isVisible(), step != 9);
    }
}

// ---- taps that do nothing --------------------------------------------------------------------

TEST_F(TableTest, TapsOutsideTheClothOrTheRollDoNothing) {
    start();
    const std::vector<Vec2> offCloth = {{200, 542}, {700, 600}, {389.27f, 326.04f},
                                        tablecases::startPoint(*tablecases::dragOf(2))};
    for (Vec2 p : offCloth) {
        SCOPED_TRACE("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
        tap(p);
        EXPECT_EQ(table->toolSeq, 1);
        EXPECT_EQ(table->cloth->getNumberOfRunningActions(), 1u);  // still pulsing where it was
        EXPECT_NEAR(table->cloth->getPositionX(), 309.340088f, 1e-3);
    }
    const Drag& two = *tablecases::dragOf(2);
    drag(tablecases::startPoint(two), tablecases::finishPoint(two));
    EXPECT_EQ(table->toolSeq, 1);
    EXPECT_FALSE(table->dragArmed);
    EXPECT_EQ(sounds("tap button.mp3") + sounds("Drag on Line.mp3"), 0u);

    // The cloth: it stops pulsing and slides onto the table in 0.5 s.
    tap(tablecases::kClothTap);
    EXPECT_EQ(table->toolSeq, 2);
    EXPECT_EQ(sounds("tap button.mp3"), 1u);
    runFor(0.5 - 2 * screentest::kDt);
    EXPECT_GT(table->cloth->getPosition().distance({389.269165f, 326.039276f}), 1.0f);
    runFor(2 * screentest::kDt);
    EXPECT_NEAR(table->cloth->getPositionX(), 389.269165f, 1e-3);
    EXPECT_NEAR(table->cloth->getPositionY(), 326.039276f, 1e-3);
    EXPECT_EQ(table->cloth->getNumberOfRunningActions(), 0u);
    runFor(0.2);
    reach(5, 0.3);
    if (HasFatalFailure()) return;

    const size_t mark = trace.size();
    const std::vector<Vec2> offRoll = {{309.34f, 571.58f}, {389.27f, 326.04f}, {800, 100},
                                       tablecases::startPoint(*tablecases::dragOf(6))};
    for (Vec2 p : offRoll) {
        tap(p);
        EXPECT_EQ(table->toolSeq, 5);
    }
    const Drag& six = *tablecases::dragOf(6);
    drag(tablecases::startPoint(six), tablecases::finishPoint(six));
    EXPECT_EQ(table->toolSeq, 5);
    EXPECT_EQ(soundsSince(mark, "tap button.mp3") + soundsSince(mark, "Drag on Line.mp3"), 0u);
    EXPECT_EQ(pictureOf(table->tapRole), "Tap_Role_1.png");

    // The roll: parked, the strips laid on the table, the first edge's arrow.
    tap(tablecases::kRollTap);
    EXPECT_EQ(table->toolSeq, 6);
    EXPECT_EQ(soundsSince(mark, "tap button.mp3"), 1u);
    EXPECT_FALSE(table->mainTapRole->isVisible());
    EXPECT_EQ(table->mainTapRole->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(table->mainTapRole->getPosition(), Vec2(10000, 10000));
    EXPECT_TRUE(table->tapRole->isVisible());
    EXPECT_NEAR(table->tapRole->getPositionX(), 370.300201f, 1e-3);
    EXPECT_NEAR(table->tapRole->getPositionY(), 320.040527f, 1e-3);
    tap(tablecases::kRollTap);
    EXPECT_EQ(table->toolSeq, 6);
}

// The set-up as the child first sees it: which pieces show, in which order they are drawn,
// the pulses, and the hand on the cloth.
TEST_F(TableTest, SetUpShowsTheClothAndHidesTheRestInDrawingOrder) {
    start();
    struct Piece {
        eng::Sprite* sprite;
        const char* picture;
        Vec2 at;
        int z;
        bool visible;
    };
    const Piece pieces[] = {
        {table->background, "TabelView_BG_Ipad.png", {512, 384}, 0, true},
        {table->clothTable, "TabelView_Cloth_table_2.png", {268.483856f, 136.349594f}, 0, true},
        {table->cloth, "TabelView_Cloth_1.png", {309.340088f, 571.582031f}, 0, true},
        {table->mainTapRole, "Main_Tap_Role.png", {213.360352f, 542.642151f}, 0, false},
        {table->tapRole, "Tap_Role_1.png", {207.360352f, 542.642151f}, 2, false},
        {table->arrow, "TabelView_arrow.png", {268.483856f, 136.349594f}, 3, false},
        {table->finishedTable, "TabelView_Table.png", {512, 384}, 10, false},
    };
    const auto& children = table->getChildren();
    size_t previous = 0;
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.picture);
        EXPECT_EQ(pictureOf(p.sprite), p.picture);
        EXPECT_NEAR(p.sprite->getPositionX(), p.at.x, 1e-3);
        EXPECT_NEAR(p.sprite->getPositionY(), p.at.y, 1e-3);
        EXPECT_EQ(p.sprite->getLocalZOrder(), p.z);
        EXPECT_EQ(p.sprite->isVisible(), p.visible);
        const size_t index = static_cast<size_t>(std::find(children.begin(), children.end(), p.sprite) - children.begin());
        EXPECT_GE(index, previous);
        previous = index;
    }
    EXPECT_EQ(table->clothTable->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(table->toolSeq, 1);
    EXPECT_FALSE(table->dragArmed);

    // The cloth pulses to a tenth more and back, 0.5 s each way; the roll the same, squeezed
    // across by the button scale.
    runFor(0.5);
    EXPECT_NEAR(table->cloth->getScaleX(), 1.1f, 1e-3);
    EXPECT_NEAR(table->cloth->getScaleY(), 1.1f, 1e-3);
    EXPECT_NEAR(table->mainTapRole->getScaleX(), 1.1f * BTN_SCALE_X, 1e-3);
    EXPECT_NEAR(table->mainTapRole->getScaleY(), 1.1f, 1e-3);
    runFor(0.5);
    EXPECT_NEAR(table->cloth->getScaleX(), 1.0f, 1e-3);
    EXPECT_NEAR(table->mainTapRole->getScaleX(), BTN_SCALE_X, 1e-3);
    EXPECT_NEAR(table->mainTapRole->getScaleY(), 1.0f, 1e-3);
    EXPECT_TRUE(table->hintHand->isVisible());
    EXPECT_NEAR(table->hintHand->getPositionX(), 300.260925f, 1e-3);
    EXPECT_NEAR(table->hintHand->getPositionY(), 593.550354f, 1e-3);
}

// ---- lifting ---------------------------------------------------------------------------------

TEST_F(TableTest, LiftingRestartsTheHintAfterAFifthOfASecondAndKeepsTheDrag) {
    start();
    reach(3, 0.05);
    const Drag& d = *tablecases::dragOf(3);
    began(tablecases::startPoint(d));
    EXPECT_FALSE(table->hintHand->isVisible());
    ended(tablecases::startPoint(d));
    const double lifted = now() - screentest::kDt;
    EXPECT_TRUE(table->dragArmed);
    runFor(lifted + 0.2 - 2 * screentest::kDt - now());
    EXPECT_FALSE(table->hintHand->isVisible());
    runFor(4 * screentest::kDt);
    EXPECT_TRUE(table->hintHand->isVisible());
    EXPECT_LT(table->hintHand->getPosition().distance(d.p0), 8.0f);
}

// ---- the quick child ----------------------------------------------------------------------------

// The arrow of step 4 is still on its way (0.5 s) when a quick drag finishes that step: it must
// not show up afterwards over the roll step, which has no arrow.
TEST_F(TableTest, AQuickDragLeavesNoArrowBehindForTheRoll) {
    start();
    reach(4, 0.05);
    const Drag& d = *tablecases::dragOf(4);
    began(tablecases::startPoint(d));
    moved(tablecases::finishPoint(d));
    ended(tablecases::finishPoint(d));
    ASSERT_EQ(table->toolSeq, 5);
    runFor(1.0);
    EXPECT_FALSE(table->arrow->isVisible());
}

// ---- the encouraging words -----------------------------------------------------------------------

TEST_F(TableTest, TheEncouragingWordIsDrawnFromSixEachForItsOwnLength) {
    const struct {
        const char* file;
        double length;
    } words[6] = {{"THAT'S RIGHT .mp3", 1.25}, {"GREAT .mp3", 1.04}, {"FANTASTIC .mp3", 1.54},
                  {"CLEVER .mp3", 1.04}, {"YOU DID A TERRIFIC JOB .mp3", 2.48}, {"GENIUS .mp3", 1.41}};
    start();
    table->stopAllActions();  // the opening sentence
    std::set<uint32_t> seen;
    for (uint64_t seed = 1; seen.size() < 6 && seed < 500; ++seed) {
        eng::Random::seed(seed);
        const uint32_t r = eng::Random::next() % 6;
        if (!seen.insert(r).second) continue;
        SCOPED_TRACE(words[r].file);
        eng::Random::seed(seed);
        const size_t mark = trace.size();
        table->Appreciation();
        // A second word while the first one runs is skipped.
        table->Appreciation();
        frame();
        ASSERT_EQ(soundsSince(mark, words[r].file), 1u);
        EXPECT_EQ(table->getNumberOfRunningActions(), 1u);
        runFor(words[r].length - 2 * screentest::kDt);
        EXPECT_EQ(table->getNumberOfRunningActions(), 1u);
        runFor(2 * screentest::kDt);
        EXPECT_EQ(table->getNumberOfRunningActions(), 0u);
    }
    EXPECT_EQ(seen.size(), 6u);
}

}  // namespace
