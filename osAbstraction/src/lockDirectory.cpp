/*
 * Finds a directory for lock files and creates, names and guards the files in it.
 * usableLockDirectory tries the directory shared by all users, then one of the current user, each
 * created and checked by its own prepare function, and logs a problem when it is new.
 * CLockFileGuard opens a file with openLockFile, locks it exclusively and confirms with isSameFile
 * that it still bears its name; the lock lasts until the guard is destroyed. The root, the default
 * guard timeout and the last report are shared by all threads behind one mutex.
 */
#include "osAbstraction/lockDirectory.h"

#include "base/CSHA1.h"
#include "base/textHelpers.h"
#include "osAbstraction/CExclusiveFileLock.h"
#include "osAbstraction/systemDebugOutput.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kDefaultLockRoot[] = "/tmp";
// Test seam for whole processes and for the copies of this library in plug-ins: an absolute path in this variable
// replaces the root "/tmp" from the process start on.
constexpr char kLockRootVariable[] = "ZV_TEST_LOCK_DIRECTORY_ROOT";
constexpr char kLockDirectoryName[] = "/zv";
constexpr char kUserLockDirectoryPrefix[] = "/zv-";
// Everyone may create files, while the sticky bit lets only a file's owner, the directory's owner
// or root remove or rename them.
constexpr mode_t kLockDirectoryMode = 01777;
constexpr mode_t kUserLockDirectoryMode = 0700;
// A guard file of another generation (removed by its holder) is locked anew at most this often.
constexpr int kGuardGenerationAttempts = 16;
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
    std::mutex mutex; // guards root, reportedChoice and guardTimeoutMs
    std::string root = defaultLockRoot();
    // The lock directory last reported by usableLockDirectory; empty while it is the shared one.
    std::string reportedChoice;
    uint64_t guardTimeoutMs = kGuardTimeoutMs;
};

LockRoot& lockRoot()
{
    static LockRoot instance;
    return instance;
}

// Fetches the value in a short locked section of its own, so the mutex is not held while the guard
// waits for its file.
uint64_t defaultGuardTimeoutMs()
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    return instance.guardTimeoutMs;
}

} // namespace

std::string getLockDirectory()
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    return instance.root + kLockDirectoryName;
}

// With the root "/tmp" and effective user 1000 this is "/tmp/zv-1000"; the number keeps the
// directories of different users apart.
std::string getUserLockDirectory()
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    return instance.root + kUserLockDirectoryPrefix + std::to_string(geteuid());
}

// Clearing the last report makes a problem under the new root reach the log even if its text is
// the same as before.
void setLockDirectoryRootForTesting(const std::string& root)
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    instance.root = root.empty() ? defaultLockRoot() : root;
    instance.reportedChoice.clear();
}

void setGuardTimeoutForTesting(uint64_t timeoutMs)
{
    LockRoot& instance = lockRoot();
    std::scoped_lock lock(instance.mutex);
    instance.guardTimeoutMs = timeoutMs == 0 ? kGuardTimeoutMs : timeoutMs;
}

