// The engine's log: printf-style debug lines, and the assertion log that missing assets
// and broken files report through. Both go to stderr (when enabled) and to the trace as
// "log" / "assert" lines.
#pragma once

#include <functional>
#include <string>

namespace eng {

// printf-style; one line (a trailing newline is not needed).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A debug line under a tag, as the host's logcat would show it ("GoogleAnalyticsJni", ...).
void logTagged(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The assertion log: something the game needed is missing or broken; the game goes on.
void assertLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// True the first time a key is asked for in this process (or since the last setLogSink), so
// a missing file is reported once however many nodes ask for it. Keys are the caller's own,
// e.g. "picture:Main_bg.png". Safe from any thread.
bool firstReport(const std::string& key);

// Where lines go besides the trace. Default: stderr. Tests install a collector.
enum class LogKind { Log, Assert };
using LogSink = std::function<void(LogKind, const std::string&)>;
// Installing a sink (a test's collector) also forgets what firstReport has seen: the new
// listener has heard nothing yet.
void setLogSink(LogSink sink);   // empty: stderr
void setLogEcho(bool toStderr);  // headless --trace - keeps stdout clean; stderr echo optional

}  // namespace eng
