// A skeleton instance: one pose (bones, slots, draw order, skin, constraints) over shared
// skeleton data. Each node owns one; many instances may share one SkeletonData.
//
// updateWorldTransform walks an update order built from the data (updateCache): each bone
// after its parent, each constraint after the bones it reads, and the bones below a
// constraint again after it. Constraints never change a bone's local values; they write its
// world transform (and its "applied" values, which later constraints read).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "skeleton/skeleton_data.h"

namespace skel {

class Skeleton;

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // Local pose.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The values the world transform was last computed from (constraints read these).
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = true;
    // World transform: x' = a*x + b*y + worldX, y' = c*x + d*y + worldY (skeleton space).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true;  // false: required by a skin that is not set
    bool sorted = false;
    void setToSetupPose();
};

struct Slot {
    const SlotData* data = nullptr;
    eng::Color4F color;       // its alpha may be set by the game at any time (0..1)
    eng::Color4F darkColor{0, 0, 0, 1};
    const Attachment* attachment = nullptr;
    std::vector<float> deform;  // empty: the attachment's own vertices
    int attachmentState = 0;    // the animation state's bookkeeping of who set the attachment
    // The animation state's last look-up by name for this slot: a key names the same
    // attachment frame after frame, and the look-up depends only on the skin and the name.
    const std::string* lookedUpName = nullptr;
    const Skin* lookedUpSkin = nullptr;
    const Attachment* lookedUp = nullptr;
    void setToSetupPose(const class Skeleton& sk);
    // Clears the deform when the attachment changes (a deform belongs to its attachment).
    void setAttachment(const Attachment* a) {
        if (a == attachment) return;
        attachment = a;
        deform.clear();
    }
};

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false, active = true;
};

struct TransformConstraint {
    const TransformConstraintData* data = nullptr;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    bool active = true;
};

struct PathConstraint {
    const PathConstraintData* data = nullptr;
    float position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
    bool active = true;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *data_; }
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;  // slot indices, back to front
    std::vector<IkConstraint> ikConstraints;
    std::vector<TransformConstraint> transformConstraints;
    std::vector<PathConstraint> pathConstraints;
    eng::Color4F color;
    // The whole skeleton's place and scale (a negative scale flips it).
    float skeletonX = 0, skeletonY = 0, skeletonScaleX = 1, skeletonScaleY = 1;

    // Rebuilds the update order; the constructor and setSkin call it.
    void updateCache();
    // The update order by name, space separated (bones and constraints), for tests and logs.
    std::string updateOrder() const;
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
    // The first `count` floats of the same for a vertex attachment, written at out[offset].
    void computeWorldVertices(const Slot& slot, const VertexAttachment& va, size_t count, float* out) const;
    // The box of every region and mesh attachment of the current pose; false when none.
    bool getBounds(eng::Rect& out) const;

    // A bone's world transform from the given local values (which become its applied ones).
    void updateBone(Bone& bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                    float shearY);
    void updateBone(Bone& bone) {
        updateBone(bone, bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY, bone.shearX, bone.shearY);
    }
    // Local values that give the bone's current world transform (after a constraint wrote it).
    void updateAppliedTransform(Bone& bone);

private:
    enum class Step : uint8_t { Bone, Ik, Transform, Path };
    struct CacheItem {
        Step step;
        int index;
    };
    void sortBone(int bone);
    void sortReset(int bone);
    void sortIk(int i);
    void sortTransform(int i);
    void sortPath(int i);
    void sortPathAttachment(const Attachment* a, int slotBone);
    void sortPathSkin(const Skin& skin, int slot, int slotBone);
    void applyIk(IkConstraint& c);
    void applyTransform(TransformConstraint& c);
    void applyPath(PathConstraint& c);

    const SkeletonData* data_;
    const Skin* skin_ = nullptr;
    std::vector<CacheItem> cache_;
    std::vector<int> resetCache_;
    std::vector<std::vector<int>> children_;
    // Path constraint scratch, kept between frames.
    std::vector<float> spaces_, lengths_, positions_, world_, curves_, segments_;
};

}  // namespace skel
