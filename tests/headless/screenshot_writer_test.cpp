// Headless screenshots encoded and written by workers: every file there and whole when the
// writer finishes, with the very pixels of the software renderer's frame, whatever the frame
// size; a file that cannot be opened is reported at once, one that fails later at the finish,
// in the order taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "platform/headless/screenshot_writer.h"
#include "tests/render/render_scenes.h"

namespace {

namespace fs = std::filesystem;

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// A picture that fails to decode marks the test failed but still returns, so the caller goes on to
// its own comparisons.
Decoded decodeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Decoded d;
    EXPECT_TRUE(eng::decodePng(bytes.data(), bytes.size(), d.w, d.h, d.rgba)) << file;
    return d;
}

// Gives each test an empty folder, named by process id so that test programs running at once stay
// apart, and collects the log lines so that a test can compare failure reports word for word.
class ScreenshotWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wardlebee-shots-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::setLogSink([this](eng::LogKind, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        // The sink set above captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        eng::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<std::string> logs;
};

TEST_F(ScreenshotWriterTest, EveryFileHoldsItsFramesPixelsWhenTheWriterFinishes) {
    eng::RefPtr<eng::Scene> scene(render_scenes::busyScene());
    eng::Sprite* moving = eng::Sprite::createWithTexture(render_scenes::picture(120, 90, 200, true));
    scene->addChild(moving, 100);
    platform::ScreenshotWriter writer(2);
    // One more than three times the bound: a bound of 4 would give 13 shots.
    const int shots = static_cast<int>(3 * writer.maxWaiting() + 1);  // the queue fills up and waits
    struct Size { int w, h; };
    // Shots 0 and 1 share a size, so the later check that their pixels differ rests on the
    // sprite's move from x 40 to x 65, not on the dimensions.
    const Size sizes[] = {{1024, 768}, {1024, 768}, {512, 384}, {640, 480}};
    // All frames are recorded before the first is taken; walking the scene between takes would
    // give the workers time to catch up and the queue might never fill.
    std::vector<eng::DrawList> lists(static_cast<size_t>(shots));
    for (int i = 0; i < shots; ++i) {
        moving->setPosition(40.0f + 25.0f * static_cast<float>(i), 300);
        scene->visit(lists[static_cast<size_t>(i)], eng::AffineTransform::identity(), 1.0f);
    }
    size_t mostWaiting = 0;
    for (int i = 0; i < shots; ++i) {  // as fast as they come: the writer holds back past its bound
        const Size s = sizes[i % 4];
        // The output size varies while the {1024, 768} pair stays fixed; the reference below is
        // rendered with the same two, or the pixels could not match.
        ASSERT_TRUE(writer.take(lists[static_cast<size_t>(i)], s.w, s.h, {1024, 768},
                                (dir / ("shot-" + std::to_string(i) + ".png")).string()));
        mostWaiting = std::max(mostWaiting, writer.waiting());
    }
    EXPECT_LE(mostWaiting, writer.maxWaiting());
    // Without this lower bound the test could pass with an idle queue, and the upper bound would
    // prove nothing.
    EXPECT_GT(mostWaiting, 1u) << "the workers had frames waiting";
    writer.finish();
    EXPECT_EQ(writer.waiting(), 0u);
    std::vector<std::vector<uint8_t>> expected;
    for (int i = 0; i < shots; ++i) {
        const Size s = sizes[i % 4];
        const fs::path reference = dir / ("reference-" + std::to_string(i) + ".png");
        // The reference comes from the same draw list but is rendered directly, without the
        // writer. Decoded pixels are compared rather than file bytes, so a different compression
        // of the same picture would not matter.
        ASSERT_TRUE(eng::renderToPngFile(lists[static_cast<size_t>(i)], s.w, s.h, reference.string(), {1024, 768}));
        expected.push_back(decodeFile(reference).rgba);
    }
    for (int i = 0; i < shots; ++i) {
        SCOPED_TRACE(i);
        const fs::path shot = dir / ("shot-" + std::to_string(i) + ".png");
        // A .part file still here would mean the shot never got its final name.
        EXPECT_FALSE(fs::exists(shot.string() + ".part"));
        const Decoded d = decodeFile(shot);
        EXPECT_EQ(d.w, sizes[i % 4].w);
        EXPECT_EQ(d.h, sizes[i % 4].h);
        EXPECT_EQ(d.rgba, expected[static_cast<size_t>(i)]);
    }
    EXPECT_NE(expected[0], expected[1]) << "the frames differ, so a mixed-up file shows";
    EXPECT_TRUE(logs.empty());
}

TEST_F(ScreenshotWriterTest, FailuresAreReportedAtTheFrameOrAtTheFinishInTheOrderTaken) {
    eng::RefPtr<eng::Scene> scene(render_scenes::busyScene());
    eng::DrawList list;
    scene->visit(list, eng::AffineTransform::identity(), 1.0f);
    // With three workers the shots can end in another order than they were taken, which is what
    // the order check at the finish needs.
    platform::ScreenshotWriter writer(3);
    const std::string nowhere = (dir / "no such folder" / "a.png").string();
    // The parent folder does not exist, so the failure is known inside take(): it returns false
    // and both lines are logged before finish() is called.
    EXPECT_FALSE(writer.take(list, 64, 48, {1024, 768}, nowhere));
    EXPECT_EQ(logs, (std::vector<std::string>{"screenshot: cannot write " + nowhere,
                                              "screenshot: could not write " + nowhere}));
    logs.clear();
    // A folder where the file should go: opened fine, the rename fails on a worker.
    std::vector<std::string> blocked;
    for (const char* name : {"first.png", "second.png"}) {
        fs::create_directories(dir / name / "inside");
        blocked.push_back((dir / name).string());
    }
    EXPECT_TRUE(writer.take(list, 64, 48, {1024, 768}, blocked[0]));
    // A good shot between the two blocked ones shows that a failure neither stops the frames after
    // it nor adds a line for them.
    EXPECT_TRUE(writer.take(list, 64, 48, {1024, 768}, (dir / "fine.png").string()));
    EXPECT_TRUE(writer.take(list, 64, 48, {1024, 768}, blocked[1]));
    // A worker may well have failed by now; its lines must still wait for finish(), or their order
    // would depend on timing.
    EXPECT_TRUE(logs.empty()) << "nothing said before the finish";
    writer.finish();
    EXPECT_EQ(logs, (std::vector<std::string>{"screenshot: cannot write " + blocked[0],
                                              "screenshot: could not write " + blocked[0],
                                              "screenshot: cannot write " + blocked[1],
                                              "screenshot: could not write " + blocked[1]}));
    EXPECT_TRUE(fs::is_regular_file(dir / "fine.png"));
    for (const std::string& b : blocked) EXPECT_FALSE(fs::exists(b + ".part"));
    logs.clear();
    // A second finish() with nothing taken in between is allowed and must not repeat the old
    // reports.
    writer.finish();
    EXPECT_TRUE(logs.empty()) << "each failure is reported once";
}

}  // namespace

