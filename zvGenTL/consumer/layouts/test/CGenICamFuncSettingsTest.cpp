/*
 * Saves settings of the layout to RAM and loads them back, looking at the stored text as well as
 * at the camera's registers. A test builds the layout with its feature lists, sets a gain per
 * selector entry directly in the registers, saves, zeroes the gains, invalidates the node map and
 * loads again. The other tests change one condition of that round trip: a locked transport layer,
 * the older entry point, a manipulated bag entry, or a setting stored under the older descriptor.
 * Settings in RAM are not tied to the driver object, so each test uses a name of its own and
 * deletes it at the end.
 */
#include "genICamFuncFixture.h"

#include "kelvane/kelvaneSettings.h"

#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

// The gain registers start at 0x210 and are 4 bytes each, so Blue with the value 2 is found at
// 0x218.
constexpr uint64_t kGainSelectorRegAddress = 0x200;
constexpr uint64_t kGainRawAddress = 0x210;

// GainSelector with three entries, each selecting its own GainRaw register; both stored in settings.
std::string gainSelectorXml()
{
    // The selector's value times 4 is added to the address of GainRawReg, so one GainRaw node
    // reaches three registers. Without the pSelected link nothing would tell a save that GainRaw
    // has a value per entry. The maximum of 100 is what later makes 999 an invalid value.
    return registerXml("GainSelectorReg", kGainSelectorRegAddress) +
           "<Enumeration Name=\"GainSelector\"><Streamable>Yes</Streamable><pSelected>GainRaw</pSelected>"
           "<EnumEntry Name=\"All\"><Value>0</Value></EnumEntry><EnumEntry Name=\"Red\"><Value>1</Value></EnumEntry>"
           "<EnumEntry Name=\"Blue\"><Value>2</Value></EnumEntry><pValue>GainSelectorReg</pValue></Enumeration>"
           "<IntReg Name=\"GainRawReg\"><Address>" +
           std::to_string(kGainRawAddress) +
           "</Address><pIndex Offset=\"4\">GainSelectorReg</pIndex><Length>4</Length><AccessMode>RW</AccessMode>"
           "<pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>LittleEndian"
           "</Endianess></IntReg><Integer Name=\"GainRaw\"><Streamable>Yes</Streamable><pValue>GainRawReg</pValue>"
           "<Min>0</Min><Max>100</Max></Integer>";
}

class GenICamFuncSettingsTest : public GenICamFuncTest
{
protected:
    void TearDown() override
    {
        zvDeleteSetting(settingName().c_str(), sfRAM, 0, 1);
        GenICamFuncTest::TearDown();
    }

    // withLock decides whether the camera has the TLParamsLocked feature at all, not whether it is
    // locked. The feature lists are created explicitly, since the tests expect the "GenICam" list
    // to be in place.
    TestGenICamFunc& buildForSettings(bool withLock = true)
    {
        CameraOptions options;
        options.tlParamsLocked = withLock;
        options.extra = gainSelectorXml();
        options.extraFeatures = "<pFeature>GainSelector</pFeature><pFeature>GainRaw</pFeature>";
        TestGenICamFunc& func = build(options, 0);
        func.CreateFeatureLists(func.GetCameraList());
        return func;
    }

