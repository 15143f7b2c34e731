/*
 * Checks that the settings store keeps its values in memory, on disk, and through damaged files
 * and sudden death of the process. Most tests open the one shared store on a scratch path, set
 * values, flush, and open the same path again, which replaces what is in memory with what the file
 * says, as a new process would see it. Others call the static serialize and parse functions
 * directly to pin the exact text and the refusals. The last test runs real child processes and
 * kills them while they write.
 */
#include "engine/services/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <random>
#include <utility>

#include "test_support.h"

using eng::SettingsStore;
using testing_support::Capture;
using testing_support::TempDir;

namespace {

// Reopens the shared store and makes no second one, so pointers from earlier calls stay equal to
// this one. Values set but not flushed are gone after it, which is why tests flush before they
// call it again.
SettingsStore* freshStore(const std::string& path) {
    SettingsStore* s = SettingsStore::getInstance();
    s->open(path);
    return s;
}

}  // namespace

TEST(SettingsStore, ValuesSurviveFlushAndReopenWithAwkwardKeysAndValues) {
    TempDir dir;
    const std::string path = dir.file("store.txt");
    SettingsStore* s = freshStore(path);
    s->setBoolForKey("FromBathView", true);
    s->setBoolForKey("off", false);
    s->setIntegerForKey("SpineIndex", 7);
    s->setIntegerForKey("min", INT_MIN);
    s->setIntegerForKey("max", INT_MAX);
    // Holds a "%20" that is literal text. It comes back unchanged only if the percent sign itself
    // is escaped on writing; otherwise it would be read as a space.
    s->setStringForKey("SpineDataFlag_Panda Front", "a b\nc%20d\t\x01 é");
    s->setStringForKey("empty", "");
    s->setStringForKey("key with = and %", "x");
    // The empty string is a key like any other and has to survive the round trip too.
    s->setIntegerForKey("", 9);
    // A write is visible before any flush.
    EXPECT_EQ(s->getIntegerForKey("SpineIndex"), 7);
    ASSERT_TRUE(s->flush());

    s = freshStore(path);
    EXPECT_TRUE(s->getBoolForKey("FromBathView"));
    EXPECT_FALSE(s->getBoolForKey("off"));
    // A stored false and an absent key read alike through the getter, so hasKey is needed to show
    // that the entry was saved. The same holds for the empty string below.
    EXPECT_TRUE(s->hasKey("off"));
    EXPECT_EQ(s->getIntegerForKey("SpineIndex"), 7);
    EXPECT_EQ(s->getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(s->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(s->getStringForKey("SpineDataFlag_Panda Front"), "a b\nc%20d\t\x01 é");
    EXPECT_TRUE(s->hasKey("empty"));
    EXPECT_EQ(s->getStringForKey("empty"), "");
    EXPECT_EQ(s->getStringForKey("key with = and %"), "x");
    EXPECT_EQ(s->getIntegerForKey(""), 9);
    // Absent keys read neutral.
    EXPECT_FALSE(s->hasKey("absent"));
    EXPECT_FALSE(s->getBoolForKey("absent"));
    EXPECT_EQ(s->getIntegerForKey("absent"), 0);
    EXPECT_EQ(s->getStringForKey("absent"), "");
}

TEST(SettingsStore, ClearStartsEmptyAndPersistsEmpty) {
    TempDir dir;
    SettingsStore* s = freshStore(dir.file("store.txt"));
    s->setBoolForKey("FromDrinkView", true);
    // Puts the entry on disk first, so that the cleared store has something to remove from the
    // file.
    ASSERT_TRUE(s->flush());
    s->clear();
    EXPECT_FALSE(s->getBoolForKey("FromDrinkView"));
    // Clearing changes memory; this flush is what has to carry the emptiness to the file.
    ASSERT_TRUE(s->flush());
    s = freshStore(dir.file("store.txt"));
    EXPECT_FALSE(s->hasKey("FromDrinkView"));
}

TEST(SettingsStore, ReadsAcrossTypes) {
    SettingsStore* s = freshStore("");  // memory only
    // Each value is stored as one type and read as another: a bool counts as 1 or 0 and as the
    // words "true" or "false", text is parsed for a number, and text that holds none gives 0 and
    // false.
    s->setBoolForKey("b", true);
    s->setIntegerForKey("i", 0);
    s->setStringForKey("n", "42");
    s->setStringForKey("w", "word");
    s->setBoolForKey("f", false);
    EXPECT_EQ(s->getIntegerForKey("b"), 1);
    EXPECT_EQ(s->getIntegerForKey("f"), 0);
    EXPECT_EQ(s->getStringForKey("f"), "false");
    EXPECT_TRUE(s->flush());  // memory only: nothing to write, nothing failed
    EXPECT_EQ(s->getStringForKey("b"), "true");
    EXPECT_FALSE(s->getBoolForKey("i"));
    EXPECT_EQ(s->getStringForKey("i"), "0");
    EXPECT_EQ(s->getIntegerForKey("n"), 42);
    EXPECT_EQ(s->getIntegerForKey("w"), 0);
    EXPECT_FALSE(s->getBoolForKey("w"));
}

TEST(SettingsStore, TracesEveryWriteWithTypedValueAndEveryFlush) {
    TempDir dir;
    SettingsStore* s = freshStore(dir.file("store.txt"));
    // Created after the store is opened, so the trace starts with the first write.
    Capture cap;
    s->setBoolForKey("FromBathView", true);
    s->setIntegerForKey("SpineIndex", -3);
    s->setStringForKey("MyMultiLanguageID", "d\"e");
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(s->flush());  // nothing changed: still traced, nothing rewritten, no failure
    // Values keep their JSON type: the bool and the integer stand without quotes, and the quote
    // inside the string is escaped. The order is that of the calls.
    EXPECT_EQ(cap.trace, (std::vector<std::string>{
                             R"({"t":0.000,"ev":"setting","key":"FromBathView","value":true})",
                             R"({"t":0.000,"ev":"setting","key":"SpineIndex","value":-3})",
                             R"({"t":0.000,"ev":"setting","key":"MyMultiLanguageID","value":"d\"e"})",
                             R"({"t":0.000,"ev":"flush"})",
                             R"({"t":0.000,"ev":"flush"})",
                         }));
}

