/*
 * Each run becomes one shell command whose input and two outputs are numbered files in a folder of
 * this process; std::system waits for it, and the files are then read back. runHeadless and runRaw
 * only choose the prefix and arguments, and runCommand does the work, splitting standard output
 * into trace lines and bad lines. The lookups on the results read that parsed copy, with no
 * process involved. The run counters are plain statics, so runs belong on one thread.
 */
#include "run_game.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace headless_test {
namespace {

// Inside single quotes the shell expands nothing. A quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("wardlebee-headless-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

RunResult runCommand(const std::string& prefix, const std::vector<std::string>& args, const std::string& stdinText) {
    static int n = 0;
    const std::string tag = std::to_string(++n);
    const auto in = scratch() / ("in" + tag), out = scratch() / ("out" + tag), err = scratch() / ("err" + tag);
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // shell opens it.
    std::ofstream(in, std::ios::binary) << stdinText;
    std::string cmd = prefix + " " + quote(WARDLEBEE_EXE);
    for (const std::string& a : args) cmd += " " + quote(a);
    cmd += " < " + quote(in.string()) + " > " + quote(out.string()) + " 2> " + quote(err.string());
    RunResult r;
    const int status = std::system(cmd.c_str());
    // system() gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512. A
    // shell that did not exit normally counts as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        auto doc = std::make_shared<rapidjson::Document>();
        doc->Parse(line.c_str());
        // HasMember comes before each [] because rapidjson asserts on a missing member. An empty
        // line fails to parse, so it counts as bad too.
        if (doc->HasParseError() || !doc->IsObject() || !doc->HasMember("t") || !(*doc)["t"].IsNumber() ||
            !doc->HasMember("ev") || !(*doc)["ev"].IsString()) {
            r.badLines.push_back(line);
            continue;
        }
        TraceLine t;
        t.t = (*doc)["t"].GetDouble();
        t.ev = (*doc)["ev"].GetString();
        t.raw = line;
        t.json = doc;
        r.trace.push_back(std::move(t));
    }
    return r;
}

}  // namespace

std::string TraceLine::str(const char* key) const {
    return has(key) && (*json)[key].IsString() ? (*json)[key].GetString() : std::string();
}

// A missing or non-numeric field gives a value far below any real one, so a lower-bound check on
// it fails.
double TraceLine::num(const char* key) const {
    return has(key) && (*json)[key].IsNumber() ? (*json)[key].GetDouble() : -1e300;
}

std::vector<std::string> TraceLine::args() const {
    std::vector<std::string> out;
    if (!has("args") || !(*json)["args"].IsArray()) return out;
    for (const auto& a : (*json)["args"].GetArray()) out.emplace_back(a.IsString() ? a.GetString() : "?");
    return out;
}

int RunResult::find(const std::string& ev, size_t from, const char* key, const std::string& value) const {
    for (size_t i = from; i < trace.size(); ++i) {
        if (trace[i].ev != ev) continue;
        if (key && trace[i].str(key) != value) continue;
        return static_cast<int>(i);
    }
    return -1;
}

int RunResult::count(const std::string& ev, const char* key, const std::string& value) const {
    int n = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].ev == ev && (!key || trace[i].str(key) == value)) ++n;
    }
    return n;
}

std::string freshFolder(const std::string& name) {
    auto dir = scratch() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

RunResult runHeadless(const std::string& script, const std::vector<std::string>& args, const std::string& env) {
    static int n = 0;
    std::vector<std::string> all = {"--headless", "--data", freshFolder("data" + std::to_string(++n)), "--script", "-",
                                    "--trace", "-"};
    all.insert(all.end(), args.begin(), args.end());
    // The -u comes first, so an inherited id is dropped while one given in `env` still reaches the
    // game.
    return runCommand("env -u WARDLEBEE_TRACKING_ID " + env, all, script);
}

RunResult runRaw(const std::vector<std::string>& args, const std::string& stdinText) {
    return runCommand("env", args, stdinText);
}

}  // namespace headless_test
