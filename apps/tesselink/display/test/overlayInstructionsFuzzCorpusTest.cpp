// Replays the seed inputs of the drawing-instruction fuzz target through its own entry point.
#include "overlayInstructionsFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace overlayInstructionsFuzzCorpusTest {
namespace {

TEST(OverlayInstructionsFuzzCorpus, SeedsKeepEveryContract)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_OVERLAY_INSTRUCTIONS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(overlayInstructionsFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 14u);
}

} // namespace
} // namespace overlayInstructionsFuzzCorpusTest
