// The wizards a GenICam camera supports: the scripted GenICam camera (the GenTL driver over the scripted producer)
// with a description of each case's own features, opened in the GenICam layout.
#include "deviceFamilies.h"

#include "ScriptedGenICamCamera.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;
using zv::test::CScriptedProducerClient;

// The test's own integer feature number i, read and written through its register.
std::string wizardIntegerFeature(const std::string& name, int i)
{
    // The Integer node finds its register by this name through pValue, so a feature LUTIndex reads
    // and writes LUTIndexReg.
    const std::string reg = name + "Reg";
    // Registers are four bytes long and lie end to end: feature 0 is at kFirstFeatureRegister,
    // feature 3 twelve bytes on. Two features with the same i would share one value. The cast
    // widens i before the multiplication.
    return "<IntReg Name=\"" + reg + "\"><Address>" +
           std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister + 4 * static_cast<uint64_t>(i)) +
           "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg><Integer Name=\"" +
           name + "\"><pValue>" + reg + "</pValue></Integer>";
}

// The position in the list decides the register, so the names have to differ but their order is
// free. An empty list gives a script that adds no feature, to be filled by the caller.
ScriptedGenICamCamera::Script scriptOf(const std::vector<std::string>& integerFeatures)
{
    ScriptedGenICamCamera::Script script;
    int i = 0;
    for (const std::string& name : integerFeatures) {
        // The name in features and the node text belong together: both are added for each feature,
        // with i counting up from 0.
        script.features.push_back(name);
        script.nodes += wizardIntegerFeature(name, i++);
    }
    return script;
}

// Seven features from zvMultiAreaMode to zvAreaHeight, and one of the two resulting offsets.
// zvAreaResultingOffsetX is left out so that a case can see how the wizard copes without it.
const std::vector<std::string> kMultiAreaFeatures = {"zvMultiAreaMode", "zvAreaSelector",        "zvAreaEnable",
                                                     "zvAreaOffsetX",   "zvAreaOffsetY",         "zvAreaWidth",
                                                     "zvAreaHeight",    "zvAreaResultingOffsetY"};

// Each case opens a scripted camera once, collects its wizards in a map from wizard id to
// component handles, and compares an entry with the handles it reads through the GenICam wrapper
// classes.
class WizardSupportGenICamTest : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        // The skip returns from here before the base is set up, and the body of the case does not
        // run. TearDown still does.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        VexlorTest::SetUp();
    }
    void TearDown() override
    {
        // The scripted camera outlives the base's teardown, so that it does not vanish under a
        // device still open. After a skip the optional is empty and reset() does nothing.
        VexlorTest::TearDown();
        m_scripted.reset();
    }
    // The scripted camera with the script's features, opened in the layout.
    va::Device& open(const ScriptedGenICamCamera::Script& script, va::TDeviceInterfaceLayout layout = va::dilGenICam)
    {
        // The camera has to exist before the manager is asked for it. A second call in one case
        // would destroy the first camera, together with the meaning of the reference returned for
        // it.
        m_scripted.emplace(script);
        // The star makes the serial a pattern: a device matches if its serial starts with kSerial.
        va::Device* const pDev =
            manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // An ASSERT cannot be used in a function that returns a reference. GoogleTest reports the
        // exception as a failure of the case.
        if (pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The layout is written while the device is still closed, so that it opens in that layout.
        pDev->interfaceLayout.write(layout);
        pDev->open();
        return *pDev;
    }
    static TWizardMap wizardsOf(va::Device& dev)
    {
        // A new map for each call: what it holds comes from this one check.
        TWizardMap wizards;
        checkForWizards(&dev, wizards);
        return wizards;
    }

    // Empty until open() is called, since the camera needs the script of the case.
    std::optional<ScriptedGenICamCamera> m_scripted;
};

// The handles of the features, each that is valid.
template <typename... TFeatures> std::set<int> validHandlesOf(const TFeatures&... features)
{
    // An invalid feature drops out silently and equal handles fall together. Callers therefore
    // check the size too, or a missing feature would shorten the expected set unnoticed.
    std::set<int> handles;
    (addFeatureToSetIfValid(handles, features), ...);
    return handles;
}

// Every opened device has these two, whatever else it has.
void expectAlwaysPresentWizards(const TWizardMap& wizards)
{
    EXPECT_EQ(wizards.count(wiAOI), 1u);
    EXPECT_EQ(wizards.count(wiPseudoHighQualityWhiteBalance), 1u);
}

