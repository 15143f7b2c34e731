// The real window (run under Xvfb): it shows the same picture as the headless renderer, and
// the desktop loop opens, draws, takes a screenshot and quits cleanly.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <vector>
#include <unistd.h>

#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "platform/desktop/desktop_window.h"
#include "render_fixtures.h"
#include "render_scenes.h"

using namespace eng;

namespace {

// Draws one showcase scene through SDL in two ways, by a software renderer and in a real window,
// and holds the pictures against each other. In the direct comparisons a scene or hand-built
// triangles fill a DrawList, SdlRenderer turns it into an Image, and compare() measures the
// difference. The other window tests build a config with showcaseWindow(), hand it to
// runDesktopWindow() and read the saved frame back with takeShot(). Those runs share the Director
// singleton, so they reset it before and after, and anything read from it has to be read before
// the second reset.
bool haveDisplay() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper it
// would leave the helper and the test would carry on without a display.
#define REQUIRE_DISPLAY()                                                                      \
    if (!haveDisplay()) GTEST_SKIP() << "no display (" << SDL_GetError() << "); run under xvfb-run"

struct Diff {
    double mean = 0;
    double within = 0;  // share of pixels whose channels all lie within the tolerance
};

// Alpha is left out of both figures. A pixel off by 10, 0 and 30 at tolerance 24 adds 40 to the
// sum, and its worst channel, 30, keeps it out of the close count. Images of different size get
// the worst value of each figure, so a limit on either one fails.
Diff compare(const Image& a, const Image& b, int tolerance) {
    Diff d;
    if (a.width != b.width || a.height != b.height) return {255, 0};
    // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
    // in int.
    size_t close = 0, n = static_cast<size_t>(a.width) * a.height;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            // The bytes are promoted to int before the subtraction, so a negative difference
            // survives until abs() takes it.
            int e = std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
            sum += e;
            worst = std::max(worst, e);
        }
        // The comparison adds 0 or 1, and one channel beyond the tolerance is enough to lose the
        // whole pixel.
        close += worst <= tolerance;
    }
    d.mean = sum / (3.0 * n);
    d.within = static_cast<double>(close) / n;
    return d;
}

// Not one flat colour: something was drawn over the clear colour.
bool notBlank(const Image& img) {
    std::set<uint32_t> colours;
    // The loop stops at the second colour, so a drawn picture is usually settled after a short
    // scan. The bound i + 4 keeps the reads within whole pixels, and an empty image falls through
    // with no colours and counts as blank.
    for (size_t i = 0; i + 4 <= img.rgba.size() && colours.size() < 2; i += 4) {
        colours.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
    }
    return colours.size() >= 2;
}

}  // namespace

TEST(Window, ShowsTheSamePictureAsTheHeadlessRenderer) {
    REQUIRE_DISPLAY();
    RefPtr<Scene> scene = render_scenes::showcaseScene();
    // The scene is visited once and both renderers draw this same list at both sizes, so no
    // animation step can come between the pictures.
    DrawList list;
    scene->visit(list, AffineTransform::identity(), 1.0f);

    for (auto [w, h] : {std::pair{1024, 768}, {640, 480}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        auto soft = SdlRenderer::createSoftware(w, h);
        soft->render(list);
        Image headless;
        ASSERT_TRUE(soft->readPixels(headless));

        // SDL counts subsystem starts, so this one is paired with the SDL_QuitSubSystem at the end
        // of the same pass.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        SDL_Window* win = SDL_CreateWindow("same picture", 0, 0, w, h, 0);
        ASSERT_NE(win, nullptr) << SDL_GetError();
        SDL_Renderer* gpu = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
        ASSERT_NE(gpu, nullptr) << SDL_GetError();
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(gpu, &info);
        Image window;
        {
            // The inner scope ends this wrapper before the SDL_Renderer it draws through is
            // destroyed. Moving the destroy calls into the scope would leave it holding a dead
            // renderer.
            auto r = SdlRenderer::createForRenderer(gpu);
            r->render(list);
            ASSERT_TRUE(r->readPixels(window));
        }
        SDL_DestroyRenderer(gpu);
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);

        // Edges may round differently on the two rasterisers; the picture may not.
        Diff d = compare(headless, window, 24);
        // The two limits catch different faults: the mean sees a slight shift of the whole
        // picture, the share sees a small area that is badly wrong. At 1024x768 there are 786,432
        // pixels, of which at most 15,728 may be off by more than 24.
        EXPECT_LT(d.mean, 2.0) << info.name;
        EXPECT_GT(d.within, 0.98) << info.name;
        if (const char* dir = std::getenv("WARDLEBEE_RENDER_SHOTS")) {
            savePngFile(headless, std::string(dir) + "/showcase_headless_" + std::to_string(w) + ".png");
            savePngFile(window, std::string(dir) + "/showcase_window_" + std::to_string(w) + ".png");
        }
    }
}

