#include "skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "skeleton/angles.h"
#include "skeleton/skeleton.h"

namespace skel {

namespace {

// How a timeline of an entry is applied while entries mix (see computeHold).
enum Mode : uint8_t { kSubsequent, kFirst, kHoldSubsequent, kHoldFirst, kHoldMix };
constexpr int kSetup = 1, kCurrent = 2;  // attachment states, above the state of this frame

float signum(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

}  // namespace

// As new, keeping the capacity of the per-timeline lists.
void TrackEntry::reset() {
    animation_ = nullptr;
    next_ = mixingFrom_ = mixingTo_ = nullptr;
    track_ = 0;
    loop_ = false;
    trackTime_ = 0;
    trackLast_ = nextTrackLast_ = -1;
    delay_ = 0;
    timeScale_ = 1;
    animationLast_ = nextAnimationLast_ = -1;
    mixTime_ = mixDuration_ = 0;
    alpha_ = interruptAlpha_ = 1;
    totalAlpha_ = 0;
    attachmentThreshold_ = drawOrderThreshold_ = 0;
    mixBlend_ = MixBlend::Replace;
    timelineMode_.clear();
    timelineHoldMix_.clear();
    timelinesRotation_.clear();
}

float TrackEntry::getAnimationTime() const {
    float d = animation_ ? animation_->getDuration() : 0;
    if (loop_) {
        if (d == 0) return 0;
        if (trackTime_ >= 0 && trackTime_ < d) return trackTime_;  // what fmod gives, without the call
        return std::fmod(trackTime_, d);
    }
    return std::min(trackTime_, d);
}

bool TrackEntry::isComplete() const {
    float d = animation_ ? animation_->getDuration() : 0;
    return trackTime_ >= d;
}

void AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    mixes_[{from, to}] = std::max(0.0f, duration);
}

float AnimationStateData::findMix(const Animation* from, const Animation* to) const {
    if (!from || !to) return defaultMix_;
    auto it = mixes_.find({from->getName(), to->getName()});
    return it == mixes_.end() ? defaultMix_ : it->second;
}

AnimationState::AnimationState(const SkeletonData& data) : data_(data) {}

AnimationState::~AnimationState() = default;

// Entries are pooled: the hub clears and refills queues of thousands every few seconds.
TrackEntry* AnimationState::newEntry(int track, const Animation* a, bool loop, TrackEntry* last) {
    TrackEntry* e;
    if (freeHead_) {
        e = freeHead_;
        freeHead_ = e->next_;
        e->reset();
    } else {
        if (blockUsed_ == blockSize_) {
            blockSize_ = blockSize_ == 0 ? 8 : std::min<size_t>(blockSize_ * 2, 512);
            blocks_.emplace_back(new TrackEntry[blockSize_]);
            blockUsed_ = 0;
        }
        e = &blocks_.back()[blockUsed_++];
    }
    e->animation_ = a;
    e->track_ = track;
    e->loop_ = loop;
    e->mixDuration_ = last ? mixData_.getMix(last->animation_, a) : 0;
    return e;
}

void AnimationState::freeEntry(TrackEntry* e) {
    if (!e) return;
    e->animation_ = nullptr;
    e->mixingFrom_ = e->mixingTo_ = nullptr;
    e->next_ = freeHead_;
    freeHead_ = e;
}

// A queue is already linked through next_: it joins the free list whole, however long it is.
void AnimationState::freeChain(TrackEntry* first, TrackEntry* last) {
    if (!first) return;
    last->next_ = freeHead_;
    freeHead_ = first;
}

void AnimationState::freeMixingFrom(TrackEntry* e) {
    TrackEntry* from = e->mixingFrom_;
    e->mixingFrom_ = nullptr;
    while (from) {
        TrackEntry* older = from->mixingFrom_;
        freeEntry(from);
        from = older;
    }
}

AnimationState::Track* AnimationState::newTrack(int index, const char* what) {
    if (index < 0 || index >= kMaxTracks) {
        eng::log("%s: track %d is out of range (0 to %d)", what, index, kMaxTracks - 1);
        return nullptr;
    }
    if (static_cast<size_t>(index) >= tracks_.size()) tracks_.resize(size_t(index) + 1);
    return &tracks_[size_t(index)];
}

// The entry takes over the track and mixes from the one it replaces (over no time at all
// when no mix is set: the next apply gives back what only the old one keyed).
void AnimationState::setCurrent(int index, TrackEntry* e) {
    Track& t = tracks_[size_t(index)];
    TrackEntry* from = t.current;
    t.current = e;
    if (from && from != e) {
        from->next_ = nullptr;
        e->mixingFrom_ = from;
        from->mixingTo_ = e;
        e->mixTime_ = 0;
        // A mix cut short: the new one starts from where the old one had got to.
        if (from->mixingFrom_ && from->mixDuration_ > 0)
            e->interruptAlpha_ *= std::min(1.0f, from->mixTime_ / from->mixDuration_);
        from->timelinesRotation_.clear();
    }
    animationsChanged_ = true;
    started_.emplace_back(index, e->animation_);
}

void AnimationState::notifyStarts() {
    if (started_.empty()) return;
    auto list = std::move(started_);
    started_.clear();
    if (!listener_) return;
    for (auto& [trackIndex, anim] : list) listener_(trackIndex, anim->getName());
}

// A screen that asks every frame for an animation the skeleton lacks gets one log line, not
// sixty a second.
const Animation* AnimationState::findOrReport(const std::string& name) {
    const Animation* a = data_.findAnimation(name);
    if (!a && reportedMissing_.insert(name).second) eng::log("Animation not found: %s", name.c_str());
    return a;
}

TrackEntry* AnimationState::setAnimation(int index, const std::string& name, bool loop) {
    return setAnimation(index, findOrReport(name), loop);
}

TrackEntry* AnimationState::setAnimation(int index, const Animation* a, bool loop) {
    if (!a) return nullptr;
    Track* t = track(index, "setAnimation");
    if (!t) return nullptr;
    TrackEntry* cur = t->current;
    if (cur) {
        if (cur->next_) {
            freeChain(cur->next_, t->last);
            cur->next_ = nullptr;
        }
        if (cur->nextTrackLast_ == -1) {
            // Never shown: dropped, and the new entry mixes from what it was mixing from.
            t->current = cur->mixingFrom_;
            if (t->current) t->current->mixingTo_ = nullptr;
            cur->mixingFrom_ = nullptr;
            freeEntry(cur);
            cur = t->current;
            animationsChanged_ = true;
        }
    }
    TrackEntry* e = newEntry(index, a, loop, cur);
    setCurrent(index, e);
    t->last = e;
    notifyStarts();
    return e;
}

TrackEntry* AnimationState::addAnimation(int index, const std::string& name, bool loop, float delay) {
    return addAnimation(index, findOrReport(name), loop, delay);
}

TrackEntry* AnimationState::addAnimation(int index, const Animation* a, bool loop, float delay) {
    if (!a) return nullptr;
    if (!std::isfinite(delay)) delay = 0;
    Track* t = track(index, "addAnimation");
    if (!t) return nullptr;
    TrackEntry* last = t->current ? t->last : nullptr;
    TrackEntry* e = newEntry(index, a, loop, last);
    if (!last) {
        e->delay_ = std::max(delay, 0.0f);
        setCurrent(index, e);
        t->last = e;
        notifyStarts();
        return e;
    }
    if (delay <= 0) {  // any delay of 0 or less: when the entry before it ends
        float d = last->animation_->getDuration();
        if (d > 0) {
            delay = last->loop_ ? d * (1 + std::floor(last->trackTime_ / d)) : std::max(d, last->trackTime_);
            delay -= e->mixDuration_;
        } else {
            delay = last->trackTime_;
        }
    }
    e->delay_ = std::max(delay, 0.0f);
    last->next_ = e;
    t->last = e;
    return e;
}

void AnimationState::clearTrack(int index) {
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return;
    Track& t = tracks_[size_t(index)];
    if (t.current) {
        freeMixingFrom(t.current);
        freeChain(t.current, t.last);
        animationsChanged_ = true;
    }
    t.current = t.last = nullptr;
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) clearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return nullptr;
    return tracks_[index].current;
}

