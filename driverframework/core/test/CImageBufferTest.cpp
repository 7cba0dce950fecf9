/*
 * Checks how an image layout is published in the "Image" list of a request and, if given, in a
 * buffer part list. SetFromLayout takes the values over and marks those that changed in a dirty
 * mask; UpdateProps then writes the marked entries and clears the mask, so the two calls go
 * together in that order. The fixture clones the list from a template into the request tree, and
 * tests read the results back from that tree. Further tests cover the template itself, layouts
 * without memory, detaching, failed writes and the access flags.
 */
#include "driverframework/CImageBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CMemBlockPool.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/accessorHelpers.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

class CImageBufferTest : public CRequestTreeTest
{
protected:
    void SetUp() override
    {
        CRequestTreeTest::SetUp();
        // The last argument is the position in the request at which the cloned list is placed;
        // requestEntry(5) finds it there.
        m_pImage = std::make_unique<CImageBuffer>(m_hImageBufferTemplate, m_hRequest, "Image", &m_logger, 5);
    }

    // Looks the entry up through the request tree and not through m_pImage, so the checks do not
    // depend on handles kept by the object under test.
    HOBJ entry(CImageBuffer::TEntry index) const { return imageEntry(index); }

    std::unique_ptr<CImageBuffer> m_pImage;
};

struct TemplateEntryCase
{
    const char* name;
    uint32_t index;
    // The default value as the property prints it, which for the entries with named values is a
    // name and not a number.
    const char* text;
};

class CImageBufferTemplateEntry : public CImageBufferTest, public ::testing::WithParamInterface<TemplateEntryCase>
{
};

TEST_P(CImageBufferTemplateEntry, HasNameAndDefaultAtItsIndex)
{
    const HOBJ hEntry = entryAt(m_hImageBufferTemplate, GetParam().index);
    ASSERT_TRUE(exists(hEntry));
    EXPECT_EQ(nameOf(hEntry), GetParam().name);
    EXPECT_EQ(readAsText(hEntry), GetParam().text);
    // Three flags are masked out and compared together: readable and of fixed size must be set,
    // writable must not. Other flags are ignored.
    EXPECT_EQ(flagsOf(hEntry) & (cfReadAccess | cfWriteAccess | cfFixedSize), cfReadAccess | cfFixedSize);
}

