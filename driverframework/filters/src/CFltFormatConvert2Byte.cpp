// Conversions of CFltFormatConvert from 2-byte mono, 12-bit packed mono and 2-byte RGB, and from the 8-bit sources
// to 12-bit packed grey. Depths change by shifts only; 8-bit targets go through the 8-bit routines after the
// samples are narrowed.
#include "driverframework/CFltFormatConvert.h"

#include <cstdint>

#include "base/textHelpers.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::checkStatus;
using formatconvert::dataOf;
using formatconvert::isHighBitDepthRGB;
using formatconvert::isWideMono;
using formatconvert::kRedBlueSwapOrder;
using formatconvert::kUYVOrder;
using formatconvert::kYUV444Order;
using formatconvert::roiOf;
using formatconvert::stepOf;

namespace {

// Identity order, for ibpfBGR888Packed, whose bytes already lie red first. The RGB888Packed
// layouts here hold blue first and take kRedBlueSwapOrder instead.
constexpr int kRGBOrder[3] = {0, 1, 2};
// One mono sample into all three fields.
constexpr int kMonoOrder[3] = {0, 0, 0};

// The mono format of a channel bit depth of 10, 12, 14 or 16.
TImageBufferPixelFormat monoOfDepth(int bits)
{
    // The default takes 16 and also every depth not named above it, so a caller with another depth
    // gets ibpfMono16 and no error.
    switch (bits) {
    case 10:
        return ibpfMono10;
    case 12:
        return ibpfMono12;
    case 14:
        return ibpfMono14;
    default:
        return ibpfMono16;
    }
}

// Anything but ibpfMono12Packed_V1 yields the V2 packer; the callers reach this from the two
// packed case labels.
CFltFormatConvert::Mono12Packer packerFor(TImageBufferPixelFormat destination)
{
    return destination == ibpfMono12Packed_V1 ? &CFltFormatConvert::PackToMono12Packed_V1
                                              : &CFltFormatConvert::PackToMono12Packed_V2;
}

using StreamUnpacker = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

// The 12-bit stream of source into width x height samples of destination, then relabelled Mono12.
void unpackMono12(const char* routine, StreamUnpacker unpack, const CImageLayout2D& source, CImageLayout2D& destination,
                  int32_t width, int32_t height)
{
    if (dataOf(source) == nullptr || dataOf(destination) == nullptr) {
        ThrowImageProcessingException(routine, "Either source or destination pointer is null");
    }
    // The stream has no row padding, so the source width is the distance in pixels from one row to
    // the next and may exceed the width taken. It is limited to INT32_MAX because it is passed on
    // as int32_t. A destination row needs two bytes per sample. The source height is not compared
    // here; the byte count below covers it.
    if (width < 0 || height < 0 || static_cast<uint32_t>(width) > source.GetWidth() ||
        source.GetWidth() > static_cast<uint32_t>(INT32_MAX) ||
        (height > 0 && (int64_t{width} * 2 > destination.GetLinePitch(0) ||
                        static_cast<uint32_t>(height) > destination.GetHeight()))) {
        ThrowImageProcessingException(routine, sprintf("Invalid size %dx%d for a %ux%u stream", width, height,
                                                       source.GetWidth(), source.GetHeight()));
    }
    if (width > 0 && height > 0) {
        // The bytes of the last pixel read: (3 n + 1) / 2 for n pixels.
        const uint64_t pixels =
            uint64_t{static_cast<uint32_t>(height) - 1} * source.GetWidth() + static_cast<uint32_t>(width);
        // The last row counts only its first width pixels, so the rest of that row may be absent.
        // Two full rows of 640 pixels need (3 * 1280 + 1) / 2 = 1920 bytes; three pixels need 5,
        // the half byte rounded up.
        if ((3 * pixels + 1) / 2 > source.GetImageSize()) {
            ThrowImageProcessingException(routine, sprintf("The stream of %llu bytes holds fewer than %llu pixels",
                                                           static_cast<unsigned long long>(source.GetImageSize()),
                                                           static_cast<unsigned long long>(pixels)));
        }
        unpack(dataOf(source), static_cast<int32_t>(source.GetWidth()), dataOf(destination), stepOf(destination), width,
               height);
    }
    // The new label matters when the destination is the output of a Mono16 conversion:
    // handle2ByteMono reads the depth from it, finds 12 and shifts by 4. It is set for an empty
    // region too.
    destination.SetPixelFormat(ibpfMono12);
}

} // namespace

