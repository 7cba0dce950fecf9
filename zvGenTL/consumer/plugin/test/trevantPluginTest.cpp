// The GenTL plug-in as the device manager loads it, in the device manager's test sandbox and in this program's own
// network with only `lo` up (entered before main).
#include "trevantPluginFixture.h"

#include "quandor/quandorDriverPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace quandortest {
namespace {

TEST_F(TrevantPlugin, LoadsWithGenICamRootAndUnloadsAtClose)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        init();
        const HOBJ hDriver = entryByName(listBehind(driversList()), "trevant");
        ASSERT_NE(hDriver, INVALID_ID) << newLog();
        EXPECT_EQ(stringValue(entryByName(listBehind(hDriver), "Version")), ZV_TREVANT_VERSION);
        const std::string fullPath = stringValue(entryByName(listBehind(hDriver), "FullPath"));
        EXPECT_EQ(fullPath.substr(fullPath.rfind('/') + 1), "libtrevant.so") << fullPath;
        EXPECT_TRUE(isLoaded());
        EXPECT_EQ(DMR_Close(), 0);
        EXPECT_FALSE(isLoaded());
    }
}

TEST_F(TrevantPlugin, WithoutGenICamRootItIsNotLoaded)
{
    m_root.reset();
    ScopedEnvironmentVariable unset("GENICAM_ROOT", nullptr);
    init();
    EXPECT_FALSE(isLoaded());
}

TEST_F(TrevantPlugin, DriverInitRefusesANullHandleAndAnUnknownDevice)
{
    const HOBJ hDevices = static_cast<HOBJ>(init());
    const auto driverInit = entryPoint<TDriverInit>("DriverInit");
    ASSERT_NE(driverInit, nullptr);
    newLog();
    EXPECT_EQ(driverInit(hDevices, nullptr), -2108);
    int32_t hDrv = -1;
    EXPECT_EQ(driverInit(hDevices, &hDrv), -2100);
    EXPECT_EQ(hDrv, -1);
    EXPECT_EQ(newLog().find("DriverInit"), std::string::npos);
}

TEST_F(TrevantCamera, OpensTheCameraInTheGenICamLayoutAndClosesIt)
{
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_FALSE(isLoaded());
}

// A process that ends with the camera open and without DMR_Close exits normally.
TEST_F(TrevantCamera, AProcessExitsWithTheCameraOpen)
{
    EXPECT_EXIT(
        {
            int32_t hDevList = -1;
            int32_t hDev = -1;
            int32_t hDrv = -1;
            const bool isOpen = DMR_Init(&hDevList) == 0 &&
                                DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "GV01", 0, '*') == 0 &&
                                DMR_OpenDevice(hDev, &hDrv) == 0 && DMR_ImageRequestSingle(hDrv, 0, nullptr) == 0;
            // What an open driver keeps at exit (its lists, the OpenMP runtime's pools) is left on purpose.
            disableLeakCheck();
            std::exit(isOpen ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without the negotiation the camera streams with the producer's default packet size.
TEST_F(TrevantCamera, WithoutNegotiationTheDefaultPacketSize)
{
    const int32_t hDrv = openCamera(false);
    ASSERT_GE(hDrv, 0);
    ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0);
    int requestNr = -1;
    ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << newLog();
    RequestResult result{};
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_EQ(streamPacketSize(), 1400u);
}

TEST_F(TrevantCamera, FiveSingleRequestsDeliverTheFakeCamerasImages)
{
    const size_t threadsBefore = threadCount();
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    int32_t lastFrameID = -1;
    uint32_t lastTimeStamp = 0;
    for (int i = 0; i < kImageCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0);
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << newLog();
        RequestResult result{};
        ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
        EXPECT_EQ(result.result, 0);
        RequestInfo info{};
        ASSERT_EQ(DMR_GetImageRequestInfoEx(hDrv, requestNr, &info, sizeof(info), 0, 0), 0);
        EXPECT_EQ(info.frameNr, i);
        EXPECT_GT(info.frameID, lastFrameID);
        // The low 32 bits of the time stamp: rising across a wrap too.
        const auto timeStamp = static_cast<uint32_t>(info.timeStamp_us);
        if (i > 0) {
            EXPECT_GT(timeStamp - lastTimeStamp, 0u);
            EXPECT_LT(timeStamp - lastTimeStamp, 0x80000000u);
        }
        lastFrameID = info.frameID;
        lastTimeStamp = timeStamp;
        EXPECT_EQ(valueText(requestEntry(hDrv, requestNr, "BufferSizeFilled")), "262144");
        ImageBuffer* pBuffer = nullptr;
        ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer), 0);
        ASSERT_NE(pBuffer, nullptr);
        EXPECT_EQ(pBuffer->iWidth, 512);
        EXPECT_EQ(pBuffer->iHeight, 512);
        EXPECT_EQ(pBuffer->pixelFormat, ibpfMono8);
        EXPECT_EQ(pBuffer->iSize, 512 * 512);
        const auto* pPixels = static_cast<const uint8_t*>(pBuffer->vpData);
        size_t wrong = 0;
        for (int y = 0; y < 512 && pPixels != nullptr; ++y)
            for (int x = 0; x < 512; ++x)
                if (pPixels[y * 512 + x] != static_cast<uint8_t>((x + y + info.frameID) % 255))
                    ++wrong;
        EXPECT_EQ(wrong, 0u);
        DMR_ReleaseImageRequestBufferDesc(&pBuffer);
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    }
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
    EXPECT_FALSE(isLoaded());
    EXPECT_EQ(threadCount(), threadsBefore);
    // The camera fires no test packets: the negotiation keeps its own packet size.
    EXPECT_EQ(streamPacketSize(), 1400u);
}

