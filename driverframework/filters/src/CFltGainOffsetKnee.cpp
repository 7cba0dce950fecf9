/*
 * Applies a gain and an offset for each channel to the picture in place, through tables with an
 * entry for every sample value. The setters store values and mark the tables stale; DoExecute has
 * buildTables renew them for the input's bit depth, then assigns a channel to each sample position
 * and sends the rows through applyImage. applyRow first tries a fast path, byte lookup or computed
 * lines, and falls back to looking samples up one by one. A 2-byte table is computed instead of
 * looked up just when the computation has matched every entry.
 */
#include "driverframework/CFltGainOffsetKnee.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "byteLookup.h"
#include "kernelLevel.h"
#include "driverframework/CBuffer.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

// Channel of each sample of a repeating group along a row; -1 leaves the sample alone.
struct SamplePattern
{
    // Between 1 and 4; entries of channel from period on are not read.
    int period;
    int8_t channel[4];
};

// Channel of the sites (x & 1, y & 1) per Bayer parity (TBayerMosaicParity order GR, RG, BG, GB).
constexpr int8_t kBayerSites[4][2][2] = {{{1, 0}, {2, 3}}, {{0, 1}, {3, 2}}, {{2, 3}, {1, 0}}, {{3, 2}, {0, 1}}};

// Fills in the channel of each sample of a packed pixel. For RGB formats channel 0 is red and 2 is
// blue, so the blue-first ibpfRGB888Packed maps its first sample to channel 2; for YUV formats 0,
// 1 and 2 are Y, U and V. For an unlisted format the pattern is left untouched and the result is
// false.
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
        // The fourth byte has no channel and keeps its value. The -1 inside the period also bars
        // this format from the fast paths, which would write every sample.
        pattern = {4, {2, 1, 0, -1}};
        return true;
    case ibpfBGR888Packed:
        pattern = {3, {0, 1, 2, -1}};
        return true;
    case ibpfYUV422Packed:
        // Two pixels share one group: Y0 U Y1 V, with both Y samples on channel 0.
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

// A table of 2-byte samples that single-precision arithmetic reproduces: entry v = floor(float(v) * gain + shift) kept
// in 0 .. maximum, for every v (checked against the table when it is built).
struct WordLine
{
    float gain = 0.0F;
    float shift = 0.0F;
    float maximum = 0.0F;
};

// Limits the value before the cast, since converting a float beyond the range of uint16_t is
// undefined. With gain 1.5, shift 0.5 and maximum 4095, v = 3 gives floor(5.0) = 5 and v = 3000
// gives 4500, cut to 4095. The AVX2 kernel must perform the same operations, because isWordLine
// checks tables with this function alone.
inline uint16_t wordLineValue(uint32_t v, const WordLine& line)
{
    const float value = std::floor(static_cast<float>(v) * line.gain + line.shift);
    return static_cast<uint16_t>(value > 0.0F ? std::min(value, line.maximum) : 0.0F);
}

// Compares every entry, as single precision can round a product to the other side of a whole
// number than the double arithmetic of buildTables. One differing entry is enough to keep the
// table on lookup.
bool isWordLine(const std::vector<uint16_t>& table, const WordLine& line)
{
    for (uint32_t v = 0; v < table.size(); ++v) {
        if (wordLineValue(v, line) != table[v]) {
            return false;
        }
    }
    return true;
}

// Maps the samples from x to count, choosing the line by the position in the row. A caller that
// has already done the first samples thus keeps the alternation of even and odd.
inline void mapWordLinesFrom(uint8_t* pRow, int64_t x, int64_t count, const WordLine& even, const WordLine& odd)
{
    for (; x < count; ++x) {
        storeSample<uint16_t>(pRow, x, wordLineValue(loadSample<uint16_t>(pRow, x), (x & 1) == 0 ? even : odd));
    }
}

using MapWordLinesKernel = void (*)(uint8_t* pRow, int64_t count, const WordLine& even, const WordLine& odd);

void mapWordLinesPortable(uint8_t* pRow, int64_t count, const WordLine& even, const WordLine& odd)
{
    mapWordLinesFrom(pRow, 0, count, even, odd);
}

