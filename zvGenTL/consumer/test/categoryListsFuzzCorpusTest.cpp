// Replays the seed inputs of the category-list fuzz target through its body.
#include "../fuzz/categoryListsFuzzing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

TEST(CategoryListsFuzzCorpus, SeedsBuildWithoutFault)
{
    std::map<std::string, uint64_t> sums;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_CATEGORY_LISTS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sums[entry.path().filename().string()] =
            zv::fuzzing::fuzzCategoryLists(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    ASSERT_GE(sums.size(), 5u);
    EXPECT_GT(sums["fake-camera.xml"], 0u);
    EXPECT_GT(sums["selectors.xml"], 0u);
    // Nested selectors and categories met on many paths end at the list budget.
    EXPECT_GT(sums["nestedSelectors.xml"], 0u);
    EXPECT_GT(sums["diamondCategories.xml"], 0u);
}

} // namespace
