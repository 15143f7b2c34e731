/*
 * Turns each host request into a trace line and reports success.
 */
#include "app/desktop_host.h"

#include "engine/base/trace.h"

bool DesktopHost::callStatic(const HostMethod& method, const std::vector<std::string>& args) {
    eng::trace::emit("host", {{"call", method.name}, {"args", args}});
    return true;
}
