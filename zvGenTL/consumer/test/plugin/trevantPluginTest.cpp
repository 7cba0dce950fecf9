// The GenTL plug-in as the device manager loads it, in the device manager's test sandbox and in this program's own
// network with only `lo` up (entered before main).
#include "trevantPluginFixture.h"

#include "quandor/quandorDriverPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(TrevantCamera, FiveSingleRequestsDeliverTheFakeCamerasImages)
{
#ifndef ZV_TREVANT_POST_PROCESSING
    GTEST_SKIP() << "the post-processing thread \"C_PP\" that completes the buffers is not built yet";
#else
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    int32_t lastFrameID = -1;
    int32_t lastTimeStamp = -1;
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
        EXPECT_GT(info.timeStamp_us, lastTimeStamp);
        lastFrameID = info.frameID;
        lastTimeStamp = info.timeStamp_us;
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
#endif
}

} // namespace
} // namespace quandortest
