// GCC 12 at -O3 reports a false -Warray-bounds inside the vector inserts of small byte lists; the pragma has to
// precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "driverframework/CFltFormatConvert.h"

#include "base/Exceptions.h"
#include "driverframework/mono12PackedPixels.h"
#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {
using Samples = std::vector<uint16_t>;

// Inputs of 16-bit samples or packed streams, converted through DoExecute; every conversion is checked to leave
// both intermediates unlocked.
class FormatConvert2ByteTest : public FormatConvertTest
{
protected:
    // Every row of the input starts with samples; the width is samples.size() / samplesPerPixel.
    template <typename T>
    void makeInput(TImageBufferPixelFormat format, const std::vector<T>& samples, uint32_t samplesPerPixel = 1,
                   uint32_t height = 2)
    {
        makeRows(m_input, format, samples, height, samplesPerPixel);
    }
    // The image bytes of converting the input to destination; the output is released afterwards.
    Bytes convertToBytes(TImageBufferPixelFormat destination, CImageLayout2D& input)
    {
        CImageLayout2D* const pOutput = convert(destination, input);
        EXPECT_EQ(pOutput->GetPixelFormat(), destination);
        Bytes bytes(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
        pOutput->ReleaseBuffer();
        expectIntermediatesUnlocked();
        return bytes;
    }
    void expectIntermediatesUnlocked()
    {
        for (const CImageLayout2D* pLayout : m_intermediates) {
            if (pLayout->GetBuffer() != nullptr) {
                EXPECT_EQ(pLayout->GetBuffer()->GetLockCount(), 0);
            }
        }
    }
    std::string refusalOf(TImageBufferPixelFormat destination)
    {
        try {
            convert(destination, m_input);
        } catch (const EImageProcessing& e) {
            expectIntermediatesUnlocked();
            return e.getErrorString();
        }
        return {};
    }
    static std::string cannotConvert(const char* handler, const char* source, const char* destination, int line)
    {
        return std::string("'") + handler + "' raised an internal exception (additional information: Cannot convert '" +
               source + "' to '" + destination + "' in line " + std::to_string(line) + ")";
    }
    static Samples samplesOf(const Bytes& bytes, size_t first, size_t count)
    {
        Samples samples(count);
        std::memcpy(samples.data(), bytes.data() + 2 * first, 2 * count);
        return samples;
    }
};

// ---- 2-byte mono ----

TEST_F(FormatConvert2ByteTest, MonoDepthChangesShiftTheInputInPlace)
{
    makeInput(ibpfMono12, Samples{4095, 1, 100});
    CImageLayout2D* const pOutput = convert(ibpfMono16, m_input);
    EXPECT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfMono16);
    EXPECT_EQ(rowSamples(m_input, 1, 3), (Samples{65520, 16, 1600}));
    EXPECT_EQ(m_intermediate1.GetBuffer(), nullptr);
    EXPECT_EQ(m_intermediate2.GetBuffer(), nullptr);
    makeInput(ibpfMono16, Samples{65535, 127, 128});
    convert(ibpfMono10, m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfMono10);
    EXPECT_EQ(rowSamples(m_input, 0, 3), (Samples{1023, 1, 2}));
}

struct MonoCase
{
    const char* name;
    TImageBufferPixelFormat source;
    Samples input;
    TImageBufferPixelFormat destination;
    // The bytes every output row starts with (the first row of a stream format).
    Bytes row;
};

Bytes le32(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (const uint32_t w : words) {
        for (int k = 0; k < 4; ++k) {
            bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
        }
    }
    return bytes;
}

class From2ByteMono : public FormatConvert2ByteTest, public ::testing::WithParamInterface<MonoCase>
{
};

