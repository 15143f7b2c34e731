#include "engine/services/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    void SetUp() override {
        files = FileUtils::getInstance();
        oldRoot = files->getAssetRoot();
        dir.write("secret.txt", "outside");
        dir.write("assets/sub/inner.txt", "inner");
        root = dir.file("assets");
        files->setAssetRoot(root);
    }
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
    for (const char* name : names) {
        if (std::string(name).find('/') == std::string::npos) dir.write(std::string("assets/") + name, "x");
        std::string full = files->fullPathForFilename(name);
        EXPECT_FALSE(full.empty()) << name;
        EXPECT_EQ(full.rfind(fs::weakly_canonical(root).string() + "/", 0), 0u) << full;
        EXPECT_TRUE(files->isFileExist(name)) << name;
    }
    EXPECT_EQ(files->getStringFromFile("Tom & Jerry's (big) plate.png"), "x");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(files->getBytes("sub/inner.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inner");
    EXPECT_FALSE(files->getBytes("sub/inner.txt", bytes, 3)) << "larger than the limit";
}

TEST_F(FileUtilsTest, NothingOutsideTheRootOrMissingResolves) {
    fs::create_symlink(dir.file("secret.txt"), dir.file("assets/link_to_secret.txt"));
    fs::create_directory_symlink(dir.path(), dir.file("assets/link_up"));
    fs::create_symlink("sub/inner.txt", dir.file("assets/link_inside.txt"));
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
    EXPECT_EQ(files->fullPathForFilename(dir.file("secret.txt")), "") << "absolute path";
    EXPECT_EQ(files->fullPathForFilename(std::string("sub/inner.txt\0x", 15)), "") << "embedded NUL";
    EXPECT_FALSE(files->fullPathForFilename("link_inside.txt").empty()) << "a link that stays inside is fine";
}

// Names are remembered once found, but a remembered name counts only while it is still a
// plain file of the same root: removed, turned into a link out of the root, or asked of another
// root, it is looked up afresh.
TEST_F(FileUtilsTest, AFoundNameIsTrustedOnlyWhileItIsStillAPlainFileOfThatRoot) {
    dir.write("assets/a.png", "a");
    const std::string inRoot = fs::canonical(dir.file("assets/a.png")).string();
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);

    fs::remove(dir.file("assets/a.png"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), "");
    EXPECT_FALSE(files->isFileExist("a.png"));

    fs::create_symlink(dir.file("secret.txt"), dir.file("assets/a.png"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), "");
    fs::remove(dir.file("assets/a.png"));
    dir.write("assets/a.png", "again");
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);

    dir.write("other/a.png", "other");
    files->setAssetRoot(dir.file("other"));
    EXPECT_EQ(files->fullPathForFilename("a.png"), fs::canonical(dir.file("other/a.png")).string());
    EXPECT_EQ(files->fullPathForFilename("sub/inner.txt"), "");
    files->setAssetRoot(root);
    EXPECT_EQ(files->fullPathForFilename("a.png"), inRoot);
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedAndWritesAreAtomicAndTraced) {
    const std::string data = dir.file("data/nested");
    files->setWritablePath(data);
    EXPECT_EQ(files->getWritablePath(), data + "/");
    EXPECT_TRUE(fs::is_directory(data));

    Capture cap;
    ASSERT_TRUE(files->writeFileAtomically("Image_Save.png", {1, 2, 3}));
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x01\x02\x03");
    ASSERT_TRUE(files->writeFileAtomically("Image_Save.png", {4}));
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x04");
    EXPECT_EQ(cap.trace, std::vector<std::string>(2, R"({"t":0.000,"ev":"file_written","path":"Image_Save.png"})"));
    cap.trace.clear();
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);

    for (const char* bad : {"../escape.png", "/tmp/abs.png", "", "a/../../b"}) {
        EXPECT_FALSE(files->writeFileAtomically(bad, {1})) << bad;
    }
    EXPECT_FALSE(fs::exists(dir.file("data/escape.png")));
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
    Capture cap;
    EXPECT_FALSE(files->writeFileAtomically("blocked.png", {1, 2}));
    EXPECT_EQ(cap.logs.size(), 1u);
    ASSERT_EQ(cap.trace.size(), 1u);
    EXPECT_NE(cap.trace[0].find(R"("ev":"log")"), std::string::npos) << "only the log line, no file_written";
    EXPECT_EQ(testing_support::readFile(data + "/Image_Save.png"), "\x07");
    std::vector<std::string> left;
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
