#include "praxen/ignoredInterfacesFile.h"

#include "ignoredInterfacesFuzzEntry.h"
#include "producerTestEnvironment.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <thread>

namespace zv::test {
namespace {

using namespace systemRegisters;

constexpr size_t kHeaderLines = 9;

struct ReadCase
{
    const char* name;
    const char* text;
    IgnoreTable table;
    std::vector<std::string> skipped;
};

class ReadIgnoredInterfaces : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadIgnoredInterfaces, KeepsEntriesAndLogsInvalidLines)
{
    CCapturingLogger log;
    IgnoreTable table;
    readIgnoredInterfaces(GetParam().text, table, log, "FileReadIgnoredInterfacesInfo");
    EXPECT_EQ(table, GetParam().table);
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().skipped)
        expected.push_back("FileReadIgnoredInterfacesInfo: Invalid syntax detected(Line '" + line + "' skipped)!\n");
    EXPECT_EQ(log.messagesOfLevel('E'), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadIgnoredInterfaces,
    ::testing::Values(ReadCase{"BlanksAroundKeyAndFlag", " GEV = I \n", {{"GEV", "I"}}, {}},
                      ReadCase{"TwoEqualSigns", "a=b=c\n", {}, {"a=b=c"}},
                      ReadCase{"LeadingEqualSign", "=x\n", {}, {"=x"}}, ReadCase{"NoEqualSign", "  GEV\n", {}, {"GEV"}},
                      ReadCase{"EmptyFlag", "GEV = \n", {}, {"GEV = "}},
                      // A '#' after the start of a line is no comment: the flag is not "I".
                      ReadCase{"HashAfterTheFlag", "GEV=I #x\n", {{"GEV", "I #x"}}, {}},
                      ReadCase{"FirstDuplicateWins", "GEV=I\nGEV=U\n", {{"GEV", "I"}}, {}},
                      ReadCase{"CommentsAndBlankLines", "# a\n\n   \n   # b=c\nU3V=I", {{"U3V", "I"}}, {}},
                      ReadCase{"CarriageReturnLineFeed", "GEV=I\r\nU3V=U\r\n", {{"GEV", "I"}, {"U3V", "U"}}, {}},
                      ReadCase{"CarriageReturnInside", "a\rb=I\n", {}, {"a\rb=I"}},
                      // Written back, the key would start a comment line.
                      ReadCase{"KeyThatStartsAComment", "=# =U\n", {}, {"=# =U"}},
                      ReadCase{"KeyOfBlanks", "=  =U\n", {}, {"=  =U"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatIgnoredInterfaces, WritesTheHeaderThenTheEntriesInKeyOrder)
{
    const std::string text = formatIgnoredInterfaces({{"U3V", "I"}, {"GEV", "U"}});
    std::vector<std::string> lines;
    zv::splitString(text, "\n", lines);
    ASSERT_EQ(lines.size(), kHeaderLines + 2);
    EXPECT_EQ(lines[0], "# This file can be used to configure the praxen.cti file to:");
    EXPECT_EQ(lines[8], "# Syntax: [interface ID or type]=[I or U] (without the brackets, e.g. "
                        "AA:BB:CC:DD:EE:FF_{UUID}=I) or zvPCIe_Interface=U or zvCSI_Interface=U");
    EXPECT_EQ(lines[9], "GEV=U");
    EXPECT_EQ(lines[10], "U3V=I");
    EXPECT_EQ(text.back(), '\n');
}

TEST(IgnoredInterfacesFuzzEntry, SeedInputsGiveCleanEntriesThatReadBack)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_IGNORED_INTERFACES_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(checkIgnoredInterfacesInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            << entry.path();
        ++count;
    }
    EXPECT_GT(count, 0u);
}

class IgnoredInterfacesFile : public InitialisedProducerTest
{
protected:
    std::string filePath() const { return logPath(kIgnoredInterfacesFileName); }

    std::vector<std::string> fileLines() const
    {
        std::vector<std::string> lines;
        zv::splitString(zvtest::readFile(filePath()), "\n", lines);
        return lines;
    }

    static GC_ERROR setTechnologyIgnored(uint32_t selector, bool ignored)
    {
        const GC_ERROR result = writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, selector);
        return result != GC_ERR_SUCCESS
                   ? result
                   : writeSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * selector, ignored ? 1 : 0);
    }
};

TEST_F(IgnoredInterfacesFile, EnableWordOfATechnologyRewritesTheFile)
{
    createSystemModule();
    ASSERT_EQ(setTechnologyIgnored(2, true), GC_ERR_SUCCESS);
    std::vector<std::string> lines = fileLines();
    ASSERT_EQ(lines.size(), kHeaderLines + 1);
    EXPECT_EQ(lines.back(), "GEV=I");
    EXPECT_TRUE(systemModule()->IsIgnored("GEV"));
    ASSERT_EQ(setTechnologyIgnored(2, false), GC_ERR_SUCCESS);
    EXPECT_EQ(fileLines().size(), kHeaderLines);
    EXPECT_FALSE(systemModule()->IsIgnored("GEV"));
}

TEST_F(IgnoredInterfacesFile, IsReadAtConstructionAndShownInTheEnableWords)
{
    zvtest::writeFile(filePath(), "U3V=I\nGEV=U\n");
    createSystemModule();
    EXPECT_TRUE(systemModule()->IsIgnored("U3V"));
    EXPECT_FALSE(systemModule()->IsIgnored("GEV"));
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, 8), GC_ERR_SUCCESS);
    EXPECT_EQ(readSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * 8), 1u);
    ASSERT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, 2), GC_ERR_SUCCESS);
    EXPECT_EQ(readSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * 2), 0u);
}

