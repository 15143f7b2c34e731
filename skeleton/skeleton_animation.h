// The skeleton node: a scene-graph node that plays a skeleton's animations and draws its
// region and mesh attachments through the engine's draw list.
//
// Each node owns its pose and its animation state; the skeleton data may be shared (the
// application's skeleton-data cache hands the same data to many nodes) or owned by the node
// (createWithFile). The node advances its animation by the frame's dt while it is part of the
// running scene. Its bounding box is the box of the current pose in its parent's space.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "skeleton/animation_state.h"
#include "skeleton/clipping.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_data.h"

namespace skel {

class SkeletonAnimation : public eng::Node {
public:
    // Reads both files (atlas first; its pages through the texture cache) and owns the result.
    // A file that cannot be read gives a node with an empty skeleton, after one
    // assertion-log line, so a screen goes on.
    static SkeletonAnimation* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                             float scale = 1.0f);
    // Shares `data`; null data gives an empty skeleton.
    static SkeletonAnimation* createWithData(std::shared_ptr<const SkeletonData> data);

    // Reads a skeleton with its atlas; null (and *error set to the texts the game reports) when
    // either cannot be read. Page textures are loaded.
    static std::shared_ptr<const SkeletonData> readFiles(const std::string& skeletonFile, const std::string& atlasFile,
                                                         float scale, std::string* error);

    const char* getClassName() const override { return "SkeletonAnimation"; }

    // --- tracks ---------------------------------------------------------------------------
    // A missing animation name: one log line, nothing queued, null.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    void clearTracks();
    void clearTrack(int track = 0);
    TrackEntry* getCurrent(int track = 0) const;
    void setMix(const std::string& from, const std::string& to, float duration);
    // The mix between any two animations without a setMix of their own (0: none).
    void setDefaultMix(float duration);
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    // Called with the track and the animation's name whenever an entry becomes current.
    void setAnimationListener(std::function<void(int track, const std::string& animation)> l);

    // --- pose -----------------------------------------------------------------------------
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // False (and one log line) when the data has no such skin.
    bool setSkin(const std::string& name);
    Slot* findSlot(const std::string& name);
    Bone* findBone(const std::string& name);
    bool setAttachment(const std::string& slot, const std::string& attachment);

    const SkeletonData* getSkeletonData() const { return data_.get(); }
    std::shared_ptr<const SkeletonData> getSharedSkeletonData() const { return data_; }
    // The skeleton with its world transform up to date.
    Skeleton& getSkeleton() {
        settleWorld();
        return *skeleton_;
    }
    AnimationState& getState() { return *state_; }

    // Advances the animation by dt (times the time scale) and poses the skeleton; the node's
    // per-frame update calls it. The world transform, a function of the pose alone, is worked
    // out when something looks at it (a frame, a box, the skeleton or a bone handed out), so
    // a headless run that draws nothing skips it.
    void updateSkeleton(float dt);
    void update(float dt) override;
    void draw(eng::DrawList& list, const eng::AffineTransform& worldTransform, float opacity) override;
    eng::Rect getBoundingBox() const override;
    void onEnter() override;

    SkeletonAnimation();
    ~SkeletonAnimation() override;

private:
    bool initWithData(std::shared_ptr<const SkeletonData> data);
    void settleWorld() const {
        if (!worldStale_) return;
        skeleton_->updateWorldTransform();
        worldStale_ = false;
    }

    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1;
    mutable bool worldStale_ = false;  // posed since the world transform was last worked out
    std::vector<float> worldScratch_;
    std::vector<eng::DrawVertex> vertexScratch_;
    std::vector<eng::Color4B> darkScratch_;
    SkeletonClipping clipping_;
};

}  // namespace skel
