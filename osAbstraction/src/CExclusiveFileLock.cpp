/*
 * Blocks for and releases an exclusive flock on a stream's descriptor; without a descriptor both
 * calls return the negative value at once.
 */
#include "osAbstraction/CExclusiveFileLock.h"

#include <cerrno>
#include <sys/file.h>

namespace zv {

CExclusiveFileLock::CExclusiveFileLock(FILE* pFile) : m_fd(pFile != nullptr ? fileno(pFile) : -1) {}

int CExclusiveFileLock::lock()
{
    if (m_fd < 0) {
        return m_fd;
    }
    int result = 0;
    // A signal may interrupt the wait, so EINTR starts it again.
    do {
        result = flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result;
}

int CExclusiveFileLock::unlock()
{
    if (m_fd < 0) {
        return m_fd;
    }
    return flock(m_fd, LOCK_UN);
}

} // namespace zv
