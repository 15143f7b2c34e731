// The stairs activity in-process, where the headless trace cannot see: the pictures the
// buttons and the sound texts show, where the sound texts fly, the panda's animation queues,
// and skeletons that lack animations.
#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>

#include "../screens/screen_harness.h"
#include "activities/stairs/stair_view.h"
#include "engine/sprites/sprite.h"
#include "screens/level_completed.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

const Vec2 kLeft = StairView::kLeftButtonPosition;
const Vec2 kRight = StairView::kRightButtonPosition;

const std::vector<std::string> kAllAnimations = {
    "Idle",         "Idle_EB",      "Left",         "Right",           "Up",
    "Down",         "Smile_EB",     "Sad_EB",       "Stair_Down_1",    "Stair_Down_2",
    "Stair_Down_Idle", "Stair_Down_Idle_EB", "Stair_Down_No"};

const std::vector<std::string> kIdleList = {"Idle", "Down", "Idle_EB", "Right", "Idle",
                                            "Idle", "Up",   "Idle",    "Idle_EB"};

std::string picture(const eng::Sprite* s) {
    return s && s->getTexture() ? s->getTexture()->getName() : std::string();
}

class StairTest : public screentest::ScreenTest {
protected:
    // A one-bone "Panda_Front" with the named animations, each 0.5 s, in this order.
    void writePanda(const std::vector<std::string>& animations) {
        std::string json = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"slots":[],)"
                           R"("skins":[{"name":"default","attachments":{}}],"animations":{)";
        for (size_t i = 0; i < animations.size(); ++i) {
            json += (i ? "," : "") + ("\"" + animations[i] + "\"") +
                    R"(:{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":0}]}}})";
        }
        json += "}}";
        std::ofstream(root / "assets" / "Panda_Front.json") << json;
        std::ofstream(root / "assets" / "Panda_Front.atlas")
            << "\nPanda_Front.png\nsize: 2,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        std::vector<uint8_t> png;
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        eng::encodePng(white, 2, 2, true, png);
        std::ofstream(root / "assets" / "Panda_Front.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    StairView* start(const std::vector<std::string>& animations = kAllAnimations) {
        writePanda(animations);
        StairView* s = show(StairView::create());
        frame();
        return s;
    }
    // A press: the touch, a frame, the lift, a frame.
    void press(Vec2 at) { tap(at); }

    // Track 1 of the panda from the current entry on: names, and "~" after a looping one.
    static std::vector<std::string> queue(StairView* s) {
        std::vector<std::string> out;
        for (const skel::TrackEntry* e = s->panda->getCurrent(1); e; e = e->getNext()) {
            out.push_back(e->getAnimation()->getName() + (e->getLoop() ? "~" : ""));
        }
        return out;
    }
    static std::vector<eng::Sprite*> soundTexts(StairView* s, int z) {
        std::vector<eng::Sprite*> out;
        for (eng::Node* c : s->getChildren()) {
            if (c->getName() == "soundText" && c->getLocalZOrder() == z) out.push_back(static_cast<eng::Sprite*>(c));
        }
        return out;
    }
};

// The pictures of the set-up, as the pack names them.
TEST_F(StairTest, EveryNodeShowsItsPicture) {
    StairView* s = start();
    std::vector<std::pair<const eng::Sprite*, std::string>> expected = {
        {s->background, "Stair_Bg_Ipad.png"}, {s->door, "Stair_door.png"},         {s->stairs, "Stair_Stairs.png"},
        {s->wood, "Stair_wood.png"},          {s->leftButton, "Stair_left.png"}, {s->rightButton, "Stair_right.png"},
        {s->hintHand, "Indication_Hand.png"},
    };
    for (int n = 1; n <= 8; ++n) {
        expected.emplace_back(s->stairHighlights[static_cast<size_t>(n - 1)], "StairView_" + std::to_string(n) + ".png");
    }
    for (const auto& [sprite, name] : expected) EXPECT_EQ(picture(sprite), name);
}

// Follows sound texts through their flight: when each appears, where it is last seen, and
// whether it has gone.
struct Flight {
    eng::RefPtr<eng::Sprite> sprite;
    Vec2 start;
    double shownAt = -1;
    Vec2 lastSeen;
};

std::vector<Flight> follow(const std::vector<eng::Sprite*>& sprites) {
    std::vector<Flight> out;
    for (eng::Sprite* s : sprites) out.push_back({eng::RefPtr<eng::Sprite>(s), s->getPosition(), -1, s->getPosition()});
    return out;
}

void watch(std::vector<Flight>& flights, double now) {
    for (Flight& f : flights) {
        if (!f.sprite->getParent()) continue;
        if (f.sprite->isVisible() && f.shownAt < 0) f.shownAt = now;
        f.lastSeen = f.sprite->getPosition();
    }
}

