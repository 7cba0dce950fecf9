#include "driverframework/CFltGainOffsetKnee.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "driverframework/CBuffer.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

// Channel of each sample of a repeating group along a row; -1 leaves the sample alone.
struct SamplePattern
{
    int period;
    int8_t channel[4];
};

// Channel of the sites (x & 1, y & 1) per Bayer parity (TBayerMosaicParity order GR, RG, BG, GB).
constexpr int8_t kBayerSites[4][2][2] = {{{1, 0}, {2, 3}}, {{0, 1}, {3, 2}}, {{2, 3}, {1, 0}}, {{3, 2}, {0, 1}}};

bool packedPatternOf(TImageBufferPixelFormat format, SamplePattern& pattern)
{
    switch (format) {
    case ibpfMono8:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        pattern = {1, {0, -1, -1, -1}};
        return true;
    case ibpfRGB888Packed:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        pattern = {3, {2, 1, 0, -1}};
        return true;
    case ibpfRGBx888Packed:
        pattern = {4, {2, 1, 0, -1}};
        return true;
    case ibpfBGR888Packed:
        pattern = {3, {0, 1, 2, -1}};
        return true;
    case ibpfYUV422Packed:
        pattern = {4, {0, 1, 0, 2}};
        return true;
    case ibpfYUV422_UYVYPacked:
        pattern = {4, {1, 0, 2, 0}};
        return true;
    case ibpfYUV444Packed:
        pattern = {3, {0, 1, 2, -1}};
        return true;
    default:
        return false;
    }
}

// The row may start at any byte: samples are loaded and stored through memcpy.
template <typename TSample> inline void applySample(uint8_t* pRow, int64_t i, const uint16_t* pTable)
{
    storeSample<TSample>(pRow, i, static_cast<TSample>(pTable[loadSample<TSample>(pRow, i)]));
}

template <int kPeriod, typename TSample>
void applyGroups(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const uint16_t* const* pTables)
{
    const uint16_t* tables[kPeriod];
    for (int k = 0; k < kPeriod; ++k) {
        tables[k] = pattern.channel[k] >= 0 ? pTables[pattern.channel[k]] : nullptr;
    }
    int64_t i = 0;
    for (; i + kPeriod <= sampleCount; i += kPeriod) {
        for (int k = 0; k < kPeriod; ++k) {
            if (tables[k]) {
                applySample<TSample>(pRow, i + k, tables[k]);
            }
        }
    }
    for (int k = 0; i < sampleCount; ++i, ++k) {
        if (tables[k]) {
            applySample<TSample>(pRow, i, tables[k]);
        }
    }
}

template <typename TSample>
void applyRow(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const uint16_t* const* pTables)
{
    switch (pattern.period) {
    case 1:
        applyGroups<1, TSample>(pRow, sampleCount, pattern, pTables);
        break;
    case 2:
        applyGroups<2, TSample>(pRow, sampleCount, pattern, pTables);
        break;
    case 3:
        applyGroups<3, TSample>(pRow, sampleCount, pattern, pTables);
        break;
    default:
        applyGroups<4, TSample>(pRow, sampleCount, pattern, pTables);
        break;
    }
}

// Rows of samplesPerRow samples of TSample from pData with pitch; patternOfRow(y) gives each row's pattern.
template <typename TSample, typename TPatternOfRow>
void applyImage(uint8_t* pData, int64_t pitch, int64_t samplesPerRow, int32_t width, int32_t height,
                const uint16_t* const* pTables, const TPatternOfRow& patternOfRow)
{
    ForEachParallelRow(width, height,
                       [&](int32_t y) { applyRow<TSample>(pData + y * pitch, samplesPerRow, patternOfRow(y), pTables); });
}

} // namespace

CFltGainOffsetKnee::CFltGainOffsetKnee() : CFltBase("GainOffsetKnee", false)
{
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGB888Packed, ibpfBGR888Packed,
          ibpfRGBx888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
          ibpfRGB888Planar, ibpfRGBx888Planar, ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV444Packed}) {
        AddSupportedInputFormat(format);
    }
}

void CFltGainOffsetKnee::SetGains(double gain0, double gain1, double gain2, double gain3)
{
    const Values gains{gain0, gain1, gain2, gain3};
    if (gains != m_gains) {
        m_gains = gains;
        m_areTablesValid = false;
    }
}

