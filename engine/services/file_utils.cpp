#include "engine/services/file_utils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/services/atomic_file.h"
#include "engine/services/write_behind.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

// True when `p` is `root` or lies below it; both must be canonical.
bool isInside(const fs::path& root, const fs::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

std::string defaultWritablePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::string(xdg) + "/wardlebee";
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::string(home) + "/.local/share/wardlebee";
    }
    return "wardlebee-data";
}

}  // namespace

bool isPlainRelativeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name.front() == '/' || name.front() == '\\' || name.back() == '/' || name.back() == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetRoot(const std::string& dir) { assetRoot_ = dir; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (fs::path(name).is_absolute()) return {};

    std::error_code ec;
    const bool absoluteRoot = fs::path(assetRoot_).is_absolute();
    fs::path root;
    if (absoluteRoot && assetRoot_ == resolvedRootOf_) {
        root = resolvedRoot_;
    } else {
        root = fs::weakly_canonical(assetRoot_.empty() ? fs::path(".") : fs::path(assetRoot_), ec);
        if (ec) return {};
        if (absoluteRoot) {
            resolvedRootOf_ = assetRoot_;
            resolvedRoot_ = root.string();
            found_.clear();
        }
    }
    // Only plain names are kept: a folder on the way could later turn into a link. A kept
    // name that is no longer a plain file (gone, or now a link) is resolved afresh.
    const bool keep = absoluteRoot && name.find_first_of("/\\") == std::string::npos;
    if (keep) {
        if (auto it = found_.find(name); it != found_.end()) {
            if (fs::symlink_status(it->second, ec).type() == fs::file_type::regular) return it->second;
            found_.erase(it);
        }
    }
    // weakly_canonical follows every symlink that exists, so a link pointing out of the root
    // shows up here as a path outside it.
    fs::path full = fs::weakly_canonical(root / name, ec);
    if (ec || !isInside(root, full)) return {};
    if (!fs::is_regular_file(full, ec)) return {};
    if (keep) found_[name] = full.string();
    return full.string();
}

bool FileUtils::getBytes(const std::string& name, std::vector<uint8_t>& out, size_t maxBytes) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (!getBytes(name, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

void FileUtils::setWritablePath(const std::string& dir) { writablePath_ = dir; }

std::string FileUtils::getWritablePath() const {
    std::string dir = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) log("cannot create the data folder %s: %s", dir.c_str(), ec.message().c_str());
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool FileUtils::writeFileAtomically(const std::string& relName, const std::vector<uint8_t>& bytes) {
    if (!isPlainRelativeName(relName)) {
        log("not writing \"%s\": names must stay inside the data folder", relName.c_str());
        return false;
    }
    const std::string path = getWritablePath() + relName;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string error;
    if (!replaceFileAtomically(path, bytes.data(), bytes.size(), error)) {
        log("cannot write %s: %s", path.c_str(), error.c_str());
        return false;
    }
    trace::emit("file_written", {{"path", relName}});
    return true;
}

void FileUtils::writeFileAtomicallyBehind(const std::string& relName, Produce produce, std::function<void(bool)> done) {
    if (!isPlainRelativeName(relName)) {
        log("not writing \"%s\": names must stay inside the data folder", relName.c_str());
        if (done) done(false);
        return;
    }
    struct Outcome {
        bool produced = false;
        std::string error;
    };
    auto outcome = std::make_shared<Outcome>();
    const std::string path = getWritablePath() + relName;
    WriteBehind::getInstance()->post(
        [path, produce = std::move(produce), outcome] {
            std::vector<uint8_t> bytes;
            outcome->produced = !produce || produce(bytes);
            if (!outcome->produced) return false;
            std::error_code ec;
            fs::create_directories(fs::path(path).parent_path(), ec);
            return replaceFileAtomically(path, bytes.data(), bytes.size(), outcome->error);
        },
        [relName, path, outcome, done = std::move(done)](bool ok) {
            if (ok) trace::emit("file_written", {{"path", relName}});
            else if (outcome->produced) log("cannot write %s: %s", path.c_str(), outcome->error.c_str());
            if (done) done(ok);
        });
}

}  // namespace eng