// Gathers what the private handlers need for one frame. The current output layout is dereferenced
// here, so it must be set before a conversion starts, and the handlers write through it directly.
CFltFormatConvert::Conversion CFltFormatConvert::conversionOf(CDriver* pDriver, CImageLayout2D& source)
{
    return Conversion{pDriver, source, *GetCurrentOutputLayout(), GetDestinationFormat()};
}

// The source goes in twice because handle2ByteMono reads its samples from the second argument,
// which handleMono12Packed fills with an unpacked image instead. The source may be shifted and
// relabelled in place.
void CFltFormatConvert::Handle2ByteMonoConversions(CDriver* pDriver, CImageLayout2D& source)
{
    handle2ByteMono(conversionOf(pDriver, source), source);
}

// With equal formats nothing is written to the output. Conversion between the two packed layouts
// does go through unpacking and repacking. The unpacker must fit sourceFormat, which is used for
// this comparison only.
void CFltFormatConvert::HandleMono12PackedConversions(CDriver* pDriver, CImageLayout2D& source,
                                                      TImageBufferPixelFormat sourceFormat, Mono12Unpacker unpacker)
{
    if (GetDestinationFormat() == sourceFormat) {
        return;
    }
    handleMono12Packed(conversionOf(pDriver, source), unpacker);
}

// The source is working memory as well as input: depending on the destination its samples are
// shifted in place or its buffer is allocated anew for another format.
void CFltFormatConvert::Handle2ByteRGBConversions(CDriver* pDriver, CImageLayout2D& source)
{
    handle2ByteRGB(conversionOf(pDriver, source), source);
}

void CFltFormatConvert::UnpackMono12Packed_V1(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                              int32_t height)
{
    // The base's loop named _V2 reads the V1 byte layout.
    unpackMono12("UnpackMono12Packed_V1", &ParallelUnpack12BitPacked_V2, source, destination, width, height);
}

// The names cross here as well: the base's loop named _V1 reads the V2 layout. Pairing equal
// suffixes would decode the wrong byte order.
void CFltFormatConvert::UnpackMono12Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                              int32_t height)
{
    unpackMono12("UnpackMono12Packed_V2", &ParallelUnpack12BitPacked_V1, source, destination, width, height);
}

// This and the next four methods differ only in the kind they pass, which selects the route in
// toMono12Packed; the format label of the source is not consulted for it. The packer alone decides
// between the V1 and V2 layout.
void CFltFormatConvert::Mono8ToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer)
{
    toMono12Packed(conversionOf(pDriver, source), ibpfMono8, packer);
}

void CFltFormatConvert::RGBx888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer)
{
    toMono12Packed(conversionOf(pDriver, source), ibpfRGBx888Packed, packer);
}

void CFltFormatConvert::RGB888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer)
{
    toMono12Packed(conversionOf(pDriver, source), ibpfRGB888Packed, packer);
}

void CFltFormatConvert::BGR888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer)
{
    toMono12Packed(conversionOf(pDriver, source), ibpfBGR888Packed, packer);
}

// The planar kind has no case label of its own in toMono12Packed and is served by its default
// branch.
void CFltFormatConvert::RGBx888PlanarToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer)
{
    toMono12Packed(conversionOf(pDriver, source), ibpfRGBx888Planar, packer);
}

// Reduces the source to 8-bit grey where it has colour, widens that by 4 bits and packs it. The
// low four bits stay zero: 200 becomes 3200, and 255 becomes 4080 and not 4095.
void CFltFormatConvert::toMono12Packed(const Conversion& c, TImageBufferPixelFormat kind, Mono12Packer packer)
{
    const int32_t width = m_regionSize.width;
    const int32_t height = m_regionSize.height;
    constexpr int32_t kShift = 4;
    // Each scope keeps one intermediate installed, scope1 for index 0 and scope2 for index 1. They
    // are declared outside the switch so that the images outlive the packer call that reads them.
    Scope scope1;
    Scope scope2;
    switch (kind) {
    case ibpfMono8: {
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono12, scope1);
        Mono8ToMono16(c.source, i1, width, height, kShift);
        packer(i1, c.output, width, height);
        return;
    }
    case ibpfRGBx888Packed:
    case ibpfRGB888Packed:
    case ibpfBGR888Packed: {
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono8, scope1);
        if (kind == ibpfRGBx888Packed) {
            RGBx888PackedToMono8(c.source, i1);
        } else {
            // The order brings red to the front for the grey weights: RGB888Packed starts with
            // blue and needs the swap, BGR888Packed does not.
            RGBPackedToMonoNoAlpha(c.source, i1, c.pDriver, kind == ibpfRGB888Packed ? kRedBlueSwapOrder : kRGBOrder);
        }
        // Index 1, because index 0 still holds the grey bytes that are read next.
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono12, scope2);
        Mono8ToMono16(i1, i2, width, height, kShift);
        packer(i2, c.output, width, height);
        return;
    }
    // Three intermediate images pass through two indices here: the packed colour image at 0, its
    // grey at 1, then the 12-bit samples at 0 again. Any kind not listed above would be read as
    // planar.
    default: {
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono8, scope2);
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope1);
        RGBx888PlanarToRGB888Packed(c.source, i1);
        RGBPackedToMonoNoAlpha(i1, i2, c.pDriver, kRedBlueSwapOrder);
        // The colour image has been reduced to grey by now, so index 0 can be given up and
        // installed again with another format. i1 must not be used after this.
        scope1.reset();
        CImageLayout2D& twelve = installIntermediate(c, 0, ibpfMono12, scope1);
        Mono8ToMono16(i2, twelve, width, height, kShift);
        packer(twelve, c.output, width, height);
        return;
    }
    }
}

