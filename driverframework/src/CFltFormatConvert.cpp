/*
 * Converts an image to the filter's destination format, either within the input's own memory or
 * into a newly installed output buffer. DoExecute passes raw and already matching images through
 * and hands the rest to convert, which picks the memory, runs dispatch and then updates layouts
 * and buffer ownership. Images whose rows the routines cannot address go through aligned copies
 * that the filter keeps for reuse. The region size is member state that convert sets before
 * dispatch, because the helpers for intermediate images and widening read it. Intermediate layouts
 * belong to a list handed in from outside.
 */
#include "driverframework/CFltFormatConvert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::kNeutralChroma;

namespace {

// In the order of preference within each format class.
constexpr std::array kRegisteredInputFormats = {ibpfMono8,
                                                ibpfMono10,
                                                ibpfMono12,
                                                ibpfMono12Packed_V1,
                                                ibpfMono12Packed_V2,
                                                ibpfMono14,
                                                ibpfMono16,
                                                ibpfBGR888Packed,
                                                ibpfBGR101010Packed_V2,
                                                ibpfRGB888Packed,
                                                ibpfRGBx888Packed,
                                                ibpfRGB888Planar,
                                                ibpfRGBx888Planar,
                                                ibpfYUV411_UYYVYY_Packed,
                                                ibpfYUV422Packed,
                                                ibpfYUV422_UYVYPacked,
                                                ibpfYUV422_10Packed,
                                                ibpfYUV422_UYVY_10Packed,
                                                ibpfYUV422Planar,
                                                ibpfYUV444_UYVPacked,
                                                ibpfYUV444_UYV_10Packed,
                                                ibpfYUV444Packed,
                                                ibpfYUV444_10Packed,
                                                ibpfRGB101010Packed,
                                                ibpfRGB121212Packed,
                                                ibpfRGB141414Packed,
                                                ibpfRGB161616Packed};

// Keeps the size within int, which the fill primitive takes as its width, and so also within the
// 32-bit capacity and fill counters.
constexpr uint64_t kMaxNeutralChromaBytes = std::numeric_limits<int32_t>::max();

// True when both a and b are among x and y, in either direction. Equal formats count too: a = b =
// x gives true.
bool isPair(TImageBufferPixelFormat a, TImageBufferPixelFormat b, TImageBufferPixelFormat x, TImageBufferPixelFormat y)
{
    return (a == x || a == y) && (b == x || b == y);
}

bool isMono12Packed(TImageBufferPixelFormat format)
{
    return format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
}

// Memory of the aligned copies: a plain heap block that only grows.
class CCopyBuffer : public CBuffer
{
public:
    CCopyBuffer() : CBuffer(0, 0) {}
    // Freed here and not left to the base destructor, because virtual calls made from there no
    // longer reach the Free of this class.
    ~CCopyBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    // Grants exactly the requested size. A resize beyond the capacity moves the block, so pointers
    // from an earlier allocation are then invalid; a smaller one keeps the memory for the next
    // larger image.
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.resize(static_cast<size_t>(size));
        allocatedSize = size;
        return m_bytes.data();
    }
    // Assigning an empty vector gives the memory back, which clear() would not do.
    void Free() override { m_bytes = std::vector<uint8_t>(); }

private:
    std::vector<uint8_t> m_bytes;
};

// Bytes of the samples that the routines and primitives load through typed pointers: the 16-bit samples, the 32-bit
// words of BGR101010Packed_V2 and Mono32; 1 for byte formats and the 12-bit streams.
uint32_t typedSampleBytesOf(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfBGR101010Packed_V2:
    case ibpfMono32:
        return 4;
    // Listed explicitly because their depth of 12 bits would otherwise fall into the 2-byte
    // default, although they are read byte by byte and may start at any address.
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return 1;
    default:
        return GetChannelBitDepth(format) > 8 ? 2 : 1;
    }
}