// Each left press of steps 1 to 7 sends four sound texts of the stair's colour from the next
// stair, 0.2 s apart from 0.4 s on, up by 120 and to the side by -100 to 30; the finale sends
// two to four per stair, of that stair's colour, to the side by -100 to 100. The buttons
// show their glow after their own correct press.
TEST_F(StairTest, SoundTextsFlyOverTheRightStairInTheRightColourAndTheButtonsGlow) {
    StairView* s = start();
    const int colourOfStep[8] = {2, 3, 4, 2, 3, 1, 2, 0};
    std::vector<float> stepSpread;
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        press(kRight);
        EXPECT_EQ(picture(s->leftButton), "Stair_left.png");
        EXPECT_EQ(picture(s->rightButton), "Stair_right_glow.png");
        EXPECT_FALSE(s->expectRight);
        runFor(0.35);

        input()->touchBegan(1, kLeft);
        frame();
        const double pressed = now();
        EXPECT_EQ(picture(s->rightButton), "Stair_right.png");
        EXPECT_EQ(picture(s->leftButton), "Stair_left_glow.png");
        EXPECT_EQ(s->stepCount, n + 1);
        EXPECT_TRUE(s->expectRight);
        input()->touchEnded(1, kLeft);
        if (n == 8) break;

        std::vector<Flight> flights = follow(soundTexts(s, 15));
        ASSERT_EQ(flights.size(), 4u);
        std::set<double> shown;
        while (now() < pressed + 1.7) {
            watch(flights, now());
            frame();
        }
        for (size_t k = 0; k < flights.size(); ++k) {
            const Flight& f = flights[k];
            const std::string name = picture(f.sprite.get());
            EXPECT_EQ(name.substr(0, 13), "Sound_Text_" + std::to_string(colourOfStep[n - 1]) + "_") << name;
            EXPECT_GE(name[13], '1');
            EXPECT_LE(name[13], '4');
            EXPECT_NEAR(f.start.x, 407.103241f, 1e-3);
            EXPECT_NEAR(f.start.y, StairView::highlightPosition(n + 1).y + 20, 1e-3);
            EXPECT_EQ(f.sprite->getParent(), nullptr) << "not removed";
            shown.insert(std::round((f.shownAt - pressed) * 100) / 100);
            const Vec2 moved = f.lastSeen - f.start;
            EXPECT_NEAR(moved.y, 120, 1e-3);
            EXPECT_GE(moved.x, -100);
            EXPECT_LT(moved.x, 30);
            stepSpread.push_back(moved.x);
        }
        EXPECT_EQ(shown, (std::set<double>{0.4, 0.6, 0.8, 1.0}));
    }

    // The eighth left press: no texts of its own. The finale's texts, gathered as they come:
    // each over its stair, in its stair's colour, waiting hidden until its time.
    EXPECT_TRUE(soundTexts(s, 15).empty());
    const double finaleStart = now();
    const int colourOfStair[8] = {1, 2, 3, 4, 2, 3, 1, 2};
    std::vector<Flight> flights;
    std::set<eng::Sprite*> known;
    std::map<int, int> perStair;
    std::vector<std::pair<double, std::array<bool, 8>>> lit;  // highlights seen, by time into the finale
    while (now() < finaleStart + 3.0) {
        std::array<bool, 8> seen{};
        for (size_t h = 0; h < 8; ++h) seen[h] = s->stairHighlights[h]->isVisible();
        lit.emplace_back(now() - finaleStart, seen);
        for (eng::Sprite* t : soundTexts(s, 0)) {
            if (!known.insert(t).second) continue;
            EXPECT_FALSE(t->isVisible());
            flights.push_back(follow({t}).front());
            int stair = 0;
            for (int n = 1; n <= 8; ++n) {
                if (std::fabs(t->getPositionY() - (StairView::highlightPosition(n).y + 20)) < 1e-3) stair = n;
            }
            ASSERT_NE(stair, 0);
            ++perStair[stair];
            EXPECT_EQ(picture(t).substr(0, 13), "Sound_Text_" + std::to_string(colourOfStair[stair - 1]) + "_");
        }
        watch(flights, now());
        frame();
    }
    // Stair k lights at 0.2 k s and blinks once: hidden for 0.1 s, then lit for good.
    for (int k = 1; k <= 8; ++k) {
        const double at = 0.2 * k;
        for (const auto& [t, seen] : lit) {
            // The frames on an edge may fall either side of it.
            if (std::fabs(t - at) < 0.01 || std::fabs(t - at - 0.1) < 0.01) continue;
            const bool expected = t > at + 0.1 || (k == 8 && t < at);  // the last was lit since step 7
            EXPECT_EQ(seen[static_cast<size_t>(k - 1)], expected) << "stair " << k << " at " << t;
        }
    }
    EXPECT_EQ(perStair.size(), 8u);
    for (const auto& [stair, count] : perStair) {
        EXPECT_GE(count, 2) << stair;
        EXPECT_LE(count, 4) << stair;
    }
    float widest = -100;
    for (const Flight& f : flights) {
        EXPECT_EQ(f.sprite->getParent(), nullptr);
        const Vec2 moved = f.lastSeen - f.start;
        EXPECT_NEAR(moved.y, 120, 1e-3);
        EXPECT_GE(moved.x, -100);
        EXPECT_LT(moved.x, 100);
        widest = std::max(widest, moved.x);
    }
    // The sideways moves fill their whole range: a step's up to 30, the finale's up to 100.
    EXPECT_GT(widest, 70) << "the finale's texts spread wider than a step's";
    EXPECT_GT(*std::max_element(stepSpread.begin(), stepSpread.end()), 10);
    EXPECT_LT(*std::min_element(stepSpread.begin(), stepSpread.end()), -80);
    EXPECT_EQ(s->stepCount, 9);
    EXPECT_FALSE(s->isTouchEnabled());
}

