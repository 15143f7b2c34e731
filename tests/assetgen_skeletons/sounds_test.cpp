// The sounds of the placeholder pack: sentences, loops, exact lengths, and the programs that
// make them called without a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/assetgen/sounds/effects.h"
#include "tools/assetgen/sounds/process.h"
#include "tools/assetgen/sounds/sounds.h"
#include "tools/assetgen/sounds/studio.h"
#include "tools/assetgen/sounds/synth.h"
#include "tools/assetgen/sounds/wav.h"
#include "tools/assets/manifest.h"

namespace {

const std::string kAssets = std::string(WARDLEBEE_SOURCE_DIR) + "/assets";

// The problems the loader reports are dropped here, so a manifest that loads badly is noticed only
// through the tests' own checks, such as at least one voice or exactly three loops.
manifest::Manifest packManifest() {
    std::vector<manifest::Problem> problems;
    return manifest::load(kAssets + "/manifest.txt", problems);
}

// All three programs are needed to speak, shape and encode a voice, so one missing tool is enough
// to skip the voice test.
bool haveSpeechTools() {
    return sndgen::programExists("espeak-ng") && sndgen::programExists("sox") && sndgen::programExists("lame");
}

TEST(Sentences, FileNamesBecomeFriendlySentences) {
    // Each pair pins a rewriting rule: capitals become lower case except at the start, in "I" and
    // in a name; "AW" grows to "Aww"; the digit 1 is read as "one"; "SHOILD" and "BECAREFUL" are
    // repaired; doubled and trailing spaces go.
    const std::pair<const char*, const char*> cases[] = {
        {"AW THAT WAS TOO HOT .mp3", "Aww that was too hot"},
        {"A AW CHOOSE THE RIGHT 1 .mp3", "A aww choose the right one"},
        {"YOU SHOILD NEVER OPEN THE DOOR TO STRANGERS.mp3", "You should never open the door to strangers"},
        {"BECAREFUL WHILE OPENING THE DOOR.mp3", "Be careful while opening the door"},
        {"HEY I AM LIDIYA.mp3", "Hey I am Lidiya"},
        {"YOU DID  A GREAT JOB .mp3", "You did a great job"},
        {"THAT'S GOOD FOR YOU .mp3", "That's good for you"},
    };
    for (const auto& [file, sentence] : cases) EXPECT_EQ(sndgen::sentenceFor(file), sentence) << file;
    // The two opening voices are named for their role; they say real sentences instead.
    for (const char* role : {"STARTING VOCAL.mp3", "FOOD_STARTING VOCAL.mp3"})
        EXPECT_EQ(sndgen::sentenceFor(role).find("ocal"), std::string::npos) << role;
}

TEST(SoundPack, EveryManifestSoundHasAWayToBeMade) {
    const manifest::Manifest m = packManifest();
    const auto& recipes = sndgen::effectRecipes();
    int voices = 0;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Sound)) {
        // A voice is spoken from its own file name, so it needs a sentence; every other kind is
        // looked up by its exact manifest name among the recipes.
        if (e->soundKind == "voice") {
            ++voices;
            EXPECT_FALSE(sndgen::sentenceFor(e->name).empty()) << e->name;
        } else {
            EXPECT_TRUE(recipes.count(e->name)) << e->name << " (" << e->soundKind << ") has no recipe";
        }
    }
    // Without this count an empty manifest would skip the loop and pass.
    EXPECT_GT(voices, 0);
}