// Whether the routines can work on the layout as it is: every row of every channel entry starts at a multiple of
// the sample size, and an image that is no set of planes starts at the data address, from which the routines
// address it. A layout without data is left to the routines, which report it.
bool suitsRoutines(const CImageLayout2D& layout)
{
    const uint8_t* const pData = formatconvert::dataOf(layout);
    if (pData == nullptr) {
        return true;
    }
    const bool isPlanes = layout.GetChannelEntryCount() > 1 && IsPlanarFormat(layout.GetPixelFormat());
    const uint32_t bytes = typedSampleBytesOf(layout.GetPixelFormat());
    for (int c = 0; c < layout.GetChannelEntryCount(); ++c) {
        const uint32_t offset = layout.GetChannelOffset(c);
        // The pitch is tested as well as the start address, since both together decide where later
        // rows begin. For a 16-bit format with a pitch of 1281 bytes, row 0 may be aligned, but
        // row 1 starts at an odd address.
        if ((!isPlanes && offset != 0) || layout.GetLinePitch(c) % bytes != 0 ||
            (reinterpret_cast<uintptr_t>(pData) + offset) % bytes != 0) {
            return false;
        }
    }
    return true;
}

int channelEntriesOf(TImageBufferPixelFormat format)
{
    // RGBx888Planar is set to four entries here so that its fourth plane takes part in the row
    // check as well.
    return format == ibpfRGBx888Planar ? 4 : GetChannelCount(format);
}

// Bytes of the pixels of a row of channel entry c.
uint64_t rowBytesOf(const CImageLayout2D& layout, int c)
{
    return GetDefaultLinePitch(layout.GetPixelFormat(), layout.GetWidth(), c);
}

// Whether the rows of an image of format and the layout's size fit into the layout's line pitches, entry by entry.
bool fitsRows(const CImageLayout2D& layout, TImageBufferPixelFormat format)
{
    const int entries = channelEntriesOf(format);
    // A format with more entries than the layout describes has no place for its additional planes,
    // so it cannot stay in these rows.
    if (entries > layout.GetChannelEntryCount()) {
        return false;
    }
    for (int c = 0; c < entries; ++c) {
        if (GetDefaultLinePitch(format, layout.GetWidth(), c) > layout.GetLinePitch(c)) {
            return false;
        }
    }
    return true;
}

// Copies the rows of the channel entries both layouts have, each with its own line pitches and offsets: per entry
// the pixel bytes of the narrower of the two rows.
void copyRows(const CImageLayout2D& from, CImageLayout2D& to)
{
    // The two images must not share memory, as the rows are moved with memcpy. Bytes between the
    // end of the pixels and the line pitch are neither read nor written.
    const uint8_t* const pFrom = formatconvert::dataOf(from);
    uint8_t* const pTo = formatconvert::dataOf(to);
    if (pFrom == nullptr || pTo == nullptr) {
        ThrowImageProcessingException("DoExecute", "Either source or destination pointer is null");
    }
    const int entries = std::min(from.GetChannelEntryCount(), to.GetChannelEntryCount());
    const uint32_t height = std::min(from.GetHeight(), to.GetHeight());
    for (int c = 0; c < entries; ++c) {
        const size_t bytes = static_cast<size_t>(std::min(rowBytesOf(from, c), rowBytesOf(to, c)));
        for (uint32_t y = 0; y < height; ++y) {
            // The row number is widened to 64 bits before multiplying: row 65536 at a pitch of
            // 65536 bytes lies at 2^32, which would wrap to 0 in 32 bits.
            std::memcpy(pTo + to.GetChannelOffset(c) + uint64_t{y} * to.GetLinePitch(c),
                        pFrom + from.GetChannelOffset(c) + uint64_t{y} * from.GetLinePitch(c), bytes);
        }
    }
}

