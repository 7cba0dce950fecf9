// The device head's operations: request preparation and return, the chain-preparation buffer, the per-request
// data, list access and the device controls, on a scripted device with data streams.
#include "deviceHeadFixture.h"

#include "driverframework/CVirtualBuffer.h"
#include "driverframework/deviceControl.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

using treecalls::entryOf;
using treecalls::hasComponentAt;
using treecalls::listOf;
using treecalls::readInt32;
using treecalls::writeInt32;

// Index of the entry in the stream driver's info list that PrepareBuffer reads for the buffer
// alignment. It has to follow the order of that list, otherwise the failing-read test below would
// unregister an unrelated entry and no exception would come.
constexpr uint32_t kInfoCaptureBufferAlignment = 6;

// ---- Requests ----

TEST_F(DeviceHeadTest, RequestIsCountedOnceAndUncountedOnceWhateverTakesItBack)
{
    buildHead("full", 1);
    ProcHeadGenTLConsumer& request = boundHead();
    setMode(request, 0);
    EXPECT_EQ(head().Prepare(request), 0);
    // Preparing the same request again before its return leaves the count at 1, so the count
    // follows requests and not calls of Prepare.
    EXPECT_EQ(head().Prepare(request), 0);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 1u);
    head().OnRequestFinished(request);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 0u);
    // A second return of the same request (discarded after it finished) must not drive the count below 0.
    head().OnRequestDiscarded(request);
    head().OnRequestFinished(request);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 0u);
}

TEST_F(DeviceHeadTest, BufferLayoutUpdateIsNotCountedAndItsReturnDoesNotDrift)
{
    buildHead("full", 1);
    ProcHeadGenTLConsumer& counted = boundHead();
    setMode(counted, 0);
    head().Prepare(counted);
    ProcHeadGenTLConsumer& layoutOnly = boundHead();
    // A request in mode 4 passes through Prepare like the other one but adds nothing, so the count
    // stays at the 1 that the mode 0 request brought. Its return must therefore take nothing off
    // either, which needs a mark kept per request.
    setMode(layoutOnly, 4);
    head().Prepare(layoutOnly);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 1u);
    // Counted down here before the fix, the count reached 0 early and the counted request's return drifted it to
    // the largest value, so a stop waiting for 0 woke early and then hung.
    head().OnRequestFinished(layoutOnly);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 1u);
    head().OnRequestFinished(counted);
    EXPECT_EQ(head().GetPendingRequests().GetCount(), 0u);
}

TEST_F(DeviceHeadTest, DoneEventOnlyOnTheStepToZeroWithAWaiter)
{
    buildHead("full", 1);
    ProcHeadGenTLConsumer& first = boundHead();
    ProcHeadGenTLConsumer& second = boundHead();
    setMode(first, 0);
    head().Prepare(first);
    head().Prepare(second);
    PendingRequests& pending = head().GetPendingRequests();
    // The waiter has to be registered before the requests come back, because the step to 0 signals
    // only while a waiter is known.
    ASSERT_TRUE(pending.RegisterWaiter());
    head().OnRequestFinished(first);
    // A timeout of 0 polls the event without blocking. With two requests prepared, the first
    // return steps the count from 2 to 1 and must stay silent; the second steps it from 1 to 0 and
    // signals.
    EXPECT_FALSE(pending.WaitForReturn(0));
    head().OnRequestFinished(second);
    EXPECT_TRUE(pending.WaitForReturn(0));
    pending.UnregisterWaiter();

    // Without a waiter the step to 0 signals nothing.
    head().Prepare(first);
    head().OnRequestDiscarded(first);
    // This poll also proves that the signal seen above does not linger: if it were still set, the
    // answer would be true although nothing was signalled for this return.
    EXPECT_FALSE(pending.WaitForReturn(0));
}

