/*
 * Maps the samples of an image through per-channel lookup tables, in place. DoExecute has planesOf
 * describe the pixel format as runs of samples with a repeating order of table indexes, refreshes
 * just the lookups those runs name, and hands both to mapPlanes, which works on rows in parallel.
 * The lookups stay in the filter between calls and are rebuilt when their table or the bit depth
 * changes. They must be complete before mapPlanes starts, because its row workers read them
 * without locking.
 */
#include "driverframework/CFltLUT.h"

#include <algorithm>
#include <cstring>

#include "byteLookup.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/lutTables.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

constexpr const char* kLUTFilterName = "CFltLUT";
// Entries of a lookup for a sample of 8 bits and of 16 bits (every value of the container).
constexpr size_t kLookupSize8 = 256;
constexpr size_t kLookupSize16 = 65536;
// Table index of each Bayer site: [parity][row & 1][column & 1].
constexpr int kBayerSiteTable[4][2][2] = {
    {{0, 1}, {3, 2}}, // bmpGR: G R / B G
    {{1, 0}, {2, 3}}, // bmpRG: R G / G B
    {{3, 2}, {0, 1}}, // bmpBG: B G / G R
    {{2, 3}, {1, 0}}, // bmpGB: G B / R G
};

// Index of the lookup that leaves a sample as it is.
constexpr int kIdentity = 4;

// One run of samples per row: pattern samples repeat, sample k of a repetition looks up table tables[row & 1][k].
struct Plane
{
    uint8_t* pFirstRow = nullptr;
    uint32_t pitch = 0;
    // Counts samples, not pixels or bytes: a packed RGB row of 640 pixels has 1920.
    size_t samplesPerRow = 0;
    int pattern = 1;
    // Only the first pattern entries of each row count; the rest stay 0. The two rows differ for
    // Bayer images only.
    int tables[2][4] = {};
};

// table[min(v, length - 1)] clamped to 0 .. maxValue for every v of the lookup; an empty table gives the identity.
template <typename T> void buildLookup(std::vector<T>& lookup, size_t size, const std::vector<int32_t>& table,
                                       int32_t maxValue)
{
    lookup.resize(size);
    // The identity is not limited to maxValue: at 10 bits a stored 5000 stays 5000, whereas a real
    // table would bring it into range.
    if (table.empty()) {
        for (size_t v = 0; v < size; ++v) {
            lookup[v] = static_cast<T>(v);
        }
        return;
    }
    const size_t last = table.size() - 1;
    for (size_t v = 0; v < size; ++v) {
        // With 1024 entries and maxValue 1023, sample 5000 reads entry 1023; an entry of -3
        // becomes 0 and one of 2000 becomes 1023. The lookup covers the whole container, so
        // mapSample needs no range check.
        lookup[v] = static_cast<T>(std::clamp(table[std::min(v, last)], 0, maxValue));
    }
}

// The row may start at any byte: samples are loaded and stored through memcpy.
template <typename T> inline void mapSample(uint8_t* pRow, size_t i, const T* pLookup)
{
    const auto index = static_cast<int64_t>(i);
    storeSample<T>(pRow, index, pLookup[loadSample<T>(pRow, index)]);
}

template <typename T, int kPattern> void mapRow(uint8_t* pRow, size_t samples, const T* const* pLookups)
{
    size_t i = 0;
    for (; i + kPattern <= samples; i += kPattern) {
        for (int k = 0; k < kPattern; ++k) {
            mapSample<T>(pRow, i + k, pLookups[k]);
        }
    }
    // The main loop stops at a multiple of kPattern, so the rest starts again at lookup 0: with a
    // pattern of 4 and 6 samples, samples 4 and 5 use lookups 0 and 1.
    for (int k = 0; i < samples; ++i, ++k) {
        mapSample<T>(pRow, i, pLookups[k]);
    }
}

