/*
 * Traces each message first, then hands it to the installed handler, or to stderr when there is
 * none and tracing is off.
 */
#include "engine/services/message_box.h"

#include <cstdio>

#include "engine/base/trace.h"

namespace eng {
namespace {

// Built on first use, so other static initialisers can already install a handler.
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler h) { handler() = std::move(h); }

void showMessageBox(const std::string& text, const std::string& title) {
    trace::emit("messagebox", {{"text", text}, {"title", title}});
    if (handler()) {
        handler()(text, title);
    } else if (!trace::enabled()) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    }
}

}  // namespace eng