// Relabels an image converted in place: the channel entries that the format shares with the layout keep their line
// pitches and offsets, since the data stayed where it was.
void relabelInPlace(CImageLayout2D& layout, TImageBufferPixelFormat format)
{
    constexpr int kMaxEntries = 4;
    std::array<uint32_t, kMaxEntries> pitches{};
    std::array<uint32_t, kMaxEntries> offsets{};
    // Pitches and offsets have to be read before the format changes, because the default layout
    // set up below replaces them.
    const int entries = std::min(layout.GetChannelEntryCount(), kMaxEntries);
    for (int c = 0; c < entries; ++c) {
        pitches[static_cast<size_t>(c)] = layout.GetLinePitch(c);
        offsets[static_cast<size_t>(c)] = layout.GetChannelOffset(c);
    }
    layout.SetPixelFormat(format);
    layout.UpdateDefaultChannelLayout();
    // Stops at the smaller entry count. After YUV422Planar to Mono8, for example, just the first
    // plane's pitch and offset are put back and the chroma entries are dropped.
    for (int c = 0; c < std::min(entries, layout.GetChannelEntryCount()); ++c) {
        layout.SetLinePitch(pitches[static_cast<size_t>(c)], c);
        layout.SetChannelOffset(offsets[static_cast<size_t>(c)], c);
    }
}

} // namespace

// The list of intermediate layouts is kept as a plain pointer and not freed here. It may be null
// as long as no conversion in several steps runs; installIntermediate checks it on use.
CFltFormatConvert::CFltFormatConvert(std::vector<CImageLayout2D*>* pIntermediateLayouts)
    : CFltBase("FormatConvert", true), m_pIntermediateLayouts(pIntermediateLayouts)
{
    for (const TImageBufferPixelFormat format : kRegisteredInputFormats) {
        AddSupportedInputFormat(format);
    }
    SetOutputFormat(ibpfRGBx888Packed);
}

CFltFormatConvert::~CFltFormatConvert() = default;

// Tells whether converting from source needs memory of its own; false means the result can be
// written over the input. The answer depends on the formats alone, so convert still checks that
// the rows fit. An inactive filter needs no buffer.
bool CFltFormatConvert::NeedsOutputBuffer(TImageBufferPixelFormat source) const
{
    const TImageBufferPixelFormat d = GetDestinationFormat();
    if (!IsActive()) {
        return false;
    }
    // These pairs hold the same samples in a different order, so each pixel group can be
    // rearranged where it lies. Both directions qualify.
    if (isPair(source, d, ibpfYUV422Packed, ibpfYUV422_UYVYPacked) ||
        isPair(source, d, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed) ||
        isPair(source, d, ibpfYUV444_UYVPacked, ibpfYUV444Packed)) {
        return false;
    }
    // The planar cases work in one direction only: going to RGB888Planar drops the fourth plane
    // and going to Mono8 keeps the first one, while the reverse would need planes that the input
    // does not have.
    if ((source == ibpfRGBx888Planar && d == ibpfRGB888Planar) ||
        isPair(source, d, ibpfRGB888Packed, ibpfBGR888Packed) || (source == ibpfYUV422Planar && d == ibpfMono8)) {
        return false;
    }
    // Unpacked formats here use two bytes per pixel whatever their depth. The packed 12-bit ones
    // are excluded because 640 pixels take 960 bytes packed but 1280 unpacked.
    if (IsSingleChannel16BitFormat(source) && IsSingleChannel16BitFormat(d) && !isMono12Packed(source) &&
        !isMono12Packed(d)) {
        return false;
    }
    if (IsHighBitDepthRGBFormat(source)) {
        // BGR101010Packed_V2 is built from 32-bit words and the other formats of this group from
        // 16-bit samples, so a conversion to or from it changes the pixel size and cannot be done
        // in place.
        if (IsHighBitDepthRGBFormat(d) && source != ibpfBGR101010Packed_V2 && d != ibpfBGR101010Packed_V2) {
            return false;
        }
        return d != source;
    }
    return d != source;
}

