// The round trip every activity makes, on the real screens of the scene table and the bundled
// pack: the hub's open_View number opens the activity, the activity's own completion writes
// its key, the panel's house button leads home, and the next hub consumes the key and puts the
// panda at the activity's spot. The expected names are listed here, apart from the table the
// game reads them from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/bathroom/bathroom_view.h"
#include "activities/door/out_door_view.h"
#include "activities/door/out_door_view_chain.h"
#include "activities/drink/drink_view.h"
#include "activities/food/good_view.h"
#include "activities/stairs/stair_view.h"
#include "activities/table/table_view.h"
#include "app/desktop_host.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/skeleton_cache.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/input/menu.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "hub/room_view.h"
#include "platform/scene_table.h"
#include "screens/setting_panel.h"
#include "skeleton/skeleton_animation.h"

namespace {

using eng::Vec2;

constexpr float kDt = 1.0f / 60;
constexpr Vec2 kStartPosition{184, 277};  // where a new hub puts the panda, at spot 1

const char* const kAllKeys[] = {"FromStairView", "FromOutDoorView", "FromFoodView",
                                "FromTableView", "FromDrinkView",   "FromBathView"};

struct Visit {
    int index;               // the hub's open_View number
    const char* className;   // the screen it opens
    const char* screenName;  // analytics
    const char* key;         // written by the completion, consumed by the next hub
    int spot;                // where the next hub's routes start
    Vec2 position;           // where it puts the three panda views
    // Runs the activity's own completion; returns the frame whose panel leads home.
    std::function<ActivityFrame*(ActivityFrame*)> complete;
};

template <class View>
std::function<ActivityFrame*(ActivityFrame*)> calling(void (View::*operation)()) {
    return [operation](ActivityFrame* frame) -> ActivityFrame* {
        auto* view = dynamic_cast<View*>(frame);
        if (!view) return nullptr;
        (view->*operation)();
        return view;
    };
}

// The door completes in its chain stage, which its own step lays over it.
ActivityFrame* completeTheDoorChain(ActivityFrame* frame) {
    auto* door = dynamic_cast<OutDoorView*>(frame);
    if (!door) return nullptr;
    door->OpenChainView();
    for (eng::Node* child : door->getChildren()) {
        if (auto* chain = dynamic_cast<OutDoorViewChain*>(child)) {
            chain->CallLevelCompleted();
            return door;
        }
    }
    ADD_FAILURE() << "the door laid no chain over itself";
    return nullptr;
}

const std::vector<Visit>& visits() {
    static const std::vector<Visit> all = {
        {1, "StairView", "Wardlebee_StairView", "FromStairView", 1, kStartPosition,
         calling(&StairView::CallLevelCompleted)},
        {2, "OutDoorView", "Wardlebee_OutDoorView", "FromOutDoorView", 3, {550, 25}, completeTheDoorChain},
        {3, "GoodView", "Wardlebee_GoodView", "FromFoodView", 4, {200, 110}, calling(&GoodView::CallLevelCompleted)},
        {4, "TableView", "Wardlebee_TableView", "FromTableView", 1, kStartPosition,
         calling(&TableView::callLevelCompleted)},
        {5, "DrinkView", "Wardlebee_DrinkView", "FromDrinkView", 5, {525, 290},
         calling(&DrinkView::CallLevelCompleted)},
        {6, "BathroomView", "Wardlebee_BathroomView", "FromBathView", 2, {1350, 200},
         calling(&BathroomView::CallLevelComplted)},
    };
    return all;
}

class ActivityWalk : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        data = fs::temp_directory_path() / ("wardlebee-activity-walk-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        resetGlobalsToLoadValues();
        My_ScreenSize = eng::Size(1024, 768);
        isScroll = false;
        eng::setLogSink([this](eng::LogKind kind, const std::string& line) {
            if (kind == eng::LogKind::Assert) asserts.push_back(line);
        });
        eng::trace::setClock([] { return eng::Director::getInstance()->getTotalTime(); });
        eng::trace::setWriter([this](const std::string& line) { trace.push_back(line); });
        setHost(std::make_unique<DesktopHost>());
        auto* files = eng::FileUtils::getInstance();
        files->setAssetRoot(WARDLEBEE_ASSETS);
        files->setWritablePath(data.string());
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->open((data / eng::SettingsStore::kFileName).string());
        store->clear();
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        eng::RecordingAudioBackend::install();
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(1024, 768);
        installSceneTable();
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        eng::trace::setWriter({});
        resetGlobalsToLoadValues();
        std::filesystem::remove_all(data);
    }

