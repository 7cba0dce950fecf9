// Image buffers saved to and loaded from image files, read back through FreeImage and through the ffmpeg tool.
#include "testDriverPluginFixture.h"
#include "videoTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quandortest {
namespace {

// Both sides leave lines that are no multiple of four bytes: 14 bytes for grey and 42 for 24-bit
// colour. A BMP has to pad such lines, so a reader that mistakes padding for pixels shows up. The
// even width also starts each line of a 12-bit packed picture on a whole byte.
constexpr int kPictureWidth = 14;
constexpr int kPictureHeight = 7;

// Sample c (0 R, 1 G, 2 B; 0 for grey) of pixel x, y of the test picture, with bits bits: no two lines alike, so that
// a picture upside down differs.
uint32_t sampleOf(int x, int y, int c, int bits)
{
    // The mask keeps the low bits, so the 8-bit picture is not the top of the 16-bit one, and a
    // test must pass the same bits to makePictureImage and to expectedPixels. Pixel 1, 1 of
    // component 0 gives 37 + 1013 + 7 + 211 = 1268, which is 244 in 8 bits and stays 1268 in 12.
    // The largest value of the 14 x 7 picture is 24719, so nothing is cut at 16 bits.
    const uint32_t value = static_cast<uint32_t>(x * 37 + y * 1013 + c * 5009 + x * y * 7 + y * y * 211);
    return value & ((1u << bits) - 1);
}

void put16(uint8_t* p, uint32_t value)
{
    // Low byte first: 0x1234 is stored as 34 12.
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// The test picture in format, of bits bits a sample.
ImageBufferPtr makePictureImage(TImageBufferPixelFormat format, int bits, int width = kPictureWidth,
                                int height = kPictureHeight)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one. The null check below ends the work instead.
    ImageBuffer* pImage = nullptr;
    EXPECT_EQ(DMR_AllocImageBuffer(&pImage, format, width, height), 0) << lastErrorText();
    if (pImage == nullptr)
        return nullptr;
    auto* pData = static_cast<uint8_t*>(pImage->vpData);
    // Bytes that the loop leaves alone, such as line padding and the fourth byte of an RGBx pixel,
    // hold 0xAA. If saving let one of them into a file, the comparison with the expected pixels
    // would fail.
    std::memset(pData, 0xAA, static_cast<size_t>(pImage->iSize));
    const ChannelData* pChannels = pImage->pChannels;
    for (int y = 0; y < height; ++y) {
        uint8_t* pLine = pData + y * pChannels[0].iLinePitch;
        for (int x = 0; x < width; ++x) {
            const uint32_t r = sampleOf(x, y, 0, bits);
            const uint32_t g = sampleOf(x, y, 1, bits);
            const uint32_t b = sampleOf(x, y, 2, bits);
            // Grey is component 0, the same as red, which is why expectedPixels asks for component
            // 0 in a grey picture.
            const uint32_t grey = sampleOf(x, y, 0, bits);
            switch (format) {
            case ibpfMono8:
                pLine[x] = static_cast<uint8_t>(grey);
                break;
            case ibpfMono10:
            case ibpfMono12:
            case ibpfMono14:
            case ibpfMono16:
                // The sample sits in the low bits of its 16-bit word, so a 10-bit sample leaves
                // the upper six bits zero. The shift to full scale is left to the code that saves.
                put16(pLine + 2 * x, grey);
                break;
            case ibpfMono12Packed_V1:
            case ibpfMono12Packed_V2: {
                // The whole image is one stream of pixels.
                const int n = y * width + x;
                // Two pixels share three bytes, so pixels 0, 1, 2 and 3 start at bytes 0, 1, 3 and
                // 4. The position is counted from the start of the image, and the line pitch plays
                // no part.
                uint8_t* p = pData + n + n / 2;
                const bool isV1 = format == ibpfMono12Packed_V1;
                // The even pixel fills its first byte and the low half of the shared one. For
                // 0xABC, V1 writes BC and then A as the low half, while V2 writes AB and then C.
                // The other half of the shared byte is kept for the odd pixel that follows.
                if (n % 2 == 0) {
                    p[0] = static_cast<uint8_t>(isV1 ? grey : grey >> 4);
                    p[1] = static_cast<uint8_t>((p[1] & 0xF0) | ((isV1 ? grey >> 8 : grey) & 0x0F));
                } else {
                    // The odd pixel is laid out alike in both versions: 0xDEF puts F into the high
                    // half of the shared byte and DE into the next. Masking with 0x0F keeps the
                    // bits that the even pixel has just written there.
                    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (grey & 0x0F) << 4);
                    p[1] = static_cast<uint8_t>(grey >> 4);
                }
                break;
            }
            case ibpfRGB888Packed:
                // RGB888Packed has blue at the lowest address, and BGR888Packed below has red
                // there. The names give the opposite order to the bytes in memory.
                pLine[3 * x] = static_cast<uint8_t>(b);
                pLine[3 * x + 1] = static_cast<uint8_t>(g);
                pLine[3 * x + 2] = static_cast<uint8_t>(r);
                break;
            case ibpfBGR888Packed:
                pLine[3 * x] = static_cast<uint8_t>(r);
                pLine[3 * x + 1] = static_cast<uint8_t>(g);
                pLine[3 * x + 2] = static_cast<uint8_t>(b);
                break;
            case ibpfRGBx888Packed:
                // The fourth byte of the pixel is left at its 0xAA filling.
                pLine[4 * x] = static_cast<uint8_t>(b);
                pLine[4 * x + 1] = static_cast<uint8_t>(g);
                pLine[4 * x + 2] = static_cast<uint8_t>(r);
                break;
            case ibpfRGB888Planar:
            case ibpfRGBx888Planar:
                // Each component is a plane of its own, found by its channel's offset and pitch,
                // with plane 0 holding red. The sample is computed again here so that c picks both
                // the plane and the component.
                for (int c = 0; c < 3; ++c)
                    pData[pChannels[c].iChannelOffset + y * pChannels[c].iLinePitch + x] =
                        static_cast<uint8_t>(sampleOf(x, y, c, bits));
                break;
            default:
                // Three 16-bit samples B, G, R.
                put16(pLine + 6 * x, b);
                put16(pLine + 6 * x + 2, g);
                put16(pLine + 6 * x + 4, r);
                break;
            }
        }
    }
    return ImageBufferPtr(pImage);
}

