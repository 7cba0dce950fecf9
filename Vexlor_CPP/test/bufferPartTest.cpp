// Buffer parts of the simulated camera's requests (the image, a JPEG picture and a 256 x 64 ramp) and the
// descriptors built from them.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vexlortest {
namespace {

constexpr int kRampWidth = 256;
constexpr int kRampHeight = 64;

// Every test starts with an opened camera that is set to three buffer parts. The fixture keeps at
// most one request locked at a time, and its number is in m_requestNr.
class BufferPartTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_pDev = &camera();
        m_pDev->open();
        const HOBJ hBase = driverList(*m_pDev, dltSetting, "Base");
        tc::writeInt32(zv::CComponentAccessor(hBase).findComponent("FrameDelay_us"), 0);
        // The handle is kept so that tests can change the number of parts between two captures.
        m_hPartCount = zv::CComponentAccessor(hBase).findComponent("BufferPartCount");
        tc::writeInt32(m_hPartCount, 3);
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
    }
    void TearDown() override
    {
        // This has to come before the reset below, because the unlock goes through m_pFunctions. A
        // negative number means that no request is held.
        if (m_requestNr >= 0)
            m_pFunctions->imageRequestUnlock(m_requestNr);
        m_pFunctions.reset();
        VexlorTest::TearDown();
    }
    // Captures one request; its object.
    va::Request& capture()
    {
        // Gives back the request of the previous call first, so a reference from an earlier
        // capture() then refers to an unlocked request.
        if (m_requestNr >= 0)
            m_pFunctions->imageRequestUnlock(m_requestNr);
        EXPECT_EQ(m_pFunctions->imageRequestSingle(), 0) << quandortest::lastErrorText();
        // The number is stored in the member, so the next capture() or TearDown() unlocks the
        // request and the tests need not.
        m_requestNr = m_pFunctions->imageRequestWaitFor(kWaitTimeoutMs);
        EXPECT_GE(m_requestNr, 0) << quandortest::lastErrorText();
        return *m_pFunctions->getRequest(m_requestNr);
    }
    // The ramp: the last of the three parts.
    va::BufferPart& ramp()
    {
        va::Request& request = capture();
        EXPECT_EQ(request.getBufferPartCount(), 3u);
        // Part indices start at zero, so the last of three parts is 2.
        return request.getBufferPart(2);
    }

    va::Device* m_pDev = nullptr;
    HOBJ m_hPartCount = INVALID_ID;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    // -1 until the first capture.
    int m_requestNr = -1;
};

TEST_F(BufferPartTest, ThreePartsWithTheRampLast)
{
    const va::BufferPart& part = ramp();
    const ImageBuffer* pImage = part.getImageBufferDesc().getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->iWidth, kRampWidth);
    EXPECT_EQ(pImage->iHeight, kRampHeight);
    EXPECT_EQ(pImage->pixelFormat, ibpfMono8);
    const void* const pData = pImage->vpData;
    EXPECT_EQ(pData, part.address.read());
    // Mono8 takes one byte per pixel, so the size is 256 * 64 = 16384 bytes.
    EXPECT_EQ(pImage->iSize, kRampWidth * kRampHeight);
    ASSERT_EQ(pImage->iChannelCount, 1);
    EXPECT_EQ(pImage->pChannels[0].iLinePitch, part.linePitch.read());
    EXPECT_EQ(part.dataType.read(), va::bpdt2DImage);
}

TEST_F(BufferPartTest, PartListThatLostItsLastEntryGivesOnePartLess)
{
    va::Request& request = capture();
    EXPECT_EQ(request.getBufferPartCount(), 3u);
    // The new count shows up in the next captured request. With two parts the valid indices are 0
    // and 1, so asking for index 2 must throw.
    tc::writeInt32(m_hPartCount, 2);
    va::Request& again = capture();
    EXPECT_EQ(again.getBufferPartCount(), 2u);
    EXPECT_THROW(again.getBufferPart(2), std::out_of_range);
}