// Samples of one or two alternating lookups, a 64-bit word at a time: one load and one store per word instead of
// one per sample.
template <typename T, int kPattern> void mapRowByWords(uint8_t* pRow, size_t samples, const T* const* pLookups)
{
    constexpr size_t kPerWord = sizeof(uint64_t) / sizeof(T);
    constexpr uint64_t kMask = (uint64_t{1} << (8 * sizeof(T))) - 1;
    const T* const pEven = pLookups[0];
    // With a pattern of 1 this is the same lookup as pEven, so one loop serves both patterns.
    const T* const pOdd = pLookups[kPattern - 1];
    size_t i = 0;
    for (; i + kPerWord <= samples; i += kPerWord) {
        uint64_t word;
        std::memcpy(&word, pRow + i * sizeof(T), sizeof(word));
        uint64_t mapped = 0;
        for (size_t k = 0; k < kPerWord; ++k) {
            // A word holds 8 or 4 samples, an even number, so the parity of k within the word is
            // also the parity of the sample within the row.
            const T* const pLookup = (k & 1) ? pOdd : pEven;
            // For 16-bit samples, k = 2 takes bits 32 to 47 and puts the result back in the same
            // bits. Matching k to the order in memory relies on a little-endian machine.
            mapped |= static_cast<uint64_t>(pLookup[(word >> (8 * sizeof(T) * k)) & kMask]) << (8 * sizeof(T) * k);
        }
        std::memcpy(pRow + i * sizeof(T), &mapped, sizeof(mapped));
    }
    for (; i < samples; ++i) {
        mapSample<T>(pRow, i, (i & 1) ? pOdd : pEven);
    }
}

template <typename T> void mapRow(int pattern, uint8_t* pRow, size_t samples, const T* const* pLookups)
{
    if constexpr (sizeof(T) == 1) {
        // Bytes with one or two lookups are mapped here with the row as both source and
        // destination; a pattern of 1 passes the same lookup twice. Cases 1 and 2 of the switch
        // are therefore reached by 16-bit samples only.
        if (pattern <= 2) {
            MapByteRow(pRow, pRow, static_cast<int64_t>(samples), pLookups[0], pLookups[pattern - 1]);
            return;
        }
    }
    switch (pattern) {
    case 1:
        mapRowByWords<T, 1>(pRow, samples, pLookups);
        break;
    case 2:
        mapRowByWords<T, 2>(pRow, samples, pLookups);
        break;
    case 3:
        mapRow<T, 3>(pRow, samples, pLookups);
        break;
    default:
        mapRow<T, 4>(pRow, samples, pLookups);
        break;
    }
}

template <typename T>
void mapPlanes(const std::vector<Plane>& planes, uint32_t width, uint32_t height, const T* const (&pLookups)[5])
{
    const ParallelChunking plan =
        ComputeParallelChunking(GetOpenMPProcessorCount(), static_cast<int32_t>(width), static_cast<int32_t>(height));
    for (const Plane& plane : planes) {
        const T* rowLookups[2][4];
        for (int parity = 0; parity < 2; ++parity) {
            for (int k = 0; k < 4; ++k) {
                // Entries past the pattern resolve to lookup 0, which may be empty or out of date;
                // mapRow does not read them.
                rowLookups[parity][k] = pLookups[plane.tables[parity][k]];
            }
        }
        ForEachPlanPart(plan, [&](int32_t firstRow, int32_t rowCount) {
            for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
                // y is the row number in the image, not in the part, so the Bayer row parity holds
                // however the rows are divided. Widening y first keeps the byte offset from
                // wrapping at 32 bits.
                mapRow<T>(plane.pattern, plane.pFirstRow + static_cast<size_t>(y) * plane.pitch, plane.samplesPerRow,
                          rowLookups[y & 1]);
            }
        });
    }
}

// An interleaved plane whose samples repeat with the table indexes of order.
Plane interleaved(uint8_t* pData, const CImageLayout2D& layout, std::initializer_list<int> order, size_t samplesPerRow)
{
    Plane plane;
    plane.pFirstRow = pData + layout.GetChannelOffset(0);
    plane.pitch = layout.GetLinePitch(0);
    plane.samplesPerRow = samplesPerRow;
    // order may hold at most 4 entries, the size of a row of tables.
    plane.pattern = static_cast<int>(order.size());
    int k = 0;
    for (const int table : order) {
        plane.tables[0][k] = table;
        plane.tables[1][k] = table;
        ++k;
    }
    return plane;
}