// What a file of the picture loads as: grey or colour, 8 or 16 bits, samples of bits bits scaled to that depth.
std::vector<uint8_t> expectedPixels(bool isColour, bool is16Bit, int bits)
{
    // Colour is listed as B, G, R to match the buffer's byte order, and 16-bit samples go low byte
    // first. A 12-bit 0xABC becomes 0xABC0, stored as C0 AB, in a 16-bit file, and 0xAB in an
    // 8-bit one. The shifts need bits to be between 8 and 16. The size is that of the default
    // picture, so an image made with another width or height can't be compared with this.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            for (const int c : isColour ? std::vector<int>{2, 1, 0} : std::vector<int>{0}) {
                const uint32_t value = sampleOf(x, y, c, bits);
                if (is16Bit) {
                    const uint32_t scaled = value << (16 - bits);
                    pixels.push_back(static_cast<uint8_t>(scaled));
                    pixels.push_back(static_cast<uint8_t>(scaled >> 8));
                } else {
                    pixels.push_back(static_cast<uint8_t>(value >> (bits - 8)));
                }
            }
    return pixels;
}

// The lines of an image without their padding.
std::vector<uint8_t> pixelsOf(const ImageBuffer& image)
{
    std::vector<uint8_t> pixels;
    const auto* pData = static_cast<const uint8_t*>(image.vpData);
    for (int y = 0; y < image.iHeight; ++y) {
        // Lines are found by the pitch of channel 0, so this suits grey and packed images but not
        // planar ones. Dropping the padding lets two images be compared even if their pitches
        // differ.
        const uint8_t* pLine = pData + y * image.pChannels[0].iLinePitch;
        pixels.insert(pixels.end(), pLine, pLine + image.iWidth * image.iBytesPerPixel);
    }
    return pixels;
}

ImageBufferPtr load(const std::string& path)
{
    ImageBuffer* pImage = nullptr;
    // With iffAuto the caller names no format. A failure is recorded here without ending the test,
    // and the pointer starts out null so that a test can check it before reading the image.
    EXPECT_EQ(DMR_LoadImageBuffer(&pImage, path.c_str(), iffAuto), 0) << lastErrorText();
    return ImageBufferPtr(pImage);
}

// One picture format saved as one file format. The value of bits must suit format, because it
// drives both the samples that are written and the ones expected back.
struct RoundTripCase
{
    const char* name;
    TImageBufferPixelFormat format;
    int bits;
    TImageFileFormat fileFormat;
    const char* file;
    // This decides the shape of the expected pixels, grey or colour and 8 or 16 bits, and it often
    // differs from format because a file can't keep every layout.
    TImageBufferPixelFormat loaded;
    // The ffmpeg tool's pixel format for the raw samples of the file; "" for lossy or BMP files.
    const char* decodedAs;
};

class ImageFileRoundTrip : public QuandorTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(ImageFileRoundTrip, LoadsBackThePictureTopLineFirst)
{
    const RoundTripCase& c = GetParam();
    const ImageBufferPtr pImage = makePictureImage(c.format, c.bits);
    // The fourth argument of the table row may be iffAuto, in which case the extension of the file
    // name picks the format, as the auto.bmp and auto.tiff rows rely on.
    ASSERT_EQ(DMR_SaveImageBuffer(pImage.get(), c.file, c.fileFormat), 0) << lastErrorText();
    const ImageBufferPtr pLoaded = load(c.file);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->pixelFormat, c.loaded);
    // The size is asserted, not just expected, since the pixel comparison below has no meaning for
    // a picture of another size.
    ASSERT_EQ(pLoaded->iWidth, kPictureWidth);
    ASSERT_EQ(pLoaded->iHeight, kPictureHeight);
    // The expectation follows the format that was loaded and not the one saved. RGB101010Packed in
    // a BMP comes back as RGB888Packed, so its 10-bit samples are expected shifted right by two.
    const bool isColour = c.loaded == ibpfRGB888Packed || c.loaded == ibpfRGB161616Packed;
    const bool is16Bit = c.loaded == ibpfMono16 || c.loaded == ibpfRGB161616Packed;
    const std::vector<uint8_t> expected = expectedPixels(isColour, is16Bit, c.bits);
    const std::vector<uint8_t> loaded = pixelsOf(*pLoaded);
    // JPEG is lossy, so the test bounds the mean difference per byte instead of each byte. Single
    // samples may be further off than 12, but a picture that is upside down or wrongly scaled
    // should raise the mean well beyond it.
    if (c.fileFormat == iffJPEG) {
        ASSERT_EQ(loaded.size(), expected.size());
        double difference = 0;
        for (size_t i = 0; i < loaded.size(); ++i)
            difference += std::abs(static_cast<int>(loaded[i]) - static_cast<int>(expected[i]));
        EXPECT_LT(difference / static_cast<double>(loaded.size()), 12.0) << "a JPEG of the picture divided by 16";
        return;
    }
    EXPECT_EQ(loaded, expected);
    // The check by a second reader is an extra: without the tool, or for a row that names no tool
    // format, the test ends here with the comparison above already made.
    if (*c.decodedAs == '\0' || !hasTool("ffmpeg"))
        return;
    // A second reader catches errors that cancel out when the same library saves and loads, such
    // as lines or channels swapped both ways. The raw pixels come back through standard output,
    // and the bgr formats in the table match the byte order of the expected pixels.
    const auto decoded =
        runTool({"ffmpeg", "-v", "error", "-i", c.file, "-f", "rawvideo", "-pix_fmt", c.decodedAs, "-"});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::vector<uint8_t>(decoded->begin(), decoded->end()), expected) << "as the ffmpeg tool reads it";
}

