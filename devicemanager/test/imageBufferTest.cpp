// The image buffer descriptors and DMR_AllocImageBuffer, without a device.
#include "quandorTestEnvironment.h"

#include <cstring>
#include <string>
#include <vector>

namespace quandortest {
namespace {

// Pointers of the packed records, read into locals before gtest takes references to them.
const void* dataOf(const ImageBuffer& buffer)
{
    return buffer.vpData;
}
// Returns null for a descriptor without channels, so callers check the result before they index
// the array.
const ChannelData* channelsOf(const ImageBuffer& buffer)
{
    return buffer.pChannels;
}

// What one entry of the channel array must hold. The index is explicit, so a case can check a
// selection: the YUV411 case expects three channels but looks only at channel 1.
struct ChannelExpectation
{
    int index;
    const char* desc;
    int offset;
    int linePitch;
    int pixelPitch;
};

// One allocation: what it yields, or its refusal with the last error text.
struct AllocCase
{
    // Becomes the last part of the test name, so it must be unique in the table and consist of
    // letters, digits or underscores, as gtest demands.
    const char* name;
    // An int instead of the enumeration type, so that the table can also hold values without an
    // enumerator, such as 19, 31 or -2. The test casts it at the call.
    int format;
    int width;
    int height;
    // 0 means that the allocation succeeds and the numeric fields below are compared. With any
    // other value only this code and the text are compared, which is why the refusal rows fill the
    // rest with zeros.
    int expected;
    const char* text;
    // Cannot be used to work out the size. Mono12Packed_V1 reports 2 although 640 pixels take 960
    // bytes (1.5 each), and RGBx888Planar reports 3 although 8 x 2 pixels take 64 bytes (4 each).
    int bytesPerPixel;
    int size;
    int channelCount;
    std::vector<ChannelExpectation> channels;
};

class AllocImageBuffer : public ::testing::TestWithParam<AllocCase>
{
};

// Runs once per table row. A refused row ends after the error checks; an accepted row goes on to
// compare the descriptor, write to the pixel block, compare the listed channels and release the
// buffer.
TEST_P(AllocImageBuffer, FillsTheDescriptorOrRefusesWithoutAllocating)
{
    const AllocCase& c = GetParam();
    // Starts as null because the refusal branch proves "nothing allocated" by finding the pointer
    // unchanged.
    ImageBuffer* pBuffer = nullptr;
    ASSERT_EQ(DMR_AllocImageBuffer(&pBuffer, static_cast<TImageBufferPixelFormat>(c.format), c.width, c.height),
              c.expected);
    if (c.expected != 0) {
        EXPECT_EQ(pBuffer, nullptr);
        EXPECT_EQ(lastErrorText(), c.text);
        return;
    }
    // ASSERT rather than EXPECT: everything below dereferences the pointer. The same holds for the
    // channel array further down.
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->pixelFormat, c.format);
    EXPECT_EQ(pBuffer->iWidth, c.width);
    EXPECT_EQ(pBuffer->iHeight, c.height);
    EXPECT_EQ(pBuffer->iBytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(pBuffer->iSize, c.size);
    EXPECT_EQ(pBuffer->iChannelCount, c.channelCount);
    EXPECT_NE(dataOf(*pBuffer), nullptr);
    ASSERT_NE(channelsOf(*pBuffer), nullptr);
    // The whole block is usable.
    std::memset(pBuffer->vpData, 0x5A, static_cast<size_t>(pBuffer->iSize));
    // The index is not checked against the channel count, so a table row must list only indices
    // that the format really has.
    for (const ChannelExpectation& e : c.channels) {
        const ChannelData& channel = pBuffer->pChannels[e.index];
        EXPECT_STREQ(channel.szChannelDesc, e.desc) << e.index;
        // Planar example, YUV422 at 640 x 480: Y takes 640 * 480 = 307200 bytes, so U starts
        // there; U takes 320 * 480 = 153600, so V starts at 460800 and the total is 614400. In the
        // packed rows each listed channel has offset 0, so the offset does not tell its place
        // within a pixel.
        EXPECT_EQ(channel.iChannelOffset, e.offset) << e.index;
        EXPECT_EQ(channel.iLinePitch, e.linePitch) << e.index;
        // The distance in bytes between two samples of the same channel. In UYVY each pixel has
        // its own Y (2), while two pixels share one U and one V (4).
        EXPECT_EQ(channel.iPixelPitch, e.pixelPitch) << e.index;
    }
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pBuffer), 0);
    EXPECT_EQ(pBuffer, nullptr);
}

