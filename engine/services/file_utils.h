// Asset lookup and the writable folder.
//
// Asset names are relative to the asset root (the placeholder pack, or --assets DIR). Names
// that try to leave the root (absolute paths, "..", symlinks pointing out) resolve to nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return assetRoot_; }
    // Absolute path of an asset inside the root, or empty when missing or outside the root.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Whole file; false when missing, unreadable or larger than maxBytes.
    bool getBytes(const std::string& name, std::vector<uint8_t>& out,
                  size_t maxBytes = size_t{256} << 20) const;
    // Empty when missing.
    std::string getStringFromFile(const std::string& name) const;

    // The writable folder (settings store, "Image_Save.png"); created on demand.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;  // with a trailing '/'
    // Writes data-folder file `relName` via temporary file, fsync and rename; emits
    // "file_written" on success. False (and the old file untouched) on failure.
    bool writeFileAtomically(const std::string& relName, const std::vector<uint8_t>& bytes);

private:
    std::string assetRoot_;
    std::string writablePath_;
};

}  // namespace eng
