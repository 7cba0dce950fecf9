// The scripted GenICam camera with the pixel formats a test names.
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

class ScriptedCameraPixelFormats : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so neither the base set-up nor the test body runs.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        VexlorTest::SetUp();
    }
    void TearDown() override
    {
        // The base class is torn down first, so the scripted camera still exists meanwhile.
        // Resetting is harmless when no camera was opened.
        VexlorTest::TearDown();
        m_scripted.reset();
    }
    va::Device& open(const ScriptedGenICamCamera::Script& script)
    {
        // The camera has to exist before the device manager is asked for it; emplace also destroys
        // one from an earlier call.
        m_scripted.emplace(script);
        va::Device* const pDev =
            manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // Throws because the ASSERT macros need a function returning void; GoogleTest reports the
        // exception as a failure of the test.
        if (pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The layout is chosen before the device is opened, so that it opens as a GenICam device.
        pDev->interfaceLayout.write(va::dilGenICam);
        pDev->open();
        return *pDev;
    }

    // Optional because the script is known only once a test calls open().
    std::optional<ScriptedGenICamCamera> m_scripted;
};

TEST_F(ScriptedCameraPixelFormats, TheFirstNamedFormatIsCurrent)
{
    ScriptedGenICamCamera::Script script;
    // The order matters: the first entry is the one read back as current before anything is
    // written.
    script.pixelFormats = {{"BayerRG8", 0x01080009}, {"Mono8", 0x01080001}};
    va::Device& dev = open(script);
    const va::GenICam::ImageFormatControl format(&dev);
    EXPECT_EQ(format.pixelFormat.readS(), "BayerRG8");
    std::vector<std::string> names;
    format.pixelFormat.getTranslationDictStrings(names);
    EXPECT_EQ(names, (std::vector<std::string>{"BayerRG8", "Mono8"}));
    format.pixelFormat.writeS("Mono8");
    EXPECT_EQ(format.pixelFormat.readS(), "Mono8");
}

TEST_F(ScriptedCameraPixelFormats, WithoutNamesMono8IsTheOnlyFormat)
{
    va::Device& dev = open(ScriptedGenICamCamera::Script());
    const va::GenICam::ImageFormatControl format(&dev);
    std::vector<std::string> names;
    format.pixelFormat.getTranslationDictStrings(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Mono8"}));
}

} // namespace
