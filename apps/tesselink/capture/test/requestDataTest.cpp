/*
 * Pins down the state of a fresh RequestData, what a move assignment carries from one to another,
 * and how ConvertedString turns UTF-8 bytes into characters. The cases share no state and can run
 * in any order.
 */
#include "RequestData.h"
#include "ConvertedString.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(RequestData, StartsAsAnEmptyMono8Record)
{
    const RequestData data;
    const ImageBuffer* const pBuffer = data.image.getBuffer();
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->pixelFormat, ibpfMono8);
    EXPECT_EQ(pBuffer->iChannelCount, 1);
    // The record is packed: its pointer member is read by copy, not bound to a reference.
    const void* const pData = pBuffer->vpData;
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(pBuffer->iWidth, 0);
    EXPECT_EQ(data.pixelFormatName, "unknown");
    EXPECT_EQ(data.requestNr, -1);
    EXPECT_EQ(data.bufferPartIndex, 0);
    EXPECT_FALSE(data.isCompressed);
    EXPECT_TRUE(data.infoLines.empty());
    EXPECT_EQ(data.requestInfo.valueType, 0x10001);
    EXPECT_EQ(data.requestInfo.value.i64, 0);
    EXPECT_EQ(data.requestInfo.settingUsed, -1);
    EXPECT_EQ(data.requestInfo.result, 0);
}

// A display's data is replaced by move assignment; the image it showed before must be released, the new one kept.
TEST(RequestData, MoveAssignmentTakesImageAndLinesAndCopiesTheRest)
{
    RequestData shown;
    RequestData next;
    // This descriptor stays in scope next to the one stored in the request, so its buffer pointer
    // can be compared after the move.
    Vexlor::acquire::ImageBufferDesc image(ibpfRGB888Packed, 8, 4);
    next.image = image;
    next.infoLines = {"FrameNr: 7", "ExposeTime_us: 20000"};
    next.requestNr = 3;
    next.bufferPartIndex = 1;
    next.pixelFormatName = "RGB888Packed";
    next.requestInfo.frameNr = 7;

    // From here on only the target is read; next has been moved from and its content is not relied
    // on.
    shown = std::move(next);

    ASSERT_EQ(shown.image.getBuffer(), image.getBuffer());
    EXPECT_EQ(shown.image.getBuffer()->iWidth, 8);
    EXPECT_EQ(shown.infoLines.size(), 2u);
    EXPECT_EQ(shown.requestNr, 3);
    EXPECT_EQ(shown.bufferPartIndex, 1);
    EXPECT_EQ(shown.pixelFormatName, "RGB888Packed");
    EXPECT_EQ(shown.requestInfo.frameNr, 7);
}

TEST(ConvertedString, DecodesUtf8)
{
    // Five bytes but four characters: c3 bc is one two-byte sequence. The n after it is no hex
    // digit, so it ends the escape.
    EXPECT_EQ(ConvertedString("Gr\xc3\xbcn").length(), 4u);
    EXPECT_EQ(ConvertedString(std::string("\xe2\x82\xac 5")), wxString(L"\u20ac 5"));
    EXPECT_TRUE(ConvertedString(static_cast<const char*>(nullptr)).empty());
}

} // namespace
