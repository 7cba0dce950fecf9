#include "fileContent.h"

#include "base/textHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zv {

bool readWholeFile(const std::string& path, std::string& content)
{
    FILE* pFile = fopen(path.c_str(), "r");
    if (pFile == nullptr)
        return false;
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof(buffer), pFile)) > 0)
        content.append(buffer, count);
    const bool isOk = ferror(pFile) == 0;
    fclose(pFile);
    return isOk;
}

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

bool replaceFileContent(const std::string& path, const std::string& content)
{
    // Unique per process and call: writers of one process may rewrite the same file at once.
    static std::atomic<unsigned> s_serial{0};
    const std::string temporary =
        sprintf("%s.%d.%u.tmp", path.c_str(), static_cast<int>(getpid()), s_serial.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool isWritten = writeAll(fd, content) && fsync(fd) == 0;
    const bool isClosed = close(fd) == 0;
    if (!isWritten || !isClosed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace zv
