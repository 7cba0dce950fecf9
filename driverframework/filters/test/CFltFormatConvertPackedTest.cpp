/*
 * Checks the routines that pack and unpack BGR101010Packed_V2 words and 12-bit grey streams, first
 * called directly and then through the filter's conversions from BGR101010Packed_V2. Source rows
 * are found by their line pitch, whereas the 12-bit output is one continuous stream in which an
 * odd-width row ends in the middle of a byte. Much of the code therefore deals with that shared
 * byte, with several threads writing around it, and with sizes that must be refused. The filter
 * tests also check that input and intermediate buffers are released after a conversion.
 */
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

// Entry i is the position, within a pixel's samples, of the value held in bits 10 * i and up of
// the packed word. With {2, 1, 0} the third sample lands in the lowest ten bits.
constexpr int kBGROrder[3] = {2, 1, 0};
constexpr int kRGBOrder[3] = {0, 1, 2};

class FormatConvertPackedTest : public FormatConvertLayoutsTest
{
protected:
    // Copies the whole image, padding included if the format has any, so it suits the 12-bit
    // streams, where rows have no byte boundary of their own.
    static Bytes imageBytes(const CImageLayout2D& layout)
    {
        return Bytes(data(layout), data(layout) + layout.GetImageSize());
    }
};

// ---- BGR101010Packed_V2 ----

TEST_F(FormatConvertPackedTest, TenBitSamplesPackAndUnpackInBGROrder)
{
    // Red 1023, green 512, blue 0 as B G R samples.
    makeRows(m_source, ibpfRGB101010Packed, Samples{0, 512, 1023, 1, 2, 3}, 2, 3);
    makeImage(m_destination, ibpfBGR101010Packed_V2, 2, 2);
    // The third sample, 1023, goes to the lowest field, 512 to the middle one and 0 to the top
    // one.
    CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 2, 2, kBGROrder, 3);
    EXPECT_EQ(rowWords(m_destination, 1, 2), (std::vector<uint32_t>{word(1023, 512, 0), word(3, 2, 1)}));
    CImageLayout2D unpacked(ibpfRGB101010Packed);
    makeImage(unpacked, ibpfRGB101010Packed, 2, 2);
    CFltFormatConvert::UnpackBGR101010Packed_V2(m_destination, unpacked, 2, 2, kBGROrder);
    EXPECT_EQ(rowSamples(unpacked, 1, 6), (Samples{0, 512, 1023, 1, 2, 3}));
    // The same words read with the other order come out mirrored, which shows that the order
    // belongs to the sample side and the word layout is fixed.
    CFltFormatConvert::UnpackBGR101010Packed_V2(m_destination, unpacked, 2, 2, kRGBOrder);
    EXPECT_EQ(rowSamples(unpacked, 0, 6), (Samples{1023, 512, 0, 3, 2, 1}));
    unpacked.ReleaseBuffer();
}

TEST_F(FormatConvertPackedTest, EightBitSamplesUnpackFromTheTopOfEachField)
{
    // The 8-bit B G R pixel (0, 128, 255) packed into the top bits of its fields.
    makeRows(m_source, ibpfBGR101010Packed_V2, std::vector<uint32_t>{word(1020, 512, 0), word(1023, 0, 3)});
    makeImage(m_destination, ibpfRGB888Packed, 2, 2);
    // Each field loses its two low bits: 1020 / 4 = 255 and 512 / 4 = 128. The field value 3
    // becomes 0, so the narrowing truncates and does not round.
    CFltFormatConvert::UnpackBGR101010Packed_V2_ToRGB888(m_source, m_destination, 2, 2, kBGROrder);
    EXPECT_EQ(rowBytes(m_destination, 1, 6), (Bytes{0, 128, 255, 0, 0, 255}));
    CFltFormatConvert::UnpackBGR101010Packed_V2_ToRGB888(m_source, m_destination, 2, 2, kRGBOrder);
    EXPECT_EQ(rowBytes(m_destination, 0, 6), (Bytes{255, 128, 0, 255, 0, 0}));
}