#if defined(__x86_64__)
// 16 samples a step in two groups of eight floats, the same operations as wordLineValue: product, sum, floor, then
// the largest of it and 0 (0 for NaN) and the smallest of that and the maximum; packed with unsigned saturation.
ZV_TARGET_AVX2 inline __m256i wordLinesOfEight(__m128i samples, __m256 gain, __m256 shift, __m256 maximum)
{
    const __m256 product = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(samples)), gain);
    const __m256 value = _mm256_floor_ps(_mm256_add_ps(product, shift));
    // The order of the operands matters: _mm256_max_ps returns its second operand when either is
    // NaN, so zero has to stand second to turn NaN into 0.
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), maximum));
}

ZV_TARGET_AVX2 void mapWordLinesAVX2(uint8_t* pRow, int64_t count, const WordLine& even, const WordLine& odd)
{
    // Even and odd factors alternate over the eight lanes. This fits because each group of eight
    // starts at an even position in the row.
    const __m256 gain = _mm256_setr_ps(even.gain, odd.gain, even.gain, odd.gain, even.gain, odd.gain, even.gain, odd.gain);
    const __m256 shift =
        _mm256_setr_ps(even.shift, odd.shift, even.shift, odd.shift, even.shift, odd.shift, even.shift, odd.shift);
    const __m256 maximum = _mm256_setr_ps(even.maximum, odd.maximum, even.maximum, odd.maximum, even.maximum,
                                          odd.maximum, even.maximum, odd.maximum);
    int64_t x = 0;
    for (; x + 16 <= count; x += 16) {
        uint8_t* const p = pRow + 2 * x;
        const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i words =
            _mm256_packus_epi32(wordLinesOfEight(_mm256_castsi256_si128(samples), gain, shift, maximum),
                                wordLinesOfEight(_mm256_extracti128_si256(samples, 1), gain, shift, maximum));
        // The pack works within 128-bit halves and leaves the 64-bit quarters in the order 0, 2,
        // 1, 3 of the samples; 0xD8 selects quarters 0, 2, 1, 3 and so restores the row order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(words, 0xD8));
    }
    // The remainder goes through the scalar form: for 20 samples the loop does 0 to 15 and this
    // call 16 to 19, starting with the even line again.
    mapWordLinesFrom(pRow, x, count, even, odd);
}
#endif

void mapWordRowByLines(uint8_t* pRow, int64_t count, const WordLine& even, const WordLine& odd)
{
#if defined(__x86_64__)
    // The kernel is chosen on the first call and kept. Initialisation of a local static runs once
    // even if several row threads arrive together.
    static const MapWordLinesKernel kernel =
        PickKernel<MapWordLinesKernel>(mapWordLinesPortable, mapWordLinesAVX2, mapWordLinesAVX2);
#else
    static const MapWordLinesKernel kernel = mapWordLinesPortable;
#endif
    kernel(pRow, count, even, odd);
}

// The row may start at any byte: samples are loaded and stored through memcpy.
template <typename TSample> inline void applySample(uint8_t* pRow, int64_t i, const uint16_t* pTable)
{
    // The sample indexes the table unchecked, so the table must have 256 entries for bytes and
    // 65536 for 2-byte samples, whatever the bit depth.
    storeSample<TSample>(pRow, i, static_cast<TSample>(pTable[loadSample<TSample>(pRow, i)]));
}

