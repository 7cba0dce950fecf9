/*
 * Turns a single-channel Bayer mosaic into a colour, grey or quadrant image and applies white
 * balance on the way. DoExecute settles the gains, measuring them from the image when a
 * calibration is pending, installs the output buffer and calls runDemosaic. There mappedSource
 * passes the samples through the gain tables, after which writePlanes, a direct path into packed
 * pixels, or demosaic with a sink produces the output. Rows are split into parts shared among
 * threads; a part reads the common source, writes its own rows and keeps its own scratch memory.
 * The gain tables must be complete before the parallel work starts.
 */
#include "driverframework/CFltBayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "base/textHelpers.h"
#include "bayerEdgeSensing.h"
#include "byteLookup.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFltPixelProcessingBase.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "falcrum/falcrum.h"
#include "imageSamples.h"
#include "kernelLevel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zv {

// ---- BayerMosaicConversion ----

void BayerMosaicConversion::SetGains(double red, double green, double blue, double offset_pc)
{
    // DoExecute passes the gains again for each image, so the tables are marked stale only on a
    // real change; the rebuild waits for GetTable, where the bit depth is known.
    if (red != m_gains[cRed] || green != m_gains[cGreen] || blue != m_gains[cBlue] || offset_pc != m_offset_pc) {
        m_gains[cRed] = red;
        m_gains[cGreen] = green;
        m_gains[cBlue] = blue;
        m_offset_pc = offset_pc;
        m_isStale = true;
    }
}

bool BayerMosaicConversion::IsNeutral() const
{
    // Unit gains with no offset would map each sample to itself, which lets mappedSource hand back
    // the input without a copy.
    return m_gains[cRed] == 1.0 && m_gains[cGreen] == 1.0 && m_gains[cBlue] == 1.0 && m_offset_pc == 0.0;
}

const uint16_t* BayerMosaicConversion::GetTable(TColour colour, int bits)
{
    // All three tables are rebuilt together, so pointers fetched one after another for the three
    // colours at one depth stay valid. A call with another depth, or one after a change of gains,
    // rewrites the contents and may move them.
    if (m_isStale || bits != m_tableBits) {
        const int32_t maxValue = (1 << bits) - 1;
        const double offset = m_offset_pc * maxValue / 100.0;
        for (int c = 0; c < 3; ++c) {
            m_tables[c].resize(static_cast<size_t>(maxValue) + 1);
            for (int32_t v = 0; v <= maxValue; ++v) {
                // Adding 0.5 before floor rounds to nearest, and the clamp comes before the cast
                // because converting an out-of-range double to uint16_t is undefined. At 8 bits
                // with gain 2 and an offset of 10 % (25.5), 100 becomes floor(226.0) = 226, while
                // 120 becomes 266 and is held at 255.
                const double mapped = std::floor(v * m_gains[c] + offset + 0.5);
                m_tables[c][static_cast<size_t>(v)] =
                    static_cast<uint16_t>(std::clamp(mapped, 0.0, static_cast<double>(maxValue)));
            }
        }
        m_tableBits = bits;
        m_isStale = false;
    }
    return m_tables[colour].data();
}

