// Base64 text to bytes, as property lists carry binary data (a <data> element, a particle
// file's embedded picture). White space is skipped; '=' padding may end the text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

enum class Base64Result { Ok, BadCharacter, Truncated };

// Clears `out` first. On anything but Ok, `out` holds what was decoded before the problem.
Base64Result decodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace eng
