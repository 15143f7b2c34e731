// The desktop game window: a resizable SDL window that runs the director's frame loop.
//
// The design space is stretched exactly onto the window; the left mouse button is a single
// touch (id 0); Escape, Backspace and SDL's AC_BACK are the back key; hiding or minimising
// the window sends the game to the background and showing it again brings it back.
#pragma once

#include <functional>
#include <string>

namespace desktop {

// How the window draws. Auto measures: a real GPU keeps the accelerated renderer; a CPU
// rasteriser behind it (llvmpipe and the like, or SDL's own software renderer), or frames
// that keep missing their budget on it, switch to our rasteriser, whose frame is shown
// through one streaming texture.
enum class RendererChoice { Auto, Gpu, Software };
// "auto", "gpu", "software"; false for anything else.
bool parseRendererChoice(const std::string& text, RendererChoice& out);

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

    RendererChoice renderer = RendererChoice::Auto;  // --renderer
    // --frame-stats: one line per frame, "frame work_ms present_ms period_ms" after a header
    // line: building and drawing the frame, showing it, and the time since the last frame
    // was shown (what an observer of the screen sees).
    std::string frameStatsPath;
};

struct DesktopRunStats {
    int frames = 0;
    double seconds = 0;
    double meanFrameMs = 0;   // building, drawing and showing a frame
    double worstFrameMs = 0;
    double meanPresentMs = 0; // of that, showing it
    double worstPeriodMs = 0; // the longest time between two frames shown
    int framesOverBudget = 0; // frames whose building, drawing and showing took longer than the interval
    int periodsOverBudget = 0;  // times between two frames shown longer than the interval by 1 ms or more
    bool software = false;    // drawn by our rasteriser (else the accelerated renderer)
    bool screenshotWritten = false;
};

// Opens the window and runs until it is closed (or onFrame / quitAfterSeconds ends it).
// Returns 0 on a clean quit, 1 when no window could be opened (one line on stderr).
int runDesktopWindow(const DesktopConfig& config, DesktopRunStats* stats = nullptr);

// Parses "WxH" (both 1..8192); false when malformed.
bool parseWindowSize(const std::string& text, int& width, int& height);

}  // namespace desktop
