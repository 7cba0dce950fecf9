#pragma once

#include "driverframework/CFltBase.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/mono12PackedPixels.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class BufferInstallationScope;
class CDriver;
class CProcHead;

// Converts one image of any of the 27 registered pixel formats into the destination format, in place where the
// conversion only reorders or relabels (NeedsOutputBuffer false), otherwise into the current output layout. In place
// the input keeps its line pitches and channel offsets; an input whose rows are too narrow for the destination's is
// converted into the current output layout instead. Rows may start at any byte: a source or output whose 2- or
// 4-byte samples do not start aligned is converted in an aligned copy.
//
// Memory orders the routines rely on: RGB888Packed is blue, green, red per pixel, BGR888Packed red, green, blue,
// RGBx888Packed blue, green, red and a fourth byte; planar RGB holds red, green and blue in planes 0, 1, 2 (and the
// x plane 3 of RGBx888Planar), every plane stepped with the line pitch of channel 0.
//
// The routines work over the region size (the last converted input's width and height) unless they take a size;
// a layout without buffer has no data, so the primitives report their null-pointer status (-8). Failures raise
// EImageProcessing (-4002) with the routine's name as source: "(<primitive>)" as information together with the
// primitive's status as code, or a text of their own. Used by one thread at a time, the one running the request.
class CFltFormatConvert : public CFltBase
{
public:
    // Width and height in pixels.
    struct RegionSize
    {
        int32_t width = 0;
        int32_t height = 0;
    };

    // pIntermediateLayouts: the owning stage's list, shared by the filters of all its requests and not owned; its
    // entries 0 and 1 receive the temporary buffers of multi-step conversions. Null or shorter for a stage that
    // runs none: such a conversion then fails.
    explicit CFltFormatConvert(std::vector<CImageLayout2D*>* pIntermediateLayouts);
    ~CFltFormatConvert() override;

    // NeedsOutputBuffer for the prepared input format.
    bool RequiresOutputBuffer() const override { return NeedsOutputBuffer(m_preparedInputFormat); }
    // Whether converting source into the destination needs a buffer of its own; false while inactive.
    bool NeedsOutputBuffer(TImageBufferPixelFormat source) const;

    // The format the previous stage will deliver, stored by the owning stage when it prepares a request; ibpfAuto
    // until then.
    void SetPreparedInputFormat(TImageBufferPixelFormat format) { m_preparedInputFormat = format; }
    TImageBufferPixelFormat GetPreparedInputFormat() const { return m_preparedInputFormat; }

    const RegionSize& GetRegionSize() const { return m_regionSize; }
    // For routines called on their own; DoExecute sets it from every input. Negative values throw
    // EImageProcessing and change nothing.
    void SetRegionSize(int32_t width, int32_t height);

    // Throws EImageProcessing from functionName with "Cannot convert '<source>' to '<destination>' in line <line>".
    [[noreturn]] static void ThrowCannotConvert(const char* functionName, int line, TImageBufferPixelFormat source,
                                                TImageBufferPixelFormat destination);

    // Grows the neutral chroma buffer to at least size bytes (content undefined when it grows). With fill, makes
    // the first min(channel-0 line pitch x height of layout, capacity) bytes hold 128: only bytes not known to hold
    // 128 are written. Throws EImageProcessing for a size beyond 0x7FFFFFFF bytes.
    void PrepareUVMonoBuffer(uint64_t size, bool fill, const CImageLayout2D& layout);
    // For a routine that writes other data into the buffer: no byte counts as 128 any more.
    void InvalidateNeutralChroma() { m_neutralChromaFilledBytes = 0; }
    uint8_t* GetNeutralChromaBuffer() const { return m_pNeutralChroma.get(); }
    uint32_t GetNeutralChromaCapacity() const { return m_neutralChromaCapacity; }
    // Bytes from the start of the buffer known to hold 128.
    uint32_t GetNeutralChromaFilledBytes() const { return m_neutralChromaFilledBytes; }

