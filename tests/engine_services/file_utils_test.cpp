/*
 * Drives name lookup, byte reads and atomic writes of the shared FileUtils object against real
 * files in a scratch folder. That object outlives each test, so the fixture points its asset root
 * at the scratch folder first and puts the earlier root back at the end; a test that writes sets
 * its own writable folder before writing. Lookup answers are compared with paths worked out by the
 * standard filesystem library, and reads with what was last put on the disk. Write tests look at
 * the target file, the captured trace and log lines, and what is left in the folder.
 */
#include "engine/services/file_utils.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/services/atomic_file.h"
#include "test_support.h"

using eng::FileUtils;
using testing_support::Capture;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// An asset root inside a scratch folder, with a secret beside it that must stay out of reach.
class FileUtilsTest : public ::testing::Test {
protected:
    // The old root has to be read before the new one is set, because TearDown needs it to undo the
    // change. The folder under assets is written first, so the root exists by the time it is
    // handed over.
    void SetUp() override {
        files = FileUtils::getInstance();
        oldRoot = files->getAssetRoot();
        // Lies one level above the asset root, so "../secret.txt" names a file that exists. A
        // refusal then comes from the root check and not from a file that isn't there.
        dir.write("secret.txt", "outside");
        dir.write("assets/sub/inner.txt", "inner");
        root = dir.file("assets");
        files->setAssetRoot(root);
    }
    // The test framework calls this even after a failed ASSERT in the test body, so the next test
    // doesn't inherit this one's root.
    void TearDown() override { files->setAssetRoot(oldRoot); }

