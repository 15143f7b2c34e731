/*
 * Plays effects and music through the one AudioEngine instance and checks the results from both
 * sides: what the engine reports and traces, and what a recording backend received. The engine
 * outlives each test, so the fixture sets the volumes, asset root and backend before every case,
 * and puts back the root and removes the backend afterwards. Sound ids come from the engine and
 * are compared with each other, not with fixed numbers; the recorder keeps a separate numbering of
 * its own. One-shots stay "playing" until a test finishes or stops them or the recorder drops the
 * oldest, so the tests decide when sounds end.
 */
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/recording_backend.h"
#include "engine/services/file_utils.h"
#include "test_support.h"

using eng::AudioEngine;
using eng::RecordingAudioBackend;
using testing_support::Capture;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // The old root is read before it is replaced, so TearDown can restore it. Volumes are set to 1
    // here because an earlier test may have left the shared engine at another level.
    void SetUp() override {
        files = eng::FileUtils::getInstance();
        oldRoot = files->getAssetRoot();
        // One byte is enough: these tests depend on a file's name and existence, not on its
        // contents.
        dir.write("click.mp3", "x");
        dir.write("loop water.mp3", "x");
        dir.write("Title music.mp3", "x");
        files->setAssetRoot(dir.path().string());
        audio = AudioEngine::getInstance();
        audio->setEffectsVolume(1);
        audio->setBackgroundMusicVolume(1);
        rec = RecordingAudioBackend::install();
    }
    // Runs before the fixture's members are destroyed, so the engine and the file utilities let go
    // of the recorder and the temporary root while dir still exists.
    void TearDown() override {
        audio->setBackend(nullptr);
        files->setAssetRoot(oldRoot);
    }

    testing_support::TempDir dir;
    eng::FileUtils* files = nullptr;
    std::string oldRoot;
    AudioEngine* audio = nullptr;
    RecordingAudioBackend* rec = nullptr;
};

}  // namespace

TEST_F(AudioTest, IdsAreUniqueAndNeverZeroEvenForMissingFiles) {
    Capture cap;
    std::set<unsigned> ids;
    for (int i = 0; i < 50; ++i) {
        for (const char* f : {"click.mp3", "missing.mp3"}) {
            // Even rounds loop and odd rounds do not, so both kinds of effect are covered. The
            // missing file must also return a fresh non-zero id, which makes 100 distinct ids over
            // 50 rounds.
            unsigned id = audio->playEffect(f, i % 2 == 0);
            EXPECT_NE(id, 0u);
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " handed out twice";
        }
    }
    // One line for the missing file, however often it is played.
    ASSERT_EQ(cap.asserts.size(), 1u);
    EXPECT_EQ(cap.asserts[0], "missing sound \"missing.mp3\"");
    // Nothing finishes here, so all 50 plays of click.mp3 (25 loops and 25 one-shots) still count.
    EXPECT_EQ(rec->playingCount(), 50u) << "missing files reach no backend";
}

TEST_F(AudioTest, StoppingTracksWhatPlaysAndUnknownIdsAreHarmless) {
    unsigned loop = audio->playEffect("loop water.mp3", true);
    unsigned once = audio->playEffect("click.mp3");
    unsigned silent = audio->playEffect("missing.mp3", true);
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    EXPECT_FALSE(audio->isEffectPlaying(silent));
    // Two loops were requested, but the missing one never reached the recorder.
    EXPECT_EQ(rec->loopingCount(), 1u);
    EXPECT_EQ(rec->playingFiles(), (std::vector<std::string>{"loop water.mp3", "click.mp3"}));

    // Ends the one-shot but leaves the loop running, which the stops below must not disturb.
    rec->finishOneShots();
    EXPECT_FALSE(audio->isEffectPlaying(once));
    audio->stopEffect(once);     // finished
    audio->stopEffect(silent);   // never sounded
    audio->stopEffect(0);
    audio->stopEffect(123456);   // never handed out
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    audio->stopEffect(loop);
    audio->stopEffect(loop);     // twice
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_EQ(rec->playingCount(), 0u);

    // Two copies of the same file get separate ids; stopping all must end both, not just one per
    // file name.
    audio->playEffect("loop water.mp3", true);
    audio->playEffect("loop water.mp3", true);
    audio->stopAllEffects();
    EXPECT_EQ(rec->playingCount(), 0u);
}