// Table 0 serves mono, tables 1 to 3 the three colour or YUV channels. The lists follow the order
// in memory, so RGB888, stored blue first, reads 3, 2, 1.
std::vector<Plane> planesOf(uint8_t* pData, const CImageLayout2D& layout)
{
    const size_t width = layout.GetWidth();
    switch (layout.GetPixelFormat()) {
    case ibpfRGB888Packed:
        return {interleaved(pData, layout, {3, 2, 1}, 3 * width)};
    case ibpfBGR888Packed:
        return {interleaved(pData, layout, {1, 2, 3}, 3 * width)};
    case ibpfRGBx888Packed:
        // The fourth byte has to take part to keep the pattern in step, and the identity leaves
        // its value alone.
        return {interleaved(pData, layout, {3, 2, 1, kIdentity}, 4 * width)};
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        return {interleaved(pData, layout, {3, 2, 1}, 3 * width)};
    case ibpfYUV422Packed:
        return {interleaved(pData, layout, {1, 2, 1, 3}, 2 * width)};
    case ibpfYUV422_UYVYPacked:
        return {interleaved(pData, layout, {2, 1, 3, 1}, 2 * width)};
    case ibpfYUV444Packed:
        return {interleaved(pData, layout, {1, 2, 3}, 3 * width)};
    case ibpfRGB888Planar:
    case ibpfRGBx888Planar: {
        std::vector<Plane> planes;
        // Three planes for both formats: the fourth plane of RGBx is not touched.
        for (int channel = 0; channel < 3; ++channel) {
            Plane plane;
            plane.pFirstRow = pData + layout.GetChannelOffset(channel);
            plane.pitch = layout.GetLinePitch(channel);
            plane.samplesPerRow = width;
            plane.tables[0][0] = channel + 1;
            plane.tables[1][0] = channel + 1;
            planes.push_back(plane);
        }
        return planes;
    }
    default: {
        // Mono, per Bayer site when the image carries a parity.
        Plane plane = interleaved(pData, layout, {0}, width);
        int32_t parity = -1;
        // Bayer images use tables 0 to 3 by site: 0 is green in a red row, 1 red, 2 green in a
        // blue row and 3 blue. An even row of bmpGR thus alternates 0 and 1, an odd one 3 and 2.
        if (hasBayerParity(layout, parity)) {
            plane.pattern = 2;
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < 2; ++column) {
                    plane.tables[row][column] = kBayerSiteTable[parity][row][column];
                }
            }
        }
        return {plane};
    }
    }
}

} // namespace

CFltLUT::CFltLUT() : CFltBase("LUT", false)
{
    // A format with several channels needs its own case in planesOf as well; the default there
    // would map it as mono.
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGB888Packed, ibpfBGR888Packed,
          ibpfRGBx888Packed, ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed,
          ibpfRGB888Planar, ibpfRGBx888Planar, ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV444Packed}) {
        AddSupportedInputFormat(format);
    }
}

// Returns a reference into the request or into m_interpolated, so no table is copied here.
// DoExecute does not call it for kIdentity, which has no table in the request.
const std::vector<int32_t>& CFltLUT::tableFor(const CProcHead& request, int n, uint32_t bits)
{
    const CProcHead::LUTData& data = request.GetLUTData();
    if (m_parameters.lutMode != lmInterpolated) {
        return data.tables[n];
    }
    InterpolatedTable& cached = m_interpolated[n];
    // The cache is keyed by contents, not by request, so a new request with equal points reuses
    // the computed table.
    if (!cached.isValid || cached.bits != bits || cached.inputs != data.samplingPoints[n] ||
        cached.outputs != data.tables[n]) {
        // Cleared until the table is done: if the calculation throws, the new keys must not vouch
        // for an old or partial table.
        cached.isValid = false;
        cached.inputs = data.samplingPoints[n];
        cached.outputs = data.tables[n];
        cached.bits = bits;
        LUTMapping mapping;
        mapping.inputBits = bits;
        mapping.outputBits = bits;
        // Points without a partner in the other list are left out: 5 inputs and 4 outputs give 4
        // points.
        const int64_t count = static_cast<int64_t>(std::min(cached.inputs.size(), cached.outputs.size()));
        CalculateThresholdTable(cached.table, mapping, count, cached.inputs, cached.outputs);
        cached.isValid = true;
    }
    return cached.table;
}

