// The food choice in-process, where the trace cannot reach: the slot layout over many seeds,
// the purple overlay's alpha frame by frame, faces without their overlays or animations, and
// the animation voices of files that the pack does not ship.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "../screens/screen_harness.h"
#include "activities/food/good_view.h"
#include "engine/actions/actions.h"
#include "engine/particles/particle_system.h"
#include "engine/sprites/sprite.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

const std::vector<std::string> kAllFaceAnimations = {"Idle",     "Idle_EB",     "Happy",
                                                     "Silent_2", "Silent_2_EB", "Silent_No"};

class FoodTest : public screentest::ScreenTest {
protected:
    // A face with the named slots and animations (each `length` seconds long, keying only the
    // root bone; the "head" bone beneath it keeps whatever it is given).
    void writeFace(const std::vector<std::string>& slots, const std::vector<std::string>& animations,
                   double length = 1.0) {
        std::string json = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"},{"name":"head","parent":"root","y":100}],"slots":[)";
        for (size_t i = 0; i < slots.size(); ++i) json += std::string(i ? "," : "") + R"({"name":")" + slots[i] + R"(","bone":"root"})";
        json += R"(],"skins":[{"name":"default","attachments":{}}],"animations":{)";
        for (size_t i = 0; i < animations.size(); ++i) {
            json += std::string(i ? "," : "") + "\"" + animations[i] + "\"" + R"(:{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":)" +
                    std::to_string(length) + R"(,"angle":0}]}}})";
        }
        json += "}}";
        std::ofstream(root / "assets" / "Panda_Face.json") << json;
        std::ofstream(root / "assets" / "Panda_Face.atlas") << "\nPanda_Face.png\nsize: 2,2\nformat: RGBA8888\n"
                                                            << "filter: Linear,Linear\nrepeat: none\n";
        std::vector<uint8_t> png;
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        eng::encodePng(white, 2, 2, true, png);
        std::ofstream(root / "assets" / "Panda_Face.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    void writeFullFace() { writeFace({"Face_Red", "Face_Purpul"}, kAllFaceAnimations); }
    // An empty file the engine's file check finds (the recording audio plays it all the same).
    void writeSound(const std::string& file) { std::ofstream(root / "assets" / file) << "x"; }

    GoodView* start() {
        GoodView* g = show(GoodView::create());
        frame();
        return g;
    }
    static Vec2 foodPoint(int food) { return GoodView::foodPoints()[size_t(food)]; }
    static float alphaOf(skel::SkeletonAnimation* face, const char* slot) {
        const skel::Slot* s = face->findSlot(slot);
        return s ? s->color.a : -1;
    }
    static std::string current(skel::SkeletonAnimation* face) {
        const skel::TrackEntry* e = face->getCurrent(1);
        return e && e->getAnimation() ? e->getAnimation()->getName() : "";
    }
    size_t logCount(const std::string& line) const { return size_t(std::count(logs.begin(), logs.end(), line)); }
};

// Which slot point (index into slotPoints) each food got.
std::array<int, GoodView::kFoodCount> layoutOf(const GoodView& g) {
    std::array<int, GoodView::kFoodCount> out{};
    for (int i = 0; i < GoodView::kFoodCount; ++i) {
        out[size_t(i)] = -1;
        for (int p = 0; p < GoodView::kFoodCount; ++p) {
            if (g.slotShadows[size_t(i)]->getPosition() == GoodView::slotPoints()[size_t(p)]) out[size_t(i)] = p;
        }
    }
    return out;
}

// Foods 1 to 4 always in the left column, 5 to 8 in the right one, one food a slot; every
// order of each column turns up, and the same seed gives the same room.
TEST_F(FoodTest, TheSlotsAreShuffledWithinEachColumnNeverAcross) {
    std::set<std::array<int, 4>> leftOrders, rightOrders;
    std::map<uint64_t, std::array<int, GoodView::kFoodCount>> bySeed;
    for (uint64_t seed = 1; seed <= 480; ++seed) {
        eng::Random::seed(seed);
        GoodView* g = GoodView::create();
        ASSERT_NE(g, nullptr);
        const auto layout = layoutOf(*g);
        std::set<int> used(layout.begin(), layout.end());
        ASSERT_EQ(used.size(), 8u) << "seed " << seed;
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(layout[size_t(i)] < 4, i < 4) << "seed " << seed << " food " << i + 1 << " crossed columns";
            EXPECT_EQ(g->slotShadows[size_t(i)]->getTag(), i + 1);
            EXPECT_EQ(g->flyingFoods[size_t(i)]->getTag(), i + 1);
            EXPECT_EQ(g->flyingFoods[size_t(i)]->getPosition(), Vec2(10000, 10000));
        }
        leftOrders.insert({layout[0], layout[1], layout[2], layout[3]});
        rightOrders.insert({layout[4], layout[5], layout[6], layout[7]});
        bySeed[seed] = layout;
        eng::AutoreleasePool::drain();
    }
    EXPECT_EQ(leftOrders.size(), 24u);
    EXPECT_EQ(rightOrders.size(), 24u);
    for (uint64_t seed : {3u, 77u}) {
        eng::Random::seed(seed);
        GoodView* again = GoodView::create();
        EXPECT_EQ(layoutOf(*again), bySeed[seed]) << "seed " << seed;
        eng::AutoreleasePool::drain();
    }
}