// General path: each position in the group has its own table. The period is a template argument,
// which fixes the length of the inner loop at compile time.
template <int kPeriod, typename TSample>
void applyGroups(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const uint16_t* const* pTables)
{
    const uint16_t* tables[kPeriod];
    for (int k = 0; k < kPeriod; ++k) {
        // A null table marks a sample to be left alone.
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
    // An incomplete last group starts at position 0 of the pattern again. With a period of 4 and
    // 10 samples, the loop above ends at 8 and samples 8 and 9 use tables 0 and 1; k stays below
    // the period because fewer samples than that remain.
    for (int k = 0; i < sampleCount; ++i, ++k) {
        if (tables[k]) {
            applySample<TSample>(pRow, i, tables[k]);
        }
    }
}

// The tables of 8-bit samples as bytes, each with its line where it is one (FindByteLine).
struct ByteTables
{
    const uint8_t* tables[CFltGainOffsetKnee::kChannelCount];
    const ByteLine* lines[CFltGainOffsetKnee::kChannelCount];
};

// The tables of 2-byte samples by their lines, null where a table is none.
struct WordLines
{
    const WordLine* lines[CFltGainOffsetKnee::kChannelCount];
};

// As mapBytesOfRow, for 2-byte samples whose tables are lines.
bool mapWordsOfRow(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const WordLines* pWordLines,
                   bool sameTables)
{
    // A result of false means that the row has not been touched, and the caller must map it by
    // lookup. Each check therefore comes before the first write.
    if (pWordLines == nullptr) {
        return false;
    }
    for (int k = 0; k < pattern.period; ++k) {
        if (pattern.channel[k] < 0) {
            return false;
        }
    }
    // The kernels alternate between two lines, which cannot follow three or four different
    // channels. With equal tables it does not matter which channel a sample belongs to.
    if (pattern.period > 2 && !sameTables) {
        return false;
    }
    const int even = pattern.channel[0];
    // Period 1 gives channel[0] for both, period 2 gives channel[1] for the odd samples; a longer
    // period has passed the test for equal tables, so the first channel stands for all.
    const int odd = pattern.period <= 2 ? pattern.channel[pattern.period - 1] : even;
    if (pWordLines->lines[even] == nullptr || pWordLines->lines[odd] == nullptr) {
        return false;
    }
    mapWordRowByLines(pRow, sampleCount, *pWordLines->lines[even], *pWordLines->lines[odd]);
    return true;
}

// One or two alternating tables over the row, where the pattern allows it: a period of 1, of 2, or any period whose
// samples all use tables with the same entries (sameTables). By their lines where both have one, else by lookup.
bool mapBytesOfRow(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const ByteTables* pByteTables,
                   bool sameTables)
{
    if (pByteTables == nullptr) {
        return false;
    }
    for (int k = 0; k < pattern.period; ++k) {
        if (pattern.channel[k] < 0) {
            return false;
        }
    }
    if (pattern.period > 2 && !sameTables) {
        return false;
    }
    const int even = pattern.channel[0];
    const int odd = pattern.period <= 2 ? pattern.channel[pattern.period - 1] : even;
    // Both channels need a line, since one call maps even and odd samples together; if either
    // lacks one, the whole row is looked up.
    if (pByteTables->lines[even] != nullptr && pByteTables->lines[odd] != nullptr) {
        MapByteRowByLines(pRow, sampleCount, *pByteTables->lines[even], *pByteTables->lines[odd]);
    } else {
        MapByteRow(pRow, pRow, sampleCount, pByteTables->tables[even], pByteTables->tables[odd]);
    }
    return true;
}

// pFastTables has no type of its own: it must point to ByteTables when TSample is one byte wide
// and to WordLines otherwise, as the casts below take it for granted. Null selects the general
// path.
template <typename TSample>
void applyRow(uint8_t* pRow, int64_t sampleCount, const SamplePattern& pattern, const uint16_t* const* pTables,
              const void* pFastTables = nullptr, bool sameTables = false)
{
    if constexpr (sizeof(TSample) == 1) {
        if (mapBytesOfRow(pRow, sampleCount, pattern, static_cast<const ByteTables*>(pFastTables), sameTables)) {
            return;
        }
    } else {
        if (mapWordsOfRow(pRow, sampleCount, pattern, static_cast<const WordLines*>(pFastTables), sameTables)) {
            return;
        }
    }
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
// pFastTables: for 8-bit samples the ByteTables, for 2-byte ones the WordLines, or null; sameTables: whether the tables
// of every channel hold the same entries.
template <typename TSample, typename TPatternOfRow>
void applyImage(uint8_t* pData, int64_t pitch, int64_t samplesPerRow, int32_t width, int32_t height,
                const uint16_t* const* pTables, const void* pFastTables, bool sameTables,
                const TPatternOfRow& patternOfRow)
{
    ForEachParallelRow(width, height, [&](int32_t y) {
        // Each call changes just its own row, so the rows can run at the same time without
        // locking. The pitch is 64 bits wide, which keeps the row offset from overflowing on large
        // pictures.
        applyRow<TSample>(pData + y * pitch, samplesPerRow, patternOfRow(y), pTables, pFastTables, sameTables);
    });
}

} // namespace

CFltGainOffsetKnee::CFltGainOffsetKnee() : CFltBase("GainOffsetKnee", false)
{
    // DoExecute does not look at the result of packedPatternOf, so every packed format added here
    // needs a case there. The two planar formats are handled plane by plane as 8-bit samples.
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGB888Packed, ibpfBGR888Packed,
          ibpfRGBx888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
          ibpfRGB888Planar, ibpfRGBx888Planar, ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV444Packed}) {
        AddSupportedInputFormat(format);
    }
}

