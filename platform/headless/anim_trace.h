// --trace-anim: an "anim" line whenever the current animation of a skeleton node's track
// changes. The runner looks at every skeleton node of the running scene after each frame, so
// the screens keep their own animation listeners to themselves.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Node;
}

namespace platform {

class AnimTrace {
public:
    // Compares every skeleton node under `root` with the previous frame and traces changes.
    void afterFrame(const eng::Node* root);

private:
    void visit(const eng::Node* node, std::unordered_map<const eng::Node*, std::vector<std::string>>& now);
    // By node (compared only, never dereferenced): the animation name of each track.
    std::unordered_map<const eng::Node*, std::vector<std::string>> seen_;
};

}  // namespace platform