// A mix ends in the update after the one that reached its full duration, so that the last
// apply still shows the old entry at weight zero (what only it keyed is back at setup).
bool AnimationState::updateMixingFrom(TrackEntry* to, float dt) {
    TrackEntry* from = to->mixingFrom_;
    if (!from) return true;
    bool finished = updateMixingFrom(from, dt);
    from->animationLast_ = from->nextAnimationLast_;
    from->trackLast_ = from->nextTrackLast_;
    if (to->mixTime_ > 0 && to->mixTime_ >= to->mixDuration_) {
        if (from->totalAlpha_ == 0 || to->mixDuration_ == 0) {
            to->mixingFrom_ = from->mixingFrom_;
            if (from->mixingFrom_) from->mixingFrom_->mixingTo_ = to;
            to->interruptAlpha_ = from->interruptAlpha_;
            from->mixingFrom_ = nullptr;
            freeEntry(from);
            animationsChanged_ = true;
        }
        return finished;
    }
    from->trackTime_ += dt * from->timeScale_;
    to->mixTime_ += dt;
    return false;
}

void AnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt *= timeScale_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        TrackEntry* cur = t.current;
        if (!cur) continue;
        cur->animationLast_ = cur->nextAnimationLast_;
        cur->trackLast_ = cur->nextTrackLast_;
        float d = dt * cur->timeScale_;
        if (cur->delay_ > 0) {  // started with a delay on an empty track
            cur->delay_ -= d;
            if (cur->delay_ > 0) continue;
            d = -cur->delay_;
            cur->delay_ = 0;
        }
        if (cur->mixingFrom_ && updateMixingFrom(cur, dt)) {
            freeMixingFrom(cur);
            animationsChanged_ = true;
        }
        cur->trackTime_ += d;
        // Hand over to queued entries whose start has come, passing on the time beyond it;
        // several short entries may start and end within one step.
        while (TrackEntry* next = cur->next_) {
            float over = cur->trackTime_ - next->delay_;
            if (over < 0) break;
            float scale = cur->timeScale_ != 0 ? next->timeScale_ / cur->timeScale_ : 0;
            next->trackTime_ = over * scale;
            next->delay_ = 0;
            if (cur->nextTrackLast_ == -1) {  // never shown: nothing to mix from
                t.current = cur->mixingFrom_;
                if (t.current) t.current->mixingTo_ = nullptr;
                cur->mixingFrom_ = nullptr;
                cur->next_ = nullptr;
                freeEntry(cur);
            }
            setCurrent(static_cast<int>(i), next);
            next->mixTime_ = next->trackTime_;
            if (t.last == cur) t.last = next;
            cur = next;
        }
    }
    notifyStarts();
}

