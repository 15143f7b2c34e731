#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skel {
namespace {

constexpr float kDegRad = eng::kPi / 180.0f;

void sinCosDeg(float deg, float& s, float& c) {
    float r = deg * kDegRad;
    s = std::sin(r);
    c = std::cos(r);
}

}  // namespace

void Bone::setToSetupPose() {
    x = data->x; y = data->y; rotation = data->rotation;
    scaleX = data->scaleX; scaleY = data->scaleY;
    shearX = data->shearX; shearY = data->shearY;
}

void Slot::setToSetupPose(const Skeleton& sk) {
    color = data->color;
    darkColor = data->darkColor;
    attachment = data->attachmentName.empty() ? nullptr : sk.getAttachment(data->index, data->attachmentName);
    deform.clear();
}

Skeleton::Skeleton(const SkeletonData& data) : data_(&data) {
    bones.resize(data.bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data.bones[i];
        bones[i].parent = data.bones[i].parent;
    }
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].data = &data.slots[i];
    drawOrder.resize(slots.size());
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : bones) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = static_cast<int>(i);
    for (auto& s : slots) s.setToSetupPose(*this);
}

// Bones come parent first, so one pass in order sees every parent's world transform ready.
void Skeleton::updateWorldTransform() {
    for (Bone& bone : bones) {
        float sx = bone.scaleX, sy = bone.scaleY;
        float la, lb, lc, ld;  // the local 2x2 matrix: rotation, shear and scale
        float s1, c1;
        sinCosDeg(bone.rotation + bone.shearX, s1, c1);
        if (bone.shearY == bone.shearX) {  // the second axis is the first turned by 90 degrees
            la = c1 * sx; lb = -s1 * sy; lc = s1 * sx; ld = c1 * sy;
        } else {
            float s2, c2;
            sinCosDeg(bone.rotation + 90 + bone.shearY, s2, c2);
            la = c1 * sx; lb = c2 * sy; lc = s1 * sx; ld = s2 * sy;
        }
        if (bone.parent < 0) {
            bone.a = la; bone.b = lb; bone.c = lc; bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = bones[bone.parent];
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        bone.worldX = pa * bone.x + pb * bone.y + p.worldX;
        bone.worldY = pc * bone.x + pd * bone.y + p.worldY;
        switch (bone.data->transformMode) {
        case TransformMode::Normal:
            bone.a = pa * la + pb * lc; bone.b = pa * lb + pb * ld;
            bone.c = pc * la + pd * lc; bone.d = pc * lb + pd * ld;
            break;
        case TransformMode::OnlyTranslation:
            bone.a = la; bone.b = lb; bone.c = lc; bone.d = ld;
            break;
        case TransformMode::NoRotationOrReflection: {
            // Keep the parent's scale along its x axis and its area, drop its rotation: the
            // parent's second axis is rebuilt perpendicular to the first, and the child's angles
            // are taken back by the parent's angle.
            float len2 = pa * pa + pc * pc, parentAngle;
            float qb, qd;
            if (len2 > 0.0001f) {
                float k = std::fabs(pa * pd - pb * pc) / len2;
                qb = -pc * k; qd = pa * k;
                parentAngle = std::atan2(pc, pa) / kDegRad;
            } else {
                pa = 0; pc = 0; qb = pb; qd = pd;
                parentAngle = 90 - std::atan2(pd, pb) / kDegRad;
            }
            float sr, cr, su, cu;
            sinCosDeg(bone.rotation + bone.shearX - parentAngle, sr, cr);
            sinCosDeg(bone.rotation + bone.shearY - parentAngle + 90, su, cu);
            float ma = cr * sx, mb = cu * sy, mc = sr * sx, md = su * sy;
            bone.a = pa * ma + qb * mc; bone.b = pa * mb + qb * md;
            bone.c = pc * ma + qd * mc; bone.d = pc * mb + qd * md;
            break;
        }
        case TransformMode::NoScale:
        case TransformMode::NoScaleOrReflection: {
            // Follow the direction the parent gives the bone's x axis, at unit length.
            float sr, cr;
            sinCosDeg(bone.rotation, sr, cr);
            float za = pa * cr + pb * sr, zc = pc * cr + pd * sr;
            float len = std::sqrt(za * za + zc * zc);
            if (len > 0.00001f) { za /= len; zc /= len; len = 1; }
            if (bone.data->transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0) len = -len;
            float ang = eng::kPi / 2 + std::atan2(zc, za);
            float zb = std::cos(ang) * len, zd = std::sin(ang) * len;
            float sx1, cx1, sy1, cy1;
            sinCosDeg(bone.shearX, sx1, cx1);
            sinCosDeg(90 + bone.shearY, sy1, cy1);
            float ma = cx1 * sx, mb = cy1 * sy, mc = sx1 * sx, md = sy1 * sy;
            bone.a = za * ma + zb * mc; bone.b = za * mb + zb * md;
            bone.c = zc * ma + zd * mc; bone.d = zc * mb + zd * md;
            break;
        }
        }
    }
}

bool Skeleton::setSkin(std::string_view name) {
    const Skin* s = data_->findSkin(name);
    if (!s) return false;
    setSkin(s);
    return true;
}

void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        if (skin_) {
            for (size_t i = 0; i < slots.size(); ++i) {
                const Attachment* cur = slots[i].attachment;
                if (cur && skin_->getAttachment(int(i), cur->name) == cur) {
                    if (const Attachment* a = skin->getAttachment(int(i), cur->name)) slots[i].attachment = a;
                }
            }
        } else {
            for (size_t i = 0; i < slots.size(); ++i) {
                const std::string& n = slots[i].data->attachmentName;
                if (n.empty()) continue;
                if (const Attachment* a = skin->getAttachment(int(i), n)) slots[i].attachment = a;
            }
        }
    }
    skin_ = skin;
}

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

