/*
 * Checks that zv::deviceSettingName turns any of the listed device texts into a name directly
 * inside the settings folder, and that the call creates this folder with private access.
 * DataDirectoryTest gives each test a fresh temporary data directory and points the environment
 * variable at it, so SetUp has to finish before the function under test is called.
 */
#include "base/settingNames.h"

#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// A data directory of its own, named by VEXLOR_RIRUVUR_DATA_DIR.
class DataDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zvSettingNames.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dataDirectory = pattern;
        std::filesystem::create_directories(m_dataDirectory + "/logs");
        chmod((m_dataDirectory + "/logs").c_str(), 0700);
        zvtest::writeFile(m_dataDirectory + "/logs/zvDebugFlags.zvd", "");
        m_dataDir.emplace("VEXLOR_RIRUVUR_DATA_DIR", m_dataDirectory.c_str());
    }

    void TearDown() override
    {
        m_dataDir.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDirectory, ignored);
    }

    std::string folder() const { return m_dataDirectory + "/" + zv::kDeviceSettingsFolder; }

    std::string m_dataDirectory;

private:
    // Optional because the value is known only once SetUp has made the directory, and so that
    // TearDown can end the override before it removes that directory.
    std::optional<zvtest::ScopedEnvironmentVariable> m_dataDir;
};

struct SettingNameCase
{
    const char* name;
    const char* deviceText;
    const char* settingName; // below the settings folder
};

class deviceSettingName : public DataDirectoryTest, public ::testing::WithParamInterface<SettingNameCase>
{
};

// Device texts once became paths relative to the working directory: "../../x" reached files elsewhere.
TEST_P(deviceSettingName, StaysInsideTheSettingsFolder)
{
    const std::string name = zv::deviceSettingName(GetParam().deviceText);
    EXPECT_EQ(name, folder() + "/" + GetParam().settingName);
    // Resolves ".." steps even when the file does not exist, so a name that climbs out would show
    // a different parent folder.
    const std::filesystem::path file = std::filesystem::weakly_canonical(name + ".xml");
    EXPECT_EQ(file.parent_path(), std::filesystem::path(folder()));
}

// Separators, control characters and a leading dot become '#', while later dots stay. In "../../x"
// the first dot and both slashes change, which gives "#.#..#x"; without slashes the remaining ".."
// is plain text.
INSTANTIATE_TEST_SUITE_P(Cases, deviceSettingName,
                         ::testing::Values(SettingNameCase{"Plain", "F3", "F3"}, SettingNameCase{"Slash", "A/B", "A#B"},
                                           SettingNameCase{"ClimbsUp", "../../x", "#.#..#x"},
                                           SettingNameCase{"Dot", ".", "#"}, SettingNameCase{"DotDot", "..", "#."},
                                           SettingNameCase{"FileNameCharacters", "<>:\"/\\|?*", "#########"},
                                           SettingNameCase{"ControlCharacters", "a\tb\x7f\x1f", "a#b##"},
                                           SettingNameCase{"InnerDotsStay", "a.b..c", "a.b..c"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataDirectoryTest, CreatesAPrivateSettingsFolder)
{
    // Called for its side effect: asking for a name creates the folder that is examined next.
    zv::deviceSettingName("S1");
    struct stat status = {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // An existing folder is used as it is.
    EXPECT_EQ(zv::deviceSettingName("S1"), folder() + "/S1");
}

} // namespace
