#include "gentlconsumer/pelkanFlashUpload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_flash {
namespace {

TEST(PelkanFlashUploadTest, KindsByTheLastFourCharactersAndASafeName)
{
    const std::vector<std::pair<std::string, int>> cases{
        {"camera.XML", 1},       {"camera.Zip", 1},      {"image.FPG", 2},     {"C:\\dir\\cam.xml", 1},
        {"/tmp/dir.x/cam_1-a.zip", 1}, {"a.b", -2108},   {"xml", -2108},       {"", -2108},
        {"dir/", -2108},         {"cam;x.xml", -2108},   {"cam x.xml", -2108}, {"cam%s.fpg", -2108},
        {"caméra.xml", -2108},   {".xml", 1},            {"cam.xml.txt", -2108}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(FlashFileKind(name), kind) << name;
}

TEST(PelkanFlashUploadTest, TheFileNameIsThePartAfterTheLastSeparator)
{
    EXPECT_EQ(FlashFileNamePart("C:\\dir\\cam.xml"), "cam.xml");
    EXPECT_EQ(FlashFileNamePart("/a/b\\c/d.zip"), "d.zip");
    EXPECT_EQ(FlashFileNamePart("cam.xml"), "cam.xml");
}

TEST(PelkanFlashUploadTest, URLsNameTheFileAndItsUnpaddedSize)
{
    EXPECT_EQ(FlashLocalDescriptionURL("cam.xml", 5), "Local:cam.xml;41280000;5");
    EXPECT_EQ(FlashLocalDescriptionURL("cam.zip", 0x1ABCD), "Local:cam.zip;41280000;1abcd");
    EXPECT_EQ(FlashDownloadDescriptionURL("descriptions.example", "cam.xml"),
              "http://descriptions.example//Frame_Grabber/CameraDescriptions/cam.xml");
}

TEST(PelkanFlashUploadTest, PagesAndRegionBounds)
{
    EXPECT_EQ(FlashPageCount(1), 3U);
    EXPECT_EQ(FlashPageCount(2), 24U);
    EXPECT_EQ(FlashPageCount(3), 0U);
    EXPECT_EQ(FlashPageAddress(1, 2), 0x412C0000U);
    EXPECT_EQ(FlashPageAddress(2, 23), 0x415E0000U);
    EXPECT_EQ(CheckFlashFileSize(1, 3U * 0x20000), 0);
    EXPECT_EQ(CheckFlashFileSize(1, 3U * 0x20000 + 1), -2108);
    EXPECT_EQ(CheckFlashFileSize(2, 24U * 0x20000), 0);
    EXPECT_EQ(CheckFlashFileSize(2, 24U * 0x20000 + 1), -2108);
    EXPECT_EQ(CheckFlashFileSize(2, UINT64_MAX), -2108);
    EXPECT_EQ(CheckFlashFileSize(0, 1), -2108);
}

TEST(PelkanFlashUploadTest, URLsLongerThanTheirRegistersAreRefused)
{
    const std::string host = "cams.example";
    const std::string prefix = "http://" + host + "//Frame_Grabber/CameraDescriptions/";
    // The download URL is the longer one; 511 bytes leave room for the terminating zero.
    const std::string fits(511 - prefix.size(), 'a');
    EXPECT_EQ(CheckFlashURLLengths(fits, 5, host), 0);
    EXPECT_EQ(CheckFlashURLLengths(fits + "a", 5, host), -2108);
    EXPECT_EQ(CheckFlashURLLengths("cam.xml", 5, std::string(600, 'h')), -2108);
    EXPECT_EQ(CheckFlashURLLengths(std::string(500, 'a'), UINT64_MAX, ""), -2108);
}

TEST(PelkanFlashUploadTest, FirmwareVersionGate)
{
    struct Case
    {
        const char* pText;
        int result;
        const char* pMessagePart;
    };
    const std::vector<Case> cases{
        {"9199", -2127, "does not support firmware updates. Min version required: 010002, version detected: 9199"},
        {"9200", -2127, "deprecated firmware update procedure"},
        {"10001", -2127, "version detected: 10001"},
        {"10002", 0, ""},
        {"010002", 0, ""},
        {"0x2712", 0, ""},
        {"abc", -2122, "(string value: abc)"},
        {"", -2122, "to 64 bit integer"},
        {"99999999999999999999999", -2122, "to 64 bit integer"}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(CheckFlashFirmwareVersion(c.pText, message), c.result) << c.pText;
        EXPECT_NE(message.find(c.pMessagePart), std::string::npos) << c.pText << ": " << message;
        if (c.result == 0) {
            EXPECT_TRUE(message.empty());
        }
    }
}

class PelkanFlashSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvFlashSettingsXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        m_path = m_directory + "/flash.conf";
    }
    void TearDown() override
    {
        std::remove((m_directory + "/link.conf").c_str());
        std::remove(m_path.c_str());
        ::rmdir(m_directory.c_str());
    }
    void write(const std::string& text, mode_t mode)
    {
        std::ofstream(m_path) << text;
        ASSERT_EQ(::chmod(m_path.c_str(), mode), 0);
    }

