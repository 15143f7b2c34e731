/*
 * Turns shared skeleton data into a posable instance and computes its world-space pose and
 * geometry. Bones, slots and constraints hold mutable copies of setup values beside pointers into
 * the data. One pass sorts bones and constraints into a flat list of steps, and
 * updateWorldTransform replays that list, so the list must be rebuilt whenever the skin changes
 * which items are active. Local values are edited first, then world transforms are updated, and
 * after that vertices and bounds can be read. The chosen skin decides both attachment lookup and
 * which skin-dependent bones and constraints take part.
 */
#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skel {

// Restores local values; the world matrix stays as it was until the next updateWorldTransform.
void Bone::setToSetupPose() {
    x = data->x; y = data->y; rotation = data->rotation;
    scaleX = data->scaleX; scaleY = data->scaleY;
    shearX = data->shearX; shearY = data->shearY;
}

// The skeleton is passed in because the attachment name is resolved through its current skin, so
// the same setup pose can give different attachments under different skins.
void Slot::setToSetupPose(const Skeleton& sk) {
    color = data->color;
    darkColor = data->darkColor;
    attachment = data->attachmentName.empty() ? nullptr : sk.getAttachment(data->index, data->attachmentName);
    deform.clear();
}

// Keeps pointers into data rather than copying it, so data must outlive the skeleton and its
// vectors must not reallocate meanwhile.
Skeleton::Skeleton(const SkeletonData& data) : data_(&data) {
    bones.resize(data.bones.size());
    children_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent;
        // A negative parent marks a root, which is entered in no child list.
        if (bones[i].parent >= 0) children_[size_t(bones[i].parent)].push_back(int(i));
    }
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].data = &data.slots[i];
    drawOrder.resize(slots.size());
    ikConstraints.resize(data.ikConstraints.size());
    for (size_t i = 0; i < ikConstraints.size(); ++i) ikConstraints[i].data = &data.ikConstraints[i];
    transformConstraints.resize(data.transformConstraints.size());
    for (size_t i = 0; i < transformConstraints.size(); ++i) transformConstraints[i].data = &data.transformConstraints[i];
    pathConstraints.resize(data.pathConstraints.size());
    for (size_t i = 0; i < pathConstraints.size(); ++i) pathConstraints[i].data = &data.pathConstraints[i];
    // The step list has to exist before updateWorldTransform, which does nothing but replay it.
    updateCache();
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones) b.setToSetupPose();
    // Constraint settings are restored along with the bones, so resetting just the slots leaves
    // mixes and positions as they are.
    for (auto& c : ikConstraints) {
        c.mix = c.data->mix;
        c.softness = c.data->softness;
        c.bendDirection = c.data->bendDirection;
        c.compress = c.data->compress;
        c.stretch = c.data->stretch;
    }
    for (auto& c : transformConstraints) {
        c.rotateMix = c.data->rotateMix;
        c.translateMix = c.data->translateMix;
        c.scaleMix = c.data->scaleMix;
        c.shearMix = c.data->shearMix;
    }
    for (auto& c : pathConstraints) {
        c.position = c.data->position;
        c.spacing = c.data->spacing;
        c.rotateMix = c.data->rotateMix;
        c.translateMix = c.data->translateMix;
    }
}

void Skeleton::setSlotsToSetupPose() {
    // Setup draw order is slot index order: with three slots it becomes 0, 1, 2.
    for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = static_cast<int>(i);
    for (auto& s : slots) s.setToSetupPose(*this);
}

// --- update order ------------------------------------------------------------------------

void Skeleton::sortBone(int i) {
    Bone& bone = bones[size_t(i)];
    // The flag means either that the bone is already in the list or that it is inactive;
    // updateCache sets it up front for inactive bones to keep them out.
    if (bone.sorted) return;
    // Parents go first, because a child's world transform builds on its parent's.
    if (bone.parent >= 0) sortBone(bone.parent);
    bone.sorted = true;
    cache_.push_back({Step::Bone, i});
}

// Clears the sorted flag on the descendants of a bone that a constraint has just moved, so that
// they are listed again after the constraint. The bone itself keeps its flag.
void Skeleton::sortReset(int parent) {
    for (int i : children_[size_t(parent)]) {
        Bone& bone = bones[size_t(i)];
        // An inactive bone must keep its flag set, or a later sortBone would add it to the list.
        if (!bone.active) continue;
        if (bone.sorted) sortReset(i);
        bone.sorted = false;
    }
}

