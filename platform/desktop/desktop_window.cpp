#include "platform/desktop/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/scene/director.h"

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

// Everything the loop keeps between frames.
class Window {
public:
    explicit Window(const DesktopConfig& cfg) : cfg_(cfg) {}
    ~Window() {
        renderer_.reset();
        if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "wardlebee: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        videoUp_ = true;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (cfg_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(cfg_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::clamp(cfg_.width, 1, 8192), std::clamp(cfg_.height, 1, 8192), flags);
        if (!window_) {
            std::fprintf(stderr, "wardlebee: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        renderer_ = eng::SdlRenderer::createForRenderer(sdlRenderer_);
        if (!renderer_) {
            std::fprintf(stderr, "wardlebee: cannot draw in the window: %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    int run(DesktopRunStats* stats) {
        auto* director = eng::Director::getInstance();
        director->setFrameSize(renderer_->width(), renderer_->height());
        if (cfg_.onFirstSurface) cfg_.onFirstSurface(renderer_->width(), renderer_->height());

        const auto start = Clock::now();
        auto last = start, next = start;
        double busyMs = 0, worstMs = 0;
        int frames = 0;
        bool running = true;
        while (running) {
            running = pollEvents();
            if (!running) break;
            director->settleBetweenFrames();
            if (background_) {
                SDL_WaitEventTimeout(nullptr, 100);
                last = next = Clock::now();
                continue;
            }
            const auto frameStart = Clock::now();
            const float dt = std::clamp(std::chrono::duration<float>(frameStart - last).count(), 0.0f, 0.25f);
            last = frameStart;

            director->mainLoop(dt);
            list_.clear();
            director->visit(list_);
            renderer_->setDesignSize(director->getWinSize());
            renderer_->render(list_);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            busyMs += ms;
            worstMs = std::max(worstMs, ms);
            ++frames;

            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            if (cfg_.onFrame && !cfg_.onFrame(elapsed)) running = false;
            if (cfg_.quitAfterSeconds > 0 && elapsed >= cfg_.quitAfterSeconds) running = false;
            if (!running && !cfg_.screenshotPath.empty()) screenshotWritten_ = screenshot(cfg_.screenshotPath);
            SDL_RenderPresent(sdlRenderer_);

            // Frames by the director's interval; a late frame does not make the next ones hurry.
            double interval = director->getAnimationInterval();
            if (!(interval > 0 && interval < 1)) interval = 1.0 / 60;
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            const auto now = Clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now;
        }
        if (stats) {
            stats->frames = frames;
            stats->seconds = std::chrono::duration<double>(Clock::now() - start).count();
            stats->meanFrameMs = frames ? busyMs / frames : 0;
            stats->worstFrameMs = worstMs;
            stats->screenshotWritten = screenshotWritten_;
        }
        return 0;
    }

private:
    bool screenshot(const std::string& path) {
        eng::Image img;
        return renderer_->readPixels(img) && eng::savePngFile(img, path);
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
                    renderer_->resize(0, 0);
                    if (cfg_.onSurfaceRecreated) cfg_.onSurfaceRecreated(renderer_->width(), renderer_->height());
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            renderer_->resize(0, 0);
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
    std::unique_ptr<eng::SdlRenderer> renderer_;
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

int runDesktopWindow(const DesktopConfig& config, DesktopRunStats* stats) {
    DesktopConfig cfg = config;
    applyEnvironment(cfg);
    Window window(cfg);
    if (!window.open()) return 1;
    return window.run(stats);
}

}  // namespace desktop