// Zero is accepted for either dimension; a negative value throws and leaves the previous region
// unchanged.
void CFltFormatConvert::SetRegionSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) {
        ThrowImageProcessingException("SetRegionSize", sprintf("Invalid region size %dx%d", width, height));
    }
    m_regionSize = RegionSize{width, height};
}

// The line number comes from the caller, so the message identifies the place that refused the pair
// of formats.
void CFltFormatConvert::ThrowCannotConvert(const char* functionName, int line, TImageBufferPixelFormat source,
                                           TImageBufferPixelFormat destination)
{
    ThrowImageProcessingException(functionName,
                                  sprintf("Cannot convert '%s' to '%s' in line %d", GetPixelFormatAsString(source),
                                          GetPixelFormatAsString(destination), line));
}

// Makes sure the buffer holds at least size bytes and, with fill set, that its beginning holds the
// neutral chroma value. The buffer grows but does not shrink, and bytes filled by an earlier call
// are not written again. Without fill, new memory stays uninitialised.
void CFltFormatConvert::PrepareUVMonoBuffer(uint64_t size, bool fill, const CImageLayout2D& layout)
{
    if (size > kMaxNeutralChromaBytes) {
        ThrowImageProcessingException(
            "PrepareUVMonoBuffer", sprintf("Invalid neutral chroma size %llu", static_cast<unsigned long long>(size)));
    }
    if (m_neutralChromaCapacity < size) {
        m_pNeutralChroma.reset(new uint8_t[size]);
        m_neutralChromaCapacity = static_cast<uint32_t>(size);
        // The new block does not take over the old contents, so filling has to start again from
        // the first byte.
        m_neutralChromaFilledBytes = 0;
    }
    if (!fill) {
        return;
    }
    // The layout's channel-0 pitch x height, never more than the buffer holds.
    uint64_t needed = 0;
    // If the product overflows or exceeds the buffer, the whole buffer is filled instead.
    if (__builtin_mul_overflow(static_cast<uint64_t>(layout.GetLinePitch(0)), layout.GetHeight(), &needed) ||
        needed > m_neutralChromaCapacity) {
        needed = m_neutralChromaCapacity;
    }
    if (m_neutralChromaFilledBytes < needed) {
        // Covers just the part not yet filled, as a single row: with 600 bytes filled and 900
        // needed, 300 bytes are written from offset 600 on.
        const IppiSize roi{static_cast<int>(needed - m_neutralChromaFilledBytes), 1};
        formatconvert::checkStatus(
            ippiSet_8u_C1R(kNeutralChroma, m_pNeutralChroma.get() + m_neutralChromaFilledBytes, roi.width, roi),
            "PrepareUVMonoBuffer", "ippiSet_8u_C1R");
        m_neutralChromaFilledBytes = static_cast<uint32_t>(needed);
    }
}

// Returns the layout that holds the result, which is pInput itself for images passed through or
// converted in place. A filter exception is logged if there is a driver, the output buffer is
// given up, and the exception goes on to the caller.
CImageLayout2D* CFltFormatConvert::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    const TImageBufferPixelFormat source = pInput->GetPixelFormat();
    if (source == ibpfRaw || source == GetDestinationFormat()) {
        // The input also becomes the current output here, so that asking the filter for its output
        // yields this image and not that of an earlier request.
        SetCurrentOutputLayout(pInput);
        return pInput;
    }
    try {
        return convert(pDriver, pRequest, *pInput);
    } catch (const EFilter& e) {
        if (pDriver != nullptr) {
            pDriver->GetLogWriter().writeError("%s: ERROR!!! internal error: %d(%s).\n", "DoExecute", e.getErrorCode(),
                                               e.getErrorString().c_str());
        }
        // The input keeps its buffer, also when an in-place conversion made it the output.
        if (GetCurrentOutputLayout() != pInput) {
            GetCurrentOutputLayout()->ReleaseBuffer();
        }
        throw;
    }
}