namespace {

constexpr const char* kFilterName = "BayerConversion";
constexpr const char* kSource = "CFltBayer::DoExecute";

BayerMosaic mosaicOf(const CImageLayout2D& input, int32_t parity)
{
    // Position of the red sample in the 2 x 2 cell, by parity: 0 puts it at column 1 of row 0, 1
    // at column 0 of row 0, 2 at column 1 of row 1 and 3 at column 0 of row 1. Blue sits
    // diagonally opposite.
    static constexpr int kRedX[4] = {1, 0, 1, 0};
    static constexpr int kRedY[4] = {0, 0, 1, 1};
    const int bits = input.GetChannelBitDepth();
    return {static_cast<int32_t>(input.GetWidth()),
            static_cast<int32_t>(input.GetHeight()),
            bits,
            (1 << bits) - 1,
            kRedX[parity & 3],
            kRedY[parity & 3]};
}

// Writable plane whose pitch counts samples of T, whereas MosaicPlane steps in bytes; asConst
// converts from one to the other.
template <typename T> struct MutablePlane
{
    T* pData;
    size_t pitch;
    T* row(int32_t y) const { return pData + static_cast<size_t>(y) * pitch; }
};

// Row y of a plane widened to int32 with pad reflected samples on either side; pRow points at sample 0.
template <typename T>
void loadPaddedRow(const MosaicPlane<T>& plane, int32_t y, int32_t width, int32_t height, int pad, int32_t* pRow)
{
    const uint8_t* const pSource = plane.row(reflectIndex(y, height));
    const int32_t maxValue = plane.maxValue;
    for (int32_t x = 0; x < width; ++x) {
        pRow[x] = sampleOf<T>(pSource, x, maxValue);
    }
    // pRow must have pad writable elements before sample 0 and after sample width - 1. They are
    // filled here so that the row loops can read x - 1 and x + 1 without testing for the border.
    for (int i = 1; i <= pad; ++i) {
        pRow[-i] = sampleOf<T>(pSource, reflectIndex(-i, width), maxValue);
        pRow[width - 1 + i] = sampleOf<T>(pSource, reflectIndex(width - 1 + i, width), maxValue);
    }
}

// The source rows y - 1 .. y + 1 of a plane widened to int32 and padded by one reflected sample on either side, each
// loaded once while y walks down: advance() drops the top row and loads the next one below.
template <typename T> class RowWindow
{
public:
    // Keeps references to the plane and the mosaic, which must outlive the window. Each of the
    // three buffers is width + 2 long and its pointer is advanced by one, so indices -1 and width
    // are valid.
    RowWindow(const MosaicPlane<T>& plane, const BayerMosaic& m, int32_t y)
        : m_plane(plane), m_m(m), m_stride(static_cast<size_t>(m.width) + 2), m_y(y)
    {
        m_storage.resize(3 * m_stride);
        for (int i = 0; i < 3; ++i) {
            m_rows[i] = m_storage.data() + static_cast<size_t>(i) * m_stride + 1;
            loadPaddedRow(plane, y - 1 + i, m.width, m.height, 1, m_rows[i]);
        }
    }
    // Row y - 1 + i.
    const int32_t* row(int i) const { return m_rows[i]; }
    void advance()
    {
        // The pointers rotate and the buffer of the dropped row is reused, so no row is copied: a
        // window on rows 4, 5, 6 becomes 5, 6, 7 with row 7 in the memory of row 4.
        int32_t* const pTop = m_rows[0];
        m_rows[0] = m_rows[1];
        m_rows[1] = m_rows[2];
        m_rows[2] = pTop;
        ++m_y;
        loadPaddedRow(m_plane, m_y + 1, m_m.width, m_m.height, 1, pTop);
    }

private:
    const MosaicPlane<T>& m_plane;
    const BayerMosaic& m_m;
    size_t m_stride;
    int32_t m_y;
    std::vector<int32_t> m_storage;
    int32_t* m_rows[3] = {};
};

// Bilinear colours of row y from the source rows above (pUp), at (pMid) and below (pDown).
template <typename T>
void bilinearRow(const BayerMosaic& m, int32_t y, const int32_t* pUp, const int32_t* pMid, const int32_t* pDown, T* pR,
                 T* pG, T* pB)
{
    const bool isRedRow = m.isRedRow(y);
    for (int32_t x = 0; x < m.width; ++x) {
        const bool isRedColumn = (x & 1) == m.rx;
        // The four means are computed for each pixel and the site type picks among them below.
        // Adding 2 before >> 2, or 1 before >> 1, rounds halves up: 10, 11, 12, 13 give 48 >> 2 =
        // 12.
        const auto cross = static_cast<T>((pMid[x - 1] + pMid[x + 1] + pUp[x] + pDown[x] + 2) >> 2);
        const auto diagonal = static_cast<T>((pUp[x - 1] + pUp[x + 1] + pDown[x - 1] + pDown[x + 1] + 2) >> 2);
        const auto horizontal = static_cast<T>((pMid[x - 1] + pMid[x + 1] + 1) >> 1);
        const auto vertical = static_cast<T>((pUp[x] + pDown[x] + 1) >> 1);
        // Row and column agreeing means a red site (both red) or a blue one (neither). On a green
        // site the row's own colour lies left and right and the other one above and below.
        if (isRedRow == isRedColumn) {
            // A red or blue site.
            pG[x] = cross;
            (isRedRow ? pR : pB)[x] = static_cast<T>(pMid[x]);
            (isRedRow ? pB : pR)[x] = diagonal;
        } else {
            pG[x] = static_cast<T>(pMid[x]);
            (isRedRow ? pR : pB)[x] = horizontal;
            (isRedRow ? pB : pR)[x] = vertical;
        }
    }
}

// Cell colours of row y: each 2 x 2 cell at even coordinates gives its R and B, G its own or the cell's mean.
template <typename T> void packedRow(const BayerMosaic& m, const MosaicPlane<T>& source, int32_t y, T* pR, T* pG, T* pB)
{
    // An odd last row has no complete cell, so the cell above it serves: height 5 and y = 4 give
    // cy = 4, and since 5 >= 5 it drops to 2 and rows 2 and 3 are read. This needs a height of at
    // least 2, which IsNotApplicable checks; columns work alike.
    int32_t cy = y & ~1;
    if (cy + 1 >= m.height) {
        cy -= 2;
    }
    const uint8_t* const pRedLine = source.row(cy + m.ry);
    const uint8_t* const pBlueLine = source.row(cy + 1 - m.ry);
    const uint8_t* const pOwn = source.row(y);
    const int32_t maxValue = source.maxValue;
    const bool isRedRow = m.isRedRow(y);
    for (int32_t x = 0; x < m.width; ++x) {
        int32_t cx = x & ~1;
        if (cx + 1 >= m.width) {
            cx -= 2;
        }
        pR[x] = static_cast<T>(sampleOf<T>(pRedLine, cx + m.rx, maxValue));
        pB[x] = static_cast<T>(sampleOf<T>(pBlueLine, cx + 1 - m.rx, maxValue));
        const bool isGreenSite = isRedRow != ((x & 1) == m.rx);
        // The shift binds tighter than ?:, so the halving applies to the sum of the cell's two
        // greens and not to the pixel's own green.
        pG[x] = static_cast<T>(isGreenSite ? sampleOf<T>(pOwn, x, maxValue)
                                           : (sampleOf<T>(pRedLine, cx + 1 - m.rx, maxValue) +
                                              sampleOf<T>(pBlueLine, cx + m.rx, maxValue) + 1) >>
                                                 1);
    }
}

// The detail boost of "AdaptiveEdgeSensingPlus" on one channel row from its rows above, at and below, each padded by
// one reflected sample on either side.
template <typename T>
void sharpenRow(int32_t width, int32_t maxValue, int32_t threshold, int32_t weight, const T* pUp, const T* pMid,
                const T* pDown, T* pOut)
{
    for (int32_t x = 0; x < width; ++x) {
        const int32_t sum = pUp[x - 1] + pUp[x] + pUp[x + 1] + pMid[x - 1] + pMid[x] + pMid[x + 1] + pDown[x - 1] +
                            pDown[x] + pDown[x + 1];
        // Adding 4 before dividing by 9 rounds the mean to nearest. weight is four times the gain,
        // so d * weight / 400 adds that many per cent of the deviation: sample 120, mean 100 and
        // gain 50 give 20 * 200 / 400 = 10 and thus 130. Deviations under the threshold leave the
        // sample as it is, so faint noise is not amplified.
        const int32_t mean = (sum + 4) / 9;
        const int32_t v = pMid[x];
        const int32_t d = v - mean;
        pOut[x] = static_cast<T>(std::abs(d) >= threshold ? clampTo(v + d * weight / 400, maxValue) : v);
    }
}

// "AdaptiveEdgeSensingPlus": the edge-sensing colours of consecutive rows, each channel sharpened over the 3 x 3
// neighbourhood of every pixel (rows and columns reflected at the borders).
template <typename T> class CSharpenedRows
{
public:
    // Starts one row early, as the first output row needs the colours above it. For firstRow 5,
    // rows 4 and 5 are pulled here and next() pulls 6; for firstRow 0 just row 0 is pulled, since
    // no row lies above.
    CSharpenedRows(const BayerMosaic& m, const MosaicPlane<T>& source, int32_t firstRow, int32_t threshold,
                   int32_t weight)
        : m_m(m), m_colours(m, source, std::max(firstRow - 1, 0)), m_stride(static_cast<size_t>(m.width) + 2),
          m_next(std::max(firstRow - 1, 0)), m_y(firstRow), m_threshold(threshold), m_weight(weight)
    {
        m_rows.resize(9 * m_stride);
        m_out.resize(3 * static_cast<size_t>(m.width));
        while (m_next <= firstRow) {
            pull();
        }
    }

    void next(const T*& pR, const T*& pG, const T*& pB)
    {
        // Pulling comes before the rows are used, because at row 0 the reflected row above may not
        // be in the window yet. At the last row the reflected row below is already held, so the
        // loop pulls nothing. The pointers handed out lead into m_out and their contents are
        // overwritten by the following call.
        const int32_t y = m_y++;
        const int32_t below = reflectIndex(y + 1, m_m.height);
        while (m_next <= below) {
            pull();
        }
        const int32_t above = reflectIndex(y - 1, m_m.height);
        T* pOut[3];
        for (int c = 0; c < 3; ++c) {
            pOut[c] = m_out.data() + static_cast<size_t>(c) * static_cast<size_t>(m_m.width);
            sharpenRow(m_m.width, m_m.maxValue, m_threshold, m_weight, row(above, c), row(y, c), row(below, c),
                       pOut[c]);
        }
        pR = pOut[0];
        pG = pOut[1];
        pB = pOut[2];
    }

private:
    // Colour c of row y, which the window holds.
    T* row(int32_t y, int c) { return m_rows.data() + (static_cast<size_t>(y % 3) * 3 + c) * m_stride + 1; }
    // The edge-sensing colours of the next row into the window, with their reflected neighbours at both ends.
    void pull()
    {
        // Row m_next goes to slot m_next % 3 and replaces the row three above it: pulling row 6
        // overwrites row 3 while 4 and 5 stay, which is just what sharpening row 5 needs.
        const T* pIn[3];
        m_colours.next(pIn[0], pIn[1], pIn[2]);
        const int32_t width = m_m.width;
        for (int c = 0; c < 3; ++c) {
            T* const pRow = row(m_next, c);
            std::copy(pIn[c], pIn[c] + width, pRow);
            // Mirrors around the border sample without repeating it: column -1 takes column 1 and
            // column width takes width - 2. At the minimum width of 2 these are columns 1 and 0.
            pRow[-1] = pRow[1];
            pRow[width] = pRow[width - 2];
        }
        ++m_next;
    }

    const BayerMosaic& m_m;
    CEdgeSensingRows<T> m_colours;
    size_t m_stride;
    // The next row m_colours gives.
    int32_t m_next;
    int32_t m_y;
    int32_t m_threshold;
    int32_t m_weight;
    // Three rows of three channels.
    std::vector<T> m_rows;
    std::vector<T> m_out;
};

// algorithm selects the branch in demosaic; the two sharpening values matter to
// bcaAdaptiveEdgeSensingPlus alone. sharpenWeight counts quarters of a per cent, so 400 adds the
// full deviation from the mean.
struct DemosaicSettings
{
    int32_t algorithm;
    int32_t sharpenThreshold;
    int32_t sharpenWeight;
};

// A full plane of T samples in a work layout.
template <typename T> MutablePlane<T> workPlane(CImageLayout2D& layout, int32_t width, int32_t height, int index)
{
    // Planes lie one after another without line padding, so the layout must already have a buffer
    // of at least (index + 1) * width * height samples.
    T* const pBase = reinterpret_cast<T*>(layout.GetBuffer()->GetBufferPointer());
    return {pBase + static_cast<size_t>(index) * static_cast<size_t>(width) * static_cast<size_t>(height),
            static_cast<size_t>(width)};
}

template <typename T> MosaicPlane<T> asConst(const MutablePlane<T>& plane, int32_t maxValue)
{
    return {reinterpret_cast<const uint8_t*>(plane.pData), plane.pitch * sizeof(T), maxValue};
}

// The split of the image's rows among the team of the calling thread: a few parts per thread, so that the others
// take over the share of a thread that another process holds back; one part without a team.
ParallelChunking partsOf(const BayerMosaic& m)
{
    return ComputeParallelChunking(falcrumGetTeamSize(), m.width, m.height);
}

// Calls body(part, firstRow, endRow) for every part of the plan, shared among the team.
template <typename F> void forEachPart(const ParallelChunking& plan, F&& body)
{
    // Bodies write rows of their own part or data indexed by part, which is why they need no
    // locking.
    RunParallelParts(plan.partCount, [&](int32_t part) {
        body(part, plan.GetFirstRow(part), plan.GetFirstRow(part) + plan.GetRowCount(part));
    });
}

template <typename F> void forEachPart(const BayerMosaic& m, F&& body)
{
    forEachPart(partsOf(m), body);
}

bool isOutputFormat(TImageBufferPixelFormat format)
{
    // DoExecute asks this before a buffer is installed. The list has to match the cases of
    // OutputSink::row, whose default branch writes grey: a colour format added here and not there
    // would come out as grey.
    switch (format) {
    case ibpfMono8:
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        return true;
    default:
        return false;
    }
}

// Demosaics the rows of the plan's parts into sink.row(part, y, pR, pG, pB), each row once, from the part's thread.
template <typename T, typename TSink>
void demosaic(const BayerMosaic& m, const MosaicPlane<T>& source, const DemosaicSettings& settings,
              const ParallelChunking& plan, TSink& sink)
{
    // Each part builds its own row source and feeds the sink in ascending order, because the
    // edge-sensing rows, the sharpened rows and RowWindow move down from their start row and
    // cannot go back. Algorithms without a branch of their own, such as the two linear ones, reach
    // the bilinear code at the end.
    const int32_t algorithm = settings.algorithm;
    const size_t width = static_cast<size_t>(m.width);
    if (algorithm == bcaPackedInterpolation) {
        forEachPart(plan, [&](int32_t part, int32_t first, int32_t end) {
            std::vector<T> colours(3 * width);
            for (int32_t y = first; y < end; ++y) {
                packedRow(m, source, y, colours.data(), colours.data() + width, colours.data() + 2 * width);
                sink.row(part, y, colours.data(), colours.data() + width, colours.data() + 2 * width);
            }
        });
        return;
    }
    if (algorithm == bcaAdaptiveEdgeSensing) {
        forEachPart(plan, [&](int32_t part, int32_t first, int32_t end) {
            CEdgeSensingRows<T> rows(m, source, first);
            for (int32_t y = first; y < end; ++y) {
                const T* pColours[3];
                rows.next(pColours[0], pColours[1], pColours[2]);
                sink.row(part, y, pColours[0], pColours[1], pColours[2]);
            }
        });
        return;
    }
    if (algorithm == bcaAdaptiveEdgeSensingPlus) {
        forEachPart(plan, [&](int32_t part, int32_t first, int32_t end) {
            CSharpenedRows<T> rows(m, source, first, settings.sharpenThreshold, settings.sharpenWeight);
            for (int32_t y = first; y < end; ++y) {
                const T* pColours[3];
                rows.next(pColours[0], pColours[1], pColours[2]);
                sink.row(part, y, pColours[0], pColours[1], pColours[2]);
            }
        });
        return;
    }
    forEachPart(plan, [&](int32_t part, int32_t first, int32_t end) {
        std::vector<T> colours(3 * width);
        RowWindow<T> window(source, m, first);
        for (int32_t y = first; y < end; ++y) {
            // The window's constructor already loaded the rows around first, so the first pass
            // must not advance.
            if (y > first) {
                window.advance();
            }
            bilinearRow(m, y, window.row(0), window.row(1), window.row(2), colours.data(), colours.data() + width,
                        colours.data() + 2 * width);
            sink.row(part, y, colours.data(), colours.data() + width, colours.data() + 2 * width);
        }
    });
}

inline int32_t shifted(int32_t v, int shift)
{
    // A right shift lowers the depth and a left shift raises it: 12 to 8 bits is a shift of 4 and
    // takes 4095 to 255, 8 to 10 bits is -2 and takes 255 to 1020.
    return shift >= 0 ? v >> shift : v << -shift;
}

void checkStatus(IppStatus status, const char* pPrimitive)
{
    // IPP reports warnings as positive codes and errors as negative ones; both are raised here.
    if (status != ippStsNoErr) {
        ThrowImageProcessingExceptionWithCode(kSource, status, pPrimitive);
    }
}

// Writes the colour rows into the output image: packed BGR (or RGB), planar RGB or grey.
template <typename T> class OutputSink
{
public:
    // m_shift is positive when the mosaic is deeper than the output. One Grey scratch per part
    // keeps threads from sharing buffers. The sink holds references to m and output, so both must
    // outlive it.
    OutputSink(const BayerMosaic& m, CImageLayout2D& output, const ParallelChunking& plan)
        : m_m(m), m_output(output), m_isOnePart(plan.partCount <= 1)
    {
        m_pData = output.GetBuffer()->GetBufferPointer();
        m_format = output.GetPixelFormat();
        m_shift = m.bits - output.GetChannelBitDepth();
        m_grey.resize(static_cast<size_t>(std::max(plan.partCount, 1)));
        if (m_format == ibpfRGBx888Packed) {
            m_zeros.assign(static_cast<size_t>(m.width), 0);
        }
    }

    void row(int32_t part, int32_t y, const T* pR, const T* pG, const T* pB)
    {
        const int32_t width = m_m.width;
        uint8_t* const pOut = m_pData + static_cast<size_t>(y) * m_output.GetLinePitch(0);
        const IppiSize roi{width, 1};
        // The rows go past the caches where one thread writes an image whose copy in one call would.
        const IppiSize image{width, m_isOnePart ? m_m.height : 1};
        const int pitch = static_cast<int>(m_output.GetLinePitch(0));
        if constexpr (sizeof(T) == 1) {
            // With equal depths the interleaving is a plain copy that the library does for the
            // row; otherwise the shift has to be applied to each sample in the switch below.
            // Planar and grey outputs also end up there.
            if (m_shift == 0) {
                switch (m_format) {
                case ibpfRGBx888Packed: {
                    const Ipp8u* const planes[4] = {pB, pG, pR, m_zeros.data()};
                    checkStatus(ippiCopy_8u_P4C4R(planes, width, pOut, pitch, roi), "ippiCopy_8u_P4C4R");
                    return;
                }
                case ibpfRGB888Packed: {
                    // The planes are passed in memory order: ibpfRGB888Packed stores blue in the
                    // first byte and red in the third, ibpfBGR888Packed the reverse.
                    const Ipp8u* const planes[3] = {pB, pG, pR};
                    checkStatus(falcrumCopyPart_8u_P3C3R(planes, width, pOut, pitch, roi, image),
                                "falcrumCopyPart_8u_P3C3R");
                    return;
                }
                case ibpfBGR888Packed: {
                    const Ipp8u* const planes[3] = {pR, pG, pB};
                    checkStatus(falcrumCopyPart_8u_P3C3R(planes, width, pOut, pitch, roi, image),
                                "falcrumCopyPart_8u_P3C3R");
                    return;
                }
                default:
                    break;
                }
            }
        } else {
            // Rows of 2-byte samples may start at any byte.
            if (m_shift == 0 && m_output.GetChannelCount() == 3 && !IsPlanarFormat(m_format) &&
                isRowAligned(pOut, pitch, sizeof(uint16_t))) {
                // Equal depths with a mosaic above 8 bits mean 2-byte output samples, so the cast
                // to Ipp16u fits. The source step is in bytes, hence 2 * width. An unaligned row
                // goes to packed() instead, which writes through storeSample.
                const Ipp16u* const planes[3] = {pB, pG, pR};
                checkStatus(
                    falcrumCopyPart_16u_P3C3R(planes, 2 * width, reinterpret_cast<Ipp16u*>(pOut), pitch, roi, image),
                    "falcrumCopyPart_16u_P3C3R");
                return;
            }
        }
        switch (m_format) {
        case ibpfRGBx888Packed:
            packed<uint8_t, 4>(pOut, pB, pG, pR);
            break;
        case ibpfRGB888Packed:
            packed<uint8_t, 3>(pOut, pB, pG, pR);
            break;
        case ibpfBGR888Packed:
            packed<uint8_t, 3>(pOut, pR, pG, pB);
            break;
        case ibpfRGB101010Packed:
        case ibpfRGB121212Packed:
        case ibpfRGB141414Packed:
        case ibpfRGB161616Packed:
            packed<uint16_t, 3>(pOut, pB, pG, pR);
            break;
        case ibpfRGBx888Planar:
        case ibpfRGB888Planar: {
            const T* const planes[3] = {pR, pG, pB};
            // A channel entry beyond the third is filled with zeros; c is tested before planes[c]
            // is read, because planes has three elements.
            for (int c = 0; c < m_output.GetChannelEntryCount(); ++c) {
                uint8_t* const pPlane =
                    m_pData + m_output.GetChannelOffset(c) + static_cast<size_t>(y) * m_output.GetLinePitch(c);
                for (int32_t x = 0; x < width; ++x) {
                    pPlane[x] = c < 3 ? static_cast<uint8_t>(shifted(planes[c][x], m_shift)) : 0;
                }
            }
            break;
        }
        default:
            greyRow(part, pOut, pR, pG, pB);
            break;
        }
    }

private:
    template <typename TOut, int N> void packed(uint8_t* pOut, const T* p0, const T* p1, const T* p2)
    {
        const int shift = m_shift;
        for (int32_t x = 0; x < m_m.width; ++x) {
            storeSample<TOut>(pOut, N * x, static_cast<TOut>(shifted(p0[x], shift)));
            storeSample<TOut>(pOut, N * x + 1, static_cast<TOut>(shifted(p1[x], shift)));
            storeSample<TOut>(pOut, N * x + 2, static_cast<TOut>(shifted(p2[x], shift)));
            if constexpr (N == 4) {
                storeSample<TOut>(pOut, N * x + 3, TOut{0});
            }
        }
    }

    void greyRow(int32_t part, uint8_t* pOut, const T* pR, const T* pG, const T* pB)
    {
        const int32_t width = m_m.width;
        Grey& grey = m_grey[static_cast<size_t>(part)];
        grey.rgb.resize(static_cast<size_t>(width) * 3);
        grey.mono.resize(static_cast<size_t>(width));
        const IppiSize roi{width, 1};
        const int rowBytes = static_cast<int>(sizeof(T)) * width;
        // ippiRGBToGray takes interleaved pixels in R, G, B order, so the three rows are first
        // merged that way. Grey is computed at the mosaic's depth and shifted afterwards, so the
        // low bits still count in the weighted sum.
        const T* const planes[3] = {pR, pG, pB};
        if constexpr (sizeof(T) == 1) {
            checkStatus(ippiCopy_8u_P3C3R(planes, rowBytes, grey.rgb.data(), 3 * rowBytes, roi), "ippiCopy_8u_P3C3R");
            checkStatus(ippiRGBToGray_8u_C3C1R(grey.rgb.data(), 3 * rowBytes, grey.mono.data(), rowBytes, roi),
                        "ippiRGBToGray");
        } else {
            checkStatus(ippiCopy_16u_P3C3R(planes, rowBytes, grey.rgb.data(), 3 * rowBytes, roi), "ippiCopy_16u_P3C3R");
            checkStatus(ippiRGBToGray_16u_C3C1R(grey.rgb.data(), 3 * rowBytes, grey.mono.data(), rowBytes, roi),
                        "ippiRGBToGray");
        }
        if (m_output.GetBytesPerPixel() == 1) {
            for (int32_t x = 0; x < width; ++x) {
                pOut[x] = static_cast<uint8_t>(shifted(grey.mono[static_cast<size_t>(x)], m_shift));
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                storeSample<uint16_t>(pOut, x,
                                      static_cast<uint16_t>(shifted(grey.mono[static_cast<size_t>(x)], m_shift)));
            }
        }
    }

    struct Grey
    {
        std::vector<T> rgb;
        std::vector<T> mono;
    };
    const BayerMosaic& m_m;
    CImageLayout2D& m_output;
    // Whether one thread writes every row.
    const bool m_isOnePart;
    uint8_t* m_pData = nullptr;
    TImageBufferPixelFormat m_format = ibpfRaw;
    int m_shift = 0;
    std::vector<Grey> m_grey;
    // The fourth plane of 4-byte pixels.
    std::vector<uint8_t> m_zeros;
};

// Sums each colour over a rectangle of the image, per part; exact, so the total does not depend on the split.
class MeanSink
{
public:
    MeanSink(int32_t x, int32_t y, int32_t width, int32_t height, const ParallelChunking& plan)
        : m_x(x), m_y(y), m_width(width), m_height(height)
    {
        m_sums.resize(static_cast<size_t>(std::max(plan.partCount, 1)));
    }

