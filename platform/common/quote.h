// A value from the command line or a script, quoted for an error line: control characters and
// newlines escaped and long values cut, so one error stays one line and a script cannot send
// terminal sequences through it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxQuotedChars = 120;

inline std::string quotedForError(std::string_view value) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "'";
    size_t shown = 0;
    for (char ch : value) {
        if (shown == kMaxQuotedChars) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else out += ch;
        ++shown;
    }
    return out + "'";
}

}  // namespace platform