// Chooses between three ways: converting in the input's memory, converting into an installed
// output, or running an in-place routine on a copy whose rows then go to the output. The input is
// relabelled or its buffer released only after the pixels are finished, so an exception before
// that leaves its description as it was.
CImageLayout2D* CFltFormatConvert::convert(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D& input)
{
    const TImageBufferPixelFormat d = GetDestinationFormat();
    // The region is stored as signed 32-bit numbers, so larger dimensions have to be refused
    // before the casts below.
    if (input.GetWidth() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        input.GetHeight() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        ThrowImageProcessingException("DoExecute",
                                      sprintf("Invalid image size %ux%u", input.GetWidth(), input.GetHeight()));
    }
    SetRegionSize(static_cast<int32_t>(input.GetWidth()), static_cast<int32_t>(input.GetHeight()));
    const bool isInPlacePair = !NeedsOutputBuffer(input.GetPixelFormat());
    const bool hasData = formatconvert::dataOf(input) != nullptr;
    // An input without data counts as in place if its formats allow it: no output buffer is
    // installed for it, and the conversion routine gets to report the missing data.
    const bool isInPlace = isInPlacePair && (fitsRows(input, d) || !hasData);
    const bool isSeparate = !isInPlace;
    if (isSeparate) {
        // Needed for installing a buffer only; in-place conversions get by without a driver and a
        // request.
        if (pDriver == nullptr || pRequest == nullptr) {
            ThrowImageProcessingException("DoExecute", "A conversion into a new buffer needs a driver and a request");
        }
        // An earlier in-place conversion left the input as the output; installing there would overwrite it.
        if (GetCurrentOutputLayout() == &input) {
            SetCurrentOutputLayout(&GetOwnOutputLayout());
        }
        CImageLayout2D* pOutput = GetCurrentOutputLayout();
        pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, d, m_regionSize.width, m_regionSize.height);
        if (pOutput != &input) {
            // The new output takes over the input's attributes, including a Bayer parity, which is
            // removed again below if the result has several channels.
            pOutput->SetAttributes(input.GetAttributes());
        }
    }
    CImageLayout2D& output = isSeparate ? *GetCurrentOutputLayout() : input;
    // Layouts the routines cannot address are converted in copies; so is an in-place pair that cannot stay in the
    // input's rows, whose copy then goes to the output.
    const bool isSourceCopied = hasData && (!suitsRoutines(input) || (isInPlacePair && !isInPlace));
    CImageLayout2D& source = isSourceCopied ? alignedCopyOf(0, input) : input;
    if (isInPlacePair) {
        // The same layout serves as input and output, since the routines for these pairs overwrite
        // their source. When it is a copy, copyRows brings the result to output, which is either
        // the installed buffer or the input itself.
        dispatch(Conversion{pDriver, source, source, d});
        if (isSourceCopied) {
            copyRows(source, output);
        }
    } else {
        const bool isOutputCopied = !suitsRoutines(output);
        // The copy starts with the output's present contents, so bytes that the routine leaves
        // alone come back unchanged when the rows are copied to the output.
        CImageLayout2D& target = isOutputCopied ? alignedCopyOf(1, output) : output;
        dispatch(Conversion{pDriver, source, target, d});
        if (isOutputCopied) {
            copyRows(target, output);
        }
    }
    if (isSeparate) {
        // The source may still refer to the input's memory during dispatch, so the buffer can be
        // released no earlier than here.
        input.ReleaseBuffer();
    } else {
        // Follows the copying back of the rows, which relies on the input still being described in
        // its old format.
        relabelInPlace(input, d);
        SetCurrentOutputLayout(&input);
    }
    CImageLayout2D* const pResult = GetCurrentOutputLayout();
    // A mosaic parity has a meaning for single-channel images only. It therefore survives a change
    // such as Mono10 to Mono16 but not a conversion to RGB.
    if (pResult->GetChannelCount() > 1) {
        pResult->RemoveAttribute(ilaBayerMosaicParity);
    }
    return pResult;
}

