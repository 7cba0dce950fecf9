// Replays the seed inputs of the module-features fuzz target through its body.
#include "../fuzz/moduleFeaturesFuzzing.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace {

class ModuleFeaturesFuzzCorpus : public zvtest::LoggerTestEnvironment
{
};

TEST_F(ModuleFeaturesFuzzCorpus, SeedsPublishOrRefuseWithinTheirLimits)
{
    const std::string dataDirectory = m_root + "/home/VexlorRiruvur_Data";
    const std::string genICamDirectory = dataDirectory + "/genicam";
    std::filesystem::create_directories(genICamDirectory);
    // create_directories leaves the mode to the process's umask, so owner-only access is set
    // explicitly.
    chmod(genICamDirectory.c_str(), 0700);
    // Keyed by file name, which makes the comparison independent of the order in which the
    // directory is read.
    std::map<std::string, int> results;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_MODULE_FEATURES_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // All seeds share the same two directories, so files published by one seed are still there
        // for the next.
        results[entry.path().filename().string()] = zv::fuzzing::fuzzModuleFeatures(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
            std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_own.cti", dataDirectory, genICamDirectory);
    }
    const std::map<std::string, int> expected = {
        {"fileMissing", 0},     {"http", 0},           {"local", 1},           {"localDotName", 1},
        {"localEscaping", 1},   {"localHuge", 0},      {"localPastSpace", 0},  {"localZeroLength", 0},
        {"noURL", 0},
    };
    // Comparing whole maps means that a seed added without a row here fails, as does a row whose
    // seed is gone.
    EXPECT_EQ(results, expected);
    std::vector<std::string> cached;
    for (const auto& entry : std::filesystem::directory_iterator(genICamDirectory))
        cached.push_back(entry.path().filename().string());
    std::sort(cached.begin(), cached.end());
    // Three seeds give 1 and three files are in the cache, so the refused ones have left nothing
    // behind.
    EXPECT_EQ(cached, (std::vector<std::string>{"scriptedProducer_own...@..@a@b@..@c@d.xml",
                                                "scriptedProducer_own.SystemModule..xml",
                                                "scriptedProducer_own.desc.xml"}));
}

} // namespace