// The looping sounds repeat without a click and without fading out and in: the step from the
// last sample back to the first is no bigger than the sound's ordinary steps, and both ends
// carry sound.
TEST(SoundPack, LoopsJoinTheirOwnStart) {
    const manifest::Manifest m = packManifest();
    sndgen::Studio studio;
    int loops = 0;
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Sound)) {
        if (!e->loop) continue;
        ++loops;
        SCOPED_TRACE(e->name);
        sndgen::Pcm pcm;
        std::string error, warning;
        ASSERT_TRUE(sndgen::makeSound(studio, *e, pcm, error, warning)) << error;
        const auto& s = pcm.samples;
        // This has to be an ASSERT: the lines below index into the samples and would read out of
        // bounds if the sound came back empty.
        ASSERT_EQ(s.size(), static_cast<size_t>(std::llround(e->duration * sndgen::kRate)));
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // Takes the step that 99.9% of the others do not exceed, not the largest one. With 10,000
        // steps it is index 9990, so nine bigger steps are ignored and one sharp attack inside the
        // sound cannot excuse a click at the join.
        const float ordinary = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(s.front() - s.back()), ordinary) << "click at the loop point";
        // The caller keeps from + n within the samples and n above zero, since the sum is divided
        // by n.
        auto rms = [&](size_t from, size_t n) {
            double sum = 0;
            for (size_t i = from; i < from + n; ++i) sum += s[i] * s[i];
            return std::sqrt(sum / n);
        };
        // A fade brings the last and first 20 ms close to silence; a quiet note (the tune ends
        // on a rest) stays well above that.
        const size_t edge = sndgen::kRate / 50;
        const double whole = rms(0, s.size());
        // The threshold follows the sound's own loudness: with an overall level of 0.2, each edge
        // must be above 0.01.
        EXPECT_GT(rms(0, edge), 0.05 * whole) << "fades in";
        EXPECT_GT(rms(s.size() - edge, edge), 0.05 * whole) << "fades out";
    }
    // The count is exact, so adding or removing a loop in the manifest means changing it here too.
    // It also fails if the loop flag stops being read.
    EXPECT_EQ(loops, 3);
}

// A voice lasts exactly its step, sped up when it must be; a sentence too long even at the
// fastest friendly speed is cut to length with a warning rather than overrunning its step.
TEST(SoundPack, VoicesLastExactlyTheirStep) {
    if (!haveSpeechTools()) GTEST_SKIP() << "espeak-ng, sox or lame missing";
    sndgen::Studio studio;
    struct Case {
        const char* name;
        double duration;
        bool cut;
    };
    const Case cases[] = {
        {"CLOSE THE TAP .mp3", 1.28, false},
        {"LET'S CLEAN THE FLOOR .mp3", 1.0, false},  // needs speeding up
        {"THEY ARE ALL IN THEIR PLACE YOU DID A GREAT JOB .mp3", 1.0, true},
    };
    for (const Case& c : cases) {
        // The entry is built by hand instead of taken from the manifest, so the test picks the
        // durations that make a sentence fit, speed up or be cut.
        manifest::Entry e;
        e.kind = manifest::Kind::Sound;
        e.name = c.name;
        e.duration = c.duration;
        e.soundKind = "voice";
        sndgen::Pcm pcm;
        std::string error, warning;
        ASSERT_TRUE(sndgen::makeSound(studio, e, pcm, error, warning)) << error;
        EXPECT_EQ(pcm.samples.size(), static_cast<size_t>(std::llround(c.duration * sndgen::kRate))) << c.name;
        // Cutting still counts as success, so the warning is the only sign of it. The comparison
        // works both ways: a sentence that fits must not warn.
        EXPECT_EQ(!warning.empty(), c.cut) << c.name << ": " << warning;
        float peak = 0;
        for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.5f) << c.name << " is silent";
        std::string mp3;
        ASSERT_TRUE(studio.encodeMp3(pcm, mp3, error)) << error;
        // An MP3 opens either with an ID3 tag or directly with a frame, whose first byte is 0xff.
        // The cast matters where char is signed, as that byte would otherwise compare as -1.
        EXPECT_TRUE(mp3.size() > 3 && (mp3.compare(0, 3, "ID3") == 0 || static_cast<unsigned char>(mp3[0]) == 0xff));
    }
}

TEST(SoundPack, UnknownEffectsAndBadDurationsAreRefused) {
    sndgen::Studio studio;
    manifest::Entry e;
    e.kind = manifest::Kind::Sound;
    e.name = "Kazoo solo.mp3";
    e.duration = 1;
    e.soundKind = "effect";
    sndgen::Pcm pcm;
    std::string error, warning;
    EXPECT_FALSE(sndgen::makeSound(studio, e, pcm, error, warning));
    EXPECT_NE(error.find("Kazoo solo.mp3: no recipe"), std::string::npos) << error;
    // The name changes along with the duration, so that the missing recipe is no longer the reason
    // for the refusal.
    e.name = "Other button.mp3";
    e.duration = -1;
    EXPECT_FALSE(sndgen::makeSound(studio, e, pcm, error, warning));
    EXPECT_NE(error.find("duration"), std::string::npos) << error;
}

