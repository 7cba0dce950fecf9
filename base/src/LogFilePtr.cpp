#include "base/LogFilePtr.h"

#include "base/logTextHelpers.h"
#include "osAbstraction/lockDirectory.h"

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockFileGuid = "E1181EB1-E598-46ab-B2EB-FA5B9B2FBF03";

// Holds the exclusive flock on a log file for one scope.
class CLogFileLockGuard
{
public:
    explicit CLogFileLockGuard(FILE* pFile) : m_fd(pFile != nullptr ? fileno(pFile) : -1)
    {
        if (m_fd >= 0) {
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CLogFileLockGuard()
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_UN);
    }
    CLogFileLockGuard(const CLogFileLockGuard&) = delete;
    CLogFileLockGuard& operator=(const CLogFileLockGuard&) = delete;

private:
    int m_fd;
};

bool existsAsLink(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0;
}

int openLockFileOf(const std::string& logFilePath)
{
    const std::string directory = zv::getLockDirectory();
    if (zv::prepareLockDirectory(directory).state != zv::ldsOk)
        return -1;
    return zv::openLockFile(directory + "/" + zv::logFileLockName(logFilePath));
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

} // namespace

CFilePtr::~CFilePtr()
{
    if (m_pFile != nullptr)
        fclose(m_pFile);
}

LogFilePtr::~LogFilePtr()
{
    if (m_lockFd < 0)
        return;
    {
        // The closing element is decided and written while this process still holds the lock file, and under the
        // log file's own lock, which every opener takes for its header decision.
        const CLogFileLockGuard fileLock(m_pFile);
        const bool isLastUser = flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
        if (isLastUser && m_pFile != nullptr && m_isXml) {
            fseek(m_pFile, 0, SEEK_END);
            fputs(kRootEnd, m_pFile);
            fflush(m_pFile);
        }
        flock(m_lockFd, LOCK_UN);
        close(m_lockFd);
        m_lockFd = -1;
    }
}

void LogFilePtr::open(const std::string& name, const char* initialText, const char* stylesheet)
{
    if (m_pFile == nullptr)
        return;
    const int fd = openLockFileOf(name);
    if (fd < 0) {
        // Without a lock file nothing is shared: header decision by content alone, no closing decision.
        const CLogFileLockGuard fileLock(m_pFile);
        fflush(m_pFile);
        struct stat info = {};
        const bool isEmpty = fstat(fileno(m_pFile), &info) == 0 && info.st_size == 0;
        writeHeaderLocked(name, initialText, stylesheet, m_isXml && isEmpty);
        return;
    }
    m_lockFd = fd;

    // Under the log file's lock no other process is between its own decision and its flock change, so the try
    // tells exactly whether another user exists (a new lock file needs no separate test).
    const CLogFileLockGuard fileLock(m_pFile);
    const bool isOnlyUser = flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
    fflush(m_pFile);
    struct stat info = {};
    const off_t size = fstat(fileno(m_pFile), &info) == 0 ? info.st_size : 0;
    if (m_isXml && isOnlyUser && size > 0 && endsWithRootEnd(name, size)) {
        if (ftruncate(fileno(m_pFile), size - static_cast<off_t>(std::strlen(kRootEnd))) == 0)
            fseek(m_pFile, 0, SEEK_END);
    }
    writeHeaderLocked(name, initialText, stylesheet, m_isXml && size == 0);
    while (flock(m_lockFd, LOCK_SH) != 0 && errno == EINTR) {
    }
}

void LogFilePtr::writeHeader(const std::string& name, const char* text, const char* stylesheet, bool writeXmlHeader)
{
    if (m_pFile == nullptr)
        return;
    const CLogFileLockGuard fileLock(m_pFile);
    writeHeaderLocked(name, text, stylesheet, writeXmlHeader);
}

void LogFilePtr::writeHeaderLocked(const std::string& name, const char* text, const char* stylesheet,
                                   bool writeXmlHeader)
{
    if (m_pFile == nullptr)
        return;
    fseek(m_pFile, 0, SEEK_END);
    if (writeXmlHeader)
        fputs(zv::makeLogFileHeader(name, stylesheet).c_str(), m_pFile);
    if (text != nullptr)
        fputs(text, m_pFile);
    fflush(m_pFile);
}

namespace zv {

std::string logFileLockName(const std::string& path)
{
    std::string name = path;
    for (char& c : name) {
        if (c == '/' || c == '\\')
            c = '#';
    }
    return name + kLockFileGuid;
}

std::string logFileLockPath(const std::string& path)
{
    return getLockDirectory() + "/" + logFileLockName(path);
}

bool isLogFileInUseByOtherProcess(const std::string& path)
{
    const std::string lockPath = logFileLockPath(path);
    if (!existsAsLink(lockPath))
        return false;
    const int fd = openLockFile(lockPath);
    if (fd < 0)
        return false;
    const bool isInUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return isInUse;
}

std::string makeLogFileHeader(const std::string& name, const char* stylesheet)
{
    std::string header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n";
    if (stylesheet != nullptr && std::strcmp(stylesheet, "none") != 0) {
        header += "<?xml-stylesheet href=\"";
        header += stylesheet;
        header += "\" type=\"text/xsl\"?>\n";
    }
    header += "<Vexlor_riruvurLogFile name=\"";
    header += escapeXmlText(name);
    header += "\">\n";
    return header;
}

} // namespace zv