namespace {

// A frame is written as it stood when taken: a canvas stroked or cleared afterwards, and a
// picture whose sprite has gone since, change nothing in it, however long the workers take.
TEST_F(ScreenshotWriterTest, AFrameIsWrittenAsItStoodWhenTaken) {
    eng::RefPtr<eng::Scene> scene(render_scenes::busyScene());
    eng::RenderTexture* canvas = eng::RenderTexture::create(300, 200);
    canvas->setPosition(400, 300);
    canvas->clear(0.2f, 0.4f, 0.9f, 1);
    scene->addChild(canvas, 50);
    // The eraser is never added to the scene, so this reference is what keeps it alive through the
    // pool drains below.
    eng::RefPtr<eng::Sprite> eraser(eng::Sprite::createWithTexture(render_scenes::picture(40, 40, 0, true)));
    eraser->setBlendMode(eng::BlendMode::Erase);
    eng::Sprite* passing = eng::Sprite::createWithTexture(render_scenes::picture(90, 70, 120, false));
    passing->setPosition(700, 500);
    scene->addChild(passing, 60);
    // A single worker takes the frames one after another, so the two busy frames below hold up the
    // first shot while the scene is changed behind it.
    platform::ScreenshotWriter writer(1);
    eng::DrawList list;
    scene->visit(list, eng::AffineTransform::identity(), 1.0f);
    for (int i = 0; i < 2; ++i)  // the one worker kept busy
        ASSERT_TRUE(writer.take(list, 1024, 768, {1024, 768}, (dir / ("busy-" + std::to_string(i) + ".png")).string()));
    for (int stroke = 0; stroke < 2; ++stroke) {
        SCOPED_TRACE(stroke);
        list.clear();
        scene->visit(list, eng::AffineTransform::identity(), 1.0f);
        const fs::path reference = dir / ("reference-" + std::to_string(stroke) + ".png");
        // Rendered here and now, before anything changes, so it records what the shot has to look
        // like.
        ASSERT_TRUE(eng::renderToPngFile(list, 1024, 768, reference.string(), {1024, 768}));
        const fs::path shot = dir / ("shot-" + std::to_string(stroke) + ".png");
        ASSERT_TRUE(writer.take(list, 1024, 768, {1024, 768}, shot.string()));
        // Straight after: the canvas changes, the passing sprite and its picture go.
        eraser->setPosition(60.0f + 120.0f * static_cast<float>(stroke), 100);
        // Each round draws the eraser at a new place, x 60 and then 180, after the shot was taken.
        // A shot that read the canvas late would show a stroke its reference lacks.
        canvas->begin();
        canvas->drawNode(eraser.get());
        canvas->end();
        // The last round wipes the canvas as well, so a late read would lose the whole picture and
        // not just a stroke.
        if (stroke == 1) canvas->clear(0, 0, 0, 0);
        if (passing) {
            passing->removeFromParent();
            // The scene owned this sprite, so the pointer may dangle once it is removed; clearing
            // it also keeps the second round from removing it again.
            passing = nullptr;
        }
        // Drops what the pool still holds while the shot may be waiting, so a queued frame cannot
        // count on the scene or the pool to keep its picture alive.
        eng::AutoreleasePool::drain();
        // The writer is used again in the next round, so finish() has to leave it able to take
        // more frames.
        writer.finish();
        EXPECT_EQ(decodeFile(shot).rgba, decodeFile(reference).rgba);
    }
    // The first shot has the passing sprite and an unstroked canvas, the second one stroke and no
    // sprite. If the two were equal, the changes would not show in the pixels and the comparisons
    // above would prove nothing.
    EXPECT_NE(decodeFile(dir / "shot-0.png").rgba, decodeFile(dir / "shot-1.png").rgba);
    EXPECT_TRUE(logs.empty());
}

}  // namespace
