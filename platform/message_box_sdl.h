// The window's message box: the engine's showMessageBox opens a real one over the game.
#pragma once

namespace platform {

void installWindowMessageBox();

}  // namespace platform
