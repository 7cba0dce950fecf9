// Replays the seed inputs of the category-list fuzz target through its body.
#include "../fuzz/categoryListsFuzzing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

std::vector<char> readCategoryListsSeed(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint64_t fuzzCategoryListsSeed(const std::vector<char>& bytes)
{
    return zv::fuzzing::fuzzCategoryLists(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(CategoryListsFuzzCorpus, SeedsBuildWithoutFault)
{
    std::map<std::string, uint64_t> sums;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_CATEGORY_LISTS_CORPUS_DIR))
        sums[entry.path().filename().string()] = fuzzCategoryListsSeed(readCategoryListsSeed(entry.path()));
    ASSERT_GE(sums.size(), 5u);
    EXPECT_GT(sums["fake-camera.xml"], 0u);
    EXPECT_GT(sums["selectors.xml"], 0u);
    // Nested selectors and categories met on many paths end at the list budget.
    EXPECT_GT(sums["nestedSelectors.xml"], 0u);
    EXPECT_GT(sums["diamondCategories.xml"], 0u);
}

// A list holds at most 0xFFFF slots, and deleted lists leave theirs empty: inputs that took new slots of the root
// list for their scratch lists would stop a long run once the root list is full.
TEST(CategoryListsFuzzCorpus, InputsTakeNoNewSlotsOfTheRootList)
{
    const std::vector<char> seed =
        readCategoryListsSeed(std::filesystem::path(ZV_CATEGORY_LISTS_CORPUS_DIR) / "selectors.xml");
    const auto rootSlots = [] { return zv::treecalls::getParam(0, pidEntryCount).value.uintRep; };
    ASSERT_GT(fuzzCategoryListsSeed(seed), 0u);
    const uint32_t slots = rootSlots();
    for (int input = 0; input < 4; ++input)
        ASSERT_GT(fuzzCategoryListsSeed(seed), 0u);
    EXPECT_EQ(rootSlots(), slots);
}

} // namespace