TEST_F(DeviceHeadTest, RequestQueueBecomesTheStreamIndexAndTheFormatIsRefreshedOnlyWhenChanged)
{
    buildHead("full", 2);
    head().CreateStreams(false);
    const HOBJ hBaseControl = entryOf(treecalls::firstEntryOf(m_pStreamDriver->GetRequestControlsList()), 0);
    // Prepare takes the stream index from this control. The value 1 differs from the default index
    // 0 and needs the second of the two streams built above, so a Prepare that ignored the control
    // would be noticed.
    writeInt32(entryOf(treecalls::firstEntryOf(hBaseControl), CDriver::kRequestCtrlRequestQueue), 1);
    ProcHeadGenTLConsumer& request = boundHead();
    dataOf(request).m_pixelFormat = ibpfMono16;
    // The refresh of the delivered format hangs on this flag, so it is asserted first.
    // m_imageFormats counts the refreshes and goes from 0 to 1 in the first Prepare.
    ASSERT_TRUE(request.IsConfigurationChanged());
    EXPECT_EQ(head().Prepare(request), 0);
    EXPECT_EQ(dataOf(request).m_streamChannelIndex, 1u);
    EXPECT_EQ(request.GetDeliveredPixelFormat(), ibpfMono16);
    EXPECT_EQ(head().m_imageFormats, 1);

    // Updating the binding clears the changed state. The next Prepare then skips the refresh, and
    // the counter stays at 1 instead of reaching 2.
    request.UpdateRequestControlBinding();
    ASSERT_FALSE(request.IsConfigurationChanged());
    head().Prepare(request);
    EXPECT_EQ(head().m_imageFormats, 1);
}

// The driver core hands every processed request back to the device head before it delivers it.
TEST_F(DeviceHeadTest, DriverCoreReturnsAFinishedRequestToTheHead)
{
    buildHead("full", 1);
    // The worker has to run before a result is queued, since it is the worker side and not the
    // test that hands the request back to the head here.
    ASSERT_EQ(m_pStreamDriver->StartWorkerThread(), 0);
    ProcHeadGenTLConsumer& request = boundHead();
    setMode(request, 0);
    head().Prepare(request);
    ASSERT_EQ(head().GetPendingRequests().GetCount(), 1u);
    ASSERT_EQ(m_pStreamDriver->QueueRequestResult(0, &request, 0), 0);
    // The worker runs concurrently, so the count is polled. The limit of 500 rounds turns a
    // request that is never handed back into a failed expectation instead of an endless loop.
    for (int i = 0; i < 500 && head().pendingRequests() != 0; ++i)
        m_pStreamDriver->ImageRequestWaitFor(10, 0);
    EXPECT_EQ(head().pendingRequests(), 0u);
    m_pStreamDriver->ShutDownRequestWorker();
}

// ---- Buffers and data ----

TEST_F(DeviceHeadTest, CreateDataGivesTwoMono8Layouts)
{
    buildHead("full", 1);
    const auto pData = head().CreateData();
    // CreateData answers the base class pointer, so the cast both checks the concrete type and
    // gives access to the layouts and tables.
    auto* pOwn = dynamic_cast<CGenTLFunc::CData*>(pData.get());
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->m_layout.GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(pOwn->m_secondLayout.GetPixelFormat(), ibpfMono8);
    EXPECT_EQ(pOwn->m_layout.GetBuffer(), nullptr);
    EXPECT_EQ(pOwn->m_streamChannelIndex, 0u);
    // Looks at the last byte of the table with index 3, so zeroing that stopped short of the
    // table's end would show up here.
    EXPECT_EQ(pOwn->m_luts[3][CGenTLFunc::CData::kLUTSizeBytes - 1], 0);
}

// A successor whose buffer preparation answers a code of the test's.
class AnsweringStage : public CFuncObj
{
public:
    AnsweringStage() : CFuncObj(nullptr, "Answering") {}
    int Execute(CProcHead&) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
    // A code that the head's own preparation does not answer in this test, so seeing it as the
    // result proves that the head called its successor and passed the answer on unchanged.
    int PrepareBuffer(CProcHead&) override { return -2127; }
};