namespace {

bool requiredBySkin(const Skin* skin, const std::vector<int> Skin::*list, int index) {
    if (!skin) return false;
    const std::vector<int>& l = skin->*list;
    return std::find(l.begin(), l.end(), index) != l.end();
}

}  // namespace

// Lists the target and the first bone ahead of the constraint, then releases the descendants. Take
// a chain 0-1-2-3 with IK on 1 and 2 and target 4, a child of 0. The steps become 0, 4, 1, IK, 3,
// while bone 2 goes to resetCache_ instead of getting a step of its own.
void Skeleton::sortIk(int i) {
    IkConstraint& c = ikConstraints[size_t(i)];
    const IkConstraintData& d = *c.data;
    c.active = bones[size_t(d.target)].active &&
               (!d.skinRequired || requiredBySkin(skin_, &Skin::requiredIk, i));
    if (!c.active) return;
    sortBone(d.target);
    int parent = d.bones.front();
    sortBone(parent);
    if (d.bones.size() > 1) {
        int child = d.bones.back();
        // If the child has no earlier bone step, nothing has filled its applied values this frame,
        // so it is queued to have them copied from the local pose.
        bool cached = std::any_of(cache_.begin(), cache_.end(),
                                  [&](const CacheItem& it) { return it.step == Step::Bone && it.index == child; });
        if (!cached) resetCache_.push_back(child);
    }
    cache_.push_back({Step::Ik, i});
    sortReset(parent);
    // sortReset has just cleared this flag when there are two bones. Setting it again stops a
    // later bone step from overwriting the constraint's result.
    bones[size_t(d.bones.back())].sorted = true;
}

void Skeleton::sortTransform(int i) {
    TransformConstraint& c = transformConstraints[size_t(i)];
    const TransformConstraintData& d = *c.data;
    c.active = bones[size_t(d.target)].active &&
               (!d.skinRequired || requiredBySkin(skin_, &Skin::requiredTransform, i));
    if (!c.active) return;
    sortBone(d.target);
    // For a local constraint the parents are listed instead of the constrained bones, and bones
    // without an earlier step are queued for the applied-value copy. Otherwise the bones
    // themselves must be listed first.
    if (d.local) {
        for (int b : d.bones) {
            if (bones[size_t(b)].parent >= 0) sortBone(bones[size_t(b)].parent);
            bool cached = std::any_of(cache_.begin(), cache_.end(),
                                      [&](const CacheItem& it) { return it.step == Step::Bone && it.index == b; });
            if (!cached) resetCache_.push_back(b);
        }
    } else {
        for (int b : d.bones) sortBone(b);
    }
    cache_.push_back({Step::Transform, i});
    for (int b : d.bones) sortReset(b);
    // Done in a second loop because one constrained bone may descend from another, and its flag
    // would be cleared by the resets above.
    for (int b : d.bones) bones[size_t(b)].sorted = true;
}

// Lists the bones that shape a path: the slot's bone when unweighted, otherwise each bone that
// influences a vertex.
void Skeleton::sortPathAttachment(const Attachment* a, int slotBone) {
    if (!a || a->type != AttachmentType::Path) return;
    auto* p = static_cast<const PathAttachment*>(a);
    if (!p->isWeighted()) {
        sortBone(slotBone);
        return;
    }
    const std::vector<int>& wb = p->bones;
    // The array holds runs of a count followed by that many bone indices. For example, 2, 4, 7, 1,
    // 3 sorts bones 4 and 7 for the first vertex and bone 3 for the second.
    for (size_t i = 0; i < wb.size();) {
        size_t n = size_t(wb[i++]);
        for (size_t end = i + n; i < end && i < wb.size(); ++i) sortBone(wb[i]);
    }
}

void Skeleton::sortPathSkin(const Skin& skin, int slot, int slotBone) {
    for (auto& [key, att] : skin.entries())
        if (key.first == slot) sortPathAttachment(att.get(), slotBone);
}

