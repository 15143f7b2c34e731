// Steps that put sounds, drawing order and skeleton animations on the same action timeline as
// the engine's moves and fades, and the length of a skeleton animation for waiting on it.
#pragma once

#include <string>

#include "engine/actions/action.h"

namespace skel {
class SkeletonAnimation;
}

// Plays a sound effect for as long as the action runs: started when the action starts,
// stopped when it stops (its time is up, its sequence moves on, or its target's actions are
// stopped). The reverse of a sound is the same sound.
class SoundAction : public eng::ActionInterval {
public:
    static SoundAction* create(const std::string& file, float duration);

    void startWithTarget(eng::Node* target) override;
    void stop() override;
    SoundAction* reverse() const override;

    virtual const std::string& getFileName() const { return fileName_; }
    virtual unsigned getID() const { return effectId_; }
    virtual bool init(const std::string& file, float duration);
    SoundAction* clone() const override;

private:
    std::string fileName_;
    unsigned effectId_ = 0;
};

// Gives its target a new z-order when it starts; takes no time.
class ZorderChange : public eng::ActionInterval {
public:
    static ZorderChange* create(const unsigned int& z);
    void startWithTarget(eng::Node* target) override;
    virtual bool init(const unsigned int& z);
    ZorderChange* clone() const override;

private:
    unsigned int zOrder_ = 0;
};

// Clears every track of a skeleton node (not necessarily the action's target) and sets the
// named animation on track 0. The node is not retained: it must outlive the action, as the
// screens' own nodes do.
class SetAnimation : public eng::ActionInstant {
public:
    static SetAnimation* create(skel::SkeletonAnimation* skeleton, const char* name, bool loop);
    bool initWithAniamtion(skel::SkeletonAnimation* skeleton, const char* name, bool loop);
    void update(float t) override;
    SetAnimation* clone() const override;

private:
    skel::SkeletonAnimation* skeleton_ = nullptr;
    std::string name_;  // an owned copy: callers need not keep the text alive
    bool loop_ = false;
};

// The duration in seconds of the first animation of the node's skeleton data whose name is
// exactly `name` (case-sensitive); 0 when there is none (or no node).
float GetAnimationDuration(skel::SkeletonAnimation* skeleton, const std::string& name);
