// Replays the seed inputs of the LUT import fuzz target through its own entry point.
#include "lutImportFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lutImportFuzzCorpusTest {
namespace {

TEST(LUTImportFuzzCorpus, SeedsGiveTheirValuesOrTheRefusal)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_LUT_IMPORT_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(lutImportFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 12u);
}

} // namespace
} // namespace lutImportFuzzCorpusTest