// PNG and TIFF keep more than 8 bits, and what has 10, 12 or 14 bits a sample comes back as 16.
// BMP and JPEG bring everything down to 8. The packed grey rows expect the same as unpacked
// Mono12, which shows that the unpacking is right.
const RoundTripCase kRoundTrips[] = {
    {"Mono8AsBMP", ibpfMono8, 8, iffBMP, "a.bmp", ibpfMono8, ""},
    {"Mono8AsPNG", ibpfMono8, 8, iffPNG, "a.png", ibpfMono8, "gray"},
    {"Mono8AsTIFF", ibpfMono8, 8, iffTIFF, "a.tif", ibpfMono8, "gray"},
    {"RGB888PackedAsBMP", ibpfRGB888Packed, 8, iffBMP, "a.bmp", ibpfRGB888Packed, ""},
    {"RGB888PackedAsPNG", ibpfRGB888Packed, 8, iffPNG, "a.png", ibpfRGB888Packed, "bgr24"},
    {"RGB888PackedAsTIFF", ibpfRGB888Packed, 8, iffTIFF, "a.tif", ibpfRGB888Packed, "bgr24"},
    {"Mono16AsPNG", ibpfMono16, 16, iffPNG, "a.png", ibpfMono16, "gray16le"},
    {"Mono16AsTIFF", ibpfMono16, 16, iffTIFF, "a.tif", ibpfMono16, "gray16le"},
    {"RGB161616PackedAsPNG", ibpfRGB161616Packed, 16, iffPNG, "a.png", ibpfRGB161616Packed, "bgr48le"},
    {"RGB161616PackedAsTIFF", ibpfRGB161616Packed, 16, iffTIFF, "a.tif", ibpfRGB161616Packed, "bgr48le"},
    {"Mono10AsPNG", ibpfMono10, 10, iffPNG, "a.png", ibpfMono16, "gray16le"},
    {"Mono12AsPNG", ibpfMono12, 12, iffPNG, "a.png", ibpfMono16, "gray16le"},
    {"Mono12AsJPEG", ibpfMono12, 12, iffJPEG, "a.jpg", ibpfMono8, ""},
    {"Mono12PackedV1AsPNG", ibpfMono12Packed_V1, 12, iffPNG, "a.png", ibpfMono16, "gray16le"},
    {"Mono12PackedV2AsPNG", ibpfMono12Packed_V2, 12, iffPNG, "a.png", ibpfMono16, "gray16le"},
    {"Mono14AsTIFF", ibpfMono14, 14, iffTIFF, "a.tif", ibpfMono16, "gray16le"},
    {"Mono16AsBMPIs8Bit", ibpfMono16, 16, iffBMP, "a.bmp", ibpfMono8, ""},
    {"Mono16AutoBMPIs8Bit", ibpfMono16, 16, iffAuto, "auto.bmp", ibpfMono8, ""},
    {"Mono12PackedV1AutoTIFFIs16Bit", ibpfMono12Packed_V1, 12, iffAuto, "auto.tiff", ibpfMono16, "gray16le"},
    {"RGB121212PackedAsTIFF", ibpfRGB121212Packed, 12, iffTIFF, "a.tif", ibpfRGB161616Packed, "bgr48le"},
    {"RGB101010PackedAsBMP", ibpfRGB101010Packed, 10, iffBMP, "a.bmp", ibpfRGB888Packed, ""},
    {"RGB141414PackedAsPNG", ibpfRGB141414Packed, 14, iffPNG, "a.png", ibpfRGB161616Packed, "bgr48le"},
    {"RGB161616PackedAsJPEG", ibpfRGB161616Packed, 16, iffJPEG, "a.jpg", ibpfRGB888Packed, ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, ImageFileRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique in the table and consist of letters, digits and underscores,
                             // as gtest demands.
                             return std::string(info.param.name);
                         });

class ImageFileTest : public QuandorTest
{
};

// The colour layouts of 8 bits a sample give the file that RGB888Packed gives for the same picture.
TEST_F(ImageFileTest, EveryEightBitColourLayoutWritesTheSameFile)
{
    // The temporary image lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    ASSERT_EQ(DMR_SaveImageBuffer(makePictureImage(ibpfRGB888Packed, 8).get(), "reference.png", iffPNG), 0);
    const std::string reference = fileContent("reference.png");
    for (const TImageBufferPixelFormat format :
         {ibpfRGBx888Packed, ibpfBGR888Packed, ibpfRGB888Planar, ibpfRGBx888Planar}) {
        // The format's number goes into the name, so no layout overwrites the reference or another
        // layout's file.
        const std::string file = "layout" + std::to_string(format) + ".png";
        ASSERT_EQ(DMR_SaveImageBuffer(makePictureImage(format, 8).get(), file.c_str(), iffPNG), 0) << format;
        // Whole files are compared, not just pixels, so a stray fourth byte of an RGBx pixel or a
        // switch to an alpha format would show too.
        EXPECT_EQ(fileContent(file), reference) << format;
    }
}

// A pixel of one Y, U and V in every layout that holds it.
ImageBufferPtr yuvImage(TImageBufferPixelFormat format, int width, int height,
                        uint8_t (*sample)(int x, int y, int component))
{
    ImageBuffer* pImage = nullptr;
    EXPECT_EQ(DMR_AllocImageBuffer(&pImage, format, width, height), 0) << lastErrorText();
    if (pImage == nullptr)
        return nullptr;
    auto* pData = static_cast<uint8_t*>(pImage->vpData);
    const ChannelData* pChannels = pImage->pChannels;
    for (int y = 0; y < height; ++y) {
        uint8_t* pLine = pData + y * pChannels[0].iLinePitch;
        for (int x = 0; x < width; ++x) {
            // The sample function is asked for all three components at each pixel, even where a
            // layout shares chroma. In a shared group the last pixel written wins, so sample must
            // give the same U and V across the group: two pixels for 4:2:2 and four for 4:1:1.
            const uint8_t values[3] = {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)};
            switch (format) {
            case ibpfYUV422Packed:
                // Bytes run Y U Y V for two pixels. Pixels 2 and 3 have their Y at bytes 4 and 6
                // and share U at 5 and V at 7.
                pLine[2 * x] = values[0];
                pLine[4 * (x / 2) + 1] = values[1];
                pLine[4 * (x / 2) + 3] = values[2];
                break;
            case ibpfYUV422_UYVYPacked:
                // The same pairs with the bytes swapped, U Y V Y: pixels 2 and 3 have Y at bytes 5
                // and 7, U at 4 and V at 6.
                pLine[2 * x + 1] = values[0];
                pLine[4 * (x / 2)] = values[1];
                pLine[4 * (x / 2) + 2] = values[2];
                break;
            case ibpfYUV444Packed:
                std::memcpy(pLine + 3 * x, values, 3);
                break;
            case ibpfYUV444_UYVPacked:
                pLine[3 * x] = values[1];
                pLine[3 * x + 1] = values[0];
                pLine[3 * x + 2] = values[2];
                break;
            case ibpfYUV411_UYYVYY_Packed: {
                // Offsets of the four Y in a group of six bytes, U Y Y V Y Y. Pixel 6 is the third
                // of the second group, so its Y is at 6 + 4 = 10, with U at 6 and V at 9. The
                // width should be a multiple of four, or the last group stays partly unfilled.
                static constexpr int kY[4] = {1, 2, 4, 5};
                pLine[6 * (x / 4) + kY[x % 4]] = values[0];
                pLine[6 * (x / 4)] = values[1];
                pLine[6 * (x / 4) + 3] = values[2];
                break;
            }
            default:
                // The planar layouts; YUV422Planar holds one U and V for two pixels.
                for (int c = 0; c < 3; ++c) {
                    // Chroma is halved across a line but not down the picture: pixel 5 writes its
                    // U and V to column 2 of the same line.
                    const int column = format == ibpfYUV422Planar && c > 0 ? x / 2 : x;
                    pData[pChannels[c].iChannelOffset + y * pChannels[c].iLinePitch + column] = values[c];
                }
                break;
            }
        }
    }
    return ImageBufferPtr(pImage);
}

