#pragma once

#include "driverframework/CFltBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zv {

// Applies a gain and an offset per channel and a master offset to every sample, in place: per channel the table
// t[v] = clamp(floor(v * gain + (master + offset) * M / 100 + 0.5), 0, M), M the largest value of the channel bit
// depth, built when a value or the depth changed. Channels: mono 0; RGB red 0, green 1, blue 2; YUV Y 0, U 1, V 2;
// a mono image with a Bayer parity red 0, green of the red lines 1, blue 2, green of the blue lines 3.
class CFltGainOffsetKnee : public CFltBase
{
public:
    static constexpr int kChannelCount = 4;
    using Values = std::array<double, kChannelCount>;

    CFltGainOffsetKnee();

    // Factors, 1.0 after construction.
    void SetGains(double gain0, double gain1, double gain2, double gain3);
    // In per cent of the channel's range, 0.0 after construction.
    void SetOffsets(double masterOffset, double offset0, double offset1, double offset2, double offset3);
    const Values& GetGains() const { return m_gains; }
    double GetMasterOffset() const { return m_masterOffset; }
    const Values& GetOffsets() const { return m_offsets; }

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    void buildTables(int bitDepth, uint32_t entryCount);

    Values m_gains{1.0, 1.0, 1.0, 1.0};
    double m_masterOffset = 0.0;
    Values m_offsets{};
    // One table per channel of entryCount entries; rebuilt when a value or the bit depth changed.
    std::vector<uint16_t> m_tables[kChannelCount];
    // For 8-bit samples the same tables as bytes, each with its fixed-point line where the table is one (the filter
    // then computes the line instead of looking the table up), and whether all channels' tables hold the same entries.
    static constexpr uint32_t kByteTableSize = 256;
    std::array<uint8_t, kByteTableSize> m_byteTables[kChannelCount] = {};
    // Line of channel c: entry v = clamp((v * factor + offset) >> 16, 0, 255).
    int32_t m_byteLineFactors[kChannelCount] = {};
    int32_t m_byteLineOffsets[kChannelCount] = {};
    bool m_hasByteLine[kChannelCount] = {};
    // For 2-byte samples: whether single-precision arithmetic reproduces the table of channel c, entry v =
    // clamp(floor(float(v) * gain + shift), 0, maximum) in floats; the filter then computes it.
    float m_wordLineGains[kChannelCount] = {};
    float m_wordLineShifts[kChannelCount] = {};
    float m_wordLineMaximum = 0.0F;
    bool m_hasWordLine[kChannelCount] = {};
    bool m_areTablesEqual = false;
    bool m_areTablesValid = false;
    int m_tableBitDepth = 0;
    uint32_t m_tableEntryCount = 0;
};

} // namespace zv