// --- apply -------------------------------------------------------------------------------

void AnimationState::computeModes() {
    animationsChanged_ = false;
    size_t timelines = 0;
    for (Track& t : tracks_)
        for (TrackEntry* e = t.current; e; e = e->mixingFrom_) timelines += e->animation_->getTimelines().size();
    size_t size = 16;
    while (size < timelines * 2) size *= 2;
    propertyIds_.assign(size, kNoProperty);
    for (Track& t : tracks_) {
        TrackEntry* e = t.current;
        if (!e) continue;
        while (e->mixingFrom_) e = e->mixingFrom_;
        do {
            if (!e->mixingTo_ || e->mixBlend_ != MixBlend::Add) computeHold(e);
            e = e->mixingTo_;
        } while (e);
    }
}

// The first entry to key a property (oldest first, lowest track first) sets it from the setup
// pose; later ones blend over it. An old entry whose property the new one also keys is held
// at full weight while the new one mixes in over it, so the pose does not dip to setup.
void AnimationState::computeHold(TrackEntry* e) {
    TrackEntry* to = e->mixingTo_;
    const auto& tls = e->animation_->getTimelines();
    e->timelineMode_.assign(tls.size(), kFirst);
    e->timelineHoldMix_.assign(tls.size(), nullptr);
    for (size_t i = 0; i < tls.size(); ++i) {
        const Timeline& tl = *tls[i];
        uint64_t id = tl.propertyId;
        if (!firstToKey(id)) {
            e->timelineMode_[i] = kSubsequent;
            continue;
        }
        if (!to || tl.kind == TimelineKind::Attachment || tl.kind == TimelineKind::DrawOrder ||
            tl.kind == TimelineKind::Event || !to->animation_->keys(id)) {
            e->timelineMode_[i] = kFirst;
            continue;
        }
        e->timelineMode_[i] = kHoldFirst;
        for (TrackEntry* next = to->mixingTo_; next; next = next->mixingTo_) {
            if (next->animation_->keys(id)) continue;
            if (next->mixDuration_ > 0) {
                e->timelineMode_[i] = kHoldMix;
                e->timelineHoldMix_[i] = next;
            }
            break;
        }
    }
}

bool AnimationState::firstToKey(uint64_t id) {
    const size_t mask = propertyIds_.size() - 1;
    const uint64_t h = (id ^ id >> 32 ^ id >> 56) * 0x9E3779B97F4A7C15u;  // kind, target and attachment mixed
    for (size_t i = size_t(h >> 40) & mask;; i = (i + 1) & mask) {
        if (propertyIds_[i] == id) return false;
        if (propertyIds_[i] == kNoProperty) {
            propertyIds_[i] = id;
            return true;
        }
    }
}

