#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace zv {

// The directory shared by all processes and users of the system for lock files: "<root>/zv" with root "/tmp". Tests
// give a process (and the plug-ins it loads) a root of its own through the environment variable
// ZV_TEST_LOCK_DIRECTORY_ROOT, an absolute path read when the lock directory is first asked for.
std::string getLockDirectory();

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

// The problem of a status other than ldsOk as a sentence for a log line, e.g. "'/tmp/zv' is not sticky!".
std::string describeLockDirectoryProblem(const std::string& directory, const LockDirectoryStatus& status);

// Opens the lock file at path, creating it with exactly kLockFileMode when missing. Never follows a symbolic link;
// the descriptor is close-on-exec. A file of another user that is not writable for this one is opened read-only,
// which is enough for flock. Anything but a regular file is refused (EINVAL). Returns the descriptor, which the
// caller owns, or -1 with errno set.
int openLockFile(const std::string& path);

// name as a file name that leaves room for reservedBytes more in a name of at most 255 bytes: a longer name keeps
// its first bytes and ends in "-" and the SHA-1 of the whole name in hexadecimal digits. Shorter names are returned
// unchanged.
std::string fitLockFileName(const std::string& name, size_t reservedBytes);

// Exclusive flock on a guard file (created when missing, never removed) for the object's life; the kernel drops it
// when the holder dies, so a killed holder blocks nobody. Guards of one file exclude each other also within one
// process, so a thread must not nest two of the same file.
class CLockFileGuard
{
public:
    // Waits for the lock, at most 10 s. isHeld() is false when the file cannot be opened or locked in that time
    // (errno in getError(), EWOULDBLOCK for the time-out).
    explicit CLockFileGuard(const std::string& path);
    ~CLockFileGuard();
    CLockFileGuard(const CLockFileGuard&) = delete;
    CLockFileGuard& operator=(const CLockFileGuard&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    int getError() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

} // namespace zv
