#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/services/file_utils.h"

namespace eng {
namespace {

float clampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// 0.3f is 0.300000012 as a double; the trace shows the volume the game asked for.
double forTrace(float v) { return std::round(static_cast<double>(v) * 1e6) / 1e6; }

}  // namespace

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    // The old backend's effects died with it; ids already handed out simply stop mattering.
    effects_.clear();
    backend_->setEffectsVolume(effectsVolume_);
    backend_->setMusicVolume(musicVolume_);
}

AudioBackend* AudioEngine::getBackend() const { return backend_.get(); }

// One-shot effects end by themselves and nobody stops them, so their ids would pile up for
// the whole session. Once the table has doubled since the last sweep, the ids whose sound
// has ended are forgotten: for them stopEffect and isEffectPlaying behave exactly as before
// (nothing to stop, not playing). Doubling keeps the sweeps' cost constant per effect.
void AudioEngine::forgetFinishedEffects() {
    // A loop is kept until it is stopped, even by a backend that cannot tell what plays.
    std::erase_if(effects_, [this](const auto& kv) {
        const Effect& e = kv.second;
        return e.backendId == 0 || (!e.loop && !backend_->isEffectPlaying(e.backendId));
    });
    sweepAt_ = std::max(kFirstSweep, effects_.size() * 2);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop) {
    if (effects_.size() >= sweepAt_) forgetFinishedEffects();
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // after four billion effects, still never 0
    trace::emit("sound", {{"file", file}, {"id", id}, {"loop", loop}, {"volume", forTrace(effectsVolume_)}});
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        // A silent sound: the game holds an id like any other and goes on unchanged. Reported
        // once: a voice or a splash may play every few seconds.
        if (firstReport("sound:" + file)) assertLog("missing sound \"%s\"", file.c_str());
        effects_[id] = {0, loop};
        return id;
    }
    effects_[id] = {backend_->playEffect(path, loop, effectsVolume_), loop};
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    trace::emit("sound_stop", {{"id", id}});
    auto it = effects_.find(id);
    if (it == effects_.end()) return;
    if (it->second.backendId != 0) backend_->stopEffect(it->second.backendId);
    effects_.erase(it);
}

void AudioEngine::stopAllEffects() {
    trace::emit("sound_stop_all");
    effects_.clear();
    backend_->stopAllEffects();
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    trace::emit("music", {{"file", file}, {"loop", loop}});
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        if (firstReport("sound:" + file)) assertLog("missing music \"%s\"", file.c_str());
        return;
    }
    backend_->playMusic(path, loop);
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    trace::emit("music_volume", {{"v", forTrace(musicVolume_)}});
    backend_->setMusicVolume(musicVolume_);
}

float AudioEngine::getBackgroundMusicVolume() const { return musicVolume_; }

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    trace::emit("fx_volume", {{"v", forTrace(effectsVolume_)}});
    backend_->setEffectsVolume(effectsVolume_);
}

float AudioEngine::getEffectsVolume() const { return effectsVolume_; }

bool AudioEngine::isEffectPlaying(unsigned id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.backendId != 0 && backend_->isEffectPlaying(it->second.backendId);
}

}  // namespace eng
