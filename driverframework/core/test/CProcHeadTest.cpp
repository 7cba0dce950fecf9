/*
 * Runs a CProcHead against a property tree and checks what it reads from and writes to the entries
 * of its request. Some setters write to the tree at once, while information values and stage
 * results are collected in the head and reach the tree with FlushRequestInfo. Image properties
 * follow the same pattern: a layout is handed over first and UpdateImageBufferProps publishes it,
 * to the selected buffer part as well if there are parts. The tests therefore often write an entry
 * directly, as an application would, call the head and read the tree back. Refused input is
 * checked by return code, log text and unchanged entries.
 */
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

// Fixture that gives each test a new head bound to the request of the test tree, so dirty bits,
// locks and recorded stage results do not carry over from one test to the next.
class CProcHeadTest : public CRequestTreeTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because the next line uses the driver and the request
        // that come from it.
        CRequestTreeTest::SetUp();
        m_pHead = m_pDriver->CreateProcHead(m_hRequest);
    }

    HOBJ image(CImageBuffer::TEntry entry) const { return imageEntry(entry); }

    // As a member of the derived class it is destroyed before the members of the base class, and
    // so before the driver and the tree it works on.
    std::unique_ptr<CProcHead> m_pHead;
};

TEST_F(CProcHeadTest, ConstructorBindsTheRequestAndCreatesImage)
{
    EXPECT_EQ(m_pHead->GetRequestNr(), static_cast<int32_t>(kRequestNr));
    EXPECT_EQ(nameOf(requestEntry(5)), "Image");
    EXPECT_EQ(m_pHead->GetImageSize(), 0u);
    EXPECT_EQ(m_pHead->GetProcessingParameters().currentPixelFormat, ibpfMono8);
    // A new head counts as changed, although no setting has been bound yet.
    EXPECT_TRUE(m_pHead->IsConfigurationChanged());
    // -1 means that no buffer part is selected.
    EXPECT_EQ(m_pHead->GetSelectedBufferPart(), -1);
}

// Uses the base fixture, because SetUp of CProcHeadTest would already have built a head from the
// complete tree before the list could be deleted.
TEST_F(CRequestTreeTest, ProcHeadConstructorThrowsWithoutImageProcessingResults)
{
    ASSERT_TRUE(CComponentAccessor(m_hStageResults).deleteList());
    EXPECT_THROW(CProcHead(m_hRequest, driverView()), Ezv);
}

TEST_F(CProcHeadTest, FlushWithoutRecordsMarksEveryStageSkipped)
{
    // The change counter of an entry reveals a write even when the value stays the same. It shows
    // here that a flush without dirty information values leaves the frame number entry alone.
    const uint32_t frameCounter = changeCounter(infoEntry(0));
    m_pHead->FlushRequestInfo();
    for (uint32_t i = 0; i < kStageCount; ++i) {
        EXPECT_EQ(readInt(stageResult(i)), CProcHead::srSkipped) << i;
    }
    EXPECT_EQ(changeCounter(infoEntry(0)), frameCounter);
}

TEST_F(CProcHeadTest, FlushWritesRecordedResultsOnce)
{
    m_pHead->SetStageResult(1, CProcHead::srApplied);
    m_pHead->SetStageResult(2, CProcHead::srFailed);
    // A second result for the same stage replaces the first, so only srNotApplicable reaches the
    // tree.
    m_pHead->SetStageResult(2, CProcHead::srNotApplicable);
    m_pHead->FlushRequestInfo();
    EXPECT_EQ(readInt(stageResult(0)), CProcHead::srSkipped);
    EXPECT_EQ(readInt(stageResult(1)), CProcHead::srApplied);
    EXPECT_EQ(readInt(stageResult(2)), CProcHead::srNotApplicable);
    // The first flush also emptied the records. Stage 1 has none for the second flush and falls
    // back to srSkipped, so results of one image cannot show up on the next.
    m_pHead->FlushRequestInfo();
    EXPECT_EQ(readInt(stageResult(1)), CProcHead::srSkipped);
}