TEST_F(ImageFileTest, YUVPixelsBecomeRGBWithClamping)
{
    const ImageBufferPtr pImage = yuvImage(ibpfYUV444Packed, 2, 1, [](int x, int, int c) -> uint8_t {
        // Pixel 0: Y = U = V = 128; pixel 1: Y 255, U 128, V 255.
        return x == 0 || c == 1 ? 128 : 255;
    });
    // Saving is what converts to RGB, so the loaded BMP shows the result of the conversion.
    ASSERT_EQ(DMR_SaveImageBuffer(pImage.get(), "yuv.bmp", iffBMP), 0) << lastErrorText();
    const ImageBufferPtr pLoaded = load("yuv.bmp");
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_EQ(pLoaded->pixelFormat, ibpfRGB888Packed);
    // B, G, R: grey stays grey; R = 255 + 1.14 * 127 clamps to 255, G = 255 - 0.581 * 127 = 181.2, B = 255.
    EXPECT_EQ(pixelsOf(*pLoaded), (std::vector<uint8_t>{128, 128, 128, 255, 181, 255}));
}

// One picture whose chroma is constant across every four pixels, so that every layout holds it exactly.
TEST_F(ImageFileTest, EveryEightBitYUVLayoutWritesTheSameFile)
{
    // Dividing x by four before scaling keeps U and V constant within a group of four. For 16 x 5
    // pixels the largest Y is 16 + 135 + 80 = 231 and the largest V is 90 + 69 + 28 + 62 = 249, so
    // no value wraps around in its byte.
    const auto sample = [](int x, int y, int c) -> uint8_t {
        return static_cast<uint8_t>(c == 0 ? 16 + x * 9 + y * 20 : 90 + (x / 4) * 23 + y * 7 + c * 31);
    };
    std::string reference;
    for (const TImageBufferPixelFormat format :
         {ibpfYUV444Packed, ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV422Planar, ibpfYUV444_UYVPacked,
          ibpfYUV444Planar, ibpfYUV411_UYYVYY_Packed}) {
        const std::string file = "yuv" + std::to_string(format) + ".bmp";
        ASSERT_EQ(DMR_SaveImageBuffer(yuvImage(format, 16, 5, sample).get(), file.c_str(), iffBMP), 0)
            << format << ": " << lastErrorText();
        // The first layout, YUV444Packed, has chroma for every pixel and gives the reference. Its
        // own comparison holds trivially, and the six others are measured against it.
        if (reference.empty())
            reference = fileContent(file);
        EXPECT_EQ(fileContent(file), reference) << format;
    }
}

struct SaveRefusalCase
{
    const char* name;
    // Damages one property of an otherwise valid 4 x 4 Mono8 image. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*spoil)(ImageBuffer& image);
    const char* file;
    TImageFileFormat fileFormat;
    int code;
    const char* text;
};

class ImageFileSaveRefusals : public QuandorTest, public ::testing::WithParamInterface<SaveRefusalCase>
{
};

TEST_P(ImageFileSaveRefusals, WriteNoFile)
{
    const SaveRefusalCase& c = GetParam();
    // Most rows use the same file name, so a file left from an earlier test must go first, or the
    // last check would blame this call for it. Removing a file that isn't there is no error.
    std::filesystem::remove(c.file);
    const ImageBufferPtr pImage = makePictureImage(ibpfMono8, 8, 4, 4);
    // The copy is shallow: it shares the pixels and channel descriptions with pImage, which
    // remains their owner and must outlive it. Spoiling the copy leaves the original intact for
    // its release.
    ImageBuffer record = *pImage;
    c.spoil(record);
    EXPECT_EQ(DMR_SaveImageBuffer(&record, c.file, c.fileFormat), c.code);
    // The full message is compared, so a change of wording in the library has to be made in the
    // table as well.
    EXPECT_EQ(lastErrorText(), c.text);
    EXPECT_FALSE(std::filesystem::exists(c.file));
}

