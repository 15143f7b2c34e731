// The headless script: one timed command a line, parsed whole before anything runs.
//
//   at T tap X Y
//   at T down X Y [ID] | move X Y [ID] | up X Y [ID] | cancel X Y [ID]
//                                        ID: which finger, 0 to 15, 0 when left out
//   at T drag X1 Y1 X2 Y2 D [N]          N moves (default 20) spread over D seconds
//   at T back | background | foreground | quit
//   at T surface W H
//   at T host ScaleMyView P | host isAdColonyAdAvailable | host AdColonyVideoShown | host saveShareCallback
//   at T dump [FILE] | screenshot FILE   FILE is the rest of the line (spaces allowed)
//
// '#' at the start of a line or after white space starts a comment. Times are seconds since
// launch, finite, non-negative and never earlier than the line before (a script reads as a
// timeline; an out-of-order line is almost always a typo). Points are design units.
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"

namespace platform {

struct ScriptCommand {
    enum class Kind { Tap, Down, Move, Up, Cancel, Drag, Back, Background, Foreground, Surface, Host, Dump, Screenshot, Quit };

    Kind kind = Kind::Quit;
    double time = 0;
    int line = 0;          // 1-based line in the script
    eng::Vec2 point;       // tap, down, move, up, cancel; the start of a drag
    int finger = 0;        // down, move, up, cancel: the touch's id (taps and drags use 0)
    eng::Vec2 to;          // the end of a drag
    double duration = 0;   // drag
    int steps = 20;        // drag: number of moves
    int width = 0;         // surface
    int height = 0;
    std::string hostCall;  // host: the callback's name
    std::string hostArg;   // host ScaleMyView: its argument as given (the host passes text)
    std::string file;      // dump (may be empty: standard output), screenshot
};

struct ScriptResult {
    std::vector<ScriptCommand> commands;
    std::string error;  // "wardlebee: script line N: problem"; empty on success
    bool ok() const { return error.empty(); }
};

ScriptResult parseScript(const std::string& text);

// The command's keyword as written in scripts ("tap", "screenshot", ...).
const char* scriptKeyword(ScriptCommand::Kind kind);

}  // namespace platform
