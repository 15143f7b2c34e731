// The bounds the command line and the script share, so that every number the runner turns
// into a frame count stays far inside a 64-bit frame index.
#pragma once

namespace platform {

// Longest side of a frame or a drawing surface; far beyond any real screen.
inline constexpr int kMaxPixels = 16384;
// Longest side of the desktop window (what the window itself allows).
inline constexpr int kMaxWindowPixels = 8192;
// About eleven days of virtual time: plenty for any run, and still exact to the frame.
inline constexpr double kMaxRunSeconds = 1e6;
// A frame longer than a second is not a frame any more.
inline constexpr double kMaxDt = 1.0;
// Shorter frames would only make a run endless: 1e6 s of them is already 1e12 frames.
inline constexpr double kMinDt = 1e-6;
// A monkey run of more events than this would not end in any useful time.
inline constexpr long long kMaxMonkeyEvents = 100000000;

}  // namespace platform
