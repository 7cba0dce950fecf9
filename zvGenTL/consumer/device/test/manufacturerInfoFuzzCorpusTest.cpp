// Replays the seed inputs of the manufacturer information fuzz target through its own entry point.
#include "manufacturerInfoFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(ManufacturerInfoFuzzCorpus, SeedsGiveValuesAndLinesOnly)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_MANUFACTURER_INFO_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(manufacturerInfoFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