TEST_F(FormatConvertPackedTest, OnlyTheThirdSampleIsMaskedWhenPacking)
{
    // 0x7FF in the first sample reaches bit 10; the third is cut to 10 bits; the top two bits stay 0.
    makeRows(m_source, ibpfRGB121212Packed, Samples{0xFFF, 0, 0x7FF, 0, 0x7FF, 0}, 1, 3);
    makeImage(m_destination, ibpfBGR101010Packed_V2, 2, 1);
    CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 2, 1, kBGROrder, 3);
    // The order starts with the third sample, so 0x7FF is the value placed at bit 0 and spills
    // into the middle field. 0xFFF is placed last and is cut to 1023, which keeps bits 30 and 31
    // clear. In the second word 0x7FF sits at bit 10 and spills into bit 20.
    EXPECT_EQ(rowWords(m_destination, 0, 2), (std::vector<uint32_t>{0x7FF | 1023U << 20, 0x7FFU << 10}));
    EXPECT_EQ(rowWords(m_destination, 0, 1)[0] & (1U << 10), 1U << 10);
}

TEST_F(FormatConvertPackedTest, PackingHonoursAPixelStride)
{
    // Four samples per pixel, the fourth ignored.
    makeRows(m_source, ibpfMono16, Samples{1, 2, 3, 999, 4, 5, 6, 999}, 1);
    makeImage(m_destination, ibpfBGR101010Packed_V2, 2, 1);
    // The stride counts samples, not bytes. The source is described as eight grey samples in a row
    // and is read as two pixels of four.
    CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 2, 1, kRGBOrder, 4);
    EXPECT_EQ(rowWords(m_destination, 0, 2), (std::vector<uint32_t>{word(1, 2, 3), word(4, 5, 6)}));
    // Three channels cannot come from two samples per pixel, so a stride below 3 is refused.
    EXPECT_THROW(CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 2, 1, kRGBOrder, 2),
                 EImageProcessing);
}

TEST_F(FormatConvertPackedTest, PackedRoutinesCheckBuffersOrdersAndSizes)
{
    // Allocate describes the image without giving it a buffer, so the size is valid and just the
    // data pointer is missing.
    CImageLayout2D noBuffer(ibpfBGR101010Packed_V2);
    noBuffer.Allocate(ibpfBGR101010Packed_V2, 2, 2);
    makeRows(m_source, ibpfRGB101010Packed, Samples{1, 2, 3, 4, 5, 6}, 2, 3);
    const auto text = [](const std::string& routine) {
        return "'" + routine +
               "' raised an internal exception (additional information: Either source or destination pointer is "
               "null)";
    };
    // Returns the error text, or an empty string if nothing was thrown, so a call that wrongly
    // succeeds fails the comparison as well.
    const auto failureOf = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const EImageProcessing& e) {
            return e.getErrorString();
        }
        return {};
    };
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::PackToBGR101010Packed_V2(m_source, noBuffer, 2, 2, kBGROrder, 3); }),
              text("PackToBGR101010Packed_V2"));
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::UnpackBGR101010Packed_V2(noBuffer, m_source, 2, 2, kBGROrder); }),
              text("UnpackBGR101010Packed_V2"));
    EXPECT_EQ(
        failureOf([&] { CFltFormatConvert::UnpackBGR101010Packed_V2_ToRGB888(noBuffer, m_source, 2, 2, kBGROrder); }),
        text("UnpackBGR101010Packed_V2_ToRGB888"));
    // The message names Mono12ToMono12Packed, the routine that takes the sample writer as an
    // argument, and not the entry point called here.
    EXPECT_EQ(failureOf([&] { CFltFormatConvert::PackToMono12Packed_V1(m_source, noBuffer, 2, 2); }),
              text("Mono12ToMono12Packed"));
    // m_source was the destination of the refused unpacking calls and must still hold its samples.
    EXPECT_EQ(rowSamples(m_source, 1, 6), (Samples{1, 2, 3, 4, 5, 6}));

    makeImage(m_destination, ibpfBGR101010Packed_V2, 2, 2);
    // Positions within a three-sample pixel run from 0 to 2; 3 would already belong to the next
    // pixel.
    const int badOrder[3] = {2, 1, 3};
    EXPECT_THROW(CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 2, 2, badOrder, 3),
                 EImageProcessing);
    // Both images are 2 x 2, so a width of 3 here and a height of 3 below reach outside them.
    EXPECT_THROW(CFltFormatConvert::PackToBGR101010Packed_V2(m_source, m_destination, 3, 2, kBGROrder, 3),
                 EImageProcessing);
    EXPECT_THROW(CFltFormatConvert::UnpackBGR101010Packed_V2(m_destination, m_source, 2, 3, kBGROrder),
                 EImageProcessing);
    EXPECT_EQ(rowSamples(m_source, 1, 6), (Samples{1, 2, 3, 4, 5, 6}));
}

