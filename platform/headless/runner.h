// The headless runner: the game in virtual time with a fixed dt, input from a script, and a
// JSON-lines trace of everything observable.
//
// Time. Frame k starts at k * dt. A command at time T runs at the start of the first frame
// that starts at or after T, before that frame's step, in script order. A tap's touch ends
// one frame after it began; a drag's N moves fall on T + D * i / N and its touch ends with the
// last move. The run ends at `quit` (after the commands before it at that time), at --until,
// or one second after the last command of the script (one second when there is none).
//
// dump: without FILE a trace line {"t":..,"ev":"dump","scene":{...}} (to standard output
// when there is no trace); with FILE the object alone, one line, written to FILE.
// screenshot FILE: a PNG of the frame at the frame size, from the software renderer.
// --screenshot-dir DIR: one PNG per screen, "NNN-Name.png", taken at the first frame at
// which the new scene runs alone (after its fade).
#pragma once

#include "platform/common/options.h"

namespace platform {

// The process's exit code: 0 when the run ended normally, 2 for a bad script or an
// unwritable trace (one line on stderr, nothing run).
int runHeadless(const Options& options);

}  // namespace platform
