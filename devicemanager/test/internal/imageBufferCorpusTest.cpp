// The image buffer fuzz target's corpus, crashes it found among them, replayed through its entry.
#include "imageBufferFuzzEntry.h"
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quandortest {
namespace {

TEST(ImageBufferCorpus, EveryInputStaysInsideItsRecord)
{
    size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_IMAGE_BUFFER_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(zv::fuzzImageBuffer(bytes.data(), bytes.size(), ZV_DOLVENT_STAND_IN)) << entry.path();
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

} // namespace
} // namespace quandortest
