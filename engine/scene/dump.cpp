/*
 * Writes a node and its descendants as JSON, depth first, by appending to one string.
 * dumpSceneGraph picks the starting transform; dumpNode writes a node's own values, then calls
 * itself for each child with the node's transform to world space. The order of the appends is the
 * order of the keys.
 */
#include "engine/scene/dump.h"

#include <charconv>

#include "engine/base/trace.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"

namespace eng {
namespace {

void appendNumber(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    // Without a precision, std::to_chars gives the fewest digits that read back as the same float:
    // 0.1f becomes 0.1. Even -1.17549435e-38 fits easily, so res.ec is not checked.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Starts with a comma, so another member must come before it; key is written unescaped.
void appendPair(std::string& out, const char* key, float a, float b) {
    out += ",\"";
    out += key;
    out += "\":[";
    appendNumber(out, a);
    out += ',';
    appendNumber(out, b);
    out += ']';
}

// parentToWorld carries the ancestors' transforms down the walk, so every box is in design
// coordinates without recomputing the chain for each node.
void dumpNode(const Node* n, const AffineTransform& parentToWorld, std::string& out) {
    out += "{\"name\":";
    out += trace::toJson(trace::Value(n->getName()));
    out += ",\"class\":";
    out += trace::toJson(trace::Value(std::string(n->getClassName())));
    out += ",\"tag\":" + std::to_string(n->getTag());
    out += ",\"z\":" + std::to_string(n->getLocalZOrder());
    appendPair(out, "pos", n->getPositionX(), n->getPositionY());
    appendPair(out, "scale", n->getScaleX(), n->getScaleY());
    appendPair(out, "rotation", n->getRotationSkewX(), n->getRotationSkewY());
    out += ",\"opacity\":" + std::to_string(n->getOpacity());
    out += n->isVisible() ? ",\"visible\":true" : ",\"visible\":false";
    out += ",\"actions\":" + std::to_string(n->getNumberOfRunningActions());
    // The bounding box is already in the parent's space, so applying toWorld here would count the
    // node's own transform twice.
    const Rect box = parentToWorld.applyToRect(n->getBoundingBox());
    out += ",\"box\":[";
    appendNumber(out, box.getMinX());
    out += ',';
    appendNumber(out, box.getMinY());
    out += ',';
    appendNumber(out, box.getMaxX());
    out += ',';
    appendNumber(out, box.getMaxY());
    out += ']';
    if (const auto* sprite = dynamic_cast<const Sprite*>(n)) {
        out += ",\"texture\":";
        const Texture2D* tex = sprite->getTexture();
        out += tex ? trace::toJson(trace::Value(tex->getName())) : std::string("null");
    }
    const AffineTransform toWorld = parentToWorld * n->getNodeToParentTransform();
    out += ",\"children\":[";
    bool first = true;
    for (const Node* c : n->getChildren()) {
        if (!first) out += ',';
        first = false;
        dumpNode(c, toWorld, out);
    }
    out += "]}";
}

}  // namespace

std::string dumpSceneGraph(const Node* root) {
    if (!root) return "null";
    std::string out;
    const Node* parent = root->getParent();
    // A root inside a larger tree still gets its ancestors' transforms, so its box matches a dump
    // of the whole scene.
    dumpNode(root, parent ? parent->getNodeToWorldTransform() : AffineTransform(), out);
    return out;
}

}  // namespace eng
