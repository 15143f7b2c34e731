// Stand-ins for screens that are not built yet: a plain card with the class's name, so
// every road through the game can be walked before each screen exists. The screen's issue
// replaces its stand-in; the finished game has none.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

class StandIn : public eng::Layer {
public:
    // A scene whose layer carries `className` (what the trace and the dump show). Writes
    // "NAME is not built yet" once per class and process.
    static eng::Scene* scene(const std::string& className);
    static StandIn* create(const std::string& className);
    using eng::Layer::init;
    bool init(const std::string& className);
    const char* getClassName() const override { return className_.c_str(); }

    // The back key leads to the house hub: its class name and its scene factory. The scene
    // table installs the real hub once it exists; until then it is a stand-in too.
    static void setHome(std::string className, std::function<eng::Scene*()> factory);

    void onKeyBackClicked() override;

private:
    std::string className_;
};
