/*
 * Replays each file of the seed corpus through the fuzz entry point as an ordinary test and names
 * the file that breaks a rule.
 */
#include "codeTextFuzzEntry.h"
#include "headerFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(CodeTextFuzzCorpus, EverySeedKeepsTheRules)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_CODEGEN_CORPUS_DIR)) {
        const std::string bytes = zv::test::readTextFile(entry.path().string());
        EXPECT_TRUE(zv::fuzzCodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << entry.path();
        ++count;
    }
    // An empty directory would otherwise pass without checking anything.
    EXPECT_GT(count, 0u);
}

} // namespace