// Accepted formats come first, then refusals by width granularity, format value, dimensions and
// total size. RGBx888Planar has four planes of 16 bytes but three channels, so its last 16 bytes
// belong to no listed channel. Of the two size rows, 9600000000 would wrap to 1010065408 in 32
// bits and pass for a plausible size, while 65536 * 16384 * 2 = 2147483648 exceeds the largest int
// by exactly one.
INSTANTIATE_TEST_SUITE_P(
    ImageBufferRecords, AllocImageBuffer,
    ::testing::Values(
        AllocCase{"BGR888Packed",
                  ibpfBGR888Packed,
                  640,
                  480,
                  0,
                  "",
                  3,
                  921600,
                  3,
                  {{0, "B", 0, 1920, 3}, {1, "G", 0, 1920, 3}, {2, "R", 0, 1920, 3}}},
        AllocCase{"YUV422Planar",
                  ibpfYUV422Planar,
                  640,
                  480,
                  0,
                  "",
                  2,
                  614400,
                  3,
                  {{0, "Y", 0, 640, 1}, {1, "U", 307200, 320, 1}, {2, "V", 460800, 320, 1}}},
        AllocCase{
            "Mono12PackedV1", ibpfMono12Packed_V1, 640, 4, 0, "", 2, 960 * 4, 1, {{0, "Mono12Packed_V1", 0, 960, 2}}},
        AllocCase{"Mono16", ibpfMono16, 10, 3, 0, "", 2, 60, 1, {{0, "Mono16", 0, 20, 2}}},
        AllocCase{"RGBx888Planar",
                  ibpfRGBx888Planar,
                  8,
                  2,
                  0,
                  "",
                  3,
                  64,
                  3,
                  {{0, "R", 0, 8, 1}, {1, "G", 16, 8, 1}, {2, "B", 32, 8, 1}}},
        AllocCase{"YUV422UYVYPacked",
                  ibpfYUV422_UYVYPacked,
                  8,
                  2,
                  0,
                  "",
                  2,
                  32,
                  3,
                  {{0, "U", 0, 16, 4}, {1, "Y", 0, 16, 2}, {2, "V", 0, 16, 4}}},
        AllocCase{"YUV411", ibpfYUV411_UYYVYY_Packed, 8, 2, 0, "", 2, 24, 3, {{1, "Y", 0, 12, 2}}},
        AllocCase{"Mono12PackedV1OddWidth",
                  ibpfMono12Packed_V1,
                  641,
                  480,
                  DMR_INVALID_PARAMETER,
                  "For Mono12Packed_V1/V2 the width must be a multiple of 2",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"Mono12PackedV2OddWidth",
                  ibpfMono12Packed_V2,
                  3,
                  480,
                  DMR_INVALID_PARAMETER,
                  "For Mono12Packed_V1/V2 the width must be a multiple of 2",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"YUV411WidthSix",
                  ibpfYUV411_UYYVYY_Packed,
                  6,
                  2,
                  DMR_INVALID_PARAMETER,
                  "For YUV411_UYYVYY_Packed the width must be a multiple of 4",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"UnassignedFormat", 19, 8, 8, DMR_INVALID_PARAMETER, "Invalid pixel format: 19", 0, 0, 0, {}},
        AllocCase{"FormatAboveTheLast", 31, 8, 8, DMR_INVALID_PARAMETER, "Invalid pixel format: 31", 0, 0, 0, {}},
        AllocCase{"FormatBelowAuto", -2, 8, 8, DMR_INVALID_PARAMETER, "Invalid pixel format: -2", 0, 0, 0, {}},
        AllocCase{"Raw",
                  ibpfRaw,
                  8,
                  8,
                  DMR_INVALID_PARAMETER,
                  "'ibpfRaw' is not a valid pixel format for this operation",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"Auto",
                  ibpfAuto,
                  8,
                  8,
                  DMR_INVALID_PARAMETER,
                  "'ibpfAuto' is not a valid pixel format for this operation",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"ZeroWidth",
                  ibpfMono8,
                  0,
                  8,
                  DMR_INVALID_PARAMETER,
                  "Both 'width' and 'height' must be larger than 0",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"NegativeHeight",
                  ibpfMono8,
                  8,
                  -1,
                  DMR_INVALID_PARAMETER,
                  "Both 'width' and 'height' must be larger than 0",
                  0,
                  0,
                  0,
                  {}},
        // 6 * 40000 * 40000 bytes wrap around in 32 bits.
        AllocCase{"SizeBeyondTheIntRange",
                  ibpfRGB161616Packed,
                  40000,
                  40000,
                  DMR_INVALID_PARAMETER,
                  "An image of 40000 x 40000 pixels in this format needs 9600000000 bytes, more than 2147483647",
                  0,
                  0,
                  0,
                  {}},
        AllocCase{"SizeJustBeyondTheIntRange",
                  ibpfMono16,
                  65536,
                  16384,
                  DMR_INVALID_PARAMETER,
                  "An image of 65536 x 16384 pixels in this format needs 2147483648 bytes, more than 2147483647",
                  0,
                  0,
                  0,
                  {}}),
    [](const ::testing::TestParamInfo<AllocCase>& info) { return std::string(info.param.name); });