    template <typename T> void row(int32_t part, int32_t y, const T* pR, const T* pG, const T* pB)
    {
        // Rows outside the rectangle are still demosaiced by the caller and just not counted. The
        // rectangle must lie inside the image in x, as the column loop has no check of its own.
        if (y < m_y || y >= m_y + m_height) {
            return;
        }
        Sums& sums = m_sums[static_cast<size_t>(part)];
        for (int32_t x = m_x; x < m_x + m_width; ++x) {
            sums.values[0] += pR[x];
            sums.values[1] += pG[x];
            sums.values[2] += pB[x];
        }
    }

    // The mean of colour over the rectangle.
    double mean(int colour) const
    {
        int64_t total = 0;
        for (const Sums& sums : m_sums) {
            total += sums.values[colour];
        }
        // The 64-bit product avoids overflow for large rectangles, and an empty one yields 0.0
        // instead of a division by zero.
        const int64_t count = static_cast<int64_t>(m_width) * m_height;
        return count > 0 ? static_cast<double>(total) / static_cast<double>(count) : 0.0;
    }

private:
    struct Sums
    {
        int64_t values[3] = {0, 0, 0};
    };
    int32_t m_x;
    int32_t m_y;
    int32_t m_width;
    int32_t m_height;
    std::vector<Sums> m_sums;
};

// The four colour components as quadrants: top R and G of the red lines, bottom G of the blue lines and B.
template <typename T> void writePlanes(const BayerMosaic& m, const MosaicPlane<T>& source, CImageLayout2D& output)
{
    uint8_t* const pData = output.GetBuffer()->GetBufferPointer();
    const size_t pitch = output.GetLinePitch(0);
    const int shift = m.bits - output.GetChannelBitDepth();
    const bool isWide = output.GetBytesPerPixel() == 2;
    // Width and height must be even, which IsNotApplicable requires for this mode: at width 5,
    // halfWidth is 2 and x = 4 gives i = 2, whose column in the right half can be 5, outside the
    // row.
    const int32_t halfWidth = m.width / 2;
    const int32_t halfHeight = m.height / 2;
    forEachPart(m, [&](int32_t, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const bool isTop = y < halfHeight;
            const int32_t line = isTop ? 2 * y + m.ry : 2 * (y - halfHeight) + 1 - m.ry;
            const uint8_t* const pLine = source.row(line);
            uint8_t* const pOut = pData + static_cast<size_t>(y) * pitch;
            for (int32_t x = 0; x < m.width; ++x) {
                const bool isLeft = x < halfWidth;
                const int32_t i = isLeft ? x : x - halfWidth;
                // Left: the column of red on red lines (R), of red on blue lines (G); right: the other column.
                const int32_t column = isLeft ? 2 * i + m.rx : 2 * i + 1 - m.rx;
                const int32_t v = shifted(sampleOf<T>(pLine, column, source.maxValue), shift);
                if (isWide) {
                    storeSample<uint16_t>(pOut, x, static_cast<uint16_t>(v));
                } else {
                    pOut[x] = static_cast<uint8_t>(v);
                }
            }
        }
    });
}