void Skeleton::sortPath(int i) {
    PathConstraint& c = pathConstraints[size_t(i)];
    const PathConstraintData& d = *c.data;
    int slot = d.target, slotBone = slots[size_t(slot)].data->bone;
    c.active = bones[size_t(slotBone)].active &&
               (!d.skinRequired || requiredBySkin(skin_, &Skin::requiredPath, i));
    if (!c.active) return;
    // Paths from the other skins are included too, so switching the slot's attachment to one of
    // them still finds its active bones listed before the constraint. Repeats cost little, since
    // sortBone returns early.
    if (skin_) sortPathSkin(*skin_, slot, slotBone);
    if (data_->defaultSkin && data_->defaultSkin != skin_) sortPathSkin(*data_->defaultSkin, slot, slotBone);
    for (auto& s : data_->skins) sortPathSkin(*s, slot, slotBone);
    sortPathAttachment(slots[size_t(slot)].attachment, slotBone);
    for (int b : d.bones) sortBone(b);
    cache_.push_back({Step::Path, i});
    for (int b : d.bones) sortReset(b);
    for (int b : d.bones) bones[size_t(b)].sorted = true;
}

void Skeleton::updateCache() {
    cache_.clear();
    resetCache_.clear();
    for (Bone& b : bones) {
        // Bones that require a skin start inactive and flagged as sorted; the skin's own list then
        // turns them back on.
        b.sorted = b.data->skinRequired;
        b.active = !b.sorted;
    }
    if (skin_) {
        for (int i : skin_->requiredBones) {
            // Walks up to the root, because an active bone needs its ancestors active as well.
            for (int b = i; b >= 0; b = bones[size_t(b)].parent) {
                bones[size_t(b)].sorted = false;
                bones[size_t(b)].active = true;
            }
        }
    }
    // One constraint per order number, IK before transform before path; an order used twice
    // or beyond the count is never applied, as in the editor's runtime.
    size_t ikN = ikConstraints.size(), tN = transformConstraints.size(), pN = pathConstraints.size();
    // The sort functions write this flag just for constraints they are called on, so one whose
    // order is not reached would otherwise keep a stale value.
    for (auto& c : ikConstraints) c.active = false;
    for (auto& c : transformConstraints) c.active = false;
    for (auto& c : pathConstraints) c.active = false;
    int n = int(ikN + tN + pN);
    for (int order = 0; order < n; ++order) {
        bool done = false;
        for (size_t i = 0; i < ikN && !done; ++i)
            if (ikConstraints[i].data->order == order) { sortIk(int(i)); done = true; }
        for (size_t i = 0; i < tN && !done; ++i)
            if (transformConstraints[i].data->order == order) { sortTransform(int(i)); done = true; }
        for (size_t i = 0; i < pN && !done; ++i)
            if (pathConstraints[i].data->order == order) { sortPath(int(i)); done = true; }
    }
    // Adds the bones no constraint asked for, and those released by sortReset. The latter can
    // appear in the list twice, the second time with the constraint's effect on their ancestors.
    for (size_t i = 0; i < bones.size(); ++i) sortBone(int(i));
}

// Gives the step names separated by spaces, in the order they are applied, which makes the sorting
// easy to inspect.
std::string Skeleton::updateOrder() const {
    std::string out;
    for (const CacheItem& it : cache_) {
        if (!out.empty()) out += ' ';
        switch (it.step) {
        case Step::Bone: out += data_->bones[size_t(it.index)].name; break;
        case Step::Ik: out += data_->ikConstraints[size_t(it.index)].name; break;
        case Step::Transform: out += data_->transformConstraints[size_t(it.index)].name; break;
        case Step::Path: out += data_->pathConstraints[size_t(it.index)].name; break;
        }
    }
    return out;
}

void Skeleton::updateWorldTransform() {
    // Runs before any step, so constraints that read the applied values of these bones start from
    // the current local pose rather than last frame's result.
    for (int i : resetCache_) {
        Bone& b = bones[size_t(i)];
        b.ax = b.x; b.ay = b.y; b.arotation = b.rotation;
        b.ascaleX = b.scaleX; b.ascaleY = b.scaleY;
        b.ashearX = b.shearX; b.ashearY = b.shearY;
        b.appliedValid = true;
    }
    for (const CacheItem& it : cache_) {
        switch (it.step) {
        case Step::Bone: updateBone(bones[size_t(it.index)]); break;
        case Step::Ik: applyIk(ikConstraints[size_t(it.index)]); break;
        case Step::Transform: applyTransform(transformConstraints[size_t(it.index)]); break;
        case Step::Path: applyPath(pathConstraints[size_t(it.index)]); break;
        }
    }
}

