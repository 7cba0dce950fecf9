/*
 * Checks which texts the result of an update check turns into, and which installer file a driver
 * name maps to. Each table row becomes one test through Google Test's value parameters: the TEST_P
 * bodies pass the row's inputs to updatesInformationTexts or driverPackageFileName and compare the
 * result with the row's expected values. Rows share no state, so a new case is just a new row.
 * Expected texts are exact, down to spaces and punctuation, so a change of wording must be made
 * here as well.
 */
#include "updatesInformation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TextsCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    // Drivers reported as outdated, name to version. The map sorts by key, so NotNewerTwoDrivers
    // names virelo first and still expects the trevant line before it.
    std::map<wxString, wxString> drivers;
    const char* current;
    const char* newest;
    UpdatesInformationTexts texts;
};
class UpdatesInformationTextsCase : public ::testing::TestWithParam<TextsCase>
{
};

TEST_P(UpdatesInformationTextsCase, SaysWhatTheCheckFound)
{
    // The release date is the same for each row, so a date line of "Not yet released" comes from
    // the two version arguments.
    const UpdatesInformationTexts texts =
        updatesInformationTexts(GetParam().drivers, GetParam().current, GetParam().newest, "Tue, 03 Jun 2025");
    const UpdatesInformationTexts& expected = GetParam().texts;
    EXPECT_EQ(texts.isNewer, expected.isNewer);
    EXPECT_EQ(texts.heading, expected.heading);
    EXPECT_EQ(texts.versionLine, expected.versionLine);
    EXPECT_EQ(texts.currentVersionLine, expected.currentVersionLine);
    EXPECT_EQ(texts.dateLine, expected.dateLine);
    EXPECT_EQ(texts.driversHeading, expected.driversHeading);
    EXPECT_EQ(texts.driverLines, expected.driverLines);
    EXPECT_EQ(texts.hasDownloadButton, expected.hasDownloadButton);
}

const char* const kInstalled = "The newest Vexlor Diridor version is already installed on your system:";
const char* const kNewer = "A newer Vexlor Diridor version is available:";
const char* const kDate = "Tue, 03 Jun 2025";

// With an equal or higher newest version the version line shows that one, otherwise the current
// one: 2.4.9 against 2.5.1 shows 2.5.1. An empty newest version gives the same texts as a lower
// one. 2.10.0 is newer than 2.5.1 because 10 is above 5. The download button appears for a newer
// version or for an outdated driver, so LowerWithDriver has it although isNewer is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdatesInformationTextsCase,
    ::testing::Values(
        TextsCase{"EqualNoDrivers", {}, "2.5.1", "2.5.1", {false, kInstalled, "2.5.1", "", kDate, "", {}, false}},
        // Ordered as versions, not as texts.
        TextsCase{
            "EqualWithBuildZero", {}, "2.5.1", "2.5.1.0", {false, kInstalled, "2.5.1.0", "", kDate, "", {}, false}},
        TextsCase{
            "NewestLower", {}, "2.5.1", "2.4.9", {false, kInstalled, "2.5.1", "", "Not yet released", "", {}, false}},
        TextsCase{"NewestEmpty", {}, "2.5.1", "", {false, kInstalled, "2.5.1", "", "Not yet released", "", {}, false}},
        TextsCase{"NewerNoDrivers",
                  {},
                  "2.5.1",
                  "2.10.0",
                  {true, kNewer, "2.10.0", "(current version is 2.5.1)", kDate, "", {}, true}},
        TextsCase{"NewerOneDriver",
                  {{"trevant", "2.4.0"}},
                  "2.5.1",
                  "2.6.0",
                  {true,
                   kNewer,
                   "2.6.0",
                   "(current version is 2.5.1)",
                   kDate,
                   "Furthermore, following driver is not up to date:",
                   {"trevant(Version 2.4.0)"},
                   true}},
        TextsCase{"NotNewerTwoDrivers",
                  {{"virelo", "2.4.0"}, {"trevant", "2.3.1"}},
                  "2.5.1",
                  "2.5.1",
                  {false,
                   kInstalled,
                   "2.5.1",
                   "",
                   kDate,
                   "However, following drivers are not up to date:",
                   {"trevant(Version 2.3.1)", "virelo(Version 2.4.0)"},
                   true}},
        TextsCase{"LowerWithDriver",
                  {{"zvArdex", "2.0.0"}},
                  "2.5.1",
                  "2.4.0",
                  {false,
                   kInstalled,
                   "2.5.1",
                   "",
                   "Not yet released",
                   "However, following driver is not up to date:",
                   {"zvArdex(Version 2.0.0)"},
                   true}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PackageCase
{
    const char* name;
    const char* driver;
    bool is64Bit;
    const char* file;
};
class DriverPackageFileName : public ::testing::TestWithParam<PackageCase>
{
};

TEST_P(DriverPackageFileName, NamesTheInstallerOfTheNewestVersion)
{
    EXPECT_EQ(driverPackageFileName(GetParam().driver, "3.8.0", GetParam().is64Bit), GetParam().file);
}

// Several drivers can share one installer, as trevant, virelo and zvArdex do. Names must match in
// case: trevant gives a file, Trevant gives an empty text, just like an unknown driver.
INSTANTIATE_TEST_SUITE_P(Cases, DriverPackageFileName,
                         ::testing::Values(PackageCase{"Trevant", "trevant", true, "VexlorRiruvur-x86_64-3.8.0.exe"},
                                           PackageCase{"Brontal", "zvBrontalfg", true, "zvBrontal-x86_64-3.8.0.msi"},
                                           PackageCase{"Virelo", "virelo", true, "VexlorRiruvur-x86_64-3.8.0.exe"},
                                           PackageCase{"Ardex", "zvArdex", true, "VexlorRiruvur-x86_64-3.8.0.exe"},
                                           PackageCase{"Pondrel", "Pondrelfg", true, "Ferrun_Pondrel-x86_64-3.8.0.msi"},
                                           PackageCase{"Veskel", "Veskelfg", true, "Veskel_Murrin-x86_64-3.8.0.msi"},
                                           PackageCase{"ThirtyTwoBit", "trevant", false, "VexlorRiruvur-x86-3.8.0.exe"},
                                           PackageCase{"Unknown", "zvV4L", true, ""},
                                           PackageCase{"CaseCounts", "Trevant", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