namespace {

// The showcase scene in a window of w x h for `seconds`, its last frame saved to a
// temporary file named after `what`.
desktop::DesktopConfig showcaseWindow(int w, int h, double seconds, const char* what) {
    desktop::DesktopConfig cfg;
    cfg.width = w;
    cfg.height = h;
    cfg.quitAfterSeconds = seconds;
    // The process id keeps test programs running at the same time apart, and `what` keeps the
    // tests of one program apart.
    cfg.screenshotPath = (std::filesystem::temp_directory_path() /
                          ("wardlebee-window-" + std::string(what) + "-" + std::to_string(::getpid()) + ".png"))
                             .string();
    // A file left from an earlier run would otherwise pass for this run's screenshot.
    std::filesystem::remove(cfg.screenshotPath);
    // The scene starts from the window's callback, during the run, so building the config does not
    // touch the director.
    cfg.onFirstSurface = [](int, int) { Director::getInstance()->runWithScene(render_scenes::showcaseScene()); };
    return cfg;
}

// Reads and removes a window's saved frame; an empty image when it cannot be read.
Image takeShot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration. A file that cannot be opened yields no bytes, which then go to the
    // decoder as empty input.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image img;
    // A failed decode may have filled in some of the fields, so the image is replaced whole; its
    // size then fails the callers' checks.
    if (!decodePng(bytes.data(), bytes.size(), img.width, img.height, img.rgba)) img = Image{};
    std::filesystem::remove(path);
    return img;
}

}  // namespace

TEST(Window, OpensDrawsScreenshotsAndQuits) {
    REQUIRE_DISPLAY();
    Director::getInstance()->reset();
    const desktop::DesktopConfig cfg = showcaseWindow(640, 480, 1.0, "smoke");
    desktop::DesktopRunStats stats;
    ASSERT_EQ(desktop::runDesktopWindow(cfg, &stats), 0);
    Director::getInstance()->reset();
    // A loose lower bound for one second of running, so that slow software drawing under Xvfb
    // still passes.
    EXPECT_GT(stats.frames, 10);
    ASSERT_TRUE(stats.screenshotWritten);

    const Image img = takeShot(cfg.screenshotPath);
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 480);
    EXPECT_TRUE(notBlank(img));
}

// The game's frame driver, when given, is the window's whole step: called once a frame before
// the frame is drawn and onFrame runs, with the frame's dt, and the window does not run the
// director's frame besides it.
TEST(Window, AGivenStepRunsOncePerFrameInsteadOfTheDirectorsFrame) {
    REQUIRE_DISPLAY();
    Director::getInstance()->reset();
    desktop::DesktopConfig cfg = showcaseWindow(320, 240, 0.4, "step");
    // Both callbacks append to one log, which therefore shows their order across frames as well as
    // their number.
    std::vector<char> order;
    float sumDt = 0, worstDt = 0;
    cfg.step = [&](float dt) {
        order.push_back('s');
        sumDt += dt;
        worstDt = std::max(worstDt, dt);
    };
    cfg.onFrame = [&](double) {
        order.push_back('f');
        return true;
    };
    desktop::DesktopRunStats stats;
    ASSERT_EQ(desktop::runDesktopWindow(cfg, &stats), 0);
    // Read before the reset, so that the value is the one the run left behind. The step given here
    // never calls the director, so any time on its clock would have come from the window itself.
    const double directorTime = Director::getInstance()->getTotalTime();
    Director::getInstance()->reset();
    std::filesystem::remove(cfg.screenshotPath);
    ASSERT_GT(stats.frames, 3);
    // Two entries a frame: three frames would give s f s f s f, with the step at even places and
    // onFrame at odd ones. A skipped or doubled call breaks either the count or the alternation.
    ASSERT_EQ(order.size(), size_t(2 * stats.frames));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i % 2 ? 'f' : 's') << i;
    EXPECT_EQ(directorTime, 0.0);
    // The steps must add up to more than half of the 0.4 s run, which shows that dt carries real
    // elapsed time, while the next check caps a single step at a quarter of a second.
    EXPECT_GT(sumDt, 0.2f);
    EXPECT_LE(worstDt, 0.25f);
}

