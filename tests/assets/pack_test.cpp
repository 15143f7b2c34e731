// The committed pack: complete by its manifest, and its data files load with the game's own
// readers without a single complaint in the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/services/value.h"
#include "tools/assets/manifest.h"
#include "tools/assets/pack_check.h"
#include "engine/particles/particle_system.h"

namespace {

// The pack root is fixed at compile time through the macro, so nothing here depends on the
// directory the tests are started from.
const std::string kPack = std::string(WARDLEBEE_SOURCE_DIR) + "/assets";

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string and no error here, so a missing file shows up only in the caller's checks on the parsed
// value.
std::string readPackFile(const std::string& name) {
    std::ifstream in(kPack + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

manifest::Manifest packManifest() {
    std::vector<manifest::Problem> problems;
    manifest::Manifest m = manifest::load(kPack + "/manifest.txt", problems);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list. A failure does not stop the test: the manifest is returned as
    // loaded.
    EXPECT_TRUE(problems.empty()) << problems.front().line << ": " << problems.front().text;
    return m;
}

// Collects every log line written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        // The sink holds this object's address, so the capture must stay where it was built until
        // its destructor runs.
        eng::setLogSink([this](eng::LogKind, const std::string& l) { lines.push_back(l); });
    }
    // Installs an empty sink instead of putting back an earlier one, so two captures must not
    // overlap.
    ~LogCapture() { eng::setLogSink({}); }
};

TEST(CommittedPack, IsCompleteByItsManifest) {
    packcheck::Report r = packcheck::checkDir(kPack);
    // Joined into one text so that a single failure lists every problem.
    std::string all;
    for (const auto& p : r.problems) all += p + "\n";
    EXPECT_TRUE(r.ok()) << all;
}

TEST(CommittedPack, PropertyListsLoadWithoutComplaint) {
    manifest::Manifest m = packManifest();
    std::vector<const manifest::Entry*> lists = m.ofKind(manifest::Kind::Particle);
    for (const manifest::Entry* e : m.ofKind(manifest::Kind::Plist)) lists.push_back(e);
    // Without this, an empty selection would skip the loop and pass.
    ASSERT_FALSE(lists.empty());
    for (const manifest::Entry* e : lists) {
        // Fresh for each entry and installed before parsing, so a complaint is tied to its own
        // file. It also covers the particle conversion below.
        LogCapture log;
        eng::Value v = eng::parsePlist(readPackFile(e->name), e->name);
        EXPECT_EQ(v.getType(), eng::Value::Type::Dict) << e->name;
        if (e->kind == manifest::Kind::Particle) {
            eng::ParticleConfig c = eng::particleConfigFromValueMap(v.asValueMap(), e->name);
            EXPECT_GT(c.maxParticles, 0) << e->name;
            EXPECT_FALSE(c.textureFileName.empty()) << e->name;
            // The texture must itself be a manifest entry under the very name the particle file
            // uses.
            EXPECT_TRUE(m.find(c.textureFileName)) << e->name << " names " << c.textureFileName;
        }
        EXPECT_TRUE(log.lines.empty()) << e->name << ": " << log.lines.front();
    }
}

// Steam rises and keeps coming; the bursts end by themselves, so restarting one never leaves
// it emitting for ever.
TEST(CommittedPack, ParticleFilesBehaveAsTheScreensUseThem) {
    struct Expect {
        const char* file;
        bool forever;
    };
    for (Expect x : {Expect{"cup_smoke.plist", true}, Expect{"star.plist", true}, Expect{"star2.plist", true},
                     Expect{"star3.plist", true}, Expect{"fourstar.plist", true},
                     Expect{"HeartParticle.plist", false}, Expect{"Tool_Complete_Partical.plist", false}}) {
        eng::Value v = eng::parsePlist(readPackFile(x.file), x.file);
        const double duration = v["duration"].asDouble();
        // Endless emission is a duration of exactly -1, and a burst needs a positive one, so 0
        // fails either way.
        if (x.forever) EXPECT_EQ(duration, -1) << x.file;
        else EXPECT_GT(duration, 0) << x.file;
    }
    eng::Value steam = eng::parsePlist(readPackFile("cup_smoke.plist"), "cup_smoke.plist");
    EXPECT_EQ(steam["angle"].asDouble(), 90);
    EXPECT_EQ(steam["emitterType"].asInt(), 0);
}

TEST(CommittedPack, MultiLanguageHasAnEntryForEveryLanguageIndex) {
    LogCapture log;
    // Held by value, because the parsed Value is a temporary that is gone after this statement.
    eng::ValueMap texts = eng::parsePlist(readPackFile("MultiLanguage.plist"), "MultiLanguage.plist").asValueMap();
    ASSERT_FALSE(texts.empty());
    for (const auto& [key, value] : texts) {
        // 55 entries give indexes 0 to 54, so the "zh" looked up below at 54 is the last one.
        EXPECT_EQ(value.asValueVector().size(), 55u) << key;
        for (const eng::Value& s : value.asValueVector()) EXPECT_FALSE(s.asString().empty()) << key;
    }
    // The interface languages sit at their language indexes.
    const eng::ValueVector& codes = texts.at("LanguageCode").asValueVector();
    struct At {
        int index;
        const char* code;
    };
    for (At a : {At{54, "zh"}, At{19, "fr"}, At{10, "de"}, At{15, "es"}, At{41, "ru"}, At{29, "ko"},
                 At{26, "ja"}, At{34, "nl"}, At{2, "ar"}, At{21, "hi"}, At{13, "en"}, At{0, "ad"}}) {
        // at() throws on a list that is too short, which fails the test instead of reading past
        // the end.
        EXPECT_EQ(codes.at(a.index).asString(), a.code) << a.index;
    }
    // Index 13 is also where the table above expects "en", so codes and names must run in the same
    // order there.
    EXPECT_EQ(texts.at("LanguageName").asValueVector().at(13).asString(), "English");
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
