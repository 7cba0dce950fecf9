#include "gentlcommon/GenICamURLParser.h"

#include "capturingLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// GoogleTest's printer of records in failure messages, found by argument-dependent lookup.
void PrintTo(const PortURLInfo& info, std::ostream* os);
void PrintTo(const PortURLInfo& info, std::ostream* os)
{
    *os << "{scheme " << info.scheme << ", address 0x" << std::hex << info.registerAddress << ", size 0x"
        << info.fileSize << std::dec << ", file '" << info.fileName << "', schema " << info.schemaVersionPresent << ":"
        << info.schemaVersionMajor << "." << info.schemaVersionMinor << ", file version " << info.fileVersionPresent
        << ":" << info.fileVersionMajor << "." << info.fileVersionMinor << "." << info.fileVersionSubminor << "}";
}

} // namespace zv

namespace {

using namespace std::string_literals;

zv::PortURLInfo record(uint32_t scheme, const std::string& fileName, uint64_t address = 0, uint64_t size = 0)
{
    zv::PortURLInfo info;
    info.scheme = scheme;
    info.fileName = fileName;
    info.registerAddress = address;
    info.fileSize = size;
    return info;
}

zv::PortURLInfo withSchema(zv::PortURLInfo info, uint32_t major, uint32_t minor)
{
    info.schemaVersionPresent = true;
    info.schemaVersionMajor = major;
    info.schemaVersionMinor = minor;
    return info;
}

zv::PortURLInfo withFileVersion(zv::PortURLInfo info, uint32_t major, uint32_t minor, uint32_t subminor)
{
    info.fileVersionPresent = true;
    info.fileVersionMajor = major;
    info.fileVersionMinor = minor;
    info.fileVersionSubminor = subminor;
    return info;
}

struct URLCase
{
    const char* name;
    std::string input;
    // The records the input fills, by URL index; every other record stays default.
    std::vector<std::pair<size_t, zv::PortURLInfo>> records;
    // The texts of the error messages, in order.
    std::vector<std::string> errors;
    // Records of a GenTL parser afterwards (a device parser keeps its 128).
    size_t genTLCount;
};

class GenICamURLParserCases : public ::testing::TestWithParam<URLCase>
{
};

TEST_P(GenICamURLParserCases, FillsTheRecordsAndReportsEachProblem)
{
    const URLCase& c = GetParam();
    zv::test::CCapturingLogger log;
    std::unique_ptr<zv::GenICamURLParser> parsers[] = {std::make_unique<zv::GenICamURLParserDevice>(&log),
                                                       std::make_unique<zv::GenICamURLParserGenTL>(&log)};
    const size_t counts[] = {zv::GenICamURLParserDevice::kInitialRecordCount, c.genTLCount};
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p == 0 ? "device parser" : "GenTL parser");
        log.clear();
        // An exactly sized heap copy, so that a read past the text is caught.
        const std::string input(c.input);
        parsers[p]->Parse(input);
        const std::vector<zv::PortURLInfo>& results = parsers[p]->GetResults();
        ASSERT_EQ(results.size(), counts[p]);
        std::vector<zv::PortURLInfo> expected(results.size());
        for (const auto& [index, info] : c.records)
            expected.at(index) = info;
        EXPECT_EQ(results, expected);
        std::vector<std::string> errors;
        for (const std::string& text : c.errors)
            errors.push_back("OnErrorMessage: " + text + ".\n");
        EXPECT_EQ(log.messagesOfLevel('E'), errors);
        EXPECT_TRUE(log.messagesOfLevel('W').empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenICamURLParserCases,
    ::testing::Values(
        URLCase{"LocalWithSchema",
                "Local:device.zip;8000;1a4c?SchemaVersion=1.1.0",
                {{0, withSchema(record(0, "device.zip", 0x8000, 0x1A4C), 1, 1)}},
                {},
                1},
        URLCase{"LocationAndExtensionInAnyCase",
                "LOCAL:Device.XML;8000;1A4C",
                {{0, record(0, "Device.XML", 0x8000, 0x1A4C)}},
                {},
                1},
        URLCase{"UnknownExtension",
                "Local:device.txt;8000;1a4c",
                {{0, record(0, "")}},
                {"Invalid file extension(txt, URL index: 0)"},
                1},
        URLCase{"LocalWithoutSize",
                "Local:device.zip;8000",
                {{0, record(0, "")}},
                {"Invalid local location string format(string: device.zip;8000, URL index: 0)"},
                1},
        URLCase{"LocalWithoutExtension",
                "Local:device;8000;10",
                {{0, record(0, "")}},
                {"Invalid filename(string: device, URL index: 0)"},
                1},
        URLCase{"SpacesAroundHexNumbers", "local:a.xml; 0x10 ;  20", {{0, record(0, "a.xml", 0x10, 0x20)}}, {}, 1},
        URLCase{"FileWithThreeSlashesAndFileVersion",
                "file:///C:/x.xml?fileversion=1.2.3",
                {{0, withFileVersion(record(2, "/C:/x.xml"), 1, 2, 3)}},
                {},
                1},
        URLCase{"FileWithBackslashes", "File:C:\\Dir\\x.xml", {{0, record(2, "C:/Dir/x.xml")}}, {}, 1},
        URLCase{"HttpWithTwoSlashes", "http://server/dir/x.zip", {{0, record(1, "server/dir/x.zip")}}, {}, 1},
        URLCase{"BothVersionsInAnyCase",
                "http://s/x.xml?FILEVERSION=3.4.5?schemaVERSION=1.0",
                {{0, withSchema(withFileVersion(record(1, "s/x.xml"), 3, 4, 5), 1, 0)}},
                {},
                1},
        URLCase{"UnknownTagKeepsTheRecord",
                "Local:device.zip;8000;1a4c?foo=1",
                {{0, record(0, "device.zip", 0x8000, 0x1A4C)}},
                {"Invalid tag string format(string: device.zip;8000;1a4c?foo=1, URL index: 0)"},
                1},
        URLCase{"SchemaWithOneNumber",
                "http://s/x.xml?SchemaVersion=1",
                {{0, record(1, "s/x.xml")}},
                {"Invalid schema string(string: schemaversion=1, URL index: 0)"},
                1},
        URLCase{"SchemaWithoutValue",
                "http://s/x.xml?SchemaVersion=",
                {{0, record(1, "s/x.xml")}},
                {"Invalid schema string(string: schemaversion=, URL index: 0)"},
                1},
        URLCase{"FileVersionWithTwoNumbers",
                "http://s/x.xml?FileVersion=1.2",
                {{0, record(1, "s/x.xml")}},
                {"Invalid file version string(string: fileversion=1.2, URL index: 0)"},
                1},
        URLCase{"TrailingLettersOfADecimalNumber",
                "Local:a.xml;0;10?SchemaVersion=2b.1",
                {{0, withSchema(record(0, "a.xml", 0, 0x10), 2, 1)}},
                {},
                1},
        URLCase{"SeventeenHexDigits",
                "Local:a.xml;12345678901234567;10",
                {{0, record(0, "a.xml", 0x2345678901234567, 0x10)}},
                {"Error during conversion of 12345678901234567 to integer(-1/2541551402847782247), URL index: 0"},
                1},
        URLCase{"NoColon", "device.xml", {}, {"Invalid string format(string: device.xml, URL index: 0)"}, 0},
        URLCase{"ColonLast", "Local:", {}, {"Invalid string format(string: local:, URL index: 0)"}, 0},
        URLCase{"UnknownLocation",
                "FTP://x/y.xml",
                {},
                {"Unrecognized location string(ftp)(complete string: ftp://x/y.xml, URL index: 0)"},
                0},
        URLCase{"OnlyQuestionMarks",
                "local:???",
                {{0, record(0, "")}},
                {"Invalid local location string format(string: ???, URL index: 0)"},
                1},
        URLCase{"TwoURLs",
                "Local:a.xml;1000;20\0http://b/c.zip\0\0"s,
                {{0, record(0, "a.xml", 0x1000, 0x20)}, {1, record(1, "b/c.zip")}},
                {},
                2},
        URLCase{"ListWithoutItsEmptyEnd",
                "http://a/x.xml\0file:y.zip"s,
                {{0, record(1, "a/x.xml")}, {1, record(2, "y.zip")}},
                {},
                2},
        URLCase{"ListEndsAtTheEmptyString", "http://a/x.xml\0\0http://b/y.xml"s, {{0, record(1, "a/x.xml")}}, {}, 1},
        URLCase{"FailedURLInTheList",
                "bad\0http://b/y.xml\0"s,
                {{1, record(1, "b/y.xml")}},
                {"Invalid string format(string: bad, URL index: 0)"},
                2},
        URLCase{"LeadingNul", "\0http://a/x.xml"s, {}, {}, 0}, URLCase{"Empty", "", {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenICamURLParserDevice, GrowsPastItsRecordsWithOneWarning)
{
    zv::test::CCapturingLogger log;
    zv::GenICamURLParserDevice parser(&log);
    std::string input;
    for (int i = 0; i < 200; ++i)
        input += "bad"s + '\0';
    input += "http://a/x.xml";
    parser.Parse(input);
    ASSERT_EQ(parser.GetResults().size(), 201u);
    EXPECT_EQ(parser.GetResults()[200], record(1, "a/x.xml"));
    const std::vector<std::string> warnings = log.messagesOfLevel('W');
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "URLIndexValid: Invalid URL index(200)! Full parser input: bad. Resizing internal "
                           "container from 128 to 201.\n");
    EXPECT_EQ(log.messagesOfLevel('E').size(), 200u);
}

TEST(GenICamURLParserGenTL, WorksWithoutALogWriter)
{
    zv::GenICamURLParserGenTL parser(nullptr);
    parser.Parse("bad\0Local:a.zip;0;4"s);
    ASSERT_EQ(parser.GetResults().size(), 2u);
    EXPECT_EQ(parser.GetResults()[1], record(0, "a.zip", 0, 4));
}

} // namespace
