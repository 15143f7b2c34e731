/*
 * Plays effects and music through SDL2_mixer, or only hands out ids when the audio device cannot
 * be opened. createSdlAudioBackend sets SDL up step by step and picks the backend; the mixer
 * backend undoes the set-up when it is destroyed. An effect's file is decoded into a cached chunk
 * and started on a free channel, whose slot then remembers the effect's id. Stopping or querying
 * an effect goes back from id to channel through those slots.
 */
#include "engine/audio/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

// Scales 0..1 to 0..MIX_MAX_VOLUME, which is 128: 0.5 gives 64, and 0.3 gives 38.4, rounded to 38.
int toMixVolume(float v) {
    // std::clamp lets NaN through, and rounding NaN to an integer has no defined result, so
    // non-finite values become full volume first.
    if (!std::isfinite(v)) v = 1;
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Ids shared by both backends: unique and never 0.
class IdSource {
public:
    unsigned next() {
        unsigned id = next_++;
        if (next_ == 0) next_ = 1;
        return id;
    }

private:
    unsigned next_ = 1;
};

class SilentBackend : public AudioBackend {
public:
    unsigned playEffect(const std::string&, bool, float) override { return ids_.next(); }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    void playMusic(const std::string&, bool) override {}
    void setMusicVolume(float) override {}

private:
    IdSource ids_;
};

class SdlMixerBackend : public AudioBackend {
public:
    SdlMixerBackend() : channelIds_(kChannels, 0) {}
    ~SdlMixerBackend() override {
        // Playback stops before the music and chunks are freed, because the mixer reads their
        // memory while they play.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_) {
            if (chunk) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    unsigned playEffect(const std::string& path, bool loop, float volume) override {
        unsigned id = ids_.next();
        Mix_Chunk* chunk = load(path);
        if (!chunk) return id;  // silent sound
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) return id;  // every channel busy: this one stays silent
        // The channel is known only once playback has started, and it may still carry another
        // volume.
        Mix_Volume(ch, toMixVolume(volume));
        channelIds_[static_cast<size_t>(ch)] = id;
        return id;
    }

    void stopEffect(unsigned id) override {
        int ch = channelOf(id);
        if (ch >= 0) {
            Mix_HaltChannel(ch);
            channelIds_[static_cast<size_t>(ch)] = 0;
        }
    }

    void stopAllEffects() override {
        Mix_HaltChannel(-1);
        std::fill(channelIds_.begin(), channelIds_.end(), 0u);
    }

    void setEffectsVolume(float v) override { Mix_Volume(-1, toMixVolume(v)); }

    void playMusic(const std::string& path, bool loop) override {
        // The old track goes first, so a file that fails to load leaves silence and a null music_.
        // Unlike a failed effect, it is tried again on the next call.
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = path.empty() ? nullptr : Mix_LoadMUS(path.c_str());
        if (!music_) {
            logOnce(path, "music");
            return;
        }
        // Music counts plays, so 1 means once; Mix_PlayChannel counts repeats, so there 0 means
        // once.
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
    }

    void setMusicVolume(float v) override { Mix_VolumeMusic(toMixVolume(v)); }

    bool isEffectPlaying(unsigned id) const override { return channelOf(id) >= 0; }

private:
    // A channel still sounding for this id; a finished channel no longer counts.
    int channelOf(unsigned id) const {
        if (id == 0) return -1;
        for (int ch = 0; ch < kChannels; ++ch) {
            // A finished sound leaves its id in the slot until the channel is reused, so a
            // matching id alone does not prove that it still plays.
            if (channelIds_[static_cast<size_t>(ch)] == id && Mix_Playing(ch)) return ch;
        }
        return -1;
    }

    Mix_Chunk* load(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        if (!chunk) logOnce(path, "sound");
        chunks_[path] = chunk;  // a file that failed stays silent without trying again
        return chunk;
    }

    void logOnce(const std::string& path, const char* what) {
        if (failed_.insert(path).second) {
            log("audio: cannot decode %s \"%s\": %s; it stays silent", what, path.c_str(), Mix_GetError());
        }
    }

    IdSource ids_;
    std::vector<unsigned> channelIds_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;
    Mix_Music* music_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s); the game runs silent", SDL_GetError());
        return std::make_unique<SilentBackend>();
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the audio device (%s); the game runs silent", Mix_GetError());
        // SilentBackend has no destructor that would release the audio subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<SilentBackend>();
    }
    // Must equal the size of channelIds_, which is indexed by channel number.
    Mix_AllocateChannels(kChannels);
    return std::make_unique<SdlMixerBackend>();
}

}  // namespace eng