[[gnu::always_inline]] inline void AnimationState::applyAttachment(const Timeline& tl, Skeleton& sk, float time, MixBlend blend,
                                                                   bool attachments) {
    const auto& at = static_cast<const AttachmentTimeline&>(tl);
    Slot& slot = sk.slots[size_t(at.target)];
    if (!sk.bones[size_t(slot.data->bone)].active) return;
    const int key = at.keyAt(time);
    const std::string* name = key >= 0                                               ? &at.names[size_t(key)]
                              : blend == MixBlend::Setup || blend == MixBlend::First ? &slot.data->attachmentName
                                                                                     : nullptr;
    if (name) {
        if (name->empty()) {
            slot.setAttachment(nullptr);
        } else {
            if (slot.lookedUpName != name || slot.lookedUpSkin != sk.getSkin()) {
                slot.lookedUp = sk.getAttachment(at.target, *name);
                slot.lookedUpName = name;  // names live in the skeleton data, as long as the slot
                slot.lookedUpSkin = sk.getSkin();
            }
            slot.setAttachment(slot.lookedUp);
        }
        if (attachments) slot.attachmentState = unkeyedState_ + kCurrent;
    }
    if (slot.attachmentState <= unkeyedState_) slot.attachmentState = unkeyedState_ + kSetup;
}

// Rotations mixed by the shorter way at the mix's first frame, and that way kept while the
// two animations turn past each other.
void AnimationState::applyRotate(const Timeline& tl, Skeleton& sk, float time, float alpha, MixBlend blend,
                                 std::vector<float>& rotations, size_t i, bool firstFrame) {
    if (firstFrame) rotations[i] = 0;
    const auto& rt = static_cast<const BoneTimeline&>(tl);
    if (alpha == 1) {
        rt.BoneTimeline::apply(sk, time, 1, blend, MixDirection::In);
        return;
    }
    Bone& bone = sk.bones[size_t(rt.target)];
    if (!bone.active) return;
    const float setup = bone.data->rotation;
    float r1, r2;
    if (time < rt.times[0]) {
        if (blend == MixBlend::Setup) {
            bone.rotation = setup;
            return;
        }
        if (blend != MixBlend::First) return;
        r1 = bone.rotation;
        r2 = setup;
    } else {
        r1 = blend == MixBlend::Setup ? setup : bone.rotation;
        if (!(time < rt.times.back())) {
            r2 = setup + rt.values.back();
        } else {
            const int next = rt.isConstant() ? 1 : rt.nextFrame(time);
            float prev = rt.values[size_t(next - 1)];
            if (rt.holdsFrom(next - 1)) {  // a constant timeline holds from its first key
                r2 = prev + setup;  // prev + (a zero) + setup
            } else {
                float p = rt.percentAt(next, time);
                r2 = rt.values[size_t(next)] - prev;
                r2 = wrap180(r2);
                r2 = prev + r2 * p + setup;
            }
            r2 = wrap180(r2);
        }
    }
    float total, diff = wrap180(r2 - r1);
    if (diff == 0) {
        total = rotations[i];
    } else {
        float lastTotal, lastDiff;
        if (firstFrame) {
            lastTotal = 0;
            lastDiff = diff;
        } else {
            lastTotal = rotations[i];
            lastDiff = rotations[i + 1];
        }
        bool current = diff > 0, dir = lastTotal >= 0;
        if (signum(lastDiff) != signum(diff) && std::fabs(lastDiff) <= 90) {
            if (std::fabs(lastTotal) > 180) lastTotal += 360 * signum(lastTotal);
            dir = current;
        }
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);
        if (dir != current) total += 360 * signum(lastTotal);
        rotations[i] = total;
    }
    rotations[i + 1] = diff;
    r1 += total * alpha;
    bone.rotation = wrap180(r1);
}

