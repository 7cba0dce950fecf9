/*
 * Checks what a request carries once it is prepared from the camera settings: its delivered pixel
 * format, layout, Bayer parity, tap geometry, user data and padding. The tables set pixel format,
 * test mode, bit depth or parity, then read the result from the request's processing head or its
 * data. Other tests ask the device's function object directly for the transfer format, for its
 * activity while requests are queued, and for a layout that is described without memory. Settings
 * have to be written before prepare(), which is where they reach the request.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/CVirtualBuffer.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"
#include "virelo/effectiveTestMode.h"

#include "virtualRequestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;
using Entry = CVirtualDeviceFunc::TCameraEntry;

// What a setting makes the request deliver.
struct DeliveryCase
{
    const char* name;
    // A fixed format decides the delivery by itself in this table. With ibpfAuto the test mode
    // decides, for some modes together with the channel bit depth.
    int32_t pixelFormat;
    int32_t testMode;
    int32_t channelBitDepth;
    TImageBufferPixelFormat delivered;
    // The format the layout is allocated in.
    TImageBufferPixelFormat layoutFormat;
};

class DeliveredFormat : public VirtualRequestTest, public ::testing::WithParamInterface<DeliveryCase>
{
};

TEST_P(DeliveredFormat, FollowsPixelFormatOrTestModeAndDepth)
{
    const DeliveryCase& c = GetParam();
    open();
    setSize(64, 48);
    set(Entry::ceChannelBitDepth, c.channelBitDepth);
    set(Entry::ceTestMode, c.testMode);
    set(Entry::cePixelFormat, c.pixelFormat);
    CProcHead& head = prepare(0);
    EXPECT_EQ(head.GetDeliveredPixelFormat(), c.delivered);
    // The head must point at the layout inside the request's own data, not at a copy. The check is
    // fatal because the following lines dereference the pointer.
    ASSERT_EQ(head.GetCurrentLayout(), &dataOf(0).m_layout);
    // Delivered and allocated format can differ: ibpfRaw is delivered in a layout allocated as
    // ibpfMono8.
    EXPECT_EQ(head.GetCurrentLayout()->GetPixelFormat(), c.layoutFormat);
    EXPECT_EQ(head.GetCurrentLayout()->GetWidth(), 64u);
    EXPECT_EQ(head.GetCurrentLayout()->GetHeight(), 48u);
}

// Rows with a fixed format use a depth that does not match it, such as ibpfYUV422Packed at 12, to
// show that the depth is ignored. In the ibpfAuto rows the mono ramp turns depth 12 into
// ibpfMono12 and the YUV ramp turns depth 10 into ibpfYUV422_10Packed, while the leaky pixel image
// stays ibpfMono8 at depth 12.
INSTANTIATE_TEST_SUITE_P(
    Table, DeliveredFormat,
    ::testing::Values(
        DeliveryCase{"YUV422PackedIgnoresDepth", ibpfYUV422Packed, 3, 12, ibpfYUV422Packed, ibpfYUV422Packed},
        DeliveryCase{"YUV422_10Packed", ibpfYUV422_10Packed, 3, 8, ibpfYUV422_10Packed, ibpfYUV422_10Packed},
        DeliveryCase{"RawAllocatesMono8", ibpfRaw, 3, 12, ibpfRaw, ibpfMono8},
        DeliveryCase{"AutoMonoRampAtDepth12", ibpfAuto, vtmMovingMonoRamp, 12, ibpfMono12, ibpfMono12},
        DeliveryCase{"AutoYUVRampAtDepth10", ibpfAuto, vtmMovingYUV422PackedRamp, 10, ibpfYUV422_10Packed,
                     ibpfYUV422_10Packed},
        DeliveryCase{"AutoLeakyPixelIsMono8", ibpfAuto, vtmLeakyPixelTestImageMono8Bayer, 12, ibpfMono8, ibpfMono8},
        DeliveryCase{"Mono12Packed_V1", ibpfMono12Packed_V1, 3, 8, ibpfMono12Packed_V1, ibpfMono12Packed_V1},
        DeliveryCase{"YUV411ReachesMode27", ibpfYUV411_UYYVYY_Packed, 3, 8, ibpfYUV411_UYYVYY_Packed,
                     ibpfYUV411_UYYVYY_Packed},
        // The buffer of this mode follows the depth: so does what the request says it delivers.
        DeliveryCase{"AutoHotAndColdBayerAtDepth12", ibpfAuto, vtmHotAndColdPixelTestImageBayer, 12, ibpfMono12,
                     ibpfMono12}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeDepthCase
{
    int32_t testMode;
    int32_t bitDepth;
};

class DeliveredAndInstalledFormat : public VirtualRequestTest, public ::testing::WithParamInterface<ModeDepthCase>
{
};

// The chain plans with the delivered format, the stages see the installed one: both must agree.
TEST_P(DeliveredAndInstalledFormat, AreTheSame)
{
    open();
    setSize(32, 16);
    set(Entry::ceChannelBitDepth, GetParam().bitDepth);
    set(Entry::ceTestMode, GetParam().testMode);
    CProcHead& head = prepare(0);
    // The local head, which belongs to the request, hides the fixture's function of that name,
    // hence the this->. The fixture's head() is the device side that generates the image into the
    // request.
    this->head().GenerateImage(head);
    // The layout is fetched again after the generation, so the comparison sees the format the
    // generator left there and not the one from the preparation.
    EXPECT_EQ(head.GetCurrentLayout()->GetPixelFormat(), head.GetDeliveredPixelFormat());
}

// Pairs each remaining mode with depths 8 and 12, because some modes follow the depth and others
// keep their format.
std::vector<ModeDepthCase> modeDepthCases()
{
    std::vector<ModeDepthCase> cases;
    // The upper bound is written out: a mode numbered above 30 is not covered until the bound is
    // raised.
    for (int32_t mode = 0; mode <= 30; ++mode) {
        // The image directory delivers the format of its file; "TestMode" has no name for mode 27.
        if (mode != vtmImageDirectory && mode != vtmYUV411_UYYVYYPackedRamp) {
            cases.push_back({mode, 8});
            cases.push_back({mode, 12});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, DeliveredAndInstalledFormat, ::testing::ValuesIn(modeDepthCases()),
                         [](const auto& info) {
                             // Mode 4 at depth 12 becomes "Mode4Depth12". Names must be unique
                             // within the suite, which holds because each pair of mode and depth
                             // occurs once.
                             return "Mode" + std::to_string(info.param.testMode) + "Depth" +
                                    std::to_string(info.param.bitDepth);
                         });

// The Bayer parity attribute a prepared layout carries.
struct ParityCase
{
    const char* name;
    int32_t pixelFormat;
    int32_t testMode;
    int32_t channelBitDepth;
    // The value set on the camera; -1 stands for an undefined parity, as in the row
    // BayerRampUndefined.
    int32_t parity;
    // An empty optional means that the layout must not have the attribute at all. That differs
    // from 0, which is a real parity value and is expected for two of the test images.
    std::optional<int32_t> attribute;
};

class BayerParityAttribute : public VirtualRequestTest, public ::testing::WithParamInterface<ParityCase>
{
};

TEST_P(BayerParityAttribute, MarksOnlyBayerData)
{
    const ParityCase& c = GetParam();
    open();
    // Even offsets do not shift a two by two Bayer pattern, so the expected attribute can equal
    // the parity that was set. The same offsets are read back from the layout below.
    tc::writeInt32(aoi(CVirtualDeviceFunc::aeX), 6);
    tc::writeInt32(aoi(CVirtualDeviceFunc::aeY), 4);
    set(Entry::ceChannelBitDepth, c.channelBitDepth);
    set(Entry::ceTestMode, c.testMode);
    set(Entry::cePixelFormat, c.pixelFormat);
    set(Entry::ceBayerMosaicParity, c.parity);
    const CImageLayout2D& layout = *prepare(0).GetCurrentLayout();
    // The start value differs from -1 and 0, so a getter that reports success without writing a
    // value is noticed.
    int32_t value = -100;
    EXPECT_EQ(layout.GetAttribute(ilaBayerMosaicParity, value), c.attribute.has_value());
    if (c.attribute) {
        EXPECT_EQ(value, *c.attribute);
    }
    // Fatal, because after a failed read value would still hold the result of the previous one.
    ASSERT_TRUE(layout.GetAttribute(ilaOffsetX, value));
    EXPECT_EQ(value, 6);
    ASSERT_TRUE(layout.GetAttribute(ilaOffsetY, value));
    EXPECT_EQ(value, 4);
}

// The parity reaches the layout when the data counts as Bayer: fixed ibpfMono8 does, the mono ramp
// and RGB do not, even with bmpBG set. The leaky pixel and the hot and cold Bayer images carry 0
// whatever is set, shown with -1 and with bmpGB.
INSTANTIATE_TEST_SUITE_P(
    Table, BayerParityAttribute,
    ::testing::Values(ParityCase{"BayerRamp", ibpfAuto, vtmMovingBayerDataRamp, 8, bmpBG, bmpBG},
                      ParityCase{"BayerRamp16Bit", ibpfAuto, vtmMovingBayerDataRamp, 12, bmpRG, bmpRG},
                      ParityCase{"WhiteBalance", ibpfAuto, vtmBayerWhiteBalanceTestImage, 8, bmpGB, bmpGB},
                      ParityCase{"BayerRampUndefined", ibpfAuto, vtmMovingBayerDataRamp, 8, -1, std::nullopt},
                      ParityCase{"Mono8FormatIsBayerRamp", ibpfMono8, 3, 8, bmpGR, bmpGR},
                      ParityCase{"Bayer12Packed", ibpfMono12Packed_V1, 3, 8, bmpBG, bmpBG},
                      ParityCase{"LeakyPixelAlways0", ibpfAuto, vtmLeakyPixelTestImageMono8Bayer, 8, -1, 0},
                      ParityCase{"HotAndColdBayerAlways0", ibpfAuto, vtmHotAndColdPixelTestImageBayer, 8, bmpGB, 0},
                      ParityCase{"MonoRampNone", ibpfAuto, vtmMovingMonoRamp, 8, bmpBG, std::nullopt},
                      ParityCase{"RGBNone", ibpfRGB888Packed, 3, 8, bmpBG, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualRequestTest, PreparedRequestCarriesTheTapGeometry)
{
    open();
    set(Entry::ceTapsXGeometry, 9);
    set(Entry::ceTapsYGeometry, 2);
    // Two different values are set, so exchanged axes would show.
    const TapGeometry& taps = prepare(1).GetTapGeometry();
    EXPECT_EQ(taps.x, 9);
    EXPECT_EQ(taps.y, 2);
}

TEST_F(VirtualRequestTest, UnchangedSettingIsNotReadAgain)
{
    open();
    set(Entry::ceFrameDelay_us, 1234);
    prepare(0);
    EXPECT_EQ(dataOf(0).m_frameDelay_us, 1234);
    // A value written into the data stays while the setting does not change.
    dataOf(0).m_frameDelay_us = 7;
    prepare(0);
    // Reading the setting again would bring back 1234. The 7 survives because nothing was changed
    // between the two calls of prepare().
    EXPECT_EQ(dataOf(0).m_frameDelay_us, 7);
    set(Entry::ceFrameDelay_us, 99);
    prepare(0);
    // One change of the setting is enough to replace the value written by hand, so data edited
    // directly lasts until then.
    EXPECT_EQ(dataOf(0).m_frameDelay_us, 99);
}

TEST_F(VirtualRequestTest, PreparedDataHoldsEveryUserDataValueAndNoInvisiblePadding)
{
    open();
    tc::writeStringArray(camera(Entry::ceUserData), {"first", "second"});
    set(Entry::cePixelFormat, ibpfRGB888Packed);
    // Hidden first and written afterwards: the property holds 8, but the prepared data has to
    // treat an invisible padding as 0.
    tc::setFlag(camera(Entry::cePaddingX), cfInvisible, true);
    tc::writeInt32(camera(Entry::cePaddingX), 8);
    prepare(0);
    EXPECT_EQ(dataOf(0).m_userData, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(dataOf(0).m_paddingX, 0);
    // The flag alone changes here and the 8 is not written again. A change of visibility must
    // therefore also make the next preparation read the settings.
    tc::setFlag(camera(Entry::cePaddingX), cfInvisible, false);
    prepare(0);
    EXPECT_EQ(dataOf(0).m_paddingX, 8);
}

// What GetTransferFormat answers for a setting.
struct TransferCase
{
    const char* name;
    int32_t pixelFormat;
    int32_t testMode;
    int32_t parity;
    // The transfer format as a number. In the table 1 is mono, 2 Bayer, 4 RGB and 5 YUV.
    int expected;
};

class TransferFormat : public VirtualRequestTest, public ::testing::WithParamInterface<TransferCase>
{
};

TEST_P(TransferFormat, IsTheColourClassOfTheDelivery)
{
    const TransferCase& c = GetParam();
    open();
    set(Entry::ceTestMode, c.testMode);
    set(Entry::cePixelFormat, c.pixelFormat);
    set(Entry::ceBayerMosaicParity, c.parity);
    // Asked with the base setting and without preparing a request, so the answer comes from the
    // current properties.
    EXPECT_EQ(static_cast<int>(head().GetTransferFormat(driver().GetBaseSetting())), c.expected);
}

// The parity turns the same data from one class into the other: ibpfMono8 gives 2 with bmpBG and 1
// with -1, and the image directory behaves likewise. It has no effect on a mode that is mono by
// nature, as the empty mono buffer stays 1 with bmpGR.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferFormat,
    ::testing::Values(TransferCase{"Mono8IsBayerByDefault", ibpfMono8, 3, bmpBG, 2},
                      TransferCase{"Mono8UndefinedParityIsMono", ibpfMono8, 3, -1, 1},
                      TransferCase{"RGB888Packed", ibpfRGB888Packed, 3, -1, 4},
                      TransferCase{"YUV422Packed", ibpfYUV422Packed, 3, -1, 5},
                      TransferCase{"AutoDirectoryUndefinedIsMono", ibpfAuto, vtmImageDirectory, -1, 1},
                      TransferCase{"AutoDirectoryWithParityIsBayer", ibpfAuto, vtmImageDirectory, bmpGR, 2},
                      TransferCase{"AutoHotAndColdRGB", ibpfAuto, vtmHotAndColdPixelTestImageRGB888Packed, -1, 4},
                      TransferCase{"AutoEmptyMono", ibpfAuto, vtmEmptyMonoBuffer, bmpGR, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour processing stage asks with the parent of a changed feature, the request with the setting's list.
TEST_F(VirtualRequestTest, TransferFormatIsFoundFromAnyHandleInTheSetting)
{
    open();
    set(Entry::ceTestMode, vtmMovingBayerDataRamp);
    set(Entry::cePixelFormat, ibpfAuto);
    const HOBJ hSetting = driver().GetBaseSetting();
    const HOBJ hImageProcessing = tc::entryOf(tc::listOf(hSetting), kSettingImageProcessingIndex);
    // The four handles are the setting, its list, another list inside it and a single property.
    // From each of them the lookup has to find the test mode and pixel format of the same setting.
    for (const HOBJ hAsked : {hSetting, tc::listOf(hSetting), hImageProcessing, camera(Entry::ceTestMode)}) {
        // The handle is printed in hexadecimal to tell which of the four failed.
        EXPECT_EQ(static_cast<int>(head().GetTransferFormat(hAsked)), 2) << std::hex << hAsked;
    }
    set(Entry::ceTestMode, vtmMovingMonoRamp);
    // Asking again after the mode has changed shows that the answer follows the properties: 2 for
    // the Bayer ramp becomes 1 for the mono ramp.
    EXPECT_EQ(static_cast<int>(head().GetTransferFormat(hImageProcessing)), 1);
}

TEST_F(VirtualRequestTest, IsActiveWhateverIsQueued)
{
    open();
    set(Entry::ceFrameDelay_us, 10000000);
    // The delay of 10000000 microseconds, 10 seconds, keeps the first request in work while the
    // other three pile up behind it.
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(single(), 0);
    }
    // The generator and the completion thread hold the first, three wait in each queue.
    ASSERT_TRUE(waitUntil(
        [&] { return head().GetPendingGenerationCount() == 3 && head().GetQueuedRequestCount() == 3; }));
    EXPECT_TRUE(head().IsActive());
    // Ends the long delay, so that the waits below need not sit through 10 seconds for a frame.
    driver().SendDeviceControl(dcAbort, nullptr, 0);
    for (int i = 0; i < 4; ++i) {
        // An aborted request still has to come back: four were queued, so four results are
        // collected before the test ends.
        EXPECT_GE(waitFor(), 0);
    }
}

TEST_F(VirtualRequestTest, BufferLayoutUpdateDescribesTheSecondLayoutWithoutMemory)
{
    open();
    setSize(100, 30);
    // Without padding a line is described by its pixels alone, which keeps the size check below
    // simple.
    tc::writeInt32(camera(Entry::cePaddingX), 0);
    writeValueInt(controlEntry(CDriver::kRequestCtrlMode), 4);
    const int32_t alignment = valueInt(driver().GetInfoEntry(6));
    ASSERT_EQ(single(), 0);
    // The result is kept in the common data, not in that of a numbered request. The cast relies on
    // this entry having the same type as the request data.
    const Data& data = static_cast<const Data&>(*head().GetData(CFuncObj::kCommonDataNr));
    // The pointer is null if there is no buffer or one of another class, so the check after it
    // guards the calls that follow.
    const auto* pBuffer = dynamic_cast<const CVirtualBuffer*>(data.m_secondLayout.GetBuffer());
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetAlignment(), alignment);
    EXPECT_EQ(pBuffer->GetRawPointer(), nullptr);
    // At least 3000 bytes, one for each of the 100 by 30 pixels. It is a lower bound, as wider
    // pixels or alignment may add to it.
    EXPECT_GE(pBuffer->GetDescribedSize(), 100u * 30u);
    EXPECT_EQ(data.m_secondLayout.GetWidth(), 100u);
    // The first layout gets no buffer: this kind of request fills in the second one.
    EXPECT_EQ(data.m_layout.GetBuffer(), nullptr);
    // The driver has to hand out this very layout, which the comparison of addresses proves.
    EXPECT_EQ(driver().GetCurrentRequestLayout()->GetCurrentLayout(), &data.m_secondLayout);
}

} // namespace
} // namespace zv::test
