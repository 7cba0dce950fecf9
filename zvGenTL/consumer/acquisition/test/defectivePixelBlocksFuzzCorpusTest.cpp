// Replays the seed inputs of the defective-pixel block fuzz target through its own entry point.
#include "defectivePixelBlocksFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(DefectivePixelBlocksFuzzCorpus, SeedsGivePairsOrNothing)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_DEFECTIVE_PIXEL_BLOCKS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(defectivePixelBlocksFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