// An unknown name returns false and leaves the current skin in place.
bool Skeleton::setSkin(std::string_view name) {
    const Skin* s = data_->findSkin(name);
    if (!s) return false;
    setSkin(s);
    return true;
}

// Swaps attachments by name and rebuilds the step list, but does not update world transforms.
// Passing null drops the skin and leaves slot attachments untouched.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        if (skin_) {
            for (size_t i = 0; i < slots.size(); ++i) {
                const Attachment* cur = slots[i].attachment;
                // The pointer comparison limits the swap to attachments that came from the old
                // skin. One set from elsewhere stays, as does one with no counterpart in the new
                // skin.
                if (cur && skin_->getAttachment(int(i), cur->name) == cur) {
                    if (const Attachment* a = skin->getAttachment(int(i), cur->name)) slots[i].attachment = a;
                }
            }
        } else {
            // With no old skin to compare against, the setup attachment names are used, so a match
            // replaces whatever the slot currently shows.
            for (size_t i = 0; i < slots.size(); ++i) {
                const std::string& n = slots[i].data->attachmentName;
                if (n.empty()) continue;
                if (const Attachment* a = skin->getAttachment(int(i), n)) slots[i].attachment = a;
            }
        }
    }
    skin_ = skin;
    // Activity of bones and constraints depends on skin_, so this must follow the assignment.
    updateCache();
}

// The current skin wins over the default one, which serves as a fallback; null means neither has
// the name.
const Attachment* Skeleton::getAttachment(int slot, std::string_view name) const {
    if (skin_) {
        if (const Attachment* a = skin_->getAttachment(slot, name)) return a;
    }
    return data_->defaultSkin ? data_->defaultSkin->getAttachment(slot, name) : nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) {
    int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots[i];
}

Bone* Skeleton::findBone(std::string_view name) {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones[i];
}

// Returns the number of floats written, two per vertex. When it returns 0 for an empty slot or a
// point, out keeps its old contents, so callers should go by the count and not by out.size().
size_t Skeleton::computeWorldVertices(const Slot& slot, std::vector<float>& out) const {
    const Attachment* att = slot.attachment;
    if (!att) return 0;
    const Bone& bone = bones[slot.data->bone];
    if (att->type == AttachmentType::Region) {
        auto* r = static_cast<const RegionAttachment*>(att);
        out.resize(8);
        for (int i = 0; i < 8; i += 2) {
            float x = r->offset[i], y = r->offset[i + 1];
            // Applies the bone's 2x2 matrix, then its position. With a=0, b=-1, c=1, d=0 and world
            // position (5, 5), the corner (10, 0) lands at (5, 15).
            out[i] = x * bone.a + y * bone.b + bone.worldX;
            out[i + 1] = x * bone.c + y * bone.d + bone.worldY;
        }
        return 8;
    }
    // Must come before the cast below, which assumes an attachment with vertices.
    if (att->type == AttachmentType::Point) return 0;
    auto* va = static_cast<const VertexAttachment*>(att);
    size_t n = static_cast<size_t>(va->worldVerticesLength);
    out.resize(n);
    computeWorldVertices(slot, *va, n, out.data());
    return n;
}

// Covers regions and meshes on active bones, using the world transforms from the last update. If
// no vertex is found it returns false and leaves out unchanged.
bool Skeleton::getBounds(eng::Rect& out) const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    // lowest() is the most negative float; min() would be the smallest positive one and would
    // break bounds lying wholly below zero.
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    std::vector<float> v;
    bool any = false;
    for (int si : drawOrder) {
        const Slot& s = slots[si];
        if (!s.attachment || !bones[size_t(s.data->bone)].active) continue;
        if (s.attachment->type != AttachmentType::Region && s.attachment->type != AttachmentType::Mesh) continue;
        size_t n = computeWorldVertices(s, v);
        for (size_t i = 0; i + 1 < n; i += 2) {
            minX = std::min(minX, v[i]); maxX = std::max(maxX, v[i]);
            minY = std::min(minY, v[i + 1]); maxY = std::max(maxY, v[i + 1]);
            any = true;
        }
    }
    if (!any) return false;
    // The rectangle takes a corner and a size: x from -10 to 30 gives a width of 40.
    out = eng::Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

}  // namespace skel