// The base image has a pitch of 4 and 16 bytes of pixels. Its last line ends at byte 3 * 4 + 3 =
// 15, so a size of 15 is one byte short. The last two rows leave the record as it is and fail
// because of the file name, hence their other error code.
const SaveRefusalCase kSaveRefusals[] = {
    {"WithoutPixels", [](ImageBuffer& image) { image.vpData = nullptr; }, "a.png", iffPNG, DMR_INVALID_PARAMETER,
     "Invalid value for 'pBuffer->vpData'(NULL)"},
    {"WidthZero", [](ImageBuffer& image) { image.iWidth = 0; }, "a.png", iffPNG, DEV_INPUT_PARAM_INVALID,
     "Invalid image size (0 x 4)"},
    {"HeightNegative", [](ImageBuffer& image) { image.iHeight = -1; }, "a.png", iffPNG, DEV_INPUT_PARAM_INVALID,
     "Invalid image size (4 x -1)"},
    {"Mono32",
     [](ImageBuffer& image) {
         // One pixel of 32 bits just fills the pitch of 4, so the pitch check passes and the
         // format itself is refused. The next row keeps the width of 4, needs 16 bytes a line and
         // is stopped by the pitch check, which therefore comes first.
         image.pixelFormat = ibpfMono32;
         image.iWidth = 1;
     },
     "a.png", iffPNG, DEV_INPUT_PARAM_INVALID, "Unsupported pixel format value(ibpfMono32(11))"},
    {"Mono32WiderThanItsPitch", [](ImageBuffer& image) { image.pixelFormat = ibpfMono32; }, "a.png", iffPNG,
     DEV_INPUT_PARAM_INVALID,
     "The line pitch 4 of channel 0 of the ibpfMono32 image of 4 x 4 pixels is below its 16 bytes per line"},
    {"Raw", [](ImageBuffer& image) { image.pixelFormat = ibpfRaw; }, "a.png", iffPNG, DEV_INPUT_PARAM_INVALID,
     "Unsupported pixel format value(ibpfRaw(0))"},
    {"Unassigned", [](ImageBuffer& image) { image.pixelFormat = static_cast<TImageBufferPixelFormat>(19); }, "a.png",
     iffPNG, DEV_INPUT_PARAM_INVALID, "Unsupported pixel format value((19))"},
    {"LinesBeyondTheSize", [](ImageBuffer& image) { image.iSize = 15; }, "a.png", iffPNG, DEV_INPUT_PARAM_INVALID,
     "Channel 0 of the ibpfMono8 image of 4 x 4 pixels (offset 0, line pitch 4) needs bytes 0 to 15, but the buffer "
     "holds 15 bytes"},
    {"WiderThanItsPitch", [](ImageBuffer& image) { image.iWidth = 5; }, "a.png", iffPNG, DEV_INPUT_PARAM_INVALID,
     "The line pitch 4 of channel 0 of the ibpfMono8 image of 5 x 4 pixels is below its 5 bytes per line"},
    {"UnknownExtension", [](ImageBuffer&) {}, "a.unknown", iffAuto, DMR_INTERNAL_ERROR,
     "Failed to store image with format 'ibpfMono8'(4x4)to file 'a.unknown'"},
    {"MissingFolder", [](ImageBuffer&) {}, "no/such/folder.png", iffPNG, DMR_INTERNAL_ERROR,
     "Failed to store image with format 'ibpfMono8'(4x4)to file 'no/such/folder.png'"},
};

INSTANTIATE_TEST_SUITE_P(Records, ImageFileSaveRefusals, ::testing::ValuesIn(kSaveRefusals),
                         [](const ::testing::TestParamInfo<SaveRefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// The format says how many bytes a pixel has, not the record's field: a wrong field reads nothing beyond a line.
TEST_F(ImageFileTest, BytesPerPixelComeFromTheFormat)
{
    const ImageBufferPtr pImage = makePictureImage(ibpfRGB888Packed, 8);
    ImageBuffer record = *pImage;
    // Were this field believed, a line would be 14 * 100 = 1400 bytes instead of 42.
    record.iBytesPerPixel = 100;
    ASSERT_EQ(DMR_SaveImageBuffer(&record, "bytes.png", iffPNG), 0) << lastErrorText();
    EXPECT_EQ(pixelsOf(*load("bytes.png")), expectedPixels(true, false, 8));
}

TEST_F(ImageFileTest, NullArgumentsAreRefused)
{
    const ImageBufferPtr pImage = makePictureImage(ibpfMono8, 8);
    EXPECT_EQ(DMR_SaveImageBuffer(nullptr, "a.png", iffPNG), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pBuffer'(NULL)");
    EXPECT_EQ(DMR_SaveImageBuffer(pImage.get(), nullptr, iffPNG), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pFileName'(NULL)");
    // It starts null so that the file name is the one argument at fault in the next call.
    ImageBuffer* pLoaded = nullptr;
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, nullptr, iffAuto), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pFileName'(NULL)");
    EXPECT_EQ(DMR_LoadImageBuffer(nullptr, "a.png", iffAuto), DMR_INVALID_PARAMETER);
}

TEST_F(ImageFileTest, LoadIntoABufferAlreadyThereIsRefused)
{
    // The file has to exist and be readable, so that the pointer already set is the one reason
    // left for a refusal.
    ASSERT_EQ(DMR_SaveImageBuffer(makePictureImage(ibpfMono8, 8).get(), "there.png", iffPNG), 0);
    // An address with no image behind it. The load has to refuse it without following or replacing
    // it, and the last line checks that the pointer is unchanged.
    ImageBuffer* pLoaded = reinterpret_cast<ImageBuffer*>(0x10);
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "there.png", iffAuto), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "'*ppBuffer' must be 0");
    EXPECT_EQ(pLoaded, reinterpret_cast<ImageBuffer*>(0x10));
}

TEST_F(ImageFileTest, MissingOrUnreadableFileIsAFileAccessError)
{
    ImageBuffer* pLoaded = nullptr;
    // A failed load must leave the pointer null, and the second call below depends on that, since
    // a pointer already set would be refused with another error.
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "missing.png", iffAuto), DMR_FILE_ACCESS_ERROR);
    EXPECT_EQ(lastErrorText(), "File 'missing.png' could not be loaded");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the load.
    std::ofstream("garbage.png") << "no image at all";
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "garbage.png", iffAuto), DMR_FILE_ACCESS_ERROR);
    EXPECT_EQ(pLoaded, nullptr);
}