// An empty result means that neither directory can be used. The directories are prepared again on
// every call, so a problem that was corrected or has just arisen takes effect at once.
std::string usableLockDirectory()
{
    const std::string shared = getLockDirectory();
    const LockDirectoryStatus sharedStatus = prepareLockDirectory(shared);
    std::string choice;
    std::string report;
    if (sharedStatus.state == ldsOk) {
        choice = shared;
    } else {
        const std::string user = getUserLockDirectory();
        const LockDirectoryStatus userStatus = prepareUserLockDirectory(user);
        if (userStatus.state == ldsOk) {
            choice = user;
            report = sprintf("usableLockDirectory: %s Locks and log files are shared through '%s', with the "
                             "processes of user %u only.\n",
                             describeLockDirectoryProblem(shared, sharedStatus).c_str(), user.c_str(),
                             static_cast<unsigned>(geteuid()));
        } else {
            report = sprintf("usableLockDirectory: %s %s Locks and log files are not shared with other processes.\n",
                             describeLockDirectoryProblem(shared, sharedStatus).c_str(),
                             describeLockDirectoryProblem(user, userStatus).c_str());
        }
    }
    // Locked only here, not from the top: getLockDirectory and getUserLockDirectory take the same
    // non-recursive mutex and would deadlock.
    LockRoot& instance = lockRoot();
    bool isReported = false;
    {
        std::scoped_lock lock(instance.mutex);
        // Choice and message together form the key, so repeated calls with the same problem log it
        // once, while another error code or another choice is logged again. Success with the
        // shared directory stores an empty text, so a problem that comes back later is reported
        // anew.
        const std::string reported = report.empty() ? std::string() : choice + "\n" + report;
        isReported = reported != instance.reportedChoice && !report.empty();
        instance.reportedChoice = reported;
    }
    if (isReported)
        systemDebugOutput(report.c_str());
    return choice;
}

LockDirectoryStatus prepareLockDirectory(const std::string& directory)
{
    struct stat info = {};
    // lstat does not follow links, so a symbolic link under this name is later refused as not
    // being a directory.
    if (lstat(directory.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {ldsAccessFailed, errno, 0};
        }
        // EEXIST means that another process made the entry after the lstat above. It is no error:
        // the second lstat reads what is there now, and the checks below judge it like any older
        // directory.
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
    // The owner of a sticky directory may still remove every file in it, so only root and the
    // current user are accepted.
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return {ldsForeignOwner, 0, info.st_uid};
    }
    // A missing sticky bit is added when this user owns the directory; on one of root's, any other
    // user gets an error. The mask 07777 drops the file type and keeps the permissions, so 0777
    // becomes 01777.
    if ((info.st_mode & S_ISVTX) == 0) {
        if (info.st_uid != geteuid() || chmod(directory.c_str(), (info.st_mode & 07777) | S_ISVTX) != 0) {
            return {ldsNotSticky, 0, 0};
        }
    }
    // Asks the system, because mode bits do not tell everything: a read-only mount, for example,
    // refuses writing whatever they say.
    if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
        return {ldsNotAccessible, 0, 0};
    }
    return {ldsOk, 0, 0};
}

// Differs from the shared directory in its rules: root's ownership is not accepted for another
// user, and no sticky bit is needed because nobody else may write here.
LockDirectoryStatus prepareUserLockDirectory(const std::string& directory)
{
    struct stat info = {};
    if (lstat(directory.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {ldsAccessFailed, errno, 0};
        }
        // The umask can only take bits away from 0700, so the directory never opens to others and
        // needs no chmod afterwards.
        if (mkdir(directory.c_str(), kUserLockDirectoryMode) != 0 && errno != EEXIST) {
            return {ldsCreateFailed, errno, 0};
        }
        if (lstat(directory.c_str(), &info) != 0) {
            return {ldsCreateFailed, errno, 0};
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return {ldsNotADirectory, 0, 0};
    }
    if (info.st_uid != geteuid()) {
        return {ldsForeignOwner, 0, info.st_uid};
    }
    // Write access of others is taken away instead of being refused at once: 0775 becomes 0755.
    // Read access is left alone.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
        chmod(directory.c_str(), info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) {
        return {ldsNotAccessible, 0, 0};
    }
    if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
        return {ldsNotAccessible, 0, 0};
    }
    return {ldsOk, 0, 0};
}

// The error code is printed only for the two states that carry one, and the owner only for
// ldsForeignOwner. ldsOk gives an empty string.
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

