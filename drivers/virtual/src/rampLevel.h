#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// The level rule that every synthetic ramp shares, and sample access that needs no alignment (PaddingX may make
// the lines of 16-bit images start at odd addresses).
namespace zv::ramp {

// 2^bitDepth - 1 in an arithmetic of TInt's width: all ones from bitDepth >= the width on, 0 for bitDepth <= 0.
template <typename TInt> constexpr std::make_unsigned_t<TInt> maxLevel(int bitDepth)
{
    using TUnsigned = std::make_unsigned_t<TInt>;
    constexpr int kBits = std::numeric_limits<TUnsigned>::digits;
    if (bitDepth <= 0)
        return 0;
    if (bitDepth >= kBits)
        return std::numeric_limits<TUnsigned>::max();
    return static_cast<TUnsigned>((TUnsigned{1} << bitDepth) - 1);
}

// value limited to 0 .. maxValue (NaN gives 0), then truncated toward zero.
template <typename TUnsigned> TUnsigned limitAndTruncate(double value, TUnsigned maxValue)
{
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(maxValue))
        return maxValue;
    return static_cast<TUnsigned>(value);
}

// The position rounded down to a step of barWidth positions: (p / B) * B, 0 for a bar width of 0.
template <typename TInt> TInt barStart(TInt position, TInt barWidth)
{
    if (barWidth == 0)
        return 0;
    // p / -1 overflows for the smallest p; (p / -1) * -1 is p.
    if (barWidth == -1)
        return position;
    return position / barWidth * barWidth;
}

// (barStart << bitDepth) / length in TInt arithmetic, bits shifted out of the width lost as the two's complement
// shift loses them. length > 0.
template <typename TInt> TInt rawLevel(TInt position, TInt barWidth, int bitDepth, TInt length)
{
    using TUnsigned = std::make_unsigned_t<TInt>;
    constexpr int kBits = std::numeric_limits<TUnsigned>::digits;
    if (bitDepth < 0 || bitDepth >= kBits)
        return 0;
    const TInt shifted = static_cast<TInt>(static_cast<TUnsigned>(barStart(position, barWidth)) << bitDepth);
    return shifted / length;
}

// The ramp level at a position: gain x raw level in double precision, limited to 0 .. maxValue and truncated.
template <typename TInt>
std::make_unsigned_t<TInt> level(TInt position, TInt barWidth, int bitDepth, TInt length, double gain,
                                 std::make_unsigned_t<TInt> maxValue)
{
    return limitAndTruncate(gain * static_cast<double>(rawLevel(position, barWidth, bitDepth, length)), maxValue);
}

// The next position along a ramp of the given length (> 0).
template <typename TInt> TInt nextPosition(TInt position, TInt length)
{
    if (position >= 0 && position < length)
        return position + 1 < length ? position + 1 : 0;
    return static_cast<TInt>((static_cast<int64_t>(position) + 1) % length);
}

// The levels of successive positions along a ramp: the position starts at the phase and steps by 1 modulo the
// length (> 0). A level is computed where the position enters another bar, and reused along the bar.
template <typename TInt> class RampCursor
{
public:
    using TUnsigned = std::make_unsigned_t<TInt>;

    RampCursor(TInt phase, TInt barWidth, int bitDepth, TInt length, double gain, TUnsigned maxValue)
        : m_position(phase), m_barWidth(barWidth), m_bitDepth(bitDepth), m_length(length), m_gain(gain),
          m_maxValue(maxValue)
    {
        refresh();
    }

    // The level at the current position; then the position steps on.
    TUnsigned next()
    {
        const TUnsigned current = m_level;
        const TInt previous = m_position;
        m_position = nextPosition(m_position, m_length);
        if (!m_isInBar || m_position - 1 != previous || ++m_offsetInBar == m_barWidth)
            refresh();
        return current;
    }

private:
    void refresh()
    {
        m_level = level(m_position, m_barWidth, m_bitDepth, m_length, m_gain, m_maxValue);
        // Stepping through a bar needs positive bars and positions; other ramps compute every level.
        m_isInBar = m_barWidth > 0 && m_position >= 0;
        m_offsetInBar = m_isInBar ? m_position % m_barWidth : 0;
    }

    TInt m_position;
    TInt m_barWidth;
    int m_bitDepth;
    TInt m_length;
    double m_gain;
    TUnsigned m_maxValue;
    TUnsigned m_level = 0;
    bool m_isInBar = false;
    TInt m_offsetInBar = 0;
};

// (phase + 2) mod length without overflow; length > 0.
inline int32_t advancedPhase(int32_t phase, int32_t length)
{
    return static_cast<int32_t>((static_cast<int64_t>(phase) + 2) % length);
}

template <typename TSample> TSample loadSample(const uint8_t* p)
{
    TSample value;
    std::memcpy(&value, p, sizeof(TSample));
    return value;
}

template <typename TSample> void storeSample(uint8_t* p, TSample value)
{
    std::memcpy(p, &value, sizeof(TSample));
}

// Lines 1 .. lines - 1 become byte copies of line 0 (linePitch bytes each).
inline void copyFirstLine(uint8_t* pLine, int32_t lines, int32_t linePitch)
{
    for (int32_t y = 1; y < lines; ++y)
        std::memcpy(pLine + static_cast<std::ptrdiff_t>(y) * linePitch, pLine, static_cast<size_t>(linePitch));
}

} // namespace zv::ramp
