// Moving between screens: the one scene wrapper every screen's static `scene` uses, and the
// way home to the house hub that the activities' back key, the panel's house button and the
// title's PLAY all take.
#pragma once

#include <string>

#include "app/application.h"

namespace eng {
class Layer;
class Scene;
}  // namespace eng

// A new scene holding `layer`; null when the layer could not be made.
eng::Scene* sceneWith(eng::Layer* layer);

// The house hub: the class name its layer carries and its scene factory. The scene table
// installs RoomView::scene; it is the one way to say which hub every way home leads to.
void setHouseHub(std::string className, SceneFactory factory);
const std::string& houseHubClassName();
// Replaces the running scene with a new hub through a round fade (1.0 s from the activities,
// 1.5 s from the title screen); false (and nothing replaced) when no hub could be made.
bool fadeToHouseHub(float seconds = 1.0f);