TEST_F(WizardSupportGenICamTest, FileAccessFeaturesGiveTheFileAccessWizard)
{
    // Starts without integer features: the names and the nodes of the file features both come from
    // the scripted producer's client.
    ScriptedGenICamCamera::Script script = scriptOf({});
    script.isFileDevice = true;
    for (const std::string& name : CScriptedProducerClient::fileDeviceFeatures())
        script.features.push_back(name);
    script.nodes += CScriptedProducerClient::fileDeviceXml();
    va::Device& dev = open(script);
    const TWizardMap wizards = wizardsOf(dev);
    expectAlwaysPresentWizards(wizards);
    // An ASSERT, because at() below throws for a missing entry.
    ASSERT_EQ(wizards.count(wiFileAccessControl), 1u);

    const gc::FileAccessControl fac(&dev);
    ASSERT_TRUE(fac.fileSize.isValid());
    std::set<int> expected = validHandlesOf(
        fac.fileAccessBuffer, fac.fileAccessLength, fac.fileAccessOffset, fac.fileOpenMode, fac.fileOperationExecute,
        fac.fileOperationResult, fac.fileOperationSelector, fac.fileOperationStatus, fac.fileSelector, fac.fileSize);
    ASSERT_EQ(expected.size(), 10u) << "the nine features and FileSize";
    // The entry also holds the list that the features are in, which makes eleven handles. It is
    // added after the count of ten features.
    expected.insert(fac.fileAccessBuffer.parent().hObj());
    EXPECT_EQ(wizards.at(wiFileAccessControl), expected);
    for (TWizardIDs id : {wiLUTControl, wiMultiAOI, wiSequencerControl, wiLensControl, wiQuickSetup})
        EXPECT_EQ(wizards.count(id), 0u) << id;
}

TEST_F(WizardSupportGenICamTest, MultiAreaWithoutOneResultingOffsetHasEightHandles)
{
    va::Device& dev = open(scriptOf(kMultiAreaFeatures));
    const TWizardMap wizards = wizardsOf(dev);
    expectAlwaysPresentWizards(wizards);
    ASSERT_EQ(wizards.count(wiMultiAOI), 1u);
    const gc::ImageFormatControl ifc(&dev);
    EXPECT_FALSE(ifc.zvAreaResultingOffsetX.isValid());
    // No parent list here, unlike the file access entry: eight valid features, eight handles.
    const std::set<int> expected =
        validHandlesOf(ifc.zvMultiAreaMode, ifc.zvAreaSelector, ifc.zvAreaEnable, ifc.zvAreaOffsetX, ifc.zvAreaOffsetY,
                       ifc.zvAreaWidth, ifc.zvAreaHeight, ifc.zvAreaResultingOffsetY);
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(wizards.at(wiMultiAOI), expected);
    EXPECT_EQ(wizards.count(wiFileAccessControl), 0u);
}

TEST_F(WizardSupportGenICamTest, RequiredFeaturesDecideLUTSequencerAndLensWizards)
{
    // LUT without selector: its list and three features. A sequencer without SequencerSetNext: none. No lens list:
    // none, and nothing raised.
    ScriptedGenICamCamera::Script script =
        scriptOf({"LUTEnable", "LUTIndex", "LUTValue", "SequencerSetSelector", "SequencerMode", "zvAreaSelector"});
    va::Device& dev = open(script);
    TWizardMap wizards;
    // Called directly instead of through wizardsOf(), so that the assertion covers the check alone
    // and not the opening of the camera.
    ASSERT_NO_THROW(checkForWizards(&dev, wizards));
    expectAlwaysPresentWizards(wizards);
    ASSERT_EQ(wizards.count(wiLUTControl), 1u);
    const gc::LUTControl lut(&dev);
    // lutSelector is passed although the script lacks it: it is invalid and drops out. Three
    // features and their list give the four handles expected below.
    std::set<int> expected = validHandlesOf(lut.lutEnable, lut.lutIndex, lut.lutValue, lut.lutSelector);
    expected.insert(lut.lutEnable.parent().hObj());
    EXPECT_EQ(wizards.at(wiLUTControl), expected);
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(wizards.count(wiSequencerControl), 0u);
    EXPECT_EQ(wizards.count(wiLensControl), 0u);
    EXPECT_EQ(wizards.count(wiMultiAOI), 0u) << "one of seven multi-area features";
}