TEST_P(From2ByteMono, WritesEveryRow)
{
    const MonoCase& c = GetParam();
    makeInput(c.source, c.input);
    CImageLayout2D* const pOutput = convert(c.destination, m_input);
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), c.destination);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(rowBytes(*pOutput, y, c.row.size()), c.row) << "row " << y;
    }
    pOutput->ReleaseBuffer();
    expectIntermediatesUnlocked();
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, From2ByteMono,
    ::testing::Values(
        MonoCase{"Mono10ToMono8", ibpfMono10, {1023, 4, 0x7FF}, ibpfMono8, {255, 1, 255}},
        MonoCase{"Mono16ToMono8", ibpfMono16, {0xABCD}, ibpfMono8, {0xAB}},
        MonoCase{"Mono10ToRGB888Packed", ibpfMono10, {1023, 8}, ibpfRGB888Packed, {255, 255, 255, 2, 2, 2}},
        MonoCase{"Mono10ToBGR888Packed", ibpfMono10, {8}, ibpfBGR888Packed, {2, 2, 2}},
        MonoCase{"Mono12ToRGBx888Packed", ibpfMono12, {4095}, ibpfRGBx888Packed, {255, 255, 255, 255}},
        MonoCase{"Mono10ToRGB121212Packed", ibpfMono10, {1023, 1}, ibpfRGB121212Packed,
                 le16Bytes({4092, 4092, 4092, 4, 4, 4})},
        MonoCase{"Mono16ToRGB101010Packed", ibpfMono16, {0xFFFF}, ibpfRGB101010Packed, le16Bytes({1023, 1023, 1023})},
        MonoCase{"Mono14ToBGR101010Packed_V2", ibpfMono14, {16383, 16}, ibpfBGR101010Packed_V2,
                 le32({word(1023, 1023, 1023), word(1, 1, 1)})},
        MonoCase{"Mono10ToYUV422_10Packed", ibpfMono10, {700, 3}, ibpfYUV422_10Packed, le16Bytes({700, 512, 3, 512})},
        MonoCase{"Mono12ToYUV422_UYVY_10Packed", ibpfMono12, {2800}, ibpfYUV422_UYVY_10Packed, le16Bytes({512, 700})},
        MonoCase{"Mono12ToYUV422Packed", ibpfMono12, {2800, 16}, ibpfYUV422Packed, {175, 128, 1, 128}},
        MonoCase{"Mono12ToYUV422_UYVYPacked", ibpfMono12, {2800, 16}, ibpfYUV422_UYVYPacked, {128, 175, 128, 1}},
        MonoCase{"Mono12ToYUV444_UYVPacked", ibpfMono12, {2800}, ibpfYUV444_UYVPacked, {128, 175, 128}},
        MonoCase{"Mono12ToYUV444Packed", ibpfMono12, {2800}, ibpfYUV444Packed, {175, 128, 128}},
        MonoCase{"Mono14ToYUV444_10Packed", ibpfMono14, {11200}, ibpfYUV444_10Packed, le16Bytes({700, 512, 512})},
        MonoCase{"Mono10ToYUV444_UYV_10Packed", ibpfMono10, {700}, ibpfYUV444_UYV_10Packed, le16Bytes({512, 700, 512})},
        MonoCase{"Mono10ToYUV411", ibpfMono10, {4, 8, 12, 16}, ibpfYUV411_UYYVYY_Packed, {128, 1, 2, 128, 3, 4}},
        MonoCase{"Mono10ToRGB888Planar", ibpfMono10, {1020, 4}, ibpfRGB888Planar, {255, 1}},
        MonoCase{"Mono10ToYUV422Planar", ibpfMono10, {1020, 4}, ibpfYUV422Planar, {255, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvert2ByteTest, MonoToPlanarFillsEveryPlane)
{
    makeInput(ibpfMono10, Samples{1020, 4});
    CImageLayout2D* const pOutput = convert(ibpfRGBx888Planar, m_input);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(rowBytes(*pOutput, 1, 2, plane), (Bytes{255, 1})) << plane;
    }
    pOutput->ReleaseBuffer();
    makeInput(ibpfMono10, Samples{1020, 4});
    CImageLayout2D* const pYUV = convert(ibpfYUV422Planar, m_input);
    EXPECT_EQ(rowBytes(*pYUV, 1, 1, 1), Bytes{128});
    EXPECT_EQ(rowBytes(*pYUV, 1, 1, 2), Bytes{128});
    pYUV->ReleaseBuffer();
}

TEST_F(FormatConvert2ByteTest, MonoToMono12PackedShiftsToTwelveBitsAndPacks)
{
    for (const TImageBufferPixelFormat destination : {ibpfMono12Packed_V1, ibpfMono12Packed_V2}) {
        makeInput(ibpfMono10, Samples{1023, 1, 700}, 1, 3);
        const Bytes bytes = convertToBytes(destination, m_input);
        const uint16_t expected[3] = {4092, 4, 2800};
        for (int i = 0; i < 9; ++i) {
            const uint16_t pixel = destination == ibpfMono12Packed_V1 ? ReadMono12Packed_V1Pixel(bytes.data(), i)
                                                                       : ReadMono12Packed_V2Pixel(bytes.data(), i);
            EXPECT_EQ(pixel, expected[i % 3]) << i;
        }
    }
}

TEST_F(FormatConvert2ByteTest, MonoRefusalsNameTheHandlerAndItsLines)
{
    makeInput(ibpfMono16, Samples{1, 2});
    EXPECT_EQ(refusalOf(ibpfYUV444Planar),
              cannotConvert("Handle2ByteMonoConversions", "ibpfMono16", "ibpfYUV444Planar", 1426));
    EXPECT_EQ(refusalOf(ibpfMono32), cannotConvert("Handle2ByteMonoConversions", "ibpfMono16", "ibpfMono32", 1279));
    EXPECT_EQ(rowSamples(m_input, 1, 2), (Samples{1, 2}));
}

// ---- 12-bit packed mono ----

// The V1 and V2 streams of the 3 x 3 image 0x000, 0x111, ... 0x888, nine pixels in 14 bytes.
Bytes stream(TImageBufferPixelFormat format)
{
    Bytes bytes(15, 0);
    for (int i = 0; i < 9; ++i) {
        (format == ibpfMono12Packed_V1 ? SetMono12PackedV1Sample : SetMono12PackedV2Sample)(
            bytes.data(), i, static_cast<uint16_t>(0x111 * i));
    }
    return bytes;
}

class FromMono12Packed : public FormatConvert2ByteTest
{
protected:
    void makeStream(TImageBufferPixelFormat format)
    {
        makeImage(m_input, format, 3, 3);
        const Bytes bytes = stream(format);
        std::memcpy(data(m_input), bytes.data(), m_input.GetImageSize());
    }
    static Samples expected(int factor)
    {
        Samples samples;
        for (int i = 0; i < 9; ++i) {
            samples.push_back(static_cast<uint16_t>(0x111 * i * factor));
        }
        return samples;
    }
    static Samples rows(const CImageLayout2D& layout)
    {
        Samples samples;
        for (uint32_t y = 0; y < 3; ++y) {
            const Samples row = rowSamples(layout, y, 3);
            samples.insert(samples.end(), row.begin(), row.end());
        }
        return samples;
    }
};

TEST_F(FromMono12Packed, RepacksIntoTheOtherVersionWithEveryValue)
{
    // The high nibble of the last of the 14 bytes belongs to no pixel.
    const auto pixelBytes = [](Bytes bytes) {
        bytes.resize(14);
        bytes[13] &= 0x0F;
        return bytes;
    };
    makeStream(ibpfMono12Packed_V2);
    EXPECT_EQ(pixelBytes(convertToBytes(ibpfMono12Packed_V1, m_input)), pixelBytes(stream(ibpfMono12Packed_V1)));
    makeStream(ibpfMono12Packed_V1);
    EXPECT_EQ(pixelBytes(convertToBytes(ibpfMono12Packed_V2, m_input)), pixelBytes(stream(ibpfMono12Packed_V2)));
}

TEST_F(FromMono12Packed, UnpacksIntoTheOutputAndShifts)
{
    makeStream(ibpfMono12Packed_V1);
    CImageLayout2D* pOutput = convert(ibpfMono12, m_input);
    ASSERT_NE(pOutput, &m_input);
    EXPECT_EQ(rows(*pOutput), expected(1));
    // Straight into the output: no intermediate was needed.
    EXPECT_EQ(m_intermediate2.GetBuffer(), nullptr);
    pOutput->ReleaseBuffer();
    makeStream(ibpfMono12Packed_V2);
    pOutput = convert(ibpfMono16, m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfMono16);
    EXPECT_EQ(rows(*pOutput), expected(16));
    pOutput->ReleaseBuffer();
    makeStream(ibpfMono12Packed_V2);
    pOutput = convert(ibpfMono8, m_input);
    EXPECT_EQ(rowBytes(*pOutput, 2, 3), (Bytes{0x66, 0x77, 0x88}));
    pOutput->ReleaseBuffer();
    expectIntermediatesUnlocked();
}

TEST_F(FromMono12Packed, RefusalsNameTheMonoHandler)
{
    makeStream(ibpfMono12Packed_V1);
    EXPECT_EQ(refusalOf(ibpfYUV444Planar),
              cannotConvert("Handle2ByteMonoConversions", "ibpfMono12", "ibpfYUV444Planar", 1426));
}

TEST_F(FromMono12Packed, UnpackersCheckTheStream)
{
    makeStream(ibpfMono12Packed_V1);
    CImageLayout2D destination(ibpfMono12);
    makeImage(destination, ibpfMono12, 3, 4);
    // Four rows of three pixels need 18 bytes, the stream holds 15; rows wider than the stream overlap.
    EXPECT_THROW(CFltFormatConvert::UnpackMono12Packed_V1(m_input, destination, 3, 4), EImageProcessing);
    EXPECT_THROW(CFltFormatConvert::UnpackMono12Packed_V1(m_input, destination, 4, 3), EImageProcessing);
    CImageLayout2D noBuffer(ibpfMono12);
    noBuffer.Allocate(ibpfMono12, 3, 3);
    EXPECT_THROW(CFltFormatConvert::UnpackMono12Packed_V2(m_input, noBuffer, 3, 3), EImageProcessing);
    CFltFormatConvert::UnpackMono12Packed_V1(m_input, destination, 3, 3);
    EXPECT_EQ(destination.GetPixelFormat(), ibpfMono12);
    EXPECT_EQ(rowSamples(destination, 2, 3), (Samples{0x666, 0x777, 0x888}));
    destination.ReleaseBuffer();
}

// ---- 8-bit sources to 12-bit packed grey ----

TEST_F(FormatConvert2ByteTest, EightBitSourcesPackTheirGreyTimesSixteen)
{
    makeGreyInput({200, 0, 255});
    Bytes bytes = convertToBytes(ibpfMono12Packed_V1, m_input);
    EXPECT_EQ(ReadMono12Packed_V1Pixel(bytes.data(), 0), 3200);
    EXPECT_EQ(ReadMono12Packed_V1Pixel(bytes.data(), 5), 4080);

    // Red 255 in each memory order: grey 76, packed as 1216.
    struct Source
    {
        TImageBufferPixelFormat format;
        Bytes pixel;
    };
    const Source sources[] = {{ibpfRGB888Packed, {0, 0, 255}},
                              {ibpfBGR888Packed, {255, 0, 0}},
                              {ibpfRGBx888Packed, {0, 0, 255, 9}}};
    Bytes first;
    for (const Source& s : sources) {
        for (const TImageBufferPixelFormat destination : {ibpfMono12Packed_V2, ibpfMono12Packed_V1}) {
            makeImage(m_input, s.format, 2, 2);
            for (uint32_t y = 0; y < 2; ++y) {
                for (uint32_t x = 0; x < 2; ++x) {
                    std::memcpy(data(m_input) + y * m_input.GetLinePitch(0) + x * s.pixel.size(), s.pixel.data(),
                                s.pixel.size());
                }
            }
            bytes = convertToBytes(destination, m_input);
            if (destination == ibpfMono12Packed_V1) {
                EXPECT_EQ(ReadMono12Packed_V1Pixel(bytes.data(), 3), 1216) << GetPixelFormatAsString(s.format);
                if (first.empty()) {
                    first = bytes;
                }
                EXPECT_EQ(bytes, first) << GetPixelFormatAsString(s.format);
            }
        }
    }
    for (const TImageBufferPixelFormat planar : {ibpfRGBx888Planar, ibpfRGB888Planar}) {
        makeImage(m_input, planar, 2, 2, 0);
        for (uint32_t y = 0; y < 2; ++y) {
            std::memset(data(m_input) + y * m_input.GetLinePitch(0), 255, 2);
        }
        EXPECT_EQ(convertToBytes(ibpfMono12Packed_V1, m_input), first) << GetPixelFormatAsString(planar);
    }
}

// ---- 2-byte RGB ----

TEST_F(FormatConvert2ByteTest, RGBDepthChangesShiftTheInputInPlace)
{
    makeInput(ibpfRGB121212Packed, Samples{4095, 1, 2, 3, 4, 5}, 3);
    CImageLayout2D* pOutput = convert(ibpfRGB161616Packed, m_input);
    EXPECT_EQ(pOutput, &m_input);
    EXPECT_EQ(m_input.GetPixelFormat(), ibpfRGB161616Packed);
    EXPECT_EQ(rowSamples(m_input, 1, 6), (Samples{65520, 16, 32, 48, 64, 80}));
    std::memcpy(data(m_input), Samples{65535, 15, 16, 31, 32, 47}.data(), 12);
    pOutput = convert(ibpfRGB121212Packed, m_input);
    EXPECT_EQ(pOutput, &m_input);
    EXPECT_EQ(rowSamples(m_input, 0, 6), (Samples{4095, 0, 1, 1, 2, 2}));
    EXPECT_EQ(m_intermediate1.GetBuffer(), nullptr);
}

struct RGBCase
{
    const char* name;
    TImageBufferPixelFormat source;
    Samples input;
    TImageBufferPixelFormat destination;
    Bytes row;
};

class From2ByteRGB : public FormatConvert2ByteTest, public ::testing::WithParamInterface<RGBCase>
{
};

TEST_P(From2ByteRGB, WritesEveryRow)
{
    const RGBCase& c = GetParam();
    makeInput(c.source, c.input, 3);
    CImageLayout2D* const pOutput = convert(c.destination, m_input);
    EXPECT_EQ(pOutput->GetPixelFormat(), c.destination);
    for (uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(rowBytes(*pOutput, y, c.row.size()), c.row) << "row " << y;
    }
    pOutput->ReleaseBuffer();
    expectIntermediatesUnlocked();
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, From2ByteRGB,
    ::testing::Values(RGBCase{"ToRGB888Packed", ibpfRGB101010Packed, {1023, 0, 0}, ibpfRGB888Packed, {255, 0, 0}},
                      RGBCase{"ToBGR888Packed", ibpfRGB101010Packed, {1023, 0, 0}, ibpfBGR888Packed, {0, 0, 255}},
                      RGBCase{"ToRGBx888Packed", ibpfRGB121212Packed, {4095, 16, 32}, ibpfRGBx888Packed,
                              {255, 1, 2}},
                      RGBCase{"ToBGR101010Packed_V2", ibpfRGB121212Packed, {4095, 2048, 4}, ibpfBGR101010Packed_V2,
                              le32({word(1, 512, 1023)})},
                      RGBCase{"ToYUV444_10Packed", ibpfRGB101010Packed, {0, 0, 1023}, ibpfYUV444_10Packed,
                              le16Bytes({305, 362, 1023})},
                      RGBCase{"ToYUV444_UYV_10Packed", ibpfRGB141414Packed, {0, 0, 16383}, ibpfYUV444_UYV_10Packed,
                              le16Bytes({362, 305, 1023})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvert2ByteTest, RGBToPlanarNarrowsIntoEveryPlane)
{
    makeInput(ibpfRGB101010Packed, Samples{4, 8, 1020}, 3);
    CImageLayout2D* const pOutput = convert(ibpfRGB888Planar, m_input);
    // Red, green, blue planes.
    EXPECT_EQ(rowBytes(*pOutput, 1, 1, 0), Bytes{255});
    EXPECT_EQ(rowBytes(*pOutput, 1, 1, 1), Bytes{2});
    EXPECT_EQ(rowBytes(*pOutput, 1, 1, 2), Bytes{1});
    pOutput->ReleaseBuffer();
    expectIntermediatesUnlocked();
}

// The 8-bit routes equal the 8-bit conversions of the narrowed image (and 4 x it for the 10-bit YUV 4:2:2 ones).
TEST_F(FormatConvert2ByteTest, RGBRoutesThroughEightBitsEqualTheNarrowedImage)
{
    const Samples input{16383, 8000, 64, 0, 300, 12000, 5000, 5000, 5000, 16000, 100, 7000};
    std::vector<uint8_t> narrowed;
    for (const uint16_t s : input) {
        narrowed.push_back(static_cast<uint8_t>(s >> 6));
    }
    const struct
    {
        TImageBufferPixelFormat destination;
        TImageBufferPixelFormat eightBit;
        int factor;
    } cases[] = {{ibpfYUV422Packed, ibpfYUV422Packed, 1},           {ibpfYUV422_UYVYPacked, ibpfYUV422_UYVYPacked, 1},
                 {ibpfYUV422Planar, ibpfYUV422Planar, 1},           {ibpfYUV444Packed, ibpfYUV444Packed, 1},
                 {ibpfYUV444_UYVPacked, ibpfYUV444_UYVPacked, 1},   {ibpfYUV411_UYYVYY_Packed, ibpfYUV411_UYYVYY_Packed, 1},
                 {ibpfRGBx888Planar, ibpfRGBx888Planar, 1},         {ibpfYUV422_10Packed, ibpfYUV422Packed, 4},
                 {ibpfYUV422_UYVY_10Packed, ibpfYUV422_UYVYPacked, 4}};
    for (const auto& c : cases) {
        makeImage(m_input, ibpfRGB888Packed, 4, 2);
        for (uint32_t y = 0; y < 2; ++y) {
            std::memcpy(data(m_input) + y * m_input.GetLinePitch(0), narrowed.data(), narrowed.size());
        }
        const Bytes reference = convertToBytes(c.eightBit, m_input);
        makeInput(ibpfRGB141414Packed, input, 3);
        CImageLayout2D* const pOutput = convert(c.destination, m_input);
        Bytes bytes(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
        if (c.factor == 1) {
            // The fourth plane of RGBx888Planar is not written.
            const size_t compared = c.destination == ibpfRGBx888Planar ? 3 * reference.size() / 4 : reference.size();
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + compared),
                      Bytes(reference.begin(), reference.begin() + compared))
                << GetPixelFormatAsString(c.destination);
        } else {
            Samples expected;
            for (const uint8_t b : reference) {
                expected.push_back(static_cast<uint16_t>(b * c.factor));
            }
            EXPECT_EQ(samplesOf(bytes, 0, expected.size()), expected) << GetPixelFormatAsString(c.destination);
            // The input was reused as the 8-bit 4:2:2 image.
            EXPECT_EQ(m_input.GetPixelFormat(), ibpfYUV422Packed);
        }
        pOutput->ReleaseBuffer();
        expectIntermediatesUnlocked();
    }
}

TEST_F(FormatConvert2ByteTest, RGBGreyIsComputedAtTheSourceDepth)
{
    const Samples input{65535, 30000, 12345, 0, 0, 65535};
    // The 16-bit grey as the grey routine computes it.
    makeInput(ibpfRGB161616Packed, input, 3);
    CImageLayout2D grey(ibpfMono16);
    makeImage(grey, ibpfMono16, 2, 2);
    const int bgr[3] = {2, 1, 0};
    m_pFilter->SetRegionSize(2, 2);
    m_pFilter->RGBPackedToMonoNoAlpha(m_input, grey, m_pDriver.get(), bgr);
    const Samples grey16 = rowSamples(grey, 1, 2);
    grey.ReleaseBuffer();

    makeInput(ibpfRGB161616Packed, input, 3);
    EXPECT_EQ(convertToBytes(ibpfMono8, m_input),
              (Bytes{static_cast<uint8_t>(grey16[0] >> 8), static_cast<uint8_t>(grey16[1] >> 8),
                     static_cast<uint8_t>(grey16[0] >> 8), static_cast<uint8_t>(grey16[1] >> 8)}));
    makeInput(ibpfRGB161616Packed, input, 3);
    const Bytes mono12 = convertToBytes(ibpfMono12, m_input);
    EXPECT_EQ(samplesOf(mono12, 0, 2),
              (Samples{static_cast<uint16_t>(grey16[0] >> 4), static_cast<uint16_t>(grey16[1] >> 4)}));
    makeInput(ibpfRGB161616Packed, input, 3);
    const Bytes packed = convertToBytes(ibpfMono12Packed_V2, m_input);
    EXPECT_EQ(ReadMono12Packed_V2Pixel(packed.data(), 3), grey16[1] >> 4);
}

TEST_F(FormatConvert2ByteTest, RGBRefusalsNameTheHandlerAndItsLines)
{
    makeInput(ibpfRGB101010Packed, Samples{1, 2, 3}, 3);
    EXPECT_EQ(refusalOf(ibpfYUV444Planar),
              cannotConvert("Handle2ByteRGBConversions", "ibpfRGB101010Packed", "ibpfYUV444Planar", 1653));
    EXPECT_EQ(refusalOf(ibpfMono32),
              cannotConvert("Handle2ByteRGBConversions", "ibpfRGB101010Packed", "ibpfMono32", 1509));
}

// ---- BGR101010Packed_V2 through the 2-byte RGB handler ----

class FromBGR101010Handed : public FormatConvert2ByteTest, public ::testing::WithParamInterface<TImageBufferPixelFormat>
{
};

TEST_P(FromBGR101010Handed, EqualsTheUnpackedRGB101010Image)
{
    const TImageBufferPixelFormat destination = GetParam();
    const std::vector<uint32_t> words{word(1023, 512, 0), word(1, 2, 3), word(700, 300, 1000), word(0, 1023, 40)};
    Samples unpacked;
    for (const uint32_t w : words) {
        unpacked.insert(unpacked.end(), {static_cast<uint16_t>(w >> 20 & 1023), static_cast<uint16_t>(w >> 10 & 1023),
                                         static_cast<uint16_t>(w & 1023)});
    }
    // The fourth byte of RGBx888Packed and the fourth plane of RGBx888Planar keep what the buffer held.
    const auto written = [destination](Bytes bytes) {
        if (destination == ibpfRGBx888Packed) {
            for (size_t i = 3; i < bytes.size(); i += 4) {
                bytes[i] = 0;
            }
        } else if (destination == ibpfRGBx888Planar) {
            bytes.resize(bytes.size() / 4 * 3);
        }
        return bytes;
    };
    makeInput(ibpfRGB101010Packed, unpacked, 3);
    const Bytes reference = written(convertToBytes(destination, m_input));
    makeInput(ibpfBGR101010Packed_V2, words);
    EXPECT_EQ(written(convertToBytes(destination, m_input)), reference);
    EXPECT_EQ(m_input.GetBuffer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Destinations, FromBGR101010Handed,
                         ::testing::Values(ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16, ibpfRGBx888Packed,
                                           ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGBx888Planar, ibpfRGB888Planar,
                                           ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV422_10Packed,
                                           ibpfYUV422_UYVY_10Packed, ibpfYUV422Planar, ibpfYUV444Packed,
                                           ibpfYUV444_UYVPacked, ibpfYUV444_10Packed, ibpfYUV444_UYV_10Packed,
                                           ibpfYUV411_UYYVYY_Packed),
                         [](const auto& info) { return std::string(GetPixelFormatAsString(info.param) + 4); });

TEST_F(FormatConvert2ByteTest, BGR101010RefusalsNameTheRGBHandler)
{
    makeInput(ibpfBGR101010Packed_V2, std::vector<uint32_t>{1, 2});
    EXPECT_EQ(refusalOf(ibpfYUV444Planar),
              cannotConvert("Handle2ByteRGBConversions", "ibpfRGB101010Packed", "ibpfYUV444Planar", 1653));
    EXPECT_NE(m_input.GetBuffer(), nullptr);
}

// ---- Threads ----

struct ThreadCase
{
    const char* name;
    TImageBufferPixelFormat source;
    TImageBufferPixelFormat destination;
};

class FormatConvert2ByteThreads : public FormatConvert2ByteTest, public ::testing::WithParamInterface<ThreadCase>
{
protected:
    Bytes convertWith(int threadCount)
    {
        // An odd width: 12-bit packed rows share bytes.
        makeImage(m_input, GetParam().source, 641, 480);
        std::mt19937 random(9);
        // Samples within the source depth (12 bits covers all the sources here).
        for (uint64_t i = 0; i + 1 < m_input.GetImageSize(); i += 2) {
            const auto sample = static_cast<uint16_t>(random() & 0x3FF);
            std::memcpy(data(m_input) + i, &sample, 2);
        }
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threadCount);
        CImageLayout2D* const pOutput = convert(GetParam().destination, m_input);
        omp_set_num_threads(previous);
        Bytes bytes(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
        if (pOutput != &m_input) {
            pOutput->ReleaseBuffer();
        }
        m_input.ReleaseBuffer();
        return bytes;
    }
};

TEST_P(FormatConvert2ByteThreads, OneThreadGivesWhatAllThreadsGive)
{
    const Bytes single = convertWith(1);
    EXPECT_EQ(convertWith(omp_get_num_procs()), single);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FormatConvert2ByteThreads,
    ::testing::Values(ThreadCase{"Mono10ToMono8", ibpfMono10, ibpfMono8},
                      ThreadCase{"Mono10ToMono16", ibpfMono10, ibpfMono16},
                      ThreadCase{"Mono12ToMono12Packed_V1", ibpfMono12, ibpfMono12Packed_V1},
                      ThreadCase{"Mono12Packed_V2ToMono16", ibpfMono12Packed_V2, ibpfMono16},
                      ThreadCase{"Mono12Packed_V1ToMono8", ibpfMono12Packed_V1, ibpfMono8},
                      ThreadCase{"RGB121212ToRGB888Packed", ibpfRGB121212Packed, ibpfRGB888Packed},
                      ThreadCase{"RGB101010ToYUV422_10Packed", ibpfRGB101010Packed, ibpfYUV422_10Packed},
                      ThreadCase{"RGB101010ToBGR101010Packed_V2", ibpfRGB101010Packed, ibpfBGR101010Packed_V2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
