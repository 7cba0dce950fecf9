/*
 * Takes and releases an exclusive flock on the descriptor of a stdio file. Both locking calls go
 * through flockWithin, which either blocks or polls until a deadline; the stream is not closed
 * here.
 */
#include "osAbstraction/CExclusiveFileLock.h"

#include <cerrno>
#include <ctime>
#include <sys/file.h>

namespace zv {

namespace {

constexpr long kRetryPauseNs = 1000000;

uint64_t monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace

int flockWithin(int fd, int operation, uint64_t timeoutMs)
{
    // Zero means wait without limit; a signal only restarts the call.
    if (timeoutMs == 0) {
        int result = 0;
        while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
        }
        return result;
    }
    const uint64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        // flock has no time limit of its own, so it is tried without blocking about every
        // millisecond. At least one try is made before the deadline counts.
        if (flock(fd, operation | LOCK_NB) == 0) {
            return 0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return -1;
        }
        if (monotonicMs() >= deadline) {
            errno = EWOULDBLOCK;
            return -1;
        }
        const timespec pause{0, kRetryPauseNs};
        nanosleep(&pause, nullptr);
    }
}

CExclusiveFileLock::CExclusiveFileLock(FILE* pFile) : m_fd(pFile != nullptr ? fileno(pFile) : -1) {}

int CExclusiveFileLock::lock()
{
    return m_fd < 0 ? m_fd : flockWithin(m_fd, LOCK_EX, 0);
}

int CExclusiveFileLock::lockFor(uint64_t timeoutMs)
{
    return m_fd < 0 ? m_fd : flockWithin(m_fd, LOCK_EX, timeoutMs);
}

int CExclusiveFileLock::unlock()
{
    if (m_fd < 0) {
        return m_fd;
    }
    return flock(m_fd, LOCK_UN);
}

} // namespace zv
