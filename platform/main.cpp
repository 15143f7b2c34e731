// wardlebee: the desktop game window, or with --headless the scripted virtual-time runner.
#include <cstdio>

#include "platform/headless/options.h"
#include "platform/headless/runner.h"
#ifdef WARDLEBEE_HAVE_DESKTOP
#include "app/application.h"
#include "app/main_thread.h"
#include "platform/desktop/desktop_window.h"
#include "platform/headless/game_setup.h"
#include "platform/message_box_sdl.h"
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
    // The window runs the director's frames; what the host's threads queued runs beside them.
    config.onFrame = [](double) {
        runMainThreadTasks();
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