// Positions 1 and 3, "Data" and "Footer", are absent because they hold pointers and not printable
// defaults; the next test looks at them. ChannelCount starts at 1, so even an empty image
// describes one channel.
INSTANTIATE_TEST_SUITE_P(
    Cases, CImageBufferTemplateEntry,
    ::testing::Values(TemplateEntryCase{"MemoryMode", 0, "Auto"}, TemplateEntryCase{"Size", 2, "0"},
                      TemplateEntryCase{"FooterSize", 4, "0"}, TemplateEntryCase{"WidthTotal", 5, "0"},
                      TemplateEntryCase{"HeightTotal", 6, "0"}, TemplateEntryCase{"Width", 7, "0"},
                      TemplateEntryCase{"Height", 8, "0"}, TemplateEntryCase{"OffsetX", 9, "0"},
                      TemplateEntryCase{"OffsetY", 10, "0"}, TemplateEntryCase{"PixelFormat", 11, "Raw"},
                      TemplateEntryCase{"BytesPerPixel", 12, "0"},
                      TemplateEntryCase{"BayerMosaicParity", 13, "Undefined"},
                      TemplateEntryCase{"ChannelCount", 14, "1"}, TemplateEntryCase{"ChannelDesc", 15, ""},
                      TemplateEntryCase{"PixelPitch", 16, "0"}, TemplateEntryCase{"LinePitch", 17, "0"},
                      TemplateEntryCase{"ChannelBitDepth", 18, "0"}, TemplateEntryCase{"ChannelOffset", 19, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageBufferTest, TemplateHoldsTwentyEntriesWithTheirVisibility)
{
    const HOBJ hList = m_hImageBufferTemplate;
    EXPECT_EQ(nameOf(hList), "ImageBuffer");
    EXPECT_EQ(param(hList, pidElementCount).value.uintRep, 20u);
    EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString),
              "The list contains features describing the captured image data");
    EXPECT_EQ(nameOf(entryAt(hList, 1)), "Data");
    EXPECT_EQ(nameOf(entryAt(hList, 3)), "Footer");
    EXPECT_EQ(readPtr(entryAt(hList, 1)), nullptr);
    EXPECT_EQ(param(entryAt(hList, 0), pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(param(entryAt(hList, 1), pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    // PixelPitch has a value per channel and is shown as a list, while ChannelCount is a single
    // value and is not.
    EXPECT_NE(flagsOf(entryAt(hList, 16)) & cfShouldBeDisplayedAsList, 0u);
    EXPECT_EQ(flagsOf(entryAt(hList, 14)) & cfShouldBeDisplayedAsList, 0u);
}

TEST_F(CImageBufferTest, PixelFormatOffersTheTwentyNineFormatNames)
{
    const HOBJ hFormat = entry(CImageBuffer::ePixelFormat);
    // 0 to 30 gives 31 values; YUV444Planar and 19 are not offered, which leaves 29.
    EXPECT_EQ(param(hFormat, pidDictSize).value.uintRep, 29u);
    for (int value = 0; value <= 30; ++value) {
        const auto format = static_cast<TImageBufferPixelFormat>(value);
        if (value == ibpfYUV444Planar || value == 19) {
            ZvValSlot slot{};
            slot.intVal = value;
            ZvValBufferView view{1, 1, &slot};
            // Asks for validation alone, so the refused value never gets into the property and the
            // loop can go on with the same entry.
            EXPECT_NE(zvPropValidateVal(hFormat, &view, 0, 1, nullptr, 0, 1), 0) << value;
            continue;
        }
        writeInt(hFormat, value);
        // The dictionary must use the same names as the string function, or the published text
        // would differ from the one other code prints.
        EXPECT_EQ(readAsText(hFormat), GetPixelFormatAsString_Stripped(format));
    }
}

TEST_F(CImageBufferTest, ConstructorClonesTheTemplateAsImage)
{
    EXPECT_EQ(nameOf(requestEntry(5)), "Image");
    EXPECT_EQ(m_pImage->GetList(), requestEntry(5));
    for (uint32_t i = 0; i < CImageBuffer::eEntryCount; ++i) {
        // The handles kept by the object must be those of the request's list. If they still
        // pointed into the template, UpdateProps would write there.
        EXPECT_EQ(m_pImage->GetEntry(static_cast<CImageBuffer::TEntry>(i)),
                  entry(static_cast<CImageBuffer::TEntry>(i)));
    }
    // A clone: writing the request's entry leaves the template alone.
    writeInt(entry(CImageBuffer::eWidth), 17);
    EXPECT_EQ(readInt(entryAt(m_hImageBufferTemplate, CImageBuffer::eWidth)), 0);
}

TEST_F(CImageBufferTest, PublishesAnRGB888PackedLayout)
{
    CImageLayout2D layout(ibpfRGB888Packed);
    layout.Allocate(ibpfRGB888Packed, 640, 480);
    m_pImage->SetFromLayout(&layout);
    // INVALID_ID stands for no buffer part list, so just the image list is written.
    m_pImage->UpdateProps(INVALID_ID);
    // 640 * 480 * 3 = 921600 bytes.
    EXPECT_EQ(readInt(entry(CImageBuffer::eSize)), 921600);
    EXPECT_EQ(readAsText(entry(CImageBuffer::ePixelFormat)), "RGB888Packed");
    EXPECT_EQ(readInt(entry(CImageBuffer::eBytesPerPixel)), 3);
    EXPECT_EQ(readInt(entry(CImageBuffer::eChannelCount)), 3);
    EXPECT_EQ(readInt(entry(CImageBuffer::eWidth)), 640);
    EXPECT_EQ(readInt(entry(CImageBuffer::eHeight)), 480);
    EXPECT_EQ(readInt(entry(CImageBuffer::eWidthTotal)), 640);
    EXPECT_EQ(readInt(entry(CImageBuffer::eHeightTotal)), 480);
    EXPECT_EQ(readAsText(entry(CImageBuffer::eBayerMosaicParity)), "Undefined");
    const char* const descs[] = {"R", "G", "B"};
    for (const CImageBuffer::TEntry perChannel :
         {CImageBuffer::eChannelDesc, CImageBuffer::ePixelPitch, CImageBuffer::eLinePitch,
          CImageBuffer::eChannelBitDepth, CImageBuffer::eChannelOffset}) {
        // The per-channel entries grow from one value to three, in step with ChannelCount.
        EXPECT_EQ(valueCount(entry(perChannel)), 3u) << perChannel;
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(readText(entry(CImageBuffer::eChannelDesc), c), descs[c]);
        // 640 pixels of 3 bytes make a line of 1920. The channels are interleaved in the same
        // lines, so they share both pitches.
        EXPECT_EQ(readInt(entry(CImageBuffer::eLinePitch), c), 1920) << c;
        EXPECT_EQ(readInt(entry(CImageBuffer::ePixelPitch), c), 3) << c;
        EXPECT_EQ(readInt(entry(CImageBuffer::eChannelOffset), c), 0) << c;
        EXPECT_EQ(readInt(entry(CImageBuffer::eChannelBitDepth), c), 8) << c;
    }
    // A successful write leaves nothing pending.
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0u);
}

TEST_F(CImageBufferTest, UnchangedLayoutWritesNothingTheSecondTime)
{
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 64, 32);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    // Taken after the first write. Even writing an equal value again might count as a change and
    // notify listeners, so the second round has to avoid the write itself.
    const uint32_t before = changeCounter(m_pImage->GetList());
    m_pImage->SetFromLayout(&layout);
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0u);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(changeCounter(m_pImage->GetList()), before);
}

TEST_F(CImageBufferTest, SetterMarksOnlyRealChanges)
{
    // The width is 0 from the start, so this is no change and sets no bit.
    m_pImage->SetWidth(0);
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0u);
    m_pImage->SetWidth(5);
    m_pImage->SetWidth(5);
    // Bit 7, from eWidth being position 7: 1 << 7 = 0x80. The second call with 5 adds nothing.
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0x80u);
    m_pImage->SetChannelCount(2);
    // Bits add up until UpdateProps: the width stays marked while the channel count brings in its
    // own mask.
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0x80u | CImageBuffer::kChannelCountDirtyMask);
}