// The file's exact bytes: every type, the ends of the integers, every character that is
// escaped, in key order, and the closing count and checksum.
TEST(SettingsStore, TheFileSaysEachEntryInItsOwnLineExactly) {
    // Listed out of order so that the output shows the sorting, which goes by bytes: digits, then
    // capitals, then small letters. The literal around \x7f is split because "e" is a hex digit
    // and would otherwise be taken into the escape.
    const SettingsStore::Entries entries{
        {"FromBathView", true},
        {"IsAppOpenFirsTime_Spine", false},
        {"SpineIndex", -3},
        {"big", INT_MAX},
        {"small", INT_MIN},
        {"zero", 0},
        {"1000", std::string("Panda_Front.atlas")},
        {"key with space%", std::string("50% off\n\ttab\x7f" "end")},
        {"empty", std::string()},
        {"utf8", std::string("caf\xc3\xa9")},
    };
    // Type letter, key and value are set apart by single spaces, so a space inside a key or value
    // must be written as %20. An empty string leaves its line ending in the separating space, and
    // bytes of UTF-8 text stay as they are. The closing line starts with the number of entries,
    // here ten.
    EXPECT_EQ(SettingsStore::serialize(entries),
              "# wardlebee settings 1\n"
              "s 1000 Panda_Front.atlas\n"
              "b FromBathView true\n"
              "b IsAppOpenFirsTime_Spine false\n"
              "i SpineIndex -3\n"
              "i big 2147483647\n"
              "s empty \n"
              "s key%20with%20space%25 50%25%20off%0A%09tab%7Fend\n"
              "i small -2147483648\n"
              "s utf8 caf\xc3\xa9\n"
              "i zero 0\n"
              "end 10 2457167a\n");
    EXPECT_EQ(SettingsStore::serialize({}), "# wardlebee settings 1\nend 0 9c775932\n");
    EXPECT_EQ(SettingsStore::serialize({{"k", 8}}), "# wardlebee settings 1\ni k 8\nend 1 0288619f\n")
        << "the checksum keeps its leading zero";
}