// The overlay rises by a hundredth at every 0.3 s step and is full 30 s after the reaction;
// the idle refills in between keep it where it is.
TEST_F(FoodTest, ThePurpleAlphaRisesInStepsOfOneHundredth) {
    writeFullFace();
    GoodView* g = start();
    EXPECT_EQ(alphaOf(g->leftFace, "Face_Red"), 0.0f);
    EXPECT_EQ(alphaOf(g->leftFace, "Face_Purpul"), 0.0f);
    EXPECT_EQ(alphaOf(g->rightFace, "Face_Red"), 0.0f);
    EXPECT_EQ(alphaOf(g->rightFace, "Face_Purpul"), 0.0f);

    input()->touchBegan(1, foodPoint(4));
    frame();
    input()->touchEnded(1, foodPoint(4));
    const double tapped = now();
    std::vector<std::pair<double, float>> steps{{now(), g->purpleAlpha()}};
    // A step sets the level it had, then counts on; an idle refill in between shows the level
    // reached at once (here 4 s after the reaction, 0.1 s after the thirteenth step).
    bool refillCaughtUp = false;
    while (now() < tapped + 32) {
        frame();
        if (g->purpleAlpha() != steps.back().second) steps.emplace_back(now(), g->purpleAlpha());
        const float level = static_cast<float>(g->purpleLevel) / 100;
        EXPECT_TRUE(g->purpleLevel == 0 || g->purpleAlpha() == level ||
                    g->purpleAlpha() == static_cast<float>(g->purpleLevel - 1) / 100 || g->purpleAlpha() == 1.0f)
            << "at " << now();
        refillCaughtUp = refillCaughtUp || (g->purpleLevel > 0 && g->purpleLevel < 100 && g->purpleAlpha() == level);
    }
    EXPECT_TRUE(refillCaughtUp);
    // Every change is one hundredth; the last step may come straight from 0.98, when no idle
    // refill has shown its 0.99 in between, and ends at full.
    ASSERT_GE(steps.size(), 100u);
    ASSERT_LE(steps.size(), 101u);
    for (size_t k = 1; k + 1 < steps.size(); ++k) {
        EXPECT_NEAR(steps[k].second - steps[k - 1].second, 0.01f, 1e-4) << "step " << k;
    }
    EXPECT_EQ(steps.back().second, 1.0f);
    EXPECT_GE(steps.back().second - steps[steps.size() - 2].second, 0.01f - 1e-4);
    EXPECT_LE(steps.back().second - steps[steps.size() - 2].second, 0.02f + 1e-4);
    // The first step sets 0/100, the second 1/100, 0.3 s apart.
    EXPECT_NEAR(steps[1].first, tapped + 0.5 + 2 * 0.3, 1e-3);
    // Full at the hundredth step after the reaction, 0.5 s after the frame that took the tap.
    EXPECT_NEAR(steps.back().first, tapped + 0.5 + 100 * 0.3, 1e-3);
    EXPECT_EQ(g->purpleLevel, 100);
    EXPECT_EQ(alphaOf(g->rightFace, "Face_Red"), 0.0f);
    EXPECT_EQ(alphaOf(g->leftFace, "Face_Purpul"), 0.0f);
}

// A second food of the right side starts the purple again from clear.
TEST_F(FoodTest, ASecondRightFoodClearsThePurpleAndStartsOver) {
    writeFullFace();
    GoodView* g = start();
    tap(foodPoint(4));
    runFor(10);
    const float before = g->purpleAlpha();
    EXPECT_NEAR(before, 0.31f, 0.015f);
    tap(foodPoint(5));
    runFor(0.5);
    EXPECT_EQ(g->purpleAlpha(), 0.0f);
    EXPECT_EQ(current(g->rightFace), "Silent_No");
    runFor(3.0);
    EXPECT_NEAR(g->purpleAlpha(), 0.09f, 0.015f);
}

