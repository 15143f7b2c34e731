// An audio backend that plays nothing and remembers everything: the default when no real
// backend is installed (headless), and what screen tests inspect.
//
// Virtual time knows no sound lengths, so a one-shot effect counts as playing until it is
// stopped, a test calls finishOneShots(), or kMaxOneShots later one-shots have started (a
// sound still playing after that many others is long over in any real run).
//
// Memory stays bounded however long a headless run lasts: the call list keeps the latest
// kKeptCalls calls at least (at most twice that), oldest dropped first.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace eng {

class RecordingAudioBackend : public AudioBackend {
public:
    enum class CallKind { PlayEffect, StopEffect, StopAllEffects, EffectsVolume, PlayMusic, MusicVolume };
    struct Call {
        CallKind kind;
        std::string file;  // asset name (relative to the asset root) for the two play calls
        bool loop = false;
        float volume = 0;  // the effect's volume, or the new volume
        unsigned id = 0;   // this backend's id for PlayEffect and StopEffect
    };

    static constexpr size_t kKeptCalls = 4096;
    static constexpr size_t kMaxOneShots = 256;

    // Installs a fresh recorder into AudioEngine and returns it (owned by AudioEngine).
    static RecordingAudioBackend* install();

    unsigned playEffect(const std::string& fullPath, bool loop, float volume) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void setMusicVolume(float v) override;
    bool isEffectPlaying(unsigned id) const override { return playing_.count(id) != 0; }

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    size_t playingCount() const { return playing_.size(); }
    size_t loopingCount() const;
    // Asset names of the effects still playing, in the order they started.
    std::vector<std::string> playingFiles() const;
    void finishOneShots();

    const std::string& musicFile() const { return musicFile_; }
    bool musicLoops() const { return musicLoop_; }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }

private:
    void record(Call call);
    struct Playing {
        std::string file;
        bool loop;
    };
    std::vector<Call> calls_;
    std::map<unsigned, Playing> playing_;  // ordered by id = by start
    std::deque<unsigned> oneShots_;        // the one-shots in playing_, oldest first
    unsigned nextId_ = 1;
    std::string musicFile_;
    bool musicLoop_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace eng
