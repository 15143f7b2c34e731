// wardlebee-assets check on a tiny pack made here: passes when whole, and names exactly what
// is wrong when one thing is broken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/assetgen/pictures/draw.h"
#include "tools/assets/pack_check.h"

namespace fs = std::filesystem;

namespace {

// Fields are separated by tabs. The atlas, page, animations, slot and skin all describe hero.json,
// and every name and number has to agree with what SetUp writes, or the whole-pack test fails.
const char* kManifest =
    "# a tiny pack\n"
    "image\ta.png\tsize=4x4\n"
    "sound\tbeep.wav\tduration=0.1\tkind=effect\n"
    "particle\tp.plist\n"
    "plist\td.plist\n"
    "skeleton\thero.json\tatlas=hero.atlas\tpage=hero.png\n"
    "anim\tIdle\tduration=1.5\n"
    "anim\tWalk\tduration=1\n"
    "slot\that\n"
    "skin\tdefault\n";

// An animation lasts until its latest key: 1.5 seconds for Idle and 1 for Walk, as the manifest
// says. Idle comes first and also colours the hat, so renaming that slot breaks two references at
// once.
const char* kSkeleton = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],
"slots":[{"name":"body","bone":"root"},{"name":"hat","bone":"root"}],
"skins":[{"name":"default","attachments":{}}],
"animations":{"Idle":{"bones":{"root":{"rotate":[{"time":0},{"time":1.5,"angle":10}]}},
"slots":{"hat":{"color":[{"time":0,"color":"ffffffff"}]}}},
"Walk":{"bones":{"root":{"translate":[{"time":0},{"time":1,"x":5}]}}}}})";

// Stops right after the opening plist tag; whoever uses it adds the dict and the closing tag.
const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

// Four bytes for each of 4 by 4 pixels, which matches both size=4x4 in the manifest and the page
// size in the atlas.
std::string png() {
    std::vector<unsigned char> rgba(4 * 4 * 4, 200);
    std::vector<unsigned char> bytes = pics::encodePng(rgba, 4, 4);
    return std::string(bytes.begin(), bytes.end());
}

// A tenth of a second of silence as a WAV file.
std::string wav() {
    // 22050 / 10 gives 2205 samples, and at two bytes each 4410 bytes of data.
    const uint32_t rate = 22050, samples = rate / 10, dataBytes = samples * 2;
    std::string w;
    // WAV numbers are stored low byte first: 22050, or 0x5622, is written as 22 56 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { w += static_cast<char>(v & 0xff); w += static_cast<char>(v >> 8); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the data. The format chunk then says plain PCM, one
    // channel, 22050 samples and 44100 bytes a second.
    w += "RIFF"; u32(36 + dataBytes); w += "WAVEfmt "; u32(16); u16(1); u16(1); u32(rate); u32(rate * 2);
    u16(2); u16(16); w += "data"; u32(dataBytes);
    w += std::string(dataBytes, '\0');
    return w;
}

class TinyPack : public ::testing::Test {
public:
    fs::path dir;

