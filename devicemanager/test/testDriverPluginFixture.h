#pragma once

#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quandortest {

// How long a capture of the plug-in may take before a test gives up.
constexpr int kRequestWaitTimeoutMs = 30000;

// Tests on the request plug-in (fakes/testdriver, the driver core's test driver as "virelo"): one device of 4
// requests whose captures are a Mono8 640x480 ramp, or the picture of the knob ZV_TESTDRIVER_IMAGE
// ("<pixel format>,<width>,<height>[,<line padding>]") as the plug-in reads it when the device opens. Built with
// ZV_ON_SIMULATED_CAMERA the same tests run on the simulated camera's first device instead (libvirelo, 4 requests,
// Mono8 640x480), where the knob has no effect.
class TestDriverPluginTest : public QuandorTest
{
protected:
#ifdef ZV_ON_SIMULATED_CAMERA
    static constexpr const char* kPluginVariant = "virelo";
    // The simulated camera has no acquisition engine to start or stop.
    static constexpr int kAcquisitionControlResult = DMR_FEATURE_NOT_AVAILABLE;
#else
    static constexpr const char* kPluginVariant = "testdriver";
    static constexpr int kAcquisitionControlResult = 0;
#endif

    void SetUp() override
    {
        QuandorTest::SetUp();
        installPlugin(kPluginVariant);
    }
    void TearDown() override
    {
        if (m_hDrv != -1) {
            EXPECT_EQ(DMR_CloseDevice(m_hDrv, m_hDev), 0) << lastErrorText();
        }
        m_image.reset();
        QuandorTest::TearDown();
    }

    // The picture of the next open; a null shape restores the ramp.
    void setImage(const char* shape) { m_image.emplace("ZV_TESTDRIVER_IMAGE", shape); }
#ifdef ZV_ON_SIMULATED_CAMERA
    std::string serial() const { return "VD000001"; }
#else
    std::string serial() const { return "TestDriver0" + m_deviceTag; }
#endif
    // DMR_Init and DMR_OpenDevice of the plug-in's device; the driver handle, -1 after a failure.
    int32_t open()
    {
        init();
        const auto found = devices();
        for (const int32_t hDev : found)
            if (componentName(static_cast<HOBJ>(hDev)) == serial())
                m_hDev = hDev;
        EXPECT_NE(m_hDev, -1) << "no device " << serial();
        if (m_hDev == -1)
            return -1;
        EXPECT_EQ(DMR_OpenDevice(m_hDev, &m_hDrv), 0) << lastErrorText();
        return m_hDrv;
    }

    // Queues one request and waits for it; its number, -1 after a failure.
    int capture()
    {
        int requestNr = -1;
        EXPECT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, nullptr), 0) << lastErrorText();
        EXPECT_EQ(DMR_ImageRequestWaitFor(m_hDrv, kRequestWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        return requestNr;
    }

    int32_t m_hDev = -1;
    int32_t m_hDrv = -1;

private:
    std::optional<ScopedEnvironmentVariable> m_image;
};

} // namespace quandortest
