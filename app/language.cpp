/*
 * Decides the interface language and looks up texts in it. A stored choice wins over the device
 * language. The dictionary maps each key to a list of texts indexed by language id, and must be
 * loaded before a lookup can find anything.
 */
#include "app/language.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/globals.h"
#include "engine/base/log.h"
#include "engine/services/device.h"
#include "engine/services/settings_store.h"
#include "engine/services/value.h"

namespace {

using Dictionary = std::unordered_map<std::string, std::vector<std::string>>;

Dictionary& dictionary() {
    static Dictionary d;
    return d;
}

// Keys handed back in place of missing texts; a node-based set keeps their addresses fixed.
std::unordered_set<std::string>& fallbackTexts() {
    static std::unordered_set<std::string> s;
    return s;
}

}  // namespace

const char* titlePictureFor(int languageId) {
    for (const InterfaceLanguage& l : kInterfaceLanguages) {
        if (l.languageId == languageId) return l.titlePicture;
    }
    return "English.png";
}

int languageIdForChooserButton(int button) {
    // Negatives are rejected before the cast, which would turn them into huge indexes.
    if (button < 0 || static_cast<size_t>(button) >= kInterfaceLanguages.size()) return -1;
    return kInterfaceLanguages[static_cast<size_t>(button)].languageId;
}

void storeChosenLanguage(int languageId) {
    auto* store = eng::SettingsStore::getInstance();
    // Without this flag currentLanguageId ignores the stored id and follows the device.
    store->setBoolForKey(kKeyIsLocalAppLanguage, true);
    store->flush();
    store->setIntegerForKey(kKeyMyMultiLanguageID, languageId);
    store->flush();
}

int languageIndexForCode(std::string_view code) {
    for (size_t i = 0; i < kLanguageCodes.size(); ++i) {
        if (kLanguageCodes[i] == code) return static_cast<int>(i);
    }
    return kEnglishLanguageId;
}

int deviceLanguageIndex() { return languageIndexForCode(eng::Device::getLanguageCode()); }

int currentLanguageId() {
    auto* store = eng::SettingsStore::getInstance();
    if (store->getBoolForKey(kKeyIsLocalAppLanguage)) {
        return store->getIntegerForKey(kKeyMyMultiLanguageID);
    }
    return deviceLanguageIndex();
}

void loadMultiLanguageDictionary(const std::string& assetName) {
    Dictionary loaded;
    for (const auto& [key, value] : eng::getValueMapFromFile(assetName)) {
        std::vector<std::string>& texts = loaded[key];
        for (const eng::Value& v : value.asValueVector()) texts.push_back(v.asString());
    }
    // Replaces the whole dictionary, so keys of an earlier load vanish and pointers into its texts
    // become invalid.
    dictionary() = std::move(loaded);
}

const char* OrvikMultiLanguageString(std::string key) {
    // Refreshes the global on each lookup, so a newly stored choice takes effect without a
    // restart.
    LanguageID = currentLanguageId();
    const Dictionary& d = dictionary();
    auto it = d.find(key);
    // A list too short for the language counts as missing: with 5 texts, id 4 is found and id 5
    // falls back to the key.
    if (it != d.end() && LanguageID >= 0 && static_cast<size_t>(LanguageID) < it->second.size()) {
        return it->second[static_cast<size_t>(LanguageID)].c_str();
    }
    eng::log("No text for \"%s\" in language %d", key.c_str(), LanguageID);
    // A repeated key yields the entry already stored, so each missing key is kept once and its
    // pointer stays valid.
    return fallbackTexts().insert(std::move(key)).first->c_str();
}
