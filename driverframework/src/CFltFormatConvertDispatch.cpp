// The conversion tables of CFltFormatConvert: per source format, the routines that make each destination. The
// line numbers of the refusals are part of the texts that callers see.
#include "driverframework/CFltFormatConvert.h"

#include "driverframework/BufferInstallationScope.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::isHighBitDepthRGB;
using formatconvert::isWideMono;
using formatconvert::kUYVOrder;
using formatconvert::kYUV444Order;

namespace {

// Orders that bring the samples of an 8-bit RGB pixel into red, green, blue.
constexpr int kFromBlueFirst[3] = {2, 1, 0};
// Entry i is the byte offset of red, green, then blue. A BGR888Packed pixel stored as 200, 100, 50
// gives red 200 through this table. The same colour in RGB888Packed is stored as 50, 100, 200, and
// {2, 1, 0} finds red 200 at byte 2.
constexpr int kFromRedFirst[3] = {0, 1, 2};
// The pixel sizes are the step from one pixel to the next in the 10-bit packer. The order tables
// address offsets 0 to 2, so with a step of 4 the fourth byte of an RGBx pixel is passed over.
constexpr int32_t kRGB888PixelBytes = 3;
constexpr int32_t kRGBx888PixelBytes = 4;

// Destinations that name no convertible format, and sources outside the registered formats.
constexpr int kLineNoConversion = 0;

// The YUV destinations of the 8-bit RGB sources, all made by the primitives.
bool isRGB8ToYUVDestination(TImageBufferPixelFormat format)
{
    // YUV444Planar is left out on purpose of the flow: it falls through to the switch of the
    // source's table, which refuses it with that source's own line number. A format added here
    // also needs a case in convertRGB8ToYUV, whose default treats what it does not name as YUV
    // 4:4:4.
    switch (format) {
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV422Planar:
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
    case ibpfYUV411_UYYVYY_Packed:
        return true;
    default:
        return false;
    }
}

} // namespace

// Picks the routine for a conversion in three steps: refuse destinations that are out of range or
// not valid, divert the 12-bit packed grey pairs of the 8-bit sources, then choose a table by
// source format. The per-source methods rely on the first step and do not repeat it.
void CFltFormatConvert::dispatch(const Conversion& c)
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    // Without this check such a pair would return the installed output unwritten as if converted.
    if (d < ibpfMono8 || d > ibpfRGB888Planar || !isValidPixelFormat(d)) {
        ThrowCannotConvert("DoExecute", kLineNoConversion, source, d);
    }
    // 8-bit mono and RGB sources to 12-bit packed grey.
    if ((d == ibpfMono12Packed_V1 || d == ibpfMono12Packed_V2) &&
        (source == ibpfMono8 || source == ibpfRGBx888Packed || source == ibpfRGB888Packed ||
         source == ibpfBGR888Packed || source == ibpfRGBx888Planar || source == ibpfRGB888Planar)) {
        // This has to run before the switch, because the switches of these sources have no case
        // for the 12-bit packed formats. RGB888Planar is announced as RGBx888Planar so that the
        // helper has one planar format to handle; the x plane plays no part in grey. YUV422Planar
        // is absent from the condition because its own table makes these two destinations.
        toMono12Packed(c, source == ibpfRGB888Planar ? ibpfRGBx888Planar : source,
                       d == ibpfMono12Packed_V1 ? &PackToMono12Packed_V1 : &PackToMono12Packed_V2);
        return;
    }
    switch (source) {
    case ibpfMono8:
        convertFromMono8(c);
        return;
    case ibpfRGBx888Packed:
        convertFromRGBx888Packed(c);
        return;
    case ibpfRGB888Packed:
        convertFromRGB888Packed(c);
        return;
    case ibpfBGR888Packed:
        convertFromBGR888Packed(c);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        convertFromRGBPlanar(c);
        return;
    case ibpfYUV422Planar:
        convertFromYUV422Planar(c);
        return;
    case ibpfBGR101010Packed_V2:
        convertFromBGR101010Packed_V2(c);
        return;
    case ibpfMono10:
    case ibpfMono12:
    case ibpfMono14:
    case ibpfMono16:
        handle2ByteMono(c, c.source);
        return;
    case ibpfMono12Packed_V1:
        handleMono12Packed(c, &UnpackMono12Packed_V1);
        return;
    case ibpfMono12Packed_V2:
        handleMono12Packed(c, &UnpackMono12Packed_V2);
        return;
    case ibpfRGB101010Packed:
    case ibpfRGB121212Packed:
    case ibpfRGB141414Packed:
    case ibpfRGB161616Packed:
        handle2ByteRGB(c, c.source);
        return;
    case ibpfYUV422Packed:
        HandleYUV422PackedConversions(c);
        return;
    case ibpfYUV422_UYVYPacked:
        convertFromYUV422_UYVYPacked(c);
        return;
    case ibpfYUV411_UYYVYY_Packed:
        HandleYUV411_UYYVYYPackedConversions(c);
        return;
    case ibpfYUV422_10Packed:
        HandleYUV422_10PackedConversions(c);
        return;
    case ibpfYUV422_UYVY_10Packed:
        convertFromYUV422_UYVY_10Packed(c);
        return;
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        // One handler serves both byte orders, and the table passed here tells it where Y, U and V
        // sit in a pixel. The 10-bit pair below works the same way.
        HandleYUV444PackedConversions(c, source == ibpfYUV444Packed ? kYUV444Order : kUYVOrder);
        return;
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed:
        HandleYUV444_10PackedConversions(c, source == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder);
        return;
    case ibpfYUV444Planar:
        // No return follows, so this relies on ThrowCannotConvert leaving by exception. If it came
        // back, control would run on into the Mono32 case. The refusals at the end of the
        // per-source tables depend on the same thing.
        ThrowCannotConvert("DoExecute", 1150, source, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 412, source, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, source, d);
    }
}