TEST(SettingsStore, EveryTruncationOrSingleByteDamageOfAFileIsDetected) {
    // One entry of each type, so the damage below falls on every kind of line.
    SettingsStore::Entries entries{{"FromBathView", true}, {"SpineIndex", 12}, {"Name", std::string("a b")}};
    const std::string text = SettingsStore::serialize(entries);
    SettingsStore::Entries out;
    std::string error;
    ASSERT_TRUE(SettingsStore::parse(text, out, error)) << error;
    EXPECT_EQ(out, entries);
    // Runs up to one byte short of the full text, so even the loss of the final line break must be
    // noticed.
    for (size_t n = 0; n < text.size(); ++n) {
        EXPECT_FALSE(SettingsStore::parse(text.substr(0, n), out, error)) << "prefix of " << n;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        std::string damaged = text;
        // Flips one bit. In the value 12 this turns "1" (0x31) into "5" (0x35), and 52 is still a
        // well-formed integer, so the line checks pass and the checksum has to catch it.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
        EXPECT_FALSE(SettingsStore::parse(damaged, out, error)) << "flipped byte " << i;
    }
    // Nothing may follow the closing line, not even an entry that would be valid by itself.
    EXPECT_FALSE(SettingsStore::parse(text + "b extra true\n", out, error));
}

// A file written by hand or by another tool: every line is checked, and the first bad one is
// refused with its reason before the checksum is even reached.
TEST(SettingsStore, BadLinesAreRefusedWithTheirReason) {
    const std::string empty = SettingsStore::serialize({});
    // Taken from real output up to and including the first line break, so the case lines below are
    // the first thing parse can object to.
    const std::string header = empty.substr(0, empty.find('\n') + 1);
    // The last rows differ in how far a line gets: "f SpineIndex 1.5" has the right shape but an
    // unknown letter, a line with type and key only lacks its value, and "SpineIndex 1" doesn't
    // begin with a single type letter.
    const struct {
        const char* what;
        std::string lines;
        const char* error;
    } cases[] = {
        {"an escape cut short", "s MyMultiLanguageID de%4", "bad escape"},
        {"a percent sign at the end", "s MyMultiLanguageID de%", "bad escape"},
        {"not hex digits", "s MyMultiLanguageID %zz", "bad escape"},
        {"a raw control character", "s MyMultiLanguageID d\x01" "e", "bad escape"},
        {"a raw delete character", "s MyMultiLanguageID d\x7f", "bad escape"},
        {"an escape in the key", "b From%G1BathView true", "bad escape"},
        {"an empty integer", "i SpineIndex ", "bad integer for SpineIndex"},
        {"an integer with a tail", "i SpineIndex 12x", "bad integer for SpineIndex"},
        {"a bool that is neither", "b FromBathView yes", "bad bool for FromBathView"},
        {"an unknown type", "f SpineIndex 1.5", "unknown type"},
        {"a key twice", "i SpineIndex 1\ni SpineIndex 2", "duplicate key SpineIndex"},
        {"no value", "s MyMultiLanguageID", "line without a value"},
        {"no type", "SpineIndex 1", "malformed line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore::Entries out;
        std::string error;
        EXPECT_FALSE(SettingsStore::parse(header + c.lines + "\nend 1 00000000\n", out, error));
        // The whole message is compared, not a part of it, so rewording an error means changing
        // this table.
        EXPECT_EQ(error, c.error);
    }
}

TEST(SettingsStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string valid = SettingsStore::serialize({{"FromBathView", true}});
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"garbage", "\x7f" "ELF\x01\x02 not a store"},
        {"empty file", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"foreign text", "FromBathView=true\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("store.txt", c.content);
        // Takes the first number, so the new damaged file must move on to 2 and must not overwrite
        // this one.
        dir.write("store.txt.corrupt-1", "an earlier damaged file");
        Capture cap;
        SettingsStore* s = freshStore(dir.file("store.txt"));
        EXPECT_FALSE(s->hasKey("FromBathView"));
        ASSERT_EQ(cap.logs.size(), 1u);
        EXPECT_NE(cap.logs[0].find("store.txt.corrupt-2"), std::string::npos) << cap.logs[0];
        // The bytes must be kept exactly as they were, which also covers the empty file: it is set
        // aside like the rest.
        EXPECT_EQ(testing_support::readFile(dir.file("store.txt.corrupt-2")), c.content);
        EXPECT_EQ(testing_support::readFile(dir.file("store.txt.corrupt-1")), "an earlier damaged file");
        // The game goes on and can save again.
        s->setBoolForKey("FromBathView", true);
        EXPECT_TRUE(s->flush());
        // Reads the file again from disk, which shows that the new store took the old name and
        // isn't refused in its turn.
        EXPECT_TRUE(freshStore(dir.file("store.txt"))->getBoolForKey("FromBathView"));
    }
}