// A lost drawing device (SDL_RENDER_DEVICE_RESET) takes every uploaded picture with it: the
// window uploads them again, tells the game once, and goes on drawing the same scene.
TEST(Window, ALostDrawingDeviceIsMadeGoodAndReported) {
    REQUIRE_DISPLAY();
    for (auto choice : {desktop::RendererChoice::Gpu, desktop::RendererChoice::Software}) {
        SCOPED_TRACE(choice == desktop::RendererChoice::Gpu ? "gpu" : "software");
        Director::getInstance()->reset();
        desktop::DesktopConfig cfg = showcaseWindow(320, 240, 0.6, "reset");
        cfg.renderer = choice;
        int recreated = 0, frames = 0;
        cfg.onSurfaceRecreated = [&](int w, int h) {
            ++recreated;
            EXPECT_EQ(w, 320);
            EXPECT_EQ(h, 240);
        };
        cfg.onFrame = [&](double) {
            // The equality makes the event go out once, and by the fifth frame the scene has
            // already been drawn. SDL copies the event into its queue, so the local variable may
            // go out of scope. No device is really lost; the window just receives the message.
            if (++frames == 5) {
                SDL_Event e{};
                e.type = SDL_RENDER_DEVICE_RESET;
                SDL_PushEvent(&e);
            }
            return true;
        };
        desktop::DesktopRunStats stats;
        ASSERT_EQ(desktop::runDesktopWindow(cfg, &stats), 0);
        Director::getInstance()->reset();
        EXPECT_EQ(recreated, 1);
        ASSERT_TRUE(stats.screenshotWritten);
        const Image img = takeShot(cfg.screenshotPath);
        EXPECT_EQ(img.width, 320);
        // The saved frame is the last of the run and so follows the reset: a picture that is not
        // blank shows that drawing recovered.
        EXPECT_TRUE(notBlank(img));
    }
}

