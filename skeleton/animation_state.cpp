#include "skeleton/animation_state.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/log.h"
#include "skeleton/skeleton.h"

namespace skel {

float TrackEntry::getAnimationTime() const {
    float d = animation_ ? animation_->getDuration() : 0;
    if (d <= 0) return 0;
    if (loop_) return std::fmod(trackTime_, d);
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
TrackEntry* AnimationState::newEntry(int track, const Animation* a, bool loop) {
    TrackEntry* e;
    if (freeHead_) {
        e = freeHead_;
        freeHead_ = e->next_;
        e = new (e) TrackEntry();  // built in place: no temporary to copy from
    } else {
        e = &storage_.emplace_back();
    }
    e->animation_ = a;
    e->track_ = track;
    e->loop_ = loop;
    return e;
}

void AnimationState::freeEntry(TrackEntry* e) {
    if (!e) return;
    e->animation_ = nullptr;
    e->next_ = freeHead_;
    freeHead_ = e;
}

// A queue is already linked through next_: it joins the free list whole, however long it is.
void AnimationState::freeChain(TrackEntry* first, TrackEntry* last) {
    if (!first) return;
    last->next_ = freeHead_;
    freeHead_ = first;
}

AnimationState::Track* AnimationState::newTrack(int index, const char* what) {
    if (index < 0 || index >= kMaxTracks) {
        eng::log("%s: track %d is out of range (0 to %d)", what, index, kMaxTracks - 1);
        return nullptr;
    }
    if (static_cast<size_t>(index) >= tracks_.size()) tracks_.resize(size_t(index) + 1);
    return &tracks_[index];
}

// The entry takes over the track: the entry it replaces either fades out (a mix is set) or
// has what it keyed put back at the next apply.
void AnimationState::makeCurrent(int index, TrackEntry* e) {
    Track& t = tracks_[index];
    TrackEntry* old = t.current;
    t.current = e;
    if (old && old != e) {
        float mix = old->applied_ ? mixData_.getMix(old->animation_, e->animation_) : 0;
        if (TrackEntry* from = old->mixingFrom_) {  // a cross-fade cut short: finish it at once
            t.pendingResets.push_back(from->animation_);
            freeEntry(from);
            old->mixingFrom_ = nullptr;
        }
        if (mix > 0) {
            e->mixingFrom_ = old;
            e->mixDuration_ = mix;
            e->mixTime_ = 0;
            old->next_ = nullptr;
        } else {
            if (old->applied_ &&
                std::find(t.pendingResets.begin(), t.pendingResets.end(), old->animation_) == t.pendingResets.end())
                t.pendingResets.push_back(old->animation_);
            freeEntry(old);
        }
    }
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
    if (t->current && t->current->next_) {
        freeChain(t->current->next_, t->last);
        t->current->next_ = nullptr;
    }
    TrackEntry* e = newEntry(index, a, loop);
    makeCurrent(index, e);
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
    TrackEntry* e = newEntry(index, a, loop);
    TrackEntry* last = t->current ? t->last : nullptr;
    if (!last) {
        e->delay_ = std::max(delay, 0.0f);
        makeCurrent(index, e);
        t->last = e;
        notifyStarts();
        return e;
    }
    if (delay <= 0) {  // any delay of 0 or less: when the entry before it ends
        float d = last->animation_->getDuration();
        if (d > 0) {
            delay = last->loop_ ? d * (1 + std::floor(last->trackTime_ / d)) : std::max(d, last->trackTime_);
            delay -= mixData_.getMix(last->animation_, a);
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
    Track& t = tracks_[index];
    if (t.current) {
        if (t.current->mixingFrom_) freeEntry(t.current->mixingFrom_);
        freeChain(t.current, t.last);
    }
    t.current = t.last = nullptr;
    t.pendingResets.clear();
}

void AnimationState::clearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) clearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= tracks_.size()) return nullptr;
    return tracks_[index].current;
}

void AnimationState::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    dt *= timeScale_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        TrackEntry* cur = t.current;
        if (!cur) continue;
        float d = dt * cur->timeScale_;
        if (cur->delay_ > 0) {  // started with a delay on an empty track
            cur->delay_ -= d;
            if (cur->delay_ > 0) continue;
            d = -cur->delay_;
            cur->delay_ = 0;
        }
        if (TrackEntry* from = cur->mixingFrom_) from->trackTime_ += dt * from->timeScale_;
        cur->mixTime_ += d;
        cur->trackTime_ += d;
        // Hand over to queued entries whose start has come, passing on the time beyond it;
        // several short entries may start and end within one step.
        while (TrackEntry* next = cur->next_) {
            float over = cur->trackTime_ - next->delay_;
            if (over < 0) break;
            float scale = cur->timeScale_ != 0 ? next->timeScale_ / cur->timeScale_ : 0;
            next->trackTime_ = over * scale;
            next->mixTime_ = next->trackTime_;
            next->delay_ = 0;
            cur->next_ = nullptr;
            makeCurrent(static_cast<int>(i), next);
            if (t.last == cur) t.last = next;
            cur = next;
        }
    }
    notifyStarts();
}

void AnimationState::apply(Skeleton& sk) {
    marks_.assign(size_t(propertyCount(int(data_.bones.size()), int(data_.slots.size()))), 0);
    ApplyArgs args;
    for (Track& t : tracks_) {
        TrackEntry* cur = t.current;
        if (!cur || cur->delay_ > 0) continue;
        // What replaced entries keyed goes back to setup, unless a lower track keys it now.
        for (const Animation* a : t.pendingResets)
            for (auto& tl : a->getTimelines())
                if (tl->propertyId >= 0 && !marks_[tl->propertyId] && !cur->animation_->keys(tl->propertyId))
                    tl->setToSetup(sk);
        t.pendingResets.clear();

        float w = 1;
        TrackEntry* from = cur->mixingFrom_;
        if (from) {
            w = cur->mixDuration_ > 0 ? std::min(1.0f, cur->mixTime_ / cur->mixDuration_) : 1;
            float ft = from->getAnimationTime();
            for (auto& tl : from->animation_->getTimelines()) {
                int id = tl->propertyId;
                if (id < 0) continue;
                bool below = marks_[id] != 0;
                if (cur->animation_->keys(id)) {
                    args = {1, false, below};
                } else {
                    args = {1 - w, !below, below};
                }
                tl->apply(sk, ft, args);
            }
        }
        float time = cur->getAnimationTime();
        for (auto& tl : cur->animation_->getTimelines()) {
            int id = tl->propertyId;
            if (id < 0) continue;
            args = {w, false, marks_[id] != 0};
            tl->apply(sk, time, args);
        }
        for (auto& tl : cur->animation_->getTimelines())
            if (tl->propertyId >= 0) marks_[tl->propertyId] = 1;
        if (from) {
            for (auto& tl : from->animation_->getTimelines())
                if (tl->propertyId >= 0) marks_[tl->propertyId] = 1;
            if (w >= 1) {
                freeEntry(from);
                cur->mixingFrom_ = nullptr;
            }
        }
        cur->applied_ = true;
    }
}

}  // namespace skel