// Tests the 2-byte families first, since their members share one route and differ just in bit
// depth, then handles the other destinations one by one in the switch.
void CFltFormatConvert::convertFromMono8(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isWideMono(d)) {
        // The last argument is the number of bits a sample gains, for example 12 - 8 = 4 for
        // Mono12.
        Mono8ToMono16(c.source, c.output, GetChannelBitDepth(d) - 8);
        return;
    }
    if (isHighBitDepthRGB(d)) {
        // The lambda fills an 8-bit intermediate of the named format, which is then widened into
        // the output. The 3 is the number of samples per pixel; grey routes pass 1 and 4:2:2
        // routes pass 2, as a 4:2:2 pixel has one Y and one U or V.
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { Mono8ToRGB888Packed(c.source, i1); });
        return;
    }
    switch (d) {
    case ibpfRGBx888Packed:
        Mono8ToRGBx888Packed(c.source, c.output);
        return;
    case ibpfRGB888Packed:
    // One routine serves both orders because a grey pixel has equal red, green and blue, so
    // exchanging the outer bytes changes nothing.
    case ibpfBGR888Packed:
        Mono8ToRGB888Packed(c.source, c.output);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        Mono8ToRGBx888Planar(c.source, c.output);
        return;
    case ibpfYUV422Packed:
        Mono8ToYUV422Packed(c.source, c.output);
        return;
    case ibpfYUV422_UYVYPacked:
        Mono8ToYUV422Packed(c.source, c.output);
        // The primitive writes the YUV422Packed order, and the flip then rearranges the bytes
        // within the output itself, so no intermediate is needed.
        YUV422PackedFormatFlip(c.output, false);
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed: {
        // The scope is handed to installIntermediate and lasts to the end of this block. Keep uses
        // of i1 inside the block, and do not move the scope into a narrower one.
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfYUV422Packed, scope);
        Mono8ToYUV422Packed(c.source, i1);
        if (d == ibpfYUV422_UYVY_10Packed) {
            // The flip comes before the widening, while the samples are still single bytes like
            // those of the direct UYVY route above.
            YUV422PackedFormatFlip(i1, false);
        }
        widen(c, i1, 2);
        return;
    }
    case ibpfYUV422Planar:
        Mono8ToYUV422Planar(c.source, c.output);
        return;
    case ibpfYUV444Packed:
        Mono8ToYUV444Packed(c.source, c.output, kYUV444Order, m_regionSize.width, m_regionSize.height);
        return;
    case ibpfYUV444_UYVPacked:
        Mono8ToYUV444Packed(c.source, c.output, kUYVOrder, m_regionSize.width, m_regionSize.height);
        return;
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed: {
        // 8-bit samples in the first half of every row of a buffer of the destination format.
        widenThrough(c, d, 3, [&](CImageLayout2D& i1) {
            // The sample order is settled here at 8 bits, so the widening has nothing left to
            // rearrange and can be the same for both 10-bit formats.
            Mono8ToYUV444Packed(c.source, i1, d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder, m_regionSize.width,
                                m_regionSize.height);
        });
        return;
    }
    case ibpfYUV411_UYYVYY_Packed:
        Mono8ToYUV411_UYYVYY_Packed(c.source, c.output);
        return;
    case ibpfBGR101010Packed_V2:
        PackToBGR101010Packed_V2_FromMono8(c.source, c.output, m_regionSize.width, m_regionSize.height);
        return;
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 393, ibpfMono8, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 310, ibpfMono8, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, ibpfMono8, d);
    }
}