TEST_F(DeviceHeadTest, ChainPreparationBufferIsVirtualAlignedAndSizedAndTheSuccessorAnswers)
{
    buildHead("own", 1);
    // The alignment is scripted before the streams are created, so it is in place for whatever
    // reads it from then on. It shows up again as the alignment of the buffer.
    setStreamInfo(0, STREAM_INFO_BUF_ALIGNMENT, ScriptedValue::uint64(64));
    head().CreateStreams(false);
    ProcHeadGenTLConsumer& request = boundHead();
    CImageLayout2D& layout = dataOf(request).m_secondLayout;
    // Image and footer sizes both count towards the buffer: 1000 + 24 = 1024 bytes are needed. A
    // buffer sized by the image alone could be too small for the footer.
    layout.SetImageSize(1000);
    layout.SetFooterSize(24);
    AnsweringStage successor;
    CFuncObj* const pChain = head().GetSuccessor();
    // The successor lives on this function's stack. The real chain is kept in pChain and put back
    // right after the call, as the head would otherwise hold a dangling pointer once the test
    // returns, and the second PrepareBuffer below expects the real chain's 0.
    head().SetSuccessor(&successor);
    EXPECT_EQ(head().PrepareBuffer(request), -2127);
    head().SetSuccessor(pChain);
    auto* pBuffer = dynamic_cast<CVirtualBuffer*>(layout.GetBuffer());
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetAlignment(), 64);
    EXPECT_GE(pBuffer->GetDescribedSize(), 1024u);
    // Preparing the chain's buffer also makes the second layout the request's current one, so
    // later stages work on this buffer and not on the capture layout.
    EXPECT_EQ(request.GetCurrentLayout(), &layout);
    // The buffer stays for the next pass.
    EXPECT_EQ(head().PrepareBuffer(request), 0);
    EXPECT_EQ(layout.GetBuffer(), pBuffer);
}

TEST_F(DeviceHeadTest, FailedAlignmentReadLeavesNoBuffer)
{
    buildHead("full", 1);
    ProcHeadGenTLConsumer& request = boundHead();
    const HOBJ hAlignment = entryOf(listOf(m_pStreamDriver->GetInfoList()), kInfoCaptureBufferAlignment);
    // Without its entry the alignment cannot be read and the read throws. The exception must leave
    // PrepareBuffer before a buffer is attached to the layout, otherwise a later pass would find a
    // half-prepared buffer and keep it.
    CComponentAccessor(hAlignment).unregister();
    EXPECT_THROW(head().PrepareBuffer(request), Ezv);
    EXPECT_EQ(dataOf(request).m_secondLayout.GetBuffer(), nullptr);
}

TEST_F(DeviceHeadTest, ReleaseRequestRevokesTheBufferOfAConsumerHeadOnly)
{
    buildHead("full", 1);
    head().CreateStreams(false);
    ProcHeadGenTLConsumer& request = makeHead(256);
    // Announcing gives the request its buffer handle and ties it to the stream channel.
    // ReleaseRequest needs both to revoke the buffer, and clears both afterwards.
    ASSERT_EQ(channel(0).AnnounceBuffer(request), GC_ERR_SUCCESS);
    ASSERT_NE(request.m_hBuf, nullptr);
    const size_t revokes = client().callCount("DSRevokeBuffer");
    head().ReleaseRequest(request);
    EXPECT_EQ(request.m_hBuf, nullptr);
    EXPECT_EQ(request.m_pStreamChannel, nullptr);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), revokes + 1);
    // A second release finds neither handle nor channel and must not reach the producer again, so
    // the revoke count stays at one above the starting value.
    head().ReleaseRequest(request);
    EXPECT_EQ(client().callCount("DSRevokeBuffer"), revokes + 1);
}

// ---- List access ----

