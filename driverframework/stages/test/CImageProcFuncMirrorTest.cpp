/*
 * Checks how the mirror stage publishes its features and how Prepare turns them into one mirror
 * mode per channel for the filter. The first tests work on the stage's own features: names,
 * dictionaries and which of them are hidden. The others bind request 0 to the Base setting, write
 * values there, call Prepare and read the result back from the filter and the request's processing
 * parameters. The binding has to come before the writes, because the values are looked up in the
 * setting that the request refers to.
 */
#include "driverframework/CImageProcFuncMirror.h"

#include "driverFixture.h"
#include "driverframework/chainStages.h"
#include "driverframework/channelDocumentation.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using MirrorStage = CImageProcFuncMirror;

class CImageProcFuncMirrorTest : public ChainStageFixture<MirrorStage, ckMirror>
{
protected:
    // Goes down two levels: the list of channels, then the channel's own list, whose entry 0 is
    // the mode.
    HOBJ channelMode(uint32_t channel) const { return entry(entry(feature(MirrorStage::fChannels), channel), 0); }
};

TEST_F(CImageProcFuncMirrorTest, PublishesItsFeatureTree)
{
    const HOBJ hImageProcessing = entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex);
    EXPECT_EQ(m_pStage->GetDeprecatedMode(), entry(hImageProcessing, MirrorStage::kDeprecatedModeIndex));
    EXPECT_EQ(nameOf(m_pStage->GetDeprecatedMode()), "MirrorMode");
    EXPECT_TRUE(hasInvisibleFlag(m_pStage->GetDeprecatedMode()));
    EXPECT_EQ(m_pStage->GetFeatureList(), entry(hImageProcessing, MirrorStage::kListIndex));
    EXPECT_EQ(nameOf(feature(MirrorStage::fOperationMode)), "MirrorOperationMode");
    EXPECT_EQ(dictionaryOf(feature(MirrorStage::fOperationMode)),
              (std::vector<std::pair<std::string, int32_t>>{{"Global", 0}, {"ChannelBased", 1}}));
    EXPECT_EQ(dictionaryOf(feature(MirrorStage::fModeGlobal)),
              (std::vector<std::pair<std::string, int32_t>>{{"Off", 0}, {"TopDown", 1}, {"LeftRight", 2}}));
    // The dictionary ends at 2, yet 3 has to be accepted and read back unchanged. It is the sum of
    // TopDown (1) and LeftRight (2), and the Prepare cases use it as a mode as well.
    writeInt(feature(MirrorStage::fModeGlobal), 3);
    EXPECT_EQ(readInt(feature(MirrorStage::fModeGlobal)), 3);
    for (uint32_t c = 0; c < MirrorStage::kChannelListCount; ++c) {
        const HOBJ hChannel = entry(feature(MirrorStage::fChannels), c);
        EXPECT_EQ(nameOf(hChannel), "Channel-" + std::to_string(c));
        EXPECT_EQ(CComponentAccessor(hChannel).getStringParam(pidDocString), BuildChannelDocumentation(c, false));
        EXPECT_EQ(nameOf(channelMode(c)), "MirrorMode");
    }
}

TEST_F(CImageProcFuncMirrorTest, OperationModeSwitchesBetweenGlobalAndChannels)
{
    // Collects the list of channels, each channel and each channel's mode, since hiding the outer
    // list alone would not satisfy the test.
    std::vector<HOBJ> channelParts = {feature(MirrorStage::fChannels)};
    for (uint32_t c = 0; c < MirrorStage::kChannelListCount; ++c) {
        channelParts.push_back(entry(feature(MirrorStage::fChannels), c));
        channelParts.push_back(channelMode(c));
    }
    // The global mode and the channel parts must be hidden in opposition: for true the global mode
    // is hidden and the channel parts are shown, for false the reverse. The deprecated mode stays
    // hidden in both states.
    const auto expectShown = [&](bool isChannelBased) {
        EXPECT_EQ(hasInvisibleFlag(feature(MirrorStage::fModeGlobal)), isChannelBased);
        for (const HOBJ hObj : channelParts) {
            EXPECT_EQ(hasInvisibleFlag(hObj), !isChannelBased) << nameOf(hObj);
        }
        EXPECT_TRUE(hasInvisibleFlag(m_pStage->GetDeprecatedMode()));
    };
    // Checked before any write, so this also fixes Global as the default operation mode.
    expectShown(false);
    writeInt(feature(MirrorStage::fOperationMode), 1);
    expectShown(true);
    writeInt(feature(MirrorStage::fOperationMode), 0);
    expectShown(false);
}

struct PrepareCase
{
    const char* name;
    // Receives lookups instead of finished handles, because the handles belong to the bound
    // setting and exist only once the test is running. The first lookup takes a feature index, the
    // second a channel number and returns that channel's mode.
    std::function<void(const std::function<HOBJ(uint32_t)>& feature, const std::function<HOBJ(uint32_t)>& channel,
                       HOBJ hDeprecated)>
        arrange;
    bool isEnabled;
    // Compared only when isEnabled is true; in the disabled cases the zeros are not checked.
    std::array<int32_t, 3> modes;
};

class CImageProcFuncMirrorPrepare : public CImageProcFuncMirrorTest, public ::testing::WithParamInterface<PrepareCase>
{
};

