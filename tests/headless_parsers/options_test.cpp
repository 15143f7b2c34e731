/*
 * Checks command-line parsing by calling it directly, without starting the game. A test hands
 * parseOptions a list of words and looks at either the filled Options or the one-line error. The
 * helper words() makes that list from a readable command line, and Fixture puts a real folder and
 * script on disk for options whose value must exist. Error texts are compared in full, so a
 * reworded message has to change here too. The tracking id is settled after parsing, by
 * effectiveTrackingId, which also looks at the process environment.
 */
#include "platform/headless/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using platform::Options;
using platform::parseOptions;
using platform::PixelSize;

namespace {

// Splits at spaces and knows no quoting, so a value put into the string, a temporary path
// included, must hold no space. "--lang de" gives two words and an empty string gives none.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (c == ' ') {
            // An empty word means a leading or doubled space, which adds nothing to the list.
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    // The last word has no space after it to push it, so it is added here.
    if (!w.empty()) out.push_back(w);
    return out;
}

// A real folder and file for the options that check existence.
struct Fixture {
    Fixture() {
        // The process id keeps test processes that run at the same time apart. Within one process
        // every Fixture has the same path, so two must not be alive together: the first to go
        // would delete the other's folder.
        dir = std::filesystem::temp_directory_path() / ("wardlebee-options-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before any parsing starts.
        std::ofstream(dir / "demo.script") << "at 1 quit\n";
    }
    // Runs also when a failed ASSERT leaves the test early, so the folder does not outlive it.
    ~Fixture() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

}  // namespace

TEST(Options, EveryOptionIsAcceptedAndLandsInTheStruct) {
    Fixture f;
    const std::string d = f.dir.string();
    // The --set values cover the typing rules: true becomes a bool, -12 an integer, anything else
    // here a string. The key ends at the first equals sign, so Path=a=b stores "a=b" under Path,
    // and Empty= stores an empty string. Unlike --seed, --set may be repeated.
    auto r = parseOptions(words("--headless --assets " + d + " --data " + d + "/data --fresh --set FromBathView=true "
                                "--set SpineIndex=-12 --set MyMultiLanguageID=de --set Path=a=b --set Empty= --lang de --seed 18446744073709551615 "
                                "--frame-size 2048x1536 --scene RoomView --tracking-id UA-1 --dt 0.02 --script " + d +
                                "/demo.script --trace - --trace-anim --until 12.5 --screenshot-dir out/shots"));
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.assets, d);
    EXPECT_EQ(o.data, d + "/data");
    EXPECT_TRUE(o.fresh);
    using Entry = eng::SettingsStore::Entry;
    // The comparison covers order and type as well as content: entries stay in command-line order.
    EXPECT_EQ(o.settings, (std::vector<std::pair<std::string, Entry>>{{"FromBathView", true},
                                                                      {"SpineIndex", -12},
                                                                      {"MyMultiLanguageID", std::string("de")},
                                                                      {"Path", std::string("a=b")},
                                                                      {"Empty", std::string()}}));
    EXPECT_EQ(o.lang, "de");
    // 18446744073709551615 is the largest 64-bit value; the error table below has the next number
    // up, which must be refused.
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.frameSize, (PixelSize{2048, 1536}));
    EXPECT_EQ(o.scene, "RoomView");
    EXPECT_EQ(platform::effectiveTrackingId(o), "UA-1");
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.script, d + "/demo.script");
    EXPECT_EQ(o.trace, "-");
    EXPECT_TRUE(o.traceAnim);
    EXPECT_EQ(o.until, 12.5);
    EXPECT_EQ(o.screenshotDir, "out/shots");

    // The refusal comes from the missing --headless, since 0.5 itself lies within the range for a
    // frame.
    auto w = parseOptions(words("--window 800x600 --fullscreen --dt=0.5"));
    EXPECT_FALSE(w.ok()) << "--dt without --headless";
    // A value may be attached with an equals sign, and a capital X separates width from height as
    // well as a small one.
    w = parseOptions(words("--window=800X600 --fullscreen"));
    ASSERT_TRUE(w.ok()) << w.error;
    EXPECT_EQ(w.options.window, (PixelSize{800, 600}));
    EXPECT_TRUE(w.options.fullscreen);
    EXPECT_EQ(w.options.renderer, "auto");
    EXPECT_EQ(w.options.frameStats, "");
    for (const char* choice : {"auto", "gpu", "software"}) {
        w = parseOptions(words(std::string("--renderer ") + choice + " --frame-stats out/frames.txt"));
        ASSERT_TRUE(w.ok()) << w.error;
        EXPECT_EQ(w.options.renderer, choice);
        EXPECT_EQ(w.options.frameStats, "out/frames.txt");
    }
}