// A face without an overlay slot, or without any animation, plays on without it: one log
// line per missing slot and face, and the other overlay still works.
TEST_F(FoodTest, FacesWithoutOverlaysOrAnimationsDoNotStopTheActivity) {
    struct Case {
        const char* name;
        std::vector<std::string> slots;
        std::vector<std::string> animations;
    };
    const Case cases[] = {
        {"no red", {"Face_Purpul"}, kAllFaceAnimations},
        {"no purple", {"Face_Red"}, kAllFaceAnimations},
        {"neither", {}, kAllFaceAnimations},
        {"no animations", {"Face_Red", "Face_Purpul"}, {}},
        {"nothing at all", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        writeFace(c.slots, c.animations);
        GoodView* g = start();
        const bool hasRed = std::count(c.slots.begin(), c.slots.end(), "Face_Red") > 0;
        const bool hasPurple = std::count(c.slots.begin(), c.slots.end(), "Face_Purpul") > 0;
        for (const char* face : {"leftFace", "rightFace"}) {
            EXPECT_EQ(logCount(std::string("GoodView: ") + face + " has no slot \"Face_Red\"; its overlay is skipped"),
                      hasRed ? 0u : 1u);
            EXPECT_EQ(logCount(std::string("GoodView: ") + face +
                               " has no slot \"Face_Purpul\"; its overlay is skipped"),
                      hasPurple ? 0u : 1u);
        }
        tap(foodPoint(5));
        tap(foodPoint(0));
        runFor(6.0);
        EXPECT_EQ(sounds("Panda Face_Silent_No.mp3"), 1u);
        EXPECT_EQ(sounds("Panda Face_Happy.mp3"), 1u);
        if (hasPurple) {
            EXPECT_GT(g->purpleAlpha(), 0.15f);
        } else {
            EXPECT_EQ(g->purpleAlpha(), 0.0f);
        }
        for (int i = 0; i < 8; ++i) tap(foodPoint(i));
        runFor(2.0);
        EXPECT_TRUE(eng::SettingsStore::getInstance()->getBoolForKey("FromFoodView"));
    }
}

// The names of a face's track 1, the current entry first, with their loop flags.
std::vector<std::pair<std::string, bool>> queueOf(skel::SkeletonAnimation* face) {
    std::vector<std::pair<std::string, bool>> out;
    for (const skel::TrackEntry* e = face->getCurrent(1); e; e = e->getNext()) {
        out.emplace_back(e->getAnimation() ? e->getAnimation()->getName() : "", e->getLoop());
    }
    return out;
}

// The left face starts on the first animation its skeleton lists, whatever it is called, the
// right one on "Silent_2" looping; each then queues its idle run, nothing looping.
TEST_F(FoodTest, TheFacesStartAndIdleOnTheirOwnQueues) {
    writeFace({"Face_Red", "Face_Purpul"}, {"Silent_No", "Idle", "Idle_EB", "Happy", "Silent_2", "Silent_2_EB"});
    GoodView* g = start();
    using Q = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(queueOf(g->leftFace),
              (Q{{"Silent_No", false}, {"Idle_EB", false}, {"Idle", false}, {"Idle", false}, {"Idle", false}}));
    EXPECT_EQ(queueOf(g->rightFace), (Q{{"Silent_2", true},
                                        {"Silent_2_EB", false},
                                        {"Silent_2", false},
                                        {"Silent_2", false},
                                        {"Silent_2", false}}));
    // After a reaction: the reaction, then a fresh idle run behind it.
    tap(foodPoint(1));
    tap(foodPoint(5));
    runFor(0.5);
    EXPECT_EQ(queueOf(g->leftFace),
              (Q{{"Happy", false}, {"Idle_EB", false}, {"Idle", false}, {"Idle", false}, {"Idle", false}}));
    EXPECT_EQ(queueOf(g->rightFace), (Q{{"Silent_No", false},
                                        {"Silent_2_EB", false},
                                        {"Silent_2", false},
                                        {"Silent_2", false},
                                        {"Silent_2", false}}));
}

// A reaction starts from the setup pose: whatever the last animation left on a bone is gone.
// The burst waits, stopped, until the reaction restarts it at the slot of the tapped food.
TEST_F(FoodTest, AReactionStartsFromTheSetupPoseWithTheBurst) {
    writeFullFace();
    GoodView* g = start();
    // Read at skeleton scale 1.
    EXPECT_EQ(g->leftFace->findBone("head")->data->y, 100.0f);
    EXPECT_EQ(g->rightFace->findBone("head")->data->y, 100.0f);
    EXPECT_FALSE(g->completeParticles->isActive());
    for (skel::SkeletonAnimation* face : {g->leftFace, g->rightFace}) {
        face->clearTracks();
        face->findBone("head")->rotation = 45;
    }
    tap(foodPoint(0));
    tap(foodPoint(4));
    runFor(0.4);
    EXPECT_EQ(g->leftFace->findBone("head")->rotation, 45.0f);
    EXPECT_FALSE(g->completeParticles->isActive());
    runFor(0.2);
    EXPECT_EQ(g->leftFace->findBone("head")->rotation, 0.0f);
    EXPECT_EQ(g->rightFace->findBone("head")->rotation, 0.0f);
    EXPECT_TRUE(g->completeParticles->isActive());
    EXPECT_EQ(g->completeParticles->getPosition(), g->slotShadows[4]->getPosition());
}

// Every picture and emitter of the room under its own name (the test's asset folder is empty,
// so each is reported missing by the name the activity asked for).
TEST_F(FoodTest, EveryPictureAndEmitterIsOpenedByItsOwnName) {
    GoodView* g = start();
    const std::pair<eng::Sprite*, std::string> pictures[] = {
        {g->background, "GoodView_Bg_Ipad.png"},
        {g->tvTable, "GoodView_tv_table.png"},
        {g->chairShadows[0], "GoodView_chair_sadow.png"},
        {g->chairShadows[1], "GoodView_chair_sadow.png"},
        {g->tableShadow, "GoodView_Table_Shadow_1.png"},
        {g->chairs[0], "GoodView_chair.png"},
        {g->chairs[1], "GoodView_chair.png"},
        {g->table, "GoodView_Table.png"},
        {g->plates[0], "GoodView_Table_Plate_1.png"},
        {g->plates[1], "GoodView_Table_Plate_2.png"},
        {g->plates[2], "GoodView_Table_Plate_3.png"},
        {g->panels[0], "GoodView_Panel.png"},
        {g->panels[1], "GoodView_Panel.png"},
        {g->hintHand, "RoundBlinkHand.png"},
    };
    for (const auto& [sprite, file] : pictures) {
        ASSERT_NE(sprite, nullptr) << file;
        EXPECT_EQ(sprite->getTexture()->getName(), file);
    }
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(g->foods[size_t(i)]->getTexture()->getName(), "GoodView_Used_" + n + ".png");
        EXPECT_EQ(g->slotShadows[size_t(i)]->getTexture()->getName(), "GoodView_Hint_Shadow_" + n + ".png");
        EXPECT_EQ(g->flyingFoods[size_t(i)]->getTexture()->getName(), "GoodView_Hint_Obj_" + n + ".png");
    }
    for (eng::ParticleSystem* trail : g->trailStars) {
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->getSourceFile(), "fourstar.plist");
    }
    ASSERT_NE(g->completeParticles, nullptr);
    EXPECT_EQ(g->completeParticles->getSourceFile(), "Tool_Complete_Partical.plist");
    // Missing here: each file is named once, however many systems ask for it.
    EXPECT_EQ(logCount("property list fourstar.plist: missing"), 1u);
    EXPECT_EQ(logCount("property list Tool_Complete_Partical.plist: missing"), 1u);
}