TEST_F(WizardSupportGenICamTest, SequencerWithItsThreeRequiredFeatures)
{
    // SequencerSetActive is the one beyond the required three; it is expected in the entry because
    // the camera has it.
    va::Device& dev =
        open(scriptOf({"SequencerSetSelector", "SequencerSetNext", "SequencerMode", "SequencerSetActive"}));
    const TWizardMap wizards = wizardsOf(dev);
    ASSERT_EQ(wizards.count(wiSequencerControl), 1u);
    const gc::SequencerControl sc(&dev);
    std::set<int> expected =
        validHandlesOf(sc.sequencerSetSelector, sc.sequencerSetNext, sc.sequencerMode, sc.sequencerSetActive);
    // Counted before the list is added, so the complete entry has five handles.
    EXPECT_EQ(expected.size(), 4u);
    expected.insert(sc.sequencerSetSelector.parent().hObj());
    EXPECT_EQ(wizards.at(wiSequencerControl), expected);
}

TEST_F(WizardSupportGenICamTest, GenICamAreaOfInterestNeedsOffsetsAndSize)
{
    // Width and Height are not named here, yet the count of six below includes them: the scripted
    // camera brings them itself.
    va::Device& dev = open(scriptOf({"OffsetX", "OffsetY", "ExposureAuto", "zvGainAutoWidth"}));
    const TWizardMap wizards = wizardsOf(dev);
    const gc::ImageFormatControl ifc(&dev);
    const gc::AcquisitionControl acquisition(&dev);
    const gc::AnalogControl analog(&dev);
    const std::set<int> genICam = validHandlesOf(ifc.offsetX, ifc.offsetY, ifc.width, ifc.height,
                                                 acquisition.exposureAuto, analog.zvGainAutoWidth);
    ASSERT_EQ(genICam.size(), 6u);
    // Each handle is looked up singly instead of comparing whole sets, so the entry may hold other
    // handles as well.
    for (const int hObj : genICam)
        EXPECT_EQ(wizards.at(wiAOI).count(hObj), 1u) << va::Component(hObj).name();
}

TEST_F(WizardSupportGenICamTest, QuickSetupForAnArdex3OfTheMakerInTheGenICamLayout)
{
    ScriptedGenICamCamera::Script script;
    // Vendor and model alone make the difference here; the script adds no feature.
    script.vendor = "Torvane";
    script.model = "zvArdex3 Mono";
    va::Device& dev = open(script);
    EXPECT_EQ(wizardsOf(dev).count(wiQuickSetup), 1u);
    const TWizardMap wizards = wizardsOf(dev);
    // This wizard is told by its presence: the entry exists but lists no handles.
    EXPECT_TRUE(wizards.at(wiQuickSetup).empty());
    // The GenTL driver offers other makers' cameras in the GenICam layout only: the device-specific case is the
    // rule's table (DeviceFamilyTexts.QuickSetupOnlyForCandidatesInTheGenICamLayout).
    EXPECT_THROW(dev.interfaceLayout.write(va::dilDeviceSpecific), va::VexlorRiruvurException);
}

TEST_F(WizardSupportGenICamTest, ExceptionAfterTheGenICamStepsLeavesTheirEntriesWhole)
{
    ScriptedGenICamCamera::Script script = scriptOf(kMultiAreaFeatures);
    va::Device& dev = open(script);
    // The setting loses its image processing list: the colour correction step cannot build its wrapper.
    const int hProcessing = va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").findComponent("ImageProcessing");
    ASSERT_NE(hProcessing, -1);
    // Removed after opening, so the camera itself is intact and the check fails halfway through.
    vexlortest::removeComponent(static_cast<HOBJ>(hProcessing));
    TWizardMap wizards;
    // The map is filled by reference, so entries made before the exception stay. The multi-area
    // entry is complete with eight handles, while wiAOI, which an undisturbed check gives every
    // device, has not been reached.
    EXPECT_THROW(checkForWizards(&dev, wizards), va::VexlorRiruvurException);
    ASSERT_EQ(wizards.count(wiMultiAOI), 1u);
    EXPECT_EQ(wizards.at(wiMultiAOI).size(), 8u);
    EXPECT_EQ(wizards.count(wiColorCorrection), 0u);
    EXPECT_EQ(wizards.count(wiAOI), 0u);
}

TEST_F(WizardSupportGenICamTest, NoQuickSetupForOtherCameras)
{
    // A default script keeps the scripted camera's own vendor and model.
    va::Device& dev = open(ScriptedGenICamCamera::Script());
    const TWizardMap wizards = wizardsOf(dev);
    expectAlwaysPresentWizards(wizards);
    EXPECT_EQ(wizards.count(wiQuickSetup), 0u);
    EXPECT_EQ(wizards.count(wiMultiCoreAcquisition), 0u);
}

} // namespace