TEST_F(BufferPartTest, NoChannelsGiveARecordWithoutChannelArray)
{
    va::BufferPart& part = ramp();
    // Changes the property of the captured part itself. The descriptor must be requested after the
    // write, as it reflects the values found at that time.
    tc::writeInt64(static_cast<HOBJ>(part.channelCount.hObj()), 0);
    const ImageBuffer* pImage = part.getImageBufferDesc().getBuffer();
    EXPECT_EQ(pImage->iChannelCount, 0);
    const ChannelData* const pChannels = pImage->pChannels;
    EXPECT_EQ(pChannels, nullptr);
    EXPECT_EQ(pImage->iWidth, kRampWidth);
}

TEST_F(BufferPartTest, ChannelsWithoutValuesOfTheirOwnAreZero)
{
    va::BufferPart& part = ramp();
    tc::writeInt64(static_cast<HOBJ>(part.channelCount.hObj()), 3);
    const ImageBuffer* pImage = part.getImageBufferDesc().getBuffer();
    ASSERT_EQ(pImage->iChannelCount, 3);
    // Channel 0 keeps the pitch of the ramp, 256 bytes per line. Channels 1 and 2 exist only
    // because the count was raised, so their fields must be zero or empty.
    EXPECT_EQ(pImage->pChannels[0].iLinePitch, kRampWidth);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(pImage->pChannels[c].iLinePitch, 0);
        EXPECT_EQ(pImage->pChannels[c].iPixelPitch, 0);
        EXPECT_EQ(pImage->pChannels[c].iChannelOffset, 0);
        EXPECT_STREQ(pImage->pChannels[c].szChannelDesc, "");
    }
}

TEST_F(BufferPartTest, LongChannelDescriptionIsCutToTheRecordsField)
{
    va::BufferPart& part = ramp();
    tc::writeString(static_cast<HOBJ>(part.channelDesc.hObj()), std::string(9000, 'd'));
    const ImageBuffer* pImage = part.getImageBufferDesc().getBuffer();
    ASSERT_EQ(pImage->iChannelCount, 1);
    // Of the 9000 characters 8191 remain. strnlen stops at the end of the field, so the check
    // cannot read past it even if the terminator were absent.
    EXPECT_EQ(strnlen(pImage->pChannels[0].szChannelDesc, sizeof(pImage->pChannels[0].szChannelDesc)), 8191u);
}

TEST_F(BufferPartTest, DataSizeBeyondTheRecordsFieldKeepsItsLow32Bits)
{
    va::BufferPart& part = ramp();
    // 2^32 + 5 is 4294967301, which needs 33 bits. Its low 32 bits are 5.
    tc::writeInt64(static_cast<HOBJ>(part.dataSize.hObj()), (int64_t{1} << 32) + 5);
    EXPECT_EQ(part.getImageBufferDesc().getBuffer()->iSize, 5);
}

TEST_F(BufferPartTest, HeldDescriptorKeepsDescribingTheEarlierState)
{
    va::BufferPart& part = ramp();
    // This is a copy, while fresh below is a reference to what the part returns. After the width
    // goes from 256 to 100 the two must point to different records, otherwise the held one would
    // change along with the part.
    const va::ImageBufferDesc held = part.getImageBufferDesc();
    tc::writeInt64(static_cast<HOBJ>(part.width.hObj()), 100);
    const va::ImageBufferDesc& fresh = part.getImageBufferDesc();
    EXPECT_EQ(held.getBuffer()->iWidth, kRampWidth);
    EXPECT_EQ(fresh.getBuffer()->iWidth, 100);
    EXPECT_NE(held.getBuffer(), fresh.getBuffer());
}

TEST_F(BufferPartTest, RebuiltPartListIsBoundAgain)
{
    va::Request& request = capture();
    ASSERT_EQ(request.getBufferPartCount(), 3u);
    tc::writeInt32(m_hPartCount, 2);
    // The result is not needed, but without this capture the list would never shrink to two parts,
    // and the third would not have to be bound anew.
    capture();
    tc::writeInt32(m_hPartCount, 3);
    va::Request& again = capture();
    ASSERT_EQ(again.getBufferPartCount(), 3u);
    va::BufferPart& part = again.getBufferPart(2);
    EXPECT_TRUE(part.address.isValid());
    EXPECT_EQ(part.getImageBufferDesc().getBuffer()->iWidth, kRampWidth);
}

} // namespace
} // namespace vexlortest