TEST_F(IgnoredInterfacesFile, MissingFileIsOneReadFailure)
{
    createSystemModule();
    EXPECT_EQ(errors(),
              std::vector<std::string>{"FileReadIgnoredInterfacesInfo: Failed to read file '" + filePath() + "'.\n"});
    EXPECT_EQ(systemModule()->GetIgnoreTable(), IgnoreTable{});
}

TEST_F(IgnoredInterfacesFile, MissingLogDirectoryFailsTheWriteButKeepsTheEntry)
{
    createSystemModule();
    std::filesystem::remove_all(m_logDirectory);
    ASSERT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, 8), GC_ERR_SUCCESS);
    EXPECT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * 8, 1), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_AVAILABLE,
                                   "The Vexlor Diridor log directory '" + m_logDirectory + "' does not exist"));
    EXPECT_TRUE(systemModule()->IsIgnored("U3V"));
    EXPECT_EQ(readSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * 8), 1u);
}

TEST_F(IgnoredInterfacesFile, EntryThatNoLineCanHoldIsNotStored)
{
    createSystemModule();
    for (const char* key : {"a=b", "a\nb", "a\rb", "", "#a"})
        systemModule()->SetIgnoredInterfaceInfo(key, "I");
    systemModule()->SetIgnoredInterfaceInfo("GEV", "I\nU3V=I");
    EXPECT_EQ(systemModule()->GetIgnoreTable(), IgnoreTable{});
    EXPECT_EQ(errors().size(), 1u + 6u);
}

// Two threads change the ignore settings through the port at the same time: the file stays one whole file
// whose entries are those of the table.
TEST_F(IgnoredInterfacesFile, WritersAtTheSameTimeLeaveAWholeFile)
{
    createSystemModule();
    ASSERT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, 8), GC_ERR_SUCCESS);
    constexpr int kWrites = 20;
    std::latch start(2);
    auto writer = [&](uint32_t first) {
        start.arrive_and_wait();
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreEnable + 4 * 8, (first + i) % 2), GC_ERR_SUCCESS);
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    a.join();
    b.join();
    const IgnoreTable table = systemModule()->GetIgnoreTable();
    IgnoreTable inFile;
    readIgnoredInterfaces(zvtest::readFile(filePath()), inFile, CDropAllLogWriter(), "test");
    EXPECT_EQ(inFile, table);
    EXPECT_EQ(fileLines().size(), kHeaderLines + table.size());
}

} // namespace
} // namespace zv::test