    // ---- 8-bit RGB reorderings (CFltFormatConvertRGB8.cpp) ----
    // Bytes 0, 1, 2 of every pixel to planes 0, 1, 2.
    void BGR888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Bytes 0, 1, 2 to planes 2, 1, 0.
    void RGB888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Bytes 0, 1, 2, 3 to planes 2, 1, 0, 3; the destination must hold four planes.
    void RGBx888PackedToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Planes 2, 1, 0 to bytes 0, 1, 2.
    void RGBx888PlanarToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Planes 0, 1, 2 to bytes 0, 1, 2.
    void RGBx888PlanarToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Planes 2, 1, 0, 3 to bytes 0, 1, 2, 3; the source must hold four planes.
    void RGBx888PlanarToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Bytes 0, 1, 2 kept, byte 3 dropped.
    void RGBx888PackedToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Bytes 0, 1, 2 copied; byte 3 of every destination pixel keeps what the buffer held.
    void RGB888PackedToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Exchanges bytes 0 and 2 of every 3-byte pixel in place, in stripes of rows in parallel; its own inverse. The
    // caller relabels the layout.
    void RGB888PackedToBGR888Packed(CImageLayout2D& layout);
    // Copies source width bytes of every row of every plane of the source to the same plane of the destination,
    // each layout with its own pitches and offsets; planes the source lacks stay untouched. Throws for a missing
    // buffer.
    void CopyPlanes(const CImageLayout2D& source, CImageLayout2D& destination);

