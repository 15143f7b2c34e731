// Reading the running game the way a test does: the running scene, nodes by name, their boxes
// on screen, public getters. Nothing here reaches into a screen's own fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace play {

// The running scene, or null before the first one; null too while a fade runs (nothing can
// be touched then).
eng::Scene* settledScene();
// The class of the settled scene's screen ("RoomView", "DrinkView"), or "" while none.
std::string screenName();
// The screen layer of the settled scene (its first child that is a layer), or null.
eng::Node* screenLayer();

// The first node of that name under `root` (depth first, `root` included), or null.
eng::Node* findNode(eng::Node* root, std::string_view name);
// The first node of that class under `root`, or null.
eng::Node* findClass(eng::Node* root, std::string_view className);
// Visible itself and through every ancestor, with no scale of 0 on the way.
bool isShown(const eng::Node* node);
// The node's box in design coordinates (its parent's box transformed to the screen).
eng::Rect worldBox(const eng::Node* node);
// A point of the node's parent space, on the screen.
eng::Vec2 toWorld(const eng::Node* node, eng::Vec2 parentPoint);
eng::Vec2 centre(const eng::Rect& r);
// Whether a design point lies on the 1024 x 768 screen, `margin` units inside its edges.
bool onScreen(eng::Vec2 p, float margin = 0);

// What a finger could press on screen now: the shown menu items and the shown named nodes
// with a box, front-most last as the scene draws them.
struct Touchable {
    eng::Rect box;
    bool button = false;  // a menu item
};
std::vector<Touchable> touchables(eng::Node* root);

}  // namespace play