// Prepares one of the shared intermediate layouts, in the given format and the size of the current
// region, for a conversion in several steps. The caller provides scope and must keep it alive as
// long as it uses the layout. The index counts from 0, the error message from 1.
CImageLayout2D& CFltFormatConvert::installIntermediate(const Conversion& c, size_t index,
                                                       TImageBufferPixelFormat format, Scope& scope)
{
    if (m_pIntermediateLayouts == nullptr || m_pIntermediateLayouts->size() <= index ||
        (*m_pIntermediateLayouts)[index] == nullptr) {
        ThrowImageProcessingException("DoExecute", sprintf("No intermediate layout %zu", index + 1));
    }
    if (c.pDriver == nullptr) {
        ThrowImageProcessingException("DoExecute", "A conversion in several steps needs a driver");
    }
    CImageLayout2D& layout = *(*m_pIntermediateLayouts)[index];
    scope.emplace(*c.pDriver, &layout, format, m_regionSize.width, m_regionSize.height, false, 0, 0, 0);
    return layout;
}

// Returns a copy of the image in memory whose rows the routines can address. Index 0 is used for
// the source and 1 for the output, so both can be in use at once. Layout and buffer are created on
// first use and then reused, which means that the returned image is overwritten by the next call
// with the same index.
CImageLayout2D& CFltFormatConvert::alignedCopyOf(size_t index, const CImageLayout2D& image)
{
    std::unique_ptr<CImageLayout2D>& pCopy = m_pAlignedCopies[index];
    if (!pCopy) {
        pCopy = std::make_unique<CImageLayout2D>(image.GetPixelFormat());
        pCopy->AttachBuffer(std::make_unique<CCopyBuffer>());
    }
    // Comes before copyRows, which takes the size, pitches and offsets of its target from the
    // layout.
    pCopy->Allocate(image.GetPixelFormat(), image.GetWidth(), image.GetHeight());
    pCopy->SetAttributes(image.GetAttributes());
    copyRows(image, *pCopy);
    return *pCopy;
}

// Gives the number of samples in a region row, such as 1920 x 3 = 5760 for three channels. A width
// of 800000000 with factor 3 would exceed the 32-bit range and throws instead of wrapping.
int32_t CFltFormatConvert::regionSamples(int32_t factor) const
{
    int32_t samples = 0;
    if (__builtin_mul_overflow(m_regionSize.width, factor, &samples)) {
        ThrowImageProcessingException("DoExecute",
                                      sprintf("Invalid line of %d x %d samples", m_regionSize.width, factor));
    }
    return samples;
}

// Treats a row of interleaved pixels as one long run of single samples, so the same routine serves
// mono and colour images. The last argument is the number of bits gained: 4 for a 12-bit
// destination, 8 for a 16-bit one.
void CFltFormatConvert::widen(const Conversion& c, const CImageLayout2D& from, int32_t samplesPerPixel)
{
    Mono8ToMono16(from, c.output, regionSamples(samplesPerPixel), m_regionSize.height,
                  GetChannelBitDepth(c.destination) - 8);
}

// Converts in two steps: write fills an 8-bit intermediate image of the given format, which is
// then widened into the output. The callback must not install intermediate layout 0 itself,
// because that one is its target.
void CFltFormatConvert::widenThrough(const Conversion& c, TImageBufferPixelFormat format, int32_t samplesPerPixel,
                                     const std::function<void(CImageLayout2D&)>& write)
{
    // Declared outside the calls so that the intermediate buffer stays installed until widen has
    // read it, and is also cleaned up if write throws.
    Scope scope;
    CImageLayout2D& i1 = installIntermediate(c, 0, format, scope);
    write(i1);
    widen(c, i1, samplesPerPixel);
}

} // namespace zv
