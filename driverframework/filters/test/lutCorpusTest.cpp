#include "../fuzz/lutFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#ifndef ZV_LUT_CORPUS_DIR
#define ZV_LUT_CORPUS_DIR "driverframework/filters/fuzz/corpus/lut_fuzz"
#endif

// Every seed and every input the fuzzer once failed on keeps the tables and the file rows inside their bounds.
TEST(fuzzLUTInput, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_LUT_CORPUS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::fuzzLUTInput(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 6u);
}

} // namespace
