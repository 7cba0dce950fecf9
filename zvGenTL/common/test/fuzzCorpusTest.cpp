// Replays the seed inputs of the fuzz targets through their entry points.
#include "gvcpPacketsFuzzEntry.h"
#include "urlParserFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct CorpusCase
{
    // Serves as both the seed directory's name and the test's name suffix, so it has to be a valid
    // gtest parameter name (letters, digits, underscores) and match a directory.
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

class FuzzCorpus : public ::testing::TestWithParam<CorpusCase>
{
};

TEST_P(FuzzCorpus, SeedsRunWithoutFault)
{
    size_t seeds = 0;
    // A missing directory makes the iterator throw, which gtest reports as a failure.
    const std::filesystem::path corpus = std::filesystem::path(ZV_FUZZ_CORPUS_DIR) / GetParam().name;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
        ++seeds;
    }
    // Without a minimum, an empty directory would pass with the loop body never run.
    EXPECT_GE(seeds, 5u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(CorpusCase{"urlParser_fuzz", fuzzURLParser},
                                           CorpusCase{"gvcpPackets_fuzz", fuzzGVCPPackets}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
