/*
 * Formats printf-style messages and sends each one to the trace, then to the installed sink or to
 * stderr. The public loggers differ only in the kind and tag they pass on to deliver. Apart from
 * that, a mutex-guarded set remembers reported keys until a sink is set again.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/base/trace.h"

namespace eng {
namespace {

LogSink g_sink;
bool g_echo = true;

std::mutex g_reportedMutex;
// The set is never destroyed, so a report made during static destruction at exit still finds it.
std::unordered_set<std::string>& reported() {
    static auto* keys = new std::unordered_set<std::string>();
    return *keys;
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    // This pass only measures, and it uses up its argument list, hence the copy. "id 12" gives n =
    // 5, a buffer of 6 with the terminator, and a string of 5.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}

void deliver(LogKind kind, const std::string& text) {
    trace::emit(kind == LogKind::Log ? "log" : "assert", {{"text", text}});
    // A sink replaces stderr, so g_echo matters only without one.
    if (g_sink) {
        g_sink(kind, text);
    } else if (g_echo) {
        std::fprintf(stderr, "%s%s\n", kind == LogKind::Assert ? "assert: " : "", text.c_str());
    }
}

}  // namespace

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    deliver(LogKind::Log, s);
}

void logTagged(const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    deliver(LogKind::Log, std::string(tag) + ": " + s);
}

void assertLog(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vformat(fmt, ap);
    va_end(ap);
    deliver(LogKind::Assert, s);
}

bool firstReport(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_reportedMutex);
    return reported().insert(key).second;
}

void setLogSink(LogSink sink) {
    g_sink = std::move(sink);
    std::lock_guard<std::mutex> lock(g_reportedMutex);
    reported().clear();
}
void setLogEcho(bool toStderr) { g_echo = toStderr; }

}  // namespace eng