// The program "test" with "=" exits with 0 only if it gets two equal strings as single arguments,
// so success shows that nothing was split or interpreted on the way.
TEST(Programs, ArgumentsReachTheProgramUntouched) {
    std::string error;
    // Quotes, '&' and spaces would all mean something to a shell.
    EXPECT_TRUE(sndgen::runProgram({"test", "it's & \"co\"", "=", "it's & \"co\""}, error)) << error;
    EXPECT_FALSE(sndgen::runProgram({"false"}, error));
    EXPECT_NE(error.find("exited with 1"), std::string::npos) << error;
    // 127 is the customary status for a command that cannot be found, as opposed to one that ran
    // and failed like "false" above.
    EXPECT_FALSE(sndgen::runProgram({"wardlebee-no-such-program"}, error));
    EXPECT_NE(error.find("127"), std::string::npos) << error;
    EXPECT_FALSE(sndgen::runProgram({}, error));
    EXPECT_TRUE(sndgen::programExists("sh"));
    EXPECT_FALSE(sndgen::programExists("wardlebee-no-such-program"));
}

TEST(Wav, RoundTripAndRefusals) {
    // Silence serves only as a buffer of the right length and rate; a sine at half of full scale
    // then replaces the zeros, so that lost or misread samples show up.
    sndgen::Pcm pcm = sndgen::synth::silence(0.01);
    for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = std::sin(i * 0.1) * 0.5f;
    // The process id keeps test runs that share the temp folder from overwriting each other's
    // file.
    const std::string path = testing::TempDir() + "/roundtrip-" + std::to_string(::getpid()) + ".wav";
    std::string error;
    ASSERT_TRUE(sndgen::writeWav(path, pcm, error)) << error;
    sndgen::Pcm back;
    ASSERT_TRUE(sndgen::readWav(path, back, error)) << error;
    ASSERT_EQ(back.samples.size(), pcm.samples.size());
    EXPECT_EQ(back.rate, sndgen::kRate);
    // The tolerance is one step of a 16-bit sample, about 0.00003, which leaves room for rounding
    // but not for a wrong scale.
    for (size_t i = 0; i < pcm.samples.size(); ++i) EXPECT_NEAR(back.samples[i], pcm.samples[i], 1.0 / 32767);

    const std::string junk = testing::TempDir() + "/junk-" + std::to_string(::getpid()) + ".wav";
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    // RIFF and WAVE stand at their proper offsets, 0 and 8, so the reader cannot refuse this on
    // the signature alone; it has to notice that no usable chunk follows.
    std::fputs("RIFF....WAVEjunk", f);
    std::fclose(f);
    EXPECT_FALSE(sndgen::readWav(junk, back, error));
    EXPECT_NE(error.find(junk), std::string::npos) << error;
    EXPECT_FALSE(sndgen::readWav(testing::TempDir() + "/missing.wav", back, error));
}

TEST(Synth, FitLengthPadsOrCutsWithoutAClick) {
    sndgen::Pcm pcm = sndgen::synth::silence(0.5);
    // A constant 0.8 makes a bare cut obvious: the last sample would stay at 0.8 instead of
    // falling below 0.01.
    for (float& v : pcm.samples) v = 0.8f;
    sndgen::synth::fitLength(pcm, 0.25);
    ASSERT_EQ(pcm.samples.size(), static_cast<size_t>(0.25 * sndgen::kRate));
    EXPECT_LT(std::fabs(pcm.samples.back()), 0.01f);  // faded at the cut
    sndgen::synth::fitLength(pcm, 1.0);
    ASSERT_EQ(pcm.samples.size(), static_cast<size_t>(sndgen::kRate));
    // Padding is exact zero, not merely quiet, so comparing floats for equality is sound here.
    EXPECT_EQ(pcm.samples.back(), 0.0f);
}

}  // namespace
