#include "base/LogFilePtr.h"

#include "base/logTextHelpers.h"
#include "base/textHelpers.h"
#include "fileContent.h"
#include "osAbstraction/CExclusiveFileLock.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockFileGuid = "E1181EB1-E598-46ab-B2EB-FA5B9B2FBF03";
constexpr const char* kGuardSuffix = "_g";

bool existsAsLink(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0;
}

void removeAll(std::string& text, const std::string& what)
{
    if (what.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos)
        text.erase(pos, what.size());
}

// The log file is open for writing only; its end is read through a descriptor of its own.
bool endsWithRootEnd(const std::string& path, off_t size)
{
    const auto endLength = static_cast<off_t>(std::strlen(LogFilePtr::kRootEnd));
    if (size < endLength)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char tail[64] = {};
    const bool isEnd = pread(fd, tail, static_cast<size_t>(endLength), size - endLength) == endLength &&
                       std::memcmp(tail, LogFilePtr::kRootEnd, static_cast<size_t>(endLength)) == 0;
    close(fd);
    return isEnd;
}

// Deletes path.bak and renames path to it; the caller is the sole user of path under its open guard.
std::string moveToBackup(const std::string& path)
{
    std::string failures;
    const std::string backupName = path + ".bak";
    if (existsAsLink(backupName) && remove(backupName.c_str()) != 0) {
        const int error = errno;
        failures +=
            zv::sprintf("Failed to delete file '%s'. errno: %s(%d).", backupName.c_str(), strerror(error), error);
    }
    if (existsAsLink(path) && rename(path.c_str(), backupName.c_str()) != 0) {
        const int error = errno;
        failures += zv::sprintf("Failed to rename file '%s' to '%s'. errno: %s(%d).", path.c_str(), backupName.c_str(),
                                strerror(error), error);
    }
    return failures;
}

// True when another LogFilePtr holds its shared lock on the lock file. Exact only under the open guard: then no user
// is between its decision and its own lock change. A failed try leaves fd without a lock.
bool hasOtherUser(int lockFd)
{
    return flock(lockFd, LOCK_EX | LOCK_NB) != 0;
}

