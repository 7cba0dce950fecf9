// The capture loop on the request plug-in: acquisition, Single, WaitFor, Unlock, Reset, Configure and the result
// queue, as an application calls them.
#include "testDriverPluginFixture.h"

#include "kelvane/kelvaneObjects.h"

#include <set>

namespace quandortest {
namespace {

constexpr int kRequestCount = 4;

using ImageRequest = TestDriverPluginTest;

TEST_F(ImageRequest, EveryRequestComesBackOnceAndCanBeQueuedAgain)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    ASSERT_EQ(DMR_AcquisitionStart(hDrv), kAcquisitionControlResult) << lastErrorText();
    std::set<int> queued;
    for (int i = 0; i < kRequestCount; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestNr), 0) << lastErrorText();
        queued.insert(requestNr);
    }
    EXPECT_EQ(queued, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), DEV_NO_FREE_REQUEST_AVAILABLE);
    std::set<int> finished;
    for (int i = 0; i < kRequestCount; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kRequestWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        finished.insert(requestNr);
    }
    EXPECT_EQ(finished, queued) << "request 0 is a request, not a failure";
    int waiting = -1;
    ASSERT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting), 0) << lastErrorText();
    EXPECT_EQ(waiting, 0);
    for (const int requestNr : finished)
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0) << lastErrorText();
    // Single with no place for the number still queues the request.
    ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0) << lastErrorText();
    int requestNr = -1;
    ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kRequestWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
    EXPECT_TRUE(queued.count(requestNr) == 1) << requestNr;
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    EXPECT_EQ(DMR_AcquisitionStop(hDrv), kAcquisitionControlResult) << lastErrorText();
    EXPECT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0) << lastErrorText();
}

// Writes an int32 into the property named name anywhere below the driver handle.
void writeDriverInt(int32_t hDrv, const char* name, int32_t value)
{
    HOBJ hProp = INVALID_ID;
    ASSERT_EQ(zvPropListFindComp(&hProp, static_cast<HOBJ>(hDrv), name, 0, -1, 1), 0);
    ASSERT_NE(hProp, INVALID_ID) << name;
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{prtInt, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0) << name;
}

TEST_F(ImageRequest, WaitForWithoutFinishedRequestFailsWithItsText)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    int requestNr = 77;
    const int result = DMR_ImageRequestWaitFor(hDrv, 0, 0, &requestNr);
    EXPECT_LT(result, 0);
    EXPECT_EQ(lastErrorCode(), result);
    EXPECT_EQ(lastErrorText(), "Failed to wait on buffer");
    EXPECT_EQ(requestNr, 77);
}

TEST_F(ImageRequest, DriverHandleOfNoOpenDeviceLeavesOutputAndLastErrorAlone)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    // A known last error to compare with.
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(nullptr, 0), DMR_INVALID_PARAMETER);
    const std::string text = lastErrorText();
    int requestNr = 77;
    int count = 77;
    EXPECT_EQ(DMR_ImageRequestWaitFor(hDrv + 1, 0, 0, &requestNr), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv + 1, 0, &requestNr), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv + 1, 0, &count), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv + 1, 0), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(DMR_AcquisitionStart(hDrv + 1), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(requestNr, 77);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(lastErrorCode(), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), text);
}

TEST_F(ImageRequest, NullOutPointersAreRefusedByName)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    EXPECT_EQ(DMR_ImageRequestWaitFor(hDrv, 0, 0, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pRequestNr'(NULL)");
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pElementCount'(NULL)");
}

TEST_F(ImageRequest, ConfigureChecksItsReservedArgumentsBeforeTheDevice)
{
    int unused = 0;
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 1, &unused), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'reserved' must be 0");
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 0, &unused), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'pReserved' must be 0");
    EXPECT_EQ(DMR_ImageRequestConfigure(12345, 0, 0, nullptr), DMR_DEV_NOT_FOUND);
}

TEST_F(ImageRequest, RequestNumberOutsideTheArrayIsRefusedUntilTheDriverGrowsIt)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    RequestResult result{};
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 3, &result), 0) << lastErrorText();
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 4, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 4 is invalid. There are only 4 requests at the moment");
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, -1, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 4294967295 is invalid. There are only 4 requests at the moment");

    writeDriverInt(hDrv, "RequestCount", 8);
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, 7, &result), 0) << lastErrorText();
    for (int i = 0; i < 8; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestNr), 0) << lastErrorText();
    }
    std::set<int> finished;
    for (int i = 0; i < 8; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kRequestWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        finished.insert(requestNr);
    }
    EXPECT_EQ(finished.count(7), 1u);
    int width = 0;
    EXPECT_EQ(DMR_GetImageRequestBufferData(hDrv, 7, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr), 0)
        << lastErrorText();
    EXPECT_EQ(width, 640);

    for (const int requestNr : finished)
        ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0) << lastErrorText();
    writeDriverInt(hDrv, "RequestCount", 2);
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, 2, &result), DEV_INVALID_REQUEST_NUMBER);
    EXPECT_EQ(lastErrorText(), "Request number 2 is invalid. There are only 2 requests at the moment");
}

#ifndef ZV_ON_SIMULATED_CAMERA
// A driver that lacks a method reports it; the fake plug-in leaves out what its knob names.
TEST_F(QuandorTest, ResultQueueCountWithoutTheMethodReportsWhatFailed)
{
    installPlugin("virelo");
    setKnob("virelo", "OMIT", "ImageRequestResultQueueElementCount@ii");
    init();
    int32_t hDrv = -1;
    const int32_t hDev = devices().at(0);
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    int count = 77;
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &count), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Failed to query the result queue element count");
    EXPECT_EQ(count, 77);
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
}
#endif

} // namespace
} // namespace quandortest