std::string pixelFormatWithBayer()
{
    // Takes over the standard nodes except PixelFormat and adds a PixelFormat with two entries in
    // its place. Adding the new one beside the old one would define the same node name twice.
    auto nodes = standardNodes();
    GenApi::test::CDescriptionBuilder builder;
    for (const auto& [name, xml] : nodes)
        if (name != "PixelFormat")
            builder.add(xml);
    builder.add(intRegXml("PixelFormatReg", kPixelFormatAddress) +
                "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
                "</Value></EnumEntry><EnumEntry Name=\"BayerRG8\" NameSpace=\"Standard\"><Value>17301513</Value>"
                "</EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>");
    builder.category("Root", "<pFeature>Width</pFeature>");
    return builder.xml();
}

TEST_F(DeviceHeadTest, ListAccessCountsFeaturesAndFollowsThePixelFormat)
{
    buildHead("full", 1, pixelFormatWithBayer());
    const HOBJ hList = CComponentAccessor(m_pStreamDriver->GetDriverRootList()).createList("HeadList", 0, cfReadAccess);
    head().InitExternalListAccess(hList);
    EXPECT_EQ(head().m_layoutLists, 1);
    EXPECT_EQ(head().GetCachedRawFormat(), 1u);
    // The expected line is built from the adapter's own count, so the test keeps working when the
    // standard node set grows or shrinks.
    const std::string line =
        "InitExternalListAccess: " + std::to_string(head().GetGenICamAdapter()->GetCreatedElementCount()) +
        " features created.\n";
    EXPECT_EQ(m_log.messagesOfLevel('I').back(), line);

    GenApi::CEnumerationPtr pPixelFormat = head().GetGenICamAdapter()->GetNodeMap()._GetNode("PixelFormat");
    ASSERT_TRUE(pPixelFormat.IsValid());
    // The format is changed on the node and not through the head. The cached raw format still
    // turns from 1 to 2, so the head follows changes of the node by itself and does not read the
    // format only once at list creation.
    pPixelFormat->FromString("BayerRG8");
    EXPECT_EQ(head().GetCachedRawFormat(), 2u);
    EXPECT_TRUE(hasComponentAt(hList));
}

TEST_F(DeviceHeadTest, GenICamExceptionDeletesTheListAndBecomesAnInternalError)
{
    buildHead("full", 1);
    const HOBJ hList = CComponentAccessor(m_pStreamDriver->GetDriverRootList()).createList("HeadList", 0, cfReadAccess);
    // The hook runs inside InitExternalListAccess, when the list already exists. That forces the
    // clean-up path: the list is deleted and the GenICam exception is translated into the driver's
    // own type before it leaves the method.
    head().m_onLayoutLists = [] { throw GenICam::GenericException("node refused"); };
    try {
        head().InitExternalListAccess(hList);
        // ADD_FAILURE records the failure and goes on, so the check that the list is gone still
        // runs.
        ADD_FAILURE() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        EXPECT_EQ(e.getErrorString(), "GenApi exception: node refused.");
    }
    EXPECT_FALSE(hasComponentAt(hList));
}

// ---- Device controls ----

struct UnsupportedControlCase
{
    const char* name;
    int32_t code;
    const char* text;
};

class UnsupportedDeviceControl : public DeviceHeadTest, public ::testing::WithParamInterface<UnsupportedControlCase>
{
};

TEST_P(UnsupportedDeviceControl, IsReportedAndAnswersMinusOne)
{
    buildHead("full", 1);
    EXPECT_EQ(head().DeviceControl(GetParam().code, nullptr, 0), -1);
    EXPECT_EQ(messages('E').back(), std::string("DeviceControl: Unsupported device control: ") + GetParam().text + ".\n");
}