void CFltLUT::updateLookup(int n, const std::vector<int32_t>& table, uint32_t bits)
{
    Lookup& lookup = m_lookups[n];
    // bits is 1 to 16 here, so this runs from 1 to 65535; 10 bits give 1023.
    const int32_t maxValue = static_cast<int32_t>((1u << bits) - 1);
    const bool isIdentity = n == kIdentity;
    // maxValue also tells the containers apart: up to 255 the values are in values8, above that in
    // values16. A change of bit depth therefore always rebuilds.
    const bool isCurrent = lookup.maxValue == maxValue && lookup.isIdentity == isIdentity &&
                           (isIdentity || lookup.source == table);
    if (isCurrent) {
        return;
    }
    // No bit depth gives -1, so a build that throws leaves the lookup marked as out of date.
    lookup.maxValue = -1;
    static const std::vector<int32_t> kNoTable;
    if (bits <= 8) {
        buildLookup(lookup.values8, kLookupSize8, isIdentity ? kNoTable : table, maxValue);
    } else {
        buildLookup(lookup.values16, kLookupSize16, isIdentity ? kNoTable : table, maxValue);
    }
    lookup.source = isIdentity ? kNoTable : table;
    lookup.isIdentity = isIdentity;
    lookup.maxValue = maxValue;
}

CImageLayout2D* CFltLUT::DoExecute(CDriver* /*pDriver*/, CProcHead* pRequest, CImageLayout2D* pInput)
{
    SetCurrentOutputLayout(pInput);
    uint8_t* const pData = requireImageData(kLUTFilterName, *pInput);
    if (!pRequest) {
        return pInput;
    }
    // The clamp keeps the shift in updateLookup defined. The test bits <= 8 there and the one
    // below must agree, since they choose which container is filled and which is read.
    const uint32_t bits = static_cast<uint32_t>(std::clamp(pInput->GetChannelBitDepth(0), 1, 16));
    const std::vector<Plane> planes = planesOf(pData, *pInput);
    bool isUsed[kLookupCount] = {};
    for (const Plane& plane : planes) {
        for (int parity = 0; parity < 2; ++parity) {
            // Stopping at pattern matters: the unused zero entries would otherwise request table 0
            // for colour images.
            for (int k = 0; k < plane.pattern; ++k) {
                isUsed[plane.tables[parity][k]] = true;
            }
        }
    }
    static const std::vector<int32_t> kNoTable;
    for (int n = 0; n < kLookupCount; ++n) {
        if (isUsed[n]) {
            updateLookup(n, n == kIdentity ? kNoTable : tableFor(*pRequest, n, bits), bits);
        }
    }
    if (bits <= 8) {
        const uint8_t* pLookups[kLookupCount];
        for (int n = 0; n < kLookupCount; ++n) {
            // Lookups not in use may give null or old data here; no plane refers to them.
            pLookups[n] = m_lookups[n].values8.data();
        }
        mapPlanes(planes, pInput->GetWidth(), pInput->GetHeight(), pLookups);
    } else {
        const uint16_t* pLookups[kLookupCount];
        for (int n = 0; n < kLookupCount; ++n) {
            pLookups[n] = m_lookups[n].values16.data();
        }
        mapPlanes(planes, pInput->GetWidth(), pInput->GetHeight(), pLookups);
    }
    return pInput;
}

} // namespace zv
