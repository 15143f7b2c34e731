// The command line of `wardlebee`, parsed and validated before anything starts.
//
// parseOptions never prints and never exits: on a problem it returns one line naming the
// option ("wardlebee: --dt: expected a positive number of seconds, got 'abc'") and the
// caller prints it and exits with kUsageExitCode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/settings_store.h"

namespace platform {

constexpr int kUsageExitCode = 2;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct Options {
    std::string assets;  // --assets DIR; empty: the bundled pack
    std::string data;    // --data DIR; empty: the user's data folder
    bool fresh = false;  // --fresh: start with an empty settings store
    // --set KEY=VALUE in the order given: "true"/"false" a bool, an integer an int, else a string.
    std::vector<std::pair<std::string, eng::SettingsStore::Entry>> settings;
    std::string lang;                   // --lang CODE; empty: the system locale
    std::optional<uint64_t> seed;       // --seed N
    std::optional<PixelSize> frameSize; // --frame-size WxH
    std::string scene;                  // --scene NAME; empty: the splash
    std::optional<std::string> trackingId;  // --tracking-id ID; see effectiveTrackingId()
    std::optional<PixelSize> window;    // --window WxH (desktop)
    bool fullscreen = false;            // --fullscreen (desktop)
    std::string renderer = "auto";      // --renderer auto|gpu|software (desktop)
    std::string frameStats;             // --frame-stats FILE (desktop); empty: none

    bool headless = false;
    double dt = 1.0 / 60;               // --dt S
    std::string script;                 // --script FILE; "-" is stdin; empty: none
    std::string trace;                  // --trace FILE; "-" is stdout; empty: none
    bool traceAnim = false;             // --trace-anim
    std::optional<double> until;        // --until SECONDS
    std::string screenshotDir;          // --screenshot-dir DIR

    bool help = false;
    bool version = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// `args` without the program name.
OptionsResult parseOptions(const std::vector<std::string>& args);
OptionsResult parseOptions(int argc, const char* const* argv);

// --tracking-id, else the environment variable WARDLEBEE_TRACKING_ID, else empty.
std::string effectiveTrackingId(const Options& options);

std::string helpText();
std::string versionText(const std::string& version);

}  // namespace platform
