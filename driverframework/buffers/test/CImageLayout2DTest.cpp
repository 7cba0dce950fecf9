/*
 * Checks how an image layout turns format, width and height into line pitches, channel offsets and
 * an image size, and how it sizes and owns the buffer attached to it. Allocate is at the centre:
 * the tests compare the computed values, then the state left behind when the size, the format or
 * the buffer is refused. Others cover the attributes, which are independent of the geometry, and
 * relabelling the format without a new allocation. The CImageLayout tests follow a buffer through
 * attaching, detaching and releasing, using CWatchedBuffer to see when it is deleted.
 */
#include "driverframework/CImageLayout2D.h"

#include "base/Exceptions.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CUserSuppliedBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace zv;

// A heap buffer that reports its deletion.
class CWatchedBuffer : public CPoolBuffer
{
public:
    // The flag is held by reference and written in the destructor, so it must outlive the buffer.
    // The tests therefore declare it before the layout that owns the buffer.
    explicit CWatchedBuffer(bool& deleted) : CPoolBuffer(0), m_deleted(deleted) {}
    ~CWatchedBuffer() override { m_deleted = true; }

private:
    bool& m_deleted;
};

TEST(CImageLayout2D, YUV422PlanarHalvesTheChromaPitch)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfYUV422Planar, 641, 2);
    EXPECT_EQ(layout.GetChannelEntryCount(), 3);
    EXPECT_EQ(layout.GetLinePitch(0), 641u);
    // The odd width rounds down: 641 / 2 gives 320.
    EXPECT_EQ(layout.GetLinePitch(1), 320u);
    EXPECT_EQ(layout.GetLinePitch(2), 320u);
    EXPECT_EQ(layout.GetLinePitch(3), 0xFFFFFFFFu);
    EXPECT_EQ(layout.GetChannelOffset(1), 1282u);
    // The second chroma plane starts half the luma size after the first, 1282 + 1282 / 2 = 1923.
    // That is not pitch times height, which would give 1282 + 640.
    EXPECT_EQ(layout.GetChannelOffset(2), 1923u);
}

TEST(CImageLayout2D, RGBx888PlanarCarriesAFourthPlane)
{
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    EXPECT_TRUE(layout.Allocate(ibpfRGBx888Planar, 100, 30));
    EXPECT_EQ(layout.GetChannelCount(), 3);
    EXPECT_EQ(layout.GetBytesPerPixel(), 3);
    // The channel count and bytes per pixel speak of three colours, but the memory holds four
    // planes: 4 * 100 * 30 = 12000 bytes, with the last plane starting at 3 * 3000 = 9000.
    EXPECT_EQ(layout.GetChannelEntryCount(), 4);
    EXPECT_EQ(layout.GetLinePitch(3), 100u);
    EXPECT_EQ(layout.GetChannelOffset(3), 9000u);
    EXPECT_EQ(layout.GetImageSize(), 12000u);
    EXPECT_EQ(layout.GetBuffer()->GetAllocatedSize(), 12000u);
}

TEST(CImageLayout2D, PackedTwelveBitRoundsUpToPixelPairs)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfMono12Packed_V1, 3, 1);
    // Two pixels share three bytes, so three pixels take two whole pairs, 6 bytes, just as four
    // pixels do.
    EXPECT_EQ(layout.GetImageSize(), 6u);
    layout.Allocate(ibpfMono12Packed_V1, 4, 1);
    EXPECT_EQ(layout.GetImageSize(), 6u);
}

TEST(CImageLayout2D, RawReservesOneBytePerPixel)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfRaw, 20, 10);
    EXPECT_EQ(layout.GetImageSize(), 200u);
    // The raw format reserves memory but has no line structure, so its pitch stays 0.
    EXPECT_EQ(layout.GetLinePitch(0), 0u);
}

TEST(CImageLayout2D, ZeroWidthNeverOverflows)
{
    CImageLayout2D layout;
    // With one side 0 the product is 0, so even the largest other side must pass the size check.
    // Both orders are tried because a check that divides by one side would fail on only one of
    // them.
    EXPECT_NO_THROW(layout.Allocate(ibpfRGB161616Packed, 0, 0xFFFFFFFFu));
    EXPECT_EQ(layout.GetImageSize(), 0u);
    EXPECT_NO_THROW(layout.Allocate(ibpfRGB161616Packed, 0xFFFFFFFFu, 0));
    EXPECT_EQ(layout.GetImageSize(), 0u);
}

