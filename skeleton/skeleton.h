// A skeleton instance: one pose (bones, slots, draw order, skin) over shared skeleton data.
// Each node owns one; many instances may share one SkeletonData.
#pragma once

#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "skeleton/skeleton_data.h"

namespace skel {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // Local pose.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: x' = a*x + b*y + worldX, y' = c*x + d*y + worldY (skeleton space).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    void setToSetupPose();
};

struct Slot {
    const SlotData* data = nullptr;
    eng::Color4F color;       // its alpha may be set by the game at any time (0..1)
    eng::Color4F darkColor{0, 0, 0, 1};
    const Attachment* attachment = nullptr;
    std::vector<float> deform;  // empty: the attachment's own vertices
    void setToSetupPose(const class Skeleton& sk);
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);

    const SkeletonData& getData() const { return *data_; }
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;  // slot indices, back to front
    eng::Color4F color;

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // By name; false (and the skin unchanged) when the data has no such skin. Attachments of
    // the old skin are swapped for the new skin's of the same name; without an old skin every
    // slot takes its setup attachment from the new one.
    bool setSkin(std::string_view name);
    void setSkin(const Skin* skin);
    const Skin* getSkin() const { return skin_; }

    // From the current skin, then the default skin; null when neither has it.
    const Attachment* getAttachment(int slot, std::string_view name) const;
    Slot* findSlot(std::string_view name);
    Bone* findBone(std::string_view name);

    // World vertices (skeleton space) of a region (4 corners) or a vertex attachment on `slot`;
    // returns the number of floats written (2 per vertex). `out` is resized as needed.
    size_t computeWorldVertices(const Slot& slot, std::vector<float>& out) const;
    // The box of every region and mesh attachment of the current pose; false when none.
    bool getBounds(eng::Rect& out) const;

private:
    const SkeletonData* data_;
    const Skin* skin_ = nullptr;
};

}  // namespace skel
