/*
 * Encodes a picture to PNG in memory before touching the disk, so a failed encoding leaves the
 * file system alone.
 */
#include "engine/render/image.h"

#include <cstdio>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/sprites/texture.h"

namespace eng {

bool savePngFile(const Image& image, const std::string& path, bool withAlpha) {
    std::vector<uint8_t> png;
    // The encoder gets a bare pointer, so the buffer must match the size exactly: 2x3 needs 24
    // bytes.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4 ||
        !encodePng(image.rgba.data(), image.width, image.height, withAlpha, png)) {
        log("screenshot: cannot encode a %dx%d picture for %s", image.width, image.height, path.c_str());
        return false;
    }
    // Written beside the target and renamed over it, so a reader never sees half a file.
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    if (f && std::fclose(f) != 0) ok = false;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        log("screenshot: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