TEST(Options, DefaultsAndTheTrackingIdFromTheEnvironment) {
    auto r = parseOptions(std::vector<std::string>{});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_DOUBLE_EQ(r.options.dt, 1.0 / 60);
    // Seed and until can be absent, which is distinct from holding a number.
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.until);
    // Set after r was parsed, yet the next check expects to see it: the environment is read when
    // effectiveTrackingId is called, not during parsing.
    setenv("WARDLEBEE_TRACKING_ID", "UA-env", 1);
    EXPECT_EQ(platform::effectiveTrackingId(r.options), "UA-env");
    EXPECT_EQ(platform::effectiveTrackingId(parseOptions(words("--tracking-id X")).options), "X");
    // The variable belongs to the whole process, so it must go before other tests run. The same
    // r.options then yields an empty id.
    unsetenv("WARDLEBEE_TRACKING_ID");
    EXPECT_EQ(platform::effectiveTrackingId(r.options), "");
}

TEST(Options, HelpAndVersionAnswerAtOnce) {
    // Parsing ends at --help, so the unknown option behind it raises no error.
    auto h = parseOptions(words("--help --no-such-option"));
    ASSERT_TRUE(h.ok());
    EXPECT_TRUE(h.options.help);
    EXPECT_TRUE(parseOptions(words("--headless --version")).options.version);
    const std::string help = platform::helpText();
    for (const char* opt : {"--assets", "--data", "--fresh", "--set", "--lang", "--seed", "--frame-size", "--scene",
                            "--tracking-id", "--window", "--fullscreen", "--headless", "--dt", "--script", "--trace",
                            "--trace-anim", "--until", "--screenshot-dir", "--renderer", "--frame-stats", "--help", "--version"}) {
        // The added space stops a longer name from standing in for a shorter one: "--trace-anim"
        // does not satisfy the search for "--trace ".
        EXPECT_NE(help.find(std::string(opt) + " "), std::string::npos) << opt;
    }
    EXPECT_EQ(platform::versionText("0.1.0"), "wardlebee 0.1.0\n");
}

