// Asset lookup and the writable folder.
//
// Asset names are relative to the asset root (the placeholder pack, or --assets DIR). Names
// that try to leave the root (absolute paths, "..", symlinks pointing out) resolve to nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// A name relative to some folder that stays inside it without any help from the file system:
// not empty, not absolute, not a folder (no trailing slash), no ".." part and no NUL. Either
// slash separates parts, as names inside data files may come from any system.
bool isPlainRelativeName(const std::string& name);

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
    // The same through WriteBehind: `produce` makes the bytes (false: nothing to write) and the
    // write follows, both on its worker when it is on; then `done` runs on the game's thread
    // after the "file_written" line or the log line. Off, all of it happens before this returns.
    using Produce = std::function<bool(std::vector<uint8_t>& bytes)>;
    void writeFileAtomicallyBehind(const std::string& relName, Produce produce, std::function<void(bool)> done);

private:
    std::string assetRoot_;
    std::string writablePath_;
    // The asset root resolved once, and the names found inside it: every sound a frame plays
    // asks again, and resolving a path walks each of its folders. Only an absolute root is
    // kept (a relative one depends on the working folder); a kept name is trusted only while
    // it is still a plain file there.
    mutable std::string resolvedRootOf_;
    mutable std::string resolvedRoot_;
    mutable std::unordered_map<std::string, std::string> found_;
};

}  // namespace eng
