// What every desktop and headless run sets up before the first surface, from the command
// line: folders and settings store, the --set values, device language, random seed, tracking
// id, the host, and the first scene.
#pragma once

#include <string>

#include "platform/common/options.h"

namespace platform {

// The asset pack: --assets, else the repository's pack this build was made from, else
// ./assets.
std::string assetFolderFor(const Options& options);

// Checks what only the game knows (the --scene name) before anything runs: empty when
// fine, else one line naming the option.
std::string checkGameOptions(const Options& options);

// Empty on success, else one line naming the problem (an unknown --scene, ...). Nothing has
// been changed when it fails.
std::string setUpGame(const Options& options);

}  // namespace platform