// ---- Bilinear straight into packed BGR ----

// One pixel of the bilinear rule; xm and xp are the (reflected) columns beside x.
template <typename T, typename TOut, int N>
inline void bilinearPixel(const BayerMosaic& m, bool isRedRow, const uint8_t* pUp, const uint8_t* pMid,
                          const uint8_t* pDown, int32_t x, int32_t xm, int32_t xp, uint8_t* pOut, int shift)
{
    // Forms the same means as bilinearRow but reads the mosaic directly and stores blue first.
    // shift must not be negative, since >> by a negative count is undefined; runDemosaic checks
    // this before it takes this path.
    const int32_t maxValue = m.maxValue;
    const auto at = [maxValue](const uint8_t* pRow, int32_t column) { return sampleOf<T>(pRow, column, maxValue); };
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    const bool isChroma = isRedRow == ((x & 1) == m.rx);
    if (isChroma) {
        const int32_t own = at(pMid, x);
        g = (at(pMid, xm) + at(pMid, xp) + at(pUp, x) + at(pDown, x) + 2) >> 2;
        const int32_t other = (at(pUp, xm) + at(pUp, xp) + at(pDown, xm) + at(pDown, xp) + 2) >> 2;
        r = isRedRow ? own : other;
        b = isRedRow ? other : own;
    } else {
        g = at(pMid, x);
        const int32_t horizontal = (at(pMid, xm) + at(pMid, xp) + 1) >> 1;
        const int32_t vertical = (at(pUp, x) + at(pDown, x) + 1) >> 1;
        r = isRedRow ? horizontal : vertical;
        b = isRedRow ? vertical : horizontal;
    }
    const int64_t first = int64_t{N} * x;
    storeSample<TOut>(pOut, first, static_cast<TOut>(b >> shift));
    storeSample<TOut>(pOut, first + 1, static_cast<TOut>(g >> shift));
    storeSample<TOut>(pOut, first + 2, static_cast<TOut>(r >> shift));
    if constexpr (N == 4) {
        storeSample<TOut>(pOut, first + 3, TOut{0});
    }
}

