#include "engine/services/device.h"

#include <cstdlib>

namespace eng {
namespace {

std::string& languageOverride() {
    static std::string code;
    return code;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void Device::setLanguageCode(const std::string& code) { languageOverride() = code; }

std::string Device::languageFromLocale(const std::string& locale) {
    // "ll", "ll_CC", "ll_CC.charset", "ll@modifier"; "C" and "POSIX" name no language.
    if (locale.size() < 2 || !isAsciiLetter(locale[0]) || !isAsciiLetter(locale[1])) return {};
    if (locale.size() > 2 && isAsciiLetter(locale[2])) {
        // Three-letter codes and words such as "POSIX" are not two-letter codes.
        return {};
    }
    std::string code = locale.substr(0, 2);
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
}

std::string Device::getLanguageCode() {
    if (!languageOverride().empty()) return languageOverride();
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string code = languageFromLocale(v);
            return code.empty() ? "en" : code;
        }
    }
    return "en";
}

}  // namespace eng
