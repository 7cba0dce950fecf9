#pragma once

#include <string>

namespace zv {

// The directory shared by all processes and users of the system for lock files: "<root>/zv" with root "/tmp".
std::string getLockDirectory();

// Test seam: replaces the root "/tmp" of the lock directory for this process; an empty text restores "/tmp".
void setLockDirectoryRootForTesting(const std::string& root);

enum TLockDirectoryState
{
    ldsOk,
    ldsAccessFailed,  // lstat failed with an error other than ENOENT
    ldsCreateFailed,  // mkdir failed, or the directory is still missing afterwards
    ldsNotADirectory, // the path exists but is no real directory (a plain file or a symbolic link)
    ldsNotAccessible, // the current user may not read, write and search it
};

struct LockDirectoryStatus
{
    TLockDirectoryState state;
    int error; // errno of the failing call; 0 for ldsOk, ldsNotADirectory and ldsNotAccessible
};

// Creates the directory when it is missing (mode 01777: shared, but files are removable only by their owners) and
// checks with lstat that it is a real directory the current user may use. Does not change the process umask.
LockDirectoryStatus prepareLockDirectory(const std::string& directory);

// Opens the lock file at path, creating it (mode 0666 reduced by the process umask) when missing. Never follows a
// symbolic link; the descriptor is close-on-exec. A file of another user that is not writable for this one is opened
// read-only, which is enough for flock. Anything but a regular file is refused (EINVAL). Returns the descriptor, which
// the caller owns, or -1 with errno set.
int openLockFile(const std::string& path);

} // namespace zv
