#include "platform/message_box_sdl.h"

#include <SDL.h>

#include "engine/services/message_box.h"

namespace platform {

void installWindowMessageBox() {
    eng::setMessageBoxHandler([](const std::string& text, const std::string& title) {
        // Modal, like the host's dialog: the game waits until it is dismissed.
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), SDL_GL_GetCurrentWindow());
    });
}

}  // namespace platform