TEST(SettingsStore, FailedFlushIsReportedAndKeepsValues) {
    TempDir dir;
    dir.write("not-a-folder", "x");
    // The parent of this path is a regular file, so nothing can be created below it. Unlike a
    // folder without write permission, this also fails for a user with full rights.
    SettingsStore* s = freshStore(dir.file("not-a-folder/store.txt"));
    Capture cap;
    s->setIntegerForKey("SpineIndex", 5);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(cap.logs.size(), 1u);
    // A failed flush must leave memory alone, so that a later one can still save the value.
    EXPECT_EQ(s->getIntegerForKey("SpineIndex"), 5);
}

namespace {

// Every write of the store renames a new file over the old one. Holding the old one open keeps
// its inode from being reused, so a different inode under the name means it was written.
class FileWatch {
public:
    explicit FileWatch(std::string path) : path_(std::move(path)), fd_(::open(path_.c_str(), O_RDONLY)) {}
    ~FileWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would share the descriptor, and both destructors would close it.
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    // A failed open or stat counts as replaced, so a test that expects an untouched file can't
    // pass by accident when the file is gone.
    bool replaced() const {
        struct stat held {}, now {};
        return fd_ < 0 || ::fstat(fd_, &held) != 0 || ::stat(path_.c_str(), &now) != 0 || held.st_ino != now.st_ino;
    }

private:
    std::string path_;
    // Must stay below path_: members are initialised in the order they are declared, and opening
    // needs the path already in place.
    int fd_;
};

}  // namespace

TEST(SettingsStore, AFlushWritesNothingWhenTheFileAlreadySaysThat) {
    TempDir dir;
    const std::string path = dir.file("store.txt");
    SettingsStore* s = freshStore(path);
    s->setIntegerForKey("SpineIndex", 4);
    ASSERT_TRUE(s->flush());
    {
        // Changed and changed back, flushed in between or not: the same file.
        FileWatch file(path);
        // Two real changes that cancel out. The store has to compare content with what it last
        // saved; a mere mark that something was set would cause a write here.
        s->setIntegerForKey("SpineIndex", 1);
        s->setIntegerForKey("SpineIndex", 4);
        EXPECT_TRUE(s->flush());
        EXPECT_FALSE(file.replaced());
        // The same against what a new process read from the file.
        s = freshStore(path);
        s->setIntegerForKey("SpineIndex", 1);
        s->setIntegerForKey("SpineIndex", 4);
        s->flush();
        EXPECT_FALSE(file.replaced());
        // The getter would answer false either way, but the set of keys has changed and the file
        // has to say so.
        s->setBoolForKey("IsAppOpenFirsTime_Spine", false);  // false is not absent
        s->flush();
        EXPECT_TRUE(file.replaced());
    }
    // A real change is written, and so is a store cleared over a file.
    FileWatch file(path);
    s->setIntegerForKey("SpineIndex", 5);
    s->flush();
    EXPECT_TRUE(file.replaced());
    EXPECT_EQ(freshStore(path)->getIntegerForKey("SpineIndex"), 5);
    // Checked by reopening, since only the file can show that the emptiness was written.
    s->clear();
    s->flush();
    EXPECT_FALSE(freshStore(path)->hasKey("SpineIndex"));
}

