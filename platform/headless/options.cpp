/*
 * Turns the argument list into an Options value by way of one table, whose rows carry an option's
 * spelling, help text, permitted mode and a function that checks and stores its value.
 * parseOptions splits an argument into name and value, finds the row, and lets the row's function
 * write into the result or return a complaint. The first complaint ends parsing. Whether an option
 * fits the window or headless mode is settled only after the loop, because --headless may come
 * last. helpText lists the same rows, so a new row is both parsed and documented, though the usage
 * lines above the list are written by hand.
 */
#include "platform/headless/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/headless/limits.h"
#include "platform/headless/quote.h"

namespace platform {
namespace {

// Accepts the text only if the whole of it is a number in range for T. from_chars stops at the
// first character it cannot use, so "12abc" converts to 12 but leaves the end pointer at 'a' and
// is refused. It ignores the locale, so the decimal separator is always a point, and for an
// unsigned T it takes no minus sign.
template <class T>
bool parseNumber(const std::string& s, T& v) {
    if (s.empty() || s[0] == '+' || s[0] == ' ') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan" as doubles; the finite check keeps them out, which matters
// because a NaN would slip through range tests such as d <= 0.
bool parseSeconds(const std::string& s, double& v) { return parseNumber(s, v) && std::isfinite(v); }

// Splits at the first x, so "1024x768" gives 1024 and 768, while "1x2x3" leaves "2x3" as the
// height and fails. Both sides must lie in 1..maxPixels. `out` may be partly written on failure,
// so callers pass a local and copy it once this returns true.
bool parsePixelSize(const std::string& s, PixelSize& out, int maxPixels) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseNumber(s.substr(0, x), out.width) && parseNumber(s.substr(x + 1), out.height) &&
           out.width > 0 && out.height > 0 && out.width <= maxPixels && out.height <= maxPixels;
}

// Letters, digits and underscores, not starting with a digit; an empty name fails. It checks the
// form only, not whether such a screen exists.
bool isIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        // The cast is needed because the <cctype> functions are undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// Checks the shape only: a letter first, then letters, digits, '-' or '_', at most 16 characters
// in all. "pt-BR" passes; "-de" and the empty string do not.
bool isLanguageCode(const std::string& s) {
    if (s.empty() || s.size() > 16 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

std::string inQuotes(const std::string& s) { return quotedForError(s); }

enum class Needs { Nothing, Value };
enum class Mode { Any, HeadlessOnly, WindowOnly };

// Returns an empty string when the value is good, else the problem (without the option name).
using Apply = std::function<std::string(Options&, const std::string& value)>;

// One row of the option table. `name` includes the leading dashes and is matched exactly.
// `metavar` decides whether a value is consumed as well as what help prints. `mode` is not looked
// at while values are applied, only in parseOptions' closing check.
struct OptionRule {
    const char* name;
    const char* metavar;  // nullptr: a flag
    Mode mode;
    bool repeatable;
    const char* help;
    Apply apply;
};

// Built on first use and never changed afterwards, so the rule pointers parseOptions collects stay
// valid. Row order is also the order of the help list. The functions check a value before storing
// it, so a refused value leaves its option untouched.
const std::vector<OptionRule>& optionTable() {
    static const std::vector<OptionRule> table = {
        {"--assets", "DIR", Mode::Any, false, "asset folder (default: the bundled placeholder pack)",
         [](Options& o, const std::string& v) -> std::string {
             // With an error_code the filesystem call reports failure by returning false instead
             // of throwing, so an unreadable path ends up as the same one-line message.
             std::error_code ec;
             if (!std::filesystem::is_directory(v, ec)) return "no such folder " + inQuotes(v);
             o.assets = v;
             return {};
         }},
        {"--data", "DIR", Mode::Any, false, "writable folder: settings store, saved pictures (default: the user's data folder)",
         [](Options& o, const std::string& v) -> std::string {
             if (v.empty()) return "expected a folder";
             // A missing folder is made at start; a file in its place would lose every write.
             std::error_code ec;
             if (std::filesystem::exists(v, ec) && !std::filesystem::is_directory(v, ec)) {
                 return "not a folder " + inQuotes(v);
             }
             o.data = v;
             return {};
         }},
        {"--fresh", nullptr, Mode::Any, false, "start with an empty settings store",
         [](Options& o, const std::string&) -> std::string {
             o.fresh = true;
             return {};
         }},
        {"--set", "KEY=VALUE", Mode::Any, true,
         "write a settings-store value before launch (true/false: bool, an integer: int, else a string); repeatable",
         [](Options& o, const std::string& v) -> std::string {
             size_t eq = v.find('=');
             // Only the first '=' separates, so "A=B=C" sets A to "B=C", and "A=" sets A to an
             // empty string. An empty key is refused.
             if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE, got " + inQuotes(v);
             std::string key = v.substr(0, eq), text = v.substr(eq + 1);
             eng::SettingsStore::Entry value;
             // Digits with an optional leading minus. For "-5" the search starts at index 1; a
             // lone "-" would find nothing wrong from there, hence the extra comparison. "1.5" and
             // "+5" are not integers by this test and become strings.
             bool looksInteger = !text.empty() && text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos &&
                                 text != "-";
             if (text == "true" || text == "false") {
                 value = text == "true";
             } else if (looksInteger) {
                 int i = 0;
                 // Text that looks like an integer but does not fit an int, such as 3000000000, is
                 // an error instead of quietly turning into a string entry of another type.
                 if (!parseNumber(text, i)) return "integer out of range in " + inQuotes(v);
                 value = i;
             } else {
                 value = text;
             }
             o.settings.emplace_back(std::move(key), std::move(value));
             return {};
         }},
        {"--lang", "CODE", Mode::Any, false, "device language code as the host reports it, e.g. de (default: the system locale)",
         [](Options& o, const std::string& v) -> std::string {
             if (!isLanguageCode(v)) return "expected a language code such as 'en', got " + inQuotes(v);
             o.lang = v;
             return {};
         }},
        {"--seed", "N", Mode::Any, false, "seed of the random source (an unsigned 64-bit integer)",
         [](Options& o, const std::string& v) -> std::string {
             uint64_t n = 0;
             // Parsing as uint64_t refuses "-1" outright, where a conversion from a signed value
             // would have wrapped to a huge seed.
             if (!parseNumber(v, n)) return "expected an unsigned integer, got " + inQuotes(v);
             o.seed = n;
             return {};
         }},
        {"--frame-size", "WxH", Mode::Any, false,
         "frame size in pixels the game is told about, e.g. 2048x1536 (the window's size unless --window)",
         [](Options& o, const std::string& v) -> std::string {
             PixelSize s;
             if (!parsePixelSize(v, s, kMaxPixels)) return "expected WIDTHxHEIGHT in pixels (1 to 16384), got " + inQuotes(v);
             o.frameSize = s;
             return {};
         }},
        {"--scene", "NAME", Mode::Any, false, "run the launch sequence, then start at this screen (MainScreen, RoomView, DrinkView, ...)",
         [](Options& o, const std::string& v) -> std::string {
             if (!isIdentifier(v)) return "expected a screen class name such as 'RoomView', got " + inQuotes(v);
             o.scene = v;
             return {};
         }},
        {"--tracking-id", "ID", Mode::Any, false, "analytics tracking id (default: $WARDLEBEE_TRACKING_ID, else empty)",
         [](Options& o, const std::string& v) -> std::string {
             // Any text is taken, even empty: "--tracking-id=" leaves the optional set, which
             // makes effectiveTrackingId return an empty id and ignore the environment.
             o.trackingId = v;
             return {};
         }},
        {"--window", "WxH", Mode::WindowOnly, false, "size of the desktop window in pixels",
         [](Options& o, const std::string& v) -> std::string {
             PixelSize s;
             if (!parsePixelSize(v, s, kMaxWindowPixels)) return "expected WIDTHxHEIGHT in pixels (1 to 8192), got " + inQuotes(v);
             o.window = s;
             return {};
         }},
        {"--fullscreen", nullptr, Mode::WindowOnly, false, "desktop window in full screen",
         [](Options& o, const std::string&) -> std::string {
             o.fullscreen = true;
             return {};
         }},
        {"--renderer", "auto|gpu|software", Mode::WindowOnly, false,
         "how the window draws: auto measures (our rasteriser where the GPU is a CPU), gpu, software",
         [](Options& o, const std::string& v) -> std::string {
             if (v != "auto" && v != "gpu" && v != "software") return "expected auto, gpu or software, got " + inQuotes(v);
             o.renderer = v;
             return {};
         }},
        {"--frame-stats", "FILE", Mode::WindowOnly, false,
         "write each frame's work, present and period times in milliseconds, one line a frame",
         [](Options& o, const std::string& v) -> std::string {
             if (v.empty()) return "expected a file name";
             o.frameStats = v;
             return {};
         }},
        {"--headless", nullptr, Mode::Any, false, "no window: virtual time, scripted input, trace, screenshots",
         [](Options& o, const std::string&) -> std::string {
             o.headless = true;
             return {};
         }},
        {"--dt", "S", Mode::HeadlessOnly, false, "seconds of virtual time per frame (default 1/60, from 0.000001 to 1)",
         [](Options& o, const std::string& v) -> std::string {
             double d = 0;
             // Zero must not get through, since the runner divides times by dt to find frame
             // numbers. The limits are tested separately so that each gets its own message.
             if (!parseSeconds(v, d) || d <= 0) return "expected a positive number of seconds, got " + inQuotes(v);
             if (d > kMaxDt) return "a frame lasts at most 1 second, got " + inQuotes(v);
             if (d < kMinDt) return "a frame lasts at least 0.000001 seconds, got " + inQuotes(v);
             o.dt = d;
             return {};
         }},
        {"--script", "FILE|-", Mode::HeadlessOnly, false, "script of timed input commands; - reads standard input",
         [](Options& o, const std::string& v) -> std::string {
             if (v.empty()) return "expected a file name or -";
             std::error_code ec;
             // "-" stands for standard input and so has no file to look for. The script's contents
             // are read and parsed later, by runHeadless.
             if (v != "-" && !std::filesystem::is_regular_file(v, ec)) return "no such file " + inQuotes(v);
             o.script = v;
             return {};
         }},
        {"--trace", "FILE|-", Mode::HeadlessOnly, false, "write the JSON-lines trace; - writes standard output",
         [](Options& o, const std::string& v) -> std::string {
             if (v.empty()) return "expected a file name or -";
             o.trace = v;
             return {};
         }},
        {"--trace-anim", nullptr, Mode::HeadlessOnly, false, "also trace every change of a skeleton track's animation",
         [](Options& o, const std::string&) -> std::string {
             o.traceAnim = true;
             return {};
         }},
        {"--until", "SECONDS", Mode::HeadlessOnly, false, "stop after this much virtual time",
         [](Options& o, const std::string& v) -> std::string {
             double d = 0;
             // Zero is allowed: the run then performs the events of frame 0 and stops without
             // advancing the game. The upper limit tested next bounds the frame count that comes
             // from dividing by dt.
             if (!parseSeconds(v, d) || d < 0) return "expected a non-negative number of seconds, got " + inQuotes(v);
             if (d > kMaxRunSeconds) return "at most 1000000 seconds, got " + inQuotes(v);
             o.until = d;
             return {};
         }},
        {"--screenshot-dir", "DIR", Mode::HeadlessOnly, false, "one PNG per screen shown, NNN-Name.png, once its fade is over (folder made on demand)",
         [](Options& o, const std::string& v) -> std::string {
             if (v.empty()) return "expected a folder";
             std::error_code ec;
             if (std::filesystem::exists(v, ec) && !std::filesystem::is_directory(v, ec)) {
                 return "not a folder " + inQuotes(v);
             }
             o.screenshotDir = v;
             return {};
         }},
        {"--help", nullptr, Mode::Any, false, "this text",
         [](Options& o, const std::string&) -> std::string {
             o.help = true;
             return {};
         }},
        {"--version", nullptr, Mode::Any, false, "the version",
         [](Options& o, const std::string&) -> std::string {
             o.version = true;
             return {};
         }},
    };
    return table;
}

// Exact match without abbreviations, so "--head" is unknown. The pointer refers into the static
// table; null means no such option. parseOptions also uses this to tell whether the next argument
// is an option.
const OptionRule* findOption(const std::string& name) {
    for (const OptionRule& rule : optionTable()) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

std::string problem(const std::string& what) { return "wardlebee: " + what; }

}  // namespace

// On an error the returned options hold whatever was applied before it, so callers must test ok()
// before using them.
OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    Options& o = result.options;
    std::set<std::string> seen;
    std::vector<const OptionRule*> given;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // rfind with position 0 is a prefix test. Single-dash arguments, bare words and a lone
        // "--" all end here, as there are no positional arguments.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            result.error = problem("unexpected argument " + inQuotes(arg) + " (see --help)");
            return result;
        }
        // Both "--opt VALUE" and "--opt=VALUE".
        size_t eq = arg.find('=');
        // Without an '=' eq is npos and substr returns the whole argument, so both spellings share
        // the lookup.
        std::string name = arg.substr(0, eq);
        const OptionRule* rule = findOption(name);
        if (!rule) {
            result.error = problem("unknown option " + inQuotes(name) + " (see --help)");
            return result;
        }
        std::string value;
        if (rule->metavar) {
            if (eq != std::string::npos) {
                // An explicit "--opt=" passes an empty value on, and the row's function decides
                // whether that is acceptable. This form also lets a value that is spelled like an
                // option through, as in "--data=--fresh".
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // "--lang --fresh": the value was forgotten, the next option is not it.
                if (findOption(args[i + 1].substr(0, args[i + 1].find('=')))) {
                    result.error = problem(name + ": missing value " + rule->metavar);
                    return result;
                }
                // Advancing i consumes the value, so the loop does not read it again as an
                // argument. A value that starts with dashes but names no known option is taken as
                // it is.
                value = args[++i];
            } else {
                result.error = problem(name + ": missing value " + rule->metavar);
                return result;
            }
        } else if (eq != std::string::npos) {
            result.error = problem(name + ": takes no value");
            return result;
        }
        // A repeatable option short-circuits before the insert and is never recorded. For the
        // rest, insert reports false the second time, so a repeat is an error even if both values
        // agree.
        if (!rule->repeatable && !seen.insert(name).second) {
            result.error = problem(name + ": given more than once");
            return result;
        }
        if (std::string bad = rule->apply(o, value); !bad.empty()) {
            result.error = problem(name + ": " + bad);
            return result;
        }
        // --help and --version answer at once, whatever follows.
        if (o.help || o.version) return result;
        given.push_back(rule);
    }

