/*
 * Lets screens fade to the house hub without knowing its class: a single shared record holds the
 * hub's name and factory, and setHouseHub must fill it before fadeToHouseHub can succeed.
 */
#include "screens/navigation.h"

#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

namespace {

struct HouseHub {
    std::string className = "RoomView";
    SceneFactory factory;  // none until the scene table installs the hub
};

HouseHub& houseHub() {
    static HouseHub hub;
    return hub;
}

}  // namespace

eng::Scene* sceneWith(eng::Layer* layer) {
    // A failed create passes through as a null scene.
    if (!layer) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

void setHouseHub(std::string className, SceneFactory factory) {
    houseHub() = HouseHub{std::move(className), std::move(factory)};
}

const std::string& houseHubClassName() { return houseHub().className; }

bool fadeToHouseHub(float seconds) {
    const SceneFactory& factory = houseHub().factory;
    eng::Scene* next = factory ? factory() : nullptr;
    // Without a factory or a scene, the current scene stays.
    if (!next) return false;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(seconds, next));
    return true;
}
