/*
 * Loads an atlas and a skeleton file into shared data, runs an animation state over a pose of that
 * data, and turns the posed slots into coloured triangles. An update only moves the tracks on and
 * writes the local pose, leaving worldStale_ set; whatever then draws, measures or hands out bones
 * settles the world transform first. Drawing takes each slot through vertices, optional clipping
 * and the node's transform into the draw list, reusing member scratch arrays.
 */
#include "skeleton/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/services/file_utils.h"
#include "engine/sprites/texture.h"
#include "skeleton/skeleton_json.h"

namespace skel {
namespace {

eng::BlendMode blendOf(SlotBlend b) {
    switch (b) {
    case SlotBlend::Additive: return eng::BlendMode::Additive;
    case SlotBlend::Multiply: return eng::BlendMode::Multiply;
    case SlotBlend::Screen: return eng::BlendMode::Screen;
    default: return eng::BlendMode::Normal;
    }
}

// Clamps first, since converting an out-of-range float to uint8_t is undefined, then rounds to
// nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
uint8_t toByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

std::shared_ptr<const SkeletonData> SkeletonAnimation::readFiles(const std::string& skeletonFile,
                                                                 const std::string& atlasFile, float scale,
                                                                 std::string* error) {
    std::string atlasText = eng::FileUtils::getInstance()->getStringFromFile(atlasFile);
    std::unique_ptr<Atlas> atlas = atlasText.empty() ? nullptr : Atlas::parse(atlasText);
    if (!atlas) {
        if (error) *error = "Error reading atlas file.";
        return nullptr;
    }
    loadAtlasTextures(*atlas, atlasFile);
    std::vector<uint8_t> bytes;
    if (!eng::FileUtils::getInstance()->getBytes(skeletonFile, bytes)) {
        if (error) *error = "Error reading skeleton data file.";
        return nullptr;
    }
    SkeletonJson reader(std::shared_ptr<const Atlas>(std::move(atlas)));
    reader.setScale(scale);
    std::unique_ptr<SkeletonData> data =
        reader.readSkeletonData(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), skeletonFile);
    if (!data) {
        if (error) *error = reader.getError().empty() ? "Error reading skeleton data file." : reader.getError();
        return nullptr;
    }
    return data;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                     float scale) {
    std::string error;
    std::shared_ptr<const SkeletonData> data = readFiles(skeletonFile, atlasFile, scale, &error);
    if (!data) eng::assertLog("%s", error.c_str());
    return createWithData(std::move(data));
}

SkeletonAnimation* SkeletonAnimation::createWithData(std::shared_ptr<const SkeletonData> data) {
    auto* node = new SkeletonAnimation();
    if (!node->initWithData(std::move(data))) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    if (!Node::init()) return false;
    // The pose and the state are both built on *data_, and Skeleton keeps a plain pointer to it,
    // so data_ must not be replaced while they live. It is declared before them and therefore
    // destroyed after them.
    data_ = data ? std::move(data) : SkeletonData::empty();
    skeleton_ = std::make_unique<Skeleton>(*data_);
    state_ = std::make_unique<AnimationState>(*data_);
    if (data_->defaultSkin) skeleton_->setSkin(data_->defaultSkin);
    skeleton_->setSlotsToSetupPose();
    // worldStale_ starts false, so without this call settleWorld would hand out bones whose world
    // transform was never worked out.
    skeleton_->updateWorldTransform();
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    return state_->setAnimation(track, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    return state_->addAnimation(track, name, loop, delay);
}

void SkeletonAnimation::clearTracks() { state_->clearTracks(); }
void SkeletonAnimation::clearTrack(int track) { state_->clearTrack(track); }
TrackEntry* SkeletonAnimation::getCurrent(int track) const { return state_->getCurrent(track); }

void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    state_->getStateData().setMix(from, to, duration);
}

void SkeletonAnimation::setDefaultMix(float duration) {
    // Negative durations become 0, and so do infinity and NaN; max alone would let infinity
    // through.
    state_->getStateData().setDefaultMix(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f);
}

void SkeletonAnimation::setAnimationListener(std::function<void(int, const std::string&)> l) {
    state_->setStartListener(std::move(l));
}

void SkeletonAnimation::setToSetupPose() {
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
    worldStale_ = false;
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
    worldStale_ = false;
}

void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

bool SkeletonAnimation::setSkin(const std::string& name) {
    if (skeleton_->setSkin(name)) return true;
    eng::log("Skin not found: %s", name.c_str());
    return false;
}

Slot* SkeletonAnimation::findSlot(const std::string& name) { return skeleton_->findSlot(name); }
Bone* SkeletonAnimation::findBone(const std::string& name) {
    // Settled first so that the bone's world values match the latest pose. Writing to the returned
    // bone does not set worldStale_; the next updateSkeleton does.
    settleWorld();
    return skeleton_->findBone(name);
}

// An empty name clears the slot; an unknown slot or attachment returns false and leaves the pose
// as it was.
bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachment) {
    int i = data_->findSlot(slotName);
    if (i < 0) return false;
    if (attachment.empty()) {
        skeleton_->slots[size_t(i)].setAttachment(nullptr);
        return true;
    }
    const Attachment* a = skeleton_->getAttachment(i, attachment);
    if (!a) return false;
    skeleton_->slots[size_t(i)].setAttachment(a);
    return true;
}

void SkeletonAnimation::updateSkeleton(float dt) {
    // Time moves before the pose is written: dt 0.02 at time scale 2 advances the tracks by 0.04.
    // Several updates between two draws cost a single world transform.
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    worldStale_ = true;
}

void SkeletonAnimation::update(float dt) { updateSkeleton(dt); }