TEST_F(CProcHeadTest, FlushWritesChangedInformationValues)
{
    m_pHead->SetFrameID(7);
    m_pHead->SetFrameNr(8);
    m_pHead->SetExposeTime_us(900);
    m_pHead->SetExposeStart_us(1000);
    // The value needs more than 32 bits, so a narrowing on the way to the entry would show.
    m_pHead->SetTimeStamp_us(123456789012LL);
    m_pHead->SetGain_dB(2.5);
    m_pHead->SetMissingData_pc(12.5);
    m_pHead->SetVideoChannel(2);
    // Eight setters were called and each has marked its own bit, which gives 0xFF. The flush
    // writes the marked entries and clears the mask.
    EXPECT_EQ(m_pHead->GetInfoDirtyMask(), 0xFFu);
    m_pHead->FlushRequestInfo();
    EXPECT_EQ(m_pHead->GetInfoDirtyMask(), 0u);
    EXPECT_EQ(readInt64(infoEntry(3)), 7);
    EXPECT_EQ(readInt64(infoEntry(0)), 8);
    EXPECT_EQ(readInt(infoEntry(5)), 900);
    EXPECT_EQ(readInt(infoEntry(4)), 1000);
    EXPECT_EQ(readInt64(infoEntry(1)), 123456789012LL);
    EXPECT_DOUBLE_EQ(readDouble(infoEntry(6)), 2.5);
    EXPECT_DOUBLE_EQ(readDouble(infoEntry(8)), 12.5);
    EXPECT_EQ(readInt(infoEntry(7)), 2);

    const uint32_t gainCounter = changeCounter(infoEntry(6));
    // Setting the value that is already stored marks nothing, so the next flush does not touch the
    // entry and its change counter stands still.
    m_pHead->SetGain_dB(2.5);
    EXPECT_EQ(m_pHead->GetInfoDirtyMask(), 0u);
    m_pHead->FlushRequestInfo();
    EXPECT_EQ(changeCounter(infoEntry(6)), gainCounter);
}

TEST_F(CProcHeadTest, ResultIsWrittenOnlyWhenItChanges)
{
    m_pHead->SetResult(2);
    // The result is in the tree without a flush, unlike the information values above.
    EXPECT_EQ(readInt(requestEntry(1)), 2);
    const uint32_t counter = changeCounter(requestEntry(1));
    m_pHead->SetResult(2);
    EXPECT_EQ(changeCounter(requestEntry(1)), counter);
    // 2^40 does not fit into 32 bits, which makes a truncated size visible.
    m_pHead->SetBufferSizeFilled(1LL << 40);
    m_pHead->SetPayloadType(5);
    EXPECT_EQ(readInt64(requestEntry(2)), 1LL << 40);
    EXPECT_EQ(readInt(requestEntry(3)), 5);
}

// One call of SetState: the state the request starts in, the three arguments, the return value and
// the state left behind.
struct StateCase
{
    const char* name;
    int32_t current;
    int32_t newState;
    int32_t expected;
    // A value of 1 forces the change even if the current state is not the expected one.
    int flags;
    // 0 if the request was in the expected state and -1 if not. A forced change also returns -1,
    // so the return value alone does not tell whether the state was changed.
    int result;
    // The word final is only special in certain places of the grammar, so it can name a member.
    int32_t final;
};

// The parameter interface is mixed in separately, because the fixture already derives from
// testing::Test and TestWithParam would bring in a second one.
class CProcHeadSetState : public CProcHeadTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(CProcHeadSetState, ChangesOnlyTheExpectedOrForcedState)
{
    const StateCase& c = GetParam();
    // Written straight to the entry, past the head: SetState has to compare with the state in the
    // tree. With current 1, expected 2 and new 3 the entry stays at 1 without the flag and becomes
    // 3 with it.
    writeInt(requestEntry(0), c.current);
    EXPECT_EQ(m_pHead->SetState(c.newState, c.expected, c.flags), c.result);
    EXPECT_EQ(readInt(requestEntry(0)), c.final);
}

