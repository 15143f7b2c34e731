/*
 * Logs each audio command and keeps a model of what would be sounding, without making a sound.
 * Resolved paths are cut back to asset names before they are stored. playing_ holds the running
 * effects and oneShots_ the start order of the non-looping ones, so a one-shot must enter and
 * leave both together. Questions about what plays are answered from that model, so trimming or
 * clearing the call list does not affect them.
 */
#include "engine/audio/recording_backend.h"

#include <filesystem>

#include "engine/services/file_utils.h"

namespace eng {
namespace {

// Tests speak in asset names; the backend is handed resolved paths.
std::string assetNameOf(const std::string& fullPath) {
    std::error_code ec;
    const std::string& rootDir = FileUtils::getInstance()->getAssetRoot();
    // An absolute root is resolved once (as FileUtils does), not with a path walk per sound.
    static std::string resolvedOf, resolved;
    std::string root;
    // Only an absolute root is cached: a relative one depends on the current directory, which can
    // change. A different root misses the cache and is resolved again.
    if (!rootDir.empty() && rootDir.front() == '/' && rootDir == resolvedOf) {
        root = resolved;
    } else {
        root = std::filesystem::weakly_canonical(rootDir.empty() ? "." : rootDir, ec).string();
        if (ec || root.empty()) return fullPath;
        // The closing slash makes the prefix end at a directory border: with root "/game/assets/",
        // "/game/assets/sfx/a.mp3" becomes "sfx/a.mp3", while "/game/assets2/a.mp3" stays whole.
        if (root.back() != '/') root += '/';
        if (!rootDir.empty() && rootDir.front() == '/') {
            resolvedOf = rootDir;
            resolved = root;
        }
    }
    if (fullPath.compare(0, root.size(), root) == 0) return fullPath.substr(root.size());
    return fullPath;
}

}  // namespace

RecordingAudioBackend* RecordingAudioBackend::install() {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // Taken before the move empties backend; it is valid until AudioEngine gets another backend.
    RecordingAudioBackend* raw = backend.get();
    AudioEngine::getInstance()->setBackend(std::move(backend));
    raw->clearCalls();  // the volumes handed over on installation are not the game's calls
    return raw;
}

// At 8192 stored calls the latest 4095 stay, and the new one makes 4096.
void RecordingAudioBackend::record(Call call) {
    // Dropping the older half at once keeps the cost per call constant.
    if (calls_.size() >= 2 * kKeptCalls) calls_.erase(calls_.begin(), calls_.end() - static_cast<long>(kKeptCalls - 1));
    calls_.push_back(std::move(call));
}

unsigned RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float volume) {
    unsigned id = nextId_++;
    std::string file = assetNameOf(fullPath);
    record({CallKind::PlayEffect, file, loop, volume, id});
    if (!loop) {
        oneShots_.push_back(id);
        // The 257th one-shot ends the oldest one; loops are not in this queue and never expire.
        if (oneShots_.size() > kMaxOneShots) {
            playing_.erase(oneShots_.front());
            oneShots_.pop_front();
        }
    }
    playing_[id] = {std::move(file), loop};
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned id) {
    record({CallKind::StopEffect, {}, false, 0, id});
    playing_.erase(id);
    std::erase(oneShots_, id);
}

void RecordingAudioBackend::stopAllEffects() {
    record({CallKind::StopAllEffects, {}, false, 0, 0});
    playing_.clear();
    oneShots_.clear();
}

void RecordingAudioBackend::setEffectsVolume(float v) {
    record({CallKind::EffectsVolume, {}, false, v, 0});
    effectsVolume_ = v;
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    musicFile_ = assetNameOf(fullPath);
    musicLoop_ = loop;
    record({CallKind::PlayMusic, musicFile_, loop, musicVolume_, 0});
}

void RecordingAudioBackend::setMusicVolume(float v) {
    record({CallKind::MusicVolume, {}, false, v, 0});
    musicVolume_ = v;
}

size_t RecordingAudioBackend::loopingCount() const {
    size_t n = 0;
    for (const auto& [id, p] : playing_) n += p.loop ? 1 : 0;
    return n;
}

std::vector<std::string> RecordingAudioBackend::playingFiles() const {
    std::vector<std::string> out;
    for (const auto& [id, p] : playing_) out.push_back(p.file);
    return out;
}

void RecordingAudioBackend::finishOneShots() {
    std::erase_if(playing_, [](const auto& kv) { return !kv.second.loop; });
    // Ids left here would count towards kMaxOneShots although their sounds have ended.
    oneShots_.clear();
}

}  // namespace eng