// Each face speaks for its own animations, by number: 0 the left, 1 the right, once at each
// change of animation, and only where the file exists.
TEST_F(FoodTest, AnimationVoicesFollowTheFaceNumberAndPlayOnlyIfTheFileExists) {
    writeFullFace();
    writeSound("Common_0_happy.mp3");
    writeSound("Common_1_silent_no.mp3");
    writeSound("Common_1_happy.mp3");  // never: the right face is never happy
    writeSound("Common_0_idle_eb.mp3");
    GoodView* g = start();
    tap(foodPoint(0));
    runFor(0.6);
    EXPECT_EQ(current(g->leftFace), "Happy");
    EXPECT_EQ(sounds("Common_0_happy.mp3"), 1u);
    runFor(0.5);  // still "Happy": no second voice
    EXPECT_EQ(sounds("Common_0_happy.mp3"), 1u);
    runFor(1.0);  // "Idle_EB" follows
    EXPECT_EQ(sounds("Common_0_idle_eb.mp3"), 1u);

    tap(foodPoint(6));
    runFor(0.6);
    EXPECT_EQ(current(g->rightFace), "Silent_No");
    EXPECT_EQ(sounds("Common_1_silent_no.mp3"), 1u);
    EXPECT_EQ(sounds("Common_1_happy.mp3"), 0u);
    EXPECT_EQ(sounds("Common_0_silent_no.mp3"), 0u);
    EXPECT_EQ(sounds("Common_1_idle.mp3"), 0u);
}