// The pairs of pixels (x, x + 1) for odd x from 1 while x + 2 < width, away from the borders: straight-line code.
// kOddIsChroma: the odd pixel of each pair is the row's red or blue site.
template <typename T, typename TOut, int N, bool kRedRow, bool kOddIsChroma>
void bilinearInterior(const uint8_t* __restrict pUp, const uint8_t* __restrict pMid, const uint8_t* __restrict pDown,
                      uint8_t* __restrict pOut, int32_t firstPair, int32_t pairCount, int shift, int32_t maxValue)
{
    const auto at = [maxValue](const uint8_t* pRow, int32_t column) { return sampleOf<T>(pRow, column, maxValue); };
    for (int32_t k = firstPair; k < pairCount; ++k) {
        // Pair k covers columns 2k + 1 and 2k + 2 and reads 2k to 2k + 3, so with pairCount =
        // (width - 2) / 2 no access leaves the row and no index needs reflecting. Each pixel of a
        // pair has a fixed site type, which the template flags settle at compile time.
        const int32_t x0 = 2 * k + 1;
        int32_t colour[2][3];
        for (int i = 0; i < 2; ++i) {
            const int32_t x = x0 + i;
            const bool isChroma = (i == 0) == kOddIsChroma;
            int32_t own = 0;
            int32_t g = 0;
            int32_t other = 0;
            if (isChroma) {
                own = at(pMid, x);
                g = (at(pMid, x - 1) + at(pMid, x + 1) + at(pUp, x) + at(pDown, x) + 2) >> 2;
                other = (at(pUp, x - 1) + at(pUp, x + 1) + at(pDown, x - 1) + at(pDown, x + 1) + 2) >> 2;
            } else {
                g = at(pMid, x);
                own = (at(pMid, x - 1) + at(pMid, x + 1) + 1) >> 1;
                other = (at(pUp, x) + at(pDown, x) + 1) >> 1;
            }
            // Index 0 is blue and 2 is red: on a red row the row's own colour is red, on a blue
            // row it is blue.
            colour[i][0] = kRedRow ? other : own;
            colour[i][1] = g;
            colour[i][2] = kRedRow ? own : other;
        }
        const int64_t first = int64_t{N} * x0;
        for (int i = 0; i < 2; ++i) {
            storeSample<TOut>(pOut, first + N * i, static_cast<TOut>(colour[i][0] >> shift));
            storeSample<TOut>(pOut, first + N * i + 1, static_cast<TOut>(colour[i][1] >> shift));
            storeSample<TOut>(pOut, first + N * i + 2, static_cast<TOut>(colour[i][2] >> shift));
            if constexpr (N == 4) {
                storeSample<TOut>(pOut, first + N * i + 3, TOut{0});
            }
        }
    }
}

// The pairs of bilinearInterior for 8-bit samples of at most 255 into 3-byte pixels, 16 pairs per step from the first;
// returns the pairs done. A step reads the bytes of its 32 pixels and one beside them on each side.
using BilinearPairs8 = int32_t (*)(const uint8_t* pUp, const uint8_t* pMid, const uint8_t* pDown, uint8_t* pOut,
                                   int32_t pairCount, bool isRedRow, bool isOddChroma);

int32_t bilinearPairs8Portable(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int32_t, bool, bool)
{
    // Zero pairs done makes bilinearInterior start at pair 0 and do the whole interior.
    return 0;
}

#if defined(__x86_64__)
ZV_TARGET_AVX2 inline __m256i load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// (a + b + c + d + 2) >> 2 of 32 bytes each.
ZV_TARGET_AVX2 inline __m256i meanOfFour(__m256i a, __m256i b, __m256i c, __m256i d)
{
    // The bytes are widened to 16 bits, as the sum can reach 4 * 255 + 2 = 1022. Both unpacks and
    // packus work within 128-bit halves, so the split cancels out and the bytes return in their
    // original order. Results are at most 255, so the saturating pack alters nothing.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i lowSum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)),
                         _mm256_add_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)));
    const __m256i highSum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)),
                         _mm256_add_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
    return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lowSum, two), 2),
                               _mm256_srli_epi16(_mm256_add_epi16(highSum, two), 2));
}

// Byte k of 48 bytes of 16 pixels: sample k / 3 of plane k % 3.
ZV_TARGET_AVX2 inline void storePixels16(uint8_t* pOut, __m128i b, __m128i g, __m128i r)
{
    // A mask byte with its high bit set makes _mm_shuffle_epi8 write zero, so OR-ing the three
    // shuffled planes leaves one plane's sample in each output byte. The alignment is needed by
    // _mm_load_si128.
    alignas(16) static constexpr int8_t kMasks[3][3][16] = {
        {{0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5},
         {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1},
         {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1}},
        {{-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1},
         {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10},
         {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1}},
        {{-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1},
         {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1},
         {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15}}};
    for (int block = 0; block < 3; ++block) {
        const __m128i* const pMasks = reinterpret_cast<const __m128i*>(kMasks[block]);
        const __m128i bytes = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(b, _mm_load_si128(pMasks)), _mm_shuffle_epi8(g, _mm_load_si128(pMasks + 1))),
            _mm_shuffle_epi8(r, _mm_load_si128(pMasks + 2)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + 16 * block), bytes);
    }
}