// Converts the 2-byte grey samples of s, whose depth b comes from its label. For wide mono
// destinations the result stays in s and c.output is not written, unless s is c.output. Several
// other branches also shift s in place, so its former samples are lost.
void CFltFormatConvert::handle2ByteMono(const Conversion& c, CImageLayout2D& s)
{
    const TImageBufferPixelFormat d = c.destination;
    const int b = s.GetChannelBitDepth(0);
    const int32_t width = m_regionSize.width;
    const int32_t height = m_regionSize.height;
    // Into a Mono8 intermediate, for the 8-bit routines.
    Scope scope;
    // The scope belongs to the enclosing method, so the returned reference stays valid after the
    // lambda ends. The shift keeps the top eight bits: at 12 bits, 4095 >> 4 gives 255. Index 0
    // leaves index 1 to handleMono12Packed, whose image s may be.
    const auto narrowed = [&]() -> CImageLayout2D& {
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono8, scope);
        Mono16ToMono8(s, i1, width, height, b - 8);
        return i1;
    };
    // s in place to the depth bits, relabelled format.
    const auto shiftTo = [&](int bits, TImageBufferPixelFormat format) {
        // A positive difference shifts left, a negative one right: from 10 to 16 bits 1023 becomes
        // 65472, from 16 to 10 bits 65535 becomes 1023.
        if (bits != b) {
            Mono16ToMono16(s, width, height, bits - b, format);
        }
    };
    if (isWideMono(d)) {
        shiftTo(GetChannelBitDepth(d), d);
        return;
    }
    // The shift comes first, so that the copied samples already have the depth of the destination.
    // Meanwhile s is still a single channel, hence a mono label and not d.
    if (isHighBitDepthRGB(d)) {
        const int bits = GetChannelBitDepth(d);
        shiftTo(bits, monoOfDepth(bits));
        Mono16ToRGB16Packed(s, c.output);
        return;
    }
    switch (d) {
    case ibpfMono8:
        Mono16ToMono8(s, c.output, width, height, b - 8);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        Mono8ToRGBx888Planar(narrowed(), c.output);
        return;
    // One routine serves both orders, since the three bytes of a grey pixel are equal.
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
        Mono8ToRGB888Packed(narrowed(), c.output);
        return;
    case ibpfRGBx888Packed:
        Mono8ToRGBx888Packed(narrowed(), c.output);
        return;
    case ibpfYUV422Packed:
        Mono8ToYUV422Packed(narrowed(), c.output);
        return;
    case ibpfYUV422Planar:
        Mono8ToYUV422Planar(narrowed(), c.output);
        return;
    case ibpfYUV422_UYVYPacked:
        Mono8ToYUV422Packed(narrowed(), c.output);
        // The flip works in place on the output, so the 8-bit intermediate can be released before
        // it.
        scope.reset();
        YUV422PackedFormatFlip(c.output, false);
        return;
    case ibpfYUV411_UYYVYY_Packed:
        Mono8ToYUV411_UYYVYY_Packed(narrowed(), c.output);
        return;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        // The packers take 12-bit samples, so other depths are shifted beforehand: 1023 at 10 bits
        // becomes 4092, 65535 at 16 bits becomes 4095.
        shiftTo(12, ibpfMono12);
        packerFor(d)(s, c.output, width, height);
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        shiftTo(10, ibpfMono10);
        MonoToYUV422Packed(s, c.output, d == ibpfYUV422_10Packed);
        return;
    case ibpfBGR101010Packed_V2:
        shiftTo(10, ibpfMono10);
        // The step of 1 advances one grey sample per pixel; handle2ByteRGB passes 3 for its colour
        // samples.
        PackToBGR101010Packed_V2(s, c.output, width, height, kMonoOrder, 1);
        return;
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444Packed:
        Mono8ToYUV444Packed(narrowed(), c.output, d == ibpfYUV444Packed ? kYUV444Order : kUYVOrder, width, height);
        return;
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV444_10Packed:
        shiftTo(10, ibpfMono10);
        Mono16ToYUV444Packed(s, c.output, d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder, width, height);
        return;
    // No return follows either throw, so both cases rely on ThrowCannotConvert not coming back.
    case ibpfYUV444Planar:
        ThrowCannotConvert("Handle2ByteMonoConversions", 1426, s.GetPixelFormat(), d);
    case ibpfMono32:
        ThrowCannotConvert("Handle2ByteMonoConversions", 1279, s.GetPixelFormat(), d);
    // Other destinations end without an error and leave the output unwritten.
    default:
        return;
    }
}

