// Replays the seed inputs of the flash upload names fuzz target through its own entry point.
#include "../fuzz/flashUploadNames_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(FlashUploadNamesFuzzCorpus, SeedsGiveAKindOrACode)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_FLASH_UPLOAD_NAMES_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