// Returns a descriptor that the caller must close, or -1 with errno set; callers read errno for
// their messages.
int openLockFile(const std::string& path)
{
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it has no effect on flock.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // The last user of a name may remove the file between the two opens; then it is created anew.
    constexpr int kAttempts = 3;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        // O_EXCL tells the creator from later users: only a file made here gets its mode set, and
        // an existing name, even a dangling link, is never created through.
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
        // flock needs no write access, so a file of another user that can only be read still
        // serves for locking.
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
    // Only files that existed before get here. A FIFO or a device is refused; errno is set after
    // close, which could change it.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// reservedBytes is the room for what the caller appends. With 3 reserved the limit is 252 bytes: a
// name of 300 bytes keeps its first 160, followed by ':' and the digest. Long names that share
// those 160 bytes still differ in the digest.
std::string fitLockFileName(const std::string& name, size_t reservedBytes)
{
    // The comparison comes first because an unsigned subtraction below zero would wrap round to a
    // huge limit.
    const size_t limit = reservedBytes < kMaxFileNameBytes ? kMaxFileNameBytes - reservedBytes : 0;
    if (name.size() <= limit) {
        return name;
    }
    CSHA1 digest;
    digest.update(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    digest.finalize();
    std::string hex;
    digest.reportToString(hex, CSHA1::kReportHexPlain);
    const std::string tail = ":" + hex;
    const size_t kept = limit > tail.size() ? std::min(kKeptNameBytes, limit - tail.size()) : 0;
    return name.substr(0, kept) + tail;
}

// Device and inode number together identify a file, and the open descriptor keeps its inode from
// being reused meanwhile. A link to the file does not count as the file, and a failed call, such
// as for a removed path, gives false.
bool isSameFile(int fd, const std::string& path)
{
    struct stat open = {};
    struct stat named = {};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

CLockFileGuard::CLockFileGuard(const std::string& path) : CLockFileGuard(path, defaultGuardTimeoutMs()) {}

// Does not throw when the lock cannot be had: m_error then holds the reason, and the caller has to
// ask whether the guard is held. A timeout of 0 tries the lock without waiting.
CLockFileGuard::CLockFileGuard(const std::string& path, uint64_t timeoutMs) : m_path(path), m_timeoutMs(timeoutMs)
{
    // One time budget covers all attempts: with 1000 ms, of which 300 went into a file that was
    // then removed, the next wait gets 700.
    const auto start = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < kGuardGenerationAttempts; ++attempt) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            m_error = errno;
            return;
        }
        const auto elapsedMs = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        const uint64_t leftMs = elapsedMs < timeoutMs ? timeoutMs - elapsedMs : 0;
        // flockWithin waits without limit for 0.
        const int result = leftMs == 0 ? flock(fd, LOCK_EX | LOCK_NB) : CExclusiveFileLock(fd).lockFor(leftMs);
        if (result != 0) {
            // errno is read before close can change it. An interrupted call is reported as
            // EWOULDBLOCK, the same value as when the attempts run out.
            m_error = errno == EINTR ? EWOULDBLOCK : errno;
            close(fd);
            return;
        }
        // The holder before may have removed the file while this one waited for it.
        if (isSameFile(fd, path)) {
            m_fd = fd;
            return;
        }
        // A lock on a file without its name excludes nobody who opens the path anew, so it is
        // dropped and the current file is tried.
        close(fd);
    }
    m_error = EWOULDBLOCK;
}

CLockFileGuard::~CLockFileGuard()
{
    if (m_fd >= 0) {
        // Closing gives up the flock; the file stays in the directory unless removeFile was called
        // before.
        close(m_fd);
    }
}

// The lock outlasts the removal until the guard is destroyed. Whoever was waiting then finds that
// the file has lost its name and opens a new one. A second call does nothing, since the path no
// longer stands for this file.
void CLockFileGuard::removeFile()
{
    // Only the holder can unlink the file of its own generation: nobody replaces a file that exists.
    if (m_fd >= 0 && isSameFile(m_fd, m_path)) {
        unlink(m_path.c_str());
    }
}

} // namespace zv
