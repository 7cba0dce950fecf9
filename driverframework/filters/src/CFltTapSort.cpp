/*
 * Moves pixels that arrive in the interleaved order of several taps to their proper rows and
 * columns. The horizontal code m_x selects a geometry, from which ComputeColumns derives the
 * column of each pixel of the stream; DoExecute inverts that map into byte offsets and gathers
 * every output row through them, with the vertical code m_y choosing the source row. Sorting runs
 * in place, through a line or image copy, or into a separate output buffer. DoExecute relies on
 * the code ranges and size multiples that IsNotApplicable tests and does not test them again.
 */
#include "driverframework/CFltTapSort.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

// By horizontal code.
constexpr std::array<CFltTapSort::XGeometry, CFltTapSort::txCount> kXGeometries = {{
    {1, 1, 0},   // 1X
    {1, 2, 0},   // 1X2
    {2, 1, 0},   // 2X
    {2, 1, 'E'}, // 2XE
    {2, 1, 'M'}, // 2XM
    {1, 3, 0},   // 1X3
    {3, 1, 0},   // 3X
    {1, 4, 0},   // 1X4
    {4, 1, 0},   // 4X
    {2, 2, 0},   // 2X2
    {2, 2, 'E'}, // 2X2E
    {2, 2, 'M'}, // 2X2M
    {4, 1, 'E'}, // 4XE
    {1, 8, 0},   // 1X8
    {8, 1, 0},   // 8X
    {4, 2, 0},   // 4X2
    {4, 2, 'E'}, // 4X2E
}};

// Horizontal codes that change the pixel order.
constexpr uint32_t kXSortingMask = 0x1df5c;

// An array of bytes has no padding and no alignment need, so sizeof is 3 and gatherRow copies
// exactly one pixel.
struct Pixel24
{
    uint8_t bytes[3];
};

// Row y of the output receives, for every column c, the pixel at byte offset offsets[c] from the start of its
// source row. Rows may start at any byte.
template <typename T> void gatherRow(const uint8_t* pSrc, uint8_t* pDst, const int32_t* pOffsets, int32_t width)
{
    // The constant sizeof(T) lets each copy become a plain move, and memcpy permits unaligned
    // addresses. Source and destination rows must not overlap, or a pixel could be overwritten
    // before it is read.
    for (int32_t c = 0; c < width; ++c) {
        std::memcpy(pDst + static_cast<ptrdiff_t>(c) * sizeof(T), pSrc + pOffsets[c], sizeof(T));
    }
}

using GatherRowFunction = void (*)(const uint8_t*, uint8_t*, const int32_t*, int32_t);

// Chosen once per image, so the inner loop has no switch on the pixel size. Pixels are moved whole
// and their values are not interpreted, so one 2-byte version serves every 2-byte format.
GatherRowFunction gatherRowFor(int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1:
        return &gatherRow<uint8_t>;
    case 2:
        return &gatherRow<uint16_t>;
    case 3:
        return &gatherRow<Pixel24>;
    default:
        ThrowImageProcessingException("DoExecute", "Unsupported pixel size");
    }
}

} // namespace

CFltTapSort::CFltTapSort() : CFltBase("TapSort", false)
{
    for (const TImageBufferPixelFormat format :
         {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGB888Packed}) {
        AddSupportedInputFormat(format);
    }
}

// A code out of range falls back to the first entry, one region with one tap, which leaves the
// columns in order.
CFltTapSort::XGeometry CFltTapSort::GetXGeometry(int32_t x)
{
    return x >= 0 && x < txCount ? kXGeometries[static_cast<size_t>(x)] : kXGeometries[0];
}

// The clear bits of the mask are those of the entries with a single region, whose columns already
// come in order: code 5 (1X3) gives false, code 2 (2X) gives true.
bool CFltTapSort::IsXSortingNeeded(int32_t x)
{
    return x >= 0 && x < txCount && ((kXSortingMask >> x) & 1u) != 0;
}

