// Requests of the function interface on the simulated camera: the request vector in step with the driver's list,
// captured images, processing results and chunk data.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace vexlortest {
namespace {

class RequestTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_pDev = &camera();
        m_pDev->open();
        // Captures without waiting for the simulated frame time.
        tc::writeInt32(entryOf(driverList(*m_pDev, dltSetting, "Base"), "FrameDelay_us"), 0);
    }
    // The component at path below the list hList.
    static HOBJ entryOf(HOBJ hList, const char* path)
    {
        HOBJ hFound = INVALID_ID;
        EXPECT_EQ(zvPropListFindComp(&hFound, hList, path, 0, -1, 1), 0) << path;
        return hFound;
    }
    HOBJ requestEntry(int number, const char* path) const
    {
        return entryOf(driverList(*m_pDev, dltRequest, ("Entry " + std::to_string(number)).c_str()), path);
    }
    // Queues one request and waits for it; its number.
    static int capture(const va::FunctionInterface& fi)
    {
        EXPECT_EQ(fi.imageRequestSingle(), 0) << quandortest::lastErrorText();
        const int requestNr = fi.imageRequestWaitFor(kWaitTimeoutMs);
        EXPECT_GE(requestNr, 0) << quandortest::lastErrorText();
        return requestNr;
    }

    va::Device* m_pDev = nullptr;
};

TEST_F(RequestTest, RaisingTheRequestCountAppendsTheNewRequests)
{
    const va::FunctionInterface fi(m_pDev);
    const va::SystemSettings system(m_pDev);
    EXPECT_EQ(fi.requestCount(), 4u);
    system.requestCount.write(8);
    va::Request* pRequest = fi.getRequest(5);
    ASSERT_NE(pRequest, nullptr);
    EXPECT_EQ(pRequest->getNumber(), 5);
    EXPECT_EQ(fi.requestCount(), 8u);
    for (int number = 4; number < 8; ++number)
        EXPECT_EQ(fi.getRequest(number)->getNumber(), number);
}

TEST_F(RequestTest, LoweringTheRequestCountDropsTheSurplusRequests)
{
    const va::SystemSettings system(m_pDev);
    system.requestCount.write(8);
    const va::FunctionInterface fi(m_pDev);
    EXPECT_EQ(fi.requestCount(), 8u);
    system.requestCount.write(4);
    EXPECT_THROW(fi.getRequest(6), std::out_of_range);
    EXPECT_EQ(fi.requestCount(), 4u);
    EXPECT_THROW(fi.getRequest(-1), std::out_of_range);
}

TEST_F(RequestTest, RequestOfARebuiltEntryIsMadeAnew)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pFirst = fi.getRequest(0);
    EXPECT_EQ(fi.getRequest(0), pFirst);
    const int hOldResult = pFirst->result.hObj();
    removeComponent(requestEntry(0, "Result"));
    const HOBJ hNewResult =
        addProperty(driverList(*m_pDev, dltRequest, "Entry 0"), "Result", tc::kTypeInt32, cfReadAccess);
    const va::Request* pSecond = fi.getRequest(0);
    EXPECT_EQ(pSecond->result.hObj(), static_cast<int>(hNewResult));
    EXPECT_NE(pSecond->result.hObj(), hOldResult);
    EXPECT_EQ(fi.getRequest(0), pSecond);
}

TEST_F(RequestTest, CapturedRequestDescribesItsImageAsItsProperties)
{
    const va::FunctionInterface fi(m_pDev);
    const int requestNr = capture(fi);
    ASSERT_GE(requestNr, 0);
    const va::Request* pRequest = fi.getRequest(requestNr);
    EXPECT_EQ(pRequest->result.read(), va::rrOK);
    EXPECT_EQ(pRequest->state.read(), va::rsReady);
    const ImageBuffer* pImage = pRequest->getImageBufferDesc().getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->iWidth, pRequest->width.read());
    EXPECT_EQ(pImage->iHeight, pRequest->height.read());
    EXPECT_EQ(pImage->pixelFormat, pRequest->pixelFormat.read());
    const void* const pData = pImage->vpData;
    EXPECT_EQ(pData, pRequest->data.read());
    EXPECT_EQ(pImage->iWidth, 640);
    EXPECT_EQ(fi.imageRequestUnlock(requestNr), 0);
}

TEST_F(RequestTest, ProcessingCountsAsSkippedWhenAStageSkippedIt)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    const HOBJ hFirst = tc::firstEntryOf(requestEntry(0, "ImageProcessingResults"));
    const auto writeResults = [&](int second, int third) {
        tc::writeInt32(hFirst, va::iprNotActive);
        tc::writeInt32(tc::entryOf(hFirst, (hFirst & tc::kIndexMask) + 1), second);
        tc::writeInt32(tc::entryOf(hFirst, (hFirst & tc::kIndexMask) + 2), third);
    };
    EXPECT_FALSE(pRequest->hasProcessingBeenSkipped());
    writeResults(va::iprNotActive, va::iprSkipped);
    EXPECT_TRUE(pRequest->hasProcessingBeenSkipped());
    writeResults(va::iprApplied, va::iprNotActive);
    EXPECT_FALSE(pRequest->hasProcessingBeenSkipped());
}

TEST_F(RequestTest, ChunkFeaturesAreCollectedWithTheGainSelectorsOfTheirLists)
{
    const HOBJ hChunks = addList(requestEntry(0, "Info"), "ChunkData", cfReadAccess);
    const HOBJ hRed = addProperty(addList(hChunks, "GainRed"), "ChunkGain", tc::kTypeDouble);
    const HOBJ hAnalog = addProperty(addList(hChunks, "AnalogGain"), "ChunkGain", tc::kTypeDouble);
    const HOBJ hCounter = addProperty(hChunks, "ChunkCounterValue", tc::kTypeInt64);
    addProperty(hChunks, "ChunkTimer", tc::kTypeDouble);
    addProperty(hChunks, "ChunkCounter", tc::kTypeInt32);
    addProperty(hChunks, "ChunkWidth", tc::kTypeInt64);
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    EXPECT_EQ(pRequest->getChunkGainCount(), 2u);
    EXPECT_EQ(pRequest->getChunkGain("Red").hObj(), static_cast<int>(hRed));
    EXPECT_EQ(pRequest->getChunkGain("AnalogGain").hObj(), static_cast<int>(hAnalog));
    EXPECT_THROW(pRequest->getChunkGain("GainRed"), std::out_of_range);
    // A 32-bit "ChunkCounter" is no counter.
    ASSERT_EQ(pRequest->getChunkCounterCount(), 1u);
    EXPECT_EQ(pRequest->getChunkCounter(0).hObj(), static_cast<int>(hCounter));
    EXPECT_EQ(pRequest->getChunkTimerCount(), 1u);
    EXPECT_TRUE(pRequest->chunkWidth.isValid());
    EXPECT_FALSE(pRequest->chunkHeight.isValid());
    EXPECT_FALSE(fi.getRequest(1)->chunkWidth.isValid());
}

TEST_F(RequestTest, FeaturesTheCameraLacksStayUnbound)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    EXPECT_TRUE(pRequest->frameNr.isValid());
    EXPECT_FALSE(pRequest->ioStatesAtExposureStart.isValid());
    EXPECT_FALSE(pRequest->chunkOffsetX.isValid());
    EXPECT_EQ(pRequest->getChunkGainCount(), 0u);
}

} // namespace
} // namespace vexlortest
