// The request object on the request plug-in: what a refresh reads, and the values read outside the records.
#include "DeviceManager.h"
#include "testDriverPluginFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace quandortest {
namespace {

class RequestObject : public TestDriverPluginTest
{
protected:
    void TearDown() override
    {
        m_pActive.reset();
        TestDriverPluginTest::TearDown();
    }
    std::shared_ptr<zv::DMR_Request> request(int requestNr)
    {
        m_pActive = zv::deviceManager().findOpenDevice(m_hDrv);
        EXPECT_NE(m_pActive, nullptr);
        std::scoped_lock lock(m_pActive->m_requestLock);
        return m_pActive->getRequest(requestNr);
    }

    std::shared_ptr<zv::ActiveDeviceData> m_pActive;
};

TEST_F(RequestObject, UnchangedRequestIsServedFromItsRecordsWithoutReadingAValue)
{
    ASSERT_NE(open(), -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    const std::shared_ptr<zv::DMR_Request> pRequest = request(requestNr);
    const ImageBuffer& image = pRequest->getImageBuffer();
    EXPECT_EQ(image.iWidth, 640);
    const ChannelData* pChannels = image.pChannels;
    pRequest->getRequestInfo();
    pRequest->getRequestResult();
    const uint64_t reads = pRequest->valueReadCount();
    EXPECT_GT(reads, 0u);
    for (int i = 0; i < 3; ++i) {
        pRequest->getImageBuffer();
        pRequest->getRequestInfo();
        pRequest->getRequestResult();
    }
    EXPECT_EQ(pRequest->valueReadCount(), reads);
    EXPECT_EQ(request(requestNr), pRequest) << "an object that still matches the tree stays";

    // A new capture into the request: the information is read again, the image's channel array stays.
    const int32_t frameNr = pRequest->getRequestInfo().frameNr;
    ASSERT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0);
    int next = -1;
    do {
        next = capture();
        ASSERT_GE(next, 0);
    } while (next != requestNr && DMR_ImageRequestUnlock(m_hDrv, next) == 0);
    const int32_t newFrameNr = pRequest->getRequestInfo().frameNr;
    EXPECT_GT(newFrameNr, frameNr);
    EXPECT_GT(pRequest->valueReadCount(), reads);
    const ChannelData* pAgain = pRequest->getImageBuffer().pChannels;
    EXPECT_EQ(pAgain, pChannels);
}

TEST_F(RequestObject, TimeStampAndParityAreReadOnEveryCall)
{
    ASSERT_NE(open(), -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    const std::shared_ptr<zv::DMR_Request> pRequest = request(requestNr);
    const RequestInfo& info = pRequest->getRequestInfo();
    EXPECT_EQ(pRequest->readTimeStamp(), 1000 * (static_cast<int64_t>(info.frameNr) + 1));
    EXPECT_EQ(pRequest->readVexlorBufferParameters(), -1) << "a Mono8 ramp has no colour filter";
}

TEST(RequestObjectUnbound, HoldsTheStartValues)
{
    zv::DMR_Request request(INVALID_ID);
    const RequestInfo info = request.getRequestInfo();
    const double gain = info.gain_dB;
    const double missing = info.missingData_pc;
    EXPECT_EQ(info.frameID, -1);
    EXPECT_EQ(gain, -1.0);
    EXPECT_EQ(missing, 0.0);
    EXPECT_EQ(request.getRequestResult().result, 0);
    EXPECT_EQ(request.getImageBuffer().iChannelCount, 0);
    EXPECT_EQ(request.resultHandle(), INVALID_ID);
    EXPECT_EQ(request.readTimeStamp(), INT64_MIN);
    EXPECT_EQ(request.valueReadCount(), 0u);
}

} // namespace
} // namespace quandortest