// ---- Mono12 packed ----

struct Mono12Case
{
    const char* name;
    TImageBufferPixelFormat format;
    Bytes packed;
};

// Runs each test for both byte orders of the 12-bit stream; pack() chooses the routine from the
// case's format.
class Mono12Packing : public FormatConvertPackedTest, public ::testing::WithParamInterface<Mono12Case>
{
protected:
    void pack(const CImageLayout2D& source, CImageLayout2D& destination, int32_t width, int32_t height)
    {
        if (GetParam().format == ibpfMono12Packed_V1) {
            CFltFormatConvert::PackToMono12Packed_V1(source, destination, width, height);
        } else {
            CFltFormatConvert::PackToMono12Packed_V2(source, destination, width, height);
        }
    }
};

TEST_P(Mono12Packing, PacksTwoPixelsIntoThreeBytesAndSetsTheFormat)
{
    makeRows(m_source, ibpfMono12, Samples{0xABC, 0x123}, 1);
    // Three 8-bit pixels give exactly the three bytes that two 12-bit samples need. The routine
    // has to relabel the image itself, since it arrives as Mono8.
    makeImage(m_destination, ibpfMono8, 3, 1);
    pack(m_source, m_destination, 2, 1);
    EXPECT_EQ(m_destination.GetPixelFormat(), GetParam().format);
    EXPECT_EQ(rowBytes(m_destination, 0, 3), GetParam().packed);
}

TEST_P(Mono12Packing, UsesOnlyTheLowTwelveBits)
{
    // Same low twelve bits as 0xABC and 0x123 with extra bits above. Without masking they would
    // spill into the neighbour's nibble or alter the shared byte.
    makeRows(m_source, ibpfMono12, Samples{0xFABC, 0x7123}, 1);
    makeImage(m_destination, GetParam().format, 2, 1);
    pack(m_source, m_destination, 2, 1);
    EXPECT_EQ(rowBytes(m_destination, 0, 3), GetParam().packed);
}

TEST_P(Mono12Packing, OddWidthRowsShareAByteInTheContinuousStream)
{
    makeImage(m_source, ibpfMono12, 3, 2);
    std::memcpy(data(m_source), Samples{0x111, 0x222, 0x333}.data(), 6);
    // The source rows are copied one by one because their pitch may exceed the six bytes of
    // samples.
    std::memcpy(data(m_source) + m_source.GetLinePitch(0), Samples{0x444, 0x555, 0x666}.data(), 6);
    makeImage(m_destination, GetParam().format, 3, 2);
    // Six pixels of 12 bits are 72 bits, or 9 bytes, with no padding between the rows.
    ASSERT_EQ(m_destination.GetImageSize(), 9U);
    pack(m_source, m_destination, 3, 2);
    // Index 2 (the first row's last pixel) and index 3 (the second row's first) share byte 4.
    const Bytes bytes = imageBytes(m_destination);
    Bytes expected(9, 0);
    // The expected stream is built one sample at a time by the format's writer, which takes the
    // pixel's index in the whole image and not a column.
    const Mono12PackedSampleWriter set =
        GetParam().format == ibpfMono12Packed_V1 ? &SetMono12PackedV1Sample : &SetMono12PackedV2Sample;
    for (int i = 0; i < 6; ++i) {
        set(expected.data(), i, static_cast<uint16_t>(0x111 * (i + 1)));
    }
    EXPECT_EQ(bytes, expected);
    // The low nibble comes from 0x333 in the first row and the high nibble from 0x444 in the
    // second. Writing either pixel must therefore preserve the other half of the byte.
    EXPECT_EQ(bytes[4] & 0x0F, 0x3);
    EXPECT_EQ(bytes[4] >> 4, 0x4);
}

TEST_P(Mono12Packing, AnOddPixelCountNeedsOnlyItsBytes)
{
    // 3 x 3 pixels: 14 bytes, the last pixel alone in its pair.
    makeRows(m_source, ibpfMono12, Samples{0xFFF, 0xFFF, 0xFFF}, 3);
    makeImage(m_destination, GetParam().format, 3, 3);
    // The layout rounds nine pixels up to five pairs of 3 bytes, while the pixels themselves take
    // 108 bits, which is 13.5 and so 14 bytes.
    ASSERT_EQ(m_destination.GetImageSize(), 15U);
    // Describing the destination as 14 single bytes removes the rounded-up byte, so packing has to
    // accept the exact length.
    m_destination.Allocate(ibpfMono8, 14, 1);
    pack(m_source, m_destination, 3, 3);
    // The high nibble of the last byte belongs to no pixel and keeps its value.
    Bytes expected(14, 0xFF);
    expected[13] = (kUntouched & 0xF0) | 0x0F;
    EXPECT_EQ(imageBytes(m_destination), expected);
    // One byte short of the stream is refused before anything is written.
    m_destination.Allocate(ibpfMono8, 13, 1);
    // Clears what the previous pack left, so that even a partial write before the refusal would
    // show.
    std::memset(data(m_destination), 0, 13);
    EXPECT_THROW(pack(m_source, m_destination, 3, 3), EImageProcessing);
    EXPECT_EQ(imageBytes(m_destination), Bytes(13, 0));
}

