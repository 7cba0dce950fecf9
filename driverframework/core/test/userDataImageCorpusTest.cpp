#include "../fuzz/userDataImageFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#ifndef ZV_USER_DATA_CORPUS_DIR
#define ZV_USER_DATA_CORPUS_DIR "driverframework/core/fuzz/corpus/userDataImage_fuzz"
#endif

// Every seed and every input the fuzzer once failed on reads, packs and reads back the same records.
TEST(fuzzUserDataImage, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_USER_DATA_CORPUS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::fuzzUserDataImage(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            << entry.path();
        ++count;
    }
    EXPECT_GE(count, 4u);
}

} // namespace