// Unpacks to 2-byte samples and lets handle2ByteMono do the rest.
void CFltFormatConvert::handleMono12Packed(const Conversion& c, Mono12Unpacker unpacker)
{
    // For wide mono that method changes its image in place, so the samples are unpacked straight
    // into the output and need no intermediate.
    if (isWideMono(c.destination)) {
        unpacker(c.source, c.output, m_regionSize.width, m_regionSize.height);
        handle2ByteMono(c, c.output);
        return;
    }
    Scope scope;
    // Index 1, because handle2ByteMono may install its 8-bit image at index 0 while still reading
    // this one.
    CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono12, scope);
    unpacker(c.source, i2, m_regionSize.width, m_regionSize.height);
    handle2ByteMono(c, i2);
}

// Converts 2-byte colour samples, blue first, at the depth b of the label of s. High bit depth RGB
// destinations are served in s itself without writing c.output.
void CFltFormatConvert::handle2ByteRGB(const Conversion& c, CImageLayout2D& s)
{
    const TImageBufferPixelFormat d = c.destination;
    const int b = s.GetChannelBitDepth(0);
    const int32_t width = m_regionSize.width;
    const int32_t height = m_regionSize.height;
    Scope scope1;
    Scope scope2;
    // Every 16-bit sample to a byte of an RGB888Packed I1, blue first as in s.
    const auto narrowed = [&]() -> CImageLayout2D& {
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope1);
        // The row is handled as plain samples, three to a pixel, so 640 pixels count as 1920 and
        // the channel order is kept.
        Mono16ToMono8(s, i1, regionSamples(3), height, b - 8);
        return i1;
    };
    const auto shiftTo = [&](int bits, TImageBufferPixelFormat format) {
        if (bits != b) {
            Mono16ToMono16(s, regionSamples(3), height, bits - b, format);
        }
    };
    if (isWideMono(d)) {
        // Grey is formed at the source depth and then shifted within the output. The shift is
        // measured from b, because the samples do not have the depth of d yet: 12-bit input for
        // Mono16 needs 4 more bits.
        RGBPackedToMonoNoAlpha(s, c.output, c.pDriver, kRedBlueSwapOrder);
        if (GetChannelBitDepth(d) != b) {
            Mono16ToMono16(c.output, width, height, GetChannelBitDepth(d) - b, d);
        }
        return;
    }
    if (isHighBitDepthRGB(d)) {
        shiftTo(GetChannelBitDepth(d), d);
        return;
    }
    switch (d) {
    case ibpfMono8: {
        // The weights are applied to the full depth and the result is narrowed afterwards. The
        // label says Mono16 but the samples have b bits, so the shift is b - 8.
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono16, scope2);
        RGBPackedToMonoNoAlpha(s, i2, c.pDriver, kRedBlueSwapOrder);
        Mono16ToMono8(i2, c.output, width, height, b - 8);
        return;
    }
    case ibpfRGB888Packed:
        Mono16ToMono8(s, c.output, regionSamples(3), height, b - 8);
        return;
    case ibpfBGR888Packed:
        Mono16ToMono8(s, c.output, regionSamples(3), height, b - 8);
        // Until this swap in place the output holds its bytes blue first.
        RGB888PackedToBGR888Packed(c.output);
        return;
    case ibpfRGBx888Packed:
        RGB888PackedToRGBx888Packed(narrowed(), c.output);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        RGB888PackedToRGBx888Planar(narrowed(), c.output);
        return;
    case ibpfYUV422Packed:
        RGB888PackedToYUV422Packed(narrowed(), c.output);
        return;
    case ibpfYUV422_UYVYPacked:
        RGB888PackedToYUV422Packed(narrowed(), c.output);
        scope1.reset();
        YUV422PackedFormatFlip(c.output, false);
        return;
    case ibpfYUV422Planar:
        RGB888PackedToYUV422Planar(narrowed(), c.output);
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed: {
        // This has to run before the Allocate below, which gives up the 2-byte samples it reads.
        CImageLayout2D& i1 = narrowed();
        // The 6 bytes per pixel of s hold the 2 of the 8-bit 4:2:2 image; the frame releases s afterwards.
        s.Allocate(ibpfYUV422Packed, s.GetWidth(), s.GetHeight());
        RGB888PackedToYUV422Packed(i1, s);
        // The flip is done on the 8-bit image, ahead of the widening.
        if (d == ibpfYUV422_UYVY_10Packed) {
            YUV422PackedFormatFlip(s, false);
        }
        // Two samples per pixel are widened by 10 - 8 = 2 bits, so neutral chroma 128 becomes 512.
        Mono8ToMono16(s, c.output, regionSamples(2), height, GetChannelBitDepth(d) - 8);
        return;
    }
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked: {
        CImageLayout2D& i1 = narrowed();
        // The YUV routine called next expects red first, so the intermediate is swapped in place.
        RGB888PackedToBGR888Packed(i1);
        BGR888PackedToYUV444Packed(i1, c.output);
        // The output holds Y, U, V at this point; the UYV format only exchanges the first two,
        // which needs no further buffer.
        if (d == ibpfYUV444_UYVPacked) {
            checkStatus(ippiSwapChannels_8u_C3IR(dataOf(c.output), stepOf(c.output), roiOf(m_regionSize), kUYVOrder),
                        "Handle2ByteRGBConversions", "ippiSwapChannels_8u_C3IR");
        }
        return;
    }
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        // ColorSpaceConversionPacked derives its chroma offset and upper limit from the label of
        // s, so samples and label must both be at 10 bits before the call.
        shiftTo(10, ibpfRGB101010Packed);
        ColorSpaceConversionPacked(s, c.output, d == ibpfYUV444_UYV_10Packed);
        return;
    case ibpfBGR101010Packed_V2:
        shiftTo(10, ibpfRGB101010Packed);
        PackToBGR101010Packed_V2(s, c.output, width, height, kRedBlueSwapOrder, 3);
        return;
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono12, scope2);
        RGBPackedToMonoNoAlpha(s, i2, c.pDriver, kRedBlueSwapOrder);
        // The grey samples still have depth b although the label says Mono12. Input of 10 bits is
        // shifted left by 2, of 16 bits right by 4.
        if (b != 12) {
            Mono16ToMono16(i2, width, height, 12 - b, ibpfMono12);
        }
        packerFor(d)(i2, c.output, width, height);
        return;
    }
    case ibpfYUV411_UYYVYY_Packed: {
        // Taken before s may be reallocated below, since it reads the samples of s.
        CImageLayout2D& i1 = narrowed();
        // When s is intermediate 2 its samples are no longer needed: its buffer takes the 4:2:2 image.
        const bool isSourceIntermediate2 = m_pIntermediateLayouts != nullptr && m_pIntermediateLayouts->size() > 1 &&
                                           (*m_pIntermediateLayouts)[1] == &s;
        if (isSourceIntermediate2) {
            s.Allocate(ibpfYUV422Packed, s.GetWidth(), s.GetHeight());
        }
        // In the reuse case index 1 is already occupied by s, so nothing is installed there and
        // scope2 stays empty.
        CImageLayout2D& i2 = isSourceIntermediate2 ? s : installIntermediate(c, 1, ibpfYUV422Packed, scope2);
        RGB888PackedToYUV422Packed(i1, i2);
        YUV422PackedToYUV411_UYYVYY_Packed(i2, c.output, true);
        return;
    }
    case ibpfYUV444Planar:
        ThrowCannotConvert("Handle2ByteRGBConversions", 1653, s.GetPixelFormat(), d);
    case ibpfMono32:
        ThrowCannotConvert("Handle2ByteRGBConversions", 1509, s.GetPixelFormat(), d);
    // As in handle2ByteMono, an unlisted destination returns silently with the output unwritten.
    default:
        return;
    }
}

} // namespace zv
