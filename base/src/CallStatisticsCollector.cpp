#include "base/CallStatisticsCollector.h"

#include "base/textHelpers.h"
#include "fileContent.h"
#include "osAbstraction/CExclusiveFileLock.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/systemDebugOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr const char* kCollectorName = "CallStatisticsCollector";
constexpr uint32_t kLogDirectoryBufferSize = 256;

} // namespace

std::string callStatisticsFilePath(const std::string& fileName)
{
    char directory[kLogDirectoryBufferSize] = {};
    getLogDirectory(directory, sizeof(directory));
    return sprintf("%s/%s", directory, fileName.c_str());
}

int openCallStatisticsFile(const std::string& path)
{
    bool existed = false;
    if (const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); probe >= 0) {
        existed = true;
        close(probe);
    } else if (const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); created >= 0) {
        // Created with the process umask: a statistics file holds nothing another user must write.
        close(created);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        systemDebugOutputF("%s(%d): File '%s' could not be opened, open error %d(%s)", kCollectorName, __LINE__,
                           path.c_str(), error, strerror(error));
        return -1;
    }
    if (existed && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody else holds the file: the lines of earlier runs go.
        if (ftruncate(fd, 0) != 0) {
            const int error = errno;
            systemDebugOutputF("%s(%d): File '%s' could not be emptied: %d(%s).\n", kCollectorName, __LINE__,
                               path.c_str(), error, strerror(error));
        }
    }
    if (flockWithin(fd, LOCK_SH, 0) != 0) {
        const int error = errno;
        systemDebugOutputF("%s(%d): Cannot change lock for file '%s' from exclusive to shared: %d(%s).\n",
                           kCollectorName, __LINE__, path.c_str(), error, strerror(error));
    }
    return fd;
}

void appendCallStatisticsLines(const std::string& path, const std::vector<std::string>& lines)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const std::string& line : sorted)
        text += line;
    writeAll(fd, text);
    close(fd);
}

void closeCallStatisticsFile(int fd)
{
    if (fd < 0)
        return;
    flock(fd, LOCK_UN);
    close(fd);
}

} // namespace zv
