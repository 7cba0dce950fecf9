// Request images and image buffers as buffers of the legacy imaging library, on its stand-in (fakes/fakeDolvent.c),
// whose buffers the tests read through the library itself.
#include "testDriverPluginFixture.h"
#include "videoTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace quandortest {
namespace {

// Marks the absence of a buffer: free() ignores it, and tests start from it to see whether a call
// has stored an id.
constexpr int64_t kNoBuffer = -1;
constexpr int32_t kQueryWidth = 0;
constexpr int32_t kQueryHeight = 1;
constexpr int32_t kQueryBands = 4;
constexpr int32_t kQueryDataType = 5;
constexpr int32_t kQueryUsage = 6;
constexpr int32_t kQueryBayerParity = 207;
// The same number appears in the refusal case "DLV_BufControl:21", which makes the setting of this
// property fail.
constexpr int32_t kQueryBitsPerSample = 21;
constexpr int32_t kStandInFailureCode = 4711;

// The stand-in's calls the tests read buffers with; bound from the library the device manager loaded.
class CDolvent
{
public:
    // dlopen of a library that is already loaded returns the same instance with one more
    // reference. Buffer ids made by the device manager are therefore valid in the calls bound
    // here.
    CDolvent() : m_pHandle(dlopen("libdolvent.so", RTLD_NOW))
    {
        // Leaves the four function pointers null, which isLoaded() reports. The other methods call
        // through them unchecked, so a fixture asks isLoaded() first.
        if (m_pHandle == nullptr)
            return;
        m_pInquire = reinterpret_cast<Inquire>(dlsym(m_pHandle, "DLV_BufInquire"));
        m_pGetPtr = reinterpret_cast<GetPtr>(dlsym(m_pHandle, "DLV_GetPtrEx"));
        m_pFree = reinterpret_cast<Free>(dlsym(m_pHandle, "DLV_BufFree"));
        m_pAlloc2D = reinterpret_cast<Alloc2D>(dlsym(m_pHandle, "DLV_BufAlloc2D"));
    }
    ~CDolvent()
    {
        // Gives back this object's reference; the library stays loaded while the device manager
        // holds its own.
        if (m_pHandle != nullptr)
            dlclose(m_pHandle);
    }
    // A copy would close the same handle a second time.
    CDolvent(const CDolvent&) = delete;
    CDolvent& operator=(const CDolvent&) = delete;

    bool isLoaded() const { return m_pInquire && m_pGetPtr && m_pFree && m_pAlloc2D; }
    int32_t inquire(int64_t hBuffer, int32_t query) const
    {
        // A start value that no expectation uses, so a query that stores nothing does not pass for
        // a real answer.
        int32_t value = -100;
        // The library's calls return non-zero on success, the reverse of the DMR functions, where
        // 0 is success.
        EXPECT_NE(m_pInquire(hBuffer, query, &value), 0) << query;
        return value;
    }
    // Asks for the full width and height of the buffer, so the caller needs just the id and the
    // plane. The address points into the buffer's own memory: tests write through it and compare
    // it to find out whose memory a buffer uses.
    uint8_t* plane(int64_t hBuffer, int plane) const
    {
        void* pPlane = nullptr;
        int32_t pitch = 0;
        EXPECT_NE(m_pGetPtr(hBuffer, 2, 0, 0, plane, 0, 0, inquire(hBuffer, kQueryWidth),
                            inquire(hBuffer, kQueryHeight), &pPlane, &pitch),
                  0);
        return static_cast<uint8_t*>(pPlane);
    }
    // The samples of a plane of 8 or 16 bits, line after line.
    std::vector<uint16_t> samples(int64_t hBuffer, int planeIndex) const
    {
        const uint8_t* pPlane = plane(hBuffer, planeIndex);
        // Type 4 holds two bytes per sample; every other type is read as one byte per sample.
        const bool is16Bit = inquire(hBuffer, kQueryDataType) == 4;
        const size_t count =
            static_cast<size_t>(inquire(hBuffer, kQueryWidth)) * static_cast<size_t>(inquire(hBuffer, kQueryHeight));
        // The lines are read as one run without padding: sample i is at byte i, or at byte 2 * i
        // for 16 bits. Bytes are widened to 16 bits so that both depths compare against the same
        // vector type.
        std::vector<uint16_t> values(count);
        for (size_t i = 0; i < count; ++i) {
            if (is16Bit)
                std::memcpy(&values[i], pPlane + 2 * i, 2);
            else
                values[i] = pPlane[i];
        }
        return values;
    }
    int64_t allocate2D(int32_t width, int32_t height, int32_t dataType, int32_t usage) const
    {
        // Still kNoBuffer if the allocation fails, so that free() can be given the result either
        // way.
        int64_t hBuffer = kNoBuffer;
        EXPECT_NE(m_pAlloc2D(&hBuffer, width, height, dataType, usage, nullptr), 0);
        return hBuffer;
    }
    void free(int64_t hBuffer) const
    {
        // Lets a teardown call this without knowing whether the test got as far as a buffer.
        if (hBuffer != kNoBuffer)
            m_pFree(hBuffer);
    }

private:
    using Inquire = int (*)(int64_t, int32_t, int32_t*);
    using GetPtr = int (*)(int64_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void**,
                           int32_t*);
    using Free = void (*)(int64_t);
    using Alloc2D = int (*)(int64_t*, int32_t, int32_t, int32_t, int32_t, void*);

