// The folders a run works with: the asset pack it reads and the data folder it writes (the
// settings store, "Image_Save.png").
#pragma once

#include <string>

// $XDG_DATA_HOME/wardlebee, else ~/.local/share/wardlebee, else ./wardlebee-data.
std::string defaultDataFolder();

// Points the engine at the pack and the data folder and opens the settings store there.
// `fresh` empties the store first.
void openFolders(const std::string& assetDir, const std::string& dataDir, bool fresh);

// The settings store's file name inside the data folder.
inline constexpr const char* kSettingsFileName = "settings.store";