// Slots in draw order; a clipping attachment cuts the slots after it (up to its end slot), and
// a slot with a dark colour draws two-colour (texel * light + (1 - texel) * dark).
void SkeletonAnimation::draw(eng::DrawList& list, const eng::AffineTransform& world, float opacity) {
    settleWorld();
    static const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    const eng::Color4F& sc = skeleton_->color;
    const float nr = color_.r / 255.0f, ng = color_.g / 255.0f, nb = color_.b / 255.0f;
    for (int si : skeleton_->drawOrder) {
        const Slot& slot = skeleton_->slots[size_t(si)];
        if (!skeleton_->bones[size_t(slot.data->bone)].active) {
            // A skipped slot may be the one that ends a clip, so the early exits for undrawn slots
            // must still report it; otherwise the clip would run on over later slots.
            clipping_.clipEnd(si);
            continue;
        }
        const Attachment* att = slot.attachment;
        const eng::Color4F* ac = nullptr;
        const float* uvs = nullptr;
        const uint16_t* idx = nullptr;
        size_t ni = 0;
        const AtlasRegion* region = nullptr;
        const Atlas* atlas = nullptr;
        // An empty slot, or an attachment of a type not handled here, leaves ac null; that makes
        // alpha 0 below and the slot is skipped.
        if (!att) {
        } else if (att->type == AttachmentType::Clipping) {
            clipping_.clipStart(*skeleton_, slot, *static_cast<const ClippingAttachment*>(att));
            continue;
        } else if (att->type == AttachmentType::Region) {
            auto* r = static_cast<const RegionAttachment*>(att);
            ac = &r->color; uvs = r->uvs; idx = quad; ni = 6; region = r->region; atlas = r->atlas;
        } else if (att->type == AttachmentType::Mesh) {
            auto* m = static_cast<const MeshAttachment*>(att);
            // The vertex loop reads two texture coordinates per vertex, so a mesh with too few is
            // dropped: 5 vertices need 10 floats.
            if (!m->triangles.empty() && m->uvs.size() >= size_t(m->worldVerticesLength)) {
                ac = &m->color; uvs = m->uvs.data(); idx = m->triangles.data(); ni = m->triangles.size();
                region = m->region; atlas = m->atlas;
            }
        }
        // With the slot and the attachment at 0.5 and the rest at 1, alpha is 0.25 and is stored
        // as 64. Testing it here spares invisible slots the vertex work.
        float alpha = ac ? sc.a * slot.color.a * ac->a * opacity : 0;
        if (alpha <= 0) {
            clipping_.clipEnd(si);
            continue;
        }
        size_t nf = skeleton_->computeWorldVertices(slot, worldScratch_);
        const float* xy = worldScratch_.data();
        size_t nv = nf / 2;
        if (clipping_.isClipping()) {
            // Clipping yields a new mesh with its own vertex count, so all five values switch
            // together. They point into clipping_'s arrays and hold only until those next change.
            clipping_.clipTriangles(xy, uvs, idx, ni);
            xy = clipping_.clippedVertices.data();
            uvs = clipping_.clippedUVs.data();
            idx = clipping_.clippedTriangles.data();
            ni = clipping_.clippedTriangles.size();
            nv = clipping_.clippedVertices.size() / 2;
        }
        if (ni == 0) {
            clipping_.clipEnd(si);
            continue;
        }
        eng::Color4B c{toByte(sc.r * slot.color.r * ac->r * nr), toByte(sc.g * slot.color.g * ac->g * ng),
                       toByte(sc.b * slot.color.b * ac->b * nb), toByte(alpha)};
        vertexScratch_.resize(nv);
        for (size_t i = 0; i < nv; ++i) {
            eng::Vec2 p = world.apply({xy[i * 2], xy[i * 2 + 1]});
            vertexScratch_[i] = {p.x, p.y, uvs[i * 2], uvs[i * 2 + 1], c};
        }
        eng::Texture2D* tex = nullptr;
        // The texture stays null when there is no region or atlas, or the page number lies past
        // the atlas's pages; the triangles are added all the same.
        if (region && atlas && size_t(region->page) < atlas->pages.size()) tex = atlas->pages[size_t(region->page)].texture.get();
        if (slot.data->hasDarkColor) {
            const eng::Color4F& k = slot.darkColor;
            // The slot's dark colour stands in for its light one, while the other tints apply
            // equally. Alpha is fixed at 255 because the slot's transparency travels in the light
            // colour.
            eng::Color4B dark{toByte(sc.r * ac->r * k.r * nr), toByte(sc.g * ac->g * k.g * ng),
                              toByte(sc.b * ac->b * k.b * nb), 255};
            darkScratch_.assign(nv, dark);
            list.addTwoColorTriangles(tex, blendOf(slot.data->blend), vertexScratch_.data(), darkScratch_.data(), nv,
                                      idx, ni);
        } else {
            list.addTriangles(tex, blendOf(slot.data->blend), vertexScratch_.data(), nv, idx, ni);
        }
        clipping_.clipEnd(si);
    }
    // Closes a clip whose end slot never came up in the draw order, so it cannot carry over into
    // the next draw.
    clipping_.clipEnd();
}

eng::Rect SkeletonAnimation::getBoundingBox() const {
    // skeleton_ is null until initWithData has run. With nothing to measure, the result is a
    // zero-size box at the node's origin in its parent's space.
    if (skeleton_) settleWorld();
    eng::Rect box;
    eng::AffineTransform t = getNodeToParentTransform();
    if (!skeleton_ || !skeleton_->getBounds(box)) {
        eng::Vec2 o = t.apply({0, 0});
        return eng::Rect(o.x, o.y, 0, 0);
    }
    return t.applyToRect(box);
}

}  // namespace skel
