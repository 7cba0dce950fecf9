/*
 * Builds the names of recorded files and writes raw streams through a POSIX descriptor.
 * RawStreamFile owns that descriptor: m_fd is -1 while nothing is open, and write then takes 0
 * bytes.
 */
#include "recordingFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void GenerateSequenceFileNameSuffix(wxFileName& file, const wxString& baseName, size_t digitCount, size_t index)
{
    wxString number = wxString::Format("%zu", index);
    // The test also keeps the unsigned subtraction from wrapping; a longer index stays whole, so
    // 123 with two digits gives "123".
    if (number.length() < digitCount)
        number.Prepend(wxString(digitCount - number.length(), '0'));
    file.SetName(wxString::Format("%s.%s", baseName, number));
}

size_t decimalDigitCount(size_t count)
{
    size_t digits = 1;
    for (; count >= 10; count /= 10)
        ++digits;
    return digits;
}

wxFileName sequenceBaseFile(const wxString& path)
{
    wxFileName file(path);
    file.ClearExt();
    return file;
}

TVideoCodec videoCodecForFile(const wxString& path, TVideoCodec chosen)
{
    return path.Lower().EndsWith(".m2v") ? vcMPEG2 : chosen;
}

RawStreamFile::~RawStreamFile()
{
    close();
}

bool RawStreamFile::open(const wxString& path)
{
    // Reopening releases the previous descriptor first, which would otherwise leak.
    close();
    m_fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

size_t RawStreamFile::write(const void* pData, size_t size)
{
    if (m_fd < 0 || pData == nullptr)
        return 0;
    const auto* pBytes = static_cast<const char*>(pData);
    size_t written = 0;
    while (written < size) {
        const ssize_t result = ::write(m_fd, pBytes + written, size - written);
        // A signal that interrupts the call before any byte was written is no failure, so the same
        // rest is tried again.
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    return written;
}

void RawStreamFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting makes a second close, such as the destructor's, harmless: the system may have
    // reused the number.
    m_fd = -1;
}
