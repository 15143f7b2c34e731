#include "platform/desktop/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/texture.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

void applyEnvironment(DesktopConfig& cfg) {
    if (cfg.quitAfterSeconds <= 0) {
        if (const char* q = std::getenv("WARDLEBEE_QUIT_AFTER")) cfg.quitAfterSeconds = std::atof(q);
    }
    if (cfg.screenshotPath.empty()) {
        if (const char* s = std::getenv("WARDLEBEE_WINDOW_SCREENSHOT")) cfg.screenshotPath = s;
    }
}

bool isBackKey(SDL_Keycode k) { return k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK; }

// Names of CPU rasterisers behind an OpenGL driver, as GL_RENDERER reports them.
constexpr const char* kCpuRasterisers[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SwiftShader"};

// After this many frames on the accelerated renderer, auto looks at how many missed their
// budget; more than kMissesAllowed of them and it draws with our rasteriser from then on.
constexpr int kJudgeAfterFrames = 120;
constexpr int kMissesAllowed = 6;

// Frames are shown this much sooner than the director's interval asks: the wake-up before a
// present and the present itself wander by up to a millisecond on a busy core (measured under
// Xvfb: 1.4-3.3 ms a present, 1 ms from one to the next), and a frame shown a little early is
// never a frame shown late. Without a display's vsync this paces at 66 frames a second.
constexpr double kEarlyMs = 1.5;

double msBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// What the accelerated renderer of this display really is: opens a hidden window with it and
// asks. True when a CPU does the drawing behind it; `what` names the renderer.
bool acceleratedIsCpu(std::string& what) {
    SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (!probe) {
        what = "no window";
        return true;
    }
    bool cpu = true;
    if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r, &info);
        what = info.name ? info.name : "?";
        cpu = what == "software";
        if (what.rfind("opengl", 0) == 0) {
            // The renderer's context is current: GL_RENDERER names what draws.
            using GetString = const unsigned char* (*)(unsigned);
            constexpr unsigned kGlRenderer = 0x1F01;
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* gl = getString ? getString(kGlRenderer) : nullptr;
            const std::string name = gl ? reinterpret_cast<const char*>(gl) : "";
            what += " on " + (name.empty() ? std::string("?") : name);
            for (const char* c : kCpuRasterisers) cpu = cpu || name.find(c) != std::string::npos;
        }
        SDL_DestroyRenderer(r);
    } else {
        what = "none";
    }
    SDL_DestroyWindow(probe);
    return cpu;
}

// Our rasteriser's RGBA rows into the streaming texture's B, G, R, A (or X) bytes.
void copyToStream(const uint8_t* rgba, int width, int height, uint8_t* dst, int pitch) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = rgba + static_cast<size_t>(y) * width * 4;
        uint8_t* d = dst + static_cast<size_t>(y) * pitch;
        if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            // One 32-bit word a pixel, red and blue swapped; the compiler vectorises it.
            for (int x = 0; x < width; ++x) {
                uint32_t p;
                std::memcpy(&p, s + x * 4, 4);
                p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
                std::memcpy(d + x * 4, &p, 4);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                d[x * 4] = s[x * 4 + 2];
                d[x * 4 + 1] = s[x * 4 + 1];
                d[x * 4 + 2] = s[x * 4];
                d[x * 4 + 3] = s[x * 4 + 3];
            }
        }
    }
}

