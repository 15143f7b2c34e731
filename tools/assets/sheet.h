// The contact sheet: every picture of the pack in a grid, its name beneath it, and below
// them every skeleton in a few poses (skeleton_sheet.h).
#pragma once

#include <string>
#include <vector>

#include "tools/assets/manifest.h"

namespace packcheck {

// Writes OUT as PNG. Pictures that do not load get a crossed-out cell, so the sheet also shows
// what is broken. False (with `error`) only when the sheet itself cannot be written.
bool writeContactSheet(const std::string& dir, const manifest::Manifest& m, const std::string& out,
                       std::string& error);

}  // namespace packcheck
