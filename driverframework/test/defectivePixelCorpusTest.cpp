#include "../fuzz/correctionImageRecordFuzzEntry.h"
#include "../fuzz/defectivePixelFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#ifndef ZV_DEFECTIVE_PIXEL_CORPUS_DIR
#define ZV_DEFECTIVE_PIXEL_CORPUS_DIR "driverframework/fuzz/corpus/defectivePixel_fuzz"
#endif

// Every seed and every input the fuzzer once failed on parses, loads and filters within bounds.
TEST(fuzzDefectivePixelData, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_DEFECTIVE_PIXEL_CORPUS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::fuzzDefectivePixelData(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            << entry.path();
        ++count;
    }
    EXPECT_GE(count, 8u);
}

#ifndef ZV_CORRECTION_RECORD_CORPUS_DIR
#define ZV_CORRECTION_RECORD_CORPUS_DIR "driverframework/fuzz/corpus/correctionImageRecord_fuzz"
#endif

// Every seed and every input the fuzzer once failed on reads within bounds and writes back what it read.
TEST(fuzzCorrectionImageRecord, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_CORRECTION_RECORD_CORPUS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::fuzzCorrectionImageRecord(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            << entry.path();
        ++count;
    }
    EXPECT_GE(count, 7u);
}

} // namespace
