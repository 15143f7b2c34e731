/*
 * Feeds script text held in memory to parseScript and checks its two outcomes: commands in line
 * order with their fields filled in, or one error that names the line and leaves the command list
 * empty. Accepted input is checked field by field, and rejected input by comparing the whole
 * message, so rewording an error in the parser breaks a row here. The tests share no state and can
 * run in any order.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

using platform::parseScript;
using platform::ScriptCommand;
using Kind = ScriptCommand::Kind;

TEST(Script, EveryCommandParses) {
    // The layout is part of the test: one line ends in CR LF, one starts with a tab, one has
    // trailing blanks, and the last has no newline. Several lines share a time, which is allowed
    // because only a time earlier than the line before is an error.
    const std::string text =
        "# a demo run\n"
        "\n"
        "at 0 tap 512 384\n"
        "at 0.5 down -10 20.5   # comments after white space\n"
        "at 0.5 move 30 40\n"
        "at 1 up 30 40\r\n"
        "at 1.25 drag 100 200 900 200 0.5\n"
        "at 2 drag 1 2 3 4 0 3\n"
        "at 3 back\n"
        "\tat 3 background\n"
        "at 4 foreground\n"
        "at 5 surface 2048 1536\n"
        "at 6 host ScaleMyView 89\n"
        "at 6 host isAdColonyAdAvailable\n"
        "at 6 host AdColonyVideoShown\n"
        "at 6 host saveShareCallback\n"
        "at 7 dump\n"
        "at 7 dump out/scene graph.json\n"
        "at 8 screenshot shots/Tom & Jerry's (1)#2.png  \n"
        "at 9 quit";
    auto r = parseScript(text);
    ASSERT_TRUE(r.ok()) << r.error;
    // Twenty lines less the comment and the blank one give 18, so c[i] comes from line i + 3. The
    // check is fatal because the indexing below relies on it.
    ASSERT_EQ(r.commands.size(), 18u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].point, eng::Vec2(512, 384));
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, Kind::Down);
    EXPECT_EQ(c[1].point, eng::Vec2(-10, 20.5f));
    EXPECT_EQ(c[1].time, 0.5);
    EXPECT_EQ(c[3].kind, Kind::Up);
    EXPECT_EQ(c[4].kind, Kind::Drag);
    EXPECT_EQ(c[4].to, eng::Vec2(900, 200));
    EXPECT_EQ(c[4].duration, 0.5);
    // This drag leaves out N and gets the default of 20 steps. The next one gives a duration of 0,
    // which is accepted, and 3 steps.
    EXPECT_EQ(c[4].steps, 20);
    EXPECT_EQ(c[5].steps, 3);
    EXPECT_EQ(c[6].kind, Kind::Back);
    EXPECT_EQ(c[7].kind, Kind::Background);
    EXPECT_EQ(c[8].kind, Kind::Foreground);
    EXPECT_EQ(c[9].kind, Kind::Surface);
    EXPECT_EQ(c[9].width, 2048);
    EXPECT_EQ(c[9].height, 1536);
    EXPECT_EQ(c[10].hostCall, "ScaleMyView");
    EXPECT_EQ(c[10].hostArg, "89");
    EXPECT_EQ(c[11].hostCall, "isAdColonyAdAvailable");
    EXPECT_EQ(c[13].hostCall, "saveShareCallback");
    EXPECT_EQ(c[14].kind, Kind::Dump);
    // The file is optional for dump and stays empty when left out, whereas screenshot without one
    // is an error.
    EXPECT_EQ(c[14].file, "");
    EXPECT_EQ(c[15].file, "out/scene graph.json");
    EXPECT_EQ(c[16].kind, Kind::Screenshot);
    // A file name runs to the end of the line: inner spaces stay and trailing blanks go. The #
    // belongs to the name because no white space precedes it.
    EXPECT_EQ(c[16].file, "shots/Tom & Jerry's (1)#2.png");
    EXPECT_EQ(c[17].kind, Kind::Quit);
    EXPECT_EQ(c[17].line, 20);
    EXPECT_STREQ(platform::scriptKeyword(Kind::Screenshot), "screenshot");
}

TEST(Script, FingersCarryTheirIdAndDefaultToZero) {
    // The drag row ends in a fifth number, which is its duration and not a finger, so the finger
    // stays 0.
    const struct {
        const char* text;
        Kind kind;
        int finger;
    } cases[] = {
        {"at 1 down 10 20", Kind::Down, 0},
        {"at 1 down 10 20 3", Kind::Down, 3},
        {"at 1 move 10 20 15", Kind::Move, 15},
        {"at 1 up 10 20 1", Kind::Up, 1},
        {"at 1 cancel 10 20", Kind::Cancel, 0},
        {"at 1 cancel 10 20 2  # the system took it", Kind::Cancel, 2},
        {"at 1 tap 10 20", Kind::Tap, 0},
        {"at 1 drag 10 20 30 40 1", Kind::Drag, 0},
    };
    for (const auto& c : cases) {
        auto r = parseScript(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
        // Fatal, since commands[0] below would read past the end of an empty list.
        ASSERT_EQ(r.commands.size(), 1u) << c.text;
        EXPECT_EQ(r.commands[0].kind, c.kind) << c.text;
        EXPECT_EQ(r.commands[0].finger, c.finger) << c.text;
        EXPECT_EQ(r.commands[0].point, eng::Vec2(10, 20)) << c.text;
    }
    EXPECT_STREQ(platform::scriptKeyword(Kind::Cancel), "cancel");
}

TEST(Script, EmptyScriptAndCommentsOnly) {
    EXPECT_TRUE(parseScript("").ok());
    // A line of blanks counts as empty, and a # at the start of a line hides a command that would
    // otherwise parse.
    auto r = parseScript("# nothing\n   \n#at 1 quit\n");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.commands.empty());
}

TEST(Script, ABadLineNamesItsNumberAndNothingIsKept) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"at 1 quit\nat 2 jump", "script line 2: unknown command 'jump'"},
        {"tap 1 2", "script line 1: expected 'at T COMMAND', got 'tap'"},
        {"at 1", "script line 1: expected 'at T COMMAND'"},
        {"at x quit", "script line 1: expected a number for the time, got 'x'"},
        {"at -1 quit", "script line 1: the time must not be negative, got '-1'"},
        {"at inf quit", "script line 1: expected a number for the time, got 'inf'"},
        {"at nan quit", "script line 1: expected a number for the time, got 'nan'"},
        {"at 2 back\n# c\nat 1 back", "script line 3: time 1 is earlier than the line before"},
        {"at 1 tap 1", "script line 1: tap takes X Y"},
        {"at 1 tap 1 2 3", "script line 1: tap takes X Y"},
        {"at 1 move 1 y", "script line 1: expected a number for Y, got 'y'"},
        {"at 1 down 1 2 3 4", "script line 1: down takes X Y [ID]"},
        {"at 1 cancel 1", "script line 1: cancel takes X Y [ID]"},
        {"at 1 up 1 2 16", "script line 1: expected an integer from 0 to 15 for ID, got '16'"},
        {"at 1 move 1 2 -1", "script line 1: expected an integer from 0 to 15 for ID, got '-1'"},
        {"at 1 down 1 2 one", "script line 1: expected an integer from 0 to 15 for ID, got 'one'"},
        {"at 1 tap 1 2 1", "script line 1: tap takes X Y"},
        {"at 1 down 1e999 2", "script line 1: expected a number for X, got '1e999'"},
        {"at 1 tap 1e39 2", "script line 1: the number for X is out of range, got '1e39'"},
        {"at 1 drag 1 2 3 -1e39 1", "script line 1: the number for Y2 is out of range, got '-1e39'"},
        {"at 1e7 quit", "script line 1: the time is at most 1000000 seconds, got '1e7'"},
        {"at 1e300 quit", "script line 1: the time is at most 1000000 seconds, got '1e300'"},
        {"at 999999 drag 1 2 3 4 2", "script line 1: the drag must end by 1000000 seconds"},
        {"at 0 drag 1 2 3 4 1e300", "script line 1: the drag must end by 1000000 seconds"},
        {"at 1 drag 1 2 3 4", "script line 1: drag takes X1 Y1 X2 Y2 D [N]"},
        {"at 1 drag 1 2 3 4 -1", "script line 1: the drag's duration must not be negative"},
        {"at 1 drag 1 2 3 4 1 0", "script line 1: expected an integer from 1 to 10000 for N, got '0'"},
        {"at 1 drag 1 2 3 4 1 2.5", "script line 1: expected an integer from 1 to 10000 for N, got '2.5'"},
        {"at 1 back now", "script line 1: back takes no arguments"},
        {"at 1 quit 0", "script line 1: quit takes no arguments"},
        {"at 1 surface 0 768", "script line 1: expected an integer from 1 to 16384 for W, got '0'"},
        {"at 1 surface 1024", "script line 1: surface takes W H"},
        {"at 1 host", "script line 1: host takes a callback name"},
        {"at 1 host sendScreen", "script line 1: unknown host callback 'sendScreen'"},
        {"at 1 host ScaleMyView", "script line 1: ScaleMyView takes one argument"},
        {"at 1 host AdColonyVideoShown 1", "script line 1: AdColonyVideoShown takes no arguments"},
        {"at 1 screenshot", "script line 1: screenshot takes FILE"},
        {"at 1 screenshot   # only a comment", "script line 1: screenshot takes FILE"},
    };
    for (const auto& c : cases) {
        auto r = parseScript(c.text);
        // The rows leave out the program's prefix, which is added here.
        EXPECT_EQ(r.error, std::string("wardlebee: ") + c.error) << c.text;
        EXPECT_TRUE(r.commands.empty()) << c.text;
    }
}

TEST(Script, TheLimitsThemselvesAreAccepted) {
    // Each value sits at or just inside a limit: 3.4e38 is slightly below the largest float, and
    // the drag ends at 999999 + 1 = 1000000, exactly the latest time allowed.
    auto r = parseScript("at 0 tap -3.4e38 3.4e38\nat 999999 drag 1 2 3 4 1\nat 1000000 quit\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[2].time, 1e6);
}
