// The audio backend contract, held by the real SDL2_mixer backend (on SDL's dummy driver)
// and by the recording backend the headless game uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/audio/audio_sdl.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"

using namespace eng;

namespace {

// A second of a quiet 440 Hz tone as 16-bit mono WAV.
std::string writeTone(const std::filesystem::path& path) {
    const int rate = 22050, n = rate;
    std::vector<int16_t> samples(n);
    // The sign flips every 25 samples, so one period is 50 samples, and 22050 / 50 makes a square
    // wave of 441 Hz. With n equal to rate it lasts exactly one second.
    for (int i = 0; i < n; ++i) samples[i] = static_cast<int16_t>(2000 * ((i / 25) % 2 ? 1 : -1));
    // Both helpers copy the value's bytes as they lie in memory. WAV headers are little-endian, so
    // the file comes out right on a little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out the first eight bytes: 36 bytes of header still to come plus 44100
    // bytes of samples gives 44136.
    u32(o, 36 + n * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, n * 2);
    o.write(reinterpret_cast<const char*>(samples.data()), n * 2);
    return path.string();
}

struct Files {
    // One folder per test process: ctest runs the cases of this file side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("wardlebee-audio-test-" + std::to_string(::getpid()));
    std::string tone, junk;
    Files() {
        std::filesystem::create_directories(dir);
        tone = writeTone(dir / "tone.wav");
        junk = (dir / "junk.mp3").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a backend opens the file.
        std::ofstream(junk) << "this is not a sound at all";
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

struct Backend {
    const char* name;
    // A factory, not a ready backend: each test gets a fresh one, made after SetUp has chosen the
    // audio driver.
    std::function<std::unique_ptr<AudioBackend>()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of raw bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

class AudioContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Has to come before make(), because SDL reads the driver name from the environment when
        // audio is opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend_ = GetParam().make();
        ASSERT_NE(backend_, nullptr);
    }
    // Declared before backend_, so it is destroyed after it: the backend is gone before the folder
    // with its sound files is removed.
    Files files_;
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace

TEST_P(AudioContract, IdsAreUniqueAndNeverZero) {
    std::set<unsigned> ids;
    for (int i = 0; i < 40; ++i) {  // more than there are mixer channels
        // Every third play is the junk file (14 of the 40) and every even one loops, so failed and
        // endless sounds compete for ids with ordinary ones.
        unsigned id = backend_->playEffect(i % 3 ? files_.tone : files_.junk, i % 2 == 0, 1.0f);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " came twice";
    }
}

TEST_P(AudioContract, StoppingIsHarmlessForAnyId) {
    unsigned loop = backend_->playEffect(files_.tone, true, 0.5f);
    backend_->stopEffect(0);
    backend_->stopEffect(loop + 1000);  // never handed out
    backend_->stopEffect(loop);
    backend_->stopEffect(loop);  // twice
    EXPECT_FALSE(backend_->isEffectPlaying(loop));
    backend_->stopAllEffects();
    backend_->stopAllEffects();
}

TEST_P(AudioContract, MusicAndVolumesTakeAnyInput) {
    backend_->playMusic(files_.tone, true);
    backend_->playMusic(files_.junk, false);  // does not decode: stays silent
    backend_->playMusic("", true);
    // The interface is given values below, inside and above 0 to 1, and NaN. Nothing is read back,
    // so the test is that the calls return and an effect still gets an id afterwards.
    for (float v : {0.0f, 0.5f, 1.0f, -3.0f, 7.0f, std::nanf("")}) {
        backend_->setMusicVolume(v);
        backend_->setEffectsVolume(v);
    }
    EXPECT_NE(backend_->playEffect(files_.tone, false, std::nanf("")), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioContract,
                         ::testing::Values(Backend{"sdl_mixer", [] { return createSdlAudioBackend(); }},
                                           Backend{"recording",
                                                   [] { return std::make_unique<RecordingAudioBackend>(); }}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SdlAudio, LoopingEffectSoundsUntilStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Files files;
    auto backend = createSdlAudioBackend();
    // Both effects loop, so neither can run out by itself between the checks.
    unsigned a = backend->playEffect(files.tone, true, 1.0f);
    unsigned b = backend->playEffect(files.tone, true, 1.0f);
    EXPECT_TRUE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b));
    backend->stopEffect(a);
    EXPECT_FALSE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b)) << "stopping one leaves the others";
    backend->stopAllEffects();
    EXPECT_FALSE(backend->isEffectPlaying(b));
}

TEST(SdlAudio, UndecodableFileIsASilentSoundWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Files files;
    std::vector<std::string> lines;
    setLogSink([&](LogKind, const std::string& l) { lines.push_back(l); });
    auto backend = createSdlAudioBackend();
    unsigned first = backend->playEffect(files.junk, false, 1.0f);
    unsigned second = backend->playEffect(files.junk, false, 1.0f);
    // The sink holds a reference to lines, so it is taken down before the checks and before lines
    // goes out of scope.
    setLogSink({});
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(backend->isEffectPlaying(first));
    size_t mentions = 0;
    // The comparison adds 0 or 1 per line. Two plays must add up to 1; lines about other things
    // are not counted.
    for (const auto& l : lines) mentions += l.find("junk.mp3") != std::string::npos;
    EXPECT_EQ(mentions, 1u);
}

TEST(SdlAudio, NoDeviceGivesASilentBackend) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    setLogSink([&](LogKind, const std::string& l) { lines.push_back(l); });
    auto backend = createSdlAudioBackend();
    // Removed before the ASSERT below, which returns from the test on failure and would leave the
    // sink pointing at a dead vector.
    setLogSink({});
    // The environment belongs to the whole process, so the working driver is put back for whatever
    // runs next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_NE(backend->playEffect("/nowhere.mp3", true, 1), 0u);
    backend->stopAllEffects();
}
