// The audio interface every screen uses. Effect ids are unique and never 0; stopping an unknown
// or finished id is harmless. Volumes are 0..1. The backend (SDL2_mixer in the window, a
// recording one headless and in tests) is installed once at start-up; without one, a silent
// recording backend is used. Every call is traced ("sound", "sound_stop", "music", ...).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts an effect; returns the backend's id (never 0).
    virtual unsigned playEffect(const std::string& fullPath, bool loop, float volume) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void setMusicVolume(float v) = 0;
    // Whether a backend id still sounds; backends that cannot tell say false.
    virtual bool isEffectPlaying(unsigned /*id*/) const { return false; }
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const;

    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const;
    void setEffectsVolume(float v);
    float getEffectsVolume() const;
    // False for unknown, stopped, finished and silent (missing-file) effects.
    bool isEffectPlaying(unsigned id) const;
    // How many effect ids are still remembered (playing ones, and finished ones not yet
    // forgotten); it stays bounded however many one-shot effects a long session plays.
    size_t trackedEffectCount() const { return effects_.size(); }

private:
    AudioEngine();
    void forgetFinishedEffects();
    std::unique_ptr<AudioBackend> backend_;
    // Our ids (what the game holds) to the backend's; 0 marks a silent effect of a missing file.
    struct Effect {
        unsigned backendId;
        bool loop;
    };
    std::unordered_map<unsigned, Effect> effects_;
    unsigned nextId_ = 1;
    size_t sweepAt_ = kFirstSweep;
    static constexpr size_t kFirstSweep = 256;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
};

}  // namespace eng
