#include "engine/services/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

// The path walk: `name` below `root` (resolved), every link on the way followed.
std::string walk(const fs::path& root, const std::string& name) {
    std::error_code ec;
    // weakly_canonical follows every symlink that exists, so a link pointing out of the root
    // shows up here as a path outside it.
    fs::path full = fs::weakly_canonical(root / name, ec);
    if (ec || !isInside(root, full)) return {};
    if (!fs::is_regular_file(full, ec)) return {};
    return full.string();
}

// Files up to this size are kept once read, up to this much in all.
constexpr size_t kKeptFileLimit = size_t{64} << 10;
constexpr size_t kKeptBytesLimit = size_t{2} << 20;

// How long ago a file must have been last written for its stamp to prove it unchanged later:
// file times tick coarsely, so a write in the same tick as the one before it leaves the same
// time; a write now, long after the last, always shows.
constexpr int64_t kSettledSeconds = 2;

bool writtenLongAgo(const struct stat& st) {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    return static_cast<int64_t>(st.st_mtim.tv_sec) < static_cast<int64_t>(now.tv_sec) - kSettledSeconds;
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

FileUtils::Stamp FileUtils::stampOf(const struct stat& st) {
    Stamp s;
    s.dev = static_cast<uint64_t>(st.st_dev);
    s.ino = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<int64_t>(st.st_size);
    s.mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    s.ctimeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    s.ctimeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return s;
}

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

std::string FileUtils::fullPathForFilename(const std::string& name) const { return lookUp(name, nullptr); }

std::string FileUtils::lookUp(const std::string& name, Stamp* stamp) const {
    // POSIX: a path is absolute exactly when it starts with a slash.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return {};

    std::error_code ec;
    const bool absoluteRoot = !assetRoot_.empty() && assetRoot_.front() == '/';
    if (!absoluteRoot || assetRoot_ != resolvedRootOf_) {
        fs::path resolved = fs::weakly_canonical(assetRoot_.empty() ? fs::path(".") : fs::path(assetRoot_), ec);
        if (ec) return {};
        if (!absoluteRoot) return walk(resolved, name);
        resolvedRootOf_ = assetRoot_;
        resolvedRoot_ = resolved.string();
        // weakly_canonical of an existing folder is its canonical form: no link, no "."
        // or "..", so root/name names the file itself whenever that is a plain file.
        std::error_code dirEc;
        quickRoot_ = fs::is_directory(resolved, dirEc) && !resolvedRoot_.empty() && resolvedRoot_.back() != '/' &&
                     fs::canonical(resolved, dirEc).string() == resolvedRoot_;
    }
    if (quickRoot_ && name.find_first_of("/\\") == std::string::npos) {
        std::string full;
        full.reserve(resolvedRoot_.size() + 1 + name.size());
        full += resolvedRoot_;
        full += '/';
        full += name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) {
                if (stamp) *stamp = stampOf(st);
                return full;
            }
            if (!S_ISLNK(st.st_mode)) return {};  // a folder ("." and ".." too), a device
        } else if (errno == ENOENT) {
            return {};
        }
        // A link (it may point out of the root) or an odd error: the walk decides.
    }
    return walk(fs::path(resolvedRoot_), name);
}

bool FileUtils::getBytes(const std::string& name, std::vector<uint8_t>& out, size_t maxBytes) const {
    out.clear();
    Stamp seen;
    const std::string path = lookUp(name, &seen);
    if (path.empty()) return false;
    if (auto it = kept_.find(path); it != kept_.end()) {
        if (seen.size >= 0 && it->second.stamp == seen) {
            if (it->second.bytes.size() > maxBytes) return false;
            out = it->second.bytes;
            return true;
        }
        keptBytes_ -= it->second.bytes.size();
        kept_.erase(it);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size()) {
        out.clear();
        return false;
    }
    if (S_ISREG(st.st_mode) && out.size() <= kKeptFileLimit && writtenLongAgo(st)) {
        if (keptBytes_ + out.size() > kKeptBytesLimit) {
            kept_.clear();
            keptBytes_ = 0;
        }
        kept_[path] = Kept{stampOf(st), out};
        keptBytes_ += out.size();
    }
    return true;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (!getBytes(name, bytes)) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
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