    void runFor(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i)
            eng::Director::getInstance()->mainLoop(kDt);
    }
    // The layer of the running scene, once no fade is under way.
    eng::Node* screen() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        if (!s || dynamic_cast<eng::TransitionFade*>(s) || s->getChildren().empty()) return nullptr;
        return s->getChildren().front();
    }
    bool key(const char* k) const { return eng::SettingsStore::getInstance()->getBoolForKey(k); }
    bool sentScreen(const std::string& name) const {
        for (const std::string& line : trace)
            if (line.find("\"call\":\"sendScreen\"") != std::string::npos &&
                line.find("\"" + name + "\"") != std::string::npos)
                return true;
        return false;
    }

    std::filesystem::path data;
    std::vector<std::string> trace;
    std::vector<std::string> asserts;
};

TEST_F(ActivityWalk, EachKeyItsActivityWritesIsConsumedByTheHubAndPlacesThePandaAtItsSpot) {
    for (const Visit& v : visits()) {
        SCOPED_TRACE(v.className);
        SetUp();
        eng::Director::getInstance()->runWithScene(sceneFactoryFor("RoomView")());
        runFor(0.5);
        auto* hub = dynamic_cast<RoomView*>(screen());
        ASSERT_NE(hub, nullptr);
        hub->open_View(eng::Integer::create(v.index));
        runFor(1.2);

        auto* activity = dynamic_cast<ActivityFrame*>(screen());
        ASSERT_NE(activity, nullptr);
        EXPECT_STREQ(activity->getClassName(), v.className);
        EXPECT_TRUE(sentScreen(v.screenName));
        runFor(0.5);
        for (const char* k : kAllKeys) EXPECT_FALSE(key(k)) << k;

        ActivityFrame* home = v.complete(activity);
        ASSERT_NE(home, nullptr);
        for (const char* k : kAllKeys) EXPECT_EQ(key(k), k == std::string(v.key)) << k;
        runFor(0.5);
        ASSERT_NE(home->settingPanel, nullptr);
        home->settingPanel->ButtonAction(home->settingPanel->button(2));
        runFor(0.4 + 1.2);

        auto* next = dynamic_cast<RoomView*>(screen());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->currentSpot, v.spot);
        for (skel::SkeletonAnimation* view : {next->frontPanda, next->sidePanda, next->backPanda}) {
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getPosition(), v.position);
        }
        for (const char* k : kAllKeys) EXPECT_FALSE(key(k)) << k;
        for (const std::string& line : asserts) ADD_FAILURE() << line;
        TearDown();
    }
}

// Numbers outside 1 to 6 open nothing: the hub stays.
TEST_F(ActivityWalk, AnUnknownNumberOpensNothing) {
    eng::Director::getInstance()->runWithScene(sceneFactoryFor("RoomView")());
    runFor(0.5);
    auto* hub = dynamic_cast<RoomView*>(screen());
    ASSERT_NE(hub, nullptr);
    for (int index : {0, 7, -1}) {
        hub->open_View(eng::Integer::create(index));
        runFor(1.2);
        EXPECT_EQ(screen(), hub) << index;
        EXPECT_FALSE(hub->hasOpenedActivity()) << index;
    }
}

}  // namespace