TEST_F(AudioTest, VolumesClampToTheUnitRangeAndReachTheBackend) {
    // NaN compares false with every bound, so a clamp built on comparisons could let it through;
    // the table pins it to 0. The infinite case comes last and leaves both volumes at 1.
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {0, 0}, {1, 1}, {NAN, 0}, {INFINITY, 1}};
    for (const auto& c : cases) {
        audio->setEffectsVolume(c.in);
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_EQ(audio->getEffectsVolume(), c.out) << c.in;
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.out) << c.in;
        EXPECT_EQ(rec->effectsVolume(), c.out);
        EXPECT_EQ(rec->musicVolume(), c.out);
    }
    // Differs from the 1 left by the table, so a stale volume would show, and 0.25 is exact in
    // binary, so plain equality works.
    audio->setEffectsVolume(0.25f);
    audio->playEffect("click.mp3");
    EXPECT_EQ(rec->calls().back().volume, 0.25f) << "an effect starts at the effects volume";
}

TEST_F(AudioTest, EveryCallIsTraced) {
    Capture cap;
    audio->setEffectsVolume(0.3f);
    unsigned a = audio->playEffect("click.mp3");
    audio->playEffect("loop water.mp3", true);
    audio->stopEffect(a);
    audio->stopAllEffects();
    audio->playBackgroundMusic("Title music.mp3");
    audio->playBackgroundMusic("missing music.mp3", false);
    audio->setBackgroundMusicVolume(0);
    // Ids are handed out one after another, so the second effect has the first one's id plus one.
    // Building the text from the returned id keeps the test independent of how many ids were used
    // before.
    const std::string ida = std::to_string(a), idb = std::to_string(a + 1);
    EXPECT_EQ(cap.trace, (std::vector<std::string>{
                             R"({"t":0.000,"ev":"fx_volume","v":0.3})",
                             R"({"t":0.000,"ev":"sound","file":"click.mp3","id":)" + ida + R"(,"loop":false,"volume":0.3})",
                             R"({"t":0.000,"ev":"sound","file":"loop water.mp3","id":)" + idb + R"(,"loop":true,"volume":0.3})",
                             R"({"t":0.000,"ev":"sound_stop","id":)" + ida + "}",
                             R"({"t":0.000,"ev":"sound_stop_all"})",
                             R"({"t":0.000,"ev":"music","file":"Title music.mp3","loop":true})",
                             R"({"t":0.000,"ev":"music","file":"missing music.mp3","loop":false})",
                             R"({"t":0.000,"ev":"assert","text":"missing music \"missing music.mp3\""})",
                             R"({"t":0.000,"ev":"music_volume","v":0})",
                         }));
    // The missing track is traced as a request and then reported, but it replaces neither the
    // current file nor its loop flag.
    EXPECT_EQ(rec->musicFile(), "Title music.mp3");
    EXPECT_TRUE(rec->musicLoops());
}

TEST_F(AudioTest, ANewBackendGetsTheCurrentVolumesAndOldIdsStayHarmless) {
    audio->setEffectsVolume(0.5f);
    audio->setBackgroundMusicVolume(0.0f);
    unsigned old = audio->playEffect("loop water.mp3", true);
    // From here on rec is no longer used, since the new recorder has taken its place.
    RecordingAudioBackend* next = RecordingAudioBackend::install();
    EXPECT_EQ(next->effectsVolume(), 0.5f);
    EXPECT_EQ(next->musicVolume(), 0.0f);
    EXPECT_FALSE(audio->isEffectPlaying(old));
    audio->stopEffect(old);
    // Neither handing over the volumes nor stopping an id from the previous backend may appear as
    // a call. The recorder numbers from 1 again, so a forwarded stale id could hit an unrelated
    // sound.
    EXPECT_TRUE(next->calls().empty());
    EXPECT_NE(audio->playEffect("click.mp3"), old);
}