// The second call has two faults, a null pointer and an unusable format. The text it leaves names
// the format, which shows the order of the checks.
TEST(ImageBufferRecords, AllocWithoutPointerIsRefusedAfterTheFormatChecks)
{
    EXPECT_EQ(DMR_AllocImageBuffer(nullptr, ibpfMono8, 8, 8), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'ppBuffer'(NULL)");
    EXPECT_EQ(DMR_AllocImageBuffer(nullptr, ibpfRaw, 8, 8), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "'ibpfRaw' is not a valid pixel format for this operation");
}

TEST(ImageBufferRecords, DescriptorHasChannelsOnlyForAPositiveCount)
{
    // A negative count is accepted like 0, and the descriptor then reports 0, not -1.
    for (const int count : {0, -1}) {
        ImageBuffer* pBuffer = nullptr;
        ASSERT_EQ(DMR_AllocImageRequestBufferDesc(&pBuffer, count), 0);
        EXPECT_EQ(pBuffer->iChannelCount, 0);
        EXPECT_EQ(channelsOf(*pBuffer), nullptr);
        EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pBuffer), 0);
        EXPECT_EQ(pBuffer, nullptr);
    }
    ImageBuffer* pBuffer = nullptr;
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(&pBuffer, 2), 0);
    EXPECT_EQ(pBuffer->iChannelCount, 2);
    ASSERT_NE(channelsOf(*pBuffer), nullptr);
    // Looks at the last of the two entries, so the whole array must start with empty names, not
    // just its first element.
    EXPECT_EQ(pBuffer->pChannels[1].szChannelDesc[0], '\0');
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pBuffer), 0);
    // The release above has set the pointer to null, so releasing twice through the same variable
    // is refused instead of freeing the memory again.
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pBuffer), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for '*ppBuffer'(NULL)");
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'ppBuffer'(NULL)");
}

