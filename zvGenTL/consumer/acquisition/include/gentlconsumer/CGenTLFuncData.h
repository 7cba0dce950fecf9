#pragma once

#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/CGenTLFunc.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

// The per-request data of the function object: the capture and chain-preparation layouts and the delivered
// geometry of the base, and the camera parameters of one setting as the device-specific layouts write them to the
// camera (the layout keeps one more as the shadow of what was last applied). The look-up-table area is the 64 KiB
// scratch area, zero-filled.
class CGenTLFunc::CData : public CGenTLFunc::CGenICamDeviceData
{
public:
    static constexpr size_t kGainCount = 3;
    static constexpr size_t kKneePointCount = 4;
    // Chunk enable flags, indexed by ChunkSelector value.
    static constexpr size_t kChunkEnableCount = 32;
    static constexpr size_t kLUTCount = 4;
    static constexpr size_t kLUTSizeBytes = 16384;

    // The camera parameter part and the look-up-table area as before any setting was applied.
    void ResetCameraParameters()
    {
        m_offset_pc = 0.0;
        m_binningH = 0;
        m_binningV = 0;
        m_testMode = 0;
        m_pixelClock = 0;
        m_burstFrameCount = -1;
        m_hdrEnable = 0;
        m_hdrMode = 0;
        m_kneePointVoltage_mV.fill(0);
        m_kneePointExposure_ppm.fill(0);
        m_chunkModeActive = 0;
        m_chunkEnable.fill(0);
        m_exposeMode = 0;
        m_expose_us = 0;
        m_lutActive = 1;
        for (auto& table : m_luts)
            table.fill(0);
    }

    // 1: no software auto control.
    int32_t m_autoControlMode = 1;
    int32_t m_softwareGainControl = 0;
    int32_t m_softwareExposureControl = 0;
    int64_t m_leadingValue = 0;
    int32_t m_aoiOffsetX = 0;
    int32_t m_aoiOffsetY = 0;
    int32_t m_aoiWidth = 0;
    int32_t m_aoiHeight = 0;
    std::array<double, kGainCount> m_gain_dB{};
    int32_t m_videoChannel = 0;

    double m_offset_pc = 0.0;
    int32_t m_binningH = 0;
    int32_t m_binningV = 0;
    int32_t m_testMode = 0;
    int32_t m_pixelClock = 0;
    int64_t m_burstFrameCount = -1;
    uint8_t m_hdrEnable = 0;
    int64_t m_hdrMode = 0;
    std::array<int64_t, kKneePointCount> m_kneePointVoltage_mV{};
    std::array<int64_t, kKneePointCount> m_kneePointExposure_ppm{};
    // Set when any chunk is enabled.
    uint8_t m_chunkModeActive = 0;
    std::array<uint32_t, kChunkEnableCount> m_chunkEnable{};
    int32_t m_exposeMode = 0;
    int32_t m_expose_us = 0;
    uint8_t m_lutActive = 1;
    std::array<std::array<uint8_t, kLUTSizeBytes>, kLUTCount> m_luts{};
};

} // namespace zv
