#include "base/CDebugFileParser.h"

#include "osAbstraction/systemDebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DebugFlagsCase
{
    const char* name;
    const char* document;
    bool found;
    uint32_t flags;
    uint32_t outputMask;
    uint32_t fileFormat;
    uint32_t timestampFormat;
    const char* outputFile;
    const char* stylesheet;
    bool clearFile;
    bool backupPreviousFile;
};

constexpr const char* kDefaultSheet = "Vexlor_riruvurLogFile.xsl";

class CDebugFileParserCases : public ::testing::TestWithParam<DebugFlagsCase>
{
protected:
    void SetUp() override
    {
        m_previousSink = zv::setSystemDebugOutputSink([](const char*) {});
    }
    void TearDown() override { zv::setSystemDebugOutputSink(m_previousSink); }

private:
    zv::SystemDebugOutputSink m_previousSink;
};

TEST_P(CDebugFileParserCases, CollectsSettingsOfMatchingElements)
{
    const DebugFlagsCase& c = GetParam();
    CDebugFileParser parser("mylib");
    ASSERT_TRUE(parser.create());
    EXPECT_NE(parser.parse(c.document, -1, true), 0) << parser.getErrorString();
    EXPECT_EQ(parser.isFound(), c.found);
    EXPECT_EQ(parser.getFlags(), c.flags);
    EXPECT_EQ(parser.getOutputMask(), c.outputMask);
    EXPECT_EQ(parser.getFileFormat(), c.fileFormat);
    EXPECT_EQ(parser.getTimestampFormat(), c.timestampFormat);
    EXPECT_EQ(parser.getOutputFile(), c.outputFile);
    EXPECT_EQ(parser.getStylesheet(), c.stylesheet);
    EXPECT_EQ(parser.isClearFile(), c.clearFile);
    EXPECT_EQ(parser.isBackupPreviousFile(), c.backupPreviousFile);
}

#define ZV_LIST(body) "<DebugWriterList>" body "</DebugWriterList>"

INSTANTIATE_TEST_SUITE_P(
    Cases, CDebugFileParserCases,
    ::testing::Values(
        DebugFlagsCase{"NameMatchesRegardlessOfCase", ZV_LIST(R"(<DebugWriter name="MYLIB" flags="111111"/>)"), true,
                       0x3F, 0x2, 0, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"NameWithTrailingBlankDoesNotMatch", ZV_LIST(R"(<DebugWriter name="mylib " flags="1"/>)"), false,
                       0, 0, 2, 1, "", kDefaultSheet, false, true},
        DebugFlagsCase{"NameAndOutputmaskWithoutFlagsOnlyMarks",
                       ZV_LIST(R"(<DebugWriter name="mylib" outputmask="111"/>)"), true, 0, 0, 2, 1, "", kDefaultSheet,
                       false, true},
        DebugFlagsCase{"ThreeOnesWithoutOutputfileDropFileBit",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="1" outputmask="111"/>)"), true, 0x1, 0x3, 0, 1, "",
                       kDefaultSheet, true, true},
        DebugFlagsCase{"OutputfileKeepsFileBit",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="110" outputmask="100" outputfile="f"/>)"), true, 0x6,
                       0x4, 0, 1, "f", kDefaultSheet, true, true},
        DebugFlagsCase{"UpperCaseZvlogIsZvlog", ZV_LIST(R"(<DebugWriter name="mylib" flags="1" fileFormat="ZVLOG"/>)"),
                       true, 1, 2, 2, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"TextIsText", ZV_LIST(R"(<DebugWriter name="mylib" flags="1" fileFormat="Text"/>)"), true, 1, 2,
                       1, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"XmlValueIsXml", ZV_LIST(R"(<DebugWriter name="mylib" flags="1" fileFormat="xml"/>)"), true, 1,
                       2, 0, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"TextWithBlankIsXml", ZV_LIST(R"(<DebugWriter name="mylib" flags="1" fileFormat="text "/>)"),
                       true, 1, 2, 0, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"RelativeTimestamps",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="1" timestampFormat="Relative_MS"/>)"), true, 1, 2, 0,
                       0, "", kDefaultSheet, true, true},
        DebugFlagsCase{"LocalTimestampsAreAbsolute",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="1" timestampFormat="local_ms"/>)"), true, 1, 2, 0, 1,
                       "", kDefaultSheet, true, true},
        DebugFlagsCase{"ClearAndBackupReadAsNumbers",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="1" clearFile="0" backupPreviousFile="x"/>)"), true,
                       1, 2, 0, 1, "", kDefaultSheet, false, false},
        DebugFlagsCase{"SecondFlagsWinFirstStylesheetStays",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="1" stylesheet="first.xsl"/>)"
                               R"(<DebugWriter name="MyLib" flags="1100"/>)"),
                       true, 0xC, 2, 0, 1, "", "first.xsl", true, true},
        DebugFlagsCase{"PositionsWrapAtThirtyTwo",
                       ZV_LIST(R"(<DebugWriter name="mylib" flags="100000000000000000000000000000000"/>)"), true, 1, 2,
                       0, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"OtherCharactersLeaveBitsClear", ZV_LIST(R"(<DebugWriter name="mylib" flags="1a 2"/>)"), true,
                       0x8, 2, 0, 1, "", kDefaultSheet, true, true},
        DebugFlagsCase{"OtherWriterChangesNothing", ZV_LIST(R"(<DebugWriter name="other" flags="1"/>)"), false, 0, 0, 2,
                       1, "", kDefaultSheet, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ZV_LIST

TEST(CDebugFileParser, CollectsZvlogFilesOfEveryWriter)
{
    CDebugFileParser parser("mylib");
    ASSERT_TRUE(parser.create());
    ASSERT_NE(parser.parse(R"(<DebugWriterList>)"
                           R"(<DebugWriter name="a" fileFormat="zvlog" outputfile="STDLOGDIR/a"/>)"
                           R"(<DebugWriter name="b" fileFormat="text" outputfile="b"/>)"
                           R"(<DebugWriter fileFormat="ZvLog" outputfile="c"/>)"
                           R"(<DebugWriter name="d" fileFormat="zvlog"/>)"
                           R"(</DebugWriterList>)",
                           -1, true),
              0);
    EXPECT_EQ(parser.getZvlogFileNames(), (std::vector<std::string>{"STDLOGDIR/a", "c"}));
    EXPECT_FALSE(parser.isFound());
}

TEST(CDebugFileParser, ReportsUnknownElementsToSystemLog)
{
    std::vector<std::string> lines;
    const zv::SystemDebugOutputSink previous =
        zv::setSystemDebugOutputSink([&lines](const char* text) { lines.emplace_back(text); });
    CDebugFileParser parser("mylib");
    ASSERT_TRUE(parser.create());
    EXPECT_NE(parser.parse("<DebugWriterList><Writer/></DebugWriterList>", -1, true), 0);
    zv::setSystemDebugOutputSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"CDebugFileParser::OnStartElement: Unrecognized XML tag: Writer\n"}));
}

} // namespace
