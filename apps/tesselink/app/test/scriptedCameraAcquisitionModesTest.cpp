// The scripted GenICam camera with the acquisition modes a test names.
#include "ScriptedGenICamCamera.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// Owns the scripted camera for the length of one test; a test describes it in a script and opens
// it through the device manager.
class ScriptedCameraAcquisitionModes : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        // The check comes before the base class sets anything up. GTEST_SKIP leaves this function
        // and the test body is not run, but TearDown still is; m_scripted is then empty and its
        // reset does nothing.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        VexlorTest::SetUp();
    }
    void TearDown() override
    {
        // The base class tears down first, so the camera outlives whatever that step still does
        // with the device.
        VexlorTest::TearDown();
        m_scripted.reset();
    }
    va::Device& open(const ScriptedGenICamCamera::Script& script)
    {
        // The camera must exist before the manager is asked for its serial.
        m_scripted.emplace(script);
        va::Device* const pDev =
            manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        if (pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        pDev->interfaceLayout.write(va::dilGenICam);
        pDev->open();
        return *pDev;
    }
    // Returns the mode names in dictionary order and hands the selected one back through current.
    static std::vector<std::string> modesOf(va::Device& dev, std::string& current)
    {
        const va::Property mode(va::ComponentLocator(dev.hDrv()).findComponent("AcquisitionMode", 0, INT32_MAX));
        current = mode.readS();
        std::vector<std::pair<std::string, long long>> dictionary;
        va::EnumPropertyI64<long long>(mode.hObj()).getTranslationDict(dictionary);
        std::vector<std::string> names;
        for (const auto& entry : dictionary)
            names.push_back(entry.first);
        return names;
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
};

TEST_F(ScriptedCameraAcquisitionModes, TheFirstNamedModeIsCurrent)
{
    ScriptedGenICamCamera::Script script;
    // The values 2, 0, 1 are out of order on purpose: the list must follow the script, and the
    // current mode is the first one named, not the one with the lowest value.
    script.acquisitionModes = {{"MultiFrame", 2}, {"Continuous", 0}, {"SingleFrame", 1}};
    std::string current;
    EXPECT_EQ(modesOf(open(script), current), (std::vector<std::string>{"MultiFrame", "Continuous", "SingleFrame"}));
    EXPECT_EQ(current, "MultiFrame");
}

TEST_F(ScriptedCameraAcquisitionModes, WithoutNamesContinuousIsTheOnlyMode)
{
    std::string current;
    EXPECT_EQ(modesOf(open(ScriptedGenICamCamera::Script()), current), std::vector<std::string>{"Continuous"});
    EXPECT_EQ(current, "Continuous");
}

} // namespace