    void* m_pHandle;
    // The pointers start as null because the constructor returns early when the library does not
    // open.
    Inquire m_pInquire = nullptr;
    GetPtr m_pGetPtr = nullptr;
    Free m_pFree = nullptr;
    Alloc2D m_pAlloc2D = nullptr;
};

// Byte i of an image of format holds byteAt(i).
ImageBufferPtr imageOf(TImageBufferPixelFormat format, int width, int height, uint8_t (*byteAt)(size_t i))
{
    ImageBuffer* pImage = nullptr;
    // EXPECT and not ASSERT, since ASSERT can be used only in functions returning void. After a
    // failure the result is an empty pointer.
    EXPECT_EQ(DMR_AllocImageBuffer(&pImage, format, width, height), 0) << lastErrorText();
    // Fills all iSize bytes, padding included, so a conversion that reads padding as pixels yields
    // values the tests can tell apart.
    if (pImage != nullptr)
        for (size_t i = 0; i < static_cast<size_t>(pImage->iSize); ++i)
            static_cast<uint8_t*>(pImage->vpData)[i] = byteAt(i);
    return ImageBufferPtr(pImage);
}

// The pixel address of a record, read out of its packed field (which no reference may bind to).
uint8_t* pixelsAt(const ImageBuffer& image)
{
    return static_cast<uint8_t*>(image.vpData);
}

uint8_t counting(size_t i)
{
    // Wraps at 256, and as 7 is odd, no value repeats within 256 bytes. A byte taken from a
    // neighbouring position therefore shows: counting(5) is 38, counting(6) is 45, and
    // counting(37) wraps to 6.
    return static_cast<uint8_t>(i * 7 + 3);
}

class LegacyImageTest : public QuandorTest
{
protected:
    void SetUp() override
    {
        QuandorTest::SetUp();
        // The library must be in place before CDolvent opens it.
        installPlugin("dolvent");
        m_pDolvent = std::make_unique<CDolvent>();
        // A failure here skips the test body but not TearDown.
        ASSERT_TRUE(m_pDolvent->isLoaded());
    }
    void TearDown() override
    {
        // The buffer is freed through a pointer into the library, so this comes before the
        // reference to the library is dropped. If SetUp failed, the id is still kNoBuffer and the
        // unbound pointer is not called.
        m_pDolvent->free(m_hBuffer);
        m_pDolvent.reset();
        // Ends a failure set by failStandIn() before the base class tears down and before the next
        // test.
        m_failure.reset();
        QuandorTest::TearDown();
    }

    // The id is handed in and out through m_hBuffer, so a second build in reuse mode gets the
    // buffer of the first one.
    int build(const ImageBuffer& image, uint32_t mode = 0)
    {
        return DMR_BuildVexlorImage(&image, &m_hBuffer, mode, nullptr, 0);
    }
    // Names the library call that is to fail. It stays in force until TearDown, so a test sets it
    // just before the call it examines.
    void failStandIn(const char* call) { m_failure.emplace("ZV_FAKE_DOLVENT_FAIL", call); }

