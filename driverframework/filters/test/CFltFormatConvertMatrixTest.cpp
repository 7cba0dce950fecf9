// Every registered source to every destination through Execute: converted with the destination's layout or refused
// exactly where the conversion tables say so, inside the buffers, independent of the thread count, writing every
// byte but those listed in unwrittenByte(), and leaving no intermediate buffer behind.
#include "driverframework/CFltFormatConvert.h"

#include "formatConvertFixture.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zv::test {
namespace {

bool isYUV422Source(TImageBufferPixelFormat s)
{
    return s == ibpfYUV422Packed || s == ibpfYUV422_UYVYPacked || s == ibpfYUV422Planar || s == ibpfYUV422_10Packed ||
           s == ibpfYUV422_UYVY_10Packed;
}

bool isRGBDestination(TImageBufferPixelFormat d)
{
    return d == ibpfRGB888Packed || d == ibpfBGR888Packed || d == ibpfRGBx888Packed || d == ibpfRGB888Planar ||
           d == ibpfRGBx888Planar || d == ibpfBGR101010Packed_V2 ||
           (d >= ibpfRGB101010Packed && d <= ibpfRGB161616Packed);
}

// Bytes per pixel of a packed destination (0 for planar ones).
uint32_t pixelBytes(TImageBufferPixelFormat d)
{
    switch (d) {
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
        return 3;
    case ibpfRGBx888Packed:
    case ibpfBGR101010Packed_V2:
        return 4;
    case ibpfYUV422Packed:
    case ibpfYUV422_UYVYPacked:
        return 2;
    case ibpfYUV422_10Packed:
    case ibpfYUV422_UYVY_10Packed:
        return 4;
    default:
        return d >= ibpfRGB101010Packed && d <= ibpfRGB161616Packed ? 6 : 0;
    }
}

// The bytes of an output that a conversion leaves as the installed buffer held them, each for a reason:
// - the fourth byte of RGBx888Packed pixels and the fourth plane of RGBx888Planar: no source has a fourth channel;
// - the last pixel of an odd-width row where the 4:2:2 to RGB primitives convert whole pairs only (4:2:2 and
//   4:1:1 sources, the latter through a 4:2:2 intermediate), also through the RGB intermediates of the wider RGB
//   formats; the 10-bit 4:2:2 to 16-bit RGB routine converts the unpaired pixel itself;
// - the V of the unpaired last pixel of an odd-width row written as 4:2:2 from 4:4:4 (it has no V of its own) and,
//   for the 8-bit grey and RGB sources, the whole unpaired last pixel that the 4:2:2 primitives skip;
// - the 4:1:1 bytes of a short last group that the 4:2:2 to 4:1:1 repacking does not write.
bool unwrittenByte(TImageBufferPixelFormat s, TImageBufferPixelFormat d, const CImageLayout2D& out, uint64_t at)
{
    const uint32_t w = out.GetWidth();
    // Bytes of the buffer outside every row: behind the planes of odd-width planar 4:2:2 and behind the rows of
    // 4:1:1, whose image size rounds up to whole pixel pairs of the image.
    if (d == ibpfYUV422Planar) {
        const auto isInPlane = [&](int k) {
            return at >= out.GetChannelOffset(k) &&
                   at < out.GetChannelOffset(k) + uint64_t{out.GetLinePitch(k)} * out.GetHeight();
        };
        if (!isInPlane(0) && !isInPlane(1) && !isInPlane(2)) {
            return true;
        }
    }
    if (d == ibpfYUV411_UYYVYY_Packed && at >= uint64_t{out.GetLinePitch(0)} * out.GetHeight()) {
        return true;
    }
    if (d == ibpfRGBx888Packed && at % out.GetLinePitch(0) % 4 == 3) {
        return true;
    }
    if (d == ibpfRGBx888Planar && at >= out.GetChannelOffset(3)) {
        return true;
    }
    // The last pixel of an odd pixel count in the 12-bit packed stream fills one and a half of its pair's bytes.
    const uint64_t pixels = uint64_t{w} * out.GetHeight();
    if ((d == ibpfMono12Packed_V1 || d == ibpfMono12Packed_V2) && pixels % 2 != 0) {
        return at >= 3 * (pixels / 2) + 1;
    }
    const bool isOdd = w % 2 != 0;
    // The 10-bit 4:2:2 to 16-bit RGB routine writes nothing below 2 pixels.
    if (w == 1 && (s == ibpfYUV422_10Packed || s == ibpfYUV422_UYVY_10Packed) &&
        (d == ibpfBGR101010Packed_V2 || (d >= ibpfRGB101010Packed && d <= ibpfRGB161616Packed))) {
        return true;
    }
    const bool isTenBit422 = s == ibpfYUV422_10Packed || s == ibpfYUV422_UYVY_10Packed;
    const bool isTenBitRGB = d == ibpfBGR101010Packed_V2 || (d >= ibpfRGB101010Packed && d <= ibpfRGB161616Packed);
    if (isOdd && (isYUV422Source(s) || s == ibpfYUV411_UYYVYY_Packed) && isRGBDestination(d) &&
        !(isTenBit422 && isTenBitRGB)) {
        const uint32_t bytes = pixelBytes(d);
        if (bytes != 0) {
            return at % out.GetLinePitch(0) >= static_cast<uint64_t>(w - 1) * bytes;
        }
        // Planar: the last entry of every plane row.
        const uint64_t inPlane = at % (uint64_t{w} * out.GetHeight());
        return inPlane % w == w - 1;
    }
    const bool isRGB8Source = s == ibpfMono8 || s == ibpfRGB888Packed || s == ibpfBGR888Packed ||
                              s == ibpfRGBx888Packed || s == ibpfRGB888Planar || s == ibpfRGBx888Planar;
    const bool isYUV444Source =
        s == ibpfYUV444Packed || s == ibpfYUV444_UYVPacked || s == ibpfYUV444_10Packed || s == ibpfYUV444_UYV_10Packed;
    if (isOdd && (isYUV444Source || isRGB8Source) && pixelBytes(d) != 0 && !isRGBDestination(d)) {
        const uint64_t inRow = at % out.GetLinePitch(0);
        const uint64_t last = static_cast<uint64_t>(w - 1) * pixelBytes(d);
        if (isRGB8Source) {
            return inRow >= last;
        }
        // Y0 U Y1 V / U Y0 V Y1: the V position of the unpaired pixel is its second half.
        return inRow >= last + pixelBytes(d) / 2;
    }
    // The sources above 8 bits are narrowed to 8 bits and take the 8-bit routes to 4:2:2 from there.
    const bool isNarrowedMono = s == ibpfMono10 || s == ibpfMono12 || s == ibpfMono14 || s == ibpfMono16 ||
                                s == ibpfMono12Packed_V1 || s == ibpfMono12Packed_V2;
    const bool isNarrowedRGB = s == ibpfBGR101010Packed_V2 || (s >= ibpfRGB101010Packed && s <= ibpfRGB161616Packed);
    if (isOdd && (isNarrowedMono || isNarrowedRGB) && (d == ibpfYUV422Packed || d == ibpfYUV422_UYVYPacked)) {
        return at % out.GetLinePitch(0) >= static_cast<uint64_t>(w - 1) * pixelBytes(d);
    }
    // The RGB to planar 4:2:2 primitives convert whole pairs: the Y of the unpaired last pixel stays.
    if (d == ibpfYUV422Planar && isOdd && ((isRGB8Source && s != ibpfMono8) || isNarrowedRGB) &&
        at < out.GetChannelOffset(1)) {
        return at % w == w - 1;
    }
    if (d == ibpfYUV411_UYYVYY_Packed && w % 4 != 0 && s != ibpfMono8 && s != ibpfYUV422Planar && !isYUV444Source &&
        s != ibpfYUV411_UYYVYY_Packed) {
        return at % out.GetLinePitch(0) >= static_cast<uint64_t>(w / 4) * 6;
    }
    return false;
}

struct MatrixOutcome
{
    int32_t result = -1;
    Bytes bytes;
    std::string error;
};

class FormatConvertMatrix : public FormatConvertTest, public ::testing::WithParamInterface<TImageBufferPixelFormat>
{
protected:
    MatrixOutcome run(TImageBufferPixelFormat d, uint32_t width, uint32_t height, uint16_t fill, int threads)
    {
        const TImageBufferPixelFormat s = GetParam();
        fillInstalledBuffers(true, fill);
        CImageLayout2D input(s);
        makeImage(input, s, width, height);
        std::mt19937 random(width * 7919 + height * 31 + static_cast<uint32_t>(d));
        for (uint64_t i = 0; i < input.GetImageSize(); ++i) {
            data(input)[i] = static_cast<uint8_t>(random());
        }
        m_logger.clear();
        m_pFilter->SetOutputFormat(d);
        const int previous = omp_get_max_threads();
        omp_set_num_threads(threads);
        MatrixOutcome outcome;
        CImageLayout2D* const pOutput = m_pFilter->Execute(m_pDriver.get(), m_pRequest, &input, outcome.result);
        omp_set_num_threads(previous);
        if (outcome.result == CProcHead::srApplied) {
            CImageLayout2D expected(d);
            expected.Allocate(d, width, height);
            EXPECT_EQ(pOutput->GetPixelFormat(), d);
            EXPECT_EQ(pOutput->GetWidth(), width);
            EXPECT_EQ(pOutput->GetHeight(), height);
            // An input relabelled in place keeps its buffer and image size.
            if (pOutput != &input) {
                EXPECT_EQ(pOutput->GetImageSize(), expected.GetImageSize());
            }
            outcome.bytes.assign(data(*pOutput), data(*pOutput) + pOutput->GetImageSize());
        } else {
            const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
            outcome.error = errors.empty() ? std::string() : errors[0];
        }
        if (pOutput != &input && pOutput != nullptr) {
            pOutput->ReleaseBuffer();
        }
        input.ReleaseBuffer();
        for (const CImageLayout2D* pIntermediate : {&m_intermediate1, &m_intermediate2}) {
            EXPECT_TRUE(pIntermediate->GetBuffer() == nullptr || pIntermediate->GetBuffer()->GetLockCount() == 0);
        }
        return outcome;
    }