    // ---- Conversions from 8-bit mono (CFltFormatConvertMono8.cpp) ----
    // Widens width x height 8-bit samples (channel 0 of both layouts) to 16 bits and shifts them left. A shift
    // outside 0 ... 8 leaves the widened samples unshifted and throws with code -1.
    void Mono8ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width, int32_t height,
                       int32_t shift);
    // Over the region size.
    void Mono8ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t shift);
    // The grey value in all four bytes.
    void Mono8ToRGBx888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // The grey value in all three bytes.
    void Mono8ToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // The grey plane into every plane of the destination (four for RGBx888Planar).
    void Mono8ToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Y0, 128, Y1, 128 per pixel pair, the chroma from the neutral chroma buffer.
    void Mono8ToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // The grey plane into plane 0, 128 into planes 1 and 2 over (region width / 2, region height).
    void Mono8ToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // The grey value at byte order[0] of every 3-byte pixel, 128 at order[1] and order[2], over width x height.
    void Mono8ToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination, const int order[3],
                             int32_t width, int32_t height);
    // U, Y0, Y1, V, Y2, Y3 groups with U = V = 128. Grey bytes whose place lies beyond the row's (3 x width) / 2
    // bytes (the incomplete last group of a width not a multiple of 4) are dropped.
    void Mono8ToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination);

    // ---- 8-bit RGB to grey, YUV and packed 10-bit RGB; colour-space conversion (CFltFormatConvertRGB8Colour.cpp,
    // CFltFormatConvertColourSpace.cpp) ----
    // The primitives take red, green, blue: the BGR888Packed routines pass their source as it is, the
    // RGB888Packed and RGBx888Packed ones first exchange bytes 0 and 2 of the source in place and leave it so.
    // Grey and Y are truncated; 4:2:2 packed output uses the U factor 0.247, planar output 0.246.
    // Y, U, V per pixel.
    void BGR888PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Y0, U, Y1, V per pixel pair.
    void BGR888PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Planes 0, 1, 2 of the destination (Y full, U and V half width), each with its own line pitch.
    void BGR888PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    void RGB888PackedToYUV422Packed(CImageLayout2D& source, CImageLayout2D& destination);
    void RGB888PackedToYUV422Planar(CImageLayout2D& source, CImageLayout2D& destination);
    // Source planes 0, 1, 2 (red, green, blue) stepped with the line pitch of plane 0.
    void RGBx888PlanarToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Grey of three-channel packed RGB with 8 or 16 bits per channel; order brings the samples into red, green,
    // blue ({2, 1, 0} for blue-first memory, {0, 1, 2} for red-first). 8 bits: the source is reordered in place and
    // stays so. 16 bits: the reordered copy goes into intermediate 1, which needs pDriver.
    void RGBPackedToMonoNoAlpha(CImageLayout2D& source, CImageLayout2D& destination, CDriver* pDriver,
                                const int order[3]);
    // Byte 3 ignored.
    void RGBx888PackedToMono8(CImageLayout2D& source, CImageLayout2D& destination);
    // Word of pixel x = p[order[0]] << 2 | p[order[1]] << 12 | p[order[2]] << 22, p the source pixel, pixelStride
    // bytes apart; red lands in bits 0 ... 9 when order[0] names it.
    void PackToBGR101010Packed_V2_FromRGB888(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                             int32_t height, const int order[3], int32_t pixelStride);
    // The grey byte in all three fields.
    void PackToBGR101010Packed_V2_FromMono8(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                            int32_t height);
    // Groups of four pixels to U, Y0, Y1, V, Y2, Y3; the chroma of the second pair is dropped. isYUYVSource: source
    // bytes Y, U, Y, V, else U, Y, V, Y. Width below 2 throws with code -2112; the pixels of an incomplete last group
    // are not written.
    void YUV422PackedToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination,
                                            bool isYUYVSource);
    // Exchanges luma and chroma of every pair in place (8 bits: over region width / 2 pairs, 10 to 16 bits: every
    // 32-bit word of the layout's rows); other depths change nothing. With relabel, YUV422Packed and
    // YUV422_UYVYPacked (and their 10-bit forms) swap names.
    void YUV422PackedFormatFlip(CImageLayout2D& layout, bool relabel);

    // Per-pixel conversions in double precision, truncated toward zero and limited to 0 ... maximum.
    // Y = fma(0.114, b, fma(0.299, r, 0.587 g)); U = trunc((b - Y) 0.492) + offset; V = trunc((r - Y) 0.877) + offset.
    static void RGBToYUVPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t* pY, uint8_t* pU, uint8_t* pV, uint8_t offset,
                              uint8_t maximum);
    static void RGBToYUVPixel(uint16_t r, uint16_t g, uint16_t b, uint16_t* pY, uint16_t* pU, uint16_t* pV,
                              uint16_t offset, uint16_t maximum);
    // R = Y + 1.14 V', G = (Y - 0.394 U') - 0.581 V', B = Y + 2.032 U' with U' = u - offset, V' = v - offset.
    static void YUVToRGBPixel(uint8_t y, uint8_t u, uint8_t v, uint8_t* pR, uint8_t* pG, uint8_t* pB, uint8_t offset,
                              uint8_t maximum);
    static void YUVToRGBPixel(uint16_t y, uint16_t u, uint16_t v, uint16_t* pR, uint16_t* pG, uint16_t* pB,
                              uint16_t offset, uint16_t maximum);
    template <typename T> using PixelFunction = void (*)(T, T, T, T*, T*, T*, T, T);
    // Calls pixel for every pixel of the source (width x height, rows in parallel) with the samples at
    // sourceIndices and the destination samples at destinationIndices; strides in samples from pixel to pixel.
    // Offset 2^(bits - 1), maximum 2^bits - 1 from the channel bit depth of the source's channel 0. Samples no
    // index names stay untouched. An impossible bit depth throws std::invalid_argument before anything is written;
    // a missing buffer, an index outside its stride or a destination smaller than the source throws
    // EImageProcessing.
    // Instances for uint8_t and uint16_t; the sample type is named: ColorSpaceConversionPacked<uint8_t>(...).
    template <typename T>
    void ColorSpaceConversionPacked(const CImageLayout2D& source, CImageLayout2D& destination,
                                    const int sourceIndices[3], const int destinationIndices[3], int sourceStride,
                                    int destinationStride, PixelFunction<T> pixel);
    // 16-bit RGB in blue, green, red memory (3 samples a pixel) to YUV 4:4:4 with RGBToYUVPixel: U, Y, V samples
    // (YUV444_UYV_10Packed) with isUYVDestination, else Y, U, V (YUV444_10Packed).
    void ColorSpaceConversionPacked(const CImageLayout2D& source, CImageLayout2D& destination, bool isUYVDestination);

    // ---- Bit depths of 16- and 32-bit mono, grey spreads (CFltFormatConvertDepth.cpp) ----
    // Sample counts are per line (pixel width x samples per pixel for multi-sample images). Sizes that do not fit
    // the layouts throw EImageProcessing and change nothing.
    //
    // Shifts width x height 16-bit samples in place, left for 1 ... 8, right for -8 ... -1 (bits shifted out are
    // lost, nothing saturates), then sets the layout's format field to newFormat; 0 only sets the format. A shift
    // outside -8 ... 8 throws with code -1 and changes nothing.
    static void Mono16ToMono16(CImageLayout2D& layout, int32_t width, int32_t height, int32_t shift,
                               TImageBufferPixelFormat newFormat);
    // Shifts the 16-bit source right in place by shift (0 ... 8, anything else throws with code -1), then writes
    // the low 8 bits of every sample into the destination. The source stays shifted.
    static void Mono16ToMono8(CImageLayout2D& source, CImageLayout2D& destination, int32_t width, int32_t height,
                              int32_t shift);
    // The low 16 bits of every 32-bit sample shifted right logically by shift (0 ... 31); a negative shift throws
    // with code -1. Needs no filter: the pixel correction filters call it.
    static void Mono32ToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                               int32_t height, int32_t shift);
    // Copies width 32-bit samples of every row.
    static void Mono32ToMono32(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                               int32_t height);
    // Every 16-bit sample m becomes the 3-sample pixel (m, m, m), over the region size.
    void Mono16ToRGB16Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // 16-bit 4:2:2 pairs over the source's size: (m, c) per pixel with yuyv, (c, m) without, c = 2^(bits - 1) for
    // the source's channel bit depth.
    static void MonoToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool yuyv);
    // The 16-bit sample at position order[0] of every 3-sample pixel, 128 << (bits - 8) at order[1] and order[2].
    static void Mono16ToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination, const int order[3],
                                     int32_t width, int32_t height);

    // ---- Packed 10-bit RGB and 12-bit packed mono (CFltFormatConvertPacked.cpp) ----
    // order: the sample positions of the unpacked pixel that hold bits 0 ... 9, 10 ... 19 and 20 ... 29 of a word;
    // {2, 1, 0} for the B G R order of RGB101010Packed, {0, 1, 2} for R G B.
    //
    // Every 32-bit word to three 16-bit samples of 10 bits.
    static void UnpackBGR101010Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                         int32_t height, const int order[3]);
    // Every 32-bit word to three bytes, the top 8 bits of each field.
    static void UnpackBGR101010Packed_V2_ToRGB888(const CImageLayout2D& source, CImageLayout2D& destination,
                                                  int32_t width, int32_t height, const int order[3]);
    // Three 16-bit samples to a word, the source advancing by sourceStride samples per pixel (above every order
    // entry; {0, 0, 0} with stride 1 puts one sample into all fields). Only the third sample is masked to 10 bits:
    // a wider first or second sample reaches into the next field.
    static void PackToBGR101010Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                         int32_t height, const int order[3], int32_t sourceStride);
    // The low 12 bits of width x height 16-bit samples into the continuous stream of the destination, pixel x of
    // row r at index r x (source layout width) + x. A row pair that shares a byte is written by one thread.
    static void Mono12ToMono12Packed(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                     int32_t height, Mono12PackedSampleWriter setter);
    // Mono12ToMono12Packed with SetMono12PackedV1Sample resp. V2, then the destination's format field becomes
    // ibpfMono12Packed_V1 resp. _V2.
    static void PackToMono12Packed_V1(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height);
    static void PackToMono12Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height);

    // ---- 2-byte mono, 12-bit packed mono and 2-byte RGB sources (CFltFormatConvert2Byte.cpp) ----
    // The handlers convert source into the destination format, writing the current output layout, or source in
    // place where only the depth changes; depths change by shifts of the channel bit depth difference. They work
    // over the region size; intermediates as DoExecute installs them. YUV444Planar and Mono32 are refused.
    using Mono12Packer = void (*)(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                  int32_t height);
    using Mono12Unpacker = void (*)(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                    int32_t height);
    void Handle2ByteMonoConversions(CDriver* pDriver, CImageLayout2D& source);
    void HandleMono12PackedConversions(CDriver* pDriver, CImageLayout2D& source, TImageBufferPixelFormat sourceFormat,
                                       Mono12Unpacker unpacker);
    void Handle2ByteRGBConversions(CDriver* pDriver, CImageLayout2D& source);
    // The stream of ibpfMono12Packed_V1 resp. _V2 (pixel x of row r at index r x source width + x) to width x height
    // 16-bit samples; the destination's format becomes ibpfMono12. A stream shorter than its pixels throws.
    static void UnpackMono12Packed_V1(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height);
    static void UnpackMono12Packed_V2(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width,
                                      int32_t height);
    // 8-bit sources to 12-bit packed grey: the grey widened by 4 bits into an ibpfMono12 intermediate, then packed.
    void Mono8ToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer);
    void RGBx888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer);
    void RGB888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer);
    void BGR888PackedToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer);
    void RGBx888PlanarToMono12Packed(CDriver* pDriver, CImageLayout2D& source, Mono12Packer packer);
    // ---- YUV sources (CFltFormatConvertYUV422.cpp, CFltFormatConvertYUV411.cpp, CFltFormatConvertYUV10.cpp,
    // CFltFormatConvertYUV444.cpp) ----
    // Pair orders: YUYV is Y0 U Y1 V, UYVY is U Y0 V Y1. Order arrays give the byte of Y, U and V in a 4:4:4 pixel.
    // A Y0 U Y1 V source to B G R, resp. R G B, pixels; an odd width leaves the last pixel of every row unwritten.
    void YUV422PackedToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    void YUV422PackedToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // The Y samples of a Y0 U Y1 V source: 16-bit samples unshifted at channel bit depths 10 to 16; at 8 bits
    // through the neutral chroma buffer as scratch, after which no byte of it counts as 128; other depths write
    // nothing.
    void YUV422PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination);
    // Both pixels of a pair take its U and V; the unpaired last pixel of an odd width takes its own Y and U and the
    // V of the pair before it. A width below 2 throws with code -2112.
    void YUV422PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV,
                                    const int order[3]);
    // YUYV or UYVY by the source's format (others write nothing) into Y, U, V planes; the unpaired last pixel of an
    // odd width gives its Y only, the chroma planes having no entry for it.
    void YUV422PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    void YUV422PlanarToRGB888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    void YUV422PlanarToBGR888Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // Into planes 0, 1, 2 (R, G, B) of the destination, stepped with its channel-0 pitch; a fourth plane stays.
    void YUV422PlanarToRGBx888Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    // Planar to packed 4:2:2 with 8-bit samples, resp. the 8-bit values zero-extended into 16-bit samples (16). The
    // unpaired last pixel of an odd width, which has no chroma entry, takes the U of the pair before it (128 at
    // width 1).
    void YUV422PlanarToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV);
    void YUV422PlanarToYUV422Packed16(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV);
    // planeOrder: the source channels of Y, U, V. The unpaired last pixel of an odd width takes the chroma of the
    // pair before it (128 at width 1).
    void YUV422PlanarToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination, const int planeOrder[3],
                                    const int order[3]);
    // 4:1:1 rows hold (3 x width) / 2 bytes; their short last group (width not a multiple of 4) lacks bytes: a
    // reader gives a pixel without a V byte 128 and a pixel without a Y byte the Y of the pixel before it (0 at
    // width 1); a writer fills what the row holds. Every group takes the chroma of its first pixel (pair).
    void YUV411_UYYVYY_PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination);
    // A width below 4 throws with code -2112.
    void YUV411PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV);
    // A width below 4 throws with code -2112.
    void YUV411PackedToYUV444Packed(const CImageLayout2D& source, CImageLayout2D& destination, const int order[3]);
    void YUV411_UYYVYY_PackedToYUV422Planar(const CImageLayout2D& source, CImageLayout2D& destination);
    void YUV422PlanarToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination);
    // isYUV: Y U V source pixels, else U Y V.
    void YUV444PackedToYUV411_UYYVYY_Packed(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUV);
    // 10-bit 4:2:2 (16-bit samples of any channel bit depth 1 ... 16) to 16-bit B G R of the same depth; each
    // chroma term is truncated before Y is added, results limited to 0 ... 2^bits - 1. The unpaired last pixel of an
    // odd width takes its own Y and U and the V of the pair before it; a width below 2 writes nothing. A bit depth
    // of 0 or above 17 throws std::invalid_argument.
    void YUV422PackedToRGBPacked(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV);
    // YUV422PackedToYUV444Packed on 16-bit samples, values unchanged.
    void YUV422PackedToYUV444Packed16(const CImageLayout2D& source, CImageLayout2D& destination, bool isYUYV,
                                      const int order[3]);
    // Sample 3x + yPosition of every pixel x, in 8-bit resp. 16-bit samples (16).
    void YUV444PackedToMono(const CImageLayout2D& source, CImageLayout2D& destination, int yPosition);
    void YUV444PackedToMono16(const CImageLayout2D& source, CImageLayout2D& destination, int yPosition);
    // pairOrder: the positions of Y0, U, Y1, V in a 4-sample pair. U and V of a pair are the rounded-down means of
    // its two pixels'; the unpaired last pixel of an odd width gives its Y and U, its V position stays.
    void YUV444PackedToYUV422Packed(const CImageLayout2D& source, CImageLayout2D& destination, const int order[3],
                                    const int pairOrder[4]);
    void YUV444PackedToYUV422Packed16(const CImageLayout2D& source, CImageLayout2D& destination, const int order[3],
                                      const int pairOrder[4]);

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    // One conversion of DoExecute: the input S, the current output O and the destination d.
    struct Conversion
    {
        CDriver* pDriver;
        CImageLayout2D& source;
        CImageLayout2D& output;
        TImageBufferPixelFormat destination;
    };
    using Scope = std::optional<BufferInstallationScope>;

    // Steps 2 to 8 of a conversion: the region, the output buffer, the routines, relabelling and attributes.
    CImageLayout2D* convert(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D& input);
    // Runs the routines for (source format, destination); the tables are in CFltFormatConvertDispatch.cpp.
    void dispatch(const Conversion& c);
    void convertFromMono8(const Conversion& c);
    void convertFromRGBx888Packed(const Conversion& c);
    void convertFromRGB888Packed(const Conversion& c);
    void convertFromBGR888Packed(const Conversion& c);
    void convertFromRGBPlanar(const Conversion& c);
    void convertFromYUV422Planar(const Conversion& c);

    // ---- 8-bit RGB to grey and YUV (CFltFormatConvertRGB8Colour.cpp, CFltFormatConvertDispatch.cpp) ----
    // Y, U, V bytes of every pixel of the region to U, Y, V in place; failures reported from DoExecute.
    void swapYUVToUYV(CImageLayout2D& layout);
    // The YUV destinations of 8-bit RGB held in from (the input or I1), blue first or red first; steps that need
    // a buffer of their own take the intermediates from firstFree on. Blue-first input is left red first.
    void convertRGB8ToYUV(const Conversion& c, CImageLayout2D& from, size_t firstFree, bool isBlueFirst);

    // ---- Sources of CFltFormatConvertDepthDispatch.cpp ----
    void convertFromBGR101010Packed_V2(const Conversion& c);
    // The handlers and packers of CFltFormatConvert2Byte.cpp on a conversion; source is c.source or an
    // intermediate.
    void handle2ByteMono(const Conversion& c, CImageLayout2D& source);
    void handleMono12Packed(const Conversion& c, Mono12Unpacker unpacker);
    void handle2ByteRGB(const Conversion& c, CImageLayout2D& source);
    // kind: the source format of the routine (RGBx888Planar for both planar formats).
    void toMono12Packed(const Conversion& c, TImageBufferPixelFormat kind, Mono12Packer packer);
    // The current output layout and the destination around source, for the public entries.
    Conversion conversionOf(CDriver* pDriver, CImageLayout2D& source);

    // ---- YUV sources (CFltFormatConvertYUV422.cpp, CFltFormatConvertYUV411.cpp, CFltFormatConvertYUV10.cpp,
    // CFltFormatConvertYUV444.cpp, CFltFormatConvertYUVDispatch.cpp) ----
    // A Y0 U Y1 V source; U Y0 V Y1 only for the destinations that read that order themselves.
    void HandleYUV422PackedConversions(const Conversion& c);
    void HandleYUV411_UYYVYYPackedConversions(const Conversion& c);
    void convertFromYUV422_UYVYPacked(const Conversion& c);
    // Through an RGBx888Packed buffer in I1; the destination's fourth byte stays.
    void YUV422PlanarToRGBx888Packed(const Conversion& c);
    // O as Mono12 packed: writeMono8 fills I1 (Mono8) with the grey image, I2 gets it as Mono12.
    void toMono12Packed(const Conversion& c, const std::function<void(CImageLayout2D&)>& writeMono8);
    // YUV422PackedFormatFlip without relabelling; nothing for an 8-bit layout narrower than a pair.
    void flipPairs(CImageLayout2D& layout);
    // The source's own order for the packed YUV destinations, Y0 U Y1 V for all others.
    void HandleYUV422_10PackedConversions(const Conversion& c);
    void convertFromYUV422_UYVY_10Packed(const Conversion& c);
    // order: the component order of the source.
    void HandleYUV444PackedConversions(const Conversion& c, const int order[3]);
    void HandleYUV444_10PackedConversions(const Conversion& c, const int order[3]);
    // 8-bit 4:4:4 through ippiYUVToRGB_8u_C3R: the source first reordered to Y U V in place (it stays so), the result
    // R G B, or B G R with isBlueFirst.
    void yuv444ToRGB(CImageLayout2D& source, CImageLayout2D& destination, const int order[3], bool isBlueFirst);
    // Exchanges samples 0 and 1 of every 16-bit 3-sample pixel from source into destination.
    void swap16(const CImageLayout2D& source, CImageLayout2D& destination);

    // Installs a temporary buffer of format and the input's size into intermediate index (0: I1, 1: I2) for the
    // lifetime of scope; throws EImageProcessing when the stage gave no such layout or no driver is known.
    CImageLayout2D& installIntermediate(const Conversion& c, size_t index, TImageBufferPixelFormat format,
                                        Scope& scope);
    // Widens the 8-bit samples of from into O: samplesPerPixel x region width samples per line, shifted by the
    // destination's channel bit depth - 8.
    void widen(const Conversion& c, const CImageLayout2D& from, int32_t samplesPerPixel);
    // write fills I1, installed as format, with samplesPerPixel 8-bit samples a pixel; they are widened into O.
    void widenThrough(const Conversion& c, TImageBufferPixelFormat format, int32_t samplesPerPixel,
                      const std::function<void(CImageLayout2D&)>& write);
    // Region width x factor, checked.
    int32_t regionSamples(int32_t factor) const;
    // A copy of image in aligned copy index (0 for the source, 1 for the output), with the default line pitches
    // and channel offsets of its format: every row starts aligned for the typed loads of the routines and primitives.
    CImageLayout2D& alignedCopyOf(size_t index, const CImageLayout2D& image);

    TImageBufferPixelFormat m_preparedInputFormat = ibpfAuto;
    std::vector<CImageLayout2D*>* m_pIntermediateLayouts;
    RegionSize m_regionSize;
    // Neutral chroma (128) of grey to YUV 4:2:2 conversions, also scratch of other routines.
    std::unique_ptr<uint8_t[]> m_pNeutralChroma;
    uint32_t m_neutralChromaCapacity = 0;
    // Bytes from the start known to hold 128, at most the capacity.
    uint32_t m_neutralChromaFilledBytes = 0;
    // Copies of a source or an output whose rows do not start aligned for their 2- or 4-byte samples; they keep
    // their memory from one conversion to the next.
    std::unique_ptr<CImageLayout2D> m_pAlignedCopies[2];
};

} // namespace zv