// A long session plays one-shot effects that nobody stops. Their ids must not pile up, and
// forgetting them must change nothing the game sees: a loop started long ago still stops,
// effects still playing still play, and stopping an old finished id stays harmless.
TEST_F(AudioTest, FinishedOneShotsAreForgottenButLoopsAndPlayingEffectsAreNot) {
    Capture cap;
    const unsigned loop = audio->playEffect("loop water.mp3", true);
    const unsigned firstShot = audio->playEffect("click.mp3");
    rec->finishOneShots();
    size_t most = 0;
    for (int i = 0; i < 5000; ++i) {
        audio->playEffect(i % 7 ? "click.mp3" : "missing.mp3");
        // One-shots end after every 50 plays, the last time at i = 4999, so at most 50 are live at
        // once. The limit of 1000 below leaves room for the engine to forget finished ids in
        // batches.
        if (i % 50 == 49) rec->finishOneShots();
        most = std::max(most, audio->trackedEffectCount());
    }
    const unsigned lastShot = audio->playEffect("click.mp3");
    EXPECT_LT(most, 1000u) << "finished one-shots pile up";
    EXPECT_TRUE(audio->isEffectPlaying(loop));
    EXPECT_TRUE(audio->isEffectPlaying(lastShot));  // started after the last finish
    EXPECT_FALSE(audio->isEffectPlaying(firstShot));
    audio->stopEffect(firstShot);  // long forgotten: harmless
    // Empties the record so that the loop's stop must be its only entry.
    rec->clearCalls();
    audio->stopEffect(loop);
    ASSERT_EQ(rec->calls().size(), 1u);
    EXPECT_EQ(rec->calls()[0].kind, RecordingAudioBackend::CallKind::StopEffect);
    EXPECT_EQ(rec->loopingCount(), 0u);
}

TEST_F(AudioTest, TheRecorderStaysBoundedOverALongRunAndKeepsTheLatest) {
    // Nobody finishes one-shots here, as in a headless run of many virtual hours.
    constexpr size_t kept = RecordingAudioBackend::kKeptCalls, shots = RecordingAudioBackend::kMaxOneShots;
    const unsigned loop = audio->playEffect("loop water.mp3", true);
    std::vector<unsigned> ids;
    size_t mostCalls = 0, mostTracked = 0;
    for (int i = 0; i < 20000; ++i) {
        ids.push_back(audio->playEffect("click.mp3"));
        mostCalls = std::max(mostCalls, rec->calls().size());
        mostTracked = std::max(mostTracked, audio->trackedEffectCount());
    }
    // The recorder may overshoot before trimming, so the bound is twice the number it promises to
    // keep.
    EXPECT_LE(mostCalls, 2 * kept);
    EXPECT_LT(mostTracked, 4 * shots);
    EXPECT_EQ(rec->playingCount(), shots + 1) << "the latest one-shots and the loop";
    EXPECT_EQ(rec->loopingCount(), 1u);
    EXPECT_TRUE(audio->isEffectPlaying(loop)) << "a loop plays until it is stopped";
    EXPECT_TRUE(audio->isEffectPlaying(ids.back()));
    // The newest `shots` ids are live: with 20000 ids, index 20000 - shots is the oldest survivor
    // and the index before it has just been dropped.
    EXPECT_TRUE(audio->isEffectPlaying(ids[ids.size() - shots]));
    EXPECT_FALSE(audio->isEffectPlaying(ids[ids.size() - shots - 1])) << "the oldest one-shot goes first";

    // The calls kept are the latest, in order, with nothing missing between them.
    const auto& calls = rec->calls();
    ASSERT_GE(calls.size(), kept);
    EXPECT_EQ(calls.back().id, 20001u) << "the recorder numbers from 1, the loop first";
    // Up to now every recorded call is a play, so ids rising by exactly one prove that no call was
    // lost or reordered.
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_EQ(calls[i].id, calls[i - 1].id + 1) << i;

    // A stop of a one-shot that aged out is harmless; a stop of a live one is recorded.
    audio->stopEffect(ids[0]);
    audio->stopEffect(ids.back());
    EXPECT_EQ(rec->calls().back().kind, RecordingAudioBackend::CallKind::StopEffect);
    // Down by one from shots + 1: the live one-shot was removed, and the aged-out id removed
    // nothing.
    EXPECT_EQ(rec->playingCount(), shots);
}

// The recorder names each sound by its asset name, relative to the root in force at that call:
// a root changed between two sounds is not the root remembered from the first.
TEST_F(AudioTest, SoundsAreNamedRelativeToTheRootOfTheirOwnCall) {
    testing_support::TempDir other;
    other.write("sub/click.mp3", "x");
    audio->playEffect("click.mp3", false);
    files->setAssetRoot(other.path().string());
    // The file lies under the second root, so stripping the first root's path would not give
    // "sub/click.mp3".
    audio->playEffect("sub/click.mp3", false);
    // Switching back also checks that the second root is not remembered either, and leaves the
    // root off `other` before that directory object is destroyed.
    files->setAssetRoot(dir.path().string());
    audio->playEffect("loop water.mp3", true);
    ASSERT_EQ(rec->calls().size(), 3u);
    EXPECT_EQ(rec->calls()[0].file, "click.mp3");
    EXPECT_EQ(rec->calls()[1].file, "sub/click.mp3");
    EXPECT_EQ(rec->calls()[2].file, "loop water.mp3");
}
