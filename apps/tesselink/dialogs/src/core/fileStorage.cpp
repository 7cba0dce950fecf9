/*
 * Writes a block of memory to a file and words the outcome for a log. The steps run in the order
 * open, write, synchronise, close, and a failure after the open is reported as incomplete data.
 * Nothing is removed on failure, so a partly written file stays behind.
 */
#include "fileStorage.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* pData, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, pData, length);
        // A signal may interrupt the call before a byte is written; the same range is then tried
        // again. A result of 0 counts as failure, as retrying it could loop forever.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        pData += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Device files and some file systems cannot be synchronised; their data is as far as it gets.
bool syncToDisk(int fd)
{
    if (::fsync(fd) == 0)
        return true;
    return errno == EINVAL || errno == EROFS;
}

} // namespace

TFileStoreResult storeFile(const void* pData, size_t length, const wxString& fileName)
{
    const int fd = ::open(fileName.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return TFileStoreResult::couldNotOpen;
    const bool isWritten = writeAll(fd, static_cast<const char*>(pData), length) && syncToDisk(fd);
    // Closed in a statement of its own so that a failed write cannot skip it; close itself may
    // still report a write error.
    const bool isClosed = ::close(fd) == 0;
    return isWritten && isClosed ? TFileStoreResult::stored : TFileStoreResult::couldNotWriteAll;
}

wxString fileStoreMessage(TFileStoreResult result, const wxString& fileName)
{
    switch (result) {
    case TFileStoreResult::stored:
        return wxString::Format("Storing of %s was successful.\n", fileName);
    case TFileStoreResult::couldNotOpen:
        return wxString::Format("Storing of %s failed. Could not open file.\n", fileName);
    case TFileStoreResult::couldNotWriteAll:
        break;
    }
    return wxString::Format("Storing of %s failed. Could not write all data.\n", fileName);
}
