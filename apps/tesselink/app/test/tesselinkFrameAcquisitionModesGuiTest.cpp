// The acquisition mode choice of the main frame for the scripted GenICam camera opened by the frame's device data
// handler: the modes its dictionary offers, "MultiFrame" only with a frame count, its current mode selected.
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

struct AcquisitionModesCase
{
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> modes;
    bool hasFrameCount;
    std::vector<wxString> offered;
    // Empty: nothing selected.
    const char* selected;
    bool isMultiFrameAvailable;
};

class AcquisitionModes : public TesselinkGuiTest, public ::testing::WithParamInterface<AcquisitionModesCase>
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        pumpPending();
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
};

TEST_P(AcquisitionModes, OffersWhatTheDeviceSupportsAndSelectsItsMode)
{
    const AcquisitionModesCase& row = GetParam();
    ScriptedGenICamCamera::Script script;
    script.acquisitionModes = row.modes;
    if (row.hasFrameCount) {
        script.features.push_back("AcquisitionFrameCount");
        script.nodes = "<IntReg Name=\"AcquisitionFrameCount\"><Address>" +
                       std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister) +
                       "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned"
                       "</Sign><Endianess>LittleEndian</Endianess></IntReg>";
    }
    m_scripted.emplace(script);
    m_manager.emplace();
    va::Device* const pDev = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
    ASSERT_NE(pDev, nullptr);
    pDev->interfaceLayout.write(va::dilGenICam);
    const wxString serial(pDev->serial.read());

    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    DevicePropertyHandler& handler = access.devicePropertyHandler();
    handler.UpdateTreeMap();
    handler.SetActiveDevice(serial);
    handler.OpenDriver(serial, pFrame, 1);
    ASSERT_TRUE(handler.GetActiveDeviceAcquisitionMode().isValid());
    EXPECT_EQ(handler.GetActiveDeviceAcquisitionFrameCount().isValid(), row.hasFrameCount);

    EXPECT_EQ(pFrame->UpdateAcquisitionModes(), row.isMultiFrameAvailable);
    wxComboBox* const pCombo = access.acquisitionModeCombo();
    ASSERT_NE(pCombo, nullptr);
    std::vector<wxString> offered;
    for (unsigned int i = 0; i < pCombo->GetCount(); ++i)
        offered.push_back(pCombo->GetString(i));
    EXPECT_EQ(offered, row.offered);
    if (row.selected[0] == '\0')
        EXPECT_EQ(pCombo->GetSelection(), wxNOT_FOUND);
    else
        EXPECT_EQ(pCombo->GetStringSelection(), row.selected);
    handler.CloseDriver(serial);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcquisitionModes,
    ::testing::Values(AcquisitionModesCase{"AllThree",
                                           {{"MultiFrame", 2}, {"Continuous", 0}, {"SingleFrame", 1}},
                                           true,
                                           {"Continuous", "MultiFrame", "SingleFrame"},
                                           "MultiFrame",
                                           true},
                      // The dictionary offers it, but without a frame count it cannot be used.
                      AcquisitionModesCase{"MultiFrameNeedsTheFrameCount",
                                           {{"SingleFrame", 1}, {"MultiFrame", 2}, {"Continuous", 0}},
                                           false,
                                           {"Continuous", "SingleFrame"},
                                           "SingleFrame",
                                           false},
                      AcquisitionModesCase{"ContinuousOnly", {}, false, {"Continuous"}, "Continuous", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