ZV_TARGET_AVX2 int32_t bilinearPairs8AVX2(const uint8_t* pUp, const uint8_t* pMid, const uint8_t* pDown, uint8_t* pOut,
                                          int32_t pairCount, bool isRedRow, bool isOddChroma)
{
    // Lanes of the first pixel of each pair (even lanes) are chroma sites unless the odd ones are.
    const __m256i evenLanes = _mm256_set1_epi16(0x00FF);
    // Lane 0 holds column 2k + 1, an odd one, so odd chroma sites are the even lanes. 0x00FF sets
    // the low byte of each 16-bit group, which is the even lane on this little-endian platform.
    const __m256i chroma = isOddChroma ? evenLanes : _mm256_xor_si256(evenLanes, _mm256_set1_epi8(-1));
    int32_t k = 0;
    // A step covers pixels 2k + 1 to 2k + 32 and reads up to column 2k + 33. With k + 16 <= (width
    // - 2) / 2 the width is at least 2k + 34, so the loads end within the row. Fewer than 16
    // remaining pairs are left to bilinearInterior.
    for (; k + 16 <= pairCount; k += 16) {
        const int32_t x0 = 2 * k + 1;
        const __m256i midLeft = load32(pMid + x0 - 1);
        const __m256i mid = load32(pMid + x0);
        const __m256i midRight = load32(pMid + x0 + 1);
        const __m256i up = load32(pUp + x0);
        const __m256i down = load32(pDown + x0);
        // Chroma sites: green of the four beside, the other chroma of the four diagonal.
        const __m256i greenOfFour = meanOfFour(midLeft, midRight, up, down);
        const __m256i diagonal =
            meanOfFour(load32(pUp + x0 - 1), load32(pUp + x0 + 1), load32(pDown + x0 - 1), load32(pDown + x0 + 1));
        // Green sites: the row's chroma from left and right, the other from above and below.
        const __m256i horizontal = _mm256_avg_epu8(midLeft, midRight);
        // _mm256_avg_epu8 computes (a + b + 1) >> 1, the same rounding as the scalar code, so a
        // pixel's value does not depend on which of the two handled it.
        const __m256i vertical = _mm256_avg_epu8(up, down);
        // blendv takes the second operand where the mask byte's high bit is set, so own, green and
        // other get the chroma-site value in chroma lanes and the green-site value elsewhere.
        const __m256i own = _mm256_blendv_epi8(horizontal, mid, chroma);
        const __m256i green = _mm256_blendv_epi8(mid, greenOfFour, chroma);
        const __m256i other = _mm256_blendv_epi8(vertical, diagonal, chroma);
        const __m256i blue = isRedRow ? other : own;
        const __m256i red = isRedRow ? own : other;
        // Two stores of 48 bytes cover exactly the 32 pixels of the step and do not touch the
        // pixel after them.
        uint8_t* const p = pOut + 3 * static_cast<ptrdiff_t>(x0);
        storePixels16(p, _mm256_castsi256_si128(blue), _mm256_castsi256_si128(green), _mm256_castsi256_si128(red));
        storePixels16(p + 48, _mm256_extracti128_si256(blue, 1), _mm256_extracti128_si256(green, 1),
                      _mm256_extracti128_si256(red, 1));
    }
    return k;
}
#endif

BilinearPairs8 bilinearPairs8()
{
#if defined(__x86_64__)
    // Chosen on the first call and kept; a function-local static is initialised once even when
    // several parts reach it together.
    static const BilinearPairs8 kernel =
        PickKernel<BilinearPairs8>(bilinearPairs8Portable, bilinearPairs8AVX2, bilinearPairs8AVX2);
#else
    static const BilinearPairs8 kernel = bilinearPairs8Portable;
#endif
    return kernel;
}

template <typename T, typename TOut, int N>
void bilinearPackedImage(const BayerMosaic& m, const MosaicPlane<T>& source, CImageLayout2D& output)
{
    uint8_t* const pData = output.GetBuffer()->GetBufferPointer();
    const size_t pitch = output.GetLinePitch(0);
    const int shift = m.bits - output.GetChannelBitDepth();
    // Column 0 and the last one or two columns are left out of the pairs. Width 8 gives 3 pairs
    // for columns 1 to 6 and leaves 0 and 7; width 7 gives 2 pairs for 1 to 4 and leaves 0, 5 and
    // 6.
    const int32_t pairCount = m.width >= 3 ? (m.width - 2) / 2 : 0;
    forEachPart(m, [&](int32_t, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* const pUp = source.row(reflectIndex(y - 1, m.height));
            const uint8_t* const pMid = source.row(y);
            const uint8_t* const pDown = source.row(reflectIndex(y + 1, m.height));
            uint8_t* const pOut = pData + static_cast<size_t>(y) * pitch;
            const bool isRedRow = (y & 1) == m.ry;
            // Odd columns hold the row's red or blue in two cases: a red row with red in odd
            // columns, or a blue row with red in even columns, where blue then takes the odd ones.
            const bool isOddChroma = isRedRow == (1 == m.rx);
            int32_t done = 0;
            if constexpr (std::is_same_v<T, uint8_t> && std::is_same_v<TOut, uint8_t> && N == 3) {
                // The kernel uses the bytes as they are, with neither the shift nor the maxValue
                // that sampleOf receives, so both must have no effect here.
                if (shift == 0 && m.maxValue == 255) {
                    done = bilinearPairs8()(pUp, pMid, pDown, pOut, pairCount, isRedRow, isOddChroma);
                }
            }
            // The two run-time flags become template arguments once per row, outside the pixel
            // loop.
            if (isRedRow) {
                if (isOddChroma) {
                    bilinearInterior<T, TOut, N, true, true>(pUp, pMid, pDown, pOut, done, pairCount, shift,
                                                             m.maxValue);
                } else {
                    bilinearInterior<T, TOut, N, true, false>(pUp, pMid, pDown, pOut, done, pairCount, shift,
                                                              m.maxValue);
                }
            } else if (isOddChroma) {
                bilinearInterior<T, TOut, N, false, true>(pUp, pMid, pDown, pOut, done, pairCount, shift, m.maxValue);
            } else {
                bilinearInterior<T, TOut, N, false, false>(pUp, pMid, pDown, pOut, done, pairCount, shift, m.maxValue);
            }
            // The first pixel and what the pairs left at the end.
            for (int32_t x = 0; x < m.width; x = (x == 0 ? 1 + 2 * pairCount : x + 1)) {
                // After x = 0 the loop jumps to 1 + 2 * pairCount; with no pairs that is 1, so
                // narrow images are handled here in full.
                bilinearPixel<T, TOut, N>(m, isRedRow, pUp, pMid, pDown, x, reflectIndex(x - 1, m.width),
                                          reflectIndex(x + 1, m.width), pOut, shift);
            }
        }
    });
}

// The bilinear demosaicing straight into a packed BGR output; false when the output is not such a format.
template <typename T> bool bilinearPacked(const BayerMosaic& m, const MosaicPlane<T>& source, CImageLayout2D& output)
{
    // The direct code stores blue first, so ibpfBGR888Packed is not among the cases and goes
    // through OutputSink, as do planar and grey formats.
    switch (output.GetPixelFormat()) {
    case ibpfRGBx888Packed:
        bilinearPackedImage<T, uint8_t, 4>(m, source, output);
        return true;
    case ibpfRGB888Packed:
        bilinearPackedImage<T, uint8_t, 3>(m, source, output);
        return true;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        bilinearPackedImage<T, uint16_t, 3>(m, source, output);
        return true;
    default:
        return false;
    }
}

