#pragma once
// The caches as the system reports them: the cache of one core, the size from which a memory-bound region gains
// from the team; the last-level cache, the size from which large regions are written past the caches.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace falcrum {

// Where the system reports nothing (or nonsense, as some hypervisors do) the cache of one core counts as this.
inline constexpr long long kDefaultCoreCacheBytes = 256LL * 1024;
inline constexpr long long kLeastCoreCacheBytes = 32LL * 1024;
inline constexpr long long kMostCoreCacheBytes = 8LL * 1024 * 1024;

// The bytes of a cache size as the kernel writes it ("512K", "32768K", "2M", "65536", a line end allowed);
// 0 for any other text.
constexpr long long cacheSizeFromText(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    long long value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > kMostCoreCacheBytes * 1024) {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (i == 0 || i + 1 < text.size()) {
        return 0;
    }
    if (i == text.size()) {
        return value;
    }
    switch (text[i]) {
    case 'K':
        return value * 1024;
    case 'M':
        return value * 1024 * 1024;
    default:
        return 0;
    }
}

// The cache of one core: the kernel's level 2 cache (sysfs, 0 if unknown), else the C library's (sysconf, 0 or
// less if unknown), else kDefaultCoreCacheBytes; a size outside kLeastCoreCacheBytes..kMostCoreCacheBytes
// counts as unknown.
constexpr long long chooseCoreCacheBytes(long long kernelLevel2, long long libraryLevel2)
{
    for (const long long bytes : {kernelLevel2, libraryLevel2}) {
        if (bytes >= kLeastCoreCacheBytes && bytes <= kMostCoreCacheBytes) {
            return bytes;
        }
    }
    return kDefaultCoreCacheBytes;
}

// Where the system reports no likely last-level cache, it counts as this.
inline constexpr long long kDefaultLastLevelCacheBytes = 32LL * 1024 * 1024;
inline constexpr long long kLeastLastLevelCacheBytes = 1LL * 1024 * 1024;
inline constexpr long long kMostLastLevelCacheBytes = 1024LL * 1024 * 1024;

// The last-level cache: the kernel's (sysfs, 0 if unknown), else the C library's (sysconf, 0 or less if
// unknown), else kDefaultLastLevelCacheBytes; a size outside kLeastLastLevelCacheBytes..kMostLastLevelCacheBytes
// counts as unknown.
constexpr long long chooseLastLevelCacheBytes(long long kernelLastLevel, long long libraryLevel3)
{
    for (const long long bytes : {kernelLastLevel, libraryLevel3}) {
        if (bytes >= kLeastLastLevelCacheBytes && bytes <= kMostLastLevelCacheBytes) {
            return bytes;
        }
    }
    return kDefaultLastLevelCacheBytes;
}

// The bytes a region writes from which its stores go past the caches: the region and its source together
// no longer fit the last-level cache, and no reader would find the region there.
constexpr long long streamingMinBytes(long long lastLevelCacheBytes)
{
    return lastLevelCacheBytes / 2;
}

// The text of a small file, empty where it cannot be read.
inline std::string smallFileText(const std::string& path)
{
    char text[64];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// The size of a data or unified cache in a processor's cache folder of sysfs
// ("/sys/devices/system/cpu/cpu0/cache": index<k>/level, type, size): of the given level, or with level 0 of
// the highest level listed; 0 where none is listed.
inline long long kernelCacheBytes(const std::string& cacheFolder, long long level)
{
    DIR* const folder = opendir(cacheFolder.c_str());
    if (folder == nullptr) {
        return 0;
    }
    long long bytes = 0;
    long long highest = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, "index", 5) != 0) {
            continue;
        }
        const std::string index = cacheFolder + "/" + entry->d_name + "/";
        const std::string type = smallFileText(index + "type");
        const long long indexLevel = cacheSizeFromText(smallFileText(index + "level"));
        if (indexLevel < 1 || type.rfind("Instruction", 0) == 0) {
            continue;
        }
        if (level != 0 ? indexLevel == level : indexLevel > highest) {
            highest = indexLevel;
            bytes = cacheSizeFromText(smallFileText(index + "size"));
            if (level != 0) {
                break;
            }
        }
    }
    closedir(folder);
    return bytes;
}

inline long long kernelLevel2CacheBytes(const std::string& cacheFolder)
{
    return kernelCacheBytes(cacheFolder, 2);
}

inline long long kernelLastLevelCacheBytes(const std::string& cacheFolder)
{
    return kernelCacheBytes(cacheFolder, 0);
}

} // namespace falcrum
