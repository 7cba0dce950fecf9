/*
 * Checks the template list that describes one part of a request's buffer, and the lists derived
 * from it. The template tests look at entry order, flags, visibility and initial values. The other
 * tests derive a "BufferPart0" below a request entry with RegisterSubList, write numbers into it
 * and read them back as text, which shows that the texts work in a derived part too.
 */
#include "driverframework/bufferPartList.h"

#include <gtest/gtest.h>

#include <string>

#include "driverframework/accessorHelpers.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

using BufferPartListTest = CRequestTreeTest;

TEST_F(BufferPartListTest, TemplateHoldsTheTwentyEntriesAtTheirPositions)
{
    const char* const names[] = {"Address",       "DataSize",      "DataType",          "PixelFormat",
                                 "Width",         "Height",        "OffsetX",           "OffsetY",
                                 "PaddingX",      "BytesPerPixel", "BayerMosaicParity", "ChannelCount",
                                 "ChannelDesc",   "PixelPitch",    "LinePitch",         "ChannelBitDepth",
                                 "ChannelOffset", "SourceID",      "RegionID",          "GroupID"};
    EXPECT_EQ(nameOf(m_hBufferPartTemplate), "BufferPart");
    // The loop below looks at positions 0 to 19 only; the count catches an entry added behind
    // them.
    EXPECT_EQ(param(m_hBufferPartTemplate, pidElementCount).value.uintRep, 20u);
    EXPECT_EQ(param(m_hBufferPartTemplate, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    for (uint32_t position = 0; position < 20; ++position) {
        const HOBJ hEntry = entryAt(m_hBufferPartTemplate, position);
        EXPECT_EQ(nameOf(hEntry), names[position]);
        EXPECT_EQ(flagsOf(hEntry) & cfWriteAccess, 0u) << names[position];
        // Positions 12 to 16, ChannelDesc to ChannelOffset, hold one value per channel and are
        // displayed as lists. The range test relies on these five enumerators staying adjacent.
        const bool isPerChannel = position >= bpeChannelDesc && position <= bpeChannelOffset;
        EXPECT_EQ((flagsOf(hEntry) & cfShouldBeDisplayedAsList) != 0, isPerChannel) << names[position];
    }
    // ChannelCount is visible to beginners although the list itself and entries such as Width are
    // for experts.
    EXPECT_EQ(param(entryAt(m_hBufferPartTemplate, bpeChannelCount), pidVisibility).value.uintRep,
              static_cast<uint32_t>(cvBeginner));
    EXPECT_EQ(param(entryAt(m_hBufferPartTemplate, bpeWidth), pidVisibility).value.uintRep,
              static_cast<uint32_t>(cvExpert));
}

TEST_F(BufferPartListTest, TemplateStartsAsOneChannelTwoDimensionalImage)
{
    // readAsText gives the text that belongs to the stored number, while readInt64 below gives the
    // number itself.
    EXPECT_EQ(readAsText(entryAt(m_hBufferPartTemplate, bpeDataType)), "2DImage");
    EXPECT_EQ(readAsText(entryAt(m_hBufferPartTemplate, bpeBayerMosaicParity)), "Undefined");
    EXPECT_EQ(readInt64(entryAt(m_hBufferPartTemplate, bpeChannelCount)), 1);
    EXPECT_EQ(readText(entryAt(m_hBufferPartTemplate, bpeChannelDesc)), "");
    EXPECT_EQ(readAsText(entryAt(m_hBufferPartTemplate, bpePixelFormat)), "Raw");
    EXPECT_EQ(readPtr(entryAt(m_hBufferPartTemplate, bpeAddress)), nullptr);
}

struct DataTypeCase
{
    const char* name;
    int64_t value;
    const char* text;
};

// CRequestTreeTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class BufferPartListDataType : public CRequestTreeTest, public ::testing::WithParamInterface<DataTypeCase>
{
};

TEST_P(BufferPartListDataType, DerivedPartShowsItsText)
{
    const HOBJ hPart = RegisterSubList(CComponentAccessor(requestEntry(4)), CComponentAccessor(m_hBufferPartTemplate),
                                       "BufferPart0", 0xFFFE);
    const HOBJ hEntry = entryAt(hPart, bpeDataType);
    writeInt64(hEntry, GetParam().value);
    EXPECT_EQ(readAsText(hEntry), GetParam().text);
    // The write must stay in the derived part: a template that changed along with it would pass
    // the new type on to other parts.
    EXPECT_EQ(readAsText(entryAt(m_hBufferPartTemplate, bpeDataType)), "2DImage");
}

// The numbers have wide gaps, from 10 to 1000 to 0x4001, so a text must be found by its value and
// not by its position in the dictionary.
INSTANTIATE_TEST_SUITE_P(Cases, BufferPartListDataType,
                         ::testing::Values(DataTypeCase{"Unknown", 0, "Unknown"},
                                           DataTypeCase{"ChunkData", 10, "GenICamChunkData"},
                                           DataTypeCase{"Jpeg", 1000, "JPEG"},
                                           DataTypeCase{"GenDCXml", 0x4001, "GenDC-GenICamXML"},
                                           DataTypeCase{"GenDCJpeg", 0x4201, "GenDC-JPEG"},
                                           DataTypeCase{"GenDCH264", 0x4203, "GenDC-H.264"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BufferPartListTest, BayerParityTextsOfADerivedPart)
{
    const HOBJ hPart = RegisterSubList(CComponentAccessor(requestEntry(4)), CComponentAccessor(m_hBufferPartTemplate),
                                       "BufferPart0", 0xFFFE);
    const HOBJ hParity = entryAt(hPart, bpeBayerMosaicParity);
    // Writing 3 before 0 makes both reads telling: "Green-red" can come neither from the initial
    // "Undefined" nor from the previous write. It also shows that 0 is a real parity and does not
    // mean undefined.
    writeInt64(hParity, 3);
    EXPECT_EQ(readAsText(hParity), "Green-blue");
    writeInt64(hParity, 0);
    EXPECT_EQ(readAsText(hParity), "Green-red");
}

} // namespace
} // namespace zv::test
