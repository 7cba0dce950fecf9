#pragma once

// The simulated camera's image generator alone: it draws a test mode into the request's buffer, kept between frames.

#include "driverframework/CProcHead.h"
#include "virelo/CVirtualDeviceFunc.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace zvbench {

// Draws 8-bit frames of testMode at width x height without frame delay, one per iteration, into request's buffer.
inline void generateFrames(benchmark::State& state, zv::CVirtualDeviceFunc& head, zv::CProcHead& request,
                           int32_t testMode, int32_t width, int32_t height)
{
    auto& data = static_cast<zv::CVirtualDeviceFunc::CData&>(*head.GetData(request.GetRequestNr()));
    data.m_testMode = testMode;
    data.m_channelBitDepth = 8;
    data.m_width = width;
    data.m_height = height;
    data.m_gain_dB = 0.0;
    data.m_paddingX = 0;
    data.m_barWidth = 32;
    data.m_frameDelay_us = 0;
    for (auto _ : state) {
        head.GenerateImage(request);
        benchmark::DoNotOptimize(data.m_layout.GetBuffer());
        benchmark::ClobberMemory();
    }
    data.m_layout.ReleaseBuffer();
}

} // namespace zvbench
