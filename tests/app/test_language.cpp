/*
 * A language id is the position of its code in one table, and the tests follow that id from its
 * choice to the text or picture shown. The stored choice wins when its flag is set; otherwise the
 * device's code is looked up, with English, 13, for unknown codes. The id then indexes the array
 * of texts under a key, or picks a title picture. The store, device code, asset root and log sink
 * are shared by the process, so the tests that change them restore or clear them at the end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/language.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/services/device.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"

namespace {

// One row of the choice between stored and device language. A negative storedId means that the key
// is left out of the store altogether.
struct LanguageCase {
    const char* what;
    bool chosen;        // "IsLocalAppLanguage"
    int storedId;       // "MyMultiLanguageID"
    const char* device;
    int expected;
};

// The case's words in test listings, not its raw bytes (which hold addresses).
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.what; }

class LanguageTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    // Cleared before as well as after, so a choice left by another test cannot decide this one.
    void SetUp() override { eng::SettingsStore::getInstance()->clear(); }
    void TearDown() override {
        eng::SettingsStore::getInstance()->clear();
        eng::Device::setLanguageCode("");
    }
};

TEST_P(LanguageTest, CurrentLanguageFollowsStoredChoiceElseDevice) {
    const LanguageCase& c = GetParam();
    auto* store = eng::SettingsStore::getInstance();
    store->setBoolForKey(kKeyIsLocalAppLanguage, c.chosen);
    // Leaving the key absent imitates a first run, which is not the same as a stored -1.
    if (c.storedId >= 0) store->setIntegerForKey(kKeyMyMultiLanguageID, c.storedId);
    eng::Device::setLanguageCode(c.device);
    EXPECT_EQ(currentLanguageId(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageTest,
    ::testing::Values(
        LanguageCase{"first run on a German device", false, -1, "de", 10},
        LanguageCase{"a stored French choice beats the device", true, 19, "de", 19},
        LanguageCase{"a stored id without the chosen flag is ignored", false, 19, "de", 10},
        LanguageCase{"Portuguese is in the table, though not offered", false, -1, "pt", 38},
        LanguageCase{"Croatian", false, -1, "hr", 22},
        LanguageCase{"Latvian", false, -1, "lv", 31},
        LanguageCase{"Thai", false, -1, "th", 49},
        LanguageCase{"the first code of the table", false, -1, "ad", 0},
        LanguageCase{"the last code of the table", false, -1, "zh", 54},
        LanguageCase{"upper case is not found", false, -1, "EN", 13},
        LanguageCase{"an unknown code gives English", false, -1, "xx", 13},
        LanguageCase{"a longer tag is not a code", false, -1, "de-DE", 13}));

TEST(LanguageTable, InterfaceLanguagesPointAtTheirCodes) {
    // The whole code table, in its order: a language id is the position of its code.
    const char* kCodes =
        "ad af ar be bg bn bs ca cs da de el em en eo es et fa fi fr he hi hr hu id it ja ka "
        "kn ko lt lv mk mr nl no pa pl pt px ro ru sk sl sq sr sv ta te th tr uk ur vi zh";
    std::istringstream codes(kCodes);
    // Counts along with the codes: "ad" is 0, "de" is 10, "en" is 13, "fr" is 19. Stored ids
    // depend on these positions, so inserting or moving a code would change the language of
    // existing choices.
    int id = 0;
    for (std::string code; codes >> code; ++id) EXPECT_EQ(languageIndexForCode(code), id) << code;
    // Guards the length of the list itself: 55 codes give the ids 0 to 54.
    EXPECT_EQ(id, 55);

    // The interface table keeps an id beside each code, and the two could drift apart. This ties
    // every id back to the code table.
    for (const InterfaceLanguage& l : kInterfaceLanguages) {
        EXPECT_EQ(languageIndexForCode(l.code), l.languageId) << l.code;
    }
}

// The title picture by language, and the chooser's buttons: the one table, English for
// everything else (Portuguese, 38, is in the code table but not offered).
TEST(LanguageTable, TitlePicturesAndChooserButtons) {
    // Buttons have an order of their own, unrelated to the ids: button 0 is 54 and button 10 is
    // 13. Each row checks the step from button to id and then from id to picture.
    const struct {
        int button;
        int id;
        const char* picture;
    } rows[] = {
        {0, 54, "Chinese(Simplified).png"}, {1, 19, "French.png"}, {2, 10, "German.png"},
        {3, 15, "Spanish.png"}, {4, 41, "Russian.png"}, {5, 29, "Korean.png"},
        {6, 26, "Japanese.png"}, {7, 34, "Dutch.png"}, {8, 2, "Arabic.png"},
        {9, 21, "Hindi.png"}, {10, 13, "English.png"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(languageIdForChooserButton(r.button), r.id) << r.button;
        EXPECT_STREQ(titlePictureFor(r.id), r.picture) << r.id;
    }
    // Covers ids of languages without a picture of their own as well as numbers outside the table,
    // such as 55 and -1.
    for (int other : {38, 0, 1, 3, 12, 14, 53, 55, -1, 1000}) EXPECT_STREQ(titlePictureFor(other), "English.png") << other;
    // The buttons run from 0 to 10, so 11 is the first one past the end. The answer is -1, which
    // is no language id.
    for (int outside : {-1, 11, 1000}) EXPECT_EQ(languageIdForChooserButton(outside), -1) << outside;
}

TEST(LanguageTable, AStoredChoiceIsWrittenKeyByKeyEachFlushed) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("wardlebee-lang-store-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto* store = eng::SettingsStore::getInstance();
    store->open((dir / "store").string());
    store->clear();
    std::vector<std::string> lines;
    // The writer refers to the local `lines`, so it has to be removed before that vector goes out
    // of scope.
    eng::trace::setWriter([&lines](const std::string& line) { lines.push_back(line); });
    storeChosenLanguage(19);
    eng::trace::setWriter({});
    // The flag and the id are each followed by a flush, the flag first.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(R"("key":"IsLocalAppLanguage","value":true)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("ev":"flush")"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("key":"MyMultiLanguageID","value":19)"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(R"("ev":"flush")"), std::string::npos) << lines[3];
    // A later start (the store read back from its file) on a German device keeps it.
    store->clear();
    store->open((dir / "store").string());
    eng::Device::setLanguageCode("de");
    EXPECT_EQ(currentLanguageId(), 19);
    eng::Device::setLanguageCode("");
    store->clear();
    // Moves the store off the temporary path before the folder is deleted.
    store->open("");
    fs::remove_all(dir);
}

// A pack with one full key and one whose array stops short of German.
class LocalizedTextTest : public ::testing::Test {
protected:
    // Order matters here: the pack is written and closed, then the asset root is set, and then the
    // dictionary is loaded from it. The sink comes last, so logs_ holds nothing from the setup.
    void SetUp() override {
        // The test's name is part of the folder as well, so tests of this fixture do not share a
        // pack.
        dir_ = std::filesystem::temp_directory_path() /
               ("wardlebee-lang-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        std::ofstream out(dir_ / "MultiLanguage.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>PLAY</key><array>";
        // Each text carries its own index, so a lookup that is off by one shows up in the result.
        for (int i = 0; i < 55; ++i) out << "<string>play-" << i << "</string>";
        out << "</array>\n<key>SHORT</key><array><string>a</string><string>b</string></array>\n</dict></plist>\n";
        // Closing writes out what the stream still buffers; loading before that could see a
        // cut-off file.
        out.close();
        previousRoot_ = eng::FileUtils::getInstance()->getAssetRoot();
        eng::FileUtils::getInstance()->setAssetRoot(dir_.string());
        loadMultiLanguageDictionary();
        eng::SettingsStore::getInstance()->clear();
        eng::Device::setLanguageCode("de");
        eng::setLogSink([this](eng::LogKind, const std::string& text) { logs_.push_back(text); });
    }
    void TearDown() override {
        // The sink holds `this`, so it must be gone before the fixture is destroyed.
        eng::setLogSink({});
        eng::Device::setLanguageCode("");
        eng::SettingsStore::getInstance()->clear();
        eng::FileUtils::getInstance()->setAssetRoot(previousRoot_);
        std::filesystem::remove_all(dir_);
        // Each lookup writes this global, so it goes back to 10 for the tests that follow.
        LanguageID = 10;
    }

    std::filesystem::path dir_;
    std::string previousRoot_;
    std::vector<std::string> logs_;
};

TEST_F(LocalizedTextTest, LooksUpTheCurrentLanguageAtEachCall) {
    // No choice is stored, so the device's "de" decides: id 10, and with it the eleventh text of
    // the array.
    EXPECT_STREQ(OrvikMultiLanguageString("PLAY"), "play-10");
    EXPECT_EQ(LanguageID, 10);
    // A choice stored by the chooser takes effect at the next lookup.
    eng::SettingsStore::getInstance()->setBoolForKey(kKeyIsLocalAppLanguage, true);
    eng::SettingsStore::getInstance()->setIntegerForKey(kKeyMyMultiLanguageID, 19);
    EXPECT_STREQ(OrvikMultiLanguageString("PLAY"), "play-19");
    EXPECT_EQ(LanguageID, 19);
    // The first and the last language of the table have their texts too.
    for (int id : {0, 54}) {
        eng::SettingsStore::getInstance()->setIntegerForKey(kKeyMyMultiLanguageID, id);
        // One side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(OrvikMultiLanguageString("PLAY"), "play-" + std::to_string(id));
    }
    EXPECT_TRUE(logs_.empty());
}

TEST_F(LocalizedTextTest, MissingTextsGiveTheKeyBackWithOneLogLine) {
    struct Case {
        // The first key is absent. The second exists but holds two texts, indices 0 and 1, while
        // German asks for index 10.
        std::string key;
    } cases[] = {{"NOT THERE"}, {"SHORT"}};
    for (const Case& c : cases) {
        logs_.clear();
        const char* text = nullptr;
        {
            // The returned pointer must therefore not point into the caller's string; the fallback
            // text needs storage that outlives the call.
            std::string key = c.key;  // the caller's copy dies before the text is read
            text = OrvikMultiLanguageString(key);
        }
        EXPECT_STREQ(text, c.key.c_str());
        ASSERT_EQ(logs_.size(), 1u) << c.key;
        EXPECT_NE(logs_[0].find(c.key), std::string::npos);
    }
}

TEST_F(LocalizedTextTest, StoredIdOutsideTheTableDoesNotReadOutOfBounds) {
    eng::SettingsStore::getInstance()->setBoolForKey(kKeyIsLocalAppLanguage, true);
    // Both sides of the range are tried, 55 being the first id past the end. Such an id is not
    // replaced by English: the lookup gives the key back, as for a missing text.
    for (int id : {-1, 55, 100000}) {
        eng::SettingsStore::getInstance()->setIntegerForKey(kKeyMyMultiLanguageID, id);
        EXPECT_STREQ(OrvikMultiLanguageString("PLAY"), "PLAY") << id;
    }
}

}  // namespace
