#include "osAbstraction/lockDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kDefaultLockRoot[] = "/tmp";
constexpr char kLockDirectoryName[] = "/zv";
constexpr mode_t kLockDirectoryMode = 01777;
constexpr mode_t kLockFileMode = 0666;

struct LockRoot
{
    std::mutex mutex; // guards root
    std::string root = kDefaultLockRoot;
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
    instance.root = root.empty() ? std::string(kDefaultLockRoot) : root;
}

LockDirectoryStatus prepareLockDirectory(const std::string& directory)
{
    struct stat info = {};
    if (lstat(directory.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {ldsAccessFailed, errno};
        }
        if (mkdir(directory.c_str(), kLockDirectoryMode) != 0) {
            if (errno != EEXIST) {
                return {ldsCreateFailed, errno};
            }
        } else if (chmod(directory.c_str(), kLockDirectoryMode) != 0) {
            // The umask may have removed bits; without them other users could not create their lock files.
            return {ldsCreateFailed, errno};
        }
        if (lstat(directory.c_str(), &info) != 0) {
            return {ldsCreateFailed, errno};
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return {ldsNotADirectory, 0};
    }
    if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
        return {ldsNotAccessible, 0};
    }
    return {ldsOk, 0};
}

int openLockFile(const std::string& path)
{
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it has no effect on flock.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | kFlags, kLockFileMode);
    if (fd < 0 && errno == EACCES) {
        fd = open(path.c_str(), O_RDONLY | kFlags);
        if (fd < 0 && errno == ENOENT) {
            errno = EACCES;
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

} // namespace zv