    std::unique_ptr<CDolvent> m_pDolvent;
    int64_t m_hBuffer = kNoBuffer;
    // Empty in tests that let every library call succeed.
    std::optional<ScopedEnvironmentVariable> m_failure;
};

TEST_F(LegacyImageTest, YUV422PackedBecomesThreePlanesOfFullWidth)
{
    // Y0 U Y1 V: Y 10, 11, ...; U 100, 101, 102; V 200, 201, 202 per pair, the second line 50 higher.
    ImageBufferPtr pImage = imageOf(ibpfYUV422Packed, 6, 2, [](size_t i) -> uint8_t {
        const size_t line = i / 12;
        const size_t inLine = i % 12;
        const size_t pair = inLine / 4;
        const size_t position = inLine % 4;
        const size_t base = position == 1 ? 100 : position == 3 ? 200 : 10;
        return static_cast<uint8_t>(base + 50 * line + (position % 2 == 0 ? 2 * pair + position / 2 : pair));
    });
    ASSERT_EQ(build(*pImage), 0) << lastErrorText();
    EXPECT_EQ(m_pDolvent->inquire(m_hBuffer, kQueryBands), 3);
    EXPECT_EQ(m_pDolvent->inquire(m_hBuffer, kQueryWidth), 6);
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 0),
              (std::vector<uint16_t>{10, 11, 12, 13, 14, 15, 60, 61, 62, 63, 64, 65}));
    // Two pixels share one chroma sample, so each appears twice and the plane is as wide as the
    // image.
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 1),
              (std::vector<uint16_t>{100, 100, 101, 101, 102, 102, 150, 150, 151, 151, 152, 152}));
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 2),
              (std::vector<uint16_t>{200, 200, 201, 201, 202, 202, 250, 250, 251, 251, 252, 252}));
}

// Only whole groups of four pixels are converted: three pixels give planes without a converted sample, and nothing
// that the planes held before stays.
TEST_F(LegacyImageTest, YUV411OfThreePixelsConvertsNothing)
{
    ImageBufferPtr pImage = imageOf(ibpfYUV411_UYYVYY_Packed, 4, 2, counting);
    // Allocated for four pixels and then narrowed, so the memory holds a full group of which the
    // record claims three pixels.
    pImage->iWidth = 3;
    ASSERT_EQ(build(*pImage), 0) << lastErrorText();
    for (int plane = 0; plane < 3; ++plane) {
        // Six bytes are the whole plane of 3 x 2. The pattern stands for old content that the
        // second build has to clear.
        std::memset(m_pDolvent->plane(m_hBuffer, plane), 0x55, 6);
    }
    // Reuse mode keeps the buffer just filled; a new buffer would not show whether old samples are
    // cleared.
    ASSERT_EQ(build(*pImage, DMR_VEXLOR_MODE_REUSE), 0) << lastErrorText();
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(m_pDolvent->samples(m_hBuffer, plane), std::vector<uint16_t>(6, 0)) << plane;
}

struct SplitCase
{
    const char* name;
    TImageBufferPixelFormat format;
    // Bytes of one pixel in memory order, and the plane each goes to.
    int bytesPerSample;
    // Indexed by the position in memory: {2, 1, 0} sends the first stored sample to plane 2 and
    // the third to plane 0. Its length is the number of channels; the unused byte of RGBx is not
    // among them.
    std::vector<int> planeOfChannel;
};

class LegacyImageSplits : public LegacyImageTest, public ::testing::WithParamInterface<SplitCase>
{
};

