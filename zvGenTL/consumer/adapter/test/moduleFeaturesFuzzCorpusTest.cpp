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

// Gives each test a data directory with a genicam directory inside it, both below the
// environment's m_root, and runs one seed file at a time through the fuzz body.
class ModuleFeaturesFuzzCorpus : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before m_root is used.
        if (HasFatalFailure())
            return;
        m_dataDirectory = m_root + "/home/VexlorRiruvur_Data";
        m_genICamDirectory = m_dataDirectory + "/genicam";
        std::filesystem::create_directories(m_genICamDirectory);
        // create_directories applies the umask; this sets the innermost directory to owner-only
        // access whatever the umask is.
        chmod(m_genICamDirectory.c_str(), 0700);
    }

    int fuzzModuleFeatures(const std::filesystem::path& seed) const
    {
        std::ifstream in(seed, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration. A seed that
        // cannot be opened yields no bytes and runs as an empty input.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return zv::fuzzing::fuzzModuleFeatures(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                               std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_own.cti",
                                               m_dataDirectory, m_genICamDirectory);
    }

    std::string m_dataDirectory;
    std::string m_genICamDirectory;
};

TEST_F(ModuleFeaturesFuzzCorpus, SeedsPublishOrRefuseWithinTheirLimits)
{
    // Directory order is unspecified, so results are keyed by file name. A seed added to the
    // corpus without an entry in expected fails the comparison.
    std::map<std::string, int> results;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_MODULE_FEATURES_CORPUS_DIR))
        results[entry.path().filename().string()] = fuzzModuleFeatures(entry.path());
    const std::map<std::string, int> expected = {
        {"fileMissing", 0},     {"http", 0},           {"local", 1},           {"localDotName", 1},
        {"localEscaping", 1},   {"localHuge", 0},      {"localPastSpace", 0},  {"localZeroLength", 0},
        {"noURL", 0},
    };
    EXPECT_EQ(results, expected);
    // The seeds share one genicam directory, so this lists what the whole replay left there: three
    // files for the three seeds that return 1.
    std::vector<std::string> cached;
    for (const auto& entry : std::filesystem::directory_iterator(m_genICamDirectory))
        cached.push_back(entry.path().filename().string());
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<std::string>{"scriptedProducer_own...@..@a@b@..@c@d.xml",
                                                "scriptedProducer_own.SystemModule..xml",
                                                "scriptedProducer_own.desc.xml"}));
}

// A list holds at most 0xFFFF slots, and deleted lists leave theirs empty: inputs that took new slots of the root
// list for their scratch lists would stop a long run once the root list is full.
TEST_F(ModuleFeaturesFuzzCorpus, InputsTakeNoNewSlotsOfTheRootList)
{
    const std::filesystem::path seed = std::filesystem::path(ZV_MODULE_FEATURES_CORPUS_DIR) / "local";
    const auto rootSlots = [] { return zv::treecalls::getParam(0, pidEntryCount).value.uintRep; };
    // This run comes before the baseline is read, so slots taken once on first use are already
    // counted. One new slot per input would then show as slots + 4 after the loop.
    ASSERT_EQ(fuzzModuleFeatures(seed), 1);
    const uint32_t slots = rootSlots();
    for (int input = 0; input < 4; ++input)
        ASSERT_EQ(fuzzModuleFeatures(seed), 1);
    EXPECT_EQ(rootSlots(), slots);
}

} // namespace