// The approving voices, each for as long as its recording, drawn one after another once the
// layer is quiet; a call while one still speaks says nothing.
TEST_F(FoodTest, TheApprovingVoicesRunTheirOwnLengthsOneAtATime) {
    const std::map<std::string, double> voices = {{"GOOD CHOICE .mp3", 1.33},
                                                  {"HMM THAT'S RIGHT .mp3", 2.0},
                                                  {"RIGHT CHOICE .mp3", 1.28},
                                                  {"THAT'S GOOD FOR YOU .mp3", 1.33}};
    GoodView* g = start();
    g->RightAppreciation();  // the opening sentence is still to come: the layer is busy
    runFor(6.1);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 40; ++i) {
        const size_t before = trace.size();
        g->RightAppreciation();
        g->RightAppreciation();
        frame();
        std::vector<screentest::TraceLine> started;
        for (size_t k = before; k < trace.size(); ++k) {
            if (trace[k].ev == "sound") started.push_back(trace[k]);
        }
        ASSERT_EQ(started.size(), 1u);
        const std::string file = started[0].str("file");
        ASSERT_EQ(voices.count(file), 1u) << file;
        ++drawn[file];
        while (g->getNumberOfRunningActions() > 0) frame();
        double stopped = -1;
        for (size_t k = before; k < trace.size(); ++k) {
            if (trace[k].ev == "sound_stop" && trace[k].num("id") == started[0].num("id")) stopped = trace[k].t;
        }
        // Started between frames: its first step comes with the next frame.
        EXPECT_NEAR(stopped - started[0].t, voices.at(file), 2 * screentest::kDt + 1e-3) << file;
    }
    EXPECT_EQ(drawn.size(), 4u);
}

// The end waits for every food, whichever comes last; then touch is off.
TEST_F(FoodTest, TheEndComesOnlyWithTheLastFoodWhicheverItIs) {
    for (int last = 0; last < 8; ++last) {
        SCOPED_TRACE("food " + std::to_string(last + 1) + " last");
        SetUp();
        GoodView* g = start();
        for (int i = 0; i < 8; ++i) {
            if (i != last) tap(foodPoint(i));
        }
        runFor(2.5);
        EXPECT_EQ(sounds("THEY ARE ALL IN THEIR PLACE YOU DID A GREAT JOB .mp3"), 0u);
        EXPECT_FALSE(eng::SettingsStore::getInstance()->getBoolForKey("FromFoodView"));
        EXPECT_TRUE(g->isTouchEnabled());
        tap(foodPoint(last));
        EXPECT_FALSE(g->isTouchEnabled());
        runFor(1.1);
        EXPECT_EQ(sounds("THEY ARE ALL IN THEIR PLACE YOU DID A GREAT JOB .mp3"), 1u);
        EXPECT_TRUE(eng::SettingsStore::getInstance()->getBoolForKey("FromFoodView"));
    }
}

// Two foods overlap on the table: the tap takes the first visible one, then the next; a
// food that is moving (runs an action) is passed over.
TEST_F(FoodTest, ATapTakesTheFirstVisibleIdleFoodUnderTheFinger) {
    GoodView* g = start();
    const Vec2 overlap = (foodPoint(2) + foodPoint(3)) * 0.5f;
    ASSERT_TRUE(g->foods[2]->getBoundingBox().containsPoint(overlap));
    ASSERT_TRUE(g->foods[3]->getBoundingBox().containsPoint(overlap));
    tap(overlap);
    EXPECT_TRUE(g->isPlaced(2));
    EXPECT_FALSE(g->isPlaced(3));
    tap(overlap);
    EXPECT_TRUE(g->isPlaced(3));
    tap(overlap);
    EXPECT_EQ(sounds("Food & Object Tap Sound.mp3"), 2u);

    g->foods[0]->runAction(eng::DelayTime::create(5));
    tap(foodPoint(0));
    EXPECT_FALSE(g->isPlaced(0));
    runFor(5.0);
    tap(foodPoint(0));
    EXPECT_TRUE(g->isPlaced(0));
    EXPECT_EQ(sounds("Food & Object Tap Sound.mp3"), 3u);
}

}  // namespace
