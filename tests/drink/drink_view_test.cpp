// The drink activity in-process, where the headless script cannot reach: two fingers at once,
// and a side skeleton without idle animations.
#include <filesystem>
#include <fstream>

#include "../screens/screen_harness.h"
#include "activities/drink/drink_view.h"
#include "engine/render/progress_timer.h"

namespace {

using eng::Vec2;

constexpr Vec2 kInZone{100, 500};

class DrinkTest : public screentest::ScreenTest {
protected:
    // A one-bone skeleton with the named animations (each 1 s) under the given file names.
    void writeSkeleton(const std::string& stem, const std::vector<std::string>& animations) {
        std::string json = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"slots":[],)"
                           R"("skins":[{"name":"default","attachments":{}}],"animations":{)";
        for (size_t i = 0; i < animations.size(); ++i) {
            json += (i ? "," : "") + ("\"" + animations[i] + "\"") +
                    R"(:{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":0}]}}})";
        }
        json += "}}";
        std::ofstream(root / "assets" / (stem + ".json")) << json;
        std::ofstream(root / "assets" / (stem + ".atlas")) << "\n" << stem << ".png\nsize: 2,2\nformat: RGBA8888\n"
                                                           << "filter: Linear,Linear\nrepeat: none\n";
        std::vector<uint8_t> png;
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        eng::encodePng(white, 2, 2, true, png);
        std::ofstream(root / "assets" / (stem + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // Whether every "Air Blow.mp3" started has been stopped again (missing files are silent
    // but traced all the same).
    bool everyBlowStopped() const {
        for (const auto& blow : lines("sound", "file", "Air Blow.mp3")) {
            bool found = false;
            for (const auto& stop : lines("sound_stop")) found = found || stop.num("id") == blow.num("id");
            if (!found) return false;
        }
        return true;
    }
    DrinkView* start() {
        DrinkView* d = show(DrinkView::create());
        frame();
        return d;
    }
};

TEST_F(DrinkTest, ASecondFingerWhileBlowingStartsNothing) {
    writeSkeleton("Panda_Side", {"Idle", "Idle_EB", "Bow fishing_1", "Bow fishing_2", "Bow fishing_3"});
    DrinkView* drink = start();
    input()->touchBegan(1, kInZone);
    frame();
    const float afterFirst = drink->heat();
    input()->touchBegan(2, kInZone + Vec2(20, 20));
    frame();
    EXPECT_EQ(sounds("Air Blow.mp3"), 1u);
    EXPECT_FLOAT_EQ(drink->heat(), afterFirst);

    input()->touchEnded(2, kInZone + Vec2(20, 20));
    input()->touchEnded(1, kInZone);
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_TRUE(everyBlowStopped());
}

TEST_F(DrinkTest, AReleaseOutsideTheZoneStillEndsTheBlowAndAPressOutsideDoesNothing) {
    DrinkView* drink = start();
    input()->touchBegan(1, Vec2(600, 300));
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_FLOAT_EQ(drink->heat(), 100);
    input()->touchEnded(1, Vec2(600, 300));

    input()->touchBegan(1, kInZone);
    input()->touchMoved(1, Vec2(600, 300));
    runFor(0.5);
    EXPECT_TRUE(drink->isBlowing());
    input()->touchEnded(1, Vec2(600, 300));
    frame();
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_TRUE(everyBlowStopped());
}

// The pool of idle animations is empty: the side panda falls back on "Idle" instead of a
// division by zero.
TEST_F(DrinkTest, ASideSkeletonWithoutIdleAnimationsDoesNotBreakTheActivity) {
    writeSkeleton("Panda_Side", {"Bow fishing_1", "Bow fishing_2", "Bow fishing_3"});
    DrinkView* drink = start();
    EXPECT_TRUE(drink->sideIdlePool.empty());
    runFor(2.0);
    input()->touchBegan(1, kInZone);
    runFor(1.0);
    input()->touchEnded(1, kInZone);
    runFor(2.0);
    EXPECT_FALSE(drink->isBlowing());
    EXPECT_LT(drink->heat(), 100);
}

}  // namespace