    void SetUp() override {
        // Process id and test name together give each test a folder of its own, so tests run side
        // by side do not disturb each other.
        dir = fs::temp_directory_path() /
              ("wardlebee-tinypack-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing the folder first makes SetUp repeatable; the tests with a table of cases call
        // it again before every case.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write("manifest.txt", kManifest);
        write("a.png", png());
        write("hero.png", png());
        write("beep.wav", wav());
        // The particle's picture is a.png, which the pack already has, so removing or damaging
        // that picture must still be reported only once, as an image.
        write("p.plist", std::string(kPlistHead) +
                             "<dict><key>maxParticles</key><integer>5</integer>"
                             "<key>textureFileName</key><string>a.png</string></dict></plist>\n");
        write("d.plist", std::string(kPlistHead) + "<dict><key>k</key><string>v</string></dict></plist>\n");
        write("hero.json", kSkeleton);
        // The atlas has a page but no regions, which suits a skeleton without attachments. A case
        // further down relies on this by adding a picture that no region provides.
        write("hero.atlas", "\nhero.png\nsize: 4,4\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the pack is checked.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Changes the first match only, so the search text must be long enough to hit the right place.
    void replaceIn(const std::string& name, const std::string& from, const std::string& to) {
        std::ifstream in(dir / name, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = s.find(from);
        // Catches a case that would otherwise break nothing because the fixture text has changed.
        // It leaves only this helper, not the calling test, and the file stays as it was.
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        write(name, s);
    }
    std::vector<std::string> problems() { return packcheck::checkDir(dir.string()).problems; }
};

TEST_F(TinyPack, WholePackPasses) {
    packcheck::Report r = packcheck::checkDir(dir.string());
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
}

// Constraints, paths and clips the runtime plays are neither problems nor notes.
TEST_F(TinyPack, ConstraintsPathsAndClipsPassAsPlayed) {
    // Adds the two bones that the constraints below refer to: "arm" to be moved and "aim" to point
    // at.
    replaceIn("hero.json", "\"bones\":[{\"name\":\"root\"}]",
              "\"bones\":[{\"name\":\"root\"},{\"name\":\"arm\",\"parent\":\"root\",\"length\":5},"
              "{\"name\":\"aim\",\"parent\":\"root\",\"x\":9}]");
    // All three kinds of constraint go in ahead of the skins, with orders 1 and 2 on the later
    // two. The path constraint targets the slot "body", which gets its path attachment in the next
    // replacement.
    replaceIn("hero.json", "\"skins\":",
              "\"ik\":[{\"name\":\"reach\",\"bones\":[\"arm\"],\"target\":\"aim\"}],"
              "\"transform\":[{\"name\":\"follow\",\"order\":1,\"bones\":[\"aim\"],\"target\":\"root\"}],"
              "\"path\":[{\"name\":\"along\",\"order\":2,\"bones\":[\"arm\"],\"target\":\"body\"}],\"skins\":");
    // Vertices are x, y pairs: 6 points need 12 numbers for the path, and 3 points need 6 for the
    // clip. The clip starts at the slot "hat" and ends at that same slot.
    replaceIn("hero.json", "\"attachments\":{}",
              "\"attachments\":{\"body\":{\"line\":{\"type\":\"path\",\"lengths\":[10],\"vertexCount\":6,"
              "\"vertices\":[0,0,0,0,5,0,5,0,10,0,10,0]}},\"hat\":{\"cut\":{\"type\":\"clipping\",\"end\":\"hat\","
              "\"vertexCount\":3,\"vertices\":[0,0,4,0,0,4]}}}");
    packcheck::Report r = packcheck::checkDir(dir.string());
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
}

// One thing broken at a time; the report is exactly that one line.
TEST_F(TinyPack, NamesExactlyWhatIsMissing) {
    struct Case {
        const char* what;
        // The lambdas capture nothing; they get the fixture as an argument and so work on
        // whichever pack SetUp has just written.
        std::function<void(TinyPack&)> breakIt;
        const char* expected;
    };
    const Case cases[] = {
        {"file removed", [](TinyPack& t) { fs::remove(t.dir / "a.png"); }, "MISSING image a.png"},
        {"animation renamed", [](TinyPack& t) { t.replaceIn("hero.json", "\"Walk\"", "\"Run\""); },
         "MISSING animation Walk in hero.json"},
        // The animation that keys the hat then names a slot that is gone: still one line.
        {"slot missing", [](TinyPack& t) { t.replaceIn("hero.json", "{\"name\":\"hat\",\"bone\":\"root\"}", "{\"name\":\"cap\",\"bone\":\"root\"}"); },
         "MISSING slot hat in hero.json"},
        {"skin missing", [](TinyPack& t) { t.replaceIn("hero.json", "\"default\"", "\"summer\""); },
         "MISSING skin default in hero.json"},
        {"atlas removed", [](TinyPack& t) { fs::remove(t.dir / "hero.atlas"); }, "MISSING atlas hero.atlas"},
        {"sound removed", [](TinyPack& t) { fs::remove(t.dir / "beep.wav"); }, "MISSING sound beep.wav"},
    };
    for (const Case& c : cases) {
        // Rebuilds the whole pack, so the damage of one case does not carry over into the next.
        SetUp();
        c.breakIt(*this);
        // Compares the complete list, so a second line caused by the same damage fails as surely
        // as a missing one.
        EXPECT_EQ(problems(), std::vector<std::string>{c.expected}) << c.what;
    }
}

// Files that are there but do not load: each reported by name as a problem of the pack.
TEST_F(TinyPack, ReportsFilesThatDoNotLoad) {
    struct Case {
        const char* what;
        std::function<void(TinyPack&)> breakIt;
        // Only the start of the message is fixed; whatever follows it may vary.
        const char* prefix;
    };
    // The PNG cut at 40 bytes still has its 8-byte signature and 25-byte header chunk, 33 in all,
    // but no picture data. A check that read only the size from the header would let it pass.
    const Case cases[] = {
        {"picture is not a PNG", [](TinyPack& t) { t.write("a.png", "GIF89a nonsense"); }, "BROKEN image a.png: "},
        {"truncated PNG", [](TinyPack& t) { t.write("a.png", png().substr(0, 40)); }, "BROKEN image a.png: "},
        {"skeleton is not JSON", [](TinyPack& t) { t.write("hero.json", "{\"bones\": [ oops"); },
         "BROKEN skeleton hero.json: not valid JSON"},
        {"JSON but no skeleton", [](TinyPack& t) { t.write("hero.json", "[1, 2, 3]"); },
         "BROKEN skeleton hero.json: not a skeleton"},
        {"first animation changed", [](TinyPack& t) {
             // Swaps the two names by way of a third. Renaming Idle straight to Walk would leave
             // two Walks, and the next replacement would turn the first one back. Both names are
             // still there afterwards, so only their order can be reported.
             t.replaceIn("hero.json", "\"Idle\":", "\"Zzz\":");
             t.replaceIn("hero.json", "\"Walk\":", "\"Idle\":");
             t.replaceIn("hero.json", "\"Zzz\":", "\"Walk\":");
         },
         "BROKEN skeleton hero.json: the first animation is Walk, expected Idle"},
        // Valid JSON with every name in place, but parts the game's runtime has to skip.
        {"bone on a bone that is not there", [](TinyPack& t) {
             // The skeleton stays valid JSON and keeps all the names the manifest asks for; only
             // the parent of the added bone leads nowhere.
             t.replaceIn("hero.json", "[{\"name\":\"root\"}]", "[{\"name\":\"root\"},{\"name\":\"arm\",\"parent\":\"ghost\"}]");
         },
         "BROKEN skeleton hero.json: the runtime skips parts of it: bone \"arm\""},
        {"picture cut from a region the atlas lacks", [](TinyPack& t) {
             // An attachment without a type is a picture, and its name is looked up in the atlas,
             // which has no region called "belly".
             t.replaceIn("hero.json", "\"attachments\":{}", "\"attachments\":{\"body\":{\"belly\":{\"width\":4,\"height\":4}}}");
         },
         "BROKEN skeleton hero.json: the runtime skips parts of it: attachment \"belly\""},
        {"constraint on a bone that is not there", [](TinyPack& t) {
             // The target exists, so the missing bone is the one thing wrong with this constraint.
             t.replaceIn("hero.json", "\"skins\":", "\"ik\":[{\"name\":\"reach\",\"bones\":[\"ghost\"],\"target\":\"root\"}],\"skins\":");
         },
         "BROKEN skeleton hero.json: the runtime skips parts of it: IK constraint \"reach\": bone \"ghost\""},
        {"clip ending at a slot that is not there", [](TinyPack& t) {
             t.replaceIn("hero.json", "\"attachments\":{}", "\"attachments\":{\"body\":{\"cut\":{\"type\":\"clipping\","
                         "\"end\":\"ghost\",\"vertexCount\":3,\"vertices\":[0,0,4,0,0,4]}}}");
         },
         "BROKEN skeleton hero.json: the runtime skips parts of it: attachment \"cut\" (clipping): end slot \"ghost\""},
        {"atlas that is not an atlas", [](TinyPack& t) { t.write("hero.atlas", "hero.png\nsize: lots\n\0\0"); },
         "BROKEN atlas hero.atlas: "},
        {"property list garbage", [](TinyPack& t) { t.write("d.plist", "<plist><dict><key>"); }, "BROKEN plist d.plist: "},
        {"particle without picture", [](TinyPack& t) {
             t.write("p.plist", std::string(kPlistHead) + "<dict><key>maxParticles</key><integer>5</integer></dict></plist>");
         },
         "BROKEN particle p.plist: names no picture"},
        // Particle files as the game reads them.
        {"particle count out of range", [](TinyPack& t) { t.replaceIn("p.plist", "<integer>5</integer>", "<integer>-40</integer>"); },
         "BROKEN particle p.plist: \"maxParticles\" = -40 is out of range"},
        {"particle picture outside the pack", [](TinyPack& t) { t.replaceIn("p.plist", "a.png", "../a.png"); },
         "BROKEN particle p.plist: its picture name ../a.png leaves the asset folder"},
        {"embedded picture that is not base64", [](TinyPack& t) {
             // The picture name has to change as well: a.png is in the pack, and its presence
             // could hide the bad embedded data. The asterisks are not in the base64 alphabet.
             t.replaceIn("p.plist", "a.png</string>", "gone.png</string><key>textureImageData</key><string>**not base64**</string>");
         },
         "BROKEN particle p.plist: textureImageData is not valid base64"},
        {"sound does not decode", [](TinyPack& t) { t.write("beep.wav", "ID3 but nothing else"); }, "BROKEN sound beep.wav: "},
        {"atlas names another page", [](TinyPack& t) { t.replaceIn("hero.atlas", "hero.png", "villain.png"); },
         "BROKEN atlas hero.atlas: its page is 'villain.png', expected hero.png"},
        {"a folder where a file should be", [](TinyPack& t) {
             // The name still exists, so this has to be told apart from a missing file and gets a
             // different word in the report.
             fs::remove(t.dir / "a.png");
             fs::create_directory(t.dir / "a.png");
         },
         "UNREADABLE image a.png: not a regular file"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.breakIt(*this);
        std::vector<std::string> got = problems();
        // Has to be an ASSERT, since front() on the next line needs an element. A case with a
        // wrong count therefore ends the test before the remaining cases run.
        ASSERT_EQ(got.size(), 1u) << c.what << (got.empty() ? "" : ": " + got.front());
        // rfind with position 0 looks only at the very start, so this asks whether the message
        // begins with the prefix.
        EXPECT_EQ(got.front().rfind(c.prefix, 0), 0u) << c.what << ": " << got.front();
    }
}

TEST_F(TinyPack, FolderOrManifestThatIsNotThere) {
    // A missing folder gives one line, not one for every file that would have been in it. The same
    // holds for a missing manifest below.
    EXPECT_EQ(packcheck::checkDir((dir / "nowhere").string()).problems,
              std::vector<std::string>{"MISSING folder " + (dir / "nowhere").string()});
    fs::remove(dir / "manifest.txt");
    EXPECT_EQ(problems(), std::vector<std::string>{"MISSING manifest " + (dir / "manifest.txt").string()});
    // Two bad lines in one manifest: both must be reported in a single run, with line numbers
    // counted from 1, and reading must go on after the first.
    write("manifest.txt", "picture\tx.png\nimage\ta.png\tsize=big\n");
    std::vector<std::string> got = problems();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find("manifest.txt:1: unknown entry type 'picture'"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("manifest.txt:2: bad size 'big'"), std::string::npos) << got[1];
}

TEST_F(TinyPack, ListsAnimationLengthsAndSoundLength) {
    packcheck::SkeletonInfo s = packcheck::readSkeleton((dir / "hero.json").string());
    ASSERT_TRUE(s.error.empty()) << s.error;
    // The animations keep the order of the file, on which the check for the first animation
    // depends.
    ASSERT_EQ(s.animations.size(), 2u);
    EXPECT_EQ(s.animations[0].name, "Idle");
    // The length is the time of the latest key across all timelines; the hat's colour key at 0
    // does not shorten Idle.
    EXPECT_DOUBLE_EQ(s.animations[0].duration, 1.5);
    EXPECT_DOUBLE_EQ(s.animations[1].duration, 1.0);
    packcheck::SoundInfo snd = packcheck::readSound((dir / "beep.wav").string());
    ASSERT_TRUE(snd.decoded) << snd.error;
    // 2205 samples at 22050 a second are 0.1 seconds; the margin allows a tenth of that either
    // way.
    EXPECT_NEAR(snd.seconds, 0.1, 0.01);
}

}  // namespace