// Rows handed out in pairs: no shared byte is rewritten by two threads, whatever the schedule.
TEST_P(Mono12Packing, OddWidthImageOnAllThreadsEqualsTheSerialPack)
{
    // An odd width makes every second row start in the middle of a byte: row 1 begins at pixel
    // 1023, which shares its middle byte with pixel 1022, the last of row 0.
    constexpr uint32_t kWidth = 1023;
    constexpr uint32_t kHeight = 64;
    CImageLayout2D source(ibpfMono12);
    makeImage(source, ibpfMono12, kWidth, kHeight);
    std::mt19937 random(3);
    for (uint32_t y = 0; y < kHeight; ++y) {
        auto* const pRow = reinterpret_cast<uint16_t*>(data(source) + y * source.GetLinePitch(0));
        for (uint32_t x = 0; x < kWidth; ++x) {
            pRow[x] = static_cast<uint16_t>(random() & 0xFFF);
        }
    }
    // 1023 * 64 = 65472 pixels take 98208 bytes; the + 1 would round an odd pixel count up to a
    // whole byte.
    Bytes serial((kWidth * kHeight * 3 + 1) / 2, 0);
    const Mono12PackedSampleWriter set =
        GetParam().format == ibpfMono12Packed_V1 ? &SetMono12PackedV1Sample : &SetMono12PackedV2Sample;
    for (uint32_t y = 0; y < kHeight; ++y) {
        const auto* const pRow = reinterpret_cast<const uint16_t*>(data(source) + y * source.GetLinePitch(0));
        for (uint32_t x = 0; x < kWidth; ++x) {
            set(serial.data(), int64_t{y} * kWidth + x, pRow[x]);
        }
    }
    makeImage(m_destination, GetParam().format, kWidth, kHeight);
    const int previous = omp_get_max_threads();
    // At least two threads are requested even on a single processor, since one thread could not
    // collide with itself.
    omp_set_num_threads(omp_get_num_procs() > 1 ? omp_get_num_procs() : 2);
    int mismatches = 0;
    for (int run = 0; run < 100; ++run) {
        // The alternating background exposes lost nibbles: one that should be 0 would go unnoticed
        // over zeros, and one that should be 0xF over ones.
        std::memset(data(m_destination), run & 1 ? 0xFF : 0x00, m_destination.GetImageSize());
        pack(source, m_destination, kWidth, kHeight);
        // Mismatches are counted and not asserted inside the loop, so the thread count is restored
        // before a failure is reported.
        mismatches += imageBytes(m_destination) != serial ? 1 : 0;
    }
    omp_set_num_threads(previous);
    EXPECT_EQ(mismatches, 0);
    source.ReleaseBuffer();
}

