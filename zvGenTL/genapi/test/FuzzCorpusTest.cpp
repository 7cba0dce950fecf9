// Replays the seed inputs of the fuzz targets through their own bodies.
#include "../fuzz/chunkEventFuzzing.h"
#include "../fuzz/descriptionFuzzing.h"
#include "../fuzz/featureBagFuzzing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Returns the content of each entry directly in the target's corpus directory, in no fixed order.
// Binary mode keeps the bytes as they are. A missing directory makes the iterator throw, which
// fails the test.
std::vector<std::vector<uint8_t>> seeds(const char* target)
{
    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZV_GENAPI_CORPUS_DIR) / target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return inputs;
}

TEST(NodeMapDescriptionFuzzCorpus, SeedsLoadAndReadWithoutFault)
{
    const auto inputs = seeds("nodeMapDescription_fuzz");
    // Without this minimum, an empty directory would let the test pass with nothing replayed.
    ASSERT_GE(inputs.size(), 2u);
    // Counts the seeds with a nonzero result. Not every seed has to load, since a corpus may also
    // hold broken descriptions.
    uint64_t loaded = 0;
    for (const auto& input : inputs)
        loaded += zv::GenApi::fuzzing::fuzzDescription(input.data(), input.size()) != 0 ? 1 : 0;
    // The fake camera's description, plain and zipped, loads.
    EXPECT_GE(loaded, 2u);
}

TEST(ChunkEventFuzzCorpus, SeedsDecodeWithoutFault)
{
    const auto inputs = seeds("chunkEvent_fuzz");
    ASSERT_GE(inputs.size(), 4u);
    // No result is compared here: the test passes if every seed returns without a crash or an
    // exception.
    for (const auto& input : inputs)
        zv::GenApi::fuzzing::fuzzChunksAndEvents(input.data(), input.size());
}

TEST(FeatureBagFuzzCorpus, SeedsLoadWithoutFault)
{
    const auto inputs = seeds("featureBag_fuzz");
    ASSERT_GE(inputs.size(), 4u);
    // Stricter than the description test: each seed has to give a nonzero result, not just some of
    // them.
    for (const auto& input : inputs)
        EXPECT_NE(zv::GenApi::fuzzing::fuzzFeatureBag(input.data(), input.size()), 0u);
}

} // namespace