TEST(SettingsStore, ABatchTracesEveryFlushAndWritesOnceAtItsEnd) {
    TempDir dir;
    const std::string path = dir.file("store.txt");
    SettingsStore* s = freshStore(path);
    s->setIntegerForKey("SpineIndex", 1);
    ASSERT_TRUE(s->flush());
    // Kept to compare with the file while the batch is still open.
    const std::string before = testing_support::readFile(path);
    Capture cap;
    {
        // Works by scope: it names no store, and its end is the moment of writing. The surrounding
        // braces make that happen before the checks that read the file.
        SettingsStore::Batch outer;
        s->setIntegerForKey("SpineIndex", 2);
        // Inside a batch the answer is true although nothing has reached the disk yet, so it says
        // nothing about the write that follows.
        EXPECT_TRUE(s->flush());
        {
            // The end of a nested batch must not write, or the file would show half of the outer
            // batch's changes.
            SettingsStore::Batch inner;
            s->setStringForKey("1000", "Bird.atlas");
            EXPECT_TRUE(s->flush());
        }
        // Until the outermost batch ends, a kill finds the file as it was before.
        EXPECT_EQ(testing_support::readFile(path), before);
        s->setIntegerForKey("SpineResetData", 1001);
        s->flush();
    }
    // Three flush events stand against one write: the trace records what was asked for, not what
    // reached the disk.
    EXPECT_EQ(cap.trace, (std::vector<std::string>{
                             R"({"t":0.000,"ev":"setting","key":"SpineIndex","value":2})",
                             R"({"t":0.000,"ev":"flush"})",
                             R"({"t":0.000,"ev":"setting","key":"1000","value":"Bird.atlas"})",
                             R"({"t":0.000,"ev":"flush"})",
                             R"({"t":0.000,"ev":"setting","key":"SpineResetData","value":1001})",
                             R"({"t":0.000,"ev":"flush"})",
                         }));
    // Parses the file itself and doesn't reopen the store, so the values in memory can't stand in
    // for the ones on disk.
    SettingsStore::Entries onDisk;
    std::string error;
    ASSERT_TRUE(SettingsStore::parse(testing_support::readFile(path), onDisk, error)) << error;
    EXPECT_EQ(onDisk, (SettingsStore::Entries{{"1000", std::string("Bird.atlas")}, {"SpineIndex", 2}, {"SpineResetData", 1001}}));

    // A batch in which nobody asked for a flush writes nothing: a write still waits for one.
    FileWatch file(path);
    {
        SettingsStore::Batch batch;
        s->setIntegerForKey("SpineIndex", 3);
    }
    EXPECT_FALSE(file.replaced());
    // The value set in the batch is still pending, and this ordinary flush picks it up.
    s->flush();
    EXPECT_TRUE(file.replaced());
    EXPECT_EQ(freshStore(path)->getIntegerForKey("SpineIndex"), 3);
}

TEST(SettingsStore, ABatchThatCannotWriteSaysSoOnceAndTheNextFlushTriesAgain) {
    TempDir dir;
    dir.write("in-the-way", "x");
    // The folder part of the path is taken by a regular file, so every attempt to save fails until
    // that file is removed.
    SettingsStore* s = freshStore(dir.file("in-the-way/store.txt"));
    Capture cap;
    {
        SettingsStore::Batch batch;
        // Five flushes are asked for but only the end of the batch tries to write, so there is one
        // failure to log and not five.
        for (int i = 0; i < 5; ++i) {
            s->setIntegerForKey("k" + std::to_string(i), i);
            s->flush();
        }
    }
    ASSERT_EQ(cap.logs.size(), 1u);
    EXPECT_NE(cap.logs[0].find("cannot save the settings store"), std::string::npos) << cap.logs[0];
    std::filesystem::remove(dir.file("in-the-way"));
    // The earlier failure must leave the changes marked as unsaved. The folder doesn't exist now
    // either, so the flush also has to create it.
    EXPECT_TRUE(s->flush());  // nothing set since, but nothing written yet either
    EXPECT_EQ(freshStore(dir.file("in-the-way/store.txt"))->getIntegerForKey("k4"), 4);
}

// A real child process writes generation after generation and reports each finished flush
// through a pipe; it is killed with SIGKILL at a random moment. The file must then hold the
// last reported generation or the one being written, complete, and nothing else.
namespace {

// Enough entries that a file mixed from two generations would show in at least one of them.
constexpr int kKeys = 60;

// Each number belongs to one generation only: generation 2 gives key 5 the value 2 * 60 + 5 = 125,
// which no other generation writes to any key. A leftover from another generation therefore can't
// go unnoticed. checkGeneration repeats these formulas, so the two must change together.
void writeGeneration(SettingsStore* s, int g) {
    for (int k = 0; k < kKeys; ++k) s->setIntegerForKey("k" + std::to_string(k), g * kKeys + k);
    // Length and letter both vary, so the file changes size between generations: generation 27
    // writes 227 times "b".
    s->setStringForKey("text", std::string(static_cast<size_t>(200 + g % 50), static_cast<char>('a' + g % 26)));
    s->setBoolForKey("odd", g % 2 == 1);
    s->setIntegerForKey("gen", g);
}

// Runs in the forked child until it is killed. On errors it leaves through _exit, which skips the
// exit handlers and buffered output copied from the parent; the codes 3 and 4 tell a failed flush
// from a failed report.
[[noreturn]] void childLoop(const std::string& path, int reportFd) {
    SettingsStore* s = SettingsStore::getInstance();
    s->open(path);
    // Carries on from the generation on disk. With no file yet the key reads 0, so the first one
    // written is 1.
    for (int g = s->getIntegerForKey("gen") + 1;; ++g) {
        writeGeneration(s, g);
        if (!s->flush()) _exit(3);
        // Reported only after the flush has returned, so a number in the pipe promises that its
        // generation is on disk. A write this small to a pipe is atomic, so the parent can't
        // receive half a number.
        if (write(reportFd, &g, sizeof g) != sizeof g) _exit(4);
    }
}

// Empty when the store holds generation g consistently.
std::string checkGeneration(SettingsStore* s, int g) {
    // Generation 0 means that nothing was ever flushed, so not even the first key may be there.
    if (g == 0) return s->hasKey("k0") ? "leftovers before the first flush" : "";
    for (int k = 0; k < kKeys; ++k) {
        if (s->getIntegerForKey("k" + std::to_string(k)) != g * kKeys + k) return "key k" + std::to_string(k);
    }
    // The same length and letter as in writeGeneration, so a text cut short or taken from a
    // neighbouring generation is named here.
    if (s->getStringForKey("text") != std::string(static_cast<size_t>(200 + g % 50), static_cast<char>('a' + g % 26))) return "text";
    if (s->getBoolForKey("odd") != (g % 2 == 1)) return "odd";
    return {};
}

}  // namespace