void CFltGainOffsetKnee::SetOffsets(double masterOffset, double offset0, double offset1, double offset2, double offset3)
{
    const Values offsets{offset0, offset1, offset2, offset3};
    if (offsets != m_offsets || masterOffset != m_masterOffset) {
        m_offsets = offsets;
        m_masterOffset = masterOffset;
        m_areTablesValid = false;
    }
}

void CFltGainOffsetKnee::buildTables(int bitDepth, uint32_t entryCount)
{
    if (m_areTablesValid && bitDepth == m_tableBitDepth && entryCount == m_tableEntryCount) {
        return;
    }
    const double maximum = std::ldexp(1.0, bitDepth) - 1.0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::vector<uint16_t>& table = m_tables[channel];
        table.resize(entryCount);
        const double shift = (m_masterOffset + m_offsets[channel]) * maximum / 100.0 + 0.5;
        for (uint32_t v = 0; v < entryCount; ++v) {
            // NaN values give 0.
            const double value = std::floor(static_cast<double>(v) * m_gains[channel] + shift);
            table[v] = static_cast<uint16_t>(value > 0.0 ? std::min(value, maximum) : 0.0);
        }
    }
    m_tableBitDepth = bitDepth;
    m_tableEntryCount = entryCount;
    m_areTablesValid = true;
}

CImageLayout2D* CFltGainOffsetKnee::DoExecute(CDriver* /*pDriver*/, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    SetCurrentOutputLayout(pInput);
    uint8_t* const pData = requireImageData("CFltGainOffsetKnee::DoExecute", *pInput);
    const TImageBufferPixelFormat format = pInput->GetPixelFormat();
    const int bitDepth = pInput->GetChannelBitDepth(0);
    const bool isWide = bitDepth > 8;
    // 2-byte samples may hold more than their bit depth: every 16-bit value has an entry.
    buildTables(bitDepth, isWide ? 0x10000u : 0x100u);
    const uint16_t* const tables[kChannelCount] = {m_tables[0].data(), m_tables[1].data(), m_tables[2].data(),
                                                   m_tables[3].data()};
    const auto width = static_cast<int32_t>(pInput->GetWidth());
    const auto height = static_cast<int32_t>(pInput->GetHeight());
    // Single-channel formats count as planar too.
    if (IsPlanarFormat(format) && pInput->GetChannelCount() >= 3) {
        for (int plane = 0; plane < 3; ++plane) {
            const SamplePattern pattern{1, {static_cast<int8_t>(plane), -1, -1, -1}};
            applyImage<uint8_t>(pData + pInput->GetChannelOffset(plane), pInput->GetLinePitch(plane), width, width,
                                height, tables, [&pattern](int32_t) -> const SamplePattern& { return pattern; });
        }
        return pInput;
    }
    SamplePattern pattern{};
    packedPatternOf(format, pattern);
    const int64_t samplesPerRow = static_cast<int64_t>(width) * pInput->GetBytesPerPixel() / (isWide ? 2 : 1);
    const int64_t pitch = pInput->GetLinePitch(0);
    uint8_t* const pImage = pData + pInput->GetChannelOffset(0);
    int32_t parity = -1;
    if (pInput->GetChannelCount() == 1 && hasBayerParity(*pInput, parity)) {
        SamplePattern rows[2];
        for (int y = 0; y < 2; ++y) {
            rows[y] = {2, {kBayerSites[parity][y][0], kBayerSites[parity][y][1], -1, -1}};
        }
        const auto rowPattern = [&rows](int32_t y) -> const SamplePattern& { return rows[y & 1]; };
        if (isWide) {
            applyImage<uint16_t>(pImage, pitch, samplesPerRow, width, height, tables, rowPattern);
        } else {
            applyImage<uint8_t>(pImage, pitch, samplesPerRow, width, height, tables, rowPattern);
        }
        return pInput;
    }
    const auto samePattern = [&pattern](int32_t) -> const SamplePattern& { return pattern; };
    if (isWide) {
        applyImage<uint16_t>(pImage, pitch, samplesPerRow, width, height, tables, samePattern);
    } else {
        applyImage<uint8_t>(pImage, pitch, samplesPerRow, width, height, tables, samePattern);
    }
    return pInput;
}

} // namespace zv