// Several routes first drop the fourth byte by way of RGB888Packed, so that the routines for
// 3-byte blue-first pixels can be reused. The direct routes are those where a routine reads 4-byte
// pixels itself.
void CFltFormatConvert::convertFromRGBx888Packed(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGB(d)) {
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { RGBx888PackedToRGB888Packed(c.source, i1); });
        return;
    }
    if (isWideMono(d)) {
        widenThrough(c, ibpfMono8, 1, [&](CImageLayout2D& i1) { RGBx888PackedToMono8(c.source, i1); });
        return;
    }
    if (isRGB8ToYUVDestination(d)) {
        // Through RGB888Packed (blue first) in I1.
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        RGBx888PackedToRGB888Packed(c.source, i1);
        // Slot 0 holds i1, which is still being read, so the first slot free for further
        // intermediates is 1. Passing 0 would let the 10-bit and 4:1:1 routes install their buffer
        // over their own input.
        convertRGB8ToYUV(c, i1, 1, true);
        return;
    }
    switch (d) {
    case ibpfMono8:
        RGBx888PackedToMono8(c.source, c.output);
        return;
    case ibpfBGR101010Packed_V2:
        // Reads the 4-byte pixels directly: the blue-first order covers offsets 0 to 2 and the
        // step of 4 skips the x byte, so no intermediate is needed.
        PackToBGR101010Packed_V2_FromRGB888(c.source, c.output, m_regionSize.width, m_regionSize.height, kFromBlueFirst,
                                            kRGBx888PixelBytes);
        return;
    case ibpfRGB888Packed:
        RGBx888PackedToRGB888Packed(c.source, c.output);
        return;
    case ibpfBGR888Packed:
        RGBx888PackedToRGB888Packed(c.source, c.output);
        // The one-argument form exchanges red and blue within the buffer it is given. It must
        // follow the line above, which puts the 3-byte pixels there.
        RGB888PackedToBGR888Packed(c.output);
        return;
    case ibpfRGBx888Planar:
        RGBx888PackedToRGBx888Planar(c.source, c.output);
        return;
    // Unlike the RGBx888Planar case, this goes through 3-byte pixels, so the x bytes of the source
    // are gone before the planes are written.
    case ibpfRGB888Planar: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        RGBx888PackedToRGB888Packed(c.source, i1);
        RGB888PackedToRGBx888Planar(i1, c.output);
        return;
    }
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 567, ibpfRGBx888Packed, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 439, ibpfRGBx888Packed, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, ibpfRGBx888Packed, d);
    }
}