// Entry i of the result is the output column of pixel i of the stream. Each step delivers
// tapsPerRegion pixels from every region in turn. For width 8, 2X2 gives 0 1 4 5 2 3 6 7, 2XE
// gives 0 7 1 6 2 5 3 4 and 2XM gives 3 4 2 5 1 6 0 7. If the width is no multiple of the step,
// the entries left over stay 0.
std::vector<int32_t> CFltTapSort::ComputeColumns(int32_t x, int32_t width)
{
    const XGeometry geometry = GetXGeometry(x);
    const int32_t stepPixels = geometry.regions * geometry.tapsPerRegion;
    const int32_t regionWidth = width / geometry.regions;
    std::vector<int32_t> columns(static_cast<size_t>(width > 0 ? width : 0));
    const int32_t steps = stepPixels > 0 ? width / stepPixels : 0;
    for (int32_t s = 0; s < steps; ++s) {
        for (int32_t r = 0; r < geometry.regions; ++r) {
            const bool isRightHalf = 2 * r >= geometry.regions;
            // 'E' reads the right half from the outer edge inwards, 'M' the left half from the
            // middle outwards; the other regions run left to right.
            const bool isBackward = (geometry.suffix == 'E' && isRightHalf) || (geometry.suffix == 'M' && !isRightHalf);
            for (int32_t j = 0; j < geometry.tapsPerRegion; ++j) {
                const int32_t offset = s * geometry.tapsPerRegion + j;
                const int32_t column = isBackward ? (r + 1) * regionWidth - 1 - offset : r * regionWidth + offset;
                columns[static_cast<size_t>(s * stepPixels + r * geometry.tapsPerRegion + j)] = column;
            }
        }
    }
    return columns;
}

bool CFltTapSort::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    // The range test comes first because GetXGeometry would quietly turn a bad code into the first
    // geometry.
    if (m_x < 0 || m_x >= txCount || m_y < 0 || m_y >= tyCount) {
        return true;
    }
    const XGeometry geometry = GetXGeometry(m_x);
    // The width has to hold whole steps: 4X2 takes 4 * 2 = 8 pixels a step, so width 20 is refused
    // and 24 accepted.
    if (input.GetWidth() % static_cast<uint32_t>(geometry.regions * geometry.tapsPerRegion) != 0) {
        return true;
    }
    return IsYSortingNeeded(m_y) && input.GetHeight() % 2 != 0;
}