TEST_F(CImageBufferTest, ChannelOutsideTheCapacityIsRefused)
{
    // Four channels is the capacity, so index 4 is the first one too high; -1 and a count of 5 are
    // refused likewise. The exception comes before anything is marked, as the empty mask shows.
    EXPECT_THROW(m_pImage->SetPixelPitch(1, 4), EImageLayout);
    EXPECT_THROW(m_pImage->SetChannelDesc("X", -1), EImageLayout);
    EXPECT_THROW(m_pImage->SetChannelCount(5), EImageLayout);
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0u);
}

struct NoLayoutCase
{
    const char* name;
    int32_t memoryMode;
    // Tells whether Data and Size written by the application must outlast Detach. That is so in
    // mode 1, "User", and not in mode 0, "Auto".
    bool keepsUserMemory;
};

class CImageBufferWithoutLayout : public CImageBufferTest, public ::testing::WithParamInterface<NoLayoutCase>
{
};

TEST_P(CImageBufferWithoutLayout, PublishesTheEmptyDescription)
{
    CImageLayout2D layout(ibpfRGB888Packed);
    // A buffer is attached before Allocate so that the layout has memory and a real address is
    // published first. Otherwise a null pointer at the end would prove little.
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfRGB888Packed, 8, 8);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    // The application configures the request with memory of its own.
    int memory = 0;
    // These three writes go straight into the request's entries, behind the back of the image
    // object. UpdateProps therefore has to look at the mode in the list to know whose memory it
    // is.
    writeInt(entry(CImageBuffer::eMemoryMode), GetParam().memoryMode);
    writePtr(entry(CImageBuffer::eData), &memory);
    writeInt(entry(CImageBuffer::eSize), 4096);
    // Detach hands back the layout that was in use and sets the description to its empty state;
    // the list follows with the next UpdateProps.
    EXPECT_EQ(m_pImage->Detach(), &layout);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eData)), GetParam().keepsUserMemory ? &memory : nullptr);
    EXPECT_EQ(readInt(entry(CImageBuffer::eSize)), GetParam().keepsUserMemory ? 4096 : 0);
    EXPECT_EQ(readInt(entry(CImageBuffer::eWidth)), 0);
    EXPECT_EQ(readInt(entry(CImageBuffer::eChannelCount)), 1);
    // Down from three values, as the empty description has one channel again.
    EXPECT_EQ(valueCount(entry(CImageBuffer::eLinePitch)), 1u);
    EXPECT_EQ(readAsText(entry(CImageBuffer::ePixelFormat)), "Raw");
    EXPECT_EQ(readInt(entry(CImageBuffer::eBayerMosaicParity)), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CImageBufferWithoutLayout,
                         ::testing::Values(NoLayoutCase{"Auto", 0, false}, NoLayoutCase{"User", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageBufferTest, LayoutWithoutBufferKeepsDataAndHasNoFooter)
{
    CImageLayout2D withBuffer(ibpfMono8);
    withBuffer.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    withBuffer.Allocate(ibpfMono8, 16, 4);
    // Set after Allocate, once the image size is known. The footer starts right behind the image:
    // 16 * 4 * 1 byte = 64, hence pData + 64 below.
    withBuffer.SetFooterSize(8);
    m_pImage->SetFromLayout(&withBuffer);
    m_pImage->UpdateProps(INVALID_ID);
    const uint8_t* pData = withBuffer.GetBuffer()->GetBufferPointer();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eData)), pData);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eFooter)), pData + 64);
    EXPECT_EQ(readInt(entry(CImageBuffer::eFooterSize)), 8);

    // A layout that has no buffer says nothing about the memory, so the Data entry keeps its
    // address. The footer is different: without a buffer there is none, and its pointer is
    // cleared. The first layout is still alive here, so the old address remains valid.
    CImageLayout2D withoutBuffer(ibpfMono8);
    withoutBuffer.Allocate(ibpfMono8, 16, 4);
    m_pImage->SetFromLayout(&withoutBuffer);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eData)), pData);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eFooter)), nullptr);
}

