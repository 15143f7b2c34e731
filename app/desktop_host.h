// The host of the desktop window and the headless runner: there is no Java side, so every
// request becomes a "host" trace line with the Java method's name and its arguments.
#pragma once

#include "app/host_bridge.h"

class DesktopHost : public Host {
public:
    bool callStatic(const HostMethod& method, const std::vector<std::string>& args) override;
};
