#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace zv {

// The directory shared by all processes and users of the system for lock files: "<root>/zv" with root "/tmp". Tests
// give a process (and the plug-ins it loads) a root of its own through the environment variable
// ZV_TEST_LOCK_DIRECTORY_ROOT, an absolute path read when the lock directory is first asked for.
std::string getLockDirectory();

// The per-user lock directory "<root>/zv-<effective uid>", used when the shared one is unusable (another user's
// directory, say), so that the processes of one user still share their locks and log files.
std::string getUserLockDirectory();

// The lock directory to use now: the shared one when prepareLockDirectory accepts it, else the per-user one when
// prepareUserLockDirectory accepts it, else empty (then nothing is shared between processes). A choice other than
// the shared directory is written to the system log, with the problem, once until the choice changes.
std::string usableLockDirectory();

// Test seam: replaces the root of the lock directory for this copy of the library; an empty text restores the
// default ("/tmp" or ZV_TEST_LOCK_DIRECTORY_ROOT).
void setLockDirectoryRootForTesting(const std::string& root);

enum TLockDirectoryState
{
    ldsOk,
    ldsAccessFailed,  // lstat failed with an error other than ENOENT
    ldsCreateFailed,  // mkdir failed, or the directory is still missing afterwards
    ldsNotADirectory, // the path exists but is no real directory (a plain file or a symbolic link)
    ldsNotAccessible, // the current user may not read, write and search it
    ldsForeignOwner,  // owned by neither root nor the effective user, who could remove everybody's lock files
    ldsNotSticky,     // others than the owners could remove or replace lock files
};

struct LockDirectoryStatus
{
    TLockDirectoryState state;
    int error;   // errno of the failing call; 0 for the states without a failing call
    uid_t owner; // the directory's owner for ldsForeignOwner
};

// Guard file of the creation of the named mutexes' lock files and of their removal by a name's last user, in the lock
// directory. No mutex maps to it: its ':' is replaced in every mutex's file name.
constexpr char kCreationGuardFileName[] = "guard:4ED0DA5F-C112-49a2-A313-E80B9";

// Mode of every lock file: flock needs read access only, so other users share a file without writing to it.
constexpr mode_t kLockFileMode = 0644;

// Creates the directory when it is missing (mode 01777: shared, but files are removable only by their owners) and
// checks with lstat that it is a real, sticky directory of root or the effective user that this user may use. A
// directory of the effective user that lacks the sticky bit gets it. Does not change the process umask.
LockDirectoryStatus prepareLockDirectory(const std::string& directory);

// Creates the per-user directory when missing (mode 0700) and checks with lstat that it is a real directory of the
// effective user that nobody else may write to (a group or others write bit of this user's own directory is
// removed). States as for prepareLockDirectory; ldsForeignOwner also for a directory of root.
LockDirectoryStatus prepareUserLockDirectory(const std::string& directory);

// The problem of a status other than ldsOk as a sentence for a log line, e.g. "'/tmp/zv' is not sticky!".
std::string describeLockDirectoryProblem(const std::string& directory, const LockDirectoryStatus& status);

// Opens the lock file at path, creating it with exactly kLockFileMode when missing. Never follows a symbolic link;
// the descriptor is close-on-exec. A file of another user that is not writable for this one is opened read-only,
// which is enough for flock. Anything but a regular file is refused (EINVAL). Returns the descriptor, which the
// caller owns, or -1 with errno set.
int openLockFile(const std::string& path);

// name as a file name that leaves room for reservedBytes more in a name of at most 255 bytes: a longer name keeps
// its first bytes and ends in ":" and the SHA-1 of the whole name in hexadecimal digits (no mutex file name holds a
// ':' otherwise, so a shortened name never meets a name of its own). Shorter names are returned unchanged.
std::string fitLockFileName(const std::string& name, size_t reservedBytes);

// How long a CLockFileGuard waits by default.
constexpr uint64_t kGuardTimeoutMs = 10000;

// Test seam: the default wait of CLockFileGuard for this process; 0 restores kGuardTimeoutMs.
void setGuardTimeoutForTesting(uint64_t timeoutMs);

// Exclusive flock on a guard file (created when missing) for the object's life; the kernel drops it when the holder
// dies, so a killed holder blocks nobody. A holder may remove the file (removeFile): a waiter that then gets the lock
// of the removed file notices and locks the file of that name anew, so two guards of one path are never held at
// once. Guards of one file exclude each other also within one process, so a thread must not nest two of the same
// file. Any user who can read the file can hold it: callers go on without it after the wait, in a way that stays
// safe.
class CLockFileGuard
{
public:
    // Waits for the lock, at most timeoutMs (the default of setGuardTimeoutForTesting, else kGuardTimeoutMs; 0
    // tries once). isHeld() is false when the file cannot be opened or locked in that time (errno in getError(),
    // EWOULDBLOCK for the time-out).
    explicit CLockFileGuard(const std::string& path);
    CLockFileGuard(const std::string& path, uint64_t timeoutMs);
    ~CLockFileGuard();
    CLockFileGuard(const CLockFileGuard&) = delete;
    CLockFileGuard& operator=(const CLockFileGuard&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    bool isTimedOut() const { return m_fd < 0 && m_error == EWOULDBLOCK; }
    int getError() const { return m_error; }
    uint64_t timeoutMs() const { return m_timeoutMs; }
    // Unlinks the held guard file (nothing without the guard): for the last user of what the guard protects.
    void removeFile();

private:
    std::string m_path;
    uint64_t m_timeoutMs;
    int m_fd = -1;
    int m_error = 0;
};

// True while path still names the file open at fd (same device and inode, symbolic links not followed).
bool isSameFile(int fd, const std::string& path);

} // namespace zv