// An empty buffer with alignment offset 16 used to publish the address it would align a null pointer to (0x10),
// and a footer behind it.
TEST_F(CImageBufferTest, BufferWithoutMemoryPublishesNoAddress)
{
    // Backs the pool and is declared first, so it is released after the pool and the layout that
    // use it.
    std::vector<uint8_t> memory(4096);
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(memory.data(), static_cast<int>(memory.size()), 1024), 0);
    CImageLayout2D layout(ibpfMono8);
    layout.AttachBuffer(std::make_unique<CMemBlockBuffer>(&pool, 64, 16, false));
    layout.Allocate(ibpfMono8, 16, 4);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    // Makes sure that an address was published before, so that the null further down is a change
    // and not the starting value.
    ASSERT_NE(readPtr(entry(CImageBuffer::eData)), nullptr);

    // Takes the memory away but keeps the buffer attached, which is another case than a layout
    // without a buffer: here Data must become null.
    layout.GetBuffer()->FreeMemory();
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eData)), nullptr);
    EXPECT_EQ(readPtr(entry(CImageBuffer::eFooter)), nullptr);
    // Size comes from the layout, 16 * 4 = 64, and does not depend on memory being present.
    EXPECT_EQ(readInt(entry(CImageBuffer::eSize)), 64);
}

TEST_F(CImageBufferTest, FewerChannelsShortenThePerChannelEntries)
{
    CImageLayout2D layout(ibpfRGB888Packed);
    layout.Allocate(ibpfRGB888Packed, 8, 2);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    // From three channels to one with the same image object. Values of the second and third
    // channel must not stay behind in the list.
    layout.Allocate(ibpfMono16, 8, 2);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readInt(entry(CImageBuffer::eChannelCount)), 1);
    for (const CImageBuffer::TEntry perChannel :
         {CImageBuffer::eChannelDesc, CImageBuffer::ePixelPitch, CImageBuffer::eLinePitch,
          CImageBuffer::eChannelBitDepth, CImageBuffer::eChannelOffset}) {
        EXPECT_EQ(valueCount(entry(perChannel)), 1u) << perChannel;
    }
    EXPECT_EQ(readText(entry(CImageBuffer::eChannelDesc)), "Mono16");
    // 8 pixels of 2 bytes each.
    EXPECT_EQ(readInt(entry(CImageBuffer::eLinePitch)), 16);
}

TEST_F(CImageBufferTest, LayoutAttributesArePublished)
{
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 100, 50);
    layout.SetAttribute(ilaOffsetX, 12);
    layout.SetAttribute(ilaOffsetY, 6);
    layout.SetAttribute(ilaWidthTotal, 1000);
    layout.SetAttribute(ilaHeightTotal, 500);
    // Published as a number with a name, so the check below reads the text. The offsets and totals
    // all differ from the width and height, which exposes mixed-up entries.
    layout.SetAttribute(ilaBayerMosaicParity, bmpGB);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readInt(entry(CImageBuffer::eOffsetX)), 12);
    EXPECT_EQ(readInt(entry(CImageBuffer::eOffsetY)), 6);
    EXPECT_EQ(readInt(entry(CImageBuffer::eWidthTotal)), 1000);
    EXPECT_EQ(readInt(entry(CImageBuffer::eHeightTotal)), 500);
    EXPECT_EQ(readAsText(entry(CImageBuffer::eBayerMosaicParity)), "Green-blue");
}