    std::string m_directory;
    std::string m_path;
};

TEST_F(PelkanFlashSettingsTest, AnOwnerOnlyFileGivesKeyCommitValueAndHost)
{
    write("# installer\nManufacturerModeKey = 0x1234ABCD\nCommitValue=77\nDescriptionServerHost=cams.example:8080\n",
          0600);
    FlashUploadSettings settings;
    ASSERT_TRUE(ReadFlashUploadSettings(m_path, settings, ::geteuid()));
    EXPECT_TRUE(settings.hasKey);
    EXPECT_EQ(settings.manufacturerModeKey, 0x1234ABCDU);
    EXPECT_TRUE(settings.hasCommitValue);
    EXPECT_EQ(settings.commitValue, 77U);
    EXPECT_EQ(settings.descriptionServerHost, "cams.example:8080");
}

TEST_F(PelkanFlashSettingsTest, AFileOthersCanReadOrChangeIsRefused)
{
    for (const mode_t mode : {0644, 0640, 0602, 0660}) {
        write("ManufacturerModeKey=1\n", mode);
        FlashUploadSettings settings;
        EXPECT_FALSE(ReadFlashUploadSettings(m_path, settings, ::geteuid())) << std::oct << mode;
        EXPECT_FALSE(settings.hasKey);
    }
}

TEST_F(PelkanFlashSettingsTest, AnotherOwnerALinkOrNoFileIsRefused)
{
    write("ManufacturerModeKey=1\n", 0600);
    FlashUploadSettings settings;
    EXPECT_FALSE(ReadFlashUploadSettings(m_path, settings, ::geteuid() + 1));
    const std::string link = m_directory + "/link.conf";
    ASSERT_EQ(::symlink(m_path.c_str(), link.c_str()), 0);
    EXPECT_FALSE(ReadFlashUploadSettings(link, settings, ::geteuid()));
    EXPECT_FALSE(ReadFlashUploadSettings(m_directory + "/missing.conf", settings, ::geteuid()));
}

TEST_F(PelkanFlashSettingsTest, BadValuesAreNotTaken)
{
    write("ManufacturerModeKey=0x1FFFFFFFF\nCommitValue=12ab\nDescriptionServerHost=evil/path;x\n", 0600);
    FlashUploadSettings settings;
    ASSERT_TRUE(ReadFlashUploadSettings(m_path, settings, ::geteuid()));
    EXPECT_FALSE(settings.hasKey);
    EXPECT_FALSE(settings.hasCommitValue);
    EXPECT_TRUE(settings.descriptionServerHost.empty());
}

} // namespace
} // namespace layout_flash
} // namespace zv::test