size_t Skeleton::computeWorldVertices(const Slot& slot, std::vector<float>& out) const {
    const Attachment* att = slot.attachment;
    if (!att) return 0;
    const Bone& bone = bones[slot.data->bone];
    if (att->type == AttachmentType::Region) {
        auto* r = static_cast<const RegionAttachment*>(att);
        out.resize(8);
        for (int i = 0; i < 8; i += 2) {
            float x = r->offset[i], y = r->offset[i + 1];
            out[i] = bone.a * x + bone.b * y + bone.worldX;
            out[i + 1] = bone.c * x + bone.d * y + bone.worldY;
        }
        return 8;
    }
    if (att->type == AttachmentType::Point) return 0;
    auto* va = static_cast<const VertexAttachment*>(att);
    size_t n = static_cast<size_t>(va->worldVerticesLength);
    out.resize(n);
    const float* deform = slot.deform.empty() ? nullptr : slot.deform.data();
    if (!va->isWeighted()) {
        const float* v = deform && slot.deform.size() == va->vertices.size() ? deform : va->vertices.data();
        for (size_t i = 0; i + 1 < n; i += 2) {
            out[i] = bone.a * v[i] + bone.b * v[i + 1] + bone.worldX;
            out[i + 1] = bone.c * v[i] + bone.d * v[i + 1] + bone.worldY;
        }
        return n;
    }
    size_t weights = va->vertices.size() / 3;
    if (deform && slot.deform.size() != weights * 2) deform = nullptr;
    size_t b = 0, w = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        int count = va->bones[b++];
        float wx = 0, wy = 0;
        for (int k = 0; k < count; ++k, ++b, ++w) {
            const Bone& bb = bones[va->bones[b]];
            float vx = va->vertices[w * 3], vy = va->vertices[w * 3 + 1], weight = va->vertices[w * 3 + 2];
            if (deform) { vx += deform[w * 2]; vy += deform[w * 2 + 1]; }
            wx += (bb.a * vx + bb.b * vy + bb.worldX) * weight;
            wy += (bb.c * vx + bb.d * vy + bb.worldY) * weight;
        }
        out[i] = wx;
        out[i + 1] = wy;
    }
    return n;
}

bool Skeleton::getBounds(eng::Rect& out) const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    std::vector<float> v;
    bool any = false;
    for (int si : drawOrder) {
        const Slot& s = slots[si];
        if (!s.attachment) continue;
        if (s.attachment->type != AttachmentType::Region && s.attachment->type != AttachmentType::Mesh) continue;
        size_t n = computeWorldVertices(s, v);
        for (size_t i = 0; i + 1 < n; i += 2) {
            minX = std::min(minX, v[i]); maxX = std::max(maxX, v[i]);
            minY = std::min(minY, v[i + 1]); maxY = std::max(maxY, v[i + 1]);
            any = true;
        }
    }
    if (!any) return false;
    out = eng::Rect(minX, minY, maxX - minX, maxY - minY);
    return true;
}

}  // namespace skel