    static std::string settingName()
    {
        return std::string("gcSetting_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The first call, without a buffer, only asks for the size; the second one reads. The text is
    // cut at its first zero because the size can include the terminator. A setting that cannot be
    // read gives an empty string.
    std::string storedText() const
    {
        size_t size = 0;
        if (zvReadSettingFromRAM(settingName().c_str(), nullptr, &size, 0, 1) != 0 || size == 0)
            return std::string();
        std::string text(size, '\0');
        EXPECT_EQ(zvReadSettingFromRAM(settingName().c_str(), text.data(), &size, 0, 1), 0);
        return text.substr(0, text.find('\0'));
    }

    // Writes past the node map, which therefore does not notice the change; tests call
    // InvalidateNodes afterwards so that no stale value is used.
    void setGain(int entry, uint32_t value) { setRegister32(kGainRawAddress + 4 * entry, value); }
    // Reads through the selector as an application would and ignores cached values. It leaves the
    // selector at the given entry.
    uint32_t gain(int entry)
    {
        GenApi::CNodeMapRef& nodeMap = func().GetGenICamAdapter()->GetNodeMap();
        GenApi::CEnumerationPtr(nodeMap._GetNode("GainSelector"))->SetIntValue(entry, true);
        return static_cast<uint32_t>(GenApi::CIntegerPtr(nodeMap._GetNode("GainRaw"))->GetValue(false, true));
    }

    int save(unsigned int flags = 0)
    {
        return func().SaveSettings(m_pDriver->GetDriverData(), settingName(), sfRAM | flags, 0);
    }
    int load() { return func().LoadSettings(m_pDriver->GetDriverData(), settingName(), sfRAM, 0); }
};

TEST_F(GenICamFuncSettingsTest, SavedSettingHoldsTheBagInPlaceOfTheGenICamList)
{
    buildForSettings();
    ASSERT_NE(child(CGenICamFunc::FindSettingCameraList(m_pDriver->GetDriverData()), "GenICam"), INVALID_ID);
    EXPECT_EQ(save(), 0);
    const std::string text = storedText();
    EXPECT_NE(text.find(CGenICamFunc::FeatureBagPropertyName), std::string::npos);
    EXPECT_NE(text.find("# {05D8C294-F295-4dfb-9D01-096BD04049F4}"), std::string::npos);
    EXPECT_NE(text.find("# GenApi persistence file (version 3.5.0)"), std::string::npos);
    // The quoted name would come from the unrolled list, so its absence shows that the features
    // are stored in the bag only.
    EXPECT_EQ(text.find("\"AcquisitionControl\""), std::string::npos);
    EXPECT_TRUE(logged('I', "entries have been stored in the feature bag"));
    // The live tree keeps its list; only the stored copy lacks it.
    EXPECT_NE(child(CGenICamFunc::FindSettingCameraList(m_pDriver->GetDriverData()), "GenICam"), INVALID_ID);
}

TEST_F(GenICamFuncSettingsTest, UserSetFlagSavesWithTheBagger)
{
    buildForSettings();
    // With this flag the stored text carries a different GUID line from the plain save in the test
    // above.
    EXPECT_EQ(save(0x80000), 0);
    EXPECT_NE(storedText().find("# {4709CB3C-7322-4460-84C3-DA11DDA09939}"), std::string::npos);
}

TEST_F(GenICamFuncSettingsTest, LockedTransportLayerRefusesSavingAndLoading)
{
    buildForSettings();
    // This save succeeds, so the later refusal can only come from the lock.
    EXPECT_EQ(save(), 0);
    setRegister32(kTLParamsLockedAddress, 1);
    func().GetGenICamAdapter()->InvalidateNodes();
    // Deleted so that the existence check below, where a nonzero result means not found, proves
    // that the refused save stored nothing.
    zvDeleteSetting(settingName().c_str(), sfRAM, 0, 1);
    EXPECT_EQ(save(), -2128);
    EXPECT_NE(zvDoesSettingExist(settingName().c_str(), sfRAM, 0, 1), 0);
    EXPECT_EQ(load(), -2128);
}

TEST_F(GenICamFuncSettingsTest, DeviceWithoutTLParamsLockedIsNeverRefused)
{
    buildForSettings(false);
    EXPECT_EQ(save(), 0);
}

TEST_F(GenICamFuncSettingsTest, OldEntryPointIsRefusedWithLastErrorOnly)
{
    buildForSettings();
    const size_t errorsBefore = messages('E').size();
    // The setting template is passed here where the other tests pass the driver data. The refusal
    // must show in the return code without adding an error to the log.
    EXPECT_EQ(func().LoadSettings(m_pDriver->GetSettingTemplate(), settingName(), sfRAM, 0), -2127);
    EXPECT_EQ(messages('E').size(), errorsBefore);
}

TEST_F(GenICamFuncSettingsTest, SaveThenLoadRestoresEveryGainOfTheSelector)
{
    buildForSettings();
    // The gains become 10, 20 and 30. They differ so that a save which covers only the currently
    // selected entry cannot pass.
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 10 + 10 * static_cast<uint32_t>(entry));
    ASSERT_EQ(save(), 0);
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 0);
    func().GetGenICamAdapter()->InvalidateNodes();
    EXPECT_EQ(load(), 0);
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_EQ(gain(entry), 10u + 10u * static_cast<uint32_t>(entry)) << entry;
}

