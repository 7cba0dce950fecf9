#include "osAbstraction/CMutex.h"

#include "CMutexImpl.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "osAbstraction/CExclusiveFileLock.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kClassName[] = "CMutexImpl";
constexpr char kSourceFileName[] = "CMutex.cpp";
constexpr char kLockFileSuffix[] = "_l";
constexpr char kMutexFileReplacement = '-';
// Presence checks of other processes hold an exclusive lock on a main file for one system call; the in-use mark is
// tried for this long before the name is given up.
constexpr uint64_t kMarkTimeoutMs = 200;
// The creation guard only keeps creators and removers from racing each other into retries: the files are checked
// after they are marked, so the guard is waited for this long and then gone without. After a wait that timed out
// (another user may hold the readable guard file for ever) later constructions only try it, until one gets it.
constexpr uint64_t kCreationGuardTimeoutMs = 1000;
// Marked files that a last user removed meanwhile are opened anew at most this often.
constexpr int kOpenAttempts = 16;
// A main file name never ends in the lock file suffix: such a name gets this character, which the replacement of
// invalid characters removes from every name, so that no name's main file is another name's lock file.
constexpr char kSuffixEscape = ':';

// Every problem of the cross-process part leaves a process-local mutex behind this line: a library never ends its
// process.
void reportProcessLocal(int line, const std::string& problem)
{
    systemDebugOutputF("%s(%s: %d): Error: %s The mutex excludes the threads of this process only. Please correct "
                       "and restart.\n",
                       kClassName, kSourceFileName, line, problem.c_str());
}

std::string describeFileError(const char* what, const std::string& path, int error)
{
    return sprintf("Cannot create the %s '%s'! %s(code: %d).", what, path.c_str(), strerror(error), error);
}

// The shared in-use mark, taken without waiting: a blocking wait would hold up every creation behind the guard.
bool takeInUseMark(int fd)
{
    return flockWithin(fd, LOCK_SH, kMarkTimeoutMs) == 0;
}

std::string directoryOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

// Set after a wait for the creation guard timed out; cleared when a construction gets the guard again.
std::atomic<bool> g_isCreationGuardStuck{false};

} // namespace

CMutexImpl::CMutexImpl(const char* name)
{
    // An empty name names no file: such a mutex is process-local like one without a name.
    if (name != nullptr && *name != '\0') {
        openLockFiles(name);
    }
    pthread_mutexattr_t attributes;
    int result = pthread_mutexattr_init(&attributes);
    if (result == 0) {
        result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        if (result == 0) {
            result = pthread_mutex_init(&m_mutex, &attributes);
        }
        pthread_mutexattr_destroy(&attributes);
    }
    if (result != 0) {
        closeLockFiles();
        systemDebugOutputF("%s(%s: %d): Error: Failed to call 'pthread_mutex_init'(result: %d(%s)).\n", kClassName,
                           kSourceFileName, __LINE__, result, strerror(result));
        throw EInternalError(sprintf("CMutexImpl: pthread_mutex_init: %s", strerror(result)));
    }
    systemDebugOutputF("%s(%s: %d): Mutex ready.\n", kClassName, kSourceFileName, __LINE__);
}