// Both ways of drawing show the scene, and every frame shown has its line in the
// frame-stats file.
TEST(Window, EachDrawingPathShowsTheSceneAndWritesItsFrameStats) {
    REQUIRE_DISPLAY();
    RefPtr<Scene> scene = render_scenes::showcaseScene();
    DrawList list;
    scene->visit(list, AffineTransform::identity(), 1.0f);
    // One software picture, taken before the scene has moved, is the reference for both passes of
    // the loop.
    auto soft = SdlRenderer::createSoftware(320, 240);
    soft->render(list);
    Image headless;
    ASSERT_TRUE(soft->readPixels(headless));

    desktop::RendererChoice parsed{};
    EXPECT_FALSE(desktop::parseRendererChoice("opengl", parsed));
    for (const char* name : {"gpu", "software"}) {
        SCOPED_TRACE(name);
        desktop::RendererChoice choice{};
        ASSERT_TRUE(desktop::parseRendererChoice(name, choice));
        const bool software = std::string(name) == "software";
        EXPECT_EQ(choice, software ? desktop::RendererChoice::Software : desktop::RendererChoice::Gpu);
        Director::getInstance()->reset();
        desktop::DesktopConfig cfg = showcaseWindow(320, 240, 0.5, name);
        cfg.renderer = choice;
        // Derived from the screenshot path, so it carries the same process id and pass name and
        // cannot clash with the other pass.
        cfg.frameStatsPath = cfg.screenshotPath + ".frames";
        desktop::DesktopRunStats stats;
        ASSERT_EQ(desktop::runDesktopWindow(cfg, &stats), 0);
        Director::getInstance()->reset();
        EXPECT_EQ(stats.software, software);
        ASSERT_TRUE(stats.screenshotWritten);
        const Image shot = takeShot(cfg.screenshotPath);
        // The scene moves a little in half a second; the picture stays.
        const Diff d = compare(headless, shot, 24);
        EXPECT_LT(d.mean, 3.0);
        EXPECT_GT(d.within, 0.95);

        std::ifstream in(cfg.frameStatsPath);
        std::string header;
        // Taking the header off first leaves one row per frame for the loop below to count.
        std::getline(in, header);
        EXPECT_EQ(header, "frame work_ms present_ms period_ms");
        int lines = 0;
        for (std::string line; std::getline(in, line); ++lines) {
            int frame = -1;
            double work = -1, present = -1, period = -1;
            char extra = 0;
            // The final %c matches only if something other than blanks follows the fourth number.
            // A result of 4 therefore means exactly four fields; a fifth would give 5.
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lf %lf %c", &frame, &work, &present, &period, &extra), 4) << line;
            // Milliseconds to the microsecond, which the tools that read the file expect.
            static const std::regex kLine(R"(\d+( \d+\.\d{3}){3})");
            EXPECT_TRUE(std::regex_match(line, kLine)) << line;
            // Frame numbers start at 0 and run without gaps, so each equals the count of rows read
            // before it.
            EXPECT_EQ(frame, lines);
            EXPECT_GE(work, 0);
            EXPECT_GE(present, 0);
            if (frame == 0) EXPECT_EQ(period, 0) << "no frame shown before the first";
            else EXPECT_GT(period, 0);
        }
        EXPECT_EQ(lines, stats.frames);
        EXPECT_GT(lines, 5);
        EXPECT_LE(stats.framesOverBudget, stats.frames);
        std::filesystem::remove(cfg.frameStatsPath);
    }
}

// The whole game in its window: set WARDLEBEE_GAME_EXE to the `wardlebee` executable.
TEST(GameWindow, OpensRendersScreenshotsAndQuits) {
    const char* exe = std::getenv("WARDLEBEE_GAME_EXE");
    if (!exe) GTEST_SKIP() << "WARDLEBEE_GAME_EXE is not set";
    REQUIRE_DISPLAY();
    // A directory per process, emptied first, so neither an old screenshot nor an old save can
    // affect the result.
    const auto dir = std::filesystem::temp_directory_path() / ("wardlebee-game-smoke-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "window.png").string();
    // The leading assignments reach only the child process. The dummy audio driver removes the
    // need for a sound device, --data keeps the saves inside the temporary directory, and the
    // single quotes hold paths with spaces together.
    const std::string cmd = "WARDLEBEE_QUIT_AFTER=3 WARDLEBEE_WINDOW_SCREENSHOT='" + shot + "' SDL_AUDIODRIVER=dummy '" +
                            exe + "' --window 640x480 --fresh --data '" + (dir / "data").string() + "' --renderer software --frame-stats '" +
                            (dir / "frames.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image img;
    ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), img.width, img.height, img.rgba)) << "no screenshot";
    EXPECT_TRUE(notBlank(img));
    std::ifstream frames(dir / "frames.txt");
    std::string header;
    std::getline(frames, header);
    EXPECT_EQ(header, "frame work_ms present_ms period_ms") << "--frame-stats reaches the window";
    std::filesystem::remove_all(dir);
}

