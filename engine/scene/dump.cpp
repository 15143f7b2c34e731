#include "engine/scene/dump.h"

#include <charconv>

#include "engine/base/trace.h"
#include "engine/scene/node.h"

namespace eng {
namespace {

void appendNumber(std::string& out, float v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void appendPair(std::string& out, const char* key, float a, float b) {
    out += ",\"";
    out += key;
    out += "\":[";
    appendNumber(out, a);
    out += ',';
    appendNumber(out, b);
    out += ']';
}

void dumpNode(const Node* n, std::string& out) {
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
    out += ",\"children\":[";
    bool first = true;
    for (const Node* c : n->getChildren()) {
        if (!first) out += ',';
        first = false;
        dumpNode(c, out);
    }
    out += "]}";
}

}  // namespace

std::string dumpSceneGraph(const Node* root) {
    if (!root) return "null";
    std::string out;
    dumpNode(root, out);
    return out;
}

}  // namespace eng
