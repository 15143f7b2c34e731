/*
 * Walks the scene's node tree after a frame and emits an "anim" trace line for a skeleton track
 * whose animation name differs from the one stored a frame earlier, then stores the new names for
 * the next comparison.
 */
#include "platform/headless/anim_trace.h"

#include "engine/base/trace.h"
#include "skeleton/skeleton_animation.h"

namespace platform {

void AnimTrace::afterFrame(const eng::Node* root) {
    std::unordered_map<const eng::Node*, std::vector<std::string>> now;
    if (root) visit(root, now);
    // Replacing the whole map forgets nodes that left the tree; a null root empties it.
    seen_ = std::move(now);
}

void AnimTrace::visit(const eng::Node* node, std::unordered_map<const eng::Node*, std::vector<std::string>>& now) {
    if (const auto* skeleton = dynamic_cast<const skel::SkeletonAnimation*>(node)) {
        auto* s = const_cast<skel::SkeletonAnimation*>(skeleton);
        std::vector<std::string> names(static_cast<size_t>(s->getState().getTrackCount()));
        const auto before = seen_.find(node);
        for (size_t track = 0; track < names.size(); ++track) {
            const skel::TrackEntry* entry = s->getCurrent(static_cast<int>(track));
            if (entry && entry->getAnimation()) names[track] = entry->getAnimation()->getName();
            const bool known = before != seen_.end() && track < before->second.size();
            // An idle track is stored as an empty name without a line, so "walk", nothing, "walk"
            // traces twice, but restarting "walk" between two frames traces nothing.
            if (names[track].empty() || (known && before->second[track] == names[track])) continue;
            eng::trace::emit("anim", {{"node", node->getName().empty() ? std::string(node->getClassName()) : node->getName()},
                                      {"track", static_cast<int>(track)},
                                      {"name", names[track]}});
        }
        now[node] = std::move(names);
    }
    for (const eng::Node* child : node->getChildren()) visit(child, now);
}

}  // namespace platform