// The whole text has to be a size: a missing side, a sign or trailing letters refuse it, while x
// may be in either case. The numbers are compared only for accepted text, so callers should not
// count on w and h after a refusal.
TEST(WindowSize, ParsesWidthByHeight) {
    struct Case { const char* text; bool ok; int w, h; };
    const Case cases[] = {{"1024x768", true, 1024, 768}, {"640X480", true, 640, 480}, {"0x10", false, 0, 0},
                          {"10x", false, 0, 0},          {"axb", false, 0, 0},        {"9000x10", false, 0, 0},
                          {"800x600junk", false, 0, 0},  {"-5x7", false, 0, 0},
                          // The largest side taken, and one past it on either side.
                          {"8192x8192", true, 8192, 8192}, {"8193x10", false, 0, 0}, {"10x8193", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(desktop::parseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

// Two-colour tint (skeleton slots with a dark colour) in the window: the light half drawn as
// usual, the dark half added from the inverted picture; the same picture as the headless one.
TEST(Window, TwoColourTintMatchesTheHeadlessRenderer) {
    REQUIRE_DISPLAY();
    std::vector<uint8_t> rgba(64 * 64 * 4, 255);  // white on the left, black on the right
    // Only the three colour bytes of the right half are cleared. Alpha stays at 255, so black
    // texels are opaque and the dark colour has something to show on.
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            for (int k = 0; k < 3; ++k) rgba[size_t(y * 64 + x) * 4 + size_t(k)] = 0;
    RefPtr<Texture2D> tex(Texture2D::createWithPixels(64, 64, rgba));
    DrawList list;
    // Each channel comes out as texel times light plus inverted texel times dark. White texels
    // thus give pure green and black ones pure red, and a mixed-up half is plain to see.
    const Color4B light{0, 255, 0, 255}, dark{255, 0, 0, 255};
    // The lower y carries v = 1 because design y grows upwards and texture rows grow downwards.
    // Across the 300-unit width, u reaches 0.5 at x = 250, where white meets black.
    const DrawVertex quad[4] = {{100, 100, 0, 1, light}, {400, 100, 1, 1, light}, {400, 400, 1, 0, light},
                                {100, 400, 0, 0, light}};
    const Color4B darks[4] = {dark, dark, dark, dark};
    const uint16_t idx[6] = {0, 1, 2, 2, 3, 0};
    list.addTwoColorTriangles(tex.get(), BlendMode::Normal, quad, darks, 4, idx, 6);

    const int w = 512, h = 512;
    auto soft = SdlRenderer::createSoftware(w, h);
    // With the design size equal to the pixel size, one unit is one pixel and the sample points
    // can be read off the quad's corners.
    soft->setDesignSize({512, 512});
    soft->render(list);
    Image headless;
    ASSERT_TRUE(soft->readPixels(headless));
    auto at = [&](const Image& img, int x, int y) {
        const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
        // Alpha is fixed at 255, so the exact comparisons below depend on the colour channels
        // alone.
        return Color4B{p[0], p[1], p[2], 255};
    };
    EXPECT_EQ(at(headless, 150, 250), (Color4B{0, 255, 0, 255}));  // white texels: light
    EXPECT_EQ(at(headless, 350, 250), (Color4B{255, 0, 0, 255}));  // black texels: dark

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* win = SDL_CreateWindow("two colours", 0, 0, w, h, 0);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Renderer* gpu = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    ASSERT_NE(gpu, nullptr) << SDL_GetError();
    Image window;
    {
        auto r = SdlRenderer::createForRenderer(gpu);
        r->setDesignSize({512, 512});
        r->render(list);
        ASSERT_TRUE(r->readPixels(window));
    }
    SDL_DestroyRenderer(gpu);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Both points lie 100 pixels from the seam at x = 250 and well inside the quad, so differences
    // in edge rounding cannot reach them.
    for (auto [x, y] : {std::pair{150, 250}, {350, 250}}) {
        Color4B a = at(headless, x, y), b = at(window, x, y);
        EXPECT_NEAR(a.r, b.r, 8) << x;
        EXPECT_NEAR(a.g, b.g, 8) << x;
        EXPECT_NEAR(a.b, b.b, 8) << x;
    }
    Diff d = compare(headless, window, 24);
    // Each half covers 45,000 of the 262,144 pixels, about 17 percent, so one wrongly tinted half
    // would break the limit even with a perfect background.
    EXPECT_GT(d.within, 0.98);
    if (const char* dir = std::getenv("WARDLEBEE_RENDER_SHOTS")) {
        savePngFile(headless, std::string(dir) + "/two_colour_headless.png");
        savePngFile(window, std::string(dir) + "/two_colour_window.png");
    }
}