// Both cases pack 0xABC and 0x123. V1 starts with the low eight bits of the first sample (BC) and
// puts its high nibble A in the middle byte; V2 starts with the high eight bits (AB) and puts the
// low nibble C there. The second sample is stored alike in both, its low nibble 3 above that and
// its high eight bits 12 last.
INSTANTIATE_TEST_SUITE_P(Formats, Mono12Packing,
                         ::testing::Values(Mono12Case{"V1", ibpfMono12Packed_V1, {0xBC, 0x3A, 0x12}},
                                           Mono12Case{"V2", ibpfMono12Packed_V2, {0xAB, 0x3C, 0x12}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatConvertPackedTest, Mono12PackingRefusesRowsWiderThanTheStream)
{
    makeRows(m_source, ibpfMono12, Samples{1, 2}, 2);
    makeImage(m_destination, ibpfMono12Packed_V1, 4, 2);
    // The destination has room for 3 x 2 pixels, 9 of its 12 bytes, but a source row holds just
    // two samples, so the width is refused.
    EXPECT_THROW(CFltFormatConvert::Mono12ToMono12Packed(m_source, m_destination, 3, 2, &SetMono12PackedV1Sample),
                 EImageProcessing);
    // Here the size fits and the missing sample writer is the reason for the refusal.
    EXPECT_THROW(CFltFormatConvert::Mono12ToMono12Packed(m_source, m_destination, 2, 2, nullptr), EImageProcessing);
}

// ---- The BGR101010Packed_V2 rows of the filter ----

class FromBGR101010 : public FormatConvertPackedTest
{
protected:
    void makePackedInput()
    {
        makeRows(m_input, ibpfBGR101010Packed_V2, std::vector<uint32_t>{word(1023, 512, 0), word(1, 2, 3)});
    }
};

TEST_F(FromBGR101010, ToTwoByteRGBUnpacksAndShiftsToTheDestinationDepth)
{
    // The factor is 2^(bits - 10), the step from ten bits to the destination's depth. The largest
    // result, 1023 * 64 = 65472, still fits 16 bits.
    const struct
    {
        TImageBufferPixelFormat destination;
        int factor;
    } cases[] = {{ibpfRGB101010Packed, 1}, {ibpfRGB121212Packed, 4}, {ibpfRGB141414Packed, 16},
                 {ibpfRGB161616Packed, 64}};
    for (const auto& c : cases) {
        // The input has to be built again for each destination because the conversion releases its
        // buffer.
        makePackedInput();
        CImageLayout2D* const pOutput = convert(c.destination, m_input);
        ASSERT_NE(pOutput, &m_input);
        EXPECT_EQ(pOutput->GetPixelFormat(), c.destination);
        const auto f = static_cast<uint16_t>(c.factor);
        for (uint32_t y = 0; y < 2; ++y) {
            // Samples come out in B G R order: the first word holds 1023, 512, 0 from its lowest
            // field up and is read back as 0, 512, 1023, each times the factor.
            EXPECT_EQ(rowSamples(*pOutput, y, 6), (Samples{0, static_cast<uint16_t>(512 * f),
                                                           static_cast<uint16_t>(1023 * f), static_cast<uint16_t>(3 * f),
                                                           static_cast<uint16_t>(2 * f), f}))
                << GetPixelFormatAsString(c.destination);
        }
        // The separate output made the input release its buffer.
        EXPECT_EQ(m_input.GetBuffer(), nullptr);
        pOutput->ReleaseBuffer();
    }
}

TEST_F(FromBGR101010, ToMono8IsTheGreyOfTheTopEightBits)
{
    // Grey pixels, and a colour one compared with the grey of the 8-bit B G R pixel of its top bits.
    makeRows(m_input, ibpfBGR101010Packed_V2,
             std::vector<uint32_t>{word(1023, 1023, 1023), word(400, 400, 400), word(0x3FC, 0x200, 0x0F0)});
    CImageLayout2D* const pOutput = convert(ibpfMono8, m_input);
    // The row is copied before the output is released, because its third pixel is compared after a
    // second conversion.
    const Bytes grey = rowBytes(*pOutput, 1, 3);
    EXPECT_EQ(grey[0], 255);
    EXPECT_EQ(grey[1], 100);
    pOutput->ReleaseBuffer();
    EXPECT_EQ(m_intermediate1.GetBuffer()->GetLockCount(), 0);

    CImageLayout2D rgb(ibpfRGB888Packed);
    makeImage(rgb, ibpfRGB888Packed, 1, 1);
    // The fields of the coloured pixel without their two low bits, blue first: 0x3C, 0x80, 0xFF.
    // Converting them through the same filter gives the expected grey without repeating its
    // weights here.
    const Bytes bgr{0x0F0 >> 2, 0x200 >> 2, 0x3FC >> 2};
    std::memcpy(data(rgb), bgr.data(), 3);
    CImageLayout2D* const pReference = convert(ibpfMono8, rgb);
    EXPECT_EQ(grey[2], rowBytes(*pReference, 0, 1)[0]);
    pReference->ReleaseBuffer();
    rgb.ReleaseBuffer();
}

TEST_F(FromBGR101010, ToMono12PackedPacksTheTenBitGreyTimesFour)
{
    for (const TImageBufferPixelFormat destination : {ibpfMono12Packed_V1, ibpfMono12Packed_V2}) {
        // 3 x 2: the pair of pixels 2 and 3 straddles the rows.
        makeImage(m_input, ibpfBGR101010Packed_V2, 3, 2);
        // Equal red, green and blue make the expected grey the value itself, apart from rounding
        // in the weighting.
        const uint32_t values[6] = {1023, 0, 512, 1, 700, 3};
        for (int i = 0; i < 6; ++i) {
            const uint32_t w = word(values[i], values[i], values[i]);
            std::memcpy(data(m_input) + (i / 3) * m_input.GetLinePitch(0) + 4 * (i % 3), &w, 4);
        }
        // The grey of the unpacked 10-bit samples, as the 2-byte RGB grey computes it.
        CImageLayout2D unpacked(ibpfRGB101010Packed);
        makeImage(unpacked, ibpfRGB101010Packed, 3, 2);
        CImageLayout2D grey(ibpfMono10);
        makeImage(grey, ibpfMono10, 3, 2);
        const int bgr[3] = {2, 1, 0};
        CFltFormatConvert::UnpackBGR101010Packed_V2(m_input, unpacked, 3, 2, bgr);
        // RGBPackedToMonoNoAlpha takes no width or height, so the region must be set before the
        // call.
        m_pFilter->SetRegionSize(3, 2);
        m_pFilter->RGBPackedToMonoNoAlpha(unpacked, grey, m_pDriver.get(), bgr);

        CImageLayout2D* const pOutput = convert(destination, m_input);
        ASSERT_NE(pOutput, &m_input);
        EXPECT_EQ(pOutput->GetPixelFormat(), destination);
        Bytes expected(9, 0);
        for (int i = 0; i < 6; ++i) {
            const uint16_t sample = rowSamples(grey, static_cast<uint32_t>(i / 3), 3)[static_cast<size_t>(i % 3)];
            // The weighted sum may miss the common channel value by one, hence the tolerance. The
            // packed bytes are then compared exactly, using the computed sample and not the
            // nominal one.
            EXPECT_NEAR(sample, values[i], 1);
            (destination == ibpfMono12Packed_V1 ? SetMono12PackedV1Sample
                                                : SetMono12PackedV2Sample)(expected.data(), i,
                                                                           static_cast<uint16_t>(sample * 4));
        }
        unpacked.ReleaseBuffer();
        grey.ReleaseBuffer();
        EXPECT_EQ(imageBytes(*pOutput), expected) << GetPixelFormatAsString(destination);
        // The input, reused as the 12-bit grey image, was released; so were both intermediates.
        EXPECT_EQ(m_input.GetBuffer(), nullptr);
        // A lock count of 0 means that no intermediate is still held, although its buffer stays
        // attached for reuse.
        EXPECT_EQ(m_intermediate1.GetBuffer()->GetLockCount(), 0);
        EXPECT_EQ(m_intermediate2.GetBuffer()->GetLockCount(), 0);
        pOutput->ReleaseBuffer();
    }
}

TEST_F(FromBGR101010, OneThreadGivesWhatAllThreadsGive)
{
    const auto run = [&](TImageBufferPixelFormat destination, int threadCount) {
        // An odd width: 12-bit packed rows share bytes.
        makeImage(m_input, ibpfBGR101010Packed_V2, 641, 480);
        // The fixed seed gives the runs with different thread counts identical input, which is
        // rebuilt because each conversion releases it.
        std::mt19937 random(5);
        auto* const pWords = reinterpret_cast<uint32_t*>(data(m_input));
        for (uint32_t y = 0; y < 480; ++y) {
            for (uint32_t x = 0; x < 641; ++x) {
                // The pitch is in bytes and is divided by 4 to step in words. The mask clears the
                // two bits above the three 10-bit fields.
                pWords[y * m_input.GetLinePitch(0) / 4 + x] = static_cast<uint32_t>(random()) & 0x3FFFFFFF;
            }
        }
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threadCount);
        CImageLayout2D* const pOutput = convert(destination, m_input);
        omp_set_num_threads(previous);
        const Bytes bytes = imageBytes(*pOutput);
        pOutput->ReleaseBuffer();
        return bytes;
    };
    // Three different routes: shifted two-byte RGB, 8-bit grey, and the 12-bit stream, where 641
    // pixels per row make neighbouring rows share a byte.
    for (const TImageBufferPixelFormat destination : {ibpfRGB141414Packed, ibpfMono8, ibpfMono12Packed_V2}) {
        const Bytes single = run(destination, 1);
        EXPECT_EQ(run(destination, omp_get_num_procs()), single) << GetPixelFormatAsString(destination);
    }
}

} // namespace
} // namespace zv::test
