// The command line: the input split at NUL bytes into arguments (as the kernel hands them
// over), then parsed; an accepted line keeps its values in range, a refused one names the
// problem in one line.
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(arg);

    const platform::OptionsResult r = platform::parseOptions(args);
    if (!r.ok()) {
        FUZZ_CHECK(r.error.find('\n') == std::string::npos);
        return 0;
    }
    const platform::Options& o = r.options;
    FUZZ_CHECK(std::isfinite(o.dt) && o.dt > 0);
    if (o.until) FUZZ_CHECK(std::isfinite(*o.until) && *o.until >= 0);
    if (o.frameSize) FUZZ_CHECK(o.frameSize->width > 0 && o.frameSize->height > 0);
    if (o.window) FUZZ_CHECK(o.window->width > 0 && o.window->height > 0);
    return 0;
}
