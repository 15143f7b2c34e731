#include "engine/services/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string tempNameFor(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden and pid-tagged, so it never collides with a real data file or another process.
    return dir + "." + base + ".tmp-" + std::to_string(::getpid());
}

bool fail(std::string& error, const char* what) {
    error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::atomic<bool> gSyncToDisk{true};

// Without the fsyncs, a rename over an existing file still waits on ext4, which writes the new
// file's data out first (its guard for programs that skip the fsync): milliseconds each. Trading
// the two names instead is as atomic and does not wait; the old content, left under the
// temporary name, is removed (a kill in between leaves a temporary file, as a kill during the
// write does). Only over a plain file; false to leave the rest to rename.
bool exchangeWithOldFile(const std::string& tmp, const std::string& path) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) return false;
    ::unlink(tmp.c_str());
    return true;
#else
    (void)tmp;
    (void)path;
    return false;
#endif
}

}  // namespace

void setSyncToDisk(bool on) { gSyncToDisk = on; }
bool syncToDisk() { return gSyncToDisk; }

bool replaceFileAtomically(const std::string& path, const void* data, size_t size,
                           std::string& error) {
    const std::string tmp = tempNameFor(path);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "cannot create temporary file");

    bool ok = writeAll(fd, static_cast<const char*>(data), size);
    if (!ok) fail(error, "write failed");
    const bool sync = gSyncToDisk;
    if (ok && sync && ::fsync(fd) != 0) ok = fail(error, "fsync failed");
    if (::close(fd) != 0 && ok) ok = fail(error, "close failed");
    if (ok && !(!sync && exchangeWithOldFile(tmp, path)) && ::rename(tmp.c_str(), path.c_str()) != 0)
        ok = fail(error, "rename failed");
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }

    // The rename is done; a folder that cannot be fsynced (some filesystems refuse) still has
    // the new file, so this is not a failure of the write.
    if (!sync) return true;
    int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace eng
