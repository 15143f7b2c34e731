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
#include "engine/services/device.h"
#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"

namespace {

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
    int id = 0;
    for (std::string code; codes >> code; ++id) EXPECT_EQ(languageIndexForCode(code), id) << code;
    EXPECT_EQ(id, 55);

    for (const InterfaceLanguage& l : kInterfaceLanguages) {
        EXPECT_EQ(languageIndexForCode(l.code), l.languageId) << l.code;
    }
}

// A pack with one full key and one whose array stops short of German.
class LocalizedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("wardlebee-lang-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        std::ofstream out(dir_ / "MultiLanguage.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>PLAY</key><array>";
        for (int i = 0; i < 55; ++i) out << "<string>play-" << i << "</string>";
        out << "</array>\n<key>SHORT</key><array><string>a</string><string>b</string></array>\n</dict></plist>\n";
        out.close();
        previousRoot_ = eng::FileUtils::getInstance()->getAssetRoot();
        eng::FileUtils::getInstance()->setAssetRoot(dir_.string());
        loadMultiLanguageDictionary();
        eng::SettingsStore::getInstance()->clear();
        eng::Device::setLanguageCode("de");
        eng::setLogSink([this](eng::LogKind, const std::string& text) { logs_.push_back(text); });
    }
    void TearDown() override {
        eng::setLogSink({});
        eng::Device::setLanguageCode("");
        eng::SettingsStore::getInstance()->clear();
        eng::FileUtils::getInstance()->setAssetRoot(previousRoot_);
        std::filesystem::remove_all(dir_);
        LanguageID = 10;
    }

    std::filesystem::path dir_;
    std::string previousRoot_;
    std::vector<std::string> logs_;
};

TEST_F(LocalizedTextTest, LooksUpTheCurrentLanguageAtEachCall) {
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
        EXPECT_EQ(OrvikMultiLanguageString("PLAY"), "play-" + std::to_string(id));
    }
    EXPECT_TRUE(logs_.empty());
}

TEST_F(LocalizedTextTest, MissingTextsGiveTheKeyBackWithOneLogLine) {
    struct Case {
        std::string key;
    } cases[] = {{"NOT THERE"}, {"SHORT"}};
    for (const Case& c : cases) {
        logs_.clear();
        const char* text = nullptr;
        {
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
    for (int id : {-1, 55, 100000}) {
        eng::SettingsStore::getInstance()->setIntegerForKey(kKeyMyMultiLanguageID, id);
        EXPECT_STREQ(OrvikMultiLanguageString("PLAY"), "PLAY") << id;
    }
}

}  // namespace
