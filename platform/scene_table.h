// Every full screen of the game by class name: what --scene starts at, and the house hub the
// stand-ins lead back to. One table (scene_table.cpp); each screen's issue adds or replaces
// its row.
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
// Wires the table into the screens that navigate by it (the stand-ins' way home).
void installSceneTable();
