// Skeleton data: everything a skeleton file describes, read once and shared read-only by every
// skeleton instance (pose) made from it. Plain structures; the reader fills them, the pose and
// the animation state only read them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "skeleton/atlas.h"

namespace skel {

class Animation;

// Names to indices, for lookups that screens make many times a frame (the hub queues thousands
// of animations by name at once): open addressing over a power-of-two table, a hash built from
// a few whole words of the name, and a word-wise compare, as skeleton names are short. The
// names must stay where they are while the index is in use.
class NameIndex {
public:
    // Indexes names[0..count) as given by nameOf(i); the first of equal names wins, as a walk
    // in stored order would find it.
    template <class NameOf>
    void build(size_t count, NameOf nameOf) {
        size_t size = 8;
        while (size < count * 2) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (size_t i = 0; i < count; ++i) insert(nameOf(i), static_cast<int>(i));
    }
    // -1 when missing.
    int find(std::string_view name) const;

private:
    struct Slot {
        const char* data = nullptr;
        uint32_t size = 0, hash = 0;
        int index = -1;  // -1: empty
    };
    void insert(std::string_view name, int index);
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

// How a bone takes its parent's transform ("transform" in the file).
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index, always lower than this bone's; -1 for a root
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    eng::Color4F color;
    bool hasDarkColor = false;
    eng::Color4F darkColor{0, 0, 0, 1};
    std::string attachmentName;  // setup attachment; empty: none
    SlotBlend blend = SlotBlend::Normal;
};

enum class AttachmentType { Region, Mesh, BoundingBox, Path, Point, Clipping };

struct Attachment {
    explicit Attachment(AttachmentType t) : type(t) {}
    virtual ~Attachment() = default;
    AttachmentType type;
    std::string name;
};

// Vertices of meshes, bounding boxes, paths and clipping polygons. Unweighted: x,y pairs in
// the slot bone's space. Weighted: for each vertex, a count n and n (bone, x, y, weight)
// entries, flattened into `bones` (n, b1, b2, ...) and `weights` (x, y, w per entry).
struct VertexAttachment : Attachment {
    using Attachment::Attachment;
    int id = 0;                      // tells deform keys of two attachments of one slot apart
    int worldVerticesLength = 0;     // 2 * vertex count
    std::vector<int> bones;          // empty: unweighted
    std::vector<float> vertices;     // unweighted x,y pairs or weighted x,y,w triples
    // The attachment whose deform keys this one follows (itself, or a linked mesh's parent).
    const VertexAttachment* deformAttachment = this;
    bool isWeighted() const { return !bones.empty(); }
};

struct RegionAttachment : Attachment {
    RegionAttachment() : Attachment(AttachmentType::Region) {}
    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    eng::Color4F color;
    const AtlasRegion* region = nullptr;
    const Atlas* atlas = nullptr;
    // Corners in the bone's space (BL, BR, TR, TL as x,y) and their texture coordinates.
    float offset[8] = {};
    float uvs[8] = {};
};

struct MeshAttachment : VertexAttachment {
    MeshAttachment() : VertexAttachment(AttachmentType::Mesh) {}
    std::string path;
    eng::Color4F color;
    const AtlasRegion* region = nullptr;
    const Atlas* atlas = nullptr;
    std::vector<float> regionUVs;   // as in the file: 0..1 over the original image
    std::vector<float> uvs;         // on the page
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    std::vector<int> edges;
    float width = 0, height = 0;
    // A linked mesh shares its parent's geometry; resolved after every skin is read.
    const MeshAttachment* parentMesh = nullptr;
};

struct BoundingBoxAttachment : VertexAttachment {
    BoundingBoxAttachment() : VertexAttachment(AttachmentType::BoundingBox) {}
    eng::Color4F color;
};

struct PathAttachment : VertexAttachment {
    PathAttachment() : VertexAttachment(AttachmentType::Path) {}
    bool closed = false, constantSpeed = true;
    std::vector<float> lengths;
};

struct PointAttachment : Attachment {
    PointAttachment() : Attachment(AttachmentType::Point) {}
    float x = 0, y = 0, rotation = 0;
};

struct ClippingAttachment : VertexAttachment {
    ClippingAttachment() : VertexAttachment(AttachmentType::Clipping) {}
    int endSlot = -1;  // -1: clips to the end of the draw order
    eng::Color4F color;
};

class Skin {
public:
    explicit Skin(std::string n) : name(std::move(n)) {}
    std::string name;

    void setAttachment(int slot, const std::string& key, std::unique_ptr<Attachment> a) {
        attachments_[{slot, key}] = std::move(a);
    }
    const Attachment* getAttachment(int slot, std::string_view key) const {
        auto it = attachments_.find(std::pair<int, std::string_view>(slot, key));
        return it == attachments_.end() ? nullptr : it->second.get();
    }
    // Every (slot, key) -> attachment entry, ordered by slot.
    const auto& entries() const { return attachments_; }
    std::vector<std::string> bones, ik, transform, path;  // 3.8: what the skin requires
    // The same as indices into the data's bones and constraint lists (names not found left out).
    std::vector<int> requiredBones, requiredIk, requiredTransform, requiredPath;

private:
    struct Less {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.first != b.first ? a.first < b.first : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>, Less> attachments_;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue, audioPath;
    float volume = 1, balance = 0;
};

// Constraints, applied by the pose in `order`. A constraint whose bones or target the file
// lacks never gets here (the reader skips it), so every index below is valid.
struct IkConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = -1;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false, uniform = false;
};

struct TransformConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = -1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    bool local = false, relative = false;
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent };
enum class RotateMode { Tangent, Chain, ChainScale };

struct PathConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = -1;  // slot
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    // Data with no bones, slots, skins or animations: what a node gets when its files fail.
    static std::shared_ptr<const SkeletonData> empty();

    std::string name, hash, version, imagesPath, audioPath;
    float x = 0, y = 0, width = 0, height = 0, fps = 30;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;  // the default skin first when the file has one
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;  // in stored order
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    // The atlas the attachments draw from; kept alive as long as the data.
    std::shared_ptr<const Atlas> atlas;

    int findBone(std::string_view n) const;  // -1 when missing
    int findSlot(std::string_view n) const;
    const Skin* findSkin(std::string_view n) const;
    const Animation* findAnimation(std::string_view n) const;
    int findEvent(std::string_view n) const;

    // Builds the name lookups; the reader calls it once everything is in place.
    void index();

private:
    NameIndex boneIndex_, slotIndex_, animationIndex_;
};

}  // namespace skel
