/*
 * Parses a whole script into commands, or into one error and no commands. parseScript() walks the
 * lines, strips comments and cuts each into Words; parseLine() finds the keyword in kCommands,
 * whose Args value picks how the remaining words are read. The helpers report a bad word by
 * throwing LineError, which parseScript() catches and prefixes with the line number, so nothing is
 * thrown for bad script text. Times are checked in two places: range in parseLine(), order between
 * lines in parseScript().
 */
#include "platform/headless/script.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/headless/limits.h"
#include "platform/headless/quote.h"

namespace platform {
namespace {

using Kind = ScriptCommand::Kind;
// Enough moves for any gesture; more would only flood the input queue.
constexpr int kMaxDragSteps = 10000;
// Fingers on one screen: more than a hand's worth, fewer than any id a typo would produce.
constexpr int kMaxFinger = 15;

// How each command's arguments look after the keyword.
enum class Args { None, Point, Finger, Drag, Size, Host, OptionalFile, File };

struct CommandRule {
    const char* keyword;
    Kind kind;
    Args args;
};

// Read in both directions: parseLine() goes from keyword to kind, scriptKeyword() from kind to
// keyword. A new Kind needs a row here, or no script can name it and its keyword comes out as "?".
constexpr CommandRule kCommands[] = {
    {"tap", Kind::Tap, Args::Point},
    {"down", Kind::Down, Args::Finger},
    {"move", Kind::Move, Args::Finger},
    {"up", Kind::Up, Args::Finger},
    {"cancel", Kind::Cancel, Args::Finger},
    {"drag", Kind::Drag, Args::Drag},
    {"back", Kind::Back, Args::None},
    {"background", Kind::Background, Args::None},
    {"foreground", Kind::Foreground, Args::None},
    {"surface", Kind::Surface, Args::Size},
    {"host", Kind::Host, Args::Host},
    {"dump", Kind::Dump, Args::OptionalFile},
    {"screenshot", Kind::Screenshot, Args::File},
    {"quit", Kind::Quit, Args::None},
};

struct HostSpec {
    const char* name;
    bool takesArg;
};

constexpr HostSpec kHostCalls[] = {
    {"ScaleMyView", true},
    {"isAdColonyAdAvailable", false},
    {"AdColonyVideoShown", false},
    {"saveShareCallback", false},
};

// '\r' counts as white space because getline() leaves it at the end of a line in a CRLF script.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string stripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // A '#' inside a word is kept: "dump a#b.json" names the file a#b.json, while "dump a #b"
        // names a.
        if (line[i] == '#' && (i == 0 || isSpace(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// Splits off whitespace-separated words; `rest(k)` gives the text from word k on.
struct Words {
    // words[k] begins at text[starts[k]]; the two lists grow together, and rest() relies on that.
    explicit Words(const std::string& s) : text(s) {
        size_t i = 0;
        while (true) {
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) break;
            size_t b = i;
            while (i < s.size() && !isSpace(s[i])) ++i;
            starts.push_back(b);
            words.push_back(s.substr(b, i - b));
        }
    }
    // Cuts from the original text rather than joining words, so inner spacing survives: for "at 1
    // dump my  file.json " rest(3) is "my  file.json". Past the last word it is empty.
    std::string rest(size_t k) const {
        if (k >= words.size()) return {};
        std::string r = text.substr(starts[k]);
        while (!r.empty() && isSpace(r.back())) r.pop_back();
        return r;
    }
    std::string text;
    std::vector<std::string> words;
    std::vector<size_t> starts;
};

struct LineError {
    std::string what;
};

double number(const std::string& w, const char* what) {
    double v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // The whole word must be used up, so "1.5s" fails with p at the 's'. from_chars also accepts
    // "inf" and "nan", which isfinite() turns away.
    if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v)) {
        throw LineError{"expected a number for " + std::string(what) + ", got " + quotedForError(w)};
    }
    return v;
}

// A design point's coordinate: any number a float holds (far off screen is fine).
float coordinate(const std::string& w, const char* what) {
    const double v = number(w, what);
    // Checked before the cast, since converting a double beyond float's range is undefined: 1e39
    // is a fine double but too big for a float.
    if (std::fabs(v) > FLT_MAX) throw LineError{"the number for " + std::string(what) + " is out of range, got " + quotedForError(w)};
    return static_cast<float>(v);
}

int integer(const std::string& w, const char* what, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // On overflow from_chars leaves v at 0, which may lie within lo and hi, so ec has to be tested
    // as well. "2.0" is refused because ".0" is left over.
    if (ec != std::errc() || p != w.data() + w.size() || v < lo || v > hi) {
        throw LineError{"expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
                        " for " + what + ", got " + quotedForError(w)};
    }
    return v;
}

void expectCount(const Words& w, size_t first, size_t min, size_t max, const char* keyword, const char* usage) {
    // first is the index of the first argument. The subtraction is unsigned, so callers must
    // already know that at least that many words exist.
    size_t n = w.words.size() - first;
    if (n < min || n > max) throw LineError{std::string(keyword) + " takes " + usage};
}

// Needs at least one word; parseScript() skips blank lines first. Words 0 to 2 are "at", the time
// and the keyword, so arguments start at index 3.
ScriptCommand parseLine(const Words& w) {
    if (w.words[0] != "at") throw LineError{"expected 'at T COMMAND', got " + quotedForError(w.words[0])};
    if (w.words.size() < 3) throw LineError{"expected 'at T COMMAND'"};
    ScriptCommand c;
    c.time = number(w.words[1], "the time");
    if (c.time < 0) throw LineError{"the time must not be negative, got " + quotedForError(w.words[1])};
    if (c.time > kMaxRunSeconds) throw LineError{"the time is at most 1000000 seconds, got " + quotedForError(w.words[1])};

    const CommandRule* rule = nullptr;
    for (const CommandRule& s : kCommands) {
        if (w.words[2] == s.keyword) rule = &s;
    }
    if (!rule) throw LineError{"unknown command " + quotedForError(w.words[2])};
    c.kind = rule->kind;
    const char* kw = rule->keyword;

    switch (rule->args) {
        case Args::None:
            expectCount(w, 3, 0, 0, kw, "no arguments");
            break;
        case Args::Point:
            expectCount(w, 3, 2, 2, kw, "X Y");
            c.point = {coordinate(w.words[3], "X"), coordinate(w.words[4], "Y")};
            break;
        case Args::Finger:
            expectCount(w, 3, 2, 3, kw, "X Y [ID]");
            c.point = {coordinate(w.words[3], "X"), coordinate(w.words[4], "Y")};
            // Six words means the optional ID is there (at, T, keyword, X, Y, ID); otherwise
            // finger keeps its default 0.
            if (w.words.size() == 6) c.finger = integer(w.words[5], "ID", 0, kMaxFinger);
            break;
        case Args::Drag:
            expectCount(w, 3, 5, 6, kw, "X1 Y1 X2 Y2 D [N]");
            c.point = {coordinate(w.words[3], "X1"), coordinate(w.words[4], "Y1")};
            c.to = {coordinate(w.words[5], "X2"), coordinate(w.words[6], "Y2")};
            c.duration = number(w.words[7], "D");
            if (c.duration < 0) throw LineError{"the drag's duration must not be negative"};
            // The start was checked alone, so the end needs its own test: a drag at 999999 lasting
            // 2 seconds would end at 1000001.
            if (c.time + c.duration > kMaxRunSeconds) throw LineError{"the drag must end by 1000000 seconds"};
            // The ninth word is N; without it steps keeps the default from ScriptCommand.
            if (w.words.size() == 9) c.steps = integer(w.words[8], "N", 1, kMaxDragSteps);
            break;
        case Args::Size:
            expectCount(w, 3, 2, 2, kw, "W H");
            c.width = integer(w.words[3], "W", 1, kMaxPixels);
            c.height = integer(w.words[4], "H", 1, kMaxPixels);
            break;
        case Args::Host: {
            // Tested before words[3] is read, and it also makes the expectCount() calls below,
            // which start at 4, valid.
            if (w.words.size() < 4) throw LineError{"host takes a callback name"};
            const HostSpec* host = nullptr;
            for (const HostSpec& h : kHostCalls) {
                if (w.words[3] == h.name) host = &h;
            }
            if (!host) throw LineError{"unknown host callback " + quotedForError(w.words[3])};
            c.hostCall = host->name;
            if (host->takesArg) {
                expectCount(w, 4, 1, 1, host->name, "one argument");
                // Kept as text and not checked to be a number.
                c.hostArg = w.words[4];
            } else {
                expectCount(w, 4, 0, 0, host->name, "no arguments");
            }
            break;
        }
        case Args::OptionalFile:
            // An empty result is valid here, unlike for Args::File below. Quote marks are not
            // special and become part of the name.
            c.file = w.rest(3);
            break;
        case Args::File:
            c.file = w.rest(3);
            if (c.file.empty()) throw LineError{std::string(kw) + " takes FILE"};
            break;
    }
    return c;
}

}  // namespace

ScriptResult parseScript(const std::string& text) {
    ScriptResult result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double previous = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so errors and ScriptCommand::line
        // match what an editor shows.
        ++lineNo;
        Words w(stripComment(raw));
        if (w.words.empty()) continue;
        try {
            ScriptCommand c = parseLine(w);
            // Equal times pass, so several commands may share one moment and keep their script
            // order.
            if (c.time < previous) {
                throw LineError{"time " + w.words[1] + " is earlier than the line before"};
            }
            previous = c.time;
            c.line = lineNo;
            result.commands.push_back(std::move(c));
        } catch (const LineError& e) {
            // Drops the commands from earlier good lines, so a failed result never holds part of a
            // script.
            result.commands.clear();
            result.error = "wardlebee: script line " + std::to_string(lineNo) + ": " + e.what;
            return result;
        }
    }
    return result;
}

const char* scriptKeyword(ScriptCommand::Kind kind) {
    for (const CommandRule& s : kCommands) {
        if (s.kind == kind) return s.keyword;
    }
    return "?";
}

}  // namespace platform