    TempDir dir;
    std::string root;
    std::string oldRoot;
    FileUtils* files = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, NamesWithSpacesAndPunctuationResolveInsideTheRoot) {
    const char* names[] = {
        "BATHROOMS ARE NOT FOR PLAYING SO BE CAREFUL.mp3",
        "Tom & Jerry's (big) plate.png",
        "sub/inner.txt",
        "sub/../sub/inner.txt",
        "./sub/inner.txt",
    };
    // Names without a slash are created here just before they are asked for. The ones with a slash
    // lead to sub/inner.txt, which SetUp has already written.
    for (const char* name : names) {
        if (std::string(name).find('/') == std::string::npos) dir.write(std::string("assets/") + name, "x");
        std::string full = files->fullPathForFilename(name);
        EXPECT_FALSE(full.empty()) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The root is made canonical because the answer has its links resolved and the
        // temporary folder may itself lie behind one. The added slash keeps a sibling such as
        // "assets2" from passing.
        EXPECT_EQ(full.rfind(fs::weakly_canonical(root).string() + "/", 0), 0u) << full;
        EXPECT_TRUE(files->isFileExist(name)) << name;
    }
    EXPECT_EQ(files->getStringFromFile("Tom & Jerry's (big) plate.png"), "x");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(files->getBytes("sub/inner.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inner");
    // The third argument is a limit in bytes: "inner" has five and the limit is three.
    EXPECT_FALSE(files->getBytes("sub/inner.txt", bytes, 3)) << "larger than the limit";
    // Read from the disk each time (fresh files): the limit itself is allowed, an empty file is
    // read, and empty.
    dir.write("assets/five.txt", "12345");
    dir.write("assets/empty.txt", "");
    EXPECT_TRUE(files->getBytes("five.txt", bytes, 5)) << "exactly the limit";
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_FALSE(files->getBytes("five.txt", bytes, 4));
    // The vector still held the five bytes of the read before, so finding it empty shows that the
    // failing call cleared it.
    EXPECT_TRUE(bytes.empty()) << "nothing is handed back over the limit";
    // Filled beforehand so that an empty result must come from the call and can't be a leftover.
    bytes = {1, 2};
    EXPECT_TRUE(files->getBytes("empty.txt", bytes)) << "an empty file is a file";
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(files->isFileExist("empty.txt"));
}

TEST_F(FileUtilsTest, NothingOutsideTheRootOrMissingResolves) {
    // The link's own path is inside the root and only its target is outside, so a check on the
    // text of the name would let it through. The link has to be resolved before the comparison.
    fs::create_symlink(dir.file("secret.txt"), dir.file("assets/link_to_secret.txt"));
    // Points at the parent of the asset root, which lets "link_up/secret.txt" climb out without a
    // ".." in the name.
    fs::create_directory_symlink(dir.path(), dir.file("assets/link_up"));
    // A relative link target counts from the folder that holds the link, so this one ends at
    // assets/sub/inner.txt.
    fs::create_symlink("sub/inner.txt", dir.file("assets/link_inside.txt"));
    // Three kinds of name share one answer: those that leave the root, those with no file, and
    // those that end at a folder, as the empty name, "." and "sub" do. Lookup finds regular files
    // only.
    const char* rejected[] = {
        "../secret.txt",
        "sub/../../secret.txt",
        "link_to_secret.txt",
        "link_up/secret.txt",
        "missing.png",
        "",
        ".",
        "sub",
        "sub/",
    };
    for (const char* name : rejected) {
        EXPECT_EQ(files->fullPathForFilename(name), "") << name;
        EXPECT_FALSE(files->isFileExist(name)) << name;
        EXPECT_EQ(files->getStringFromFile(name), "") << name;
    }
    // Joining an absolute name to a root with the filesystem library drops the root altogether, so
    // such names need refusing in their own right.
    EXPECT_EQ(files->fullPathForFilename(dir.file("secret.txt")), "") << "absolute path";
    // The length is given because a plain literal would stop at the NUL: 13 characters of name,
    // the NUL and the "x" make 15. Cut at the NUL, the name would be that of an existing file.
    EXPECT_EQ(files->fullPathForFilename(std::string("sub/inner.txt\0x", 15)), "") << "embedded NUL";
    EXPECT_FALSE(files->fullPathForFilename("link_inside.txt").empty()) << "a link that stays inside is fine";
}

// Names are remembered once found, but a remembered name counts only while it is still a
// plain file of the same root: removed, turned into a link out of the root, or asked of another
// root, it is looked up afresh.
TEST_F(FileUtilsTest, AFoundNameIsTrustedOnlyWhileItIsStillAPlainFileOfThatRoot) {
    dir.write("assets/a.png", "a");
    // Kept as text while the file exists, since canonical() fails on a path that is gone and the
    // file is removed further down.
    const std::string inRoot = fs::canonical(dir.file("assets/a.png")).string();
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);
    // The second call is the one that a remembered name can answer; it must give the same path as
    // the first.
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);

    fs::remove(dir.file("assets/a.png"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), "");
    EXPECT_FALSE(files->isFileExist("a.png"));

    // The target exists, so a check that follows links would still see a regular file under the
    // remembered name.
    fs::create_symlink(dir.file("secret.txt"), dir.file("assets/a.png"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), "");
    fs::remove(dir.file("assets/a.png"));
    // Two lookups have failed by now. The name must be found again, so a failure may not be
    // remembered as final.
    dir.write("assets/a.png", "again");
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);

    dir.write("other/a.png", "other");
    files->setAssetRoot(dir.file("other"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), fs::canonical(dir.file("other/a.png")).string());
    // This file exists under the first root only, so an answer here would have been carried over
    // from it.
    EXPECT_EQ(files->fullPathForFilename("sub/inner.txt"), "");
    files->setAssetRoot(root);
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);
}

