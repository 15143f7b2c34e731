// The desktop game window: a resizable SDL window that runs the director's frame loop.
//
// The design space is stretched exactly onto the window; the left mouse button is a single
// touch (id 0); Escape, Backspace and SDL's AC_BACK are the back key; hiding or minimising
// the window sends the game to the background and showing it again brings it back.
#pragma once

#include <functional>
#include <string>

namespace desktop {

struct DesktopConfig {
    int width = 1024, height = 768;  // --window WxH
    bool fullscreen = false;         // --fullscreen
    std::string title = "Wardlebee";

    // The window's drawing surface exists (first frame size in pixels): start the game here.
    std::function<void(int width, int height)> onFirstSurface;
    // The drawing device was lost and made again (the window already uploads its pictures
    // anew): the game's later-surface step.
    std::function<void(int width, int height)> onSurfaceRecreated;
    std::function<void()> onBackground;
    std::function<void()> onForeground;
    // Called once per frame after the scene is drawn, before it is shown; return false to quit.
    std::function<bool(double seconds)> onFrame;

    // For smoke tests and scripts: quit after this many seconds of running (0: run until the
    // window is closed) and, if set, save the last frame as PNG to this path before quitting.
    // runDesktopWindow also reads WARDLEBEE_QUIT_AFTER and WARDLEBEE_WINDOW_SCREENSHOT from
    // the environment when these are left empty.
    double quitAfterSeconds = 0;
    std::string screenshotPath;
};

struct DesktopRunStats {
    int frames = 0;
    double seconds = 0;
    double meanFrameMs = 0;   // time spent building and drawing a frame
    double worstFrameMs = 0;
    bool screenshotWritten = false;
};

// Opens the window and runs until it is closed (or onFrame / quitAfterSeconds ends it).
// Returns 0 on a clean quit, 1 when no window could be opened (one line on stderr).
int runDesktopWindow(const DesktopConfig& config, DesktopRunStats* stats = nullptr);

// Parses "WxH" (both 1..8192); false when malformed.
bool parseWindowSize(const std::string& text, int& width, int& height);

}  // namespace desktop