TEST_F(CImageBufferTest, BufferPartListReceivesEveryValue)
{
    CComponentAccessor parts(requestEntry(4));
    // The part list is a copy made from its own template below entry 4 of the request, with
    // positions given by the bpe names and not by TEntry.
    const HOBJ hPart = RegisterSubList(parts, CComponentAccessor(m_hBufferPartTemplate), "BufferPart0", 0xFFFE);
    CImageLayout2D layout(ibpfRGB888Packed);
    layout.Allocate(ibpfRGB888Packed, 10, 4);
    m_pImage->SetFromLayout(&layout);
    // Writes both lists in one call. The part list has to get the full set of values, as it is new
    // and knows nothing of what the image list already holds.
    m_pImage->UpdateProps(hPart);
    const auto part = [hPart](uint32_t position) { return entryAt(hPart, position); };
    // 10 * 4 * 3 = 120. The integers of a part are 64 bits wide, so they are read with readInt64,
    // unlike those of the image list.
    EXPECT_EQ(readInt64(part(bpeDataSize)), 120);
    EXPECT_EQ(readAsText(part(bpePixelFormat)), "RGB888Packed");
    EXPECT_EQ(readInt64(part(bpeWidth)), 10);
    EXPECT_EQ(readInt64(part(bpeHeight)), 4);
    EXPECT_EQ(readInt64(part(bpeChannelCount)), 3);
    EXPECT_EQ(valueCount(part(bpeLinePitch)), 3u);
    // Index 2 is the third channel; 10 pixels of 3 bytes make 30.
    EXPECT_EQ(readInt64(part(bpeLinePitch), 2), 30);
    EXPECT_EQ(readText(part(bpeChannelDesc), 1), "G");
    EXPECT_EQ(readInt64(part(bpeBayerMosaicParity)), -1);

    // A part list of -1 forgets the part: nothing more is written there.
    layout.Allocate(ibpfRGB888Packed, 20, 4);
    m_pImage->SetFromLayout(&layout);
    m_pImage->UpdateProps(INVALID_ID);
    // Still the old width, while the image list has moved on to 20.
    EXPECT_EQ(readInt64(part(bpeWidth)), 10);
    EXPECT_EQ(readInt(entry(CImageBuffer::eWidth)), 20);
}

TEST_F(CImageBufferTest, FailedWriteIsLoggedAndRepeatedByTheNextCall)
{
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 64, 32);
    m_pImage->SetFromLayout(&layout);
    // Without "Width" the write fails.
    const HOBJ hWidth = entry(CImageBuffer::eWidth);
    // Removing the entry is the way to make a write fail: its handle no longer leads to a
    // property.
    ASSERT_EQ(zvPropListRemoveComp(hWidth, 1), 0);
    m_pImage->UpdateProps(INVALID_ID);
    const std::vector<std::string> messages = m_logger.messages();
    // The error does not leave UpdateProps as an exception; it ends in exactly one log message,
    // and the caller goes on.
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the message is left open.
    EXPECT_EQ(messages[0].rfind("EUpdateProps: ERROR!!! Writing image buffer properties failed(", 0), 0u)
        << messages[0];
    // The mask must not be cleared on failure, because it is the only record of what still has to
    // be written.
    EXPECT_NE(m_pImage->GetDirtyMask(), 0u);

    // Puts the entry back at the same position, where the old handle finds it again. No new
    // SetFromLayout is needed: the pending bits alone make the next call write the 64.
    addProp(m_pImage->GetList(), "Width", 1, CImageBuffer::eWidth, cfReadAccess);
    m_pImage->UpdateProps(INVALID_ID);
    EXPECT_EQ(readInt(hWidth), 64);
    EXPECT_EQ(m_pImage->GetDirtyMask(), 0u);
}

TEST_F(CImageBufferTest, MemoryPropsWritableAndListVisibilityFollowTheirSwitches)
{
    m_pImage->SetMemoryPropsWritable(true);
    // The switch covers the three entries with which an application supplies its own memory. The
    // others describe the captured image and stay read-only, as Width shows.
    for (const CImageBuffer::TEntry memory : {CImageBuffer::eMemoryMode, CImageBuffer::eData, CImageBuffer::eSize}) {
        EXPECT_NE(flagsOf(entry(memory)) & cfWriteAccess, 0u) << memory;
    }
    EXPECT_EQ(flagsOf(entry(CImageBuffer::eWidth)) & cfWriteAccess, 0u);
    m_pImage->SetMemoryPropsWritable(false);
    for (const CImageBuffer::TEntry memory : {CImageBuffer::eMemoryMode, CImageBuffer::eData, CImageBuffer::eSize}) {
        EXPECT_EQ(flagsOf(entry(memory)) & cfWriteAccess, 0u) << memory;
    }
    m_pImage->SetVisible(false);
    EXPECT_TRUE(isInvisible(m_pImage->GetList()));
    m_pImage->SetVisible(true);
    EXPECT_FALSE(isInvisible(m_pImage->GetList()));
}

} // namespace
} // namespace zv::test
