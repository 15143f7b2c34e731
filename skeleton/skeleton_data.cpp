#include "skeleton/skeleton_data.h"

#include "skeleton/animation.h"

namespace skel {

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() = default;

std::shared_ptr<const SkeletonData> SkeletonData::empty() {
    static const std::shared_ptr<const SkeletonData> e = std::make_shared<SkeletonData>();
    return e;
}

void SkeletonData::index() {
    boneIndex_.clear();
    slotIndex_.clear();
    animationIndex_.clear();
    // First of equal names wins, as a walk in stored order would find it.
    for (size_t i = 0; i < bones.size(); ++i) boneIndex_.emplace(bones[i].name, int(i));
    for (size_t i = 0; i < slots.size(); ++i) slotIndex_.emplace(slots[i].name, int(i));
    for (size_t i = 0; i < animations.size(); ++i) animationIndex_.emplace(animations[i]->getName(), int(i));
}

int SkeletonData::findBone(std::string_view n) const {
    auto it = boneIndex_.find(n);
    return it == boneIndex_.end() ? -1 : it->second;
}

int SkeletonData::findSlot(std::string_view n) const {
    auto it = slotIndex_.find(n);
    return it == slotIndex_.end() ? -1 : it->second;
}

const Skin* SkeletonData::findSkin(std::string_view n) const {
    for (auto& s : skins)
        if (s->name == n) return s.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view n) const {
    auto it = animationIndex_.find(n);
    return it == animationIndex_.end() ? nullptr : animations[it->second].get();
}

int SkeletonData::findEvent(std::string_view n) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == n) return int(i);
    return -1;
}

}  // namespace skel