TEST(SettingsStoreCrashSafety, KillAtAnyMomentLeavesTheStateBeforeOrAfterAFlush) {
    // Setting the variable to anything turns on the long run: 3000 kills with waits of up to 5000
    // microseconds, against 200 kills and 1500 microseconds.
    const bool soak = std::getenv("WARDLEBEE_SOAK") != nullptr;
    const int kills = soak ? 3000 : 200;
    TempDir dir;
    const std::string path = dir.file("store.txt");
    // A fixed seed repeats the same waits on every run, though where in the child's work each kill
    // lands still depends on scheduling.
    std::mt19937 rng(20261201);
    std::uniform_int_distribution<int> delayUs(0, soak ? 5000 : 1500);
    int flushesSeen = 0;
    Capture cap;     // keeps the child's and our log lines off stderr, and counts them

    for (int i = 0; i < kills; ++i) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            childLoop(path, fds[1]);
        }
        // The parent must give up its own write end. While it held one, the draining loop below
        // would wait for more data forever after the child's death.
        close(fds[1]);
        // Wait for the child's first finished flush, so that the kill lands inside its loop
        // of flushes however slowly it started (sanitizers make fork and start-up slow).
        int first = 0;
        // Blocks until the first report. If the child exits before that, the pipe closes, the read
        // returns 0 and the test fails without hanging.
        ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so it can no longer touch the file that is about
        // to be opened.
        waitpid(pid, &status, 0);
        // A child that left through _exit after an error didn't die from the signal, and its code
        // is in the printed status.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;

        // The first report has already been taken out of the pipe, so the count starts from it;
        // without it a child killed early would look as if it had reported nothing.
        int last = first, g = 0;
        ++flushesSeen;
        // Collects the reports still waiting in the pipe. It ends when the read returns 0, as the
        // last write end closed with the child.
        while (read(fds[0], &g, sizeof g) == sizeof g) {
            last = g;
            ++flushesSeen;
        }
        close(fds[0]);

        SettingsStore* s = SettingsStore::getInstance();
        s->open(path);
        // A damaged file would be logged by open and the store would start empty, so any line here
        // means the kill broke the file.
        ASSERT_TRUE(cap.logs.empty()) << "kill " << i << ": " << cap.logs[0];
        int now = s->getIntegerForKey("gen");
        // If 41 was the last report, the disk may hold 41, or 42 when the kill fell between saving
        // and reporting. A 40 would mean that a finished flush was lost.
        ASSERT_TRUE(now == last || now == last + 1) << "kill " << i << ": on disk " << now << ", last reported " << last;
        ASSERT_EQ(checkGeneration(s, now), "") << "kill " << i << ", generation " << now;
        // open() cleared the dead child's temporary file; nothing else is left behind.
        std::vector<std::string> left = dir.entries();
        ASSERT_TRUE(left.empty() || left == std::vector<std::string>{"store.txt"}) << left.size() << " files, first " << left[0];
    }
    std::printf("%d kills, %d flushes reported\n", kills, flushesSeen);
}
