/*
 * Tests where settings are kept, as files or in the RAM store, and how their names become file
 * names. Most store tests export a list first and then delete, query or read the setting, with
 * flag bits choosing the location. A setting that cannot be found is reported with code -2025. The
 * last part covers turning text from a device into a usable setting name.
 */
#include "settingsTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace zv;
using namespace zv::test;

struct FileNameCase
{
    const char* name;
    const char* settingName;
    const char* fileName;
};

class SettingFileName : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(SettingFileName, AppendsXmlOnlyWithoutInnerDot)
{
    EXPECT_EQ(settingFileName(GetParam().settingName), GetParam().fileName);
}

// A dot prevents the extension if it stands inside the last path part: "cam1.txt" stays as it is.
// A dot at the start or end of the name or in a directory does not count, and a backslash
// separates directories like a slash. A name ending in a slash is left alone, while an empty one
// becomes ".xml".
INSTANTIATE_TEST_SUITE_P(Cases, SettingFileName,
                         ::testing::Values(FileNameCase{"NoDot", "settings/cam1", "settings/cam1.xml"},
                                           FileNameCase{"LeadingDot", ".cam1", ".cam1.xml"},
                                           FileNameCase{"TrailingDot", "cam1.", "cam1..xml"},
                                           FileNameCase{"InnerDot", "cam1.txt", "cam1.txt"},
                                           FileNameCase{"DotInDirectory", "my.dir/cam1", "my.dir/cam1.xml"},
                                           FileNameCase{"TrailingSlash", "dir/cam1.txt/", "dir/cam1.txt/"},
                                           FileNameCase{"Backslash", "a.b\\cam1", "a.b\\cam1.xml"},
                                           FileNameCase{"Empty", "", ".xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SettingStores : public CSettingsFixture
{
};

// The file the export wrote goes; a file of the setting's bare name is someone else's (it stayed, and that one went,
// before).
TEST_F(SettingStores, DeleteRemovesTheExportedFileOnly)
{
    CPropList& list = addList("cam");
    const std::string name = path("cam1");
    exportSetting(name, &list, sfFile);
    // A second file under the bare name, without the extension, to show that deleting does not
    // touch it.
    writeFile(name, "x");
    deleteSetting(name, 0, sfFile);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists(name + ".xml"));
    EXPECT_FALSE(doesSettingExist(name, 0, sfFile));
    // The bare file still exists, yet the setting counts as missing, because the lookup goes by
    // the name with ".xml".
    EXPECT_EQ(codeOf([&] { deleteSetting(name, 0, sfFile); }), -2025);
}

TEST_F(SettingStores, DeleteChecksStorageLocation)
{
    CPropList& list = addList("cam");
    exportSetting("cam1", &list, sfRAM);
    // The setting exists in RAM, so the code is about the location and not about a missing
    // setting.
    EXPECT_EQ(codeOf([&] { deleteSetting("cam1", 0, sfNative); }), -2008);
    EXPECT_EQ(codeOf([&] { deleteSetting("cam1", 0, sfNative | sfNativeOption); }), -2008);
    try {
        // Deleting takes exactly one location. The message shows the combined flag bits in
        // hexadecimal.
        deleteSetting("cam1", 0, sfFile | sfRAM);
        FAIL() << "combined locations accepted";
    } catch (const EInvalidInputParameter& e) {
        EXPECT_EQ(e.getErrorString(),
                  "Unsupported storage location for 'deleteSetting' operation detected: 0x00005000");
    }
    // The refused calls must have left the entry in RAM alone.
    EXPECT_TRUE(doesSettingExist("cam1", 0, sfRAM));
    deleteSetting("cam1", 0, sfRAM);
    EXPECT_FALSE(doesSettingExist("cam1", 0, sfRAM));
    try {
        deleteSetting("cam1", 0, sfRAM);
        FAIL() << "second delete succeeded";
    } catch (const ECantAccessData& e) {
        EXPECT_EQ(e.getErrorString(), "Could not locate setting 'cam1' in RAM");
    }
}

TEST_F(SettingStores, ExistenceTestUsesFileRuleAndPrefersRAM)
{
    CPropList& list = addList("cam");
    const std::string name = path("cam1");
    EXPECT_FALSE(doesSettingExist(name, 0, sfFile));
    // Without any location flag the export goes to a file, as the next line confirms.
    exportSetting(name, &list, 0);
    EXPECT_TRUE(std::filesystem::exists(name + ".xml"));
    EXPECT_TRUE(doesSettingExist(name, 0, sfFile));
    // With both flags set RAM decides: the file is there, but no RAM entry, so the answer is
    // false.
    EXPECT_FALSE(doesSettingExist(name, 0, sfFile | sfRAM));
}

TEST_F(SettingStores, WriteToRAMReplacesOnlyExistingEntries)
{
    // Writing replaces the text of an existing entry and does not create one; entries come from an
    // export.
    EXPECT_EQ(codeOf([&] { writeSettingToRAM("never", "<x/>"); }), -2025);
    // A lookup with the map's index operator would have left an empty entry behind despite the
    // error.
    EXPECT_EQ(settingRAMStore().count("never"), 0u);
    EXPECT_EQ(codeOf([&] { readSettingFromRAM("never"); }), -2025);
    CPropList& list = addList("cam");
    exportSetting("ram", &list, sfRAM);
    writeSettingToRAM("ram", "replaced");
    EXPECT_EQ(readSettingFromRAM("ram"), "replaced");
}

TEST_F(SettingStores, RAMExportStoresTheWholeDocument)
{
    CPropList& list = addList("cam");
    addProperty(vtInt, "Gain");
    const std::string name = path("both");
    // One export fills both stores, so the RAM text can be compared with the file and with a
    // direct export using the same flags.
    exportSetting(name, &list, sfFile | sfRAM);
    EXPECT_EQ(readSettingFromRAM(name), readFile(name + ".xml"));
    EXPECT_EQ(readSettingFromRAM(name), exportText(list, sfFile | sfRAM));
}

TEST_F(SettingStores, ContentDescriptorIsTheRootTypeDescriptor)
{
    CPropList& list = addList("cam");
    // Has to be set before the exports, since the query reads the exported text and not the list.
    list.setTypeDescriptor("CameraSettings");
    exportSetting("ram", &list, sfRAM);
    exportSetting(path("file"), &list, sfFile);
    EXPECT_EQ(getSettingContentDescriptor("ram", 0, sfRAM), "CameraSettings");
    EXPECT_EQ(getSettingContentDescriptor(path("file"), 0, sfFile), "CameraSettings");
}

// The query reads the text as the import does: up to its first zero byte; one that is no base64 as written.
TEST_F(SettingStores, EncodedContentDescriptorReadsAsTheImportReadsIt)
{
    // Put directly into the store, because an export would produce a complete document. An opening
    // tag is enough for the query.
    settingRAMStore()["zero"] = "<PropList contentDescriptor=\"YQBi\" contentDescriptorEncoding=\"base64\">";
    EXPECT_EQ(getSettingContentDescriptor("zero", 0, sfRAM), "a");
    // The blank and the exclamation mark are outside the base64 alphabet, so the text comes back
    // undecoded.
    settingRAMStore()["bad"] = "<PropList contentDescriptor=\"a b!\" contentDescriptorEncoding=\"base64\">";
    EXPECT_EQ(getSettingContentDescriptor("bad", 0, sfRAM), "a b!");
}

TEST_F(SettingStores, ContentDescriptorErrors)
{
    CPropList& list = addList("cam");
    // This list has no type descriptor. The setting is found but lacks a descriptor, which is a
    // different error from a missing setting.
    exportSetting("plain", &list, sfRAM);
    try {
        getSettingContentDescriptor("plain", 0, sfRAM);
        FAIL() << "descriptor found in a setting without one";
    } catch (const EIncompatibleComponents& e) {
        EXPECT_EQ(e.getErrorString(), "No content descriptor detected in setting 'plain'");
    }
    EXPECT_EQ(codeOf([&] { getSettingContentDescriptor("missing", 0, sfRAM); }), -2025);
    EXPECT_EQ(codeOf([&] { getSettingContentDescriptor(path("missing"), 0, sfFile); }), -2025);
}

struct SanitizeCase
{
    const char* name;
    const char* deviceText;
    const char* settingName;
};

class SanitizeSettingName : public ::testing::TestWithParam<SanitizeCase>
{
};

TEST_P(SanitizeSettingName, GivesOneHarmlessFileName)
{
    const std::string result = sanitizeSettingName(GetParam().deviceText);
    EXPECT_EQ(result, GetParam().settingName);
    EXPECT_EQ(result.find('/'), std::string::npos);
    // front() needs a non-empty string. That holds even for empty input, which gives "_".
    EXPECT_NE(result.front(), '.');
}

// Replacement goes character by character and keeps the length: the six characters "../../" become
// six underscores. A dot within a name stays, as in "cam.v2", while a leading one is replaced.
// Empty input is the exception and gains one character.
INSTANTIATE_TEST_SUITE_P(Cases, SanitizeSettingName,
                         ::testing::Values(SanitizeCase{"Plain", "VX-120C_4711", "VX-120C_4711"},
                                           SanitizeCase{"ParentDirectory", "../../etc/passwd", "______etc_passwd"},
                                           SanitizeCase{"AbsolutePath", "/tmp/x", "_tmp_x"},
                                           SanitizeCase{"Backslash", "a\\b", "a_b"},
                                           SanitizeCase{"InnerDotKept", "cam.v2", "cam.v2"},
                                           SanitizeCase{"HiddenFile", ".profile", "_profile"},
                                           SanitizeCase{"ControlAndBlank", "a b\n", "a_b_"},
                                           SanitizeCase{"Empty", "", "_"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
