// Runs the real `wardlebee` executable with a script on standard input and reads its trace.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace headless_test {

struct TraceLine {
    double t = 0;
    std::string ev;
    std::string raw;
    std::shared_ptr<rapidjson::Document> json;

    const rapidjson::Value& operator[](const char* key) const { return (*json)[key]; }
    bool has(const char* key) const { return json->HasMember(key); }
    std::string str(const char* key) const;
    double num(const char* key) const;
    // The "args" array of a host line.
    std::vector<std::string> args() const;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<TraceLine> trace;  // parsed from `out`
    std::vector<std::string> badLines;  // lines of `out` that are not a trace object

    // Index of the first line at or after `from` with this ev (and, if given, a string field
    // with this value); -1 when none.
    int find(const std::string& ev, size_t from = 0, const char* key = nullptr, const std::string& value = {}) const;
    int count(const std::string& ev, const char* key = nullptr, const std::string& value = {}) const;
};

// A fresh, empty folder for one test.
std::string freshFolder(const std::string& name);

// Runs `wardlebee --headless --data <fresh folder> --script - --trace - <args>` with `script`
// on standard input. `env` is prefixed to the command ("WARDLEBEE_TRACKING_ID=x").
RunResult runHeadless(const std::string& script, const std::vector<std::string>& args = {},
                      const std::string& env = {});
// Runs the executable with exactly these arguments.
RunResult runRaw(const std::vector<std::string>& args, const std::string& stdinText = {});

}  // namespace headless_test