// Interleaved channels go to their planes: R, G, B for RGB formats (which store B, G, R), Y, U, V for YUV ones.
TEST_P(LegacyImageSplits, PutEveryChannelIntoItsPlane)
{
    const SplitCase& c = GetParam();
    constexpr int kW = 5;
    constexpr int kH = 3;
    // Serves as the reference for the expected samples and is not passed to the build, because
    // attach mode rearranges the memory of the image it gets.
    const ImageBufferPtr pImage = imageOf(c.format, kW, kH, counting);
    for (const uint32_t mode : {0u, static_cast<uint32_t>(DMR_VEXLOR_MODE_ATTACH)}) {
        const ImageBufferPtr pCopy = imageOf(c.format, kW, kH, counting);
        ASSERT_EQ(build(*pCopy, mode), 0) << lastErrorText();
        const int channels = static_cast<int>(c.planeOfChannel.size());
        // RGBx has a fourth byte that belongs to no channel but must be stepped over: 3 * 1 + 1 =
        // 4. The 16-bit formats take 3 * 2 = 6.
        const int pixelBytes = channels * c.bytesPerSample + (c.format == ibpfRGBx888Packed ? 1 : 0);
        for (int channel = 0; channel < channels; ++channel) {
            std::vector<uint16_t> expected;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const uint8_t* pSample = static_cast<const uint8_t*>(pImage->vpData) +
                                             y * pImage->pChannels[0].iLinePitch + x * pixelBytes +
                                             channel * c.bytesPerSample;
                    uint16_t value = pSample[0];
                    // Copied and not cast, so the read needs no alignment.
                    if (c.bytesPerSample == 2)
                        std::memcpy(&value, pSample, 2);
                    expected.push_back(value);
                }
            const int plane = c.planeOfChannel[static_cast<size_t>(channel)];
            EXPECT_EQ(m_pDolvent->samples(m_hBuffer, plane), expected) << "mode " << mode << ", plane " << plane;
            // With 5 x 3 pixels a plane takes 15 bytes, or 30 at 16 bits, so plane 2 starts at
            // byte 30 or 60 of the image's memory.
            if (mode != 0) {
                // The image's memory holds the planes now, one after another.
                EXPECT_EQ(m_pDolvent->plane(m_hBuffer, plane),
                          static_cast<uint8_t*>(pCopy->vpData) + plane * kW * kH * c.bytesPerSample);
            }
        }
        // Freed while pCopy still exists, since an attached buffer uses that image's memory. The
        // id is reset so that the next mode starts without a buffer and TearDown does not free
        // this one again.
        m_pDolvent->free(m_hBuffer);
        m_hBuffer = kNoBuffer;
    }
}

// Formats that store B, G, R have {2, 1, 0}, those in plane order {0, 1, 2}, and those starting
// with U {1, 0, 2}.
const SplitCase kSplits[] = {
    {"RGB888Packed", ibpfRGB888Packed, 1, {2, 1, 0}},
    {"BGR888Packed", ibpfBGR888Packed, 1, {0, 1, 2}},
    {"RGBx888Packed", ibpfRGBx888Packed, 1, {2, 1, 0}},
    {"YUV444Packed", ibpfYUV444Packed, 1, {0, 1, 2}},
    {"YUV444UYVPacked", ibpfYUV444_UYVPacked, 1, {1, 0, 2}},
    {"RGB161616Packed", ibpfRGB161616Packed, 2, {2, 1, 0}},
    {"RGB121212Packed", ibpfRGB121212Packed, 2, {2, 1, 0}},
    {"YUV444UYV10Packed", ibpfYUV444_UYV_10Packed, 2, {1, 0, 2}},
};

INSTANTIATE_TEST_SUITE_P(Formats, LegacyImageSplits, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(LegacyImageTest, Mono12PackedBecomesSixteenBitSamplesWithTheirDepth)
{
    // Pixels 0 and 1 of V2: 0xAB << 4 | 0xC, 0xD | 0xEF << 4.
    const ImageBufferPtr pImage = imageOf(ibpfMono12Packed_V2, 2, 1, [](size_t i) -> uint8_t {
        // Two pixels of 12 bits fill exactly three bytes, so the index stays within the array.
        return std::array<uint8_t, 3>{0xAB, 0xDC, 0xEF}[i];
    });
    ASSERT_EQ(build(*pImage), 0) << lastErrorText();
    EXPECT_EQ(m_pDolvent->inquire(m_hBuffer, kQueryDataType), 4);
    // The samples are stored in 16 bits, but the buffer has to say that 12 of them carry the
    // value.
    EXPECT_EQ(m_pDolvent->inquire(m_hBuffer, kQueryBitsPerSample), 12);
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 0), (std::vector<uint16_t>{0xABC, 0xEFD}));
}