// The one-lstat lookup of a plain name must answer exactly as the walk through every folder
// does: the reference below is that walk, for roots spelled every way and for every kind of
// entry a name can meet.
TEST_F(FileUtilsTest, APlainNameResolvesAsTheFullWalkDoes) {
    dir.write("assets/plain.png", "p");
    dir.write("assets/with space & 'quote'.mp3", "s");
    // On this platform a backslash is an ordinary character in a file name, so this is one file
    // directly in the root and not a file in a folder "back".
    dir.write("assets/back\\slash.txt", "b");
    fs::create_directory(dir.file("assets/folder"));
    fs::create_symlink(dir.file("secret.txt"), dir.file("assets/out.txt"));
    fs::create_symlink("plain.png", dir.file("assets/in.png"));
    fs::create_symlink("missing.png", dir.file("assets/dangling.png"));
    fs::create_symlink("folder", dir.file("assets/to_folder"));
    ASSERT_EQ(::mkfifo(dir.file("assets/pipe").c_str(), 0600), 0);
    fs::create_directory_symlink(dir.file("assets"), dir.file("linked_root"));
    // Resolves root and name fully, then compares them part by part. With root /t/assets and a
    // link to /t/secret.txt, the comparison stops at "assets" against "secret.txt", before the
    // root's end, and the answer is empty. Comparing whole parts also keeps /t/assets2 from
    // counting as inside /t/assets.
    auto walk = [](const std::string& rootDir, const std::string& name) -> std::string {
        std::error_code ec;
        const fs::path r = fs::weakly_canonical(rootDir, ec);
        const fs::path full = fs::weakly_canonical(r / name, ec);
        if (ec) return "";
        // The form with both end iterators is needed because the resolved path can be shorter than
        // the root, as it is for "..".
        auto [ri, fi] = std::mismatch(r.begin(), r.end(), full.begin(), full.end());
        if (ri != r.end() || !fs::is_regular_file(full, ec)) return "";
        return full.string();
    };
    // Every spelling leads to the same folder: trailing slash, dot parts, a link to the root, and
    // a path relative to the current folder. The ".." spelling relies on the folder created above.
    const std::string roots[] = {root, root + "/", dir.file("assets/./"), dir.file("assets/folder/.."),
                                 dir.file("linked_root"), dir.file("linked_root/"),
                                 fs::relative(dir.file("assets")).string()};
    const char* names[] = {"plain.png", "with space & 'quote'.mp3", "back\\slash.txt", "folder", "out.txt",
                           "in.png", "dangling.png", "to_folder", "pipe", "missing.png", ".", "..", "..."};
    for (const std::string& r : roots) {
        files->setAssetRoot(r);
        for (const char* name : names) {
            const std::string expected = walk(r, name);
            EXPECT_EQ(files->fullPathForFilename(name), expected) << r << " | " << name;
            // The repeat may be served from memory, and that shortcut has to agree with the walk
            // for refused names as well.
            EXPECT_EQ(files->fullPathForFilename(name), expected) << r << " | " << name << " (again)";
            EXPECT_EQ(files->isFileExist(name), !expected.empty()) << r << " | " << name;
        }
        // These expectations are fixed by hand, so a mistake made alike by the reference walk and
        // the lookup would still show.
        EXPECT_EQ(files->fullPathForFilename("plain.png"), fs::canonical(dir.file("assets/plain.png")).string()) << r;
        // A link inside the root is answered with the path of its target, not with the link's own
        // path.
        EXPECT_EQ(files->fullPathForFilename("in.png"), fs::canonical(dir.file("assets/plain.png")).string()) << r;
        EXPECT_EQ(files->fullPathForFilename("out.txt"), "") << r;
        EXPECT_EQ(files->getStringFromFile("in.png"), "p") << r;
        EXPECT_EQ(files->getStringFromFile("pipe"), "") << r << ": a pipe is not read (it would block)";
    }
}

