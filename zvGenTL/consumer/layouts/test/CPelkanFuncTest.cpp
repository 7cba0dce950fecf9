#include "pelkanFuncFixture.h"

#include "driverframework/ObjectHandlerCall.h"
#include "kelvane/kelvane.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr uint64_t kFeatureBase = 0x100;

// ---- Construction ----

struct ConstructionCase
{
    const char* name;
    std::string extra;
    std::function<void(TestPelkanFunc&, const std::vector<AccessRecord>&)> check;
};

class PelkanFuncConstructionTest : public PelkanFuncTest, public ::testing::WithParamInterface<ConstructionCase>
{
};

TEST_P(PelkanFuncConstructionTest, ResolvesAndCompletesTheFeatureBlock)
{
    TestPelkanFunc& func = build(GetParam().extra);
    GetParam().check(func, registerWrites());
}

const std::string kTapsOneTwo = enumXml("SensorTaps", kFeatureBase, {"One", "Two"});
const std::string kTapsTwo = enumXml("SensorTaps", kFeatureBase, {"Zero", "Two"});

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanFuncConstructionTest,
    ::testing::Values(
        ConstructionCase{"TapsOneWithoutOffsetY", kTapsOneTwo + "<Integer Name=\"Dummy\"><Value>0</Value></Integer>",
                         [](TestPelkanFunc& f, const auto&) { EXPECT_EQ(f.m_features.SensorTaps->ToString(), "One"); }},
        ConstructionCase{"TapsTwoWithoutOne", kTapsTwo,
                         [](TestPelkanFunc& f, const auto&) { EXPECT_EQ(f.m_features.SensorTaps->ToString(), "Two"); }},
        ConstructionCase{"TapsUntouchedWithWritableOffsetY",
                         kTapsTwo + intXml("OffsetY", kFeatureBase + 8),
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_EQ(f.m_features.SensorTaps->ToString(), "Zero");
                         }},
        ConstructionCase{"BalanceWhiteAutoOff", enumXml("BalanceWhiteAuto", kFeatureBase, {"Continuous", "Off"}),
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_EQ(f.m_features.BalanceWhiteAuto->ToString(), "Off");
                         }},
        ConstructionCase{"MakerSpeedFirst",
                         enumXml("GainAutoSpeed", kFeatureBase, {"Slow"}) +
                             enumXml("zvGainAutoSpeed", kFeatureBase + 4, {"Fast"}),
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_EQ(f.m_features.GainAutoSpeed->GetNode()->GetName(), "zvGainAutoSpeed");
                         }},
        ConstructionCase{"GainAbsWhenGainNotImplemented",
                         floatXml("GainAbs", kFeatureBase) +
                             "<Float Name=\"Gain\"><ImposedAccessMode>NI</ImposedAccessMode><Value>0</Value></Float>",
                         [](TestPelkanFunc& f, const auto&) {
                             ASSERT_TRUE(f.m_features.Gain);
                             EXPECT_EQ(f.m_features.Gain->GetNode()->GetName(), "GainAbs");
                         }},
        ConstructionCase{"CompletenessFlags",
                         enumXml("TriggerSelector", kFeatureBase, {"FrameStart", "AcquisitionStart"}) +
                             enumXml("TriggerMode", kFeatureBase + 4, {"Off", "On"}) +
                             enumXml("TriggerSource", kFeatureBase + 8, {"Line0"}) +
                             enumXml("TriggerActivation", kFeatureBase + 12, {"RisingEdge"}) +
                             floatXml("GainAutoUpperLimit", kFeatureBase + 16) +
                             floatXml("zvExposureAutoLowerLimit", kFeatureBase + 24) +
                             floatXml("ExposureAutoUpperLimitAbs", kFeatureBase + 32),
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_TRUE(f.m_features.TriggerFeaturesComplete);
                             EXPECT_TRUE(f.m_features.AutoLimitsComplete);
                             EXPECT_EQ(f.m_features.TriggerSelectorEntryCount, 2u);
                         }},
        ConstructionCase{"NothingFound", "",
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_FALSE(f.m_features.TriggerFeaturesComplete);
                             EXPECT_FALSE(f.m_features.AutoLimitsComplete);
                             EXPECT_FALSE(f.m_features.Gain);
                             EXPECT_EQ(f.m_features.ModelNameSuffixCode, 0u);
                         }},
        ConstructionCase{"DispatchThreadAtTheHighestLevel", "",
                         [](TestPelkanFunc& f, const auto&) {
                             EXPECT_TRUE(f.m_dispatchThread.isRunning());
                             EXPECT_EQ(f.m_dispatchThread.getPriority(), 6u);
                             EXPECT_EQ(f.m_appliedSetting.m_expose_us, -1);
                             EXPECT_EQ(f.m_appliedSetting.m_exposeMode, -1);
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModelCase
{
    const char* name;
    const char* model;
    uint32_t code;
};

class PelkanFuncModelTest : public PelkanFuncTest, public ::testing::WithParamInterface<ModelCase>
{
};

TEST_P(PelkanFuncModelTest, SuffixCodeComesFromTheLastOfAtLeastTwoLetters)
{
    std::string bytes = GetParam().model;
    bytes.resize(16, '\0');
    setRegister(kFeatureBase + 0x20, bytes);
    EXPECT_EQ(build(stringXml("DeviceModelName", kFeatureBase + 0x20)).m_features.ModelNameSuffixCode,
              GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncModelTest,
                         ::testing::Values(ModelCase{"LowerCaseC", "xyzc", 2}, ModelCase{"CAlone", "C", 0},
                                           ModelCase{"G", "ab-G", 1}, ModelCase{"I", "abI", 4},
                                           ModelCase{"Other", "abX", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncTest, NoSingleFrameFailsWithItsText)
{
    const std::string mode = intRegXml("ModeReg", kAcquisitionModeAddress) +
                             "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value>"
                             "</EnumEntry><pValue>ModeReg</pValue></Enumeration>";
    try {
        build(mode, {"AcquisitionMode"});
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        EXPECT_EQ(e.getErrorString(), "Failed to obtain pointer to AcquisitionMode SingleFrame. This mode is needed by "
                                      "the selected interface");
    }
}

// ---- Trampoline ----

TEST_F(PelkanFuncTest, TrampolineRefusesBadRecordsAndTurnsExceptionsIntoCodes)
{
    TestPelkanFunc& func = build("");
    ParamRecord self = pointerRecord(&func);
    ParamRecord notPointer{};
    notPointer.type = prtInt;
    EXPECT_EQ(CPelkanFunc::DoInstallFileCall(INVALID_ID, INVALID_ID, &self, 0, nullptr, 0), -2111);
    EXPECT_EQ(CPelkanFunc::DoInstallFileCall(INVALID_ID, INVALID_ID, &notPointer, 1, nullptr, 0), -2111);
    ParamRecord null = pointerRecord(nullptr);
    EXPECT_EQ(CPelkanFunc::DoInstallFileCall(INVALID_ID, INVALID_ID, &null, 1, nullptr, 0), -2111);

    using Stub = int (*)(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t);
    for (Stub stub : {&CPelkanFunc::DoFileUploadCall, &CPelkanFunc::DoFileDownloadCall,
                      &CPelkanFunc::DoInstallFileCall, &CPelkanFunc::DoExecuteFileCall,
                      &CPelkanFunc::DoFirmwareUpdateCall})
        EXPECT_EQ(stub(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), -2127);
    EXPECT_EQ(func.UpdateFirmware(), -2126);
    EXPECT_EQ(func.VerifyFirmwareChecksum(), -2126);
    EXPECT_TRUE(messagesFrom("ObjectHandlerCall").empty());

    func.throwFromInstall = true;
    EXPECT_EQ(CPelkanFunc::DoInstallFileCall(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), -2124);
    EXPECT_EQ(lastError().first, -2124);
    EXPECT_EQ(lastError().second, "install refused");
    const std::vector<std::string> lines = messagesFrom("ObjectHandlerCall");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("): install refused.\n"), std::string::npos) << lines.front();
}

// ---- Binning ----

struct BinningCase
{
    const char* name;
    int64_t maxH;
    int64_t maxV;
    std::vector<std::string> entries;
};

class PelkanFuncBinningTest : public PelkanFuncTest, public ::testing::WithParamInterface<BinningCase>
{
};

std::vector<std::string> dictionaryOf(HOBJ hProp)
{
    std::vector<std::pair<std::string, int32_t>> table;
    CComponentAccessor(hProp).getTranslationTable(table);
    std::vector<std::string> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    return names;
}

TEST_P(PelkanFuncBinningTest, OffersTheModesTheMaximaAllow)
{
    TestPelkanFunc& func = build("");
    const HOBJ hList = CComponentAccessor(0).createList("BinningTest", 0, cfReadAccess | cfWriteAccess);
    const HOBJ hProp = func.RegisterBinningModeProperty(hList, cfWriteAccess, 3, GetParam().maxH, GetParam().maxV);
    EXPECT_EQ(dictionaryOf(hProp), GetParam().entries);
    EXPECT_EQ(readInt32(hProp), 0);
    CComponentAccessor(hList).deleteList();
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncBinningTest,
                         ::testing::Values(BinningCase{"ThreeOne", 3, 1, {"Off", "BinningH"}},
                                           BinningCase{"TwoTwo", 2, 2, {"Off", "BinningH", "BinningV", "BinningHV"}},
                                           BinningCase{"FourFour",
                                                       4,
                                                       4,
                                                       {"Off", "BinningH", "BinningV", "BinningHV", "Binning3H",
                                                        "Binning3V", "Binning3H3V"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncTest, BinningRebuildKeepsAnOfferedValueElseOff)
{
    TestPelkanFunc& func = build("");
    const HOBJ hList = CComponentAccessor(0).createList("BinningRebuild", 0, cfReadAccess | cfWriteAccess);
    const HOBJ hProp = func.RegisterBinningModeProperty(hList, cfWriteAccess, 0, 4, 4);
    writeInt32(hProp, 3);
    EXPECT_EQ(func.RegisterBinningModeProperty(hList, cfWriteAccess, 0, 2, 2), hProp);
    EXPECT_EQ(readInt32(hProp), 3);
    func.RegisterBinningModeProperty(hList, cfWriteAccess, 0, 2, 1);
    EXPECT_EQ(readInt32(hProp), 0);
    EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::string>{"Off", "BinningH"}));
    CComponentAccessor(hList).deleteList();
}

TEST_F(PelkanFuncTest, FindComponentByNameWithItsAlternative)
{
    build("");
    const HOBJ hList = CComponentAccessor(0).createList("FindTest", 0, cfReadAccess | cfWriteAccess);
    const HOBJ hGain = registerProp(listOf(hList), "GainAbs", kTypeInt32, cfReadAccess, 2);
    EXPECT_EQ(CPelkanFunc::FindComponentByName("GainAbs", hList), hGain);
    EXPECT_EQ(CPelkanFunc::FindComponentByName("Gain", hList), INVALID_ID);
    EXPECT_EQ(CPelkanFunc::FindComponentByName(hList, "Gain", "GainAbs"), hGain);
    EXPECT_EQ(CPelkanFunc::FindComponentByName(hList, "Gain", ""), INVALID_ID);
    EXPECT_EQ(CPelkanFunc::FindComponentByName(hList, "Gain", "Other"), INVALID_ID);
    CComponentAccessor(hList).deleteList();
}

TEST_F(PelkanFuncTest, TriggerWidthExposureNeedsTheModeAndCompleteTriggerFeatures)
{
    const std::string trigger = enumXml("TriggerSelector", kFeatureBase, {"FrameStart"}) +
                                enumXml("TriggerMode", kFeatureBase + 4, {"Off", "On"}) +
                                enumXml("TriggerSource", kFeatureBase + 8, {"Line0"}) +
                                enumXml("TriggerActivation", kFeatureBase + 12, {"RisingEdge"});
    TestPelkanFunc& func = build(trigger + enumXml("ExposureMode", kFeatureBase + 16, {"Timed", "TriggerWidth"}));
    EXPECT_TRUE(CPelkanFunc::SupportsTriggerWidthExposure(func.m_features));
    CameraFeatures incomplete = func.m_features;
    incomplete.TriggerFeaturesComplete = false;
    EXPECT_FALSE(CPelkanFunc::SupportsTriggerWidthExposure(incomplete));
    CameraFeatures withoutMode = func.m_features;
    withoutMode.ExposureMode = nullptr;
    EXPECT_FALSE(CPelkanFunc::SupportsTriggerWidthExposure(withoutMode));
}

} // namespace
} // namespace zv::test
