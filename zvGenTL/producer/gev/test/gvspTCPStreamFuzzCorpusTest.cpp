#include "gvspTCPStreamFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gevtest {
namespace tcpcorpus {
namespace {

TEST(GVSPTCPStreamFuzzCorpus, EverySeedPassesTheFuzzerChecks)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GVSP_TCP_STREAM_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::checkGVSPTCPStreamInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
} // namespace tcpcorpus
} // namespace gevtest
