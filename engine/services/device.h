// What the game asks about the device besides the frame size (which the Director owns):
// the language code the host reports.
#pragma once

#include <string>

namespace eng {

class Device {
public:
    // The code as given (--lang CODE). Empty: forget it and read the system locale again.
    static void setLanguageCode(const std::string& code);
    // The code set above; else the two letters of the system locale (LC_ALL, LC_MESSAGES,
    // LANG, the first one set), lower-cased; "en" when the locale names no language ("C").
    static std::string getLanguageCode();
    // The rule above for given locale text ("de_DE.UTF-8" -> "de"); empty when none.
    static std::string languageFromLocale(const std::string& locale);
};

}  // namespace eng