struct OversizeCase
{
    // Becomes the suffix of the test name, so it must be unique and made of characters that
    // GoogleTest accepts there.
    const char* name;
    TImageBufferPixelFormat format;
    uint32_t width;
    uint32_t height;
    const char* message;
};

class CImageLayout2DOversize : public ::testing::TestWithParam<OversizeCase>
{
};

TEST_P(CImageLayout2DOversize, ThrowsAndChangesNothing)
{
    const OversizeCase& c = GetParam();
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfMono8, 10, 10);
    // A pitch of 64 differs from the default of 10, so a failed Allocate that had already rebuilt
    // the channel entries would be noticed.
    layout.SetLinePitch(64, 0);
    CBuffer* pBuffer = layout.GetBuffer();
    try {
        layout.Allocate(c.format, c.width, c.height);
        FAIL() << "no exception";
    } catch (const EImageLayout& e) {
        EXPECT_EQ(e.getErrorCode(), -4070);
        EXPECT_EQ(e.getErrorString(), c.message);
    }
    EXPECT_EQ(layout.GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(layout.GetWidth(), 10u);
    EXPECT_EQ(layout.GetHeight(), 10u);
    EXPECT_EQ(layout.GetImageSize(), 100u);
    EXPECT_EQ(layout.GetLinePitch(0), 64u);
    EXPECT_EQ(layout.GetBuffer(), pBuffer);
    EXPECT_EQ(pBuffer->GetAllocatedSize(), 100u);
}