// A padded image is copied line by line at its own pitch.
TEST_F(LegacyImageTest, PaddedMonoImageIsCopiedAtItsPitch)
{
    ImageBufferPtr pImage = imageOf(ibpfMono8, 10, 2, counting);
    // The pitch stays at 10, so every line ends in two bytes of padding.
    pImage->iWidth = 8;
    for (const uint32_t mode : {0u, static_cast<uint32_t>(DMR_VEXLOR_MODE_ATTACH)}) {
        ASSERT_EQ(build(*pImage, mode), 0) << lastErrorText();
        std::vector<uint16_t> expected;
        for (size_t y = 0; y < 2; ++y)
            for (size_t x = 0; x < 8; ++x)
                expected.push_back(counting(10 * y + x));
        EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 0), expected) << mode;
        // Holds in attach mode too: the build succeeds, but with a copy, as the samples of a
        // buffer follow each other without gaps.
        EXPECT_NE(m_pDolvent->plane(m_hBuffer, 0), pixelsAt(*pImage)) << "padding is no buffer layout";
    }
}

TEST_F(LegacyImageTest, AttachedMonoImageIsTheBuffersMemory)
{
    const ImageBufferPtr pImage = imageOf(ibpfMono16, 4, 3, counting);
    ASSERT_EQ(build(*pImage, DMR_VEXLOR_MODE_ATTACH), 0) << lastErrorText();
    // The same address proves that nothing was copied: the buffer works on the image's pixels.
    EXPECT_EQ(m_pDolvent->plane(m_hBuffer, 0), pixelsAt(*pImage));
    EXPECT_EQ(m_pDolvent->inquire(m_hBuffer, kQueryBitsPerSample), 16);
}

TEST_F(LegacyImageTest, AttachOfMono12PackedIsRefused)
{
    const ImageBufferPtr pImage = imageOf(ibpfMono12Packed_V1, 4, 2, counting);
    // Eight packed pixels take 12 bytes, while their 16-bit samples need 16, so the image's memory
    // could not hold them.
    EXPECT_EQ(build(*pImage, DMR_VEXLOR_MODE_ATTACH), DEV_INTERNAL_ERROR);
    EXPECT_EQ(lastErrorText(), "Can't use user data pointer for pixel format 'ibpfMono12Packed_V1'");
}

TEST_F(LegacyImageTest, AttachOfYUV422PackedIsLoggedAndCopied)
{
    const ImageBufferPtr pImage = imageOf(ibpfYUV422Packed, 4, 2, counting);
    // Taken before the build, because attach mode is allowed to rearrange an image in place for
    // other formats.
    const std::vector<uint8_t> before(static_cast<uint8_t*>(pImage->vpData),
                                      static_cast<uint8_t*>(pImage->vpData) + pImage->iSize);
    ASSERT_EQ(build(*pImage, DMR_VEXLOR_MODE_ATTACH), 0) << lastErrorText();
    // Unlike the refusal of packed Mono12, this build returns 0. The log entry is the sign that
    // the buffer does not use the image's memory.
    EXPECT_NE(newLog().find("allocateVEXLORBuffer: Error! Can't use user data pointer for this pixel format "
                            "'ibpfYUV422Packed'."),
              std::string::npos);
    EXPECT_NE(m_pDolvent->plane(m_hBuffer, 0), pixelsAt(*pImage));
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 1),
              (std::vector<uint16_t>{counting(1), counting(1), counting(5), counting(5), counting(9), counting(9),
                                     counting(13), counting(13)}));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(pImage->vpData),
                                   static_cast<uint8_t*>(pImage->vpData) + pImage->iSize),
              before)
        << "the image keeps its layout";
}