// The edge-sensing demosaicing of an 8-bit mosaic straight into 3-byte pixels; false when the output is not such a
// format.
bool edgeSensingPixels(const BayerMosaic& m, const MosaicPlane<uint8_t>& source, CImageLayout2D& output)
{
    const TImageBufferPixelFormat format = output.GetPixelFormat();
    // nextPixels gets just a target row and the channel order, no shift, so mosaic and output must
    // both be full 8-bit. On false nothing has been written and the caller goes on with the
    // general path.
    if ((format != ibpfRGB888Packed && format != ibpfBGR888Packed) || m.maxValue != 255 ||
        output.GetChannelBitDepth() != 8) {
        return false;
    }
    const bool isRedFirst = format == ibpfBGR888Packed;
    uint8_t* const pData = output.GetBuffer()->GetBufferPointer();
    const size_t pitch = output.GetLinePitch(0);
    forEachPart(m, [&](int32_t, int32_t first, int32_t end) {
        CEdgeSensingRows<uint8_t> rows(m, source, first);
        for (int32_t y = first; y < end; ++y) {
            rows.nextPixels(pData + static_cast<size_t>(y) * pitch, isRedFirst);
        }
    });
    return true;
}

// Channel 0 of the layout, stepped in bytes: a line pitch need not be a multiple of the sample size.
template <typename T> MosaicPlane<T> planeOf(const CImageLayout2D& layout, int32_t maxValue)
{
    return {imageDataOf(layout) + layout.GetChannelOffset(0), layout.GetLinePitch(0), maxValue};
}

// The input mapped through the converter's tables into a work layout; the input itself for neutral tables.
template <typename T>
MosaicPlane<T> mappedSource(const BayerMosaic& m, const CImageLayout2D& input, BayerMosaicConversion& converter,
                            CDriver& driver, CImageLayout2D& workLayout, std::optional<BufferInstallationScope>& scope)
{
    const MosaicPlane<T> source = planeOf<T>(input, m.maxValue);
    if (converter.IsNeutral()) {
        return source;
    }
    // Fetched before the parallel part, because GetTable may rebuild the tables and the threads
    // must find them finished.
    const uint16_t* const tables[3] = {converter.GetTable(BayerMosaicConversion::cRed, m.bits),
                                       converter.GetTable(BayerMosaicConversion::cGreen, m.bits),
                                       converter.GetTable(BayerMosaicConversion::cBlue, m.bits)};
    // The returned plane points into this buffer. The scope belongs to the caller, so that the
    // buffer stays installed for as long as the plane is read.
    scope.emplace(driver, &workLayout, static_cast<uint64_t>(m.width) * static_cast<uint64_t>(m.height) * sizeof(T),
                  false, 0, 0, 0);
    const MutablePlane<T> mapped = workPlane<T>(workLayout, m.width, m.height, 0);
    // The tables of an 8-bit mosaic hold bytes.
    uint8_t bytes[3][256] = {};
    if constexpr (sizeof(T) == 1) {
        for (int c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v) {
                bytes[c][v] = static_cast<uint8_t>(tables[c][v]);
            }
        }
    }
    forEachPart(m, [&](int32_t, int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const bool isRedRow = (y & 1) == m.ry;
            // Table index for the even and the odd columns: 0 red, 1 green, 2 blue. With red at
            // column 1 of row 0, row 0 gets even = 1 and odd = 0, and row 1 gets even = 2 and odd
            // = 1.
            const int even = ((0 == m.rx) == isRedRow) ? (isRedRow ? 0 : 2) : 1;
            const int odd = ((1 == m.rx) == isRedRow) ? (isRedRow ? 0 : 2) : 1;
            const uint8_t* const pIn = source.row(y);
            T* const pOut = mapped.row(y);
            if constexpr (sizeof(T) == 1) {
                MapByteRow(pIn, pOut, m.width, bytes[even], bytes[odd]);
                continue;
            }
            const uint16_t* const pEven = tables[even];
            const uint16_t* const pOdd = tables[odd];
            const int32_t maxValue = m.maxValue;
            int32_t x = 0;
            // Two columns per pass, so the table choice needs no test per pixel; with an odd width
            // the last column is an even one and takes pEven below.
            for (; x + 1 < m.width; x += 2) {
                pOut[x] = static_cast<T>(pEven[sampleOf<T>(pIn, x, maxValue)]);
                pOut[x + 1] = static_cast<T>(pOdd[sampleOf<T>(pIn, x + 1, maxValue)]);
            }
            if (x < m.width) {
                pOut[x] = static_cast<T>(pEven[sampleOf<T>(pIn, x, maxValue)]);
            }
        }
    });
    return asConst(mapped, m.maxValue);
}

} // namespace

// ---- CFltBayer ----

CFltBayer::CFltBayer(BayerMosaicConversion* pConverter, std::vector<CImageLayout2D*>* pWorkLayouts)
    : CFltBase(kFilterName, true), m_pConverter(pConverter), m_pWorkLayouts(pWorkLayouts)
{
    // The mosaic arrives in a mono format; what marks it as a mosaic is the parity attribute read
    // in IsNotApplicable. The converter and the work layouts are kept as raw pointers, which
    // DoExecute tests before use.
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16}) {
        AddSupportedInputFormat(format);
    }
    SetOutputFormat(ibpfRGBx888Packed);
}

bool CFltBayer::IsFormatSupported(TImageBufferPixelFormat format) const
{
    // Consumes the flag that IsNotApplicable has set earlier in the same Execute call, which turns
    // a missing parity into srFailed. Clearing it lets a later direct query judge the format
    // alone.
    const bool isWithoutParity = m_isInputWithoutParity;
    m_isInputWithoutParity = false;
    return !isWithoutParity && CFltBase::IsFormatSupported(format);
}

bool CFltBayer::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    int32_t parity = 0;
    // A missing or out-of-range parity and an empty image answer false here, so that Execute goes
    // on to its later checks and reports srFailed rather than srNotApplicable.
    m_isInputWithoutParity = !input.GetAttribute(ilaBayerMosaicParity, parity) || parity < bmpGR || parity > bmpGB;
    if (m_isInputWithoutParity || input.GetWidth() == 0 || input.GetHeight() == 0) {
        return false;
    }
    if (input.GetWidth() < 2 || input.GetHeight() < 2) {
        return true;
    }
    // Quadrants need whole cells: a 5 x 4 image is turned down in this mode, yet can be demosaiced
    // otherwise.
    return m_isBayerPlanes && ((input.GetWidth() & 1) != 0 || (input.GetHeight() & 1) != 0);
}

void CFltBayer::SetWhiteBalanceParameters(int32_t mode, double red, double green, double blue, double offset_pc,
                                          double totalGain)
{
    // Repeating the current settings does not start another calibration. After one has run,
    // m_wbMode is 0 and the gains are the measured ones, so a further call with mode 1 counts as a
    // change and calibrates anew.
    if (mode != m_wbMode || red != m_wbGains[0] || green != m_wbGains[1] || blue != m_wbGains[2] ||
        offset_pc != m_wbOffset_pc || totalGain != m_wbTotalGain) {
        m_wbMode = mode;
        m_wbGains[0] = red;
        m_wbGains[1] = green;
        m_wbGains[2] = blue;
        m_wbOffset_pc = offset_pc;
        m_wbTotalGain = totalGain;
        m_isWhiteBalanceChanged = true;
    }
}

void CFltBayer::GetWhiteBalanceGains(double& red, double& green, double& blue) const
{
    // These include the total gain and are refreshed in DoExecute, so newly set gains show up
    // after the following image.
    red = m_appliedGains[0];
    green = m_appliedGains[1];
    blue = m_appliedGains[2];
}