INSTANTIATE_TEST_SUITE_P(Cases, CProcHeadSetState,
                         ::testing::Values(StateCase{"UnexpectedStateChangesNothing", 1, 3, 2, 0, -1, 1},
                                           StateCase{"ForcedChangeStillReportsTheMismatch", 1, 3, 2, 1, -1, 3},
                                           StateCase{"ExpectedState", 2, 3, 2, 0, 0, 3},
                                           StateCase{"SameState", 3, 3, 3, 0, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CProcHeadTest, MemoryPropsAreWritableExactlyWhileBeingConfigured)
{
    // True only if memory mode, address and size all carry the write flag.
    const auto writable = [this] {
        return (flagsOf(image(CImageBuffer::eMemoryMode)) & cfWriteAccess) != 0 &&
               (flagsOf(image(CImageBuffer::eData)) & cfWriteAccess) != 0 &&
               (flagsOf(image(CImageBuffer::eSize)) & cfWriteAccess) != 0;
    };
    EXPECT_FALSE(writable());
    EXPECT_EQ(m_pHead->SetState(CProcHead::rsBeingConfigured, CProcHead::rsIdle, 0), 0);
    EXPECT_TRUE(writable());
    // Going from the configuring state to itself must not count as leaving it, or the application
    // would lose write access halfway through.
    EXPECT_EQ(m_pHead->SetState(CProcHead::rsBeingConfigured, CProcHead::rsBeingConfigured, 0), 0);
    EXPECT_TRUE(writable());
    EXPECT_EQ(m_pHead->SetState(CProcHead::rsIdle, CProcHead::rsBeingConfigured, 0), 0);
    EXPECT_FALSE(writable());
}

// The cache of "Data" and "Size" kept the previous image's values while the application wrote its own during
// the configuration; the next image in the same buffer matched the cache and left the application's in the list.
TEST_F(CProcHeadTest, ImageAfterConfigurationPublishesItsOwnAddress)
{
    CImageLayout2D layout(ibpfMono8);
    // The buffer is attached before Allocate, so that the memory for the image comes from it and
    // its address can be read below.
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfMono8, 16, 4);
    const void* const pData = layout.GetBuffer()->GetBufferPointer();
    m_pHead->SetImageBufferFromLayout(&layout);
    m_pHead->UpdateImageBufferProps();
    ASSERT_EQ(readPtr(image(CImageBuffer::eData)), pData);

    // Only the address of this variable is used; it stands for memory of the application that
    // differs from the layout's buffer.
    int applicationMemory = 0;
    ASSERT_EQ(m_pHead->SetState(CProcHead::rsBeingConfigured, CProcHead::rsIdle, 0), 0);
    writePtr(image(CImageBuffer::eData), &applicationMemory);
    writeInt(image(CImageBuffer::eSize), 123);
    ASSERT_EQ(m_pHead->SetState(CProcHead::rsIdle, CProcHead::rsBeingConfigured, 0), 0);

    // The same layout is published again with an unchanged address and size. Comparing only with
    // the values written last time would find nothing to do and leave the application's address
    // and 123 in the tree.
    m_pHead->SetImageBufferFromLayout(&layout);
    m_pHead->UpdateImageBufferProps();
    EXPECT_EQ(readPtr(image(CImageBuffer::eData)), pData);
    // 16 x 4 pixels at one byte each make 64 bytes.
    EXPECT_EQ(readInt(image(CImageBuffer::eSize)), 64);
}

TEST_F(CProcHeadTest, ApplicationMemoryStaysPublishedWithoutLayout)
{
    CImageLayout2D layout(ibpfMono8);
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    layout.Allocate(ibpfMono8, 16, 4);
    m_pHead->SetImageBufferFromLayout(&layout);
    m_pHead->UpdateImageBufferProps();

    int applicationMemory = 0;
    ASSERT_EQ(m_pHead->SetState(CProcHead::rsBeingConfigured, CProcHead::rsIdle, 0), 0);
    // Unlike in the previous test the application also switches to user mode, so address and size
    // now belong to it.
    writeInt(image(CImageBuffer::eMemoryMode), CImageBuffer::kMemoryModeUser);
    writePtr(image(CImageBuffer::eData), &applicationMemory);
    writeInt(image(CImageBuffer::eSize), 123);
    ASSERT_EQ(m_pHead->SetState(CProcHead::rsIdle, CProcHead::rsBeingConfigured, 0), 0);

    // With no layout attached, the update has no values of its own to publish and must neither
    // clear nor replace what the application wrote.
    m_pHead->DetachImageBuffer();
    m_pHead->UpdateImageBufferProps();
    EXPECT_EQ(readPtr(image(CImageBuffer::eData)), &applicationMemory);
    EXPECT_EQ(readInt(image(CImageBuffer::eSize)), 123);
}

TEST_F(CProcHeadTest, LockCountingAndItsReset)
{
    EXPECT_EQ(m_pHead->Lock(), 1u);
    EXPECT_EQ(m_pHead->Lock(), 2u);
    EXPECT_EQ(m_pHead->Unlock(), 1u);
    // Enabling keeps the count of 1 that the two locks and one unlock left behind; disabling drops
    // it to 0 without further unlocks.
    m_pHead->SetLockCountingEnabled(1);
    EXPECT_EQ(m_pHead->GetLockCount(), 1u);
    m_pHead->SetLockCountingEnabled(0);
    EXPECT_EQ(m_pHead->GetLockCount(), 0u);
}

// Part lists and the single image exclude each other in the tree: with at least one part the parts
// list is visible and "Image" hidden, with none it is the other way round.
TEST_F(CProcHeadTest, BufferPartCountCreatesAndDeletesPartLists)
{
    const HOBJ hParts = requestEntry(4);
    m_pHead->SetBufferPartCount(2);
    ASSERT_EQ(param(hParts, pidElementCount).value.uintRep, 2u);
    EXPECT_EQ(nameOf(entryAt(hParts, 0)), "BufferPart0");
    EXPECT_EQ(nameOf(entryAt(hParts, 1)), "BufferPart1");
    EXPECT_FALSE(isInvisible(hParts));
    EXPECT_TRUE(isInvisible(requestEntry(5)));
    // The upper 16 bits of a handle select the list and the lower 16 bits the position in it, so
    // swapping the lower half turns the list's handle into that of one of its entries.
    EXPECT_EQ(nameOf((m_pHead->GetBufferPartList(1) & 0xFFFF0000u) | bpeGroupID), "GroupID");

    // Shrinking removes lists from the end, so the part with index 0 survives.
    m_pHead->SetBufferPartCount(1);
    ASSERT_EQ(param(hParts, pidElementCount).value.uintRep, 1u);
    EXPECT_EQ(nameOf(entryAt(hParts, 0)), "BufferPart0");
    m_pHead->SetBufferPartCount(0);
    EXPECT_EQ(param(hParts, pidElementCount).value.uintRep, 0u);
    EXPECT_TRUE(isInvisible(hParts));
    EXPECT_FALSE(isInvisible(requestEntry(5)));
    // With a count of 0 even index 0 is out of range.
    EXPECT_THROW(m_pHead->GetBufferPartList(0), Ezv);
}

// Each count, also the one set last, leaves the lists, their visibility and the image's as a first call would.
TEST_F(CProcHeadTest, BufferPartCountsInAnyOrderLeaveTheirListsAndVisibility)
{
    const HOBJ hParts = requestEntry(4);
    // The sequence covers a first call with 0, repeated counts, shrinking from 2 to 1, growing
    // from 1 to 3, and dropping from 3 to 0 and back up.
    for (const uint32_t count : {0u, 0u, 2u, 2u, 1u, 1u, 3u, 0u, 0u, 1u}) {
        m_pHead->SetBufferPartCount(count);
        ASSERT_EQ(param(hParts, pidElementCount).value.uintRep, count);
        EXPECT_EQ(isInvisible(hParts), count == 0) << count;
        EXPECT_EQ(isInvisible(requestEntry(5)), count != 0) << count;
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(nameOf(entryAt(hParts, i)), "BufferPart" + std::to_string(i));
        if (count != 0)
            EXPECT_EQ(nameOf((m_pHead->GetBufferPartList(count - 1) & 0xFFFF0000u) | bpeGroupID), "GroupID");
        else
            EXPECT_THROW(m_pHead->GetBufferPartList(0), Ezv);
    }
}

// Publishes a JPEG part, then an image, then a JPEG again in the same part list, because entries
// hidden for one kind of data must come back for the next.
TEST_F(CProcHeadTest, CompressedPartHidesGeometryAndLayoutUntilAnImageFollows)
{
    m_pHead->SetBufferPartCount(1);
    const HOBJ hPart = entryAt(requestEntry(4), 0);
    BufferPartInfo jpeg;
    jpeg.dataType = bpdtJPEG;
    jpeg.size = 5000;
    jpeg.pixelFormat = ibpfMono8;
    ASSERT_EQ(m_pHead->SetBufferPartInfo(0, jpeg, false), 0);
    EXPECT_EQ(readAsText(entryAt(hPart, bpeDataType)), "JPEG");
    EXPECT_EQ(readInt64(entryAt(hPart, bpeDataSize)), 5000);
    // The loop relies on the positions from bpeWidth to bpeChannelOffset being consecutive and
    // covering geometry and pixel layout.
    for (uint32_t position = bpeWidth; position <= bpeChannelOffset; ++position) {
        EXPECT_TRUE(isInvisible(entryAt(hPart, position))) << position;
    }
    EXPECT_FALSE(isInvisible(entryAt(hPart, bpeDataType)));

    BufferPartInfo image;
    image.dataType = bpdt2DImage;
    image.pixelFormat = ibpfRGB888Packed;
    image.width = 4;
    image.height = 2;
    image.channelCount = 3;
    // Four pixels of three bytes give a line pitch of 12. The channels are interleaved, so they
    // share the pitches and differ only in their offsets 0, 1 and 2.
    image.linePitches = {12, 12, 12};
    image.pixelPitches = {3, 3, 3};
    image.channelOffsets = {0, 1, 2};
    image.channelBitDepths = {8, 8, 8};
    image.channelDescs = {"R", "G", "B"};
    ASSERT_EQ(m_pHead->SetBufferPartInfo(0, image, false), 0);
    for (uint32_t position = bpeWidth; position <= bpeChannelOffset; ++position) {
        EXPECT_FALSE(isInvisible(entryAt(hPart, position))) << position;
    }
    EXPECT_EQ(readAsText(entryAt(hPart, bpePixelFormat)), "RGB888Packed");
    // Index 2 is the third channel, whose offset is 2 and whose description is "B".
    EXPECT_EQ(readInt64(entryAt(hPart, bpeChannelOffset), 2), 2);
    EXPECT_EQ(readText(entryAt(hPart, bpeChannelDesc), 2), "B");

    // A compressed part that shows its geometry keeps only the pixel layout hidden.
    ASSERT_EQ(m_pHead->SetBufferPartInfo(0, jpeg, true), 0);
    EXPECT_FALSE(isInvisible(entryAt(hPart, bpeWidth)));
    EXPECT_TRUE(isInvisible(entryAt(hPart, bpeChannelCount)));
    // The image had three line pitches, one for each channel; the entry has to shrink back to one
    // value instead of keeping the old ones.
    EXPECT_EQ(valueCount(entryAt(hPart, bpeLinePitch)), 1u);
}

// The channel count of a part comes from a device payload. It used to be trusted: 2^32 + 1 was published as the
// count with one value per entry, and a count of 1 with three pitches published three pitches.
struct PartChannelCase
{
    const char* name;
    int64_t channelCount;
    // Length of the pixel pitch list alone, kept apart from the others so that a single list can
    // disagree with the rest.
    size_t pitches;
    // Length of the line pitch, offset, bit depth and description lists.
    size_t others;
};

class CProcHeadPartChannels : public CProcHeadTest, public ::testing::WithParamInterface<PartChannelCase>
{
};

// A part is accepted only if the channel count is in range and the per-channel lists match it.
// Otherwise the call returns -2124, logs one message and leaves the part as it was.
TEST_P(CProcHeadPartChannels, InconsistentChannelDataIsRefused)
{
    const PartChannelCase& c = GetParam();
    m_pHead->SetBufferPartCount(1);
    const HOBJ hPart = entryAt(requestEntry(4), 0);
    BufferPartInfo info;
    info.dataType = bpdt2DImage;
    info.size = 777;
    info.channelCount = c.channelCount;
    info.pixelPitches.assign(c.pitches, 1);
    info.linePitches.assign(c.others, 8);
    info.channelOffsets.assign(c.others, 0);
    info.channelBitDepths.assign(c.others, 8);
    info.channelDescs.assign(c.others, "Mono8");
    EXPECT_EQ(m_pHead->SetBufferPartInfo(0, info, false), -2124);
    // Still 0 and not the 777 from above: the check has to come before the first write, or the
    // part would be left half updated.
    EXPECT_EQ(readInt64(entryAt(hPart, bpeDataSize)), 0);
    EXPECT_EQ(readInt64(entryAt(hPart, bpeChannelCount)), 1);
    EXPECT_EQ(valueCount(entryAt(hPart, bpePixelPitch)), 1u);
    const std::vector<std::string> messages = m_logger.messages();
    ASSERT_EQ(messages.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the message begins with this text.
    EXPECT_EQ(messages[0].rfind("ESetBufferPartInfo: Invalid channel data of buffer part 0 of request number 3: "
                                "channel count " +
                                    std::to_string(c.channelCount),
                                0),
              0u)
        << messages[0];
}

// 2^32 + 1 cut to 32 bits is 1 and would fit the lists of one entry, so the count has to be
// checked at its full width. With five channels all lists agree, which leaves the upper limit as
// the only reason to refuse.
INSTANTIATE_TEST_SUITE_P(Cases, CProcHeadPartChannels,
                         ::testing::Values(PartChannelCase{"CountAboveTwoToThe32", (int64_t{1} << 32) + 1, 1, 1},
                                           PartChannelCase{"OneChannelWithThreePitches", 1, 3, 1},
                                           PartChannelCase{"ThreeChannelsWithOnePitch", 3, 1, 3},
                                           PartChannelCase{"DescriptionsMissing", 2, 2, 0},
                                           PartChannelCase{"NegativeCount", -1, 0, 0},
                                           PartChannelCase{"MoreChannelsThanAnImageHolds", 5, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CProcHeadTest, ImageBufferPropsGoToTheSelectedPart)
{
    CImageLayout2D layout(ibpfMono8);
    layout.Allocate(ibpfMono8, 32, 8);
    m_pHead->SetImageBufferFromLayout(&layout);
    m_pHead->UpdateImageBufferProps();
    EXPECT_EQ(readInt(image(CImageBuffer::eWidth)), 32);

    // Creating parts does not select one. The new width of 48 is therefore held back until part 0
    // is selected, and then goes to both "Image" and the part.
    m_pHead->SetBufferPartCount(1);
    layout.Allocate(ibpfMono8, 48, 8);
    m_pHead->SetImageBufferFromLayout(&layout);
    m_pHead->UpdateImageBufferProps();
    EXPECT_EQ(readInt(image(CImageBuffer::eWidth)), 32) << "no part selected: nothing is written";
    m_pHead->SetSelectedBufferPart(0);
    m_pHead->UpdateImageBufferProps();
    EXPECT_EQ(readInt(image(CImageBuffer::eWidth)), 48);
    EXPECT_EQ(readInt64(entryAt(entryAt(requestEntry(4), 0), bpeWidth)), 48);
    // Detaching returns the pointer that was handed in. The layout is a local object here, so the
    // head must not delete it.
    EXPECT_EQ(m_pHead->DetachImageBuffer(), &layout);
}

TEST_F(CProcHeadTest, BindRequestControlResolvesItsEntriesOnce)
{
    const HOBJ hControl = addList(m_hTest, "Base");
    const HOBJ hMode = addProp(hControl, "Mode", 1, 0);
    const HOBJ hSetting = addProp(hControl, "Setting", 1, 2);
    // Position 3, the request queue, is left out on purpose; a missing entry gives INVALID_ID and
    // no exception.
    const HOBJ hResultQueue = addProp(hControl, "ResultQueue", 1, 4);
    m_pHead->BindRequestControl(hControl);
    EXPECT_EQ(m_pHead->GetRequestControl(), hControl);
    EXPECT_EQ(m_pHead->GetRequestControlMode(), hMode);
    EXPECT_EQ(m_pHead->GetRequestControlSetting(), hSetting);
    EXPECT_EQ(m_pHead->GetRequestControlRequestQueue(), INVALID_ID);
    EXPECT_EQ(m_pHead->GetRequestControlResultQueue(), hResultQueue);

    // Bound already: the entries are not looked up again.
    const HOBJ hRequestQueue = addProp(hControl, "RequestQueue", 1, 3);
    m_pHead->BindRequestControl(hControl);
    EXPECT_EQ(m_pHead->GetRequestControlRequestQueue(), INVALID_ID);

    const HOBJ hOther = addList(m_hTest, "Other");
    // Another list replaces the whole binding. "Other" is empty, so the mode handle must become
    // INVALID_ID and not keep the one from "Base".
    m_pHead->BindRequestControl(hOther);
    EXPECT_EQ(m_pHead->GetRequestControl(), hOther);
    EXPECT_EQ(m_pHead->GetRequestControlMode(), INVALID_ID);
    // Coming back from a different list triggers a new lookup, which now finds the request queue
    // added in the meantime.
    m_pHead->BindRequestControl(hControl);
    EXPECT_EQ(m_pHead->GetRequestControlRequestQueue(), hRequestQueue);

    // The handle is checked before anything is replaced, so a failed call leaves the previous
    // binding in force.
    EXPECT_THROW(m_pHead->BindRequestControl(INVALID_ID), Ezv);
    EXPECT_EQ(m_pHead->GetRequestControl(), hControl);
}

// The head of "CurrentRequestLayout" sits at index 7 of its parent; numbered by that index it shared request 7's
// per-request data in every stage.
TEST_F(CProcHeadTest, RequestNumberCanBeSetToMinusOne)
{
    m_pHead->SetRequestNr(-1);
    EXPECT_EQ(m_pHead->GetRequestNr(), -1);
    // User mode without an assigned address makes the validation fail, and its message shows the
    // number the head uses for itself.
    writeInt(image(CImageBuffer::eMemoryMode), CImageBuffer::kMemoryModeUser);
    EXPECT_EQ(m_pHead->ValidateAndConfigureUserBuffer(), -2138);
    const std::vector<std::string> messages = m_logger.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "EValidateAndConfigureUserBuffer: Invalid user buffer assigned to request number -1\n");
}

TEST_F(CProcHeadTest, CarriesWhatTheDeviceEndDelivers)
{
    EXPECT_FALSE(m_pHead->IsCompletionFlagSet());
    EXPECT_EQ(m_pHead->GetDeviceTimeStamp_us(), 0u);
    EXPECT_EQ(m_pHead->GetTapGeometry().x, 0);
    EXPECT_EQ(m_pHead->GetTapGeometry().y, 0);
    EXPECT_EQ(m_pHead->GetDurations().queue_s, 0.0);
    m_pHead->SetCompletionFlag(true);
    m_pHead->SetDeviceTimeStamp_us(123456789);
    m_pHead->SetDeliveredPixelFormat(ibpfRGB888Packed);
    m_pHead->SetTapGeometry(TapGeometry{2, 1});
    // The durations are handed out by reference and changed in place; there is no setter for them.
    m_pHead->GetDurations().formatConversion_s = 0.25;
    EXPECT_TRUE(m_pHead->IsCompletionFlagSet());
    EXPECT_EQ(m_pHead->GetDeviceTimeStamp_us(), 123456789u);
    EXPECT_EQ(m_pHead->GetDeliveredPixelFormat(), ibpfRGB888Packed);
    EXPECT_EQ(m_pHead->GetTapGeometry().x, 2);
    EXPECT_EQ(m_pHead->GetTapGeometry().y, 1);
    EXPECT_EQ(m_pHead->GetDurations().formatConversion_s, 0.25);
    EXPECT_EQ(m_pHead->GetInfoFirstEntry(), firstEntry(m_hInfo));
    EXPECT_EQ(m_pHead->GetBufferParts(), requestEntry(4));
}

TEST_F(CProcHeadTest, RequestControlBindingFollowsTheSetting)
{
    const HOBJ hControl = addList(m_hTest, "Base");
    addProp(hControl, "Mode", 1, 0);
    const HOBJ hSetting = addProp(hControl, "Setting", 1, 2);
    addProp(hControl, "RequestQueue", 1, 3);
    const HOBJ hResultQueue = addProp(hControl, "ResultQueue", 1, 4);
    // "SettingUsed" takes only the driver's settings.
    const HOBJ hBase = m_pDriver->GetBaseSetting();
    // The setting entry holds the handle of another list as a plain integer, which the head
    // follows to find the setting in use.
    writeInt(hSetting, static_cast<int32_t>(hBase));
    writeInt(hResultQueue, 2);
    m_pHead->BindRequestControl(hControl);
    // These two values are changed only to show that the following update resets the processing
    // parameters and the part selection.
    m_pHead->GetProcessingParameters().keep = true;
    m_pHead->SetSelectedBufferPart(1);
    m_pHead->UpdateRequestControlBinding();
    EXPECT_TRUE(m_pHead->IsConfigurationChanged());
    EXPECT_EQ(m_pHead->GetSettingFirstEntry(), firstEntry(hBase));
    EXPECT_EQ(m_pHead->GetImageDestination(), entryAt(hBase, 4));
    EXPECT_EQ(static_cast<HOBJ>(readInt(infoEntry(2))), hBase);
    EXPECT_EQ(m_pHead->GetResultQueue(), 2);
    EXPECT_FALSE(m_pHead->GetProcessingParameters().keep);
    EXPECT_EQ(m_pHead->GetSelectedBufferPart(), -1);
    EXPECT_FALSE(isInvisible(infoEntry(kRequestInfoIndex)));

    // Nothing was changed since the last call, so the changed flag has to go back to false.
    m_pHead->UpdateRequestControlBinding();
    EXPECT_FALSE(m_pHead->IsConfigurationChanged());

    // The setting holds a switch at the same index as the information entry it controls. Turning
    // it off hides that entry alone, and it counts as a change although the setting's handle is
    // still the same.
    writeInt(entryAt(entryAt(hBase, kSettingRequestInfoIndex), kRequestInfoIndex), 0);
    m_pHead->UpdateRequestControlBinding();
    EXPECT_TRUE(m_pHead->IsConfigurationChanged());
    EXPECT_TRUE(isInvisible(infoEntry(kRequestInfoIndex)));
    EXPECT_FALSE(isInvisible(infoEntry(0)));
}

// One memory assignment by the application together with the expected reaction.
struct UserBufferCase
{
    const char* name;
    int32_t memoryMode;
    uintptr_t address;
    // 0 stands for no alignment requirement.
    int32_t alignment;
    int32_t size;
    int expected;
    // Start of the expected message without its leading level letter, or null if nothing may be
    // logged.
    const char* logStart;
};

class CProcHeadUserBuffer : public CProcHeadTest, public ::testing::WithParamInterface<UserBufferCase>
{
};

TEST_P(CProcHeadUserBuffer, RefusesInvalidMemoryWithItsCode)
{
    const UserBufferCase& c = GetParam();
    writeInt(image(CImageBuffer::eMemoryMode), c.memoryMode);
    // The addresses are made-up numbers, which works only because a refused buffer is judged by
    // its value and not accessed. 0x1020 is 4128 and leaves 32 when divided by 64, so it is
    // misaligned, while 0x1000 is a multiple of 64.
    writePtr(image(CImageBuffer::eData), reinterpret_cast<void*>(c.address));
    writeInt(image(CImageBuffer::eSize), c.size);
    writeInt(m_hAlignment, c.alignment);
    EXPECT_EQ(m_pHead->ValidateAndConfigureUserBuffer(), c.expected);
    // Neither automatic mode nor a refused buffer may leave anything installed in the capture
    // layout.
    EXPECT_EQ(m_pHead->GetCaptureLayout().GetBuffer(), nullptr);
    const std::vector<std::string> messages = m_logger.messages();
    if (c.logStart) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(std::string("E") + c.logStart, 0), 0u) << messages[0];
    } else {
        EXPECT_TRUE(messages.empty());
    }
}

// NegativeSize: a negative "Size" would become a huge unsigned buffer size.
INSTANTIATE_TEST_SUITE_P(
    Cases, CProcHeadUserBuffer,
    ::testing::Values(
        UserBufferCase{"AutoInstallsNothing", 0, 0, 64, 0, 0, nullptr},
        UserBufferCase{"NullAddress", 1, 0, 0, 4096, -2138,
                       "ValidateAndConfigureUserBuffer: Invalid user buffer assigned to request number 3"},
        UserBufferCase{"Misaligned", 1, 0x1020, 64, 4096, -2139,
                       "ValidateAndConfigureUserBuffer: Someone tried to assign a misaligned user buffer "
                       "to request number 3. Alignment needed: 64, address got: 0x1020"},
        UserBufferCase{"ZeroSize", 1, 0x1000, 64, 0, -2123,
                       "ValidateAndConfigureUserBuffer: Someone tried to assign a user buffer with size 0 "
                       "to request number 3."},
        UserBufferCase{"NegativeSize", 1, 0x1000, 0, -1, -2123,
                       "ValidateAndConfigureUserBuffer: Someone tried to assign a user buffer with a "
                       "negative size(-1) to request number 3."},
        UserBufferCase{"MostNegativeSize", 1, 0x1000, 0, INT32_MIN, -2123,
                       "ValidateAndConfigureUserBuffer: Someone tried to assign a user buffer with a "
                       "negative size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CProcHeadTest, ValidUserMemoryIsInstalledIntoTheCaptureLayout)
{
    // Static, because the head is destroyed after the test body has ended and its layout still
    // refers to this memory then.
    alignas(64) static uint8_t memory[4096];
    writeInt(image(CImageBuffer::eMemoryMode), 1);
    writePtr(image(CImageBuffer::eData), memory);
    writeInt(image(CImageBuffer::eSize), sizeof(memory));
    writeInt(m_hAlignment, 0);
    // Gives the layout an image of 307200 bytes first, so that the size of 0 checked below shows
    // that installing user memory discards the old image.
    m_pHead->GetCaptureLayout().Allocate(ibpfMono8, 640, 480);
    ASSERT_EQ(m_pHead->ValidateAndConfigureUserBuffer(), 0);
    auto* pBuffer = dynamic_cast<CUserSuppliedBuffer*>(m_pHead->GetCaptureLayout().GetBuffer());
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetUserPointer(), memory);
    EXPECT_EQ(pBuffer->GetUserSize(), sizeof(memory));
    EXPECT_EQ(m_pHead->GetCaptureLayout().GetImageSize(), 0u);
    // The application's memory is too small for the image the layout asks for next.
    EXPECT_THROW(m_pHead->GetCaptureLayout().Allocate(ibpfMono8, 640, 480), EMaxBufferSizeExceeded);
}

TEST_F(CProcHeadTest, AlignmentThatIsNoPowerOfTwoThrows)
{
    writeInt(image(CImageBuffer::eMemoryMode), 1);
    writePtr(image(CImageBuffer::eData), reinterpret_cast<void*>(0x1000));
    writeInt(image(CImageBuffer::eSize), 16);
    // Address and size are valid, so the alignment of 24 is the only cause. It is reported by an
    // exception and not by a return code as for a bad buffer.
    writeInt(m_hAlignment, 24);
    EXPECT_THROW(m_pHead->ValidateAndConfigureUserBuffer(), std::invalid_argument);
}

TEST_F(CProcHeadTest, DumpToLogFileNamesTheRequest)
{
    m_pHead->SetSequenceID(42);
    m_pHead->DumpToLogFile();
    const std::vector<std::string> messages = m_logger.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("IDumpToLogFile(", 0), 0u) << messages[0];
    // The searched text stops before the address of the head, which can differ from run to run.
    EXPECT_NE(messages[0].find("id: 42, this: "), std::string::npos) << messages[0];
}

} // namespace
} // namespace zv::test
