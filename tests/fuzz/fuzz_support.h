// Shared by the harnesses: silence the log (a reader that refuses logs a line per input, and
// printing millions of them is most of the run) and a check that aborts, so a broken promise
// of a reader shows up as a crash the fuzzer keeps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/base/log.h"

namespace fuzz {

// Called once per input: a new sink also forgets which files were already reported, so the
// readers' once-per-file memory does not grow with every input's own error text.
inline void quietLog() { eng::setLogSink([](eng::LogKind, const std::string&) {}); }

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own for readers that take a file, in memory where the system
// has a RAM disk (a write to a busy disk costs milliseconds, a thousand times the reader),
// removed at exit.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("wardlebee-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d, ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDir(), ignored);
        });
        return d;
    }();
    return dir;
}

#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

}  // namespace fuzz
