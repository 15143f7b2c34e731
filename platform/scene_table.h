// Every full screen of the game by class name: what --scene starts at, where the hub's routes
// and the title's PLAY lead, and the house hub every way home ends at. One table
// (scene_table.cpp); a new screen adds its row.
#pragma once

#include <string>
#include <vector>

#include "app/application.h"

// The factory of a class ("MainScreen", "RoomView", ...); empty when the name is unknown.
SceneFactory sceneFactoryFor(const std::string& className);
// The names the table knows, in table order (for error messages and --help).
std::vector<std::string> sceneNames();
// The first scene of a launch: the splash when `className` is empty, else that screen.
SceneFactory firstSceneFactory(const std::string& className);
// Wires the table into the screens that navigate by it (the house hub, the hub's routes).
void installSceneTable();