CImageLayout2D* CFltTapSort::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    CImageLayout2D& input = *pInput;
    const uint8_t* const pInputData = requireImageData("DoExecute", input);
    const int32_t width = checkedInt32(input.GetWidth(), "width");
    const int32_t height = checkedInt32(input.GetHeight(), "height");
    const int bytesPerPixel = input.GetBytesPerPixel();
    const GatherRowFunction gather = gatherRowFor(bytesPerPixel);
    const int64_t srcPitch = input.GetLinePitch(0);
    // Only the check matters here, not the result: every offset stored below is less than one
    // pitch plus one row of pixels, so it fits the int32_t tables.
    checkedInt32(srcPitch + int64_t{width} * bytesPerPixel, "line pitch");

    // Byte offsets of the source pixel of every output column, from the start of the source row (the upper row of
    // a pair for "1Y2"); one table per row of a pair.
    const std::vector<int32_t> columns = ComputeColumns(m_x, width);
    const int32_t stepPixels = GetXGeometry(m_x).regions * GetXGeometry(m_x).tapsPerRegion;
    const bool isPairStream = m_y == ty1Y2;
    std::array<std::vector<int32_t>, 2> offsets;
    for (int h = 0; h < (isPairStream ? 2 : 1); ++h) {
        offsets[static_cast<size_t>(h)].resize(static_cast<size_t>(width));
        for (int32_t i = 0; i < width; ++i) {
            int64_t t = i;
            if (isPairStream) {
                // In a pair stream the two output rows alternate in groups of stepPixels. With
                // width 8 and a step of 2, the upper row (h = 0) takes stream pixels 0, 1, 4, 5,
                // 8, 9, 12, 13 and the lower row the rest.
                t = i + int64_t{i / stepPixels} * stepPixels + int64_t{h} * stepPixels;
            }
            // A position t of width or more lies in the lower source row of the pair, one pitch
            // further on; without a pair stream t / width is 0.
            const int64_t offset = (t / width) * srcPitch + (t % width) * bytesPerPixel;
            // Indexing by the target column inverts the map, so the gather loop can walk the
            // output from left to right.
            offsets[static_cast<size_t>(h)][static_cast<size_t>(columns[static_cast<size_t>(i)])] =
                static_cast<int32_t>(offset);
        }
    }
    // The source row of output row y (the upper row of its pair for "1Y2").
    const auto sourceRowOf = [this, height](int32_t y) -> int32_t {
        switch (m_y) {
        case ty1Y2:
            return y - y % 2;
        case ty2YE:
            // Even source rows fill the top half downwards and odd ones the bottom half upwards:
            // for height 6 the output rows come from 0, 2, 4, 5, 3, 1.
            return y < height / 2 ? 2 * y : 2 * (height - 1 - y) + 1;
        default:
            return y;
        }
    };

    CImageLayout2D* pOutput = pInput;
    std::vector<uint8_t> copy;
    const uint8_t* pSrcData = pInputData + input.GetChannelOffset(0);
    if (m_isInPlace) {
        SetCurrentOutputLayout(pInput);
        if (m_y != ty1Y) {
            // Rows move between lines: sort from a copy of the whole image.
            copy.assign(pSrcData, pSrcData + srcPitch * height);
            // The copy keeps the pitch of the source, so the offset tables hold for it unchanged.
            pSrcData = copy.data();
        }
    } else {
        if (pDriver == nullptr || pRequest == nullptr) {
            ThrowImageProcessingException("DoExecute", "Sorting into a new buffer needs a driver and a request");
        }
        // The current output may still be the input, as after a run in place; the filter's own
        // layout then takes over, so that the new buffer is not installed on the image being read.
        if (GetCurrentOutputLayout() == pInput) {
            SetCurrentOutputLayout(&GetOwnOutputLayout());
        }
        pOutput = GetCurrentOutputLayout();
        pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, input.GetPixelFormat(), width, height);
        pOutput->SetAttributes(input.GetAttributes());
    }
    uint8_t* const pDstData = requireImageData("DoExecute", *pOutput);
    uint8_t* const pDst = pDstData + pOutput->GetChannelOffset(0);
    const int64_t dstPitch = pOutput->GetLinePitch(0);
    // With ty1Y in place each output row depends on the same source row alone, so one buffered
    // line replaces the copy of the image.
    const bool isLineBuffered = m_isInPlace && m_y == ty1Y;
    const size_t lineBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);

    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
    RunParallelParts(plan.partCount, [&](int32_t part) {
        // Each part has a line buffer of its own, since parts may run at the same time; it stays
        // empty when not needed.
        std::vector<uint8_t> line(isLineBuffered ? lineBytes : 0);
        const int32_t end = plan.GetFirstRow(part) + plan.GetRowCount(part);
        for (int32_t y = plan.GetFirstRow(part); y < end; ++y) {
            uint8_t* const pRow = pDst + static_cast<ptrdiff_t>(y) * dstPitch;
            // For a pair stream the parity of y selects the table while sourceRowOf gives the
            // upper row: output row 5 reads from row 4 with table 1.
            const int32_t* const pOffsets = offsets[isPairStream ? static_cast<size_t>(y % 2) : 0].data();
            if (isLineBuffered) {
                // The row is both source and destination, so it is saved before the gather
                // overwrites it.
                std::memcpy(line.data(), pRow, lineBytes);
                gather(line.data(), pRow, pOffsets, width);
            } else {
                gather(pSrcData + static_cast<ptrdiff_t>(sourceRowOf(y)) * srcPitch, pRow, pOffsets, width);
            }
        }
    });
    return pOutput;
}

} // namespace zv
