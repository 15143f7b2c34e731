// The skeleton sheets on a tiny pack made here: one strip per animation whose frames really
// move, and a broken or missing skeleton that still gives a sheet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/assets/manifest.h"
#include "tools/assets/pack_check.h"
#include "tools/assets/sheet.h"
#include "tools/assets/skeleton_sheet.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPack = fs::path(WARDLEBEE_SOURCE_DIR) / "assets";

// One box on a bone, with two animations: one that moves the bone, one that keys nothing.
const char* kBirdJson = R"({"skeleton":{"spine":"3.8.99"},
"bones":[{"name":"root"},{"name":"body","parent":"root"}],
"slots":[{"name":"body","bone":"body","attachment":"body"}],
"skins":[{"name":"default","attachments":{"body":{"body":{"type":"region","name":"body","width":100,"height":60,"y":30}}}}],
"animations":{"Hop":{"bones":{"body":{"translate":[{"time":0},{"time":1,"y":80}]}}},
"Still":{"bones":{}}}})";

const char* kAtlas = "\nhop.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                     "body\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

class SheetPack : public ::testing::Test {
protected:
    fs::path dir, out;
    manifest::Manifest m;

    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::path(::testing::TempDir()) / ("sheets_" + std::to_string(::getpid()) + "_" + name);
        out = dir / "out";
        fs::remove_all(dir);
        fs::create_directories(dir);
        write("hop.json", kBirdJson);
        write("hop.atlas", kAtlas);
        fs::copy_file(kPack / "Splash.png", dir / "hop.png");  // any picture serves as the page
        useManifest("image\thop.png\nskeleton\thop.json\tatlas=hop.atlas\tpage=hop.png\n");
    }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel, std::ios::binary) << text; }
    void useManifest(const std::string& text) {
        std::vector<manifest::Problem> problems;
        m = manifest::parse(text, problems);
        ASSERT_TRUE(problems.empty()) << problems.front().text;
    }
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

Picture load(const fs::path& p) {
    Picture pic;
    std::string error;
    EXPECT_TRUE(packcheck::decodePngFile(p.string(), pic.w, pic.h, pic.rgba, error)) << p << ": " << error;
    return pic;
}

// How many pixels differ between two equal-width cells of a strip, over the rows given.
long differingPixels(const Picture& p, int cells, int a, int b, int y0, int y1) {
    const int cw = p.w / cells;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < cw; ++x)
            for (int c = 0; c < 4; ++c)
                if (p.rgba[(size_t(y) * p.w + a * cw + x) * 4 + c] != p.rgba[(size_t(y) * p.w + b * cw + x) * 4 + c]) {
                    ++n;
                    break;
                }
    return n;
}

TEST_F(SheetPack, PosesWriteOneStripPerAnimationWhoseFramesMove) {
    packcheck::PosesResult r = packcheck::writeSkeletonPoses(dir.string(), m, "hop.json", out.string(), 4);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.written, (std::vector<std::string>{(out / "hop.Hop.png").string(), (out / "hop.Still.png").string()}));

    const Picture hop = load(out / "hop.Hop.png");
    ASSERT_GT(hop.w, 0);
    ASSERT_EQ(hop.w % 4, 0) << "four cells of one width";
    // Between the title band and the captions, frame 1 (a third of the way up) and frame 2
    // (two thirds) show the box at different heights.
    const int top = 30, bottom = hop.h - 25;
    EXPECT_GT(differingPixels(hop, 4, 1, 2, top, bottom), 200);
    // The one-frame strip of an animation of no length.
    const Picture still = load(out / "hop.Still.png");
    EXPECT_LT(still.w, hop.w);
}

TEST_F(SheetPack, PosesNameWhatTheyCannotDraw) {
    struct Case {
        const char* what;
        const char* skeleton;
        const char* json;  // replaces hop.json when set
        const char* expectedError;
    };
    const Case cases[] = {
        {"not in the manifest", "nobody.json", nullptr, "nobody.json is not a skeleton of the manifest"},
        {"a picture, not a skeleton", "hop.png", nullptr, "hop.png is not a skeleton of the manifest"},
        {"a skeleton that does not parse", "hop.json", "{ not json", "hop.json: "},
    };
    for (const Case& c : cases) {
        if (c.json) write("hop.json", c.json);
        packcheck::PosesResult r = packcheck::writeSkeletonPoses(dir.string(), m, c.skeleton, out.string());
        EXPECT_TRUE(r.written.empty()) << c.what;
        EXPECT_EQ(r.error.rfind(c.expectedError, 0), 0u) << c.what << ": " << r.error;
    }
}

TEST_F(SheetPack, SheetShowsSkeletonRowsAndSurvivesBrokenOnes) {
    std::string error;
    ASSERT_TRUE(packcheck::writeContactSheet(dir.string(), m, (dir / "whole.png").string(), error)) << error;
    const Picture whole = load(dir / "whole.png");

    // The skeleton's files gone: the sheet is still written, the row crossed out in place.
    fs::remove(dir / "hop.json");
    fs::remove(dir / "hop.png");
    ASSERT_TRUE(packcheck::writeContactSheet(dir.string(), m, (dir / "broken.png").string(), error)) << error;
    const Picture broken = load(dir / "broken.png");
    EXPECT_GT(broken.h, 200) << "the skeleton row stays, below the pictures";

    // Without skeletons the sheet is the pictures alone, so the rows above made it taller.
    useManifest("image\thop.png\n");
    ASSERT_TRUE(packcheck::writeContactSheet(dir.string(), m, (dir / "pictures.png").string(), error)) << error;
    EXPECT_GT(whole.h, load(dir / "pictures.png").h);
    EXPECT_GT(broken.h, load(dir / "pictures.png").h);
}

TEST_F(SheetPack, SheetToAnUnwritablePlaceIsAnError) {
    std::string error;
    EXPECT_FALSE(packcheck::writeContactSheet(dir.string(), m, (dir / "no" / "such" / "x.png").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
