#include "platform/scene_table.h"

#include "activities/drink/drink_view.h"
#include "hub/room_view.h"
#include "screens/activity_frame.h"
#include "screens/main_screen.h"
#include "screens/splash_activity.h"
#include "screens/stand_in.h"

namespace {

struct SceneRow {
    const char* className;
    SceneFactory factory;
};

// A stand-in row for a screen whose issue is still open.
SceneFactory standIn(const char* className) {
    return [className] { return StandIn::scene(className); };
}

const std::vector<SceneRow>& table() {
    static const std::vector<SceneRow> rows = {
        {"SplashActivity", SplashActivity::scene},
        {"MainScreen", MainScreen::scene},
        {"RoomView", RoomView::scene},
        {"BathroomView", standIn("BathroomView")},
        {"DrinkView", DrinkView::scene},
        {"GoodView", standIn("GoodView")},
        {"OutDoorView", standIn("OutDoorView")},
        {"StairView", standIn("StairView")},
        {"TableView", standIn("TableView")},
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
    StandIn::setHome("RoomView", sceneFactoryFor("RoomView"));
    RoomView::setSceneLookup(sceneFactoryFor);
    ActivityFrame::setHouseScene(sceneFactoryFor("RoomView"));
}