// The destination goes from 5 channels to 3 and then to none. Each copy must therefore replace
// both the array and its count, whatever the descriptor held before.
TEST(ImageBufferRecords, CopyIntoAnExistingDescriptorReplacesItsChannels)
{
    ImageBuffer* pSource = nullptr;
    ASSERT_EQ(DMR_AllocImageBuffer(&pSource, ibpfRGB888Packed, 4, 2), 0);
    ImageBuffer* pCopy = nullptr;
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(&pCopy, 5), 0);
    ASSERT_EQ(DMR_CopyImageRequestBufferDesc(pSource, &pCopy, 0), 0);
    EXPECT_EQ(pCopy->iChannelCount, 3);
    EXPECT_EQ(dataOf(*pCopy), dataOf(*pSource)) << "a descriptor copy shares the pixels";
    EXPECT_NE(channelsOf(*pCopy), channelsOf(*pSource));
    // Compares whole records byte by byte, so the bytes of the name after its terminator must
    // match as well.
    EXPECT_EQ(std::memcmp(pCopy->pChannels, pSource->pChannels, 3 * sizeof(ChannelData)), 0);

    ImageBuffer* pEmpty = nullptr;
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(&pEmpty, 0), 0);
    ASSERT_EQ(DMR_CopyImageRequestBufferDesc(pEmpty, &pCopy, 0), 0);
    EXPECT_EQ(pCopy->iChannelCount, 0);
    EXPECT_EQ(channelsOf(*pCopy), nullptr);

    EXPECT_EQ(DMR_CopyImageRequestBufferDesc(pSource, &pCopy, 1), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'flags' must be 0");
    // Flags and pointers are refused with different codes, so the code alone tells which check
    // came first when both arguments are wrong.
    EXPECT_EQ(DMR_CopyImageRequestBufferDesc(nullptr, &pCopy, 1), DEV_INPUT_PARAM_INVALID) << "flags are checked first";
    EXPECT_EQ(DMR_CopyImageRequestBufferDesc(nullptr, &pCopy, 0), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pSrc'(NULL)");
    EXPECT_EQ(DMR_CopyImageRequestBufferDesc(pSource, nullptr, 0), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'ppDst'(NULL)");
    // The two descriptors go through the descriptor release, as neither was given pixels of its
    // own. The source was allocated with pixels and needs the buffer release.
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pEmpty), 0);
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pCopy), 0);
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pSource), 0);
}

TEST(ImageBufferRecords, DeepCopyOwnsACopyOfThePixels)
{
    ImageBuffer* pSource = nullptr;
    ASSERT_EQ(DMR_AllocImageBuffer(&pSource, ibpfMono8, 16, 4), 0);
    // The values run from 0 to 189 without wrapping, so all 64 bytes differ and a shifted or
    // shortened copy would show in the comparison.
    for (int i = 0; i < 64; ++i)
        static_cast<uint8_t*>(pSource->vpData)[i] = static_cast<uint8_t>(i * 3);
    ImageBuffer* pCopy = nullptr;
    ASSERT_EQ(DMR_CopyImageBuffer(pSource, &pCopy, 0), 0);
    ASSERT_NE(dataOf(*pCopy), nullptr);
    EXPECT_NE(dataOf(*pCopy), dataOf(*pSource));
    EXPECT_EQ(std::memcmp(pCopy->vpData, pSource->vpData, 64), 0);
    // The refused call must leave the existing copy intact, since it is released next.
    EXPECT_EQ(DMR_CopyImageBuffer(pSource, &pCopy, 1), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pCopy), 0);

    // No pixel data: the copy has none either.
    pSource->iSize = 0;
    // The source still points to its pixels here, so it is the size of 0 that decides that there
    // is nothing to copy.
    ASSERT_EQ(DMR_CopyImageBuffer(pSource, &pCopy, 0), 0);
    EXPECT_EQ(dataOf(*pCopy), nullptr);
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pCopy), 0);
    // Puts the size back so that the descriptor matches the block it holds again before it is
    // released.
    pSource->iSize = 64;
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pSource), 0);
}

// The error text tells the two null cases apart: a missing pointer variable is 'ppBuffer', a
// variable that holds null is '*ppBuffer'.
TEST(ImageBufferRecords, ReleaseOfABufferChecksItsPointers)
{
    EXPECT_EQ(DMR_ReleaseImageBuffer(nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'ppBuffer'(NULL)");
    ImageBuffer* pBuffer = nullptr;
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pBuffer), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for '*ppBuffer'(NULL)");
    ASSERT_EQ(DMR_AllocImageRequestBufferDesc(&pBuffer, 1), 0);
    EXPECT_EQ(DMR_ReleaseImageBuffer(&pBuffer), 0) << "a descriptor without pixels";
    EXPECT_EQ(pBuffer, nullptr);
}

// Needs C linkage, as the linker would otherwise look for a mangled C++ name.
extern "C" int quandorRecordLayoutViolations(void);

TEST(ImageBufferRecords, LayoutOfThePublicRecordsSeenFromC)
{
    EXPECT_EQ(quandorRecordLayoutViolations(), 0);
}

} // namespace
} // namespace quandortest
