// The names the quick setup wizard recognises and records.
#include "WizardQuickSetupNames.h"

#include "vexlorTestEnvironment.h"

#include <string>

#include <gtest/gtest.h>

namespace wizardQuickSetupNamesTest {
namespace {

namespace va = Vexlor::acquire;

// One row of the prefix test. The instantiation below uses name as the test's suffix, so it must
// be unique and made of letters and digits.
struct BayerNameCase
{
    const char* name;
    const char* text;
    bool isBayer;
};
class StringStartsWithBayer : public ::testing::TestWithParam<BayerNameCase>
{
};

TEST_P(StringStartsWithBayer, OnlyAtTheStart)
{
    EXPECT_EQ(stringStartsWithBayer(GetParam().text), GetParam().isBayer);
}

// The cases cover an empty text, "xBayer" with the word one character too late, a format without
// it, the bare word, and the word with a suffix. "Bayer" alone already counts, so nothing needs to
// follow it.
INSTANTIATE_TEST_SUITE_P(Cases, StringStartsWithBayer,
                         ::testing::Values(BayerNameCase{"Empty", "", false}, BayerNameCase{"Later", "xBayer", false},
                                           BayerNameCase{"Mono", "Mono8", false},
                                           BayerNameCase{"Prefix", "Bayer", true},
                                           BayerNameCase{"Format", "BayerRG8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class QuickSetupPropertyPath : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        camera().open();
        // The handle of the setting list that both path tests pass in. It is looked up after the
        // camera is opened.
        m_hSettings = va::DeviceComponentLocator(&camera(), va::dmltSetting, "").searchBase();
    }
    int m_hSettings = -1;
};

// The path starts below "Base": the LUT switch gives "ImageProcessing/LUTOperations/LUTEnable",
// with the lists in between kept and no leading slash.
TEST_F(QuickSetupPropertyPath, ListsBelowTheBaseSettingThenTheName)
{
    const va::ImageProcessing processing(&camera());
    EXPECT_EQ(quickSetupPropertyPath(processing.lutEnable, m_hSettings), "ImageProcessing/LUTOperations/LUTEnable");
    EXPECT_EQ(quickSetupPropertyPath(processing.colorProcessing, m_hSettings), "ImageProcessing/ColorProcessing");
}

// A property outside the settings is not cut: its name alone.
TEST_F(QuickSetupPropertyPath, OutsideTheSettingsTheNameAlone)
{
    EXPECT_EQ(quickSetupPropertyPath(camera().serial, m_hSettings), "Serial");
}

} // namespace
} // namespace wizardQuickSetupNamesTest
