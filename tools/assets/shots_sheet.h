// The screens sheet: every screenshot of a run (the "NNN-Name.png" files that --screenshot-dir
// writes) in one picture, in the order they were shown, each tile titled with its number and
// screen, so a newcomer sees the whole game at a glance.
#pragma once

#include <string>
#include <vector>

namespace packcheck {

struct ShotsSheetResult {
    std::vector<std::string> tiles;  // the titles, in order
    std::string error;               // empty on success
};

// Reads DIR's "NNN-Name.png" files (others are left out) and writes OUT as PNG. A shot that does
// not load gets a crossed-out tile. An empty folder or an unwritable OUT is an error.
ShotsSheetResult writeShotsSheet(const std::string& dir, const std::string& out);

}  // namespace packcheck
