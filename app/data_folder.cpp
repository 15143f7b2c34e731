/*
 * Chooses the default data folder from the environment and points the engine's file and settings
 * services at the folders of a run.
 */
#include "app/data_folder.h"

#include <cstdlib>

#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"

std::string defaultDataFolder() {
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/wardlebee";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/wardlebee";
    return "wardlebee-data";
}

void openFolders(const std::string& assetDir, const std::string& dataDir, bool fresh) {
    auto* files = eng::FileUtils::getInstance();
    files->setAssetRoot(assetDir);
    files->setWritablePath(dataDir);
    auto* store = eng::SettingsStore::getInstance();
    // The path is read back from the file service, so the writable path must be set first.
    store->open(files->getWritablePath() + kSettingsFileName);
    if (fresh) {
        store->clear();
        store->flush();
    }
}