void CMutexImpl::openLockFiles(const char* name)
{
    const std::string directory = usableLockDirectory();
    if (directory.empty()) {
        reportProcessLocal(__LINE__, "No lock directory can be used.");
        return;
    }
    // The guard serialises creation and the last user's removal among the processes that get it; the checks below
    // keep the files shared for those that do not.
    const std::string guardPath = directory + "/" + kCreationGuardFileName;
    const bool wasStuck = g_isCreationGuardStuck.load(std::memory_order_relaxed);
    const CLockFileGuard guard(guardPath, wasStuck ? 0 : kCreationGuardTimeoutMs);
    if (guard.isHeld()) {
        g_isCreationGuardStuck.store(false, std::memory_order_relaxed);
    } else if (!wasStuck) {
        g_isCreationGuardStuck.store(guard.isTimedOut(), std::memory_order_relaxed);
        systemDebugOutputF("%s(%s: %d): Warning: The creation guard '%s' could not be had within %u ms (%s); the "
                           "lock files of '%s' are used without it.\n",
                           kClassName, kSourceFileName, __LINE__, guardPath.c_str(),
                           static_cast<unsigned>(kCreationGuardTimeoutMs), strerror(guard.getError()), name);
    }
    const std::string mainPath = directory + "/" + lockFileNameOf(name);
    const std::string lockPath = mainPath + kLockFileSuffix;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int mainFd = openLockFile(mainPath);
        if (mainFd < 0) {
            reportProcessLocal(__LINE__, describeFileError("mutex file", mainPath, errno));
            return;
        }
        const int lockFd = openLockFile(lockPath);
        if (lockFd < 0) {
            const int error = errno;
            close(mainFd);
            reportProcessLocal(__LINE__, describeFileError("mutex file", lockPath, error));
            return;
        }
        if (!takeInUseMark(mainFd)) {
            close(lockFd);
            close(mainFd);
            reportProcessLocal(__LINE__, sprintf("Cannot mark '%s' as in use: another process holds it exclusively!",
                                                 mainPath.c_str()));
            return;
        }
        // A last user removes the lock file and then the main file, holding the main file exclusively, and only
        // while nobody holds the mark. Once marked, files that both still bear their names are those every user
        // of the name shares, until this object ends; otherwise they were removed meanwhile.
        if (isSameFile(mainFd, mainPath) && isSameFile(lockFd, lockPath)) {
            m_mainPath = mainPath;
            m_lockPath = lockPath;
            m_mainFd = mainFd;
            m_lockFd = lockFd;
            return;
        }
        close(lockFd);
        close(mainFd);
    }
    reportProcessLocal(
        __LINE__, sprintf("The files of '%s' were removed again and again while they were opened.", mainPath.c_str()));
}

void CMutexImpl::closeLockFiles()
{
    if (m_lockFd >= 0) {
        close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_mainFd >= 0) {
        close(m_mainFd);
        m_mainFd = -1;
    }
}

CMutexImpl::~CMutexImpl()
{
    if (m_ownerCount > 0 && m_lockFd >= 0) {
        flock(m_lockFd, LOCK_UN);
    }
    while (pthread_mutex_destroy(&m_mutex) == EBUSY) {
        if (pthread_mutex_unlock(&m_mutex) != 0) {
            break;
        }
    }
    if (isNamed()) {
        removeLockFilesWhenUnused();
    }
}

void CMutexImpl::removeLockFilesWhenUnused()
{
    // The guard is only tried: a removal that does not get it is still safe (see openLockFiles).
    const CLockFileGuard guard(directoryOf(m_mainPath) + "/" + kCreationGuardFileName,
                               g_isCreationGuardStuck.load(std::memory_order_relaxed) ? 0 : kCreationGuardTimeoutMs);
    // Succeeds only when no other object of this name holds its mark, in any process. While it is held, nobody can
    // remove or replace either file, so the names still stand for this object's files when they are checked.
    const bool isLastUser = flock(m_mainFd, LOCK_EX | LOCK_NB) == 0;
    if (isLastUser && isSameFile(m_mainFd, m_mainPath) && isSameFile(m_lockFd, m_lockPath)) {
        // The lock file first: a creator that opens the main file before it goes waits for this exclusive lock
        // and then finds it removed, and one that opens it after finds the lock file gone too.
        unlink(m_lockPath.c_str());
        unlink(m_mainPath.c_str());
    }
    close(m_lockFd);
    m_lockFd = -1;
    close(m_mainFd);
    m_mainFd = -1;
}