TEST_P(CImageProcFuncMirrorPrepare, ChoosesTheChannelModes)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hControl = entry(m_pDriver->GetRequestControlsList(), 0);
    // The control must name the setting before it is bound, so that the request resolves to Base
    // and Prepare reads the values that arrange writes below.
    writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(m_pDriver->GetBaseSetting()));
    head.BindRequestControl(hControl);
    head.UpdateRequestControlBinding();
    const HOBJ hImageProcessing = entry(m_pDriver->GetBaseSetting(), kSettingImageProcessingIndex);
    const HOBJ hList = entry(hImageProcessing, MirrorStage::kListIndex);
    GetParam().arrange(
        [hList](uint32_t index) { return entry(hList, index); },
        [hList](uint32_t channel) { return entry(entry(entry(hList, MirrorStage::fChannels), channel), 0); },
        entry(hImageProcessing, MirrorStage::kDeprecatedModeIndex));
    // Taken right before Prepare, so the comparison below shows that even an enabled mirror asks
    // for no further intermediate buffer.
    const uint32_t buffersBefore = head.GetIntermediateBufferCount();
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    CFltMirror& filter = m_pStage->GetFilter(0);
    EXPECT_EQ(filter.IsEnabled(), GetParam().isEnabled);
    EXPECT_EQ(head.GetIntermediateBufferCount(), buffersBefore);
    if (GetParam().isEnabled) {
        EXPECT_EQ(filter.GetChannelModes(), GetParam().modes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CImageProcFuncMirrorPrepare,
    ::testing::Values(PrepareCase{"FreshDefaultsAreOff", [](auto&, auto&, HOBJ) {}, false, {0, 0, 0}},
                      PrepareCase{"GlobalOffNotAtDefaultSkipsTheFallback",
                                  [](auto& feature, auto&, HOBJ hDeprecated) {
                                      // Writing 2 and then 0 leaves the value equal to the default
                                      // but no longer marked as default. Prepare must treat this
                                      // as an explicit Off, so the deprecated mode 1 below has no
                                      // effect.
                                      writeInt(feature(MirrorStage::fModeGlobal), 2);
                                      writeInt(feature(MirrorStage::fModeGlobal), 0);
                                      writeInt(hDeprecated, 1);
                                  },
                                  false,
                                  {0, 0, 0}},
                      PrepareCase{"GlobalAtDefaultTakesTheDeprecatedMode",
                                  [](auto&, auto&, HOBJ hDeprecated) { writeInt(hDeprecated, 2); },
                                  true,
                                  {2, 2, 2}},
                      PrepareCase{"GlobalModeForAllChannels",
                                  [](auto& feature, auto&, HOBJ) { writeInt(feature(MirrorStage::fModeGlobal), 3); },
                                  true,
                                  {3, 3, 3}},
                      PrepareCase{"ChannelBased",
                                  [](auto& feature, auto& channel, HOBJ) {
                                      writeInt(feature(MirrorStage::fOperationMode), 1);
                                      // One channel that is not off is enough to enable the
                                      // filter; the other two keep 0, which gives {0, 3, 0}.
                                      writeInt(channel(1), 3);
                                  },
                                  true,
                                  {0, 3, 0}},
                      PrepareCase{"ChannelBasedAllOffTakesTheDeprecatedMode",
                                  [](auto& feature, auto&, HOBJ hDeprecated) {
                                      writeInt(feature(MirrorStage::fOperationMode), 1);
                                      // With all channel modes at 0 the deprecated mode steps in
                                      // and applies to every channel: 1 becomes {1, 1, 1}.
                                      writeInt(hDeprecated, 1);
                                  },
                                  true,
                                  {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The packed format leaves the candidates, so the internal converter in front unpacks it.
TEST_F(CImageProcFuncMirrorTest, AnEnabledMirrorDropsTheMono12PackedCandidates)
{
    CProcHead& head = *m_pDriver->GetRequest(0);
    const HOBJ hControl = entry(m_pDriver->GetRequestControlsList(), 0);
    writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(m_pDriver->GetBaseSetting()));
    head.BindRequestControl(hControl);
    head.UpdateRequestControlBinding();
    const HOBJ hList = entry(entry(m_pDriver->GetBaseSetting(), kSettingImageProcessingIndex), MirrorStage::kListIndex);
    // Mode 2 enables the filter; a disabled one would have no reason to narrow the candidates.
    writeInt(entry(hList, MirrorStage::fModeGlobal), 2);
    // Only the stage itself, without the stages in front.
    CFuncObj* const pPredecessor = m_pStage->GetPredecessor();
    m_pStage->SetPredecessor(nullptr);
    // Packed and unpacked formats alternate, so the check below also shows that the remaining ones
    // keep their order.
    head.GetProcessingParameters().candidateInputFormats = {ibpfMono12Packed_V2, ibpfMono16, ibpfMono12Packed_V1,
                                                            ibpfMono8};
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    // Put back before the result is checked, as the stage is still part of the driver's chain. The
    // EXPECT above does not leave the test on failure, so this line is reached then too.
    m_pStage->SetPredecessor(pPredecessor);
    EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats,
              (std::vector<TImageBufferPixelFormat>{ibpfMono16, ibpfMono8}));
}

} // namespace
} // namespace zv::test
