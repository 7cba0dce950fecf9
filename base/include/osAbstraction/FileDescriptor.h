#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zv {

// Owns a file descriptor: closes it at the end of its scope.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(-1); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes the descriptor held and takes fd.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Hands the descriptor to the caller.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// Reads up to size bytes, going on after short and interrupted reads; the number read (less at the end of the file
// or on an error).
inline size_t readFully(int fd, void* pBuffer, size_t size)
{
    auto* const pBytes = static_cast<char*>(pBuffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t result = ::read(fd, pBytes + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        done += static_cast<size_t>(result);
    }
    return done;
}

} // namespace zv
