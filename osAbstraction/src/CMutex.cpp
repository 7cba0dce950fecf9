#include "osAbstraction/CMutex.h"

#include "CMutexImpl.h"
#include "base/textHelpers.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kClassName[] = "CMutexImpl";
constexpr char kSourceFileName[] = "CMutex.cpp";
// Serialises, among all processes, the creation of the lock files and their removal by the last user of a name.
constexpr char kGuardSemaphoreName[] = "/4ED0DA5F-C112-49a2-A313-E80B9";
// Where Linux keeps the named semaphore above, to give it its exact mode without touching the process umask.
constexpr char kGuardSemaphorePath[] = "/dev/shm/sem.4ED0DA5F-C112-49a2-A313-E80B9";
constexpr mode_t kGuardSemaphoreMode = 0777;
// The guard is held for a few system calls only. A holder that stays longer is taken to have died holding it, and
// its unit is taken over so that later constructions run normally again.
constexpr int64_t kGuardWaitTimeoutMs = 10000;
constexpr char kLockFileSuffix[] = "_l";
constexpr char kMutexFileReplacement = '-';

// The cross-process creation guard, held from construction to destruction.
class CCreationGuard
{
public:
    // failIsFatal: a semaphore that cannot be opened ends the process; otherwise the guard is simply not held.
    explicit CCreationGuard(bool failIsFatal);
    ~CCreationGuard() { release(); }
    CCreationGuard(const CCreationGuard&) = delete;
    CCreationGuard& operator=(const CCreationGuard&) = delete;

    void release();

private:
    sem_t* m_pSemaphore = SEM_FAILED;
    bool m_isHeld = false;
};

[[noreturn]] void fatalExit(CCreationGuard* pGuard, const char* format, ...) __attribute__((format(printf, 2, 3)));

void fatalExit(CCreationGuard* pGuard, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    systemDebugOutput(text.c_str());
    if (pGuard != nullptr) {
        pGuard->release();
    }
    std::exit(1);
}

sem_t* openGuardSemaphore()
{
    sem_t* pSemaphore = sem_open(kGuardSemaphoreName, O_CREAT | O_EXCL, kGuardSemaphoreMode, 1);
    if (pSemaphore != SEM_FAILED) {
        // Other users must be able to open it; the umask may have removed their bits.
        chmod(kGuardSemaphorePath, kGuardSemaphoreMode);
        return pSemaphore;
    }
    if (errno != EEXIST) {
        return SEM_FAILED;
    }
    return sem_open(kGuardSemaphoreName, 0);
}

CCreationGuard::CCreationGuard(bool failIsFatal)
{
    m_pSemaphore = openGuardSemaphore();
    if (m_pSemaphore == SEM_FAILED) {
        const int error = errno;
        if (failIsFatal) {
            fatalExit(nullptr,
                      "%s(%s: %d): Fatal error: Cannot create the named semaphore '%s'! %s(code: %d). Going to exit "
                      "now! Please correct and restart.\n",
                      kClassName, kSourceFileName, __LINE__, kGuardSemaphoreName, strerror(error), error);
        }
        systemDebugOutputF("CCreationGuard: cannot open the named semaphore '%s': %s(code: %d)\n", kGuardSemaphoreName,
                           strerror(error), error);
        return;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kGuardWaitTimeoutMs / 1000;
    deadline.tv_nsec += (kGuardWaitTimeoutMs % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    int result = 0;
    do {
        result = sem_clockwait(m_pSemaphore, CLOCK_MONOTONIC, &deadline);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        systemDebugOutputF("CCreationGuard: semaphore '%s' not released within %lld ms (%s); taking it over\n",
                           kGuardSemaphoreName, static_cast<long long>(kGuardWaitTimeoutMs), strerror(errno));
    }
    m_isHeld = true;
}

void CCreationGuard::release()
{
    if (m_pSemaphore == SEM_FAILED) {
        return;
    }
    if (m_isHeld) {
        sem_post(m_pSemaphore);
        m_isHeld = false;
    }
    sem_close(m_pSemaphore);
    m_pSemaphore = SEM_FAILED;
}

// Returns whether path existed; a failing lstat other than ENOENT is fatal.
bool lockFileExists(CCreationGuard& guard, const std::string& path)
{
    struct stat info = {};
    if (lstat(path.c_str(), &info) == 0) {
        return true;
    }
    const int error = errno;
    if (error != ENOENT) {
        fatalExit(&guard,
                  "%s(%s: %d): Fatal error: Cannot access the file '%s'! %s(code: %d). Going to exit now! Please "
                  "correct and restart.\n",
                  kClassName, kSourceFileName, __LINE__, path.c_str(), strerror(error), error);
    }
    return false;
}

} // namespace

CMutexImpl::CMutexImpl(const char* name)
{
    // An empty name names no file: such a mutex is process-local like one without a name.
    if (name != nullptr && *name != '\0') {
        openLockFiles(name);
    }
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) {
        std::exit(1);
    }
    if (pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) != 0) {
        std::exit(1);
    }
    const int result = pthread_mutex_init(&m_mutex, &attributes);
    const int error = errno;
    pthread_mutexattr_destroy(&attributes);
    if (result != 0) {
        if (m_lockFd >= 0) {
            close(m_lockFd);
        }
        if (m_mainFd >= 0) {
            close(m_mainFd);
        }
        fatalExit(nullptr,
                  "%s(%s: %d): Fatal error: Failed to call 'pthread_mutex_init'(result: %d, errno: %d(%s)). Going to "
                  "exit now! Please correct and restart.\n",
                  kClassName, kSourceFileName, __LINE__, result, error, strerror(error));
    }
    systemDebugOutputF("%s(%s: %d): Mutex ready.\n", kClassName, kSourceFileName, __LINE__);
}

