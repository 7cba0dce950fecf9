// The caches from what the system reports: the cache of one core, the size from which memory-bound regions go to
// the team, and the last-level cache, from which large regions are written past the caches.
#include "../src/cacheSizes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace falcrum;

struct CSizeText
{
    const char* text;
    long long bytes;
};

TEST(CacheSizes, TextOfTheKernelGivesBytes)
{
    const CSizeText cases[] = {
        {"512K\n", 512 * 1024},  {"32768K", 32768LL * 1024}, {"2M\n", 2 * 1024 * 1024}, {"65536", 65536},
        {"", 0},                 {"\n", 0},                   {"K", 0},                   {"512KB", 0},
        {"512G", 0},             {"-512K", 0},                {"5 12K", 0},               {"99999999999999999999K", 0},
    };
    for (const CSizeText& c : cases) {
        EXPECT_EQ(cacheSizeFromText(c.text), c.bytes) << '"' << c.text << '"';
    }
}

struct CChoice
{
    long long kernel;
    long long library;
    long long chosen;
};

TEST(CacheSizes, KernelsLevelTwoFirstThenTheLibrarysThenTheDefault)
{
    constexpr long long kKiB = 1024;
    const CChoice cases[] = {
        {512 * kKiB, 256 * kKiB, 512 * kKiB},         // both: the kernel's
        {0, 1024 * kKiB, 1024 * kKiB},                // only the library's
        {0, -1, kDefaultCoreCacheBytes},              // neither
        {0, 0, kDefaultCoreCacheBytes},               //
        {256 * 1024 * kKiB, 0, kDefaultCoreCacheBytes}, // a hypervisor's nonsense counts as none
        {256 * 1024 * kKiB, 2048 * kKiB, 2048 * kKiB},
        {4 * kKiB, 0, kDefaultCoreCacheBytes},
        {kLeastCoreCacheBytes, 0, kLeastCoreCacheBytes},
        {kMostCoreCacheBytes, 0, kMostCoreCacheBytes},
    };
    for (const CChoice& c : cases) {
        EXPECT_EQ(chooseCoreCacheBytes(c.kernel, c.library), c.chosen) << c.kernel << " " << c.library;
    }
    static_assert(chooseCoreCacheBytes(512 * kKiB, 0) == 512 * kKiB);
}

TEST(CacheSizes, KernelsLastLevelFirstThenTheLibrarysThenTheDefault)
{
    constexpr long long kMiB = 1024 * 1024;
    const CChoice cases[] = {
        {32 * kMiB, 256 * kMiB, 32 * kMiB}, // both: the kernel's (the library counts every core complex here)
        {0, 16 * kMiB, 16 * kMiB},          // only the library's
        {0, -1, kDefaultLastLevelCacheBytes},
        {0, 0, kDefaultLastLevelCacheBytes},
        {512 * 1024, 0, kDefaultLastLevelCacheBytes}, // a level 2 cache alone is no last-level cache
        {4096 * kMiB, 8 * kMiB, 8 * kMiB},            // nonsense counts as none
        {kLeastLastLevelCacheBytes, 0, kLeastLastLevelCacheBytes},
        {kMostLastLevelCacheBytes, 0, kMostLastLevelCacheBytes},
    };
    for (const CChoice& c : cases) {
        EXPECT_EQ(chooseLastLevelCacheBytes(c.kernel, c.library), c.chosen) << c.kernel << " " << c.library;
    }
    // A region and its source together fill the cache from half its size on.
    static_assert(streamingMinBytes(32 * kMiB) == 16 * kMiB);
    EXPECT_EQ(streamingMinBytes(kDefaultLastLevelCacheBytes), 16 * kMiB);
}

// A cache folder as sysfs lays it out, in a temporary folder removed at the end.
class CFakeCacheFolder
{
public:
    CFakeCacheFolder()
    {
        char name[] = "/tmp/falcrumCacheXXXXXX";
        const char* made = mkdtemp(name);
        EXPECT_NE(made, nullptr);
        m_path = made != nullptr ? made : "";
    }
    ~CFakeCacheFolder()
    {
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
            std::remove(it->c_str());
        }
        rmdir(m_path.c_str());
    }
    CFakeCacheFolder(const CFakeCacheFolder&) = delete;
    CFakeCacheFolder& operator=(const CFakeCacheFolder&) = delete;

    void addIndex(int k, const char* level, const char* type, const char* size)
    {
        const std::string index = m_path + "/index" + std::to_string(k);
        ASSERT_EQ(mkdir(index.c_str(), 0700), 0);
        // Removed in reverse order: the folder after its files.
        m_files.push_back(index);
        write(index + "/level", level);
        write(index + "/type", type);
        write(index + "/size", size);
    }
    const std::string& path() const { return m_path; }

private:
    void write(const std::string& file, const char* text)
    {
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
        m_files.push_back(file);
    }

    std::string m_path;
    std::vector<std::string> m_files;
};

TEST(CacheSizes, LevelTwoOfASysfsFolderIsItsDataOrUnifiedCache)
{
    CFakeCacheFolder folder;
    folder.addIndex(0, "1\n", "Data\n", "32K\n");
    folder.addIndex(1, "1\n", "Instruction\n", "32K\n");
    folder.addIndex(2, "2\n", "Unified\n", "512K\n");
    folder.addIndex(3, "3\n", "Unified\n", "32768K\n");
    EXPECT_EQ(kernelLevel2CacheBytes(folder.path()), 512 * 1024);
}

TEST(CacheSizes, TheLastLevelOfASysfsFolderIsItsHighestDataOrUnifiedCache)
{
    CFakeCacheFolder folder;
    // Listed out of order, and an instruction cache above the others.
    folder.addIndex(0, "3\n", "Unified\n", "32768K\n");
    folder.addIndex(1, "1\n", "Data\n", "32K\n");
    folder.addIndex(2, "2\n", "Unified\n", "512K\n");
    folder.addIndex(3, "4\n", "Instruction\n", "64M\n");
    EXPECT_EQ(kernelLastLevelCacheBytes(folder.path()), 32768LL * 1024);
    EXPECT_EQ(kernelLevel2CacheBytes(folder.path()), 512 * 1024);
}

TEST(CacheSizes, ASysfsFolderWithoutALevelTwoDataCacheReportsNone)
{
    CFakeCacheFolder folder;
    folder.addIndex(0, "1\n", "Data\n", "48K\n");
    folder.addIndex(1, "2\n", "Instruction\n", "1024K\n");
    EXPECT_EQ(kernelLevel2CacheBytes(folder.path()), 0);
    EXPECT_EQ(kernelLevel2CacheBytes(folder.path() + "/missing"), 0);
    EXPECT_EQ(chooseCoreCacheBytes(kernelLevel2CacheBytes(folder.path()), 0), kDefaultCoreCacheBytes);
    // Its last level is the level 1 data cache, too small to count.
    EXPECT_EQ(kernelLastLevelCacheBytes(folder.path()), 48 * 1024);
    EXPECT_EQ(kernelLastLevelCacheBytes(folder.path() + "/missing"), 0);
    EXPECT_EQ(chooseLastLevelCacheBytes(kernelLastLevelCacheBytes(folder.path()), 0), kDefaultLastLevelCacheBytes);
}

} // namespace
