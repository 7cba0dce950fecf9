// Replays the seed inputs of the debug-flags fuzz target through its own entry point.
#include "../fuzz/CDebugFileParser_fuzz.cpp"

#include "osAbstraction/systemDebugOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(CDebugFileParserFuzzCorpus, SeedsParseWithoutFault)
{
    // Drops the debug output while the seeds run; the previous sink is put back after the loop.
    const zv::SystemDebugOutputSink previous = zv::setSystemDebugOutputSink([](const char*) {});
    const std::filesystem::path corpus = ZV_DEBUG_FLAGS_CORPUS_DIR;
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    zv::setSystemDebugOutputSink(previous);
    // An empty corpus directory would otherwise pass without having parsed anything.
    EXPECT_GE(seeds, 1u);
}

} // namespace
