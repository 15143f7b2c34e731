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

struct stat;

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
    // What one lstat or fstat says of a plain file: enough to tell that it was replaced or
    // written to since.
    struct Stamp {
        uint64_t dev = 0, ino = 0;
        int64_t size = -1;
        int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    // fullPathForFilename; `stamp` (when given) is set when the file was seen directly as a
    // plain file, else left with size -1.
    std::string lookUp(const std::string& name, Stamp* stamp) const;
    static Stamp stampOf(const struct stat& st);

    std::string assetRoot_;
    std::string writablePath_;
    // The asset root resolved once: every sound a frame plays asks again, and resolving a
    // path walks each of its folders. Only an absolute root is kept (a relative one depends on
    // the working folder). When the resolved root is an existing folder with no link on the
    // way, a plain name (no folder part) is looked up with one lstat of root/name: a plain
    // file there is the answer as it stands, nothing there is no answer, and only a link
    // takes the walk that shows where it points.
    mutable std::string resolvedRootOf_;
    mutable std::string resolvedRoot_;
    mutable bool quickRoot_ = false;
    // Small files read again (a burst's property list at every burst): their bytes while the
    // file keeps the stamp it had when read. Kept only when the file had been written long
    // before the reading, since file times tick coarsely: a second write in the same tick as
    // the first would not show in the stamp.
    struct Kept {
        Stamp stamp;
        std::vector<uint8_t> bytes;
    };
    mutable std::unordered_map<std::string, Kept> kept_;
    mutable size_t keptBytes_ = 0;
};

}  // namespace eng