TEST_F(GenICamFuncSettingsTest, RejectedBagEntryFailsTheLoadButTheRestIsApplied)
{
    buildForSettings();
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 10 + static_cast<uint32_t>(entry));
    ASSERT_EQ(save(), 0);
    std::string text = storedText();
    // The stored value of the last entry becomes one the device refuses.
    const size_t at = text.rfind("GainRaw\t12");
    ASSERT_NE(at, std::string::npos) << text;
    // The 10 characters replaced are the name, the tab and "12". The new text is one longer, and
    // the size passed below adds one more for the terminator.
    text.replace(at, 10, "GainRaw\t999");
    ASSERT_EQ(zvWriteSettingToRAM(settingName().c_str(), text.c_str(), text.size() + 1, 0, 1), 0);
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 0);
    func().GetGenICamAdapter()->InvalidateNodes();
    try {
        load();
        ADD_FAILURE() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2034);
        EXPECT_EQ(e.getErrorString().rfind("Failed to load setting (GenApi runtime error): ", 0), 0u)
            << e.getErrorString();
    }
    // The entries before the rejected one must have reached the device although the load ended in
    // an exception.
    EXPECT_EQ(gain(0), 10u);
    EXPECT_EQ(gain(1), 11u);
}

TEST_F(GenICamFuncSettingsTest, OlderDescriptorLoadsThroughTheUnrolledLists)
{
    buildForSettings();
    // The legacy form is the current one without its layout part.
    const std::string legacy =
        CComponentAccessor(m_pDriver->GetDriverData()).getStringParam(pidContentDescriptor);
    const std::string current = legacy + "(interface layout: GenICam)";
    // The descriptor is switched to the older form only while the setting is stored, and back
    // before the load, so the load faces a setting whose descriptor differs from its own.
    m_pDriver->SetDriverDataDescriptor(legacy);
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 40 + static_cast<uint32_t>(entry));
    // An older driver stored the unrolled feature lists.
    HOBJ hOlder = INVALID_ID;
    // The unrolled copy is a separate list that the caller has to delete once it is exported.
    func().PrepareUnrolledSetting(m_pDriver->GetDriverData(), hOlder);
    CComponentAccessor(hOlder).exportToFile(settingName(), sfRAM, 0);
    CComponentAccessor(hOlder).deleteList();
    m_pDriver->SetDriverDataDescriptor(current);
    for (int entry = 0; entry < 3; ++entry)
        setGain(entry, 0);
    func().GetGenICamAdapter()->InvalidateNodes();
    // A feature the live lists lost is found only in the unrolled copy.
    const HOBJ hControl =
        child(child(CGenICamFunc::FindSettingCameraList(m_pDriver->GetDriverData()), "GenICam"),
              "AcquisitionControl");
    ASSERT_NE(child(hControl, "ExposureTime"), INVALID_ID);
    // The stored setting still contains ExposureTime, but the live list no longer does. The load
    // must log this and still return 0.
    EXPECT_EQ(zvPropListRemoveComp(child(hControl, "ExposureTime"), 1), 0);
    try {
        EXPECT_EQ(load(), 0);
    } catch (const Ezv& e) {
        FAIL() << e.getErrorString() << "(" << e.getErrorCode() << ")";
    }
    size_t lines = 0;
    for (const std::string& message : messages('I'))
        if (message.find("No FeatureBag content detected") != std::string::npos)
            ++lines;
    // Exactly one line, so the fallback to the lists is taken and reported once.
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(logged('E', "Internal error! Feature ExposureTime detected"));
    // The load must leave the driver data with the descriptor it had before.
    EXPECT_EQ(CComponentAccessor(m_pDriver->GetDriverData()).getStringParam(pidContentDescriptor), current);
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_EQ(gain(entry), 40u + static_cast<uint32_t>(entry)) << entry;
}

} // namespace
} // namespace zv::test
