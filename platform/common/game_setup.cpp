/*
 * Readies a game run from parsed options, checking them first and applying them after. The checks
 * return an error line, empty when all is well, and setup passes on the first one it gets. After
 * that the folders are opened, settings are stored, and the services, host and scenes are
 * installed.
 */
#include "platform/common/game_setup.h"

#include <filesystem>
#include <memory>
#include <variant>

#include "app/application.h"
#include "app/data_folder.h"
#include "app/desktop_host.h"
#include "app/host_bridge.h"
#include "engine/services/device.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "platform/common/quote.h"
#include "platform/scene_table.h"

namespace platform {

std::string assetFolderFor(const Options& options) {
    if (!options.assets.empty()) return options.assets;
#ifdef WARDLEBEE_DEFAULT_ASSETS
    std::error_code ec;
    // With the error code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    if (std::filesystem::is_directory(WARDLEBEE_DEFAULT_ASSETS, ec)) return WARDLEBEE_DEFAULT_ASSETS;
#endif
    return "assets";
}

namespace {

// Makes a folder the game will write into; the reason when it cannot, so a run never plays on
// with nothing saved.
std::string makeWritableFolder(const std::string& option, const std::string& dir) {
    // An empty path means there is no folder to make, which is not an error.
    if (dir.empty()) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Judged by the folder being there, not by create_directories' result, which is false when it
    // already existed.
    if (!ec && fs::is_directory(dir, ec)) return {};
    const std::string why = ec ? ec.message() : "not a folder";
    return "wardlebee: " + option + ": cannot make the folder " + quotedForError(dir) + " (" + why + ")";
}

}  // namespace

std::string checkGameOptions(const Options& options) {
    // Tested before the folders, so a mistyped scene name creates none. An empty name skips the
    // test.
    if (!options.scene.empty() && !sceneFactoryFor(options.scene)) {
        std::string known;
        // The separator goes before each name but the first, as in "a, b".
        for (const std::string& name : sceneNames()) known += (known.empty() ? "" : ", ") + name;
        return "wardlebee: --scene: unknown screen " + quotedForError(options.scene) + " (known: " + known + ")";
    }
    if (std::string error = makeWritableFolder("--data", options.data); !error.empty()) return error;
    return makeWritableFolder("--screenshot-dir", options.screenshotDir);
}

std::string setUpGame(const Options& options) {
    if (std::string error = checkGameOptions(options); !error.empty()) return error;

    openFolders(assetFolderFor(options), options.data.empty() ? defaultDataFolder() : options.data, options.fresh);
    auto* store = eng::SettingsStore::getInstance();
    for (const auto& [key, value] : options.settings) {
        // The alternative held by the variant picks the setter; whatever is neither bool nor int
        // is stored as a string.
        std::visit(
            [&, &k = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) store->setBoolForKey(k, v);
                else if constexpr (std::is_same_v<T, int>) store->setIntegerForKey(k, v);
                else store->setStringForKey(k, v);
            },
            value);
    }
    if (!options.settings.empty()) store->flush();

    eng::Device::setLanguageCode(options.lang);
    // Tests whether a seed is present, not its value, so a seed of 0 still counts.
    if (options.seed) eng::Random::seed(*options.seed);
    setTrackingId(effectiveTrackingId(options));
    setHost(std::make_unique<DesktopHost>());
    installSceneTable();
    // A name given here has already passed checkGameOptions; an empty one is handed on as it is.
    setFirstSceneFactory(firstSceneFactory(options.scene));
    return {};
}

}  // namespace platform