class LegacyRequestImage : public TestDriverPluginTest
{
protected:
    void SetUp() override
    {
        TestDriverPluginTest::SetUp();
        installPlugin("dolvent");
    }
    void TearDown() override
    {
        // A temporary binding is enough for the one call. The id remains valid in it because both
        // sides use the same loaded library.
        if (m_hBuffer != kNoBuffer)
            CDolvent().free(m_hBuffer);
        TestDriverPluginTest::TearDown();
    }

    int64_t m_hBuffer = kNoBuffer;
};

// A mosaic gets usage 15 and its parity; handed back in reuse mode for an image without parity it is refused.
TEST_F(LegacyRequestImage, BayerRequestGivesUsage15AndItsParity)
{
    setImage("1,64,32,0,0,2");
    ASSERT_NE(open(), -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    ASSERT_EQ(DMR_GetVexlorRequestBuffer(m_hDrv, requestNr, &m_hBuffer), 0) << lastErrorText();
    const CDolvent dolvent;
    EXPECT_EQ(dolvent.inquire(m_hBuffer, kQueryUsage), 15);
    EXPECT_EQ(dolvent.inquire(m_hBuffer, kQueryBayerParity), 2);
    ImageBuffer* pRequestImage = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBuffer(m_hDrv, requestNr, &pRequestImage), 0);
    const std::vector<uint16_t> planeBefore = dolvent.samples(m_hBuffer, 0);
    EXPECT_EQ(planeBefore.size(), 64u * 32u);
    // Sample 65 is the second pixel of the second line, so a wrong line length would show here,
    // where a sample of the first line would not reveal it.
    EXPECT_EQ(planeBefore[65], static_cast<const uint8_t*>(pRequestImage->vpData)[65]);

    EXPECT_EQ(DMR_BuildVexlorImage(pRequestImage, &m_hBuffer, DMR_VEXLOR_MODE_REUSE, nullptr, 0), DEV_INTERNAL_ERROR);
    EXPECT_EQ(lastErrorText(), "Buffer type mismatch(is: 15, must be 1)");
    // The descriptor from DMR_GetImageRequestBuffer is the caller's to release.
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pRequestImage), 0);
}