// Bytes kept between reads must be the bytes on disk: every way a file can change since the
// last read gives the new bytes (or none). A file is backdated to count as long unchanged, as
// the pack's files are; a fresh one is read again each time.
TEST_F(FileUtilsTest, BytesReadAgainAreTheFilesCurrentBytes) {
    // Sets access and modification time to one billion seconds after the epoch. The inode's change
    // time can't be set this way and moves to the present with the call, so two files with equal
    // size and modification time can still differ in what stat reports. A failed ASSERT leaves
    // only this lambda, not the test.
    auto backdate = [&](const std::string& rel) {
        const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(rel).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << rel;
    };
    // The marker text tells a failed read from a successful read of an empty file. The default
    // limit is 256 shifted by 20 bits, that is 268435456 bytes.
    auto bytesOf = [&](const std::string& name, size_t limit = size_t{256} << 20) {
        std::vector<uint8_t> bytes;
        if (!files->getBytes(name, bytes, limit)) return std::string("<none>");
        return std::string(bytes.begin(), bytes.end());
    };
    struct Change {
        const char* what;
        std::function<void(const std::string& rel)> apply;
        std::string after;
    };
    const std::vector<Change> changes = {
        {"written in place, same size, same time kept",
         [&](const std::string& rel) {
             // Opening for both input and output keeps the old content, so four bytes are
             // overwritten in the same inode and the size stays at four. The temporary stream
             // closes at the end of this statement, which must come before the backdating or the
             // late write would move the time again.
             std::fstream(dir.file(rel), std::ios::in | std::ios::out | std::ios::binary) << "NEW!";
             backdate(rel);
         },
         "NEW!"},
        {"written in place, same size", [&](const std::string& rel) {
             std::fstream(dir.file(rel), std::ios::in | std::ios::out | std::ios::binary) << "NEW!";
         }, "NEW!"},
        {"longer", [&](const std::string& rel) { dir.write(rel, "old bytes"); }, "old bytes"},
        {"replaced by another file of the same size and time",
         [&](const std::string& rel) {
             // Prepared beside the target and then renamed over it, so name, size and modification
             // time match the old file and only the inode is another.
             dir.write(rel + ".new", "RPLC");
             backdate(rel + ".new");
             fs::rename(dir.file(rel + ".new"), dir.file(rel));
         },
         "RPLC"},
        {"removed", [&](const std::string& rel) { fs::remove(dir.file(rel)); }, "<none>"},
        {"turned into a link out of the root",
         [&](const std::string& rel) {
             fs::remove(dir.file(rel));
             fs::create_symlink(dir.file("secret.txt"), dir.file(rel));
         },
         "<none>"},
        {"turned into a folder",
         [&](const std::string& rel) {
             fs::remove(dir.file(rel));
             fs::create_directory(dir.file(rel));
         },
         "<none>"},
    };
    for (const Change& change : changes) {
        const std::string rel = "assets/kept.plist";
        // The case before may have left a folder or a link under this name. remove_all handles
        // both, and it removes a link without touching its target.
        fs::remove_all(dir.file(rel));
        dir.write(rel, "old!");
        backdate(rel);
        ASSERT_EQ(bytesOf("kept.plist"), "old!") << change.what;
        // The first read can fill whatever is kept, so this second one is the read that kept bytes
        // would answer.
        ASSERT_EQ(bytesOf("kept.plist"), "old!") << change.what << " (again)";
        EXPECT_EQ(bytesOf("kept.plist", 3), "<none>") << change.what << ": over the limit, kept or not";
        EXPECT_EQ(bytesOf("kept.plist", 4), "old!") << change.what << ": exactly the limit";
        change.apply(rel);
        EXPECT_EQ(bytesOf("kept.plist"), change.after) << change.what;
        // The string reader has no way to report failure, so a file that can't be read comes back
        // as empty text.
        EXPECT_EQ(files->getStringFromFile("kept.plist"), change.after == "<none>" ? "" : change.after) << change.what;
    }

    // Fresh files, written twice in the same instant with the same size: each read sees the
    // last write, though the file's time may not have moved.
    for (int i = 0; i < 20; ++i) {
        // Both texts have four characters, so the size can't tell one write from the next.
        const std::string text = i % 2 ? "even" : "odd!";
        dir.write("assets/fresh.plist", text);
        EXPECT_EQ(bytesOf("fresh.plist"), text) << i;
    }

    // Another root with a file of the same name is another file.
    dir.write("other/kept.plist", "othr");
    // Both roots now get a file of equal name, size and modification time, which leaves the root
    // as the visible difference between them.
    backdate("other/kept.plist");
    // The last case of the table left a folder under this name, and a file can't be written over
    // it.
    fs::remove_all(dir.file("assets/kept.plist"));
    dir.write("assets/kept.plist", "mine");
    backdate("assets/kept.plist");
    EXPECT_EQ(bytesOf("kept.plist"), "mine");
    files->setAssetRoot(dir.file("other"));
    EXPECT_EQ(bytesOf("kept.plist"), "othr");
    files->setAssetRoot(root);
    EXPECT_EQ(bytesOf("kept.plist"), "mine");
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedAndWritesAreAtomicAndTraced) {
    const std::string data = dir.file("data/nested");
    // Neither "data" nor "nested" exists yet, so both levels have to be created. The path reads
    // back with a slash at its end, so file names can be appended directly.
    files->setWritablePath(data);
    EXPECT_EQ(files->getWritablePath(), data + "/");
    EXPECT_TRUE(fs::is_directory(data));

    Capture cap;
    ASSERT_TRUE(files->writeFileAtomically("Image_Save.png", {1, 2, 3}));
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x01\x02\x03");
    // One byte replaces three, so a write that failed to shorten the file would leave a visible
    // tail.
    ASSERT_TRUE(files->writeFileAtomically("Image_Save.png", {4}));
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x04");
    // One event for each of the two writes, with the name as the caller gave it and not the full
    // path.
    EXPECT_EQ(cap.trace, std::vector<std::string>(2, R"({"t":0.000,"ev":"file_written","path":"Image_Save.png"})"));
    // Without this the two successful writes above would trip the search for "file_written" at the
    // end.
    cap.trace.clear();
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);

    for (const char* bad : {"../escape.png", "/tmp/abs.png", "", "a/../../b"}) {
        EXPECT_FALSE(files->writeFileAtomically(bad, {1})) << bad;
    }
    // From data/nested the first bad name would land in data, so that is where a stray file would
    // appear.
    EXPECT_FALSE(fs::exists(dir.file("data/escape.png")));
    // Four refused names, one log line each.
    EXPECT_EQ(cap.logs.size(), 4u);
    for (const std::string& line : cap.trace) {
        EXPECT_EQ(line.find("file_written"), std::string::npos) << "a failure reported as written: " << line;
    }
}

