#include "../fuzz/settingsImportFuzzEntry.h"

#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#ifndef ZV_SETTINGS_CORPUS_DIR
#define ZV_SETTINGS_CORPUS_DIR "proptree/fuzz/corpus/settingsImport_fuzz"
#endif

class fuzzSettingsImport : public zv::test::CPropTreeTest
{
};

// Every seed and every input the fuzzer once crashed on runs through the fuzz entry without a failure.
TEST_F(fuzzSettingsImport, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_SETTINGS_CORPUS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        zv::fuzzSettingsImport(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        ++count;
    }
    EXPECT_GE(count, 3u);
}

} // namespace
