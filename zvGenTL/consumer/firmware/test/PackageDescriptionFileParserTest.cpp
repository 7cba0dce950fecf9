#include "gentlconsumer/PackageDescriptionFileParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

std::string versionText(const VersionNumber& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.subMinor) + "." + std::to_string(version.build);
}

// "name version (package version) [key min-max, ...]" per entry, ";"-separated.
std::string summary(const std::vector<FirmwarePackageEntry>& entries)
{
    std::string text;
    for (const FirmwarePackageEntry& entry : entries) {
        if (!text.empty())
            text += "; ";
        text += entry.name + " " + entry.type + " " + versionText(entry.version) + " (" +
                versionText(entry.packageDescriptionVersion) + ") [";
        bool isFirst = true;
        for (const auto& [name, key] : entry.suitableProductKeys) {
            text +=
                (isFirst ? "" : ", ") + name + " " + versionText(key.revisionMin) + "-" + versionText(key.revisionMax);
            isFirst = false;
        }
        text += "]";
    }
    return text;
}

struct DocumentCase
{
    const char* name;
    const char* document;
    const char* lastError;
    const char* entries;
};

class PackageDescriptionFileParserDocument : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P(PackageDescriptionFileParserDocument, GivesItsEntriesAndLastError)
{
    PackageDescriptionFileParser parser;
    EXPECT_TRUE(parser.ParseDocument(GetParam().document));
    EXPECT_EQ(parser.m_lastError, GetParam().lastError);
    EXPECT_EQ(summary(parser.m_entries), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageDescriptionFileParserDocument,
    ::testing::Values(
        DocumentCase{"NoPackageDescriptionReadsAsVersionOne",
                     "<Root><File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"2.40.1234.0\">"
                     "<SuitableProductKey Name=\"XC-*\" RevisionMin=\"1.0\" RevisionMax=\"1.9\"/></File></Root>",
                     "", "a.fw Firmware 2.40.1234.0 (1.0.-1.0) [XC-* 1.0.-1.0-1.9.-1.0]"},
        DocumentCase{"VersionTwoRefusesLaterElements",
                     "<PackageDescription Version=\"2.0\">"
                     "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\"/></PackageDescription>",
                     "Unsupported package description version: 2.0", ""},
        DocumentCase{"VersionTwoAloneIsNoError", "<PackageDescription Version=\"2.0\"/>", "", ""},
        DocumentCase{"MissingVersionRefusesLaterElements",
                     "<PackageDescription><File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\"/>"
                     "</PackageDescription>",
                     "Unsupported package description version: -1.-1", ""},
        DocumentCase{"MissingVersionAloneSaysSo", "<PackageDescription/>",
                     "Version information tag is missing in package format description", ""},
        DocumentCase{"LaterOneZeroVersionIsAccepted",
                     "<PackageDescription Version=\"1.0.7\">"
                     "<File Name=\"a.fw\" Type=\"FPGA\" Description=\"d\" Version=\"1.5\"/></PackageDescription>",
                     "", "a.fw FPGA 1.5.-1.0 (1.0.7.0) []"},
        DocumentCase{"FileWithoutTypeIsDropped",
                     "<PackageDescription Version=\"1.0\">"
                     "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\"/>"
                     "<File Name=\"b.fw\" Description=\"d\" Version=\"2.0\"/>"
                     "<SuitableProductKey Name=\"K\" RevisionMin=\"1.0\" RevisionMax=\"2.0\"/>"
                     "</PackageDescription>",
                     "At least one required attribute for the file tag is missing",
                     "a.fw Firmware 1.0.-1.0 (1.0.-1.0) [K 1.0.-1.0-2.0.-1.0]"},
        DocumentCase{"OrphanKey",
                     "<PackageDescription Version=\"1.0\">"
                     "<SuitableProductKey Name=\"K\" RevisionMin=\"1.0\" RevisionMax=\"2.0\"/></PackageDescription>",
                     "Orphaned 'SuitableProductKey' tag detected", ""},
        DocumentCase{"KeyWithoutRevisionMinIsDroppedSilently",
                     "<PackageDescription Version=\"1.0\">"
                     "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\">"
                     "<SuitableProductKey Name=\"K\" RevisionMax=\"2.0\"/></File></PackageDescription>",
                     "", "a.fw Firmware 1.0.-1.0 (1.0.-1.0) []"},
        DocumentCase{"RepeatedKeyNameKeepsTheFirst",
                     "<PackageDescription Version=\"1.0\">"
                     "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\">"
                     "<SuitableProductKey Name=\"K\" RevisionMin=\"1.0\" RevisionMax=\"2.0\"/>"
                     "<SuitableProductKey Name=\"K\" RevisionMin=\"3.0\" RevisionMax=\"4.0\"/>"
                     "<SuitableProductKey Name=\"B\" RevisionMin=\"0.1\" RevisionMax=\"0.2\"/>"
                     "</File></PackageDescription>",
                     "", "a.fw Firmware 1.0.-1.0 (1.0.-1.0) [B 0.1.-1.0-0.2.-1.0, K 1.0.-1.0-2.0.-1.0]"},
        DocumentCase{"LowerCaseFileIsIgnored",
                     "<PackageDescription Version=\"1.0\">"
                     "<file Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\"/></PackageDescription>",
                     "", ""},
        DocumentCase{"EmptyVersionGivesNoPart",
                     "<PackageDescription Version=\"1.0\">"
                     "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"\"/></PackageDescription>",
                     "", "a.fw Firmware -1.-1.-1.0 (1.0.-1.0) []"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PackageDescriptionFileParser, MalformedXMLFailsAndKeepsWhatCameBefore)
{
    PackageDescriptionFileParser parser;
    EXPECT_FALSE(parser.ParseDocument("<PackageDescription Version=\"1.0\">"
                                      "<File Name=\"a.fw\" Type=\"Firmware\" Description=\"d\" Version=\"1.0\"/>"
                                      "<File Name=\"b.fw\""));
    EXPECT_NE(parser.getErrorCode(), XML_ERROR_NONE);
    EXPECT_EQ(parser.m_entries.size(), 1u);
}

struct VersionCase
{
    const char* name;
    const char* text;
    VersionNumber version;
};

class ParseVersionStringText : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(ParseVersionStringText, GivesItsParts)
{
    EXPECT_EQ(versionText(ParseVersionString(GetParam().text)), versionText(GetParam().version));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseVersionStringText,
                         ::testing::Values(VersionCase{"Empty", "", {-1, -1, -1, 0}},
                                           VersionCase{"OnlyADot", ".", {-1, -1, -1, 0}},
                                           VersionCase{"EmptyPieceSkipped", "1..2", {1, 2, -1, 0}},
                                           VersionCase{"LeadingBlankTrailingLetter", " 7x", {7, -1, -1, 0}},
                                           VersionCase{"NegativeKeepsItsBits", "-1", {4294967295, -1, -1, 0}},
                                           VersionCase{"FifthPartIgnored", "1.2.3.4.5", {1, 2, 3, 4}},
                                           VersionCase{"NoDigitsGiveZero", "a.b", {0, 0, -1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionNumber, OrdersPartByPartWithMissingPartsBelowGivenOnes)
{
    EXPECT_LT(ParseVersionString("1.9"), ParseVersionString("1.9.0"));
    EXPECT_GT(ParseVersionString("2.41.0"), ParseVersionString("2.40.1"));
    EXPECT_EQ(ParseVersionString("1.9.2"), ParseVersionString("1.9.2.0"));
    EXPECT_EQ(VersionToHighestVersionText(ParseVersionString("3.1")), "3.1.-1");
    EXPECT_EQ(VersionToText(ParseVersionString("3.1")), "3.1.-1.0");
}

} // namespace
} // namespace zv::test