// The source already has the 3-byte blue-first layout that the other RGB tables build as an
// intermediate, so most routes here read it directly.
void CFltFormatConvert::convertFromRGB888Packed(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGB(d)) {
        // The samples already stand in the order the 2-byte RGB formats take, so they are widened
        // straight from the source without an intermediate.
        widen(c, c.source, 3);
        return;
    }
    if (isWideMono(d)) {
        widenThrough(c, ibpfMono8, 1,
                     [&](CImageLayout2D& i1) { RGBPackedToMonoNoAlpha(c.source, i1, c.pDriver, kFromBlueFirst); });
        return;
    }
    if (isRGB8ToYUVDestination(d)) {
        // No intermediate is installed yet, hence slot 0. The source itself is handed over as the
        // working buffer, and for the 4:4:4 destinations convertRGB8ToYUV exchanges red and blue
        // in it, so do not count on the source bytes being unchanged afterwards.
        convertRGB8ToYUV(c, c.source, 0, true);
        return;
    }
    switch (d) {
    case ibpfMono8:
        RGBPackedToMonoNoAlpha(c.source, c.output, c.pDriver, kFromBlueFirst);
        return;
    case ibpfBGR101010Packed_V2:
        PackToBGR101010Packed_V2_FromRGB888(c.source, c.output, m_regionSize.width, m_regionSize.height, kFromBlueFirst,
                                            kRGB888PixelBytes);
        return;
    case ibpfRGBx888Packed:
        RGB888PackedToRGBx888Packed(c.source, c.output);
        return;
    case ibpfBGR888Packed:
        // Converted in place: the bytes are exchanged in the source buffer and c.output is not
        // written.
        RGB888PackedToBGR888Packed(c.source);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        RGB888PackedToRGBx888Planar(c.source, c.output);
        return;
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 691, ibpfRGB888Packed, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 602, ibpfRGB888Packed, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, ibpfRGB888Packed, d);
    }
}

// Mirrors the RGB888Packed table for red-first pixels. Where a routine takes an order table or has
// a BGR variant, the source is read as it stands; elsewhere red and blue are first exchanged in
// the source buffer.
void CFltFormatConvert::convertFromBGR888Packed(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGB(d)) {
        // The exchange must come before the widening. The RGB888Packed table widens blue-first
        // samples for these same destinations, so without it red and blue would end up in each
        // other's place. It changes the source buffer.
        RGB888PackedToBGR888Packed(c.source);
        widen(c, c.source, 3);
        return;
    }
    if (isWideMono(d)) {
        // Grey needs no exchange, because the red-first order table already tells the routine
        // which weight belongs to which byte.
        widenThrough(c, ibpfMono8, 1,
                     [&](CImageLayout2D& i1) { RGBPackedToMonoNoAlpha(c.source, i1, c.pDriver, kFromRedFirst); });
        return;
    }
    if (isRGB8ToYUVDestination(d)) {
        // With false for blue first, convertRGB8ToYUV picks the BGR primitives and skips its
        // in-place exchange.
        convertRGB8ToYUV(c, c.source, 0, false);
        return;
    }
    switch (d) {
    case ibpfMono8:
        RGBPackedToMonoNoAlpha(c.source, c.output, c.pDriver, kFromRedFirst);
        return;
    case ibpfBGR101010Packed_V2:
        PackToBGR101010Packed_V2_FromRGB888(c.source, c.output, m_regionSize.width, m_regionSize.height, kFromRedFirst,
                                            kRGB888PixelBytes);
        return;
    case ibpfRGBx888Packed:
        // The next routine expects blue-first pixels, so the source is reordered in place before
        // it is expanded to four bytes.
        RGB888PackedToBGR888Packed(c.source);
        RGB888PackedToRGBx888Packed(c.source, c.output);
        return;
    case ibpfRGB888Packed:
        // In place again: the result is left in the source buffer, as in the opposite conversion.
        RGB888PackedToBGR888Packed(c.source);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        BGR888PackedToRGBx888Planar(c.source, c.output);
        return;
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 813, ibpfBGR888Packed, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 726, ibpfBGR888Packed, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, ibpfBGR888Packed, d);
    }
}