// The message tells which check refused the request. The pixel count comes first: 65536 * 65536 is
// 2^32, one more than 32 bits hold, and it is reported even when the format is invalid too. Then
// the format is judged, and then the bytes: 65536 * 16384 = 1073741824 pixels fit, but six times
// that does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CImageLayout2DOversize,
    ::testing::Values(
        OversizeCase{"PixelCountBeyond32Bits", ibpfMono8, 65536, 65536,
                     "The requested size(65536x65536) is larger than this buffer can store"},
        OversizeCase{"PixelCountBeyond32BitsInvalidFormat", static_cast<TImageBufferPixelFormat>(19), 65536, 65536,
                     "The requested size(65536x65536) is larger than this buffer can store"},
        OversizeCase{"BytesBeyond32Bits", ibpfRGB101010Packed, 65536, 16384,
                     "The requested size(1073741824x6) is larger than this buffer can store"},
        OversizeCase{"PackedBytesBeyond32Bits", ibpfMono12Packed_V2, 65536, 32768,
                     "The requested size(2147483648x3) is larger than this buffer can store"},
        OversizeCase{"InvalidFormat", static_cast<TImageBufferPixelFormat>(19), 10, 10,
                     "An unhandled format was encountered in 'Allocate': 19"},
        OversizeCase{"AutoFormat", ibpfAuto, 10, 10, "An unhandled format was encountered in 'Allocate': -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CImageLayout2D, AllocateRestoresTheDefaultPitch)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfMono16, 100, 10);
    layout.SetLinePitch(256, 0);
    layout.SetChannelOffset(16, 0);
    // Same format and size as before, so the reset of pitch and offset to 100 * 2 = 200 and 0 does
    // not depend on a change of geometry.
    layout.Allocate(ibpfMono16, 100, 10);
    EXPECT_EQ(layout.GetLinePitch(0), 200u);
    EXPECT_EQ(layout.GetChannelOffset(0), 0u);
}

TEST(CImageLayout2D, ChannelsWithoutEntryAreIgnored)
{
    // Mono8 has a single channel entry, so both 1 and -1 lie outside. Reading there gives
    // 0xFFFFFFFF for a pitch but 0 for an offset, which a caller cannot tell from a real offset of
    // 0.
    CImageLayout2D layout(ibpfMono8);
    layout.SetLinePitch(5, 1);
    layout.SetLinePitch(5, -1);
    layout.SetChannelOffset(5, 1);
    EXPECT_EQ(layout.GetLinePitch(1), 0xFFFFFFFFu);
    EXPECT_EQ(layout.GetLinePitch(-1), 0xFFFFFFFFu);
    EXPECT_EQ(layout.GetChannelOffset(1), 0u);
    EXPECT_EQ(layout.GetChannelOffset(-1), 0u);
    // Nothing was allocated, so the pitch is still 0; it also shows that the ignored writes did
    // not land in channel 0.
    EXPECT_EQ(layout.GetLinePitch(0), 0u);
}

TEST(CImageLayout2D, ConstructorRejectsAnInvalidFormat)
{
    EXPECT_THROW(CImageLayout2D{static_cast<TImageBufferPixelFormat>(19)}, EImageLayout);
    // ibpfAuto is a named value of the type, yet it is refused just like the number 19.
    EXPECT_THROW(CImageLayout2D{ibpfAuto}, EImageLayout);
}

TEST(CImageLayout2D, BufferGrowsWithTheImageAndFooter)
{
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    // The footer has to be set before Allocate, which sizes the buffer for image and footer
    // together: 100 + 16 = 116.
    layout.SetFooterSize(16);
    EXPECT_TRUE(layout.Allocate(ibpfMono8, 10, 10));
    EXPECT_EQ(layout.GetBuffer()->GetAllocatedSize(), 116u);
    // The result tells whether the buffer was resized. The same size needs nothing, and 5 * 5 + 16
    // = 41 bytes fit in the 116 already there, so the buffer does not shrink.
    EXPECT_FALSE(layout.Allocate(ibpfMono8, 10, 10));
    EXPECT_FALSE(layout.Allocate(ibpfMono8, 5, 5));
    EXPECT_TRUE(layout.Allocate(ibpfMono16, 10, 10));
    EXPECT_EQ(layout.GetBuffer()->GetAllocatedSize(), 216u);
}

// The footer was added to the image size unchecked: a footer near 2^64 wrapped the total around to a few bytes,
// and the buffer was sized for those.
TEST(CImageLayout2D, FooterBeyondSixtyFourBitsIsRefused)
{
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    // Added without a check, 100 bytes of image would wrap this footer to a total of 89. The 10 in
    // the message is what the footer leaves free below UINT64_MAX.
    layout.SetFooterSize(UINT64_MAX - 10);
    try {
        layout.Allocate(ibpfMono8, 10, 10);
        FAIL() << "no exception";
    } catch (const EMaxBufferSizeExceeded& e) {
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 100, have: 10");
    }
    // The layout already holds the new size when the buffer is refused; only the buffer stays
    // untouched.
    EXPECT_EQ(layout.GetImageSize(), 100u);
    EXPECT_EQ(layout.GetBuffer()->GetRawPointer(), nullptr);
    EXPECT_EQ(layout.GetBuffer()->GetAllocatedSize(), 0u);
    EXPECT_THROW(layout.GetSizeWithFooter(), EMaxBufferSizeExceeded);
}

TEST(CImageLayout2D, AllocateWithoutBufferOnlyComputesTheSize)
{
    CImageLayout2D layout;
    // False does not mean failure here: there is no buffer to resize, but the size of 10 * 10 * 3
    // is computed.
    EXPECT_FALSE(layout.Allocate(ibpfRGB888Packed, 10, 10));
    EXPECT_EQ(layout.GetImageSize(), 300u);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
}

TEST(CImageLayout2D, BufferErrorsPassOnWithTheLayoutUpdated)
{
    // Declared before the layout so that the memory outlives the buffer that points into it.
    std::vector<uint8_t> memory(100);
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CUserSuppliedBuffer>(memory.data(), memory.size()));
    layout.Allocate(ibpfMono8, 10, 10);
    try {
        layout.Allocate(ibpfMono16, 10, 10);
        FAIL() << "no exception";
    } catch (const EMaxBufferSizeExceeded& e) {
        EXPECT_EQ(e.getErrorString(), "Too much memory requested. Wanted: 200, have: 100");
    }
    // Unlike a size or format that Allocate itself refuses, an error of the buffer comes after the
    // layout was changed. Layout and buffer then disagree: 200 bytes described, 100 available.
    EXPECT_EQ(layout.GetPixelFormat(), ibpfMono16);
    EXPECT_EQ(layout.GetImageSize(), 200u);
}

TEST(CImageLayout2D, AttributesAreSetReadAndRemoved)
{
    CImageLayout2D layout;
    // A recognisable start value, to show that a failed lookup leaves the output argument alone.
    int32_t value = 42;
    EXPECT_FALSE(layout.GetAttribute(ilaBayerMosaicParity, value));
    EXPECT_EQ(value, 42);
    layout.SetAttribute(ilaBayerMosaicParity, bmpRG);
    layout.SetAttribute(ilaBayerMosaicParity, bmpBG);
    layout.SetAttribute(ilaOffsetX, 8);
    ASSERT_TRUE(layout.GetAttribute(ilaBayerMosaicParity, value));
    EXPECT_EQ(value, bmpBG);
    layout.Allocate(ibpfMono8, 4, 4);
    // Setting the parity twice left one entry, and Allocate dropped neither attribute.
    EXPECT_EQ(layout.GetAttributes().size(), 2u);
    EXPECT_TRUE(layout.RemoveAttribute(ilaBayerMosaicParity));
    EXPECT_FALSE(layout.RemoveAttribute(ilaBayerMosaicParity));
    EXPECT_FALSE(layout.GetAttribute(ilaBayerMosaicParity, value));
}