void appendLE(std::string& bytes, uint32_t value, int size)
{
    // Low byte first, as BMP and TIFF files marked II want it: 0x0102 in two bytes gives 02 01. A
    // size above 4 would shift beyond the 32 bits.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A BMP of bitsPerPixel with a palette of (1 << bitsPerPixel) entries (palette(i) as B, G, R; none above 8 bits) and
// rows of the given bytes, top row first.
void writeBmp(const std::string& path, int width, int bitsPerPixel, uint32_t (*palette)(uint32_t index),
              const std::vector<std::string>& rows, uint32_t compression = 0)
{
    // At 16 bits there are no entries, the palette loop does not run, and palette may be null.
    const uint32_t paletteEntries = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
    // BMP rows are padded to a multiple of four bytes: three pixels of 8 bits are 24 bits, (24 +
    // 31) / 32 = 1 word, so 4 bytes.
    const uint32_t stride = (static_cast<uint32_t>(width * bitsPerPixel + 31) / 32) * 4;
    // Compression 3 places three 4-byte colour masks between the 40-byte header and the pixels,
    // which moves the pixel data by 12 bytes.
    const uint32_t masks = compression == 3 ? 12 : 0;
    const uint32_t dataOffset = 14 + 40 + masks + paletteEntries * 4;
    std::string bytes = "BM";
    appendLE(bytes, dataOffset + stride * static_cast<uint32_t>(rows.size()), 4);
    appendLE(bytes, 0, 4);
    appendLE(bytes, dataOffset, 4);
    appendLE(bytes, 40, 4);
    appendLE(bytes, static_cast<uint32_t>(width), 4);
    appendLE(bytes, static_cast<uint32_t>(rows.size()), 4);
    appendLE(bytes, 1, 2);
    appendLE(bytes, static_cast<uint32_t>(bitsPerPixel), 2);
    appendLE(bytes, compression, 4);
    appendLE(bytes, stride * static_cast<uint32_t>(rows.size()), 4);
    appendLE(bytes, 2835, 4);
    appendLE(bytes, 2835, 4);
    appendLE(bytes, paletteEntries, 4);
    appendLE(bytes, 0, 4);
    if (compression == 3) {
        // RGB565.
        appendLE(bytes, 0xF800, 4);
        appendLE(bytes, 0x07E0, 4);
        appendLE(bytes, 0x001F, 4);
    }
    for (uint32_t i = 0; i < paletteEntries; ++i)
        appendLE(bytes, palette(i), 4);
    // A positive height in the header means that the bottom row is stored first, so the rows are
    // written in reverse.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        std::string line = *row;
        // This pads a short row with zeros and cuts a long one. The depth tests can thus pass 16
        // bytes for each depth, though 8 pixels of one bit need just 4 with padding.
        line.resize(stride, '\0');
        bytes += line;
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t greyEntry(uint32_t index)
{
    return index * 0x010101u;
}

uint32_t invertedGreyEntry(uint32_t index)
{
    // Reverses the scale, so an index is never equal to its grey: 0x10 gives 0xEFEFEF.
    return (255 - index) * 0x010101u;
}

uint32_t colourEntry(uint32_t index)
{
    // Red is the index, green half of it and blue 7, so no entry is grey. Even index 7 gives 7, 3,
    // 7.
    return index << 16 | (index / 2) << 8 | 7;
}

struct DepthCase
{
    const char* name;
    int bitsPerPixel;
    // Null for the 16-bit cases, which have no palette.
    uint32_t (*palette)(uint32_t index);
    uint32_t compression;
};

class ImageFileDepths : public QuandorTest, public ::testing::WithParamInterface<DepthCase>
{
};

// FreeImage's depth alone does not say what an image holds: colour palettes and 16-bit colour are refused.
TEST_P(ImageFileDepths, AreRefusedAsUnsupported)
{
    const DepthCase& c = GetParam();
    writeBmp("depth.bmp", 8, c.bitsPerPixel, c.palette, {std::string(16, '\x35'), std::string(16, '\x12')},
             c.compression);
    ImageBuffer* pLoaded = nullptr;
    // The code is the same for all the cases, and the text must name the depth of the file itself,
    // not one that it was converted to.
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "depth.bmp", iffAuto), DEV_UNSUPPORTED_PARAMETER);
    EXPECT_EQ(lastErrorText(),
              "Unsupported bit depth(" + std::to_string(c.bitsPerPixel) + ") detected in file 'depth.bmp'");
    EXPECT_EQ(pLoaded, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageFileDepths,
                         ::testing::Values(DepthCase{"OneBit", 1, greyEntry, 0}, DepthCase{"FourBit", 4, greyEntry, 0},
                                           DepthCase{"ColourPalette", 8, colourEntry, 0},
                                           DepthCase{"RGB565", 16, nullptr, 3}, DepthCase{"RGB555", 16, nullptr, 0}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// An 8-bit image of any grey palette loads as the grey values the palette gives.
TEST_F(ImageFileTest, GreyPaletteImageLoadsAsItsGreyValues)
{
    // The string lengths are given because the first row begins with a zero byte, which would
    // otherwise end it. Each index must be looked up: 0x10 becomes 255 - 16 = 0xEF, while copying
    // the indices would return 0x10. Three pixels a row also leave a padding byte to be skipped.
    writeBmp("inverted.bmp", 3, 8, invertedGreyEntry, {std::string("\x00\x10\xFF", 3), std::string("\x80\x01\x02", 3)});
    const ImageBufferPtr pLoaded = load("inverted.bmp");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->pixelFormat, ibpfMono8);
    EXPECT_EQ(pixelsOf(*pLoaded), (std::vector<uint8_t>{255, 0xEF, 0, 0x7F, 0xFE, 0xFD}));
}

// A 48-bit TIFF that the ffmpeg tool wrote: R, G, B in the file, B, G, R in the buffer.
TEST_F(ImageFileTest, FortyEightBitTIFFLoadsAsRGB161616PackedInBGROrder)
{
    if (!hasTool("ffmpeg"))
        GTEST_SKIP() << "the ffmpeg tool is not installed (scripts/install-deps)";
    std::string raw;
    // Two pixels whose twelve bytes all differ, so swapped bytes, channels or pixels can't go
    // unnoticed.
    for (uint32_t value : {0x0102u, 0x0304u, 0x0506u, 0xA1A2u, 0xB1B2u, 0xC1C2u})
        appendLE(raw, value, 2);
    std::ofstream("rgb48.raw", std::ios::binary) << raw;
    ASSERT_TRUE(runTool({"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb48le", "-s", "2x1", "-i",
                         "rgb48.raw", "-y", "rgb48.tif"}));
    const ImageBufferPtr pLoaded = load("rgb48.tif");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->pixelFormat, ibpfRGB161616Packed);
    std::string expected;
    // Red and blue change places within each pixel, while the bytes of a sample keep their order.
    for (uint32_t value : {0x0506u, 0x0304u, 0x0102u, 0xC1C2u, 0xB1B2u, 0xA1A2u})
        appendLE(expected, value, 2);
    const std::vector<uint8_t> pixels = pixelsOf(*pLoaded);
    EXPECT_EQ(std::string(pixels.begin(), pixels.end()), expected);
}

TEST_F(ImageFileTest, SixtyFourBitTIFFIsRefused)
{
    if (!hasTool("ffmpeg"))
        GTEST_SKIP() << "the ffmpeg tool is not installed (scripts/install-deps)";
    // Two pixels of four 16-bit samples are 2 * 4 * 2 = 16 bytes. Four samples of 16 bits make the
    // depth of 64 in the message.
    std::ofstream("rgba64.raw", std::ios::binary) << std::string(16, '\x40');
    ASSERT_TRUE(runTool({"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgba64le", "-s", "2x1", "-i",
                         "rgba64.raw", "-y", "rgba64.tif"}));
    ImageBuffer* pLoaded = nullptr;
    EXPECT_EQ(DMR_LoadImageBuffer(&pLoaded, "rgba64.tif", iffAuto), DEV_UNSUPPORTED_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Unsupported bit depth(64) detected in file 'rgba64.tif'");
}

// libtiff writes its messages (some sixty for each TIFF that FreeImage saves) to standard error unless given a
// handler.
TEST_F(ImageFileTest, LibtiffsMessagesGoToTheLog)
{
    newLog();
    // The capture has to begin before the save and last through the load, since both go through
    // libtiff.
    StandardErrorCapture capture;
    ASSERT_EQ(DMR_SaveImageBuffer(makePictureImage(ibpfRGB888Packed, 8).get(), "picture.tif", iffTIFF), 0);
    EXPECT_NE(load("picture.tif"), nullptr);
    // The two last checks need each other: an empty standard error alone would also pass if
    // libtiff had said nothing, and the log shows that it did speak.
    EXPECT_EQ(capture.text(), "");
    EXPECT_NE(newLog().find("tiffMessageHandler: TIFFFieldWithTag: Internal error, unknown tag 0x"), std::string::npos);
}

uint32_t crc32Of(const std::string& bytes)
{
    // The CRC-32 that PNG chunks carry, taken bit by bit. It starts with all bits set and is
    // inverted at the end, so an empty string gives 0.
    uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        // Without the cast a char of 0x80 or more could be negative and would flip the upper 24
        // bits as well.
        crc ^= static_cast<uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBE(std::string& bytes, uint32_t value, int size)
{
    // High byte first, as PNG and JPEG want it: 0x0102 in two bytes gives 01 02.
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// The headers of an uncompressed BMP of width x height pixels of bitCount bits, with dataBytes of pixels after them.
std::string bmpOf(uint32_t width, uint32_t height, uint32_t bitCount, size_t dataBytes, uint32_t compression = 0)
{
    // The 54 bytes are the 14 of the file header and the 40 of the info header. An 8-bit image has
    // 256 palette entries of four bytes after them.
    const uint32_t paletteBytes = bitCount == 8 ? 1024 : 0;
    std::string bytes = "BM";
    // The file size is the true one, while width and height are written as given and have no
    // bearing on dataBytes. That lets a case claim far more pixels than follow: 48 bytes of data
    // make a file of 102 bytes, whatever its width and height say.
    appendLE(bytes, static_cast<uint32_t>(54 + paletteBytes + dataBytes), 4);
    appendLE(bytes, 0, 4);
    appendLE(bytes, 54 + paletteBytes, 4);
    appendLE(bytes, 40, 4);
    appendLE(bytes, width, 4);
    appendLE(bytes, height, 4);
    appendLE(bytes, 1, 2);
    appendLE(bytes, bitCount, 2);
    appendLE(bytes, compression, 4);
    // Image size, the two resolutions and the two colour counts. A colour count of zero stands for
    // the full palette, which fits the 256 entries written next.
    for (int i = 0; i < 5; ++i)
        appendLE(bytes, 0, 4);
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        appendLE(bytes, greyEntry(i), 4);
    return bytes + std::string(dataBytes, '\x55');
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    appendBE(chunk, static_cast<uint32_t>(data.size()), 4);
    // The length counts the data alone, but the checksum covers the type as well, so the two are
    // joined first. A wrong checksum could get the file refused for a reason that the test isn't
    // about.
    const std::string body = type + data;
    chunk += body;
    appendBE(chunk, crc32Of(body), 4);
    return chunk;
}

std::string pngOf(uint32_t width, uint32_t height)
{
    std::string header;
    appendBE(header, width, 4);
    appendBE(header, height, 4);
    // 8 bits a sample, colour type 2 for RGB, then the standard compression and filter and no
    // interlacing. The length is given because the string holds zero bytes.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", "") + pngChunk("IEND", "");
}

// A grey TIFF of one strip whose counts lie.
std::string tiffOf(uint32_t width, uint32_t height, uint32_t bitsPerSample)
{
    // Tag, type (3 for 16 bits, 4 for 32) and value, in the ascending order of tags that TIFF
    // demands. The strip is said to have 1000 bytes from offset 200, but the file is cut to 264
    // bytes and holds 64 of them. The directory ends at 8 + 2 + 9 * 12 + 4 = 122, clear of the
    // strip.
    const std::vector<std::array<uint32_t, 3>> entries = {{256, 4, width}, {257, 4, height}, {258, 3, bitsPerSample},
                                                          {259, 3, 1},     {262, 3, 1},      {273, 4, 200},
                                                          {277, 3, 1},     {278, 4, height}, {279, 4, 1000}};
    std::string bytes = "II*";
    bytes.push_back('\0');
    appendLE(bytes, 8, 4);
    appendLE(bytes, static_cast<uint32_t>(entries.size()), 2);
    for (const auto& [tag, type, value] : entries) {
        appendLE(bytes, tag, 2);
        appendLE(bytes, type, 2);
        appendLE(bytes, 1, 4);
        // Four bytes suit both types: in a little-endian file a 16-bit value lies in the first two
        // of them.
        appendLE(bytes, value, 4);
    }
    appendLE(bytes, 0, 4);
    bytes.resize(264, '\0');
    return bytes;
}

// A grey baseline JPEG with tables and a scan whose data end at once.
std::string jpegOf(uint32_t width, uint32_t height)
{
    const auto segment = [](uint8_t marker, const std::string& data) {
        std::string bytes("\xFF", 1);
        bytes.push_back(static_cast<char>(marker));
        // A JPEG segment's length counts its own two bytes but not the marker.
        appendBE(bytes, static_cast<uint32_t>(data.size() + 2), 2);
        return bytes + data;
    };
    std::string frame("\x08", 1);
    // Height comes before width, and both are 16-bit fields, so a JPEG can't claim the 99999
    // pixels a side used for the other formats.
    appendBE(frame, height, 2);
    appendBE(frame, width, 2);
    frame += std::string("\x01\x01\x11\x00", 4);
    // The smallest Huffman table: sixteen counts, with one code of length 1 and none longer, and
    // then its one symbol, 0.
    const std::string table = std::string(1, '\x01') + std::string(15, '\0') + std::string(1, '\0');
    // Quantisation table, frame, the DC and AC Huffman tables, then the scan, in an order in which
    // the decoder knows each table before it is used. The headers are well formed, so the claimed
    // size is what the load has to object to.
    return std::string("\xFF\xD8", 2) + segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')) +
           segment(0xC0, frame) + segment(0xC4, std::string(1, '\0') + table + std::string(1, '\x10') + table) +
           segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + std::string(8, '\0') +
           std::string("\xFF\xD9", 2);
}

struct HostileFileCase
{
    const char* name;
    std::string bytes;
    int code;
    // The last error's text after "File '<name>' " for DMR_FILE_ACCESS_ERROR, the whole text otherwise.
    const char* text;
};

class ImageFileHostile : public QuandorTest, public ::testing::WithParamInterface<HostileFileCase>
{
};

// Files whose headers claim more than they hold: each is refused, with its reason, before FreeImage allocates what
// they claim. Once a 102-byte BMP and a 35-byte PGM took three minutes and 10 GB until the allocation was refused.
TEST_P(ImageFileHostile, IsRefusedBeforeItsPixelsAreAllocated)
{
    constexpr unsigned kCPUSeconds = 10;
    // Even the one-bit TIFF claims about 1.25 GB of pixels, so making room for what the huge
    // images claim would break this bound.
    constexpr uint64_t kExtraBytes = 100 * 1024 * 1024;
    const HostileFileCase& c = GetParam();
    // FreeImage is loaded before the child is bounded.
    ASSERT_EQ(DMR_SaveImageBuffer(makePictureImage(ibpfMono8, 8).get(), "small.png", iffPNG), 0);
    ASSERT_NE(load("small.png"), nullptr);
    // The name has no extension, so the format can be told just from the content.
    const std::string path = std::string("hostile_") + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    const std::string expected =
        c.code == DMR_FILE_ACCESS_ERROR ? "File '" + path + "' could not be loaded " + c.text : std::string(c.text);
    // It returns its verdict instead of using gtest's checks, because it runs in the bounded
    // child, whose recorded failures would not count in the parent. The text on standard error
    // tells what happened there.
    const auto isRefused = [&] {
        ImageBuffer* pLoaded = nullptr;
        const int code = DMR_LoadImageBuffer(&pLoaded, path.c_str(), iffAuto);
        const std::string text = lastErrorText();
        if (code != c.code || text != expected || pLoaded != nullptr) {
            std::fprintf(stderr, "refused with %d '%s'\n", code, text.c_str());
            return false;
        }
        return true;
    };
    EXPECT_TRUE(zvtest::succeedsWithin(isRefused, kCPUSeconds, kExtraBytes)) << expected;
}

// The cut BMP needs 64 * 192 + 54 = 12342 bytes and has half its pixels. The run-length file holds
// eight pairs of 0x55 0x55, each a run of 85 pixels, and no end mark. The PGM is refused for its
// format before its size matters, and the one-bit TIFF for its depth. In the other TIFF, the PNG
// and the JPEG the byte count itself is beyond what a 32-bit signed size can hold.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageFileHostile,
    ::testing::Values(
        HostileFileCase{"BMPOfSixtyThousandSquaredPixels", bmpOf(60000, 60000, 24, 48), DMR_FILE_ACCESS_ERROR,
                        "(60000 x 60000 pixels of 24 bits at offset 54 need 10800000054 bytes, the file has 102)"},
        HostileFileCase{"CutBMP", bmpOf(64, 64, 24, 64 * 64 * 3 / 2), DMR_FILE_ACCESS_ERROR,
                        "(64 x 64 pixels of 24 bits at offset 54 need 12342 bytes, the file has 6198)"},
        HostileFileCase{"RunLengthBMPWithoutEndMark", bmpOf(64, 64, 8, 16, 1), DMR_FILE_ACCESS_ERROR,
                        "(its run-length coded pixels end before their end mark)"},
        HostileFileCase{"PGMOfNinetyNineThousandSquaredPixels", "P5\n99999 99999\n255\n" + std::string(16, '\0'),
                        DMR_FILE_ACCESS_ERROR, "(only BMP, JPEG, PNG and TIFF files are read)"},
        HostileFileCase{"PNGOfNinetyNineThousandSquaredPixels", pngOf(99999, 99999), DMR_INVALID_PARAMETER,
                        "An image of 99999 x 99999 pixels in this format needs 29999400003 bytes, more than "
                        "2147483647"},
        HostileFileCase{"TIFFOfNinetyNineThousandSquaredPixels", tiffOf(99999, 99999, 8), DMR_INVALID_PARAMETER,
                        "An image of 99999 x 99999 pixels in this format needs 9999800001 bytes, more than 2147483647"},
        HostileFileCase{
            "OneBitTIFFOfNinetyNineThousandSquaredPixels", tiffOf(99999, 99999, 1), DEV_UNSUPPORTED_PARAMETER,
            "Unsupported bit depth(1) detected in file 'hostile_OneBitTIFFOfNinetyNineThousandSquaredPixels'"},
        HostileFileCase{"JPEGOfSixtyFiveThousandSquaredPixels", jpegOf(65000, 65000), DMR_INVALID_PARAMETER,
                        "An image of 65000 x 65000 pixels in this format needs 4225000000 bytes, more than "
                        "2147483647"}),
    [](const ::testing::TestParamInfo<HostileFileCase>& info) { return std::string(info.param.name); });

class ImageFileOfRequests : public TestDriverPluginTest
{
};

TEST_F(ImageFileOfRequests, SavedRequestLoadsBackEqualToItsBuffer)
{
    setImage("9,640,480");
    ASSERT_NE(open(), -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    // The request is saved straight from the driver, and its buffer is fetched afterwards as the
    // reference for what the file should hold.
    ASSERT_EQ(DMR_ImageRequestSave(m_hDrv, requestNr, "request.png", iffPNG), 0) << lastErrorText();
    ImageBuffer* pRequestImage = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBuffer(m_hDrv, requestNr, &pRequestImage), 0);
    const ImageBufferPtr pLoaded = load("request.png");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->pixelFormat, ibpfRGB888Packed);
    EXPECT_EQ(pixelsOf(*pLoaded), pixelsOf(*pRequestImage));
    // The descriptor is given back after the comparison, which still reads the pixels through it.
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pRequestImage), 0);
    // A request number that the driver refuses must be reported as such, not as a failure to write
    // the file.
    EXPECT_EQ(DMR_ImageRequestSave(m_hDrv, 9, "unused.png", iffPNG), DEV_INVALID_REQUEST_NUMBER);
}

} // namespace
} // namespace quandortest