TEST_F(LegacyRequestImage, ReusedBufferOfAnotherHeightStaysUntouched)
{
    ASSERT_NE(open(), -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    const CDolvent dolvent;
    // Width, data type and usage suit the captured image and the height is one line too large, so
    // the height is what the refusal names.
    m_hBuffer = dolvent.allocate2D(640, 481, 2, 1);
    // A known pattern over the whole plane, against which the end of the test shows that the
    // refusal came before any write.
    std::memset(dolvent.plane(m_hBuffer, 0), 0x42, 640 * 481);
    EXPECT_EQ(DMR_GetVexlorRequestBufferEx(m_hDrv, requestNr, &m_hBuffer, DMR_VEXLOR_MODE_REUSE), DEV_INTERNAL_ERROR);
    EXPECT_EQ(lastErrorText(), "Buffer height mismatch(is: 481, must be 480)");
    EXPECT_EQ(dolvent.samples(m_hBuffer, 0), std::vector<uint16_t>(640 * 481, 0x42));
}

TEST_F(LegacyRequestImage, UnknownDriverHandleIsRefusedWithoutLastError)
{
    int64_t hBuffer = kNoBuffer;
    EXPECT_EQ(DMR_BuildVexlorImage(nullptr, &hBuffer, 0, nullptr, 0), DMR_INVALID_PARAMETER);
    EXPECT_EQ(DMR_GetVexlorRequestBufferEx(4711, 0, &hBuffer, 0), DMR_DEV_NOT_FOUND);
    // The text still belongs to the first call: the unknown driver handle is answered by the
    // return code alone and leaves the last error as it was.
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pSrcBuf'(NULL)");
}

struct RefusalCase
{
    const char* name;
    // Null for the rows that are refused because of their parameters, with every library call left
    // working.
    const char* failingCall;
    TImageBufferPixelFormat format;
    uint32_t mode;
    void* pReserved;
    size_t reservedSize;
    int code;
    const char* text;
};

class LegacyImageRefusals : public LegacyImageTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(LegacyImageRefusals, AnswerWithCodeAndText)
{
    const RefusalCase& c = GetParam();
    // Set before the build, so the named call fails while the library itself is loaded and usable.
    if (c.failingCall != nullptr)
        failStandIn(c.failingCall);
    const ImageBufferPtr pImage = imageOf(c.format, 4, 2, counting);
    EXPECT_EQ(DMR_BuildVexlorImage(pImage.get(), &m_hBuffer, c.mode, c.pReserved, c.reservedSize), c.code);
    EXPECT_EQ(lastErrorText(), c.text);
}

// Exists to supply a non-null address. With static storage it can be named in the table below.
int g_reserved = 0;

// Every failing library call is reported with the code 4711, and the text tells which step gave
// up. One-plane formats allocate through DLV_BufAlloc2D and three-plane ones through DLV_BufAlloc,
// so each path has its own row. A failed copy of planar YUV444 answers with another code than a
// failed copy of Mono8.
const RefusalCase kRefusals[] = {
    {"ReservedPointer", nullptr, ibpfMono8, 0, &g_reserved, 0, DEV_INPUT_PARAM_INVALID, "'pReserved' must be 0"},
    {"ReservedSize", nullptr, ibpfMono8, 0, nullptr, 4, DEV_INPUT_PARAM_INVALID, "'reservedSize' must be 0"},
    {"AllocationFails", "DLV_BufAlloc2D", ibpfMono8, 0, nullptr, 0, DEV_INTERNAL_ERROR,
     "Can't allocate buffer for pixel format 'ibpfMono8'(code: 4711)"},
    {"ThreePlaneAllocationFails", "DLV_BufAlloc", ibpfRGB888Packed, 0, nullptr, 0, DEV_INTERNAL_ERROR,
     "(3 planes): Can't allocate buffer for pixel format 'ibpfRGB888Packed'(code: 4711)"},
    {"CopyFails", "DLV_PutBufDataEx", ibpfMono8, 0, nullptr, 0, DEV_INTERNAL_ERROR,
     "Can't copy mono8 data(code: 4711)"},
    {"BitsPerSampleFail", "DLV_BufControl:21", ibpfMono10, 0, nullptr, 0, DEV_INTERNAL_ERROR,
     "(2 byte mono): Failed to set bits per sample property for pixel format 'ibpfMono10'(code: 4711)"},
    {"PlaneCannotBeMapped", "DLV_GetPtrEx", ibpfRGB888Packed, 0, nullptr, 0, DEV_INTERNAL_ERROR,
     "Can't retrieve plane pointer for pixel format 'ibpfRGB888Packed'(code: 4711)"},
    {"YUV444PlanarCopyFails", "DLV_PutBufDataEx", ibpfYUV444Planar, 0, nullptr, 0, DEV_UNSUPPORTED_PARAMETER,
     "Can't copy plane 0 of pixel format 'ibpfYUV444Planar'(code: 4711)"},
};

INSTANTIATE_TEST_SUITE_P(Calls, LegacyImageRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// A buffer reused without attach mode is filled in its own memory: the image keeps its layout.
TEST_F(LegacyImageTest, ReuseWithoutAttachLeavesTheImageAlone)
{
    const ImageBufferPtr pImage = imageOf(ibpfRGB888Packed, 4, 2, counting);
    ASSERT_EQ(build(*pImage), 0) << lastErrorText();
    // Remembered to show that the second build fills this memory instead of moving the plane.
    const uint8_t* pOwnPlane = m_pDolvent->plane(m_hBuffer, 0);
    ASSERT_EQ(build(*pImage, DMR_VEXLOR_MODE_REUSE), 0) << lastErrorText();
    EXPECT_EQ(m_pDolvent->plane(m_hBuffer, 0), pOwnPlane);
    // All 4 * 2 * 3 = 24 bytes. A split done in place, as attach mode does it, would have changed
    // their order.
    for (size_t i = 0; i < 24; ++i)
        ASSERT_EQ(pixelsAt(*pImage)[i], counting(i)) << i;
    // Pixels are stored as B, G, R, so the R of pixel 1 is byte 3 + 2 = 5.
    EXPECT_EQ(m_pDolvent->samples(m_hBuffer, 0)[1], counting(3 + 2)) << "R of pixel 1";
}

// 16-bit samples are split as such only where they start at even addresses.
TEST_F(LegacyImageTest, SixteenBitSamplesAtOddAddressesAreRefused)
{
    // Five pixels are allocated, 30 bytes, so that four pixels moved on by one byte still fit.
    ImageBufferPtr pImage = imageOf(ibpfRGB161616Packed, 5, 1, counting);
    ImageBuffer record = *pImage;
    record.iWidth = 4;
    // One line of four pixels needs 24 bytes, so a pitch of 25 is enough, and with a height of 1
    // there is no second line for it to displace.
    record.pChannels[0].iLinePitch = 25;
    record.vpData = pixelsAt(*pImage) + 1;
    // The memory starts one byte later and ends where it did. The line's 24 bytes fit in the 29
    // left, so the layout check passes and the address is the sole reason for the refusal.
    record.iSize -= 1;
    EXPECT_EQ(build(record), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "The 16-bit samples of this 'ibpfRGB161616Packed' image do not start at even addresses");
}

// A record whose lines lie outside its memory is refused before a byte of it is read.
TEST_F(LegacyImageTest, RecordOutsideItsSizeIsRefused)
{
    ImageBufferPtr pImage = imageOf(ibpfRGB888Packed, 4, 2, counting);
    ImageBuffer record = *pImage;
    // The lines need 2 * 12 = 24 bytes, and the record now claims 23.
    record.iSize -= 1;
    EXPECT_EQ(build(record), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "Channel 0 of the ibpfRGB888Packed image of 4 x 2 pixels (offset 0, line pitch 12) "
                               "needs bytes 0 to 23, but the buffer holds 23 bytes");
    // The refusal also comes before a buffer is allocated: the id is as the fixture set it.
    EXPECT_EQ(m_hBuffer, kNoBuffer);
}

using LegacyImageWithoutLibrary = QuandorTest;

// Without the library every call says so, and only the first one sets the last error.
TEST_F(LegacyImageWithoutLibrary, EveryCallAnswersLibraryNotFound)
{
    // The device manager's close ends the adapter that an earlier test of this process may have made.
    init();
    ASSERT_EQ(DMR_Close(), 0);
    const ImageBufferPtr pImage = imageOf(ibpfMono8, 4, 2, counting);
    int64_t hBuffer = kNoBuffer;
    EXPECT_EQ(DMR_BuildVexlorImage(pImage.get(), &hBuffer, 0, nullptr, 0), DMR_LIBRARY_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "'libdolvent.so' could not be loaded");
    // The address of hBuffer serves as any non-null value. Reserved parameters are checked before
    // the library is looked for, so this call gets a different code and sets the last error.
    EXPECT_EQ(DMR_BuildVexlorImage(pImage.get(), &hBuffer, 0, &hBuffer, 0), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(DMR_BuildVexlorImage(pImage.get(), &hBuffer, DMR_VEXLOR_MODE_ATTACH, nullptr, 0), DMR_LIBRARY_NOT_FOUND);
    // The missing library was reported by code again, yet the text of the previous call remains.
    // This is how the test sees that the repeated failure sets no last error.
    EXPECT_EQ(lastErrorText(), "'pReserved' must be 0");
    EXPECT_EQ(hBuffer, kNoBuffer);
    // Later tests of this process load the library again.
    init();
    // Closing also discards the adapter that failed to load; otherwise its answer would last into
    // the following tests.
    EXPECT_EQ(DMR_Close(), 0);
}

TEST(LegacyImageExports, RequestBufferIsExportedUnderItsCPlusPlusNameOnly)
{
    // The mangled form of a function with a 26-letter name taking int, int and long*. It follows
    // the parameter types, so changing one of them changes the exported symbol and breaks callers
    // that were linked against it.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "_Z26DMR_GetVexlorRequestBufferiiPl"), nullptr);
    // RTLD_DEFAULT searches the libraries loaded into the process, so a null result means that
    // none of them exports the plain C name.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "DMR_GetVexlorRequestBuffer"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "DMR_GetVexlorRequestBufferEx"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "DMR_BuildVexlorImage"), nullptr);
}

} // namespace
} // namespace quandortest