// Serves both planar formats, mostly by interleaving the planes into a packed intermediate whose
// order suits the next routine. The order of the tests matters: YUV422Planar and the 4:4:4 formats
// also satisfy isRGB8ToYUVDestination, so their own branches must stay ahead of that one.
void CFltFormatConvert::convertFromRGBPlanar(const Conversion& c)
{
    const TImageBufferPixelFormat source = c.source.GetPixelFormat();
    const TImageBufferPixelFormat d = c.destination;
    if (isHighBitDepthRGB(d)) {
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { RGBx888PlanarToRGB888Packed(c.source, i1); });
        return;
    }
    if (d == ibpfMono8 || isWideMono(d)) {
        Scope scope1;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope1);
        RGBx888PlanarToRGB888Packed(c.source, i1);
        if (d == ibpfMono8) {
            RGBPackedToMonoNoAlpha(i1, c.output, c.pDriver, kFromBlueFirst);
            return;
        }
        // The wide grey route needs a second buffer in slot 1, since i1 in slot 0 is still the
        // input of the grey step. Both scopes stay open until the widening is done. For Mono8 the
        // grey went straight to the output above.
        Scope scope2;
        CImageLayout2D& i2 = installIntermediate(c, 1, ibpfMono8, scope2);
        RGBPackedToMonoNoAlpha(i1, i2, c.pDriver, kFromBlueFirst);
        widen(c, i2, 1);
        return;
    }
    if (d == ibpfYUV422Planar) {
        RGBx888PlanarToYUV422Planar(c.source, c.output);
        return;
    }
    // The planes are interleaved red first here, which is what the 4:4:4 primitive takes, so
    // convertRGB8ToYUV gets false and needs no exchange.
    if (d == ibpfYUV444Packed || d == ibpfYUV444_UYVPacked || d == ibpfYUV444_10Packed ||
        d == ibpfYUV444_UYV_10Packed) {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfBGR888Packed, scope);
        RGBx888PlanarToBGR888Packed(c.source, i1);
        convertRGB8ToYUV(c, i1, 1, false);
        return;
    }
    // What remains of the YUV destinations at this point is packed 4:2:2 in 8 and 10 bits and
    // packed 4:1:1. They share the blue-first intermediate with the 10-bit packed RGB format.
    if (isRGB8ToYUVDestination(d) || d == ibpfBGR101010Packed_V2) {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        RGBx888PlanarToRGB888Packed(c.source, i1);
        if (d == ibpfBGR101010Packed_V2) {
            PackToBGR101010Packed_V2_FromRGB888(i1, c.output, m_regionSize.width, m_regionSize.height, kFromBlueFirst,
                                                kRGB888PixelBytes);
        } else {
            convertRGB8ToYUV(c, i1, 1, true);
        }
        return;
    }
    switch (d) {
    case ibpfRGBx888Packed:
        if (source == ibpfRGBx888Planar) {
            RGBx888PlanarToRGBx888Packed(c.source, c.output);
        } else {
            // The x plane of I1 is not written, so the fourth bytes are what that buffer held.
            Scope scope;
            // The intermediate has the four-plane format because the packing routine below is the
            // one for RGBx888Planar, while an RGB888Planar source has three planes.
            CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGBx888Planar, scope);
            CopyPlanes(c.source, i1);
            RGBx888PlanarToRGBx888Packed(i1, c.output);
        }
        return;
    case ibpfRGB888Packed:
        RGBx888PlanarToRGB888Packed(c.source, c.output);
        return;
    case ibpfBGR888Packed:
        RGBx888PlanarToBGR888Packed(c.source, c.output);
        return;
    case ibpfRGB888Planar:
        // In place: the x plane of the input is ignored.
        return;
    case ibpfRGBx888Planar:
        CopyPlanes(c.source, c.output);
        return;
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 994, source, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 859, source, d);
    default:
        ThrowCannotConvert("DoExecute", kLineNoConversion, source, d);
    }
}