    // Runs once all arguments are known, so "--dt 0.5 --headless" is as good as the other order.
    // The first offender in command-line order is the one reported.
    for (const OptionRule* rule : given) {
        if (rule->mode == Mode::HeadlessOnly && !o.headless) {
            result.error = problem(std::string(rule->name) + ": only with --headless");
            return result;
        }
        if (rule->mode == Mode::WindowOnly && o.headless) {
            result.error = problem(std::string(rule->name) + ": only for the desktop window, not with --headless");
            return result;
        }
    }
    return result;
}

// Starts at 1 to drop the program name.
OptionsResult parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

// The optional separates "not given" from "given as empty"; only the former falls back to the
// environment, and an unset variable yields an empty string.
std::string effectiveTrackingId(const Options& options) {
    if (options.trackingId) return *options.trackingId;
    const char* env = std::getenv("WARDLEBEE_TRACKING_ID");
    return env ? env : "";
}

std::string helpText() {
    std::string out =
        "usage: wardlebee [--assets DIR] [--data DIR] [--fresh] [--set KEY=VALUE]... [--lang CODE] [--seed N]\n"
        "                 [--frame-size WxH] [--scene NAME] [--tracking-id ID] [--window WxH] [--fullscreen]\n"
        "                 [--renderer auto|gpu|software] [--frame-stats FILE]\n"
        "       wardlebee --headless [same options] [--dt S] [--script FILE|-] [--trace FILE|-] [--trace-anim]\n"
        "                 [--until SECONDS] [--screenshot-dir DIR]\n"
        "       wardlebee --help | --version\n"
        "\n"
        "The panda home-safety game. Without --headless it opens a window (mouse as touch, Escape or\n"
        "Backspace as the back key). Headless it runs in virtual time, driven by a script:\n"
        "one command a line, '#' starts a comment, T in seconds since launch, points in design units\n"
        "(1024 x 768, origin bottom-left):\n"
        "  at T tap X Y | drag X1 Y1 X2 Y2 D [N] | back\n"
        "  at T down X Y [ID] | move X Y [ID] | up X Y [ID] | cancel X Y [ID]\n"
        "      ID: which finger, 0 to 15, 0 when left out (taps, drags and the window's mouse are 0)\n"
        "  at T background | foreground | surface W H | dump [FILE] | screenshot FILE | quit\n"
        "  at T host ScaleMyView P | host isAdColonyAdAvailable | host AdColonyVideoShown | host saveShareCallback\n"
        "The run ends at quit, at --until, or one second after the script's last command.\n"
        "\n"
        "options:\n";
    for (const OptionRule& rule : optionTable()) {
        std::string left = std::string("  ") + rule.name + (rule.metavar ? std::string(" ") + rule.metavar : "");
        // Notes start at column 26. "  --seed N" is padded up to it, while "  --renderer
        // auto|gpu|software" is 30 characters long and puts its note on a new line with the same
        // indent. A length of exactly 26 wraps too, since no space would be left between the two.
        if (left.size() < 26) left.resize(26, ' ');
        else left += "\n" + std::string(26, ' ');
        std::string note = rule.mode == Mode::HeadlessOnly ? " (headless)" : rule.mode == Mode::WindowOnly ? " (window)" : "";
        out += left + rule.help + note + "\n";
    }
    out += "\nBad options or script lines print one line and exit with status 2.\n";
    return out;
}

std::string versionText(const std::string& version) { return "wardlebee " + version + "\n"; }

}  // namespace platform