// The lock file of a log file opened by one that does not hold the open guard, with the shared flock taken: a last
// user holding the guard removes the lock file only while nobody holds that lock, so a file that still bears its
// name once locked is the one every user shares. -1 with errno set on failure.
int openLockFileWithoutGuard(const std::string& lockPath, uint64_t timeoutMs)
{
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = zv::openLockFile(lockPath);
        if (fd < 0)
            return -1;
        // A sole user holds it exclusively while it clears or rewrites the file; anyone who can read it could hold
        // it for ever.
        if (zv::flockWithin(fd, LOCK_SH, timeoutMs) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        if (zv::isSameFile(fd, lockPath))
            return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

CFilePtr::~CFilePtr()
{
    if (m_pFile != nullptr)
        fclose(m_pFile);
}

int64_t CFilePtr::GetSize() const
{
    if (m_pFile == nullptr)
        return -1;
    // 64-bit positions: image files of 2 GiB and more are told right.
    const off_t position = ftello(m_pFile);
    if (position < 0 || fseeko(m_pFile, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(m_pFile);
    if (fseeko(m_pFile, position, SEEK_SET) != 0)
        return -1;
    return size;
}

LogFilePtr::~LogFilePtr()
{
    if (m_lockFd < 0)
        return;
    // The closing decision and element and the close itself are one step for openers of the name.
    zv::CLockFileGuard guard(m_guardPath);
    // Without the guard an opener may be deciding at the same time: the file then keeps no closing element, as an
    // unshared file does.
    const bool isLastUser = guard.isHeld() && !hasOtherUser(m_lockFd);
    if (isLastUser && m_pFile != nullptr && isXml()) {
        zv::CExclusiveFileLock fileLock(m_pFile);
        std::scoped_lock lock(fileLock);
        fseek(m_pFile, 0, SEEK_END);
        fputs(kRootEnd, m_pFile);
        fflush(m_pFile);
    }
    if (isLastUser) {
        // Nobody has the file open, and openers wait for the guard or check the lock file after locking it: both
        // files go, the guard last (its waiters then lock a new one).
        if (zv::isSameFile(m_lockFd, m_lockPath))
            unlink(m_lockPath.c_str());
        guard.removeFile();
    }
    close(m_lockFd);
    m_lockFd = -1;
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
}

LogFilePtr::Opening LogFilePtr::open(const std::string& name, const char* stylesheet, bool clearFile,
                                     bool backupPreviousFile)
{
    Opening opening;
    std::optional<zv::CLockFileGuard> guard;
    int lockFd = -1;
    // Whether this opener may decide alone: it holds the open guard, or the file is not shared at all.
    bool mayDecide = true;
    const std::string directory = zv::usableLockDirectory();
    if (!directory.empty()) {
        m_guardPath = zv::logFileGuardPath(directory, name);
        m_lockPath = zv::logFileLockPath(directory, name);
        guard.emplace(m_guardPath);
        if (guard->isHeld()) {
            lockFd = zv::openLockFile(m_lockPath);
            if (lockFd < 0)
                zv::systemDebugOutputF("LogFilePtr::open: '%s' is not shared with other processes: cannot open "
                                       "'%s': %s(code: %d)\n",
                                       name.c_str(), m_lockPath.c_str(), strerror(errno), errno);
        } else {
            // Another opener or closer may be clearing, rewriting or closing the file right now (or any user who
            // can read the guard file holds it): this one must not decide anything.
            mayDecide = false;
            const int guardError = guard->getError();
            lockFd = openLockFileWithoutGuard(m_lockPath, guard->timeoutMs());
            const int lockError = errno;
            if (guard->isTimedOut())
                zv::systemDebugOutputF("LogFilePtr::open: the open guard '%s' of '%s' timed out after %llu ms; the "
                                       "file is only appended to\n",
                                       m_guardPath.c_str(), name.c_str(),
                                       static_cast<unsigned long long>(guard->timeoutMs()));
            else
                zv::systemDebugOutputF("LogFilePtr::open: cannot open the open guard '%s' of '%s': %s(code: %d); the "
                                       "file is only appended to\n",
                                       m_guardPath.c_str(), name.c_str(), strerror(guardError), guardError);
            if (lockFd < 0)
                zv::systemDebugOutputF("LogFilePtr::open: '%s' is not shared with other processes: cannot open "
                                       "'%s': %s(code: %d)\n",
                                       name.c_str(), m_lockPath.c_str(), strerror(lockError), lockError);
        }
    }
    opening.isOnlyUser = mayDecide && (lockFd < 0 || !hasOtherUser(lockFd));
    const bool isClearing = clearFile && opening.isOnlyUser;
    const std::string header = isXml() ? zv::makeLogFileHeader(name, stylesheet) : std::string();

    std::string content;
    if (isClearing) {
        if (backupPreviousFile)
            opening.backupFailures = moveToBackup(name);
        m_pFile = fopen(name.c_str(), "w");
    } else if (opening.isOnlyUser && m_kind != lfkZvlog && zv::readWholeFile(name, content)) {
        if (isXml()) {
            removeAll(content, header);
            removeAll(content, kRootEnd);
        }
        // A failed rewrite leaves the old file as it was; its closing element is removed below.
        zv::replaceFileContent(name, header + content);
        m_pFile = fopen(name.c_str(), "a");
        opening.previousEntries = std::move(content);
    } else {
        m_pFile = fopen(name.c_str(), "a");
    }
    if (m_pFile == nullptr) {
        if (lockFd >= 0)
            close(lockFd);
        return opening;
    }
    if (isXml()) {
        zv::CExclusiveFileLock fileLock(m_pFile);
        std::scoped_lock lock(fileLock);
        struct stat info = {};
        const off_t size = fstat(fileno(m_pFile), &info) == 0 ? info.st_size : 0;
        if (opening.isOnlyUser && size > 0 && endsWithRootEnd(name, size) &&
            ftruncate(fileno(m_pFile), size - static_cast<off_t>(std::strlen(kRootEnd))) != 0) {
            zv::systemDebugOutputF("LogFilePtr::open: cannot remove the closing element of '%s': %s\n", name.c_str(),
                                   strerror(errno));
        }
        fseek(m_pFile, 0, SEEK_END);
        if (size == 0)
            fputs(header.c_str(), m_pFile);
        fflush(m_pFile);
    }
    if (lockFd >= 0) {
        // Turns the exclusive lock of a sole user into the shared one every user holds.
        zv::flockWithin(lockFd, LOCK_SH, 0);
        m_lockFd = lockFd;
    }
    return opening;
}

namespace zv {

std::string logFileLockName(const std::string& path)
{
    std::string name = path;
    for (char& c : name) {
        if (c == '/' || c == '\\')
            c = '#';
    }
    return fitLockFileName(name, std::strlen(kLockFileGuid) + std::strlen(kGuardSuffix)) + kLockFileGuid;
}

std::string logFileLockPath(const std::string& lockDirectory, const std::string& path)
{
    return lockDirectory + "/" + logFileLockName(path);
}

std::string logFileGuardPath(const std::string& lockDirectory, const std::string& path)
{
    return logFileLockPath(lockDirectory, path) + kGuardSuffix;
}

bool isLogFileInUseByOtherProcess(const std::string& path)
{
    const std::string directory = usableLockDirectory();
    if (directory.empty())
        return false;
    const std::string lockPath = logFileLockPath(directory, path);
    if (!existsAsLink(lockPath))
        return false;
    const CLockFileGuard guard(logFileGuardPath(directory, path));
    if (!guard.isHeld())
        return true;
    const int fd = openLockFile(lockPath);
    if (fd < 0)
        return false;
    const bool isInUse = hasOtherUser(fd);
    close(fd);
    return isInUse;
}

std::string backupUnusedLogFile(const std::string& path)
{
    const std::string directory = usableLockDirectory();
    if (directory.empty())
        return moveToBackup(path);
    const CLockFileGuard guard(logFileGuardPath(directory, path));
    if (!guard.isHeld())
        return std::string();
    const std::string lockPath = logFileLockPath(directory, path);
    const int fd = existsAsLink(lockPath) ? openLockFile(lockPath) : -1;
    const bool isInUse = fd >= 0 && hasOtherUser(fd);
    if (fd >= 0)
        close(fd);
    return isInUse ? std::string() : moveToBackup(path);
}

std::string makeLogFileHeader(const std::string& name, const char* stylesheet)
{
    std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";
    if (stylesheet != nullptr && std::strcmp(stylesheet, "none") != 0) {
        // A pseudo-attribute value of the instruction takes entity references; a raw "?>" would end it.
        header += "<?xml-stylesheet href=\"";
        header += escapeXmlText(stylesheet);
        header += "\" type=\"text/xsl\"?>\n";
    }
    header += "<Vexlor_riruvurLogFile name=\"";
    header += escapeXmlText(name);
    header += "\">\n";
    return header;
}

} // namespace zv