// Setting the values already in force leaves the tables valid, so calling this before each picture
// costs no rebuild.
void CFltGainOffsetKnee::SetGains(double gain0, double gain1, double gain2, double gain3)
{
    const Values gains{gain0, gain1, gain2, gain3};
    if (gains != m_gains) {
        m_gains = gains;
        m_areTablesValid = false;
    }
}

// Offsets are in percent of full scale; the master offset is added to that of every channel.
void CFltGainOffsetKnee::SetOffsets(double masterOffset, double offset0, double offset1, double offset2, double offset3)
{
    const Values offsets{offset0, offset1, offset2, offset3};
    if (offsets != m_offsets || masterOffset != m_masterOffset) {
        m_offsets = offsets;
        m_masterOffset = masterOffset;
        m_areTablesValid = false;
    }
}

// Builds what the rows need for one bit depth: the 16-bit tables, the lines for 2-byte samples,
// the equality flag and, for 8-bit input, the byte tables with their lines. The tables are reused
// while neither the settings nor the depth and entry count change, so inputs of alternating depth
// cause a rebuild each time.
void CFltGainOffsetKnee::buildTables(int bitDepth, uint32_t entryCount)
{
    if (m_areTablesValid && bitDepth == m_tableBitDepth && entryCount == m_tableEntryCount) {
        return;
    }
    const double maximum = std::ldexp(1.0, bitDepth) - 1.0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        std::vector<uint16_t>& table = m_tables[channel];
        table.resize(entryCount);
        // The 0.5 makes the floor below round to the nearest value. At 8 bits with a total offset
        // of 10, the shift is 25.5 + 0.5 = 26; with gain 2, v = 100 gives 226 and v = 120 gives
        // 266, limited to 255.
        const double shift = (m_masterOffset + m_offsets[channel]) * maximum / 100.0 + 0.5;
        for (uint32_t v = 0; v < entryCount; ++v) {
            // NaN values give 0.
            const double value = std::floor(static_cast<double>(v) * m_gains[channel] + shift);
            table[v] = static_cast<uint16_t>(value > 0.0 ? std::min(value, maximum) : 0.0);
        }
    }
    // Tables of 2-byte samples that single-precision arithmetic reproduces are computed instead of looked up.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Cleared first, so that no line from an earlier 16-bit build remains marked when the
        // tables are now of 8-bit samples.
        m_hasWordLine[channel] = false;
        if (entryCount == 0x10000u) {
            const double shift = (m_masterOffset + m_offsets[channel]) * maximum / 100.0 + 0.5;
            const WordLine line{static_cast<float>(m_gains[channel]), static_cast<float>(shift),
                                static_cast<float>(maximum)};
            m_hasWordLine[channel] = isWordLine(m_tables[channel], line);
            m_wordLineGains[channel] = line.gain;
            m_wordLineShifts[channel] = line.shift;
            m_wordLineMaximum = line.maximum;
        }
    }
    // Compares contents, not settings: different gains and offsets may still lead to the same
    // entries.
    m_areTablesEqual = true;
    for (int channel = 1; channel < kChannelCount; ++channel) {
        m_areTablesEqual = m_areTablesEqual && m_tables[channel] == m_tables[0];
    }
    // Tables of 8-bit samples hold values up to 255: as bytes they feed the byte lookup.
    if (entryCount == kByteTableSize && bitDepth <= 8) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            for (uint32_t v = 0; v < entryCount; ++v) {
                m_byteTables[channel][v] = static_cast<uint8_t>(m_tables[channel][v]);
            }
            ByteLine line;
            // Factor and offset are stored either way, but DoExecute points to them just where
            // this flag is set.
            m_hasByteLine[channel] = FindByteLine(m_byteTables[channel].data(), line);
            m_byteLineFactors[channel] = line.factor;
            m_byteLineOffsets[channel] = line.offset;
        }
    }
    m_tableBitDepth = bitDepth;
    m_tableEntryCount = entryCount;
    m_areTablesValid = true;
}