// What each kind of press leaves queued on track 1 right after its frame.
TEST_F(StairTest, EachPressQueuesItsExpression) {
    const std::vector<std::string> sadThenIdle = [] {
        std::vector<std::string> v = {"Sad_EB"};
        v.insert(v.end(), kIdleList.begin(), kIdleList.end());
        return v;
    }();
    struct Case {
        const char* name;
        std::vector<Vec2> before;  // presses first, each followed by 0.4 s
        Vec2 press;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"wrong left", {}, kLeft, sadThenIdle},
        {"correct right", {}, kRight,
         {"Stair_Down_1", "Stair_Down_Idle_EB", "Stair_Down_Idle", "Stair_Down_Idle", "Stair_Down_Idle",
          "Stair_Down_Idle_EB"}},
        {"wrong right", {kRight}, kRight, {"Stair_Down_No", "Stair_Down_Idle_EB~"}},
        {"correct left", {kRight}, kLeft, {"Stair_Down_2", "Smile_EB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StairView* s = start();
        // At the start the first listed animation plays and the idle list waits behind it.
        std::vector<std::string> idle = {"Idle"};
        idle.insert(idle.end(), kIdleList.begin(), kIdleList.end());
        EXPECT_EQ(queue(s), idle);
        for (Vec2 p : c.before) {
            press(p);
            runFor(0.4);
        }
        input()->touchBegan(1, c.press);
        frame();
        EXPECT_EQ(queue(s), c.queued);
        input()->touchEnded(1, c.press);
        s->removeFromParent();
        frame();
    }
}

// After a right step the panda waits on the stair: every 4.0 s three more "Stair_Down_Idle"
// and a "Stair_Down_Idle_EB" join the queue, and the idle list no longer does.
TEST_F(StairTest, AfterARightStepTheStairIdleRepeatsEveryFourSeconds) {
    StairView* s = start();
    press(kRight);
    auto count = [&](const std::string& name) {
        const auto q = queue(s);
        return std::count(q.begin(), q.end(), name);
    };
    EXPECT_EQ(count("Stair_Down_Idle"), 3);
    runFor(3.9);
    EXPECT_EQ(count("Idle"), 0);
    const auto before = count("Stair_Down_Idle");
    runFor(0.2);
    EXPECT_EQ(count("Stair_Down_Idle"), before + 3);
}

// A skeleton that lacks the animation a press asks for leaves track 1 empty; the idle check
// then queues the idle list instead of reading an entry that is not there.
TEST_F(StairTest, APandaWithoutTheAskedAnimationsFallsBackOnTheIdleList) {
    StairView* s = start({"Idle", "Idle_EB", "Down", "Right", "Up"});
    press(kLeft);  // "Sad_EB" is missing
    ASSERT_NE(s->panda->getCurrent(1), nullptr);
    EXPECT_EQ(queue(s).front(), "Idle");
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Animation not found: Sad_EB"), 1);
}

// A panda with no animation at all, or with no skeleton files: the child still goes down.
class BarePandaTest : public StairTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BarePandaTest, TheChildStillGoesDownAndFinishes) {
    const bool filesThere = GetParam();
    if (filesThere) writePanda({});
    StairView* bare = show(StairView::create());
    frame();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "StairView: Panda_Front.json has no animation to start with"), 1);
    for (int n = 0; n < 8; ++n) {
        press(kRight);
        runFor(0.35);
        press(kLeft);
        runFor(0.35);
    }
    EXPECT_EQ(bare->panda->getCurrent(1), nullptr);
    runFor(2.0);
    EXPECT_NEAR(bare->panda->getPositionY(), 64.445854f, 1e-3);
    EXPECT_EQ(bare->levelCompleted->getScaleY(), 1.0f);
    EXPECT_FALSE(bare->panda->isVisible());
}
INSTANTIATE_TEST_SUITE_P(EmptyOrMissing, BarePandaTest, ::testing::Bool());

TEST(StairColours, EveryStairIndexAndAnyOther) {
    const std::map<int, int> colours = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 2},
                                        {5, 3},  {6, 1}, {7, 2}, {8, 1}, {100, 1}};
    for (const auto& [i, colour] : colours) EXPECT_EQ(StairView::getIndexColor(i), colour) << i;
}

}  // namespace
