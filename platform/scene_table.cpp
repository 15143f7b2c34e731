#include "platform/scene_table.h"

#include "activities/bathroom/bathroom_view.h"
#include "activities/door/out_door_view.h"
#include "activities/drink/drink_view.h"
#include "activities/food/good_view.h"
#include "activities/stairs/stair_view.h"
#include "activities/table/table_view.h"
#include "hub/room_view.h"
#include "screens/activity_frame.h"
#include "screens/main_screen.h"
#include "screens/navigation.h"
#include "screens/splash_activity.h"

namespace {

struct SceneRow {
    const char* className;
    SceneFactory factory;
};

const std::vector<SceneRow>& table() {
    static const std::vector<SceneRow> rows = {
        {"SplashActivity", SplashActivity::scene},
        {"MainScreen", MainScreen::scene},
        {"RoomView", RoomView::scene},
        {"BathroomView", BathroomView::scene},
        {"DrinkView", DrinkView::scene},
        {"GoodView", GoodView::scene},
        {"OutDoorView", OutDoorView::scene},
        {"StairView", StairView::scene},
        {"TableView", TableView::scene},
    };
    return rows;
}

}  // namespace

SceneFactory sceneFactoryFor(const std::string& className) {
    for (const SceneRow& row : table()) {
        if (className == row.className) return row.factory;
    }
    return {};
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const SceneRow& row : table()) names.emplace_back(row.className);
    return names;
}

SceneFactory firstSceneFactory(const std::string& className) {
    return sceneFactoryFor(className.empty() ? "SplashActivity" : className);
}

void installSceneTable() {
    setHouseHub("RoomView", sceneFactoryFor("RoomView"));
    RoomView::setSceneLookup(sceneFactoryFor);
}
