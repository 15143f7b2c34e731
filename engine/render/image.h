// A picture in memory as the renderers hand it out: RGBA8, straight alpha, rows top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y), y down; no bounds check beyond an assertion in debug builds.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes `image` as PNG to a path of the caller's choosing (screenshots). Without alpha the
// picture is flattened as it stands (colour kept, alpha dropped). False, with one log line,
// when it cannot be encoded or written; a half-written file is never left under `path`.
bool savePngFile(const Image& image, const std::string& path, bool withAlpha = false);

}  // namespace eng