// Maps the samples within the input's own buffer and returns the input as the output. The order is
// fixed: the tables are built before any pointer to them is taken, as a rebuild may move their
// storage.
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
    // The pointers gathered below lead into these local arrays, which have to stay in place until
    // applyImage has returned.
    ByteLine lines[kChannelCount];
    ByteTables byteTableSet{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        lines[channel] = {m_byteLineFactors[channel], m_byteLineOffsets[channel]};
        byteTableSet.tables[channel] = m_byteTables[channel].data();
        byteTableSet.lines[channel] = m_hasByteLine[channel] ? &lines[channel] : nullptr;
    }
    const ByteTables* const byteTables = !isWide ? &byteTableSet : nullptr;
    WordLine wordLines[kChannelCount];
    WordLines wordLineSet{};
    for (int channel = 0; channel < kChannelCount; ++channel) {
        wordLines[channel] = {m_wordLineGains[channel], m_wordLineShifts[channel], m_wordLineMaximum};
        wordLineSet.lines[channel] = m_hasWordLine[channel] ? &wordLines[channel] : nullptr;
    }
    const WordLines* const pWordLines = isWide ? &wordLineSet : nullptr;
    const bool same = m_areTablesEqual;
    const auto width = static_cast<int32_t>(pInput->GetWidth());
    const auto height = static_cast<int32_t>(pInput->GetHeight());
    // Single-channel formats count as planar too.
    if (IsPlanarFormat(format) && pInput->GetChannelCount() >= 3) {
        for (int plane = 0; plane < 3; ++plane) {
            // A plane is a row of one repeating channel, so the fast path is open to it even when
            // the channels' tables differ. A further plane, if the format has one, is not changed.
            const SamplePattern pattern{1, {static_cast<int8_t>(plane), -1, -1, -1}};
            applyImage<uint8_t>(pData + pInput->GetChannelOffset(plane), pInput->GetLinePitch(plane), width, width,
                                height, tables, byteTables, same,
                                [&pattern](int32_t) -> const SamplePattern& { return pattern; });
        }
        return pInput;
    }
    SamplePattern pattern{};
    packedPatternOf(format, pattern);
    // Counts samples, not pixels: 640 pixels of 6 bytes make 640 * 6 / 2 = 1920 2-byte samples.
    const int64_t samplesPerRow = static_cast<int64_t>(width) * pInput->GetBytesPerPixel() / (isWide ? 2 : 1);
    const int64_t pitch = pInput->GetLinePitch(0);
    uint8_t* const pImage = pData + pInput->GetChannelOffset(0);
    int32_t parity = -1;
    // Mono formats with a known mosaic parity get a channel by site instead of channel 0
    // throughout.
    if (pInput->GetChannelCount() == 1 && hasBayerParity(*pInput, parity)) {
        SamplePattern rows[2];
        for (int y = 0; y < 2; ++y) {
            // Parity 0 gives channels 1, 0 on even rows and 2, 3 on odd ones. Channel 3 is the
            // green of the rows that hold blue, and is used by mosaics alone; the green of the red
            // rows is channel 1.
            rows[y] = {2, {kBayerSites[parity][y][0], kBayerSites[parity][y][1], -1, -1}};
        }
        const auto rowPattern = [&rows](int32_t y) -> const SamplePattern& { return rows[y & 1]; };
        if (isWide) {
            applyImage<uint16_t>(pImage, pitch, samplesPerRow, width, height, tables, pWordLines, same, rowPattern);
        } else {
            applyImage<uint8_t>(pImage, pitch, samplesPerRow, width, height, tables, byteTables, same, rowPattern);
        }
        return pInput;
    }
    const auto samePattern = [&pattern](int32_t) -> const SamplePattern& { return pattern; };
    // The sample type and the kind of fast tables must be chosen together, as applyRow casts by
    // the type.
    if (isWide) {
        applyImage<uint16_t>(pImage, pitch, samplesPerRow, width, height, tables, pWordLines, same, samePattern);
    } else {
        applyImage<uint8_t>(pImage, pitch, samplesPerRow, width, height, tables, byteTables, same, samePattern);
    }
    return pInput;
}

} // namespace zv