void CMutexImpl::openLockFiles(const char* name)
{
    CCreationGuard guard(true);
    const std::string directory = getLockDirectory();
    const LockDirectoryStatus status = prepareLockDirectory(directory);
    switch (status.state) {
    case ldsOk:
        break;
    case ldsAccessFailed:
        fatalExit(&guard,
                  "%s(%s: %d): Fatal error: Cannot access the directory '%s'! %s(code: %d). Going to exit now! "
                  "Please correct and restart.\n",
                  kClassName, kSourceFileName, __LINE__, directory.c_str(), strerror(status.error), status.error);
    case ldsCreateFailed:
        fatalExit(&guard,
                  "%s(%s: %d): Fatal error: Cannot create the directory '%s'! %s(code: %d). Going to exit now! "
                  "Please correct and restart.\n",
                  kClassName, kSourceFileName, __LINE__, directory.c_str(), strerror(status.error), status.error);
    case ldsNotADirectory:
        fatalExit(&guard,
                  "%s(%s: %d): Fatal error: '%s' exists but is not a directory! Going to exit now! Please correct "
                  "and restart.\n",
                  kClassName, kSourceFileName, __LINE__, directory.c_str());
    case ldsNotAccessible:
        fatalExit(&guard,
                  "%s(%s: %d): Fatal error: '%s' exists but is not readable and/or writable by the current user! "
                  "Going to exit now! Please correct and restart.\n",
                  kClassName, kSourceFileName, __LINE__, directory.c_str());
    }

    m_mainPath = directory + "/" + lockFileNameOf(name);
    m_lockPath = m_mainPath + kLockFileSuffix;
    for (const std::string* pPath : {&m_mainPath, &m_lockPath}) {
        const bool existed = lockFileExists(guard, *pPath);
        const int fd = openLockFile(*pPath);
        if (fd < 0) {
            const int error = errno;
            if (!existed) {
                fatalExit(&guard,
                          "%s(%s: %d): Fatal error: Cannot create the file '%s'! %s(code: %d). Going to exit now! "
                          "Please correct and restart.\n",
                          kClassName, kSourceFileName, __LINE__, pPath->c_str(), strerror(error), error);
            }
            if (error == EACCES) {
                fatalExit(&guard,
                          "%s(%s: %d): Fatal error: '%s' and '%s' exist but at least one of them is not "
                          "readable/writable by the current user! Going to exit now! Please correct and restart.\n",
                          kClassName, kSourceFileName, __LINE__, m_mainPath.c_str(), m_lockPath.c_str());
            }
            fatalExit(&guard,
                      "%s(%s: %d): Fatal error: Cannot create the mutex file '%s'! %s(code: %d). Going to exit now! "
                      "Please correct and restart.\n",
                      kClassName, kSourceFileName, __LINE__, pPath->c_str(), strerror(error), error);
        }
        (pPath == &m_mainPath ? m_mainFd : m_lockFd) = fd;
    }
    // Taken while the guard is held, so that no last user of the name can delete the files between their creation
    // and this mark. Exclusive holders of the main file keep it for one system call only.
    while (flock(m_mainFd, LOCK_SH) != 0 && errno == EINTR) {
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
    CCreationGuard guard(false);
    close(m_lockFd);
    m_lockFd = -1;
    // Succeeds only when no other object of this name holds its mark, in any process.
    const bool isLastUser = flock(m_mainFd, LOCK_EX | LOCK_NB) == 0;
    if (isLastUser) {
        unlink(m_mainPath.c_str());
        unlink(m_lockPath.c_str());
    }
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
        int lockResult = 0;
        do {
            lockResult = flock(m_lockFd, LOCK_EX);
        } while (lockResult != 0 && errno == EINTR);
        if (lockResult != 0) {
            pthread_mutex_unlock(&m_mutex);
            return kWaitError;
        }
    }
    ++m_ownerCount;
    m_ownerThread.store(pthread_self(), std::memory_order_relaxed);
    return kWaitSignalled;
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
    if (name == nullptr) {
        return false;
    }
    const std::string fileName = CMutexImpl::lockFileNameOf(name);
    // A device-reported name must not reach a file outside the lock directory.
    if (fileName.empty() || fileName.find("..") != std::string::npos || fileName.find('/') != std::string::npos) {
        return false;
    }
    const std::string path = getLockDirectory() + "/" + fileName;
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