// Grey destinations use the Y plane alone, and colour destinations are computed from the three
// planes. The 12-bit packed grey pairs are made here and not in dispatch.
void CFltFormatConvert::convertFromYUV422Planar(const Conversion& c)
{
    const TImageBufferPixelFormat d = c.destination;
    // Planes 0, 1 and 2 hold Y, U and V. The second table given to YUV422PlanarToYUV444Packed sets
    // where those samples go in the packed pixel.
    constexpr int kYUVPlaneOrder[3] = {0, 1, 2};
    // Used for the RGB888Packed intermediate below: red is read from byte 2 and blue from byte 0.
    constexpr int kBGRToRedFirstOrder[3] = {2, 1, 0};
    if (isWideMono(d)) {
        // The Y plane is channel 0.
        Mono8ToMono16(c.source, c.output, GetChannelBitDepth(d) - 8);
        return;
    }
    if (isHighBitDepthRGB(d)) {
        widenThrough(c, ibpfRGB888Packed, 3, [&](CImageLayout2D& i1) { YUV422PlanarToRGB888Packed(c.source, i1); });
        return;
    }
    switch (d) {
    case ibpfMono8:
        // In place: the Y plane is the grey image.
        return;
    case ibpfRGBx888Packed:
        YUV422PlanarToRGBx888Packed(c);
        return;
    case ibpfRGB888Packed:
        YUV422PlanarToRGB888Packed(c.source, c.output);
        return;
    case ibpfBGR888Packed:
        YUV422PlanarToBGR888Packed(c.source, c.output);
        return;
    case ibpfRGBx888Planar:
    case ibpfRGB888Planar:
        YUV422PlanarToRGBx888Planar(c.source, c.output);
        return;
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        // The flag selects the byte order of the result, true for YUV422Packed and false for UYVY,
        // so no separate flip is needed.
        YUV422PlanarToYUV422Packed(c.source, c.output, d == ibpfYUV422Packed);
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        YUV422PlanarToYUV422Packed16(c.source, c.output, d == ibpfYUV422_10Packed);
        // The line above stores 8-bit values in 16-bit samples; this step then raises them to the
        // destination's depth within the output, by 10 - 8 = 2 bits. The row length is counted as
        // two samples per pixel.
        Mono16ToMono16(c.output, regionSamples(2), m_regionSize.height, GetChannelBitDepth(d) - 8, d);
        return;
    case ibpfYUV444Packed:
    case ibpfYUV444_UYVPacked:
        YUV422PlanarToYUV444Packed(c.source, c.output, kYUVPlaneOrder,
                                   d == ibpfYUV444Packed ? kYUV444Order : kUYVOrder);
        return;
    case ibpfYUV444_10Packed:
    case ibpfYUV444_UYV_10Packed: {
        // The intermediate is installed as YUV444_UYVPacked for both destinations. Its format
        // supplies a buffer of three bytes per pixel, while the actual sample order comes from the
        // table chosen in the lambda.
        widenThrough(c, ibpfYUV444_UYVPacked, 3, [&](CImageLayout2D& i1) {
            YUV422PlanarToYUV444Packed(c.source, i1, kYUVPlaneOrder,
                                       d == ibpfYUV444_10Packed ? kYUV444Order : kUYVOrder);
        });
        return;
    }
    case ibpfYUV411_UYYVYY_Packed:
        YUV422PlanarToYUV411_UYYVYY_Packed(c.source, c.output);
        return;
    case ibpfBGR101010Packed_V2: {
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfRGB888Packed, scope);
        YUV422PlanarToRGB888Packed(c.source, i1);
        PackToBGR101010Packed_V2_FromRGB888(i1, c.output, m_regionSize.width, m_regionSize.height, kBGRToRedFirstOrder,
                                            3);
        return;
    }
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2: {
        // The Y plane, channel 0, is the grey image; the source keeps its format.
        Scope scope;
        CImageLayout2D& i1 = installIntermediate(c, 0, ibpfMono12, scope);
        // The 4 is the gain from 8 to 12 bits. The packers take 2-byte samples, so the Y plane has
        // to be widened into a Mono12 buffer first. Width and height are passed explicitly.
        Mono8ToMono16(c.source, i1, m_regionSize.width, m_regionSize.height, 4);
        if (d == ibpfMono12Packed_V1) {
            PackToMono12Packed_V1(i1, c.output, m_regionSize.width, m_regionSize.height);
        } else {
            PackToMono12Packed_V2(i1, c.output, m_regionSize.width, m_regionSize.height);
        }
        return;
    }
    case ibpfYUV444Planar:
        ThrowCannotConvert("DoExecute", 1143, ibpfYUV422Planar, d);
    case ibpfMono32:
        ThrowCannotConvert("DoExecute", 1058, ibpfYUV422Planar, d);
    default:
        // A destination without a case above returns here with nothing written, where the other
        // tables refuse it. The check at the start of dispatch keeps unregistered values away, but
        // a newly registered format needs a case of its own.
        return;
    }
}

