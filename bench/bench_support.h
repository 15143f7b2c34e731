// What every activity benchmark sets up before its screen: the launch's globals at 1024 x 768,
// a silent log and no trace (the shipped game writes none), the director at the design size,
// the asset folder and a data folder with its settings store.
#pragma once

#include <filesystem>
#include <string>

#include "app/globals.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"

namespace benchsupport {

inline void quietGame(const std::filesystem::path& assets, const std::filesystem::path& data) {
    resetGlobalsToLoadValues();
    My_ScreenSize = eng::Size(1024, 768);
    BTN_SCALE_X = 0.74f;
    BTN_SCALE_Y = 1.26f;
    eng::setLogSink([](eng::LogKind, const std::string&) {});
    eng::trace::setWriter({});
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(1024, 768);
    eng::FileUtils::getInstance()->setAssetRoot(assets.string());
    eng::FileUtils::getInstance()->setWritablePath(data.string());
    eng::SettingsStore::getInstance()->open((data / "store.plist").string());
}

}  // namespace benchsupport
