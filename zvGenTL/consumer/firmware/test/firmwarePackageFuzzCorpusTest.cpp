// Replays the seed inputs of the firmware package fuzz target through its own entry point.
#include "firmwarePackageFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(FirmwarePackageFuzzCorpus, SeedsNeitherThrowNorCrash)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_FIRMWARE_PACKAGE_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(firmwarePackageFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 8u);
}

} // namespace