unsigned CMutexImpl::lock(uint64_t timeoutMs)
{
    if (timeoutMs == 0) {
        return kWaitTimeout;
    }
    if (timeoutMs != kInfiniteTimeoutMs) {
        return CMutex::kWaitTimeoutNotSupported;
    }
    int result = 0;
    do {
        result = pthread_mutex_lock(&m_mutex);
    } while (result == EINTR);
    if (result != 0) {
        return result == ETIMEDOUT ? kWaitTimeout : kWaitError;
    }
    if (m_ownerCount == 0 && isNamed()) {
        if (CExclusiveFileLock(m_lockFd).lock() != 0) {
            pthread_mutex_unlock(&m_mutex);
            return kWaitError;
        }
    }
    ++m_ownerCount;
    m_ownerThread.store(pthread_self(), std::memory_order_relaxed);
    return kWaitSignalled;
}

bool CMutexImpl::tryLock()
{
    if (pthread_mutex_trylock(&m_mutex) != 0) {
        return false;
    }
    if (m_ownerCount == 0 && isNamed()) {
        int result = 0;
        while ((result = flock(m_lockFd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            pthread_mutex_unlock(&m_mutex);
            return false;
        }
    }
    ++m_ownerCount;
    m_ownerThread.store(pthread_self(), std::memory_order_relaxed);
    return true;
}

bool CMutexImpl::isOwnedByCallingThread() const
{
    const pthread_t owner = m_ownerThread.load(std::memory_order_relaxed);
    return owner != kNoThread && pthread_equal(owner, pthread_self()) != 0;
}

bool CMutexImpl::unlock()
{
    if (!isOwnedByCallingThread()) {
        return false;
    }
    bool isFileLockReleased = true;
    if (--m_ownerCount == 0) {
        m_ownerThread.store(kNoThread, std::memory_order_relaxed);
        // Released before the process-local mutex: the next owner thread of this object takes it anew.
        if (isNamed()) {
            isFileLockReleased = flock(m_lockFd, LOCK_UN) == 0;
        }
    }
    return pthread_mutex_unlock(&m_mutex) == 0 && isFileLockReleased;
}

std::string CMutexImpl::lockFileNameOf(const char* name)
{
    std::string fileName(name);
    replaceInvalidFileNameCharacters(fileName, kMutexFileReplacement);
    // The only names with a slash-free meaning of their own in a directory.
    if (fileName == "." || fileName == "..") {
        fileName.assign(fileName.size(), kMutexFileReplacement);
    }
    // Room for the escape too; a shortened name ends in digest digits, never in the suffix.
    fileName = fitLockFileName(fileName, std::strlen(kLockFileSuffix) + 1);
    const size_t suffixLength = std::strlen(kLockFileSuffix);
    if (fileName.size() >= suffixLength &&
        fileName.compare(fileName.size() - suffixLength, suffixLength, kLockFileSuffix) == 0) {
        fileName += kSuffixEscape;
    }
    return fileName;
}

CMutex::CMutex(bool initiallyOwned, const char* name) : m_pImpl(std::make_unique<CMutexImpl>(name))
{
    if (initiallyOwned) {
        lock(0);
    }
}

CMutex::~CMutex() = default;

unsigned CMutex::lock(uint64_t timeoutMs)
{
    return m_pImpl->lock(timeoutMs);
}

bool CMutex::tryLock()
{
    return m_pImpl->tryLock();
}

bool CMutex::unlock()
{
    return m_pImpl->unlock();
}

CSyncObjImpl* CMutex::getImpl() const
{
    return m_pImpl.get();
}

bool CMutex::isLockedByOtherProcess(const char* name)
{
    if (name == nullptr || *name == '\0') {
        return false;
    }
    // The directory the constructor of this process would use.
    const std::string directory = usableLockDirectory();
    if (directory.empty()) {
        return false;
    }
    const std::string path = directory + "/" + CMutexImpl::lockFileNameOf(name);
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info = {};
    bool isInUse = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Closing the descriptor drops the lock when the try took it.
        isInUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
    }
    close(fd);
    return isInUse;
}

} // namespace zv
