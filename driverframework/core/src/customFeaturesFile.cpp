/*
 * Builds the path of the custom features file and tests whether that file can be read. The
 * directory comes from the environment variable, else from the caller's default, else from the
 * data directory. CustomFeaturesFileExists passes no default, so it skips the second choice.
 */
#include "driverframework/customFeaturesFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "base/environmentHelpers.h"
#include "base/textHelpers.h"
#include "osAbstraction/dataDirectories.h"

namespace zv {

namespace {

// The features file path, its terminating zero included, must fit into this.
constexpr size_t kMaxFeaturesFilePathBytes = 256;
constexpr uint32_t kDataDirectoryBufferBytes = 256;

struct FileCloser
{
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

std::string featuresDirectory(const std::string& defaultDirectory)
{
    std::string directory;
    // A variable that is set but empty counts as not set.
    if (GetEnvironmentVariable(kCustomFeaturesFileDirVariable, &directory) != 0 && !directory.empty()) {
        return directory;
    }
    if (!defaultDirectory.empty()) {
        return defaultDirectory;
    }
    char buffer[kDataDirectoryBufferBytes] = {};
    getDataDirectory(buffer, sizeof(buffer));
    return buffer;
}

} // namespace

std::string GetCustomFeaturesFilePath(const std::string& defaultDirectory)
{
    std::string path = featuresDirectory(defaultDirectory);
    appendPathSeparator(path);
    // With a 240 byte directory, a 15 byte name just fits (240 + 15 + 1 = 256). A longer one is
    // left off and the bare directory is returned, which isReadableRegularFile then rejects as not
    // regular.
    if (path.size() + std::strlen(kCustomFeaturesFileName) + 1 <= kMaxFeaturesFilePathBytes) {
        path += kCustomFeaturesFileName;
    }
    return path;
}

bool CustomFeaturesFileExists()
{
    return isReadableRegularFile(GetCustomFeaturesFilePath(std::string()));
}

bool isReadableRegularFile(const std::string& path)
{
    // fopen succeeds on a directory on Linux, so the type is asked of the opened file.
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) {
        return false;
    }
    struct stat status
    {
    };
    return fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace zv