// A stop used to hand every buffer still queued at the producer back as a delivered frame; now they stay queued
// there until the flush of the consumer's stop. Either way the requests of a stop come back: all eight are free for
// the next start, which fills them.
TEST_F(TrevantCamera, EightQueuedRequestsComeBackAtAStopAndAreFilledAfterTheNextStart)
{
    constexpr int kRequests = 8;
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    HOBJ hRequestCount = INVALID_ID;
    ASSERT_EQ(zvPropListFindComp(&hRequestCount, static_cast<HOBJ>(hDrv), "RequestCount", 0, -1, 1), 0);
    ZvValSlot count{};
    count.intVal = kRequests;
    const ZvValBufferView countView{kValueInt32, 1, &count};
    ASSERT_EQ(zvPropSetVal(hRequestCount, &countView, 0, 1, nullptr, 0, kFullAccess), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < kRequests; ++i)
            ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0) << i << newLog();
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << newLog();
        RequestResult result{};
        ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
        // Stops the acquisition with the other requests queued at the producer.
        ASSERT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0) << newLog();
        while (DMR_ImageRequestWaitFor(hDrv, 0, 0, &requestNr) == 0)
            EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    }
    // Every request is free and is filled after the next start.
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0) << i << newLog();
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << newLog();
        RequestResult result{};
        ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    }
    EXPECT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
}

// The camera's process stopped for 5 s, as a hung device, while the application queues again every request that
// comes back: few requests return during the stop (with the device-lost result or after their timeout, never in a
// busy loop), and images flow again once the camera goes on.
TEST_F(TrevantCamera, AStoppedCameraReturnsFewRequestsAndAcquisitionResumes)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kQueuedRequests = 4;
    constexpr size_t kImagesBeforeAndAfter = 3;
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    for (int i = 0; i < kQueuedRequests; ++i)
        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, nullptr), 0);
    // The next result within waitMs, its request queued again; -1 when none came.
    const auto takeAndRequeue = [&](int waitMs) {
        int requestNr = -1;
        if (DMR_ImageRequestWaitFor(hDrv, waitMs, 0, &requestNr) != 0 || requestNr < 0)
            return -1;
        RequestResult result{};
        EXPECT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
        EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
        DMR_ImageRequestSingle(hDrv, 0, nullptr);
        return static_cast<int>(result.result);
    };
    const auto takeImages = [&](std::chrono::seconds deadline) {
        size_t images = 0;
        for (const auto end = Clock::now() + deadline; images < kImagesBeforeAndAfter && Clock::now() < end;)
            images += takeAndRequeue(1000) == 0 ? 1 : 0;
        return images;
    };
    ASSERT_EQ(takeImages(std::chrono::seconds(10)), kImagesBeforeAndAfter) << newLog();
    ASSERT_TRUE(m_pCamera->stop());
    size_t returned = 0;
    std::map<int, size_t> results;
    for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
        const int result = takeAndRequeue(100);
        if (result != -1) {
            ++returned;
            ++results[result];
        }
    }
    ASSERT_TRUE(m_pCamera->resume());
    std::string seen;
    for (const auto& [result, count] : results)
        seen += " " + std::to_string(result) + ":" + std::to_string(count);
    EXPECT_LT(returned, 100u) << "results:" << seen;
    std::printf("returned during the stop: %zu (result:count%s)\n", returned, seen.c_str());
    EXPECT_EQ(takeImages(std::chrono::seconds(30)), kImagesBeforeAndAfter) << "results during the stop:" << seen;
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);
}

} // namespace
} // namespace quandortest

// Asked by the leak checker at exit.
extern "C" int __lsan_is_turned_off();
extern "C" int __lsan_is_turned_off()
{
    return quandortest::s_isLeakCheckOff ? 1 : 0;
}
