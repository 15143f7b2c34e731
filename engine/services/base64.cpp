/*
 * Decodes in one pass, shifting six bits per digit into an accumulator and emitting a byte
 * whenever eight are waiting.
 */
#include "engine/services/base64.h"

namespace eng {
namespace {

int digitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

Base64Result decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int d = digitValue(c);
        // A stray character, or data after the padding.
        if (d < 0 || padding) return Base64Result::BadCharacter;
        // Old bits fall off the top of the unsigned accumulator harmlessly: at most the low 12 are
        // still unread.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
        }
    }
    // Leftover bits cycle through 6, 4, 2, 0, so 6 means a lone last digit, too little for a byte;
    // "QUI=" ends with 2 and gives "AB".
    return bits >= 6 ? Base64Result::Truncated : Base64Result::Ok;
}

}  // namespace eng