TEST(CImageLayout2D, SetPixelFormatRelabelsOnly)
{
    CImageLayout2D layout;
    layout.Allocate(ibpfRGBx888Planar, 4, 2);
    layout.SetLinePitch(8, 0);
    layout.SetPixelFormat(ibpfRGB888Planar);
    EXPECT_EQ(layout.GetPixelFormat(), ibpfRGB888Planar);
    EXPECT_EQ(layout.GetWidth(), 4u);
    // The four entries and 4 * 2 * 4 = 32 bytes still come from the format allocated before; only
    // a new Allocate would bring them in line with the label.
    EXPECT_EQ(layout.GetChannelEntryCount(), 4);
    EXPECT_EQ(layout.GetLinePitch(0), 8u);
    EXPECT_EQ(layout.GetImageSize(), 32u);
    // The format is checked before it is stored, so the previous label survives the exception.
    EXPECT_THROW(layout.SetPixelFormat(static_cast<TImageBufferPixelFormat>(19)), EImageLayout);
    EXPECT_EQ(layout.GetPixelFormat(), ibpfRGB888Planar);
}

TEST(CImageLayout2D, SetAttributesReplacesAll)
{
    CImageLayout2D layout;
    layout.SetAttribute(ilaBayerMosaicParity, bmpRG);
    layout.SetAttributes({{ilaOffsetX, 3}});
    EXPECT_EQ(layout.GetAttributes(), (std::map<int32_t, int32_t>{{ilaOffsetX, 3}}));
}

TEST(CImageLayout, DeletesItsBuffer)
{
    bool deleted = false;
    {
        CImageLayout2D layout;
        layout.AttachBuffer(std::make_unique<CWatchedBuffer>(deleted));
    }
    EXPECT_TRUE(deleted);
}

TEST(CImageLayout, DetachedBufferGoesToTheCaller)
{
    bool deleted = false;
    std::unique_ptr<CBuffer> pBuffer;
    {
        CImageLayout2D layout;
        layout.AttachBuffer(std::make_unique<CWatchedBuffer>(deleted));
        // Ownership moves to the caller with the returned pointer, so the end of the layout's
        // scope must not delete the buffer.
        pBuffer = layout.DetachBuffer();
        EXPECT_EQ(layout.GetBuffer(), nullptr);
    }
    EXPECT_FALSE(deleted);
    ASSERT_NE(pBuffer, nullptr);
}

TEST(CImageLayout, ReleaseBufferLeavesAnUnlockedBufferAttached)
{
    bool deleted = false;
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CWatchedBuffer>(deleted));
    layout.GetBuffer()->SetAutoDelete(true);
    // Auto delete alone does not delete: the buffer was never locked, so there is no last lock to
    // give back and the layout goes on owning it.
    layout.ReleaseBuffer();
    EXPECT_FALSE(deleted);
    EXPECT_NE(layout.GetBuffer(), nullptr);
}

TEST(CImageLayout, ReleaseBufferForgetsABufferThatDeletedItself)
{
    bool deleted = false;
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CWatchedBuffer>(deleted));
    layout.GetBuffer()->SetAutoDelete(true);
    // With one lock held, ReleaseBuffer takes the count to 0 and the buffer deletes itself. The
    // layout must then forget its pointer, or its destructor would delete the buffer again.
    layout.GetBuffer()->Lock();
    layout.ReleaseBuffer();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
}

TEST(CImageLayout, ReleaseBufferKeepsABufferWithoutAutoDelete)
{
    bool deleted = false;
    CImageLayout2D layout;
    layout.AttachBuffer(std::make_unique<CWatchedBuffer>(deleted));
    layout.GetBuffer()->Lock();
    layout.ReleaseBuffer();
    EXPECT_FALSE(deleted);
    ASSERT_NE(layout.GetBuffer(), nullptr);
    // The lock was given back all the same; without auto delete, a count of 0 just leaves the
    // buffer idle and attached.
    EXPECT_EQ(layout.GetBuffer()->GetLockCount(), 0);
}

} // namespace
