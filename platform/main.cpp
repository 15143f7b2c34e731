// wardlebee: the desktop game window, or with --headless the scripted virtual-time runner.
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/common/options.h"
#include "platform/headless/runner.h"
#ifdef WARDLEBEE_HAVE_DESKTOP
#include "app/application.h"
#include "platform/desktop/desktop_window.h"
#include "platform/common/game_setup.h"
#include "platform/message_box_sdl.h"
#include "engine/scene/director.h"
#include "play/session.h"
#endif

namespace {

int runWindow(const platform::Options& options) {
#ifdef WARDLEBEE_HAVE_DESKTOP
    if (std::string error = platform::setUpGame(options); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return platform::kUsageExitCode;
    }
    desktop::DesktopConfig config;
    // The window's own size is the frame: --frame-size opens it at that size unless --window
    // says otherwise.
    if (auto size = options.window ? options.window : options.frameSize) {
        config.width = size->width;
        config.height = size->height;
    }
    config.fullscreen = options.fullscreen;
    desktop::parseRendererChoice(options.renderer, config.renderer);  // checked by parseOptions
    config.frameStatsPath = options.frameStats;
    platform::installWindowMessageBox();
    config.onFirstSurface = [](int w, int h) { rendererInit(w, h); };
    config.onSurfaceRecreated = [](int w, int h) { rendererInit(w, h); };
    config.onBackground = [] { appEnterBackground(); };
    config.onForeground = [] { appEnterForeground(); };
    config.step = appFrame;
    // --autoplay in the window is the demo: the robot child plays for as long as it is open.
    std::shared_ptr<play::Session> robot;
    if (options.autoplay) robot = play::autoplay(options.seed.value_or(1), 1.0 / 60, std::nullopt);
    config.onFrame = [robot](double) {
        if (robot) robot->beforeFrame(eng::Director::getInstance()->getTotalTime());
        return true;
    };
    return desktop::runDesktopWindow(config);
#else
    (void)options;
    std::fprintf(stderr, "the desktop window is not built yet; use --headless\n");
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    platform::OptionsResult parsed = platform::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return platform::kUsageExitCode;
    }
    const platform::Options& options = parsed.options;
    if (options.help) {
        std::fputs(platform::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(platform::versionText(WARDLEBEE_VERSION).c_str(), stdout);
        return 0;
    }
    return options.headless ? platform::runHeadless(options) : runWindow(options);
}
