/*
 * Answers questions about the live scene graph without changing it. settledScene is the gate:
 * while a transition runs it gives null, and screenLayer and screenName then come back empty too.
 * Boxes go through toWorld into screen space, and touchables walks a subtree with them to list
 * what a finger could hit. Nodes are returned as plain pointers into the graph, with no hold taken
 * on them.
 */
#include "play/game_view.h"

#include <algorithm>
#include <cstring>

#include "engine/input/menu.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace play {

eng::Scene* settledScene() {
    eng::Director* director = eng::Director::getInstance();
    if (director->isTransitioning()) return nullptr;
    return director->getRunningScene();
}

eng::Node* screenLayer() {
    eng::Scene* scene = settledScene();
    if (!scene) return nullptr;
    for (eng::Node* c : scene->getChildren())
        if (c->asLayer()) return c;
    return nullptr;
}

std::string screenName() {
    eng::Scene* scene = settledScene();
    return scene ? scene->getScreenName() : std::string();
}

// A deep match in an earlier branch wins over a shallow one in a later branch. An empty name
// matches the first unnamed node.
eng::Node* findNode(eng::Node* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (eng::Node* c : root->getChildren())
        if (eng::Node* found = findNode(c, name)) return found;
    return nullptr;
}

eng::Node* findClass(eng::Node* root, std::string_view className) {
    if (!root) return nullptr;
    if (className == root->getClassName()) return root;
    for (eng::Node* c : root->getChildren())
        if (eng::Node* found = findClass(c, className)) return found;
    return nullptr;
}

bool isShown(const eng::Node* node) {
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible() || n->getScaleX() == 0 || n->getScaleY() == 0) return false;
    }
    // A null node skips the loop and counts as not shown.
    return node != nullptr;
}

// A bounding box is already in the parent's space, so the parent converts it; the node's own
// transform would be applied twice. Without a parent the point stays as it is.
eng::Vec2 toWorld(const eng::Node* node, eng::Vec2 parentPoint) {
    const eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToWorldSpace(parentPoint) : parentPoint;
}

eng::Rect worldBox(const eng::Node* node) {
    if (!node) return {};
    const eng::Rect b = node->getBoundingBox();
    // All four corners are needed once an ancestor is rotated. A 10 x 10 box turned by 45 degrees
    // spans about 14.1 each way, while two opposite corners alone could give a width of 0.
    const eng::Vec2 corners[4] = {toWorld(node, {b.getMinX(), b.getMinY()}), toWorld(node, {b.getMaxX(), b.getMinY()}),
                                  toWorld(node, {b.getMinX(), b.getMaxY()}), toWorld(node, {b.getMaxX(), b.getMaxY()})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const eng::Vec2& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

eng::Vec2 centre(const eng::Rect& r) { return {r.getMidX(), r.getMidY()}; }

bool onScreen(eng::Vec2 p, float margin) {
    return p.x >= margin && p.x <= 1024 - margin && p.y >= margin && p.y <= 768 - margin;
}

namespace {

// A hidden node ends the walk for its whole subtree, but one that is merely too big or unnamed
// still has its children looked at.
void collect(eng::Node* n, std::vector<Touchable>& out) {
    if (!n->isVisible() || n->getScaleX() == 0 || n->getScaleY() == 0) return;
    const bool button = dynamic_cast<eng::MenuItem*>(n) != nullptr;
    if (button || !n->getName().empty()) {
        const eng::Rect box = worldBox(n);
        // Whole-screen backgrounds and layers say nothing about where to press.
        const bool small = box.size.width > 4 && box.size.height > 4 && box.size.width * box.size.height < 0.5f * 1024 * 768;
        // Only the centre must be on screen. The area limit is 393216: 700 x 500 passes, 800 x 500
        // does not.
        if (small && onScreen(centre(box))) out.push_back({box, button});
    }
    for (eng::Node* c : n->getChildren()) collect(c, out);
}

}  // namespace

std::vector<Touchable> touchables(eng::Node* root) {
    std::vector<Touchable> out;
    if (root) collect(root, out);
    return out;
}

}  // namespace play