float AnimationState::applyMixingFrom(TrackEntry* to, Skeleton& sk, MixBlend blend) {
    TrackEntry* from = to->mixingFrom_;
    if (from->mixingFrom_) applyMixingFrom(from, sk, blend);
    float mix;
    if (to->mixDuration_ == 0) {  // no mix: the old entry only gives back what it keyed
        mix = 1;
        if (blend == MixBlend::First) blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to->mixTime_ / to->mixDuration_);
        if (blend != MixBlend::First) blend = from->mixBlend_;
    }
    const bool attachments = mix < from->attachmentThreshold_, drawOrder = mix < from->drawOrderThreshold_;
    const float time = from->getAnimationTime();
    const auto& tls = from->animation_->getTimelines();
    const float alphaHold = from->alpha_ * to->interruptAlpha_, alphaMix = alphaHold * (1 - mix);
    if (blend == MixBlend::Add) {
        for (auto& tl : tls) tl->apply(sk, time, alphaMix, blend, MixDirection::Out);
    } else {
        const bool firstFrame = from->timelinesRotation_.empty();
        if (firstFrame) from->timelinesRotation_.assign(tls.size() * 2, 0);
        from->totalAlpha_ = 0;
        for (size_t i = 0; i < tls.size(); ++i) {
            const Timeline& tl = *tls[i];
            MixBlend tb;
            float alpha;
            switch (from->timelineMode_[i]) {
            case kSubsequent:
                if (!drawOrder && tl.kind == TimelineKind::DrawOrder) continue;
                tb = blend;
                alpha = alphaMix;
                break;
            case kFirst:
                tb = MixBlend::Setup;
                alpha = alphaMix;
                break;
            case kHoldSubsequent:
                tb = blend;
                alpha = alphaHold;
                break;
            case kHoldFirst:
                tb = MixBlend::Setup;
                alpha = alphaHold;
                break;
            default: {
                tb = MixBlend::Setup;
                const TrackEntry* hold = from->timelineHoldMix_[i];
                alpha = alphaHold * std::max(0.0f, 1 - hold->mixTime_ / hold->mixDuration_);
                break;
            }
            }
            from->totalAlpha_ += alpha;
            if (tl.kind == TimelineKind::Rotate) {
                applyRotate(tl, sk, time, alpha, tb, from->timelinesRotation_, i * 2, firstFrame);
            } else if (tl.kind == TimelineKind::Attachment) {
                applyAttachment(tl, sk, time, tb, attachments);
            } else {
                MixDirection dir = drawOrder && tl.kind == TimelineKind::DrawOrder && tb == MixBlend::Setup
                                       ? MixDirection::In
                                       : MixDirection::Out;
                tl.apply(sk, time, alpha, tb, dir);
            }
        }
    }
    from->nextAnimationLast_ = time;
    from->nextTrackLast_ = from->trackTime_;
    return mix;
}

void AnimationState::apply(Skeleton& sk) {
    if (animationsChanged_) computeModes();
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        TrackEntry* cur = tracks_[ti].current;
        if (!cur || cur->delay_ > 0) continue;
        MixBlend blend = ti == 0 ? MixBlend::First : cur->mixBlend_;
        float mix = cur->alpha_;
        if (cur->mixingFrom_) mix *= applyMixingFrom(cur, sk, blend);
        const float time = cur->getAnimationTime();
        const auto& tls = cur->animation_->getTimelines();
        // Timelines pose only the skeleton, so these lists stay where they are while they run.
        const std::unique_ptr<Timeline>* tl0 = tls.data();
        const size_t count = tls.size();
        if ((ti == 0 && mix == 1) || blend == MixBlend::Add) {
            for (size_t i = 0; i < count; ++i) {
                const Timeline& tl = *tl0[i];
                if (tl.kind == TimelineKind::Attachment) applyAttachment(tl, sk, time, blend, true);
                else tl.apply(sk, time, mix, blend, MixDirection::In);
            }
        } else {
            const bool firstFrame = cur->timelinesRotation_.empty();
            if (firstFrame) cur->timelinesRotation_.assign(count * 2, 0);
            const uint8_t* modes = cur->timelineMode_.data();
            for (size_t i = 0; i < count; ++i) {
                const Timeline& tl = *tl0[i];
                MixBlend tb = modes[i] == kSubsequent ? blend : MixBlend::Setup;
                if (tl.kind == TimelineKind::Rotate) {
                    // At full weight a rotation is the timeline's own (its totals were just
                    // zeroed on a first frame, so applyRotate would only pass it on).
                    if (mix == 1) static_cast<const BoneTimeline&>(tl).BoneTimeline::apply(sk, time, 1, tb, MixDirection::In);
                    else applyRotate(tl, sk, time, mix, tb, cur->timelinesRotation_, i * 2, firstFrame);
                } else if (tl.kind == TimelineKind::Attachment)
                    applyAttachment(tl, sk, time, tb, true);
                else
                    tl.apply(sk, time, mix, tb, MixDirection::In);
            }
        }
        cur->nextAnimationLast_ = time;
        cur->nextTrackLast_ = cur->trackTime_;
    }
    // Slots whose attachment only a mixed-out entry (or a key before its first) set go back to
    // their setup attachment.
    const int setupState = unkeyedState_ + kSetup;
    for (Slot& slot : sk.slots) {
        if (slot.attachmentState != setupState) continue;
        const std::string& n = slot.data->attachmentName;
        slot.setAttachment(n.empty() ? nullptr : sk.getAttachment(slot.data->index, n));
    }
    unkeyedState_ += 2;
}

}  // namespace skel