TEST_F(FileUtilsTest, FailedWriteLeavesTheOldFileAndReportsFalse) {
    const std::string data = dir.file("data");
    files->setWritablePath(data);
    ASSERT_TRUE(files->writeFileAtomically("Image_Save.png", {7}));
    // A folder in the way of the rename target makes the write fail after the temp file.
    fs::create_directories(data + "/blocked.png/inside");
    // Starts after the good write, so the counts below belong to the blocked write alone.
    Capture cap;
    EXPECT_FALSE(files->writeFileAtomically("blocked.png", {1, 2}));
    EXPECT_EQ(cap.logs.size(), 1u);
    ASSERT_EQ(cap.trace.size(), 1u);
    EXPECT_NE(cap.trace[0].find(R"("ev":"log")"), std::string::npos) << "only the log line, no file_written";
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x07");
    std::vector<std::string> left;
    // The order of a directory listing is unspecified, so the names are sorted before they are
    // compared.
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Image_Save.png", "blocked.png"})) << "temporary file removed";
}

// The one rule for names that come from data files and callers: it must hold without the file
// system's help, for names written on any system.
TEST(PlainRelativeName, StaysInsideWhateverTheSlashes) {
    struct Case {
        const char* name;
        bool plain;
    };
    // Only a whole part equal to ".." disqualifies a name, so "..star.png" and "a/..b/c" pass.
    // Both slashes separate parts, and a name ending in either has an empty last part and is
    // refused.
    const Case cases[] = {
        {"star.png", true},          {"sub/star.png", true},     {"sub\\star.png", true},
        {"..star.png", true},        {"a/..b/c", true},          {"", false},
        {"/etc/passwd", false},      {"\\windows\\x", false},    {"../x.png", false},
        {"a/../../x.png", false},    {"a\\..\\..\\x", false},    {"..", false},
        {"sub/", false},             {"sub\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::isPlainRelativeName(c.name), c.plain) << '"' << c.name << '"';
    EXPECT_FALSE(eng::isPlainRelativeName(std::string("a\0b", 3)));
}

// Headless runs replace files without the fsyncs: still whole, still atomic, nothing left
// beside them, and a failure leaves the old file.
TEST_F(FileUtilsTest, WritesWithoutSyncingAreAsWholeAsWithIt) {
    const std::string data = dir.file("data");
    files->setWritablePath(data);
    ASSERT_TRUE(eng::syncToDisk()) << "on unless a run turns it off";
    eng::setSyncToDisk(false);
    // Results are stored and checked only after syncing is back on. The switch is shared by the
    // process, so leaving early through a failed ASSERT would change the tests that follow.
    const bool first = files->writeFileAtomically("store.plist", {1, 2, 3});
    const bool second = files->writeFileAtomically("store.plist", {4, 5});
    fs::create_directories(data + "/blocked.png/inside");
    const bool blocked = files->writeFileAtomically("blocked.png", {9});
    eng::setSyncToDisk(true);
    EXPECT_TRUE(first && second);
    EXPECT_FALSE(blocked);
    EXPECT_EQ(testing_support::readFile(data + "/store.plist"), "\x04\x05");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"blocked.png", "store.plist"}));
}