namespace {

template <typename T>
void runDemosaic(const BayerMosaic& m, const CImageLayout2D& input, BayerMosaicConversion& converter, CDriver& driver,
                 CImageLayout2D& workLayout, const DemosaicSettings& settings, bool isBayerPlanes,
                 CImageLayout2D& output)
{
    // Declared ahead of source, so that the work buffer it holds stays installed until the output
    // is written.
    std::optional<BufferInstallationScope> mappedScope;
    const MosaicPlane<T> source = mappedSource<T>(m, input, converter, driver, workLayout, mappedScope);
    if (isBayerPlanes) {
        writePlanes(m, source, output);
        return;
    }
    const bool isBilinear = settings.algorithm == bcaLinearInterpolation || settings.algorithm == bcaLinearPacked;
    // The direct path can only shift right; an 8-bit mosaic into a 10-bit output gives -2 and
    // takes the general path, where shifted() handles both directions.
    if (isBilinear && m.bits - output.GetChannelBitDepth() >= 0 && bilinearPacked(m, source, output)) {
        return;
    }
    if constexpr (sizeof(T) == 1) {
        if (settings.algorithm == bcaAdaptiveEdgeSensing && edgeSensingPixels(m, source, output)) {
            return;
        }
    }
    const ParallelChunking plan = partsOf(m);
    OutputSink<T> sink(m, output, plan);
    demosaic(m, source, settings, plan, sink);
}

// The mean of each demosaiced colour over the rectangle x, y, width, height of the input.
template <typename T>
void meanColours(const BayerMosaic& m, const CImageLayout2D& input, BayerMosaicConversion& converter, CDriver& driver,
                 CImageLayout2D& workLayout, const DemosaicSettings& settings, int32_t x, int32_t y, int32_t width,
                 int32_t height, double (&means)[3])
{
    std::optional<BufferInstallationScope> mappedScope;
    const MosaicPlane<T> source = mappedSource<T>(m, input, converter, driver, workLayout, mappedScope);
    const ParallelChunking plan = partsOf(m);
    MeanSink sink(x, y, width, height, plan);
    // The whole image is demosaiced even for a small rectangle; the sink does the selection.
    // source is already mapped, so the means include the offset that calibrate sets.
    demosaic(m, source, settings, plan, sink);
    for (int c = 0; c < 3; ++c) {
        means[c] = sink.mean(c);
    }
}

} // namespace

void CFltBayer::calibrate(CDriver& driver, const CImageLayout2D& input)
{
    int32_t parity = 0;
    input.GetAttribute(ilaBayerMosaicParity, parity);
    const BayerMosaic m = mosaicOf(input, parity);
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = m.width;
    int32_t height = m.height;
    // Mode 0 measures the central half in each direction, for 640 x 480 the 320 x 240 area at 160,
    // 120. Mode 2 takes the configured AOI and other modes the full image.
    if (m_wbAoiMode == 0) {
        width = m.width / 2;
        height = m.height / 2;
        x = (m.width - width) / 2;
        y = (m.height - height) / 2;
    } else if (m_wbAoiMode == 2) {
        // The AOI clamped into the image, in 64 bits so that no sum overflows; an empty result measures it all.
        const int64_t left = std::clamp<int64_t>(m_wbAoi[0], 0, m.width);
        const int64_t top = std::clamp<int64_t>(m_wbAoi[1], 0, m.height);
        const int64_t right = std::clamp<int64_t>(static_cast<int64_t>(m_wbAoi[0]) + m_wbAoi[2], 0, m.width);
        const int64_t bottom = std::clamp<int64_t>(static_cast<int64_t>(m_wbAoi[1]) + m_wbAoi[3], 0, m.height);
        // The edges were clamped, not the size: an AOI with left -10 and width 50 gives left 0 and
        // right 40, hence a width of 40.
        if (right > left && bottom > top) {
            x = static_cast<int32_t>(left);
            y = static_cast<int32_t>(top);
            width = static_cast<int32_t>(right - left);
            height = static_cast<int32_t>(bottom - top);
        }
    }
    // Unit gains make the measurement independent of the gains applied before, while the offset
    // stays in, as it does in the final image. DoExecute sets the real gains afterwards.
    m_pConverter->SetGains(1.0, 1.0, 1.0, m_wbOffset_pc);
    const DemosaicSettings settings{m_algorithm == bcaAdaptiveEdgeSensingPlus ? bcaAdaptiveEdgeSensing : m_algorithm, 0,
                                    0};
    double means[3] = {};
    if (m.bits <= 8) {
        meanColours<uint8_t>(m, input, *m_pConverter, driver, *(*m_pWorkLayouts)[0], settings, x, y, width, height,
                             means);
    } else {
        meanColours<uint16_t>(m, input, *m_pConverter, driver, *(*m_pWorkLayouts)[0], settings, x, y, width, height,
                              means);
    }
    // A channel that measured 0 counts as 1, which avoids a division by zero below; an all-black
    // area thus gives gains of 1.
    for (double& mean : means) {
        if (mean == 0.0) {
            mean = 1.0;
        }
    }
    // Channels are raised to the brightest one, so no gain falls below 1: means of 80, 160 and 100
    // give 2.0, 1.0 and 1.6.
    const double largest = std::max({means[0], means[1], means[2]});
    for (int c = 0; c < 3; ++c) {
        m_wbGains[c] = largest / means[c];
    }
    // The measured gains now count as fixed settings, so following images reuse them without
    // measuring.
    m_wbMode = 0;
    m_isCalibrationResult = true;
}

CImageLayout2D* CFltBayer::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    if (pDriver == nullptr || pRequest == nullptr) {
        ThrowImageProcessingException(kSource, "The Bayer conversion needs a driver and a request");
    }
    if (m_pConverter == nullptr || m_pWorkLayouts == nullptr || m_pWorkLayouts->size() < 2) {
        ThrowImageProcessingException(kSource, "No mosaic converter or work layouts");
    }
    requireImageData(kSource, *pInput);
    const CImageLayout2D& input = *pInput;
    // Calibration goes first because it replaces m_wbGains, from which the applied gains are
    // formed. The flag is cleared after it, so an exception leaves the request pending for the
    // next image.
    if (m_isWhiteBalanceChanged) {
        if (m_wbMode == 1) {
            calibrate(*pDriver, input);
        }
        m_isWhiteBalanceChanged = false;
    }
    for (int c = 0; c < 3; ++c) {
        m_appliedGains[c] = m_wbGains[c] * m_wbTotalGain;
    }
    // Needed after a calibration even if the gains match earlier ones, since calibrate leaves the
    // converter at unit gains.
    m_pConverter->SetGains(m_appliedGains[0], m_appliedGains[1], m_appliedGains[2], m_wbOffset_pc);

    // Demosaicing reads neighbouring rows while others are being written, so it cannot work in
    // place; if the current layout is the input, the filter's own one takes over.
    if (GetCurrentOutputLayout() == pInput) {
        SetCurrentOutputLayout(&GetOwnOutputLayout());
    }
    CImageLayout2D* pOutput = GetCurrentOutputLayout();
    const TImageBufferPixelFormat outputFormat =
        m_isBayerPlanes ? CFltPixelProcessingBase::GetSingleChannelFormat(GetDestinationFormat())
                        : GetDestinationFormat();
    if (!isOutputFormat(outputFormat)) {
        ThrowImageProcessingException(
            kSource, sprintf("The output format %s is not supported", GetPixelFormatAsString(outputFormat)));
    }
    pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, outputFormat, static_cast<int32_t>(input.GetWidth()),
                                  static_cast<int32_t>(input.GetHeight()));
    if (pOutput == pInput) {
        ThrowImageProcessingException(kSource, "The output buffer is the input buffer");
    }
    // The output no longer has the layout of a mosaic, so the parity copied along with the other
    // attributes is removed; otherwise a further Bayer conversion would accept a mono result as a
    // mosaic.
    pOutput->SetAttributes(input.GetAttributes());
    pOutput->RemoveAttribute(ilaBayerMosaicParity);

    int32_t parity = 0;
    input.GetAttribute(ilaBayerMosaicParity, parity);
    const BayerMosaic m = mosaicOf(input, parity);
    // The cast truncates: a gain of 12.6 gives 50.4 and hence a weight of 50.
    const DemosaicSettings settings{m_algorithm, m_sharpenThreshold, static_cast<int32_t>(4.0 * m_sharpenGain)};
    m_isSharpenChanged = false;
    CImageLayout2D& workLayout = *(*m_pWorkLayouts)[0];
    if (m.bits <= 8) {
        runDemosaic<uint8_t>(m, input, *m_pConverter, *pDriver, workLayout, settings, m_isBayerPlanes, *pOutput);
    } else {
        runDemosaic<uint16_t>(m, input, *m_pConverter, *pDriver, workLayout, settings, m_isBayerPlanes, *pOutput);
    }
    return pOutput;
}

} // namespace zv
