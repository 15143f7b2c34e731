// The interface language: the language-code table, the device and stored language, and the
// localized texts of "MultiLanguage.plist".
#pragma once

#include <array>
#include <string>
#include <string_view>

// A language's index is its position in this table; codes are lower case.
inline constexpr std::array<std::string_view, 55> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

inline constexpr int kEnglishLanguageId = 13;

// The eleven languages the chooser offers, indexed by chooser button.
struct InterfaceLanguage {
    int languageId;
    const char* code;
    const char* titlePicture;
};
inline constexpr std::array<InterfaceLanguage, 11> kInterfaceLanguages = {{
    {54, "zh", "Chinese(Simplified).png"},
    {19, "fr", "French.png"},
    {10, "de", "German.png"},
    {15, "es", "Spanish.png"},
    {41, "ru", "Russian.png"},
    {29, "ko", "Korean.png"},
    {26, "ja", "Japanese.png"},
    {34, "nl", "Dutch.png"},
    {2, "ar", "Arabic.png"},
    {21, "hi", "Hindi.png"},
    {13, "en", "English.png"},
}};

// Settings-store keys written by the language chooser.
inline constexpr const char* kKeyIsLocalAppLanguage = "IsLocalAppLanguage";
inline constexpr const char* kKeyMyMultiLanguageID = "MyMultiLanguageID";

// The title screen's picture for a language: its row's picture, "English.png" for any
// language the chooser does not offer (Portuguese, 38, included).
const char* titlePictureFor(int languageId);

// The language of chooser button `button` (0 to 10); -1 for any other number.
int languageIdForChooserButton(int button);

// The child's choice, for every later start: "IsLocalAppLanguage" true, then
// "MyMultiLanguageID", each flushed at once so that a crash right after keeps it.
void storeChosenLanguage(int languageId);

// Index of `code` in the table; exact, case-sensitive comparison; English when absent.
int languageIndexForCode(std::string_view code);

// The device language (the engine's two-letter code) as a table index.
int deviceLanguageIndex();

// The stored choice when the child has made one, else the device language.
int currentLanguageId();

// Loads the localized-text dictionary (launch). Texts handed out earlier stay valid until
// the next load; the game loads once per process.
void loadMultiLanguageDictionary(const std::string& assetName = "MultiLanguage.plist");

// The text of `key` in the current language (re-derives LanguageID first, so a new choice
// takes effect at once). A key the dictionary lacks, or an array without an entry for the
// language, gives back the key itself, with one log line. The pointer stays valid for the
// life of the process.
const char* OrvikMultiLanguageString(std::string key);