// Everything the loop keeps between frames.
class Window {
public:
    explicit Window(const DesktopConfig& cfg) : cfg_(cfg) {}
    ~Window() {
        dropRenderer();
        if (window_) SDL_DestroyWindow(window_);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "wardlebee: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        videoUp_ = true;
        bool software = cfg_.renderer == RendererChoice::Software;
        if (cfg_.renderer == RendererChoice::Auto) {
            std::string what;
            software = acceleratedIsCpu(what);
            eng::log("window: accelerated renderer is %s; drawing with %s", what.c_str(),
                     software ? "our rasteriser" : "it");
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (cfg_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(cfg_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::clamp(cfg_.width, 1, 8192), std::clamp(cfg_.height, 1, 8192), flags);
        if (!window_) {
            std::fprintf(stderr, "wardlebee: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        if (software ? openSoftware() : openAccelerated()) return true;
        std::fprintf(stderr, "wardlebee: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }

    int run(DesktopRunStats* stats) {
        auto* director = eng::Director::getInstance();
        director->setFrameSize(renderer_->width(), renderer_->height());
        // Pictures of a screen built during a fade decode in the idle time of its black half.
        eng::TextureCache::getInstance()->setDecodeAhead(true);
        // Flushes of the settings store and saved pictures go to disk beside the frames.
        eng::WriteBehind::getInstance()->setEnabled(true);
        if (cfg_.onFirstSurface) cfg_.onFirstSurface(renderer_->width(), renderer_->height());
        FILE* statsFile = nullptr;
        if (!cfg_.frameStatsPath.empty()) {
            statsFile = std::fopen(cfg_.frameStatsPath.c_str(), "w");
            if (statsFile) std::fputs("frame work_ms present_ms period_ms\n", statsFile);
            else eng::log("window: cannot write frame stats to %s", cfg_.frameStatsPath.c_str());
        }
#ifdef __linux__
        // Wake-ups within a few microseconds of the frame's time, not the default 50.
        prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
#endif
        // The frame loop sleeps most of each frame and must wake on time when the core is
        // shared; where the system does not allow it, nothing changes.
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);

        const auto start = Clock::now();
        auto lastStart = start, presentAt = start, lastShown = start;
        double sumMs = 0, sumPresentMs = 0, worstMs = 0, worstPeriodMs = 0;
        std::array<double, 8> recentMs{};
        int frames = 0, over = 0, periodsOver = 0, judgedMisses = 0;
        bool running = true;
        while (running) {
            running = pollEvents();
            if (!running) break;
            director->settleBetweenFrames();
            eng::WriteBehind::getInstance()->deliverFinished();
            if (background_) {
                SDL_WaitEventTimeout(nullptr, 100);
                lastStart = presentAt = lastShown = Clock::now();
                continue;
            }
            double interval = director->getAnimationInterval();
            if (!(interval > 0 && interval < 1)) interval = 1.0 / 60;
            const auto step = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double, std::milli>(std::max(interval * 1000 - kEarlyMs, 1.0)));

            const auto frameStart = Clock::now();
            const float dt = std::clamp(std::chrono::duration<float>(frameStart - lastStart).count(), 0.0f, 0.25f);
            lastStart = frameStart;
            if (cfg_.step) cfg_.step(dt);
            else director->mainLoop(dt);
            list_.clear();
            director->visit(list_);
            renderer_->setDesignSize(director->getWinSize());
            renderer_->render(list_);
            const double workMs = msBetween(frameStart, Clock::now());

            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            if (cfg_.onFrame && !cfg_.onFrame(elapsed)) running = false;
            if (cfg_.quitAfterSeconds > 0 && elapsed >= cfg_.quitAfterSeconds) running = false;

            // Frames are shown on the director's beat, however long each took to build; a
            // late frame is shown at once and the beat starts again from it.
            presentAt += step;
            const auto beforeShow = Clock::now();
            if (presentAt > beforeShow) std::this_thread::sleep_until(presentAt);
            else presentAt = beforeShow;
            const auto showStart = Clock::now();
            present(!running ? cfg_.screenshotPath : std::string());
            const auto shown = Clock::now();
            const double presentMs = msBetween(showStart, shown);
            const double periodMs = frames ? msBetween(lastShown, shown) : 0;
            lastShown = shown;

            const double budgetMs = interval * 1000;
            const bool missed = workMs + presentMs > budgetMs;
            sumMs += workMs + presentMs;
            sumPresentMs += presentMs;
            worstMs = std::max(worstMs, workMs + presentMs);
            worstPeriodMs = std::max(worstPeriodMs, periodMs);
            over += missed ? 1 : 0;
            periodsOver += periodMs >= budgetMs + 1 ? 1 : 0;
            if (statsFile) std::fprintf(statsFile, "%d %.3f %.3f %.3f\n", frames, workMs, presentMs, periodMs);
            ++frames;

            if (cfg_.renderer == RendererChoice::Auto && !software_) {
                judgedMisses += missed ? 1 : 0;
                if (frames == kJudgeAfterFrames && judgedMisses > kMissesAllowed) {
                    eng::log("window: %d of %d frames missed their budget; drawing with our rasteriser", judgedMisses,
                             frames);
                    dropRenderer();
                    if (!openSoftware() && !openAccelerated()) {
                        std::fprintf(stderr, "wardlebee: cannot draw in the window: %s\n", SDL_GetError());
                        running = false;
                    }
                }
            }

            // The idle time before the next frame decodes pictures that are waiting, leaving
            // room for a frame as long as the longest of the last few and 2 ms to spare. A
            // frame over its budget (the launch, one that built a screen or decoded pictures
            // itself) says nothing about the next ones and would starve the decoding for as
            // many frames, so it is left out.
            if (!missed) recentMs[static_cast<size_t>(frames) % recentMs.size()] = workMs + presentMs;
            const double roomMs = *std::max_element(recentMs.begin(), recentMs.end()) + 2.0;
            const auto deadline = presentAt + step - std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double, std::milli>(roomMs));
            eng::TextureCache::getInstance()->decodeAhead(deadline);
        }
        if (statsFile) std::fclose(statsFile);
        eng::TextureCache::getInstance()->setDecodeAhead(false);
        eng::WriteBehind::getInstance()->setEnabled(false);  // every write on its way lands first
        if (stats) {
            stats->frames = frames;
            stats->seconds = std::chrono::duration<double>(Clock::now() - start).count();
            stats->meanFrameMs = frames ? sumMs / frames : 0;
            stats->worstFrameMs = worstMs;
            stats->meanPresentMs = frames ? sumPresentMs / frames : 0;
            stats->worstPeriodMs = worstPeriodMs;
            stats->framesOverBudget = over;
            stats->periodsOverBudget = periodsOver;
            stats->software = software_;
            stats->screenshotWritten = screenshotWritten_;
        }
        return 0;
    }

private:
    bool openAccelerated() {
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        renderer_ = eng::SdlRenderer::createForRenderer(sdlRenderer_);
        software_ = false;
        return renderer_ != nullptr;
    }

    // Our rasteriser draws the frame; SDL only copies it to the window. SDL's own software
    // renderer straight onto the window's pixels is the cheapest copy there is; where it
    // cannot be had, any renderer will do.
    bool openSoftware() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!sdlRenderer_) return false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        renderer_ = eng::SdlRenderer::createSoftware(w, h);
        software_ = true;
        return makeStream();
    }

    // The one texture the software frame goes through, in the window's own layout where it
    // is one of the two our copy writes, so SDL copies it without converting.
    bool makeStream() {
        if (stream_) SDL_DestroyTexture(stream_);
        const Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
        const bool direct = SDL_BYTEORDER == SDL_LIL_ENDIAN &&
                            (windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888);
        stream_ = SDL_CreateTexture(sdlRenderer_, direct ? windowFormat : static_cast<Uint32>(SDL_PIXELFORMAT_BGRA32),
                                    SDL_TEXTUREACCESS_STREAMING, renderer_->width(), renderer_->height());
        if (stream_) SDL_SetTextureBlendMode(stream_, SDL_BLENDMODE_NONE);
        return stream_ != nullptr;
    }

    void dropRenderer() {
        renderer_.reset();
        if (stream_) SDL_DestroyTexture(stream_);
        stream_ = nullptr;
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        sdlRenderer_ = nullptr;
    }

    // The output size may have changed (resize, new device): the frame follows it.
    void fitOutput() {
        if (!software_) {
            renderer_->resize(0, 0);
            return;
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        if (w != renderer_->width() || h != renderer_->height() || !stream_) {
            renderer_->resize(w, h);
            makeStream();
        }
    }

    // Shows the frame; with a path, first saves what the window is about to show (read back
    // from SDL, so our rasteriser's frame is checked after its way through the texture).
    void present(const std::string& screenshotPath) {
        if (software_ && stream_) {
            void* dst = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(stream_, nullptr, &dst, &pitch) == 0) {
                copyToStream(renderer_->pixels(), renderer_->width(), renderer_->height(), static_cast<uint8_t*>(dst),
                             pitch);
                SDL_UnlockTexture(stream_);
            }
            SDL_RenderCopy(sdlRenderer_, stream_, nullptr, nullptr);
        }
        if (!screenshotPath.empty()) screenshotWritten_ = screenshot(screenshotPath);
        SDL_RenderPresent(sdlRenderer_);
    }

    bool screenshot(const std::string& path) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        eng::Image img;
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
            eng::log("window: cannot read the frame back: %s", SDL_GetError());
            return false;
        }
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the window has no alpha to show
        return eng::savePngFile(img, path);
    }

    // Window coordinates to design space, stretched exactly.
    eng::Vec2 toDesign(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const eng::Size design = eng::Director::getInstance()->getWinSize();
        return {static_cast<float>(x) * design.width / static_cast<float>(std::max(ww, 1)),
                static_cast<float>(wh - y) * design.height / static_cast<float>(std::max(wh, 1))};
    }

    void goBackground() {
        if (background_) return;
        background_ = true;
        if (mouseDown_) {
            eng::Director::getInstance()->getInputDispatcher()->touchCancelled(0);
            mouseDown_ = false;
        }
        if (cfg_.onBackground) cfg_.onBackground();
        // A game in the background may be ended without notice: what it saved is on disk now.
        eng::WriteBehind::getInstance()->finishAll();
    }

    void goForeground() {
        if (!background_) return;
        background_ = false;
        if (cfg_.onForeground) cfg_.onForeground();
    }

    bool pollEvents() {
        auto* input = eng::Director::getInstance()->getInputDispatcher();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: return false;
                case SDL_APP_WILLENTERBACKGROUND: goBackground(); break;
                case SDL_APP_DIDENTERFOREGROUND: goForeground(); break;
                case SDL_RENDER_DEVICE_RESET:
                    renderer_->forgetTextures();
                    if (stream_) SDL_DestroyTexture(stream_);  // gone with the device
                    stream_ = nullptr;
                    fitOutput();
                    if (cfg_.onSurfaceRecreated) cfg_.onSurfaceRecreated(renderer_->width(), renderer_->height());
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            fitOutput();
                            eng::Director::getInstance()->setFrameSize(renderer_->width(), renderer_->height());
                            break;
                        case SDL_WINDOWEVENT_HIDDEN:
                        case SDL_WINDOWEVENT_MINIMIZED: goBackground(); break;
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_RESTORED: goForeground(); break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_ && !background_) {
                        mouseDown_ = true;
                        input->touchBegan(0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown_) input->touchMoved(0, toDesign(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                        mouseDown_ = false;
                        input->touchEnded(0, toDesign(e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat && isBackKey(e.key.keysym.sym) && !background_) input->backKey();
                    break;
                default: break;
            }
        }
        return true;
    }

    DesktopConfig cfg_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer_;  // ours: the rasteriser, or the accelerated renderer's feeder
    SDL_Texture* stream_ = nullptr;               // the software frame on its way to the window
    bool software_ = false;
    eng::DrawList list_;
    bool videoUp_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    bool screenshotWritten_ = false;
};

}  // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

bool parseRendererChoice(const std::string& text, RendererChoice& out) {
    static const std::pair<const char*, RendererChoice> names[] = {
        {"auto", RendererChoice::Auto}, {"gpu", RendererChoice::Gpu}, {"software", RendererChoice::Software}};
    for (const auto& [name, choice] : names) {
        if (text == name) {
            out = choice;
            return true;
        }
    }
    return false;
}

int runDesktopWindow(const DesktopConfig& config, DesktopRunStats* stats) {
    DesktopConfig cfg = config;
    applyEnvironment(cfg);
    Window window(cfg);
    if (!window.open()) return 1;
    return window.run(stats);
}

}  // namespace desktop
