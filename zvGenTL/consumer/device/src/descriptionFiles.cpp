// Reading, writing, naming and checking GenICam description files and the per-device cache.
#include "gentlconsumer/descriptionFiles.h"

#include "base/CSHA1.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "osAbstraction/FileDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr size_t kHashTextLength = 2 * kSHA1DigestBytes;
constexpr mode_t kCacheFileMode = 0644;

} // namespace

bool ReadDescriptionDataFromFile(const std::string& fileName, std::vector<char>& data, const ILogMsgWriter* pLogWriter,
                                 bool followLinks)
{
    // Opened without blocking, so that a FIFO is refused instead of waiting for a writer.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    const FileDescriptor file(::open(fileName.c_str(), flags));
    if (file.get() < 0) {
        if (pLogWriter != nullptr)
            pLogWriter->writeError("%s: Cannot open file '%s'.\n", "ReadDescriptionDataFromFile", fileName.c_str());
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<uint64_t>(status.st_size) > kMaxDescriptionFileBytes) {
        if (pLogWriter != nullptr)
            pLogWriter->writeError("%s: '%s' is no regular file of at most %zu bytes.\n", "ReadDescriptionDataFromFile",
                                   fileName.c_str(), kMaxDescriptionFileBytes);
        return false;
    }
    const int descriptorFlags = ::fcntl(file.get(), F_GETFL);
    if (descriptorFlags >= 0)
        ::fcntl(file.get(), F_SETFL, descriptorFlags & ~O_NONBLOCK);
    const size_t size = static_cast<size_t>(status.st_size);
    std::vector<char> content(size);
    const size_t bytesRead = readFully(file.get(), content.data(), size);
    if (bytesRead != size) {
        if (pLogWriter != nullptr)
            pLogWriter->writeError("%s: Could not read all the data from file '%s'. Expected %d bytes, got :%u.\n",
                                   "ReadDescriptionDataFromFile", fileName.c_str(), static_cast<int>(size),
                                   static_cast<unsigned>(bytesRead));
        data.clear();
        return false;
    }
    data = std::move(content);
    return true;
}

std::string CleanDescriptionFileName(const std::string& fileName)
{
    if (fileName.find_first_not_of('.') == std::string::npos)
        return std::string();
    std::string cleaned = fileName;
    replaceInvalidFileNameCharacters(cleaned, '@');
    return cleaned;
}

std::string DescriptionCachePath(const std::string& directory, const std::string& fileName)
{
    const std::string cleaned = CleanDescriptionFileName(fileName);
    return cleaned.empty() ? std::string() : buildPath(directory, cleaned);
}

bool WriteWholeFile(const std::string& path, const void* pData, size_t size)
{
    if (pData == nullptr || size == 0)
        return false;
    const FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kCacheFileMode));
    if (file.get() < 0)
        return false;
    const char* pBytes = static_cast<const char*>(pData);
    size_t done = 0;
    while (done < size) {
        const ssize_t result = ::write(file.get(), pBytes + done, size - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        done += static_cast<size_t>(result);
    }
    return true;
}

bool WriteDescriptionDataToFile(const std::string& directory, const std::string& fileName, const void* pData,
                                size_t size)
{
    if (directory.empty())
        return false;
    const std::string path = DescriptionCachePath(directory, fileName);
    return !path.empty() && WriteWholeFile(path, pData, size);
}

bool ValidateFilename(const std::string& fileName, bool& isZipped, const ILogMsgWriter* pLogWriter)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        if (pLogWriter != nullptr)
            pLogWriter->writeError("%s: Invalid file extension: %s.\n", "ValidateFilename", fileName.c_str());
        return false;
    }
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    isZipped = extension == "zip";
    return true;
}

bool IsSHA1HashEqual(const void* pData, size_t size, const uint8_t* pExpected, size_t expectedLength)
{
    if (pExpected == nullptr || expectedLength != kSHA1DigestBytes)
        return false;
    CSHA1 sha1;
    sha1.update(static_cast<const uint8_t*>(pData), size);
    sha1.finalize();
    uint8_t digest[kSHA1DigestBytes] = {};
    sha1.getHash(digest);
    return std::memcmp(digest, pExpected, kSHA1DigestBytes) == 0;
}

std::string HashFromDescriptionFileName(const std::string& fileName)
{
    std::vector<std::string> parts;
    if (splitString(fileName, ".", parts) < 3)
        return std::string();
    const std::string& hashText = parts[parts.size() - 2];
    if (hashText.size() != kHashTextLength)
        return std::string();
    std::string hash;
    for (size_t i = 0; i < kHashTextLength; i += 2) {
        uint8_t byte = 0;
        stringToUInt8(hashText.substr(i, 2), &byte, true);
        hash += static_cast<char>(byte);
    }
    return hash;
}

} // namespace zv
