/*
 * Keeps one table from screen class name to the factory that makes its scene. Lookups, the name
 * list and the choice of a launch's first scene read the same rows, so a listed name is one that
 * can be looked up. installSceneTable passes the hub's factory and the lookup itself on to the
 * code that navigates.
 */
#include "platform/scene_table.h"

#include "activities/bathroom/bathroom_view.h"
#include "activities/door/out_door_view.h"
#include "activities/drink/drink_view.h"
#include "activities/food/good_view.h"
#include "activities/stairs/stair_view.h"
#include "activities/table/table_view.h"
#include "hub/room_view.h"
#include "screens/activity_table.h"
#include "screens/main_screen.h"
#include "screens/navigation.h"
#include "screens/splash_activity.h"

namespace {

struct SceneRow {
    const char* className;
    SceneFactory factory;
};

// An activity's row takes its class name from the activity table, the name the activity's
// layer reports and the hub opens it by.
SceneRow activity(ActivityId id, SceneFactory factory) {
    return {activityProfile(id).className, std::move(factory)};
}

// Built on the first call, so the rows do not depend on the order in which statics of different
// files are set up. A row holds a bare pointer to its name, so that text must outlive the table.
const std::vector<SceneRow>& table() {
    static const std::vector<SceneRow> rows = {
        {"SplashActivity", SplashActivity::scene},
        {"MainScreen", MainScreen::scene},
        {"RoomView", RoomView::scene},
        activity(ActivityId::Bathroom, BathroomView::scene),
        activity(ActivityId::Drink, DrinkView::scene),
        activity(ActivityId::Food, GoodView::scene),
        activity(ActivityId::OutDoor, OutDoorView::scene),
        activity(ActivityId::Stair, StairView::scene),
        activity(ActivityId::Table, TableView::scene),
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
    // An unknown name does not fall back to the splash: it gives the empty factory, which the
    // caller must test for.
    return sceneFactoryFor(className.empty() ? "SplashActivity" : className);
}

void installSceneTable() {
    setHouseHub("RoomView", sceneFactoryFor("RoomView"));
    RoomView::setSceneLookup(sceneFactoryFor);
}
