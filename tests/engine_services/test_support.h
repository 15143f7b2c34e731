// Shared helpers of the service tests: a scratch folder, and collectors for trace and log lines.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"

namespace testing_support {

// Ties a test's outside state to the life of an object: TempDir owns a scratch folder on disk, and
// Capture holds the process-wide trace writer and log sink. Neither can be copied, since both undo
// their set-up in the destructor. readFile() reads back what the tested code wrote.
class TempDir {
public:
    TempDir() {
        // mkdtemp() needs the six X at the end and overwrites them in place.
        std::string tmpl = (std::filesystem::temp_directory_path() / "wardlebee-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        // The error_code overload reports failures without throwing, which in a destructor would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& content) const {
        std::filesystem::path p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the content is written out
        // on return.
        std::ofstream(p, std::ios::binary) << content;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        // directory_iterator promises no order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects trace and log lines while alive.
class Capture {
public:
    Capture() {
        // The writer keeps this, so the destructor must unhook it.
        eng::trace::setWriter([this](const std::string& line) { trace.push_back(line); });
        eng::setLogSink([this](eng::LogKind kind, const std::string& text) {
            (kind == eng::LogKind::Assert ? asserts : logs).push_back(text);
        });
    }
    ~Capture() {
        eng::trace::setWriter({});
        eng::setLogSink({});
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> trace;
    std::vector<std::string> logs;
    std::vector<std::string> asserts;
};

}  // namespace testing_support
