// The headless script: the parser over any text, and what it promises of a script it accepts
// (a timeline of finite, non-negative, non-decreasing times, each command on a real line).
#include <cmath>

#include "platform/headless/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text = fuzz::text(data, size);
    const platform::ScriptResult r = platform::parseScript(text);
    if (!r.ok()) {
        FUZZ_CHECK(r.commands.empty() || !r.error.empty());
        // An error is one line: a newline in it would let a script forge a second one.
        FUZZ_CHECK(r.error.find('\n') == std::string::npos);
        return 0;
    }
    double last = 0;
    int lastLine = 0;
    for (const platform::ScriptCommand& c : r.commands) {
        FUZZ_CHECK(std::isfinite(c.time) && c.time >= 0 && c.time >= last);
        FUZZ_CHECK(c.line > lastLine);
        FUZZ_CHECK(std::isfinite(c.point.x) && std::isfinite(c.point.y));
        FUZZ_CHECK(std::isfinite(c.to.x) && std::isfinite(c.to.y));
        FUZZ_CHECK(std::isfinite(c.duration) && c.duration >= 0);
        (void)platform::scriptKeyword(c.kind);
        last = c.time;
        lastLine = c.line;
    }
    return 0;
}