// Two codes are reported by name, while a code without a name is printed as four hexadecimal
// digits: 7 becomes 0x0007.
INSTANTIATE_TEST_SUITE_P(Cases, UnsupportedDeviceControl,
                         ::testing::Values(UnsupportedControlCase{"Undefined", dcUNDEFINED, "dcUNDEFINED"},
                                           UnsupportedControlCase{"UpdateSystemSetting", dcUpdateSystemSetting,
                                                                  "dcUpdateSystemSetting"},
                                           UnsupportedControlCase{"Unknown", 7, "UNKNOWN DEVICE CONTROL(0x0007)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceHeadTest, FirmwareOperationsAreNotImplemented)
{
    buildHead("full", 1);
    EXPECT_EQ(head().UpdateFirmware(), -2126);
    EXPECT_EQ(head().VerifyFirmwareChecksum(), -2126);
}

TEST_F(DeviceHeadTest, RemovalClosesIdleChannelsMarksBusyOnesAndEndsTheListenerAndPolling)
{
    buildHead("full", 2);
    head().InitExternalListAccess(INVALID_ID);
    head().CreateStreams(false);
    head().GetGenICamAdapter()->SetPollingThreadActive(true, "T");
    ProcHeadGenTLConsumer& request = makeHead(256);
    ASSERT_EQ(channel(1).AnnounceBuffer(request), GC_ERR_SUCCESS);
    // A queued buffer makes channel 1 busy while channel 0 stays idle, so a single removal shows
    // both outcomes: channel 0 closes at once, while channel 1 keeps its handle and is only marked
    // for a later close.
    ASSERT_EQ(channel(1).QueueBuffer(request.m_hBuf, 0), GC_ERR_SUCCESS);
    ASSERT_TRUE(head().GetEventListenerThread().isRunning());

    EXPECT_EQ(head().DeviceControl(dcRemoval, nullptr, 0), 0);
    EXPECT_EQ(channel(0).GetStreamHandle(), nullptr);
    EXPECT_FALSE(channel(0).IsClosePending());
    EXPECT_NE(channel(1).GetStreamHandle(), nullptr);
    EXPECT_TRUE(channel(1).IsClosePending());
    EXPECT_EQ(head().m_waiterReleases, 1);
    EXPECT_FALSE(head().GetEventListenerThread().isRunning());
    EXPECT_EQ(head().GetRemoteDeviceEvent(), nullptr);
    EXPECT_FALSE(head().GetGenICamAdapter()->IsPollingThreadActive());
}

TEST_F(DeviceHeadTest, RemovalWithBuffersWaitingForPostProcessingClosesNothing)
{
    buildHead("full", 2);
    head().CreateStreams(false);
    // No buffer is queued on either channel here. One message waiting in the hand-over is enough
    // to keep both streams open, since closing a stream would take away buffers that
    // post-processing may still use.
    head().GetPostProcessingHandOver().Post(std::make_shared<GenTLBufferMsg>());
    EXPECT_EQ(head().DeviceControl(dcRemoval, nullptr, 0), 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(channel(i).GetStreamHandle(), nullptr);
        EXPECT_TRUE(channel(i).IsClosePending());
    }
}

TEST_F(DeviceHeadTest, ArrivalRestoresHandleCachesPollingListenerAndStreams)
{
    buildHead("full", 1);
    head().InitExternalListAccess(INVALID_ID);
    head().CreateStreams(false);
    head().DeviceControl(dcRemoval, nullptr, 0);
    ASSERT_EQ(channel(0).GetStreamHandle(), nullptr);
    // Clears the port's handle, so the comparison after the arrival can succeed only if the
    // arrival fetched the device's handle again.
    head().GetRemoteDevicePort()->SetPortHandle(nullptr);
    const size_t widthReads = registerReads(kWidthAddress);
    GenApi::CIntegerPtr pWidth = head().GetGenICamAdapter()->GetNodeMap()._GetNode("Width");
    pWidth->GetValue();
    // Precondition for the cache check below: reading Width here is served from the node's cache
    // and causes no register access. After the arrival the same read must go to the device exactly
    // once.
    ASSERT_EQ(registerReads(kWidthAddress), widthReads);

    EXPECT_EQ(head().DeviceControl(dcArrival, nullptr, 0), 0);
    EXPECT_EQ(head().GetRemoteDevicePort()->GetPortHandle(), m_pDevice->GetPortHandle());
    pWidth->GetValue();
    EXPECT_EQ(registerReads(kWidthAddress), widthReads + 1);
    EXPECT_EQ(head().m_layoutResets, 1);
    EXPECT_EQ(head().m_arrivals, 1);
    EXPECT_TRUE(head().GetGenICamAdapter()->IsPollingThreadActive());
    EXPECT_TRUE(head().GetEventListenerThread().isRunning());
    ASSERT_NE(head().GetRemoteDeviceEvent(), nullptr);
    EXPECT_NE(channel(0).GetStreamHandle(), nullptr);

    // A second arrival keeps the one listener and event.
    GenTLEvent* const pEvent = head().GetRemoteDeviceEvent();
    EXPECT_EQ(head().DeviceControl(dcArrival, nullptr, 0), 0);
    EXPECT_EQ(head().GetRemoteDeviceEvent(), pEvent);
}

TEST_F(DeviceHeadTest, FailingArrivalGroupIsReportedAndSkipsTheLaterGroups)
{
    buildHead("full", 1);
    head().InitExternalListAccess(INVALID_ID);
    head().CreateStreams(false);
    head().DeviceControl(dcRemoval, nullptr, 0);
    // The layout reset runs before the arrival notification, the listener and the reopening of the
    // streams. Throwing here therefore leaves m_arrivals at 0, the listener stopped and the stream
    // closed as the removal left it, while DeviceControl still answers 0 and only logs the
    // failure.
    head().m_onLayoutReset = [] { throw EInternalError("layout gone"); };
    EXPECT_EQ(head().DeviceControl(dcArrival, nullptr, 0), 0);
    EXPECT_EQ(messages('E').back(), "DeviceControl: Failed to process 'dcArrival' request: layout gone(-2124).\n");
    EXPECT_EQ(head().m_arrivals, 0);
    EXPECT_FALSE(head().GetEventListenerThread().isRunning());
    EXPECT_EQ(channel(0).GetStreamHandle(), nullptr);
}

TEST_F(DeviceHeadTest, UserControlledAbortFlushesEveryStreamAndKeepsTheAcquisition)
{
    buildHead("full", 2);
    head().CreateStreams(false);
    head().GetAcquisitionRun().SetUserControlled(true);
    // Makes the first flush fail, which is the one for stream 0. The count of 2 below shows that
    // stream 1 is flushed all the same, and the return value stays 0.
    client().injectError("DSFlushQueue", 1, GC_ERR_INVALID_HANDLE);
    const size_t stops = client().callCount("DSStopAcquisition");
    EXPECT_EQ(head().DeviceControl(dcAbort, nullptr, 0), 0);
    EXPECT_EQ(client().callCount("DSFlushQueue"), 2u);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), stops);
    EXPECT_EQ(head().m_waiterReleases, 1);
    const std::string line = messages('E').back();
    // A search with rfind at position 0 tests only the start of the line. The text between this
    // prefix and the queue operation is left out of the comparison.
    EXPECT_EQ(line.rfind("CallDSFlushQueue: ERROR during call to DSFlushQueue( ", 0), 0u) << line;
    EXPECT_NE(line.find(" ACQ_QUEUE_INPUT_TO_OUTPUT ) for stream 0: GC_ERR_INVALID_HANDLE.\n"), std::string::npos)
        << line;
}

TEST_F(DeviceHeadTest, UserControlledAbortWithoutStreamsDoesNothing)
{
    buildHead("full", 0);
    head().CreateStreams(false);
    head().GetAcquisitionRun().SetUserControlled(true);
    EXPECT_EQ(head().DeviceControl(dcAbort, nullptr, 0), 0);
    EXPECT_EQ(client().callCount("DSFlushQueue"), 0u);
}

TEST_F(DeviceHeadTest, DefaultAbortStopsTheAcquisition)
{
    buildHead("full", 1);
    head().CreateStreams(false);
    // Stops are counted relative to this point, so calls made during set-up do not matter. In
    // contrast to the user-controlled abort, exactly one stop is added for the one stream.
    const size_t stops = client().callCount("DSStopAcquisition");
    EXPECT_EQ(head().DeviceControl(dcAbort, nullptr, 0), 0);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), stops + 1);
    EXPECT_EQ(head().m_waiterReleases, 1);
}

} // namespace
} // namespace zv::test
