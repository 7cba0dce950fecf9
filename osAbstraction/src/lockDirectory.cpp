#include "osAbstraction/lockDirectory.h"

#include "base/CSHA1.h"
#include "base/textHelpers.h"
#include "osAbstraction/CExclusiveFileLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

// A guard holder that keeps the guard this long (stopped in a debugger, or another user holding the readable file)
// is given up on: the caller then works without the guard, as when the file cannot be opened.
constexpr uint64_t kGuardTimeoutMs = 10000;

constexpr char kDefaultLockRoot[] = "/tmp";
// Test seam for whole processes and for the copies of this library in plug-ins: an absolute path in this variable
// replaces the root "/tmp" from the process start on.
constexpr char kLockRootVariable[] = "ZV_TEST_LOCK_DIRECTORY_ROOT";
constexpr char kLockDirectoryName[] = "/zv";
constexpr mode_t kLockDirectoryMode = 01777;
constexpr size_t kMaxFileNameBytes = 255;
// Bytes of a long name kept in front of its digest: enough to recognise it in a directory listing.
constexpr size_t kKeptNameBytes = 160;

// "/tmp", or the absolute path of kLockRootVariable.
std::string defaultLockRoot()
{
    const char* root = std::getenv(kLockRootVariable);
    return root != nullptr && root[0] == '/' ? std::string(root) : std::string(kDefaultLockRoot);
}

struct LockRoot
{
    std::mutex mutex; // guards root
    std::string root = defaultLockRoot();
};

LockRoot& lockRoot()
{
    static LockRoot instance;
    return instance;
}

} // namespace

std::string getLockDirectory()
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    return instance.root + kLockDirectoryName;
}

void setLockDirectoryRootForTesting(const std::string& root)
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    instance.root = root.empty() ? defaultLockRoot() : root;
}

LockDirectoryStatus prepareLockDirectory(const std::string& directory)
{
    struct stat info = {};
    if (lstat(directory.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {ldsAccessFailed, errno, 0};
        }
        if (mkdir(directory.c_str(), kLockDirectoryMode) != 0) {
            if (errno != EEXIST) {
                return {ldsCreateFailed, errno, 0};
            }
        } else if (chmod(directory.c_str(), kLockDirectoryMode) != 0) {
            // The umask may have removed bits; without them other users could not create their lock files.
            return {ldsCreateFailed, errno, 0};
        }
        if (lstat(directory.c_str(), &info) != 0) {
            return {ldsCreateFailed, errno, 0};
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return {ldsNotADirectory, 0, 0};
    }
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return {ldsForeignOwner, 0, info.st_uid};
    }
    if ((info.st_mode & S_ISVTX) == 0) {
        if (info.st_uid != geteuid() || chmod(directory.c_str(), (info.st_mode & 07777) | S_ISVTX) != 0) {
            return {ldsNotSticky, 0, 0};
        }
    }
    if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
        return {ldsNotAccessible, 0, 0};
    }
    return {ldsOk, 0, 0};
}

std::string describeLockDirectoryProblem(const std::string& directory, const LockDirectoryStatus& status)
{
    const char* path = directory.c_str();
    switch (status.state) {
    case ldsOk:
        break;
    case ldsAccessFailed:
        return sprintf("Cannot access the directory '%s'! %s(code: %d).", path, strerror(status.error), status.error);
    case ldsCreateFailed:
        return sprintf("Cannot create the directory '%s'! %s(code: %d).", path, strerror(status.error), status.error);
    case ldsNotADirectory:
        return sprintf("'%s' exists but is not a directory!", path);
    case ldsNotAccessible:
        return sprintf("'%s' exists but is not readable and/or writable by the current user!", path);
    case ldsForeignOwner:
        return sprintf("'%s' is owned by user %u, neither root nor the current user (%u)!", path,
                       static_cast<unsigned>(status.owner), static_cast<unsigned>(geteuid()));
    case ldsNotSticky:
        return sprintf("'%s' lacks the sticky bit, so others could remove or replace its files!", path);
    }
    return {};
}

int openLockFile(const std::string& path)
{
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it has no effect on flock.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // The last user of a name may remove the file between the two opens; then it is created anew.
    constexpr int kAttempts = 3;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, kLockFileMode);
        if (fd >= 0) {
            // Exact, whatever the umask: other users need read access.
            fchmod(fd, kLockFileMode);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
        fd = open(path.c_str(), O_RDWR | kFlags);
        if (fd < 0 && errno == EACCES) {
            fd = open(path.c_str(), O_RDONLY | kFlags);
        }
        if (fd < 0 && errno != ENOENT) {
            return -1;
        }
    }
    if (fd < 0) {
        return -1;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string fitLockFileName(const std::string& name, size_t reservedBytes)
{
    const size_t limit = reservedBytes < kMaxFileNameBytes ? kMaxFileNameBytes - reservedBytes : 0;
    if (name.size() <= limit) {
        return name;
    }
    CSHA1 digest;
    digest.update(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    digest.finalize();
    std::string hex;
    digest.reportToString(hex, CSHA1::kReportHexPlain);
    const std::string tail = "-" + hex;
    const size_t kept = limit > tail.size() ? std::min(kKeptNameBytes, limit - tail.size()) : 0;
    return name.substr(0, kept) + tail;
}

CLockFileGuard::CLockFileGuard(const std::string& path)
{
    int fd = openLockFile(path);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    if (CExclusiveFileLock(fd).lockFor(kGuardTimeoutMs) != 0) {
        m_error = errno;
        close(fd);
        return;
    }
    m_fd = fd;
}

CLockFileGuard::~CLockFileGuard()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

} // namespace zv