TEST(Options, BadInputGivesOneLineNamingTheOption) {
    // Rows about a bad --dt or --until value include --headless, as otherwise the mode error could
    // be the one reported. A single dash may begin a value, so "--dt -0.1" is judged as a number,
    // while a word with two dashes counts as the next option and leaves the value missing.
    // "--fullscreen --headless" shows that the mode conflict is found whichever of the two comes
    // first.
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {"--headless --dt abc", "wardlebee: --dt: expected a positive number of seconds, got 'abc'"},
        {"--headless --dt 0", "wardlebee: --dt: expected a positive number of seconds, got '0'"},
        {"--headless --dt -0.1", "wardlebee: --dt: expected a positive number of seconds, got '-0.1'"},
        {"--headless --dt inf", "wardlebee: --dt: expected a positive number of seconds, got 'inf'"},
        {"--headless --dt nan", "wardlebee: --dt: expected a positive number of seconds, got 'nan'"},
        {"--headless --dt 2", "wardlebee: --dt: a frame lasts at most 1 second, got '2'"},
        {"--headless --dt", "wardlebee: --dt: missing value S"},
        {"--bogus", "wardlebee: unknown option '--bogus' (see --help)"},
        {"-h", "wardlebee: unexpected argument '-h' (see --help)"},
        {"RoomView", "wardlebee: unexpected argument 'RoomView' (see --help)"},
        {"--fresh=yes", "wardlebee: --fresh: takes no value"},
        {"--seed 1 --seed 2", "wardlebee: --seed: given more than once"},
        {"--seed -1", "wardlebee: --seed: expected an unsigned integer, got '-1'"},
        {"--seed 18446744073709551616", "wardlebee: --seed: expected an unsigned integer, got '18446744073709551616'"},
        {"--seed 12abc", "wardlebee: --seed: expected an unsigned integer, got '12abc'"},
        {"--set novalue", "wardlebee: --set: expected KEY=VALUE, got 'novalue'"},
        {"--set =1", "wardlebee: --set: expected KEY=VALUE, got '=1'"},
        {"--set SpineIndex=99999999999", "wardlebee: --set: integer out of range in 'SpineIndex=99999999999'"},
        {"--frame-size 1024", "wardlebee: --frame-size: expected WIDTHxHEIGHT in pixels (1 to 16384), got '1024'"},
        {"--frame-size 0x768", "wardlebee: --frame-size: expected WIDTHxHEIGHT in pixels (1 to 16384), got '0x768'"},
        {"--frame-size 99999x768", "wardlebee: --frame-size: expected WIDTHxHEIGHT in pixels (1 to 16384), got '99999x768'"},
        {"--frame-size 10x-5", "wardlebee: --frame-size: expected WIDTHxHEIGHT in pixels (1 to 16384), got '10x-5'"},
        {"--scene Room-View", "wardlebee: --scene: expected a screen class name such as 'RoomView', got 'Room-View'"},
        {"--lang", "wardlebee: --lang: missing value CODE"},
        {"--lang d/e", "wardlebee: --lang: expected a language code such as 'en', got 'd/e'"},
        {"--lang 9x", "wardlebee: --lang: expected a language code such as 'en', got '9x'"},
        // A forgotten value: the next option is not taken for it.
        {"--lang --fresh", "wardlebee: --lang: missing value CODE"},
        {"--headless --trace --trace-anim", "wardlebee: --trace: missing value FILE|-"},
        {"--set --seed=3", "wardlebee: --set: missing value KEY=VALUE"},
        {"--headless --dt 1e-7", "wardlebee: --dt: a frame lasts at least 0.000001 seconds, got '1e-7'"},
        {"--headless --dt 1e-300", "wardlebee: --dt: a frame lasts at least 0.000001 seconds, got '1e-300'"},
        {"--window 9000x600", "wardlebee: --window: expected WIDTHxHEIGHT in pixels (1 to 8192), got '9000x600'"},
        {"--assets /no/such/folder", "wardlebee: --assets: no such folder '/no/such/folder'"},
        {"--headless --script /no/such.script", "wardlebee: --script: no such file '/no/such.script'"},
        {"--headless --until -1", "wardlebee: --until: expected a non-negative number of seconds, got '-1'"},
        {"--headless --until 1e9", "wardlebee: --until: at most 1000000 seconds, got '1e9'"},
        {"--trace -", "wardlebee: --trace: only with --headless"},
        {"--screenshot-dir out", "wardlebee: --screenshot-dir: only with --headless"},
        {"--headless --window 800x600", "wardlebee: --window: only for the desktop window, not with --headless"},
        {"--fullscreen --headless", "wardlebee: --fullscreen: only for the desktop window, not with --headless"},
        {"--renderer opengl", "wardlebee: --renderer: expected auto, gpu or software, got 'opengl'"},
        {"--renderer", "wardlebee: --renderer: missing value auto|gpu|software"},
        {"--headless --renderer software", "wardlebee: --renderer: only for the desktop window, not with --headless"},
        {"--frame-stats=", "wardlebee: --frame-stats: expected a file name"},
        {"--headless --frame-stats f.txt", "wardlebee: --frame-stats: only for the desktop window, not with --headless"},
    };
    for (const auto& c : cases) {
        auto r = parseOptions(words(c.args));
        EXPECT_EQ(r.error, c.error) << c.args;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(Options, DataMustBeAFolderWhenItExists) {
    Fixture f;
    const std::string file = (f.dir / "demo.script").string();
    // The path exists but is the script file, which must be told apart from a path that does not
    // exist yet.
    EXPECT_EQ(parseOptions(words("--data " + file)).error, "wardlebee: --data: not a folder '" + file + "'");
    // A folder that does not exist yet is made at start.
    auto r = parseOptions(words("--data " + (f.dir / "new" / "data").string()));
    // Two levels are missing here, new and data inside it, and parsing still accepts the path.
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(parseOptions(words("--data " + f.dir.string())).ok());
    // A value may still begin with dashes when it is attached.
    r = parseOptions(words("--tracking-id=--fresh"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.trackingId, "--fresh");
    // The attached word was used up as the id and did not also switch the option on.
    EXPECT_FALSE(r.options.fresh);
}
