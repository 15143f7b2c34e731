// Tracks of animations over one skeleton.
//
// Each track plays one current entry and holds a queue behind it. Set replaces the current
// entry and drops the queue; add appends to the queue (or starts at once on an empty track).
// A queued entry whose delay was given as 0 or less starts when the entry before it ends: a
// non-looping one at its animation's end, a looping one at the end of the loop that is playing
// when the entry is added (earlier by the mix duration when a mix is set, so that the fade
// ends there). A negative delay means the same as 0. A positive delay counts from the start
// of the entry before it.
// A non-looping entry that has ended stays current and holds its last pose.
//
// Tracks are applied in order, a higher track over a lower one where both key a property.
// Replacing an entry mixes from it over the mix duration (setMix per pair, setDefaultMix
// otherwise; none: at the next frame) the way the editor previews it: what only the old
// animation keyed fades back to the setup pose, what only the new one keys comes in from the
// setup pose, what both key cross-fades with the old one held at full weight; attachment and
// draw-order keys switch on the first frame of the mix. Clearing a track leaves the pose.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/animation.h"

namespace skel {

class AnimationState;

class TrackEntry {
public:
    const Animation* getAnimation() const { return animation_; }
    int getTrackIndex() const { return track_; }
    bool getLoop() const { return loop_; }
    // Seconds this entry has played (keeps growing after a non-looping animation ends).
    float getTrackTime() const { return trackTime_; }
    // Seconds until it starts: for a queued entry, measured on the previous entry's track time.
    float getDelay() const { return delay_; }
    TrackEntry* getNext() const { return next_; }
    TrackEntry* getMixingFrom() const { return mixingFrom_; }
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    float getMixDuration() const { return mixDuration_; }
    void setMixDuration(float d) { mixDuration_ = d; }
    float getMixTime() const { return mixTime_; }
    float getAlpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = a; }
    // While the mix is below a threshold the old animation's attachment (draw-order) keys
    // still show; 0, the default, switches on the first frame.
    void setAttachmentThreshold(float t) { attachmentThreshold_ = t; }
    void setDrawOrderThreshold(float t) { drawOrderThreshold_ = t; }
    void setMixBlend(MixBlend b) { mixBlend_ = b; }
    // The time into the animation that is posed: wrapped when looping, held at the end otherwise.
    float getAnimationTime() const;
    // True once a non-looping entry has reached its end, or a looping one its first loop's end.
    bool isComplete() const;

private:
    friend class AnimationState;
    void reset();
    const Animation* animation_ = nullptr;
    TrackEntry* next_ = nullptr;
    TrackEntry* mixingFrom_ = nullptr;
    TrackEntry* mixingTo_ = nullptr;
    int track_ = 0;
    bool loop_ = false;
    float trackTime_ = 0, trackLast_ = -1, nextTrackLast_ = -1, delay_ = 0, timeScale_ = 1;
    float animationLast_ = -1, nextAnimationLast_ = -1;
    float mixTime_ = 0, mixDuration_ = 0, alpha_ = 1, interruptAlpha_ = 1, totalAlpha_ = 0;
    float attachmentThreshold_ = 0, drawOrderThreshold_ = 0;
    MixBlend mixBlend_ = MixBlend::Replace;
    // Per timeline: how it is applied while mixing, and for "hold mix" the entry it waits for.
    std::vector<uint8_t> timelineMode_;
    std::vector<TrackEntry*> timelineHoldMix_;
    std::vector<float> timelinesRotation_;  // per rotate timeline: the total turn and the last difference
};

// Mix durations between pairs of animations (by name); the default is no mix.
class AnimationStateData {
public:
    void setMix(const std::string& from, const std::string& to, float duration);
    float getMix(const Animation* from, const Animation* to) const {
        return mixes_.empty() ? defaultMix_ : findMix(from, to);  // asked once per queued entry
    }
    void setDefaultMix(float d) { defaultMix_ = d; }
    float getDefaultMix() const { return defaultMix_; }

private:
    float findMix(const Animation* from, const Animation* to) const;
    std::map<std::pair<std::string, std::string>, float> mixes_;
    float defaultMix_ = 0;
};

class AnimationState {
public:
    explicit AnimationState(const SkeletonData& data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Tracks 0 to kMaxTracks - 1. An unknown animation name or a bad track: one log line,
    // nothing changes, null. Returned entries stay valid until they leave their track.
    static constexpr int kMaxTracks = 64;
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    void clearTracks();
    void clearTrack(int track);
    TrackEntry* getCurrent(int track) const;
    int getTrackCount() const { return static_cast<int>(tracks_.size()); }

    void update(float dt);
    void apply(Skeleton& sk);

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    AnimationStateData& getStateData() { return mixData_; }

    // Called with the track and the animation's name each time an entry becomes current.
    using StartListener = std::function<void(int track, const std::string& animation)>;
    void setStartListener(StartListener l) { listener_ = std::move(l); }

private:
    struct Track {
        TrackEntry* current = nullptr;
        TrackEntry* last = nullptr;  // tail of the queue (current when nothing is queued); always
                                     // reached from current through next_
    };
    TrackEntry* newEntry(int track, const Animation* a, bool loop, TrackEntry* last);
    void freeEntry(TrackEntry* e);
    void freeChain(TrackEntry* first, TrackEntry* last);
    void freeMixingFrom(TrackEntry* e);
    // The track, made when first used; null (and one log line) out of range.
    Track* track(int index, const char* what) {
        return static_cast<size_t>(index) < tracks_.size() ? &tracks_[size_t(index)] : newTrack(index, what);
    }
    Track* newTrack(int index, const char* what);
    void setCurrent(int index, TrackEntry* e);
    void notifyStarts();
    const Animation* findOrReport(const std::string& name);
    bool updateMixingFrom(TrackEntry* to, float dt);
    float applyMixingFrom(TrackEntry* to, Skeleton& sk, MixBlend blend);
    void applyRotate(const Timeline& tl, Skeleton& sk, float time, float alpha, MixBlend blend,
                     std::vector<float>& rotations, size_t i, bool firstFrame);
    void applyAttachment(const Timeline& tl, Skeleton& sk, float time, MixBlend blend, bool attachments);
    void computeModes();
    void computeHold(TrackEntry* e);

    const SkeletonData& data_;
    std::vector<Track> tracks_;
    // Entries live in blocks that only grow (a hub queue of thousands takes a dozen blocks,
    // not an allocation every few entries); addresses never move.
    std::vector<std::unique_ptr<TrackEntry[]>> blocks_;
    size_t blockSize_ = 0, blockUsed_ = 0;
    TrackEntry* freeHead_ = nullptr;  // free entries, linked through next_
    std::vector<std::pair<int, const Animation*>> started_;
    AnimationStateData mixData_;
    StartListener listener_;
    float timeScale_ = 1;
    std::set<std::string> reportedMissing_;
    bool animationsChanged_ = false;
    int unkeyedState_ = 0;
    // The property ids keyed so far while computing modes: open addressing over a power-of-two
    // table, kept between calls; kNoProperty marks a free place (no id has every bit set).
    static constexpr uint64_t kNoProperty = ~uint64_t(0);
    bool firstToKey(uint64_t id);
    std::vector<uint64_t> propertyIds_;
};

}  // namespace skel
