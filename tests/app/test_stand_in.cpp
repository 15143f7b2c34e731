// Stand-ins: a scene whose layer carries the class name, one log line per class, and the
// back key leading to the house hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "screens/stand_in.h"

namespace {

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::setLogSink([this](eng::LogKind, const std::string& text) { logs_.push_back(text); });
    }
    void TearDown() override {
        eng::setLogSink({});
        StandIn::setHome("RoomView", [] { return StandIn::scene("RoomView"); });
        eng::Director::getInstance()->reset();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(1.0f / 60);
    }
    std::vector<std::string> logs_;
};

TEST_F(StandInTest, CarriesTheClassNameAndSaysSoOnce) {
    // "Once" is per process, so a repeated run of this test needs a class name of its own.
    static int run = 0;
    const std::string name = "HallView" + std::to_string(++run);
    eng::Scene* first = StandIn::scene(name);
    eng::Scene* second = StandIn::scene(name);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getScreenName(), name);
    EXPECT_EQ(std::count(logs_.begin(), logs_.end(), name + " is not built yet"), 1);
}

TEST_F(StandInTest, BackKeyFadesToTheHouseHubButNotFromTheHubItself) {
    StandIn::setHome("HubView", [] { return StandIn::scene("HubView"); });
    auto* director = eng::Director::getInstance();
    director->runWithScene(StandIn::scene("AtticView"));
    frames(2);
    director->getInputDispatcher()->backKey();
    frames(2);
    ASSERT_TRUE(director->isTransitioning());
    EXPECT_FLOAT_EQ(director->getTransition()->getDuration(), 1.0f);
    frames(70);
    ASSERT_FALSE(director->isTransitioning());
    eng::Scene* hub = director->getRunningScene();
    EXPECT_EQ(hub->getScreenName(), "HubView");
    director->getInputDispatcher()->backKey();
    frames(2);
    EXPECT_EQ(director->getRunningScene(), hub);
    EXPECT_FALSE(director->isTransitioning());
}

}  // namespace
