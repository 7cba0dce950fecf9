// Replays the seed inputs of the value format fuzz target through its own entry point.
#include "valueFormatFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace valueFormatFuzzCorpusTest {
namespace {

TEST(ValueFormatFuzzCorpus, SeedsPrintTheirValueAlone)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_VALUE_FORMAT_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(valueFormatFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 22u);
}

} // namespace
} // namespace valueFormatFuzzCorpusTest