// Shared last stage of the 8-bit RGB sources. The caller must have tested the destination with
// isRGB8ToYUVDestination, pass 3-byte pixels in from, and give as firstFree a slot that from does
// not occupy. The flag must match the real byte order of from, whose contents may be reordered.
void CFltFormatConvert::convertRGB8ToYUV(const Conversion& c, CImageLayout2D& from, size_t firstFree, bool isBlueFirst)
{
    const TImageBufferPixelFormat d = c.destination;
    // The 4:2:2 primitives come in both orders.
    const auto toYUV422Packed = [&](CImageLayout2D& to) {
        if (isBlueFirst) {
            RGB888PackedToYUV422Packed(from, to);
        } else {
            BGR888PackedToYUV422Packed(from, to);
        }
    };
    switch (d) {
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        toYUV422Packed(c.output);
        if (d == ibpfYUV422_UYVYPacked) {
            YUV422PackedFormatFlip(c.output, false);
        }
        return;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
    case ibpfYUV411_UYYVYY_Packed: {
        Scope scope;
        CImageLayout2D& packed = installIntermediate(c, firstFree, ibpfYUV422Packed, scope);
        toYUV422Packed(packed);
        // 4:1:1 is made from packed 4:2:2 and stays at 8 bits, so it returns before the flip and
        // the widening that serve the 10-bit formats.
        if (d == ibpfYUV411_UYYVYY_Packed) {
            YUV422PackedToYUV411_UYYVYY_Packed(packed, c.output, true);
            return;
        }
        if (d == ibpfYUV422_UYVY_10Packed) {
            YUV422PackedFormatFlip(packed, false);
        }
        widen(c, packed, 2);
        return;
    }
    case ibpfYUV422Planar:
        if (isBlueFirst) {
            RGB888PackedToYUV422Planar(from, c.output);
        } else {
            BGR888PackedToYUV422Planar(from, c.output);
        }
        return;
    // Reached by the four packed 4:4:4 formats, which are handled below the switch.
    default:
        break;
    }
    // YUV 4:4:4: red first, then the 4:4:4 primitive.
    if (isBlueFirst) {
        // The exchange is done in from itself. When the caller passed its source layout, as the
        // RGB888Packed table does, the source buffer is changed; otherwise it is an intermediate.
        RGB888PackedToBGR888Packed(from);
    }
    if (d == ibpfYUV444Packed || d == ibpfYUV444_UYVPacked) {
        BGR888PackedToYUV444Packed(from, c.output);
        if (d == ibpfYUV444_UYVPacked) {
            // The primitive writes Y, U, V, and the first two samples are then exchanged within
            // the output.
            swapYUVToUYV(c.output);
        }
        return;
    }
    // 10-bit YUV 4:4:4: 8-bit Y, U, V bytes in a buffer of their own, widened. Planar sources install it as
    // YUV444_UYVPacked, the packed ones as YUV444Packed: the same bytes.
    Scope scope;
    const TImageBufferPixelFormat packedFormat =
        IsPlanarFormat(c.source.GetPixelFormat()) ? ibpfYUV444_UYVPacked : ibpfYUV444Packed;
    CImageLayout2D& packed = installIntermediate(c, firstFree, packedFormat, scope);
    BGR888PackedToYUV444Packed(from, packed);
    // The test is on the destination and not on packedFormat: the primitive leaves Y, U, V bytes
    // even in a buffer installed as YUV444_UYVPacked. It has to precede the widening, since
    // swapYUVToUYV is applied to 8-bit pixels here as in the branch above.
    if (d == ibpfYUV444_UYV_10Packed) {
        swapYUVToUYV(packed);
    }
    widen(c, packed, 3);
}

} // namespace zv