    void check(TImageBufferPixelFormat d, uint32_t width, uint32_t height)
    {
        const TImageBufferPixelFormat s = GetParam();
        const std::string what = std::string(GetPixelFormatAsString(s)) + " to " +
                                 (d == ibpfRaw ? "ibpfRaw" : GetPixelFormatAsString(d)) + " " + std::to_string(width) +
                                 "x" + std::to_string(height);
        const MatrixOutcome zeros = run(d, width, height, 0x0000, 1);
        if (s == ibpfRaw || s == ibpfYUV444Planar || s == ibpfMono32) {
            // Not registered: the filter never converts from them.
            EXPECT_EQ(zeros.result, CProcHead::srFailed) << what;
            return;
        }
        const MatrixOutcome zerosAll = run(d, width, height, 0x0000, omp_get_max_threads());
        const MatrixOutcome ones = run(d, width, height, 0xFFFF, omp_get_max_threads());
        EXPECT_EQ(zeros.result, zerosAll.result) << what;
        EXPECT_EQ(zeros.result, ones.result) << what;
        if (d == ibpfRaw || d == ibpfYUV444Planar || d == ibpfMono32) {
            EXPECT_EQ(zeros.result, CProcHead::srFailed) << what;
            EXPECT_NE(zeros.error.find("Cannot convert"), std::string::npos) << what << ": " << zeros.error;
            return;
        }
        if (zeros.result != CProcHead::srApplied) {
            EXPECT_EQ(zeros.result, CProcHead::srFailed) << what;
            EXPECT_LT(width, 4u) << what << ": " << zeros.error;
            EXPECT_NE(zeros.error.find("errorCode: -2112"), std::string::npos) << what << ": " << zeros.error;
            return;
        }
        EXPECT_EQ(zeros.bytes, zerosAll.bytes) << what;
        ASSERT_EQ(zeros.bytes.size(), ones.bytes.size()) << what;
        CImageLayout2D layout(d);
        layout.Allocate(d, width, height);
        int reported = 0;
        for (uint64_t i = 0; i < zeros.bytes.size(); ++i) {
            if (zeros.bytes[i] != ones.bytes[i] && !unwrittenByte(s, d, layout, i) && reported++ < 3) {
                ADD_FAILURE() << what << ": byte " << i << " left unwritten";
            }
        }
    }
};

TEST_P(FormatConvertMatrix, EveryDestinationConvertsOrIsRefusedAsSpecified)
{
    for (int value = ibpfRaw; value <= ibpfRGB888Planar; ++value) {
        const auto d = static_cast<TImageBufferPixelFormat>(value);
        if (!isValidPixelFormat(d)) {
            continue;
        }
        for (uint32_t height = 1; height <= 3; ++height) {
            for (uint32_t width = 1; width <= 9; ++width) {
                check(d, width, height);
            }
        }
        check(d, 259, 129);
    }
}

std::vector<TImageBufferPixelFormat> validPixelFormats()
{
    std::vector<TImageBufferPixelFormat> sources;
    for (int value = ibpfRaw; value <= ibpfRGB888Planar; ++value) {
        const auto s = static_cast<TImageBufferPixelFormat>(value);
        if (isValidPixelFormat(s)) {
            sources.push_back(s);
        }
    }
    return sources;
}

INSTANTIATE_TEST_SUITE_P(Sources, FormatConvertMatrix, ::testing::ValuesIn(validPixelFormats()), [](const auto& info) {
    return info.param == ibpfRaw ? std::string("Raw") : std::string(GetPixelFormatAsString(info.param) + 4);
});

} // namespace
} // namespace zv::test
