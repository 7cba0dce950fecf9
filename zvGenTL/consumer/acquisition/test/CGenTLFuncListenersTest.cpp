// The error and event listeners, the wait for pending requests and the shut-down of the function object's threads.
#include "workerThreadsFixture.h"

#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLEvent.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using treecalls::entryOf;
using treecalls::listOf;
using treecalls::readInt32;
using treecalls::writeInt32;

// The standby register is four bytes long and so ends at 0x63, directly before the selector at
// 0x64. A register added here has to stay clear of both.
constexpr uint64_t kStandbyAddress = 0x60;
constexpr uint64_t kListenerSourceSelectorAddress = 0x64;
// Value of the device state entry while the device is connected. The disconnect test expects any
// other value after the loss and exactly this one after the reconnect.
constexpr int32_t kPresent = 1;

// The access mode goes to the register behind the enumeration, and the enumeration takes its
// writability from there. ShutDownStop uses this to tell a selector that can be set from one that
// can only be read.
std::string sourceSelectorXml(const std::string& access)
{
    return intRegXml("SourceSelectorReg", kListenerSourceSelectorAddress, access) +
           "<Enumeration Name=\"SourceSelector\"><EnumEntry Name=\"Source0\"><Value>0</Value></EnumEntry><EnumEntry "
           "Name=\"Source1\"><Value>1</Value></EnumEntry><pValue>SourceSelectorReg</pValue></Enumeration>";
}

// A standby timer whose register is read from the device every time.
std::string standbyXml(int64_t minimum)
{
    // NoCache matters to the heartbeat test, which counts reads at the port: a cached value would
    // be answered by the node map and the count would stand still. The minimum is a parameter
    // because the heartbeat derives its interval from it.
    return "<IntReg Name=\"StandbyReg\"><Address>" + std::to_string(kStandbyAddress) +
           "</Address><Length>4</Length><AccessMode>RW</AccessMode><Cachable>NoCache</Cachable><pPort>Device</pPort>"
           "<Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
           "<Integer Name=\"zvDeviceStandbyTimeout\"><pValue>StandbyReg</pValue><Min>" +
           std::to_string(minimum) + "</Min><Max>1000</Max></Integer>";
}

// An event whose message carries a 16-bit big-endian frame ID at offset 6.
const std::string kEventXml = "<Port Name=\"EventExposureEndPort\"><EventID>9001</EventID></Port>"
                              "<IntReg Name=\"EventExposureEndFrameID\"><Address>6</Address><Length>2</Length>"
                              "<AccessMode>RO</AccessMode><pPort>EventExposureEndPort</pPort>"
                              "<Endianess>BigEndian</Endianess></IntReg>";

// Drives the listeners in two ways. Most tests call ErrorListenerStep or EventListenerStep on the
// test's own thread, where the order of events is fixed; the others start the real threads and
// have to wait for what these do.
class ListenerTest : public WorkerThreadsTest
{
protected:
    // The device's error event, registered like the error listener's.
    std::unique_ptr<GenTLEvent> errorEvent()
    {
        // Needs an open device, so openWorker comes first. The caller owns the event and keeps it
        // for all steps of one test, since it is the registration through which the pushed errors
        // arrive.
        auto pEvent =
            std::make_unique<GenTLEvent>(m_pDevice->GetProducer(), m_pDevice->GetDeviceHandle(), EVENT_ERROR, &m_log);
        // An EXPECT and not an ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(pEvent->IsUsable());
        return pEvent;
    }
    // Sets the access status that the scripted producer reports for the device. A disconnected
    // error listener polls this value to decide whether it can reconnect.
    void setAccessStatus(int32_t status)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_ACCESS_STATUS,
                         ScriptedValue::int32(status));
    }
    int32_t deviceState() const { return readInt32(m_pDevice->GetEntryHandle(DeviceBase::eiState)); }
    // Looks the entry up in the list of the system template. The heartbeat test calls
    // RegisterSystemSettings before it uses this.
    HOBJ heartbeatSetting() const
    {
        return entryOf(listOf(m_pStreamDriver->GetSystemTemplate()), CGenTLFunc::kSettingStandbyHeartbeatEnable);
    }
};

// ---- Error listener ----

TEST_F(ListenerTest, LostOwnDeviceDisconnectsAndReconnectsWhenAccessIsReported)
{
    openWorker("own", 1);
    std::unique_ptr<GenTLEvent> pEvent = errorEvent();
    // Carries the connection state from one step to the next. The first step below disconnects,
    // and the later ones poll only because this object remembers it.
    CGenTLFunc::ErrorListenerState state;
    client().pushErrorEvent(SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, GC_ERR_ACCESS_DENIED, "link down");
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_FALSE(state.isConnected);
    EXPECT_NE(deviceState(), kPresent);
    EXPECT_TRUE(loggedMatching('I', R"(ThreadErrorListener\([0-9]+, )"));
    // The text pushed with the error, 'link down', has to reach the log message unchanged.
    EXPECT_TRUE(logged('I', "): Disconnecting from device. Error message: 'link down'."));
    EXPECT_TRUE(logged('I', "): Disconnecting from device completed."));

    // Neither an unknown status nor one beyond the known ones reconnects; each poll pauses first.
    setAccessStatus(DEVICE_ACCESS_STATUS_UNKNOWN);
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_FALSE(state.isConnected);
    // 7 is beyond the statuses the listener knows. Unlike the unknown status before it, it also
    // draws a warning, but it leaves the device just as disconnected.
    setAccessStatus(7);
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_FALSE(state.isConnected);
    EXPECT_TRUE(logged('W', "ThreadErrorListener: Unsupported access mode reported from GenTL producer: 7"));
    // Three steps have run by now, but only the two polls paused. The step that disconnected adds
    // no pause.
    EXPECT_EQ(m_sleeps.load(), 2);
    EXPECT_FALSE(logged('I', "Reconnecting to device."));

    setAccessStatus(DEVICE_ACCESS_STATUS_READWRITE);
    // One step is enough to go from the reported access to a connected device, and the listener
    // keeps running afterwards.
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_TRUE(state.isConnected);
    EXPECT_FALSE(state.isStopped);
    EXPECT_EQ(deviceState(), kPresent);
    EXPECT_TRUE(loggedMatching('I', R"(ThreadErrorListener\([0-9]+, )"));
    EXPECT_TRUE(logged('I', "): Reconnecting to device completed."));
}

// Each row changes one of the two conditions for a disconnect and keeps the other: the flavour of
// the producer or the error code.
struct IgnoredErrorCase
{
    const char* name;
    const char* flavour;
    int32_t code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it, a failure would print the bytes of the struct, pointers included. The same
// holds for the other PrintTo functions here.
void PrintTo(const IgnoredErrorCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class IgnoredErrorEvent : public ListenerTest, public ::testing::WithParamInterface<IgnoredErrorCase>
{
};

TEST_P(IgnoredErrorEvent, ChangesNothing)
{
    openWorker(GetParam().flavour, 1);
    std::unique_ptr<GenTLEvent> pEvent = errorEvent();
    CGenTLFunc::ErrorListenerState state;
    // Compared with itself after the step instead of with kPresent, so the test holds for both
    // flavours whatever state they open with.
    const int32_t stateBefore = deviceState();
    client().pushErrorEvent(SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, GetParam().code, "whatever");
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_TRUE(state.isConnected);
    EXPECT_FALSE(state.isStopped);
    EXPECT_EQ(deviceState(), stateBefore);
    EXPECT_FALSE(logged('I', "Disconnecting"));
}

// Access denied disconnects under "own", as the test above shows, so the first row fails to do so
// only because of "full". The second row keeps "own" and changes the code.
INSTANTIATE_TEST_SUITE_P(ListenerTest, IgnoredErrorEvent,
                         ::testing::Values(IgnoredErrorCase{"OtherProducer", "full", GC_ERR_ACCESS_DENIED},
                                           IgnoredErrorCase{"OtherCode", "own", GC_ERR_IO}),
                         [](const ::testing::TestParamInfo<IgnoredErrorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ListenerTest, InvalidEventHandleTerminatesTheErrorListener)
{
    openWorker("own", 1);
    std::unique_ptr<GenTLEvent> pEvent = errorEvent();
    CGenTLFunc::ErrorListenerState state;
    // Here the fetching of the event fails, whereas the tests above fetch an event that carries an
    // error. An invalid handle leaves nothing to wait on, so the listener stops instead of trying
    // again.
    client().injectError("EventGetData", 1, GC_ERR_INVALID_HANDLE);
    worker().ErrorListenerStep(*pEvent, state);
    EXPECT_TRUE(state.isStopped);
    EXPECT_TRUE(loggedMatching('E', R"(ThreadErrorListener\([0-9]+\): Terminating thread\.)"));
}

TEST_F(ListenerTest, ErrorListenerThreadDisconnectsAndIsJoinedByTheShutDown)
{
    openWorker("own", 1);
    writeInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiRegisterErrorEvent), 1);
    // Switched on before the first count is taken, so that the registration made by the new thread
    // shows up in the second.
    client().setCallLogging(true);
    const size_t before = registrations();
    EXPECT_FALSE(worker().SetErrorListenerThreadActive(true));
    ASSERT_TRUE(worker().GetErrorListenerThread().isRunning());
    // Waits until the thread has registered its event. The error is pushed only after that, so
    // there is a registration to deliver it to.
    ASSERT_TRUE(registered(before, 1));
    // Disconnected, it polls an unknown status until it is stopped.
    setAccessStatus(DEVICE_ACCESS_STATUS_UNKNOWN);
    client().pushErrorEvent(SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, GC_ERR_ACCESS_DENIED, "gone");
    // The disconnect happens on the listener's thread, so its log line is polled for instead of
    // being expected at once.
    EXPECT_TRUE(eventually([&] { return logged('I', "Disconnecting from device completed."); }));
    worker().StopAllAcquisitionActivity();
    EXPECT_FALSE(worker().GetErrorListenerThread().isRunning());
}

// ---- Event listener ----

TEST_F(ListenerTest, RemoteDeviceEventFeedsItsFeatures)
{
    openWorker("own", 1, kEventXml);
    CGenTLFunc::EventListenerState state = worker().BeginEventListener();
    // The explicit length of 8 is needed: the text starts with zero bytes, and a string built
    // without a length would be empty. Bytes 6 and 7 are 0x12 and 0x34, which read as big-endian
    // give 0x1234. The 9001 in the description is a hexadecimal ID, hence 0x9001 here.
    client().pushRemoteDeviceEvent(kPelkanDeviceID, 0x9001, std::string("\0\0\0\0\0\0\x12\x34", 8));
    worker().EventListenerStep(state);
    GenApi::CIntegerPtr pFrameID = worker().GetGenICamAdapter()->GetNodeMap()._GetNode("EventExposureEndFrameID");
    ASSERT_TRUE(pFrameID.IsValid());
    EXPECT_EQ(pFrameID->GetValue(), 0x1234);

    // Another event leaves the features alone.
    client().pushRemoteDeviceEvent(kPelkanDeviceID, 0x9002, std::string("\0\0\0\0\0\0\x56\x78", 8));
    worker().EventListenerStep(state);
    // Had the event ID been ignored, the second message would have turned the value into 0x5678.
    EXPECT_EQ(pFrameID->GetValue(), 0x1234);
}

// The clock readings and the read counts belong together by index, so both lists need the same
// length.
struct HeartbeatCase
{
    int64_t minimum;
    // Clock readings, one step each, and the reads expected after each.
    std::vector<double> clock_s;
    // Running totals since the start of the test, not reads per step: {0, 1, 1, 2, 2} means that
    // the second and the fourth step read the register.
    std::vector<size_t> reads;
};

void PrintTo(const HeartbeatCase& c, std::ostream* pStream)
{
    *pStream << "minimum " << c.minimum;
}

class StandbyHeartbeat : public ListenerTest, public ::testing::WithParamInterface<HeartbeatCase>
{
};

// The interval is half the minimum in whole seconds, but not less than one second. A minimum of 7
// gives 3 s, so 2.9 reads nothing and 3.0 does; minimums of 1 and 2 both give 1 s. Reaching the
// interval exactly counts as having passed it.
TEST_P(StandbyHeartbeat, ReadsTheTimerOncePerHalfItsMinimumAndAtLeastEverySecond)
{
    const HeartbeatCase& c = GetParam();
    openWorker("own", 1, standbyXml(c.minimum));
    worker().RegisterSystemSettings();
    writeInt32(heartbeatSetting(), 1);
    // Set before the listener begins, because its first interval is counted from the clock at that
    // moment.
    m_clock_s = 100.0;
    CGenTLFunc::EventListenerState state = worker().BeginEventListener();
    // Taken after the start, so reads made while opening the device and beginning the listener do
    // not count.
    const size_t before = registerReads(kStandbyAddress);
    for (size_t i = 0; i < c.clock_s.size(); ++i) {
        m_clock_s = 100.0 + c.clock_s[i];
        worker().EventListenerStep(state);
        EXPECT_EQ(registerReads(kStandbyAddress) - before, c.reads[i]) << "at " << c.clock_s[i];
    }
    // Switched off, the interval passes without a read.
    writeInt32(heartbeatSetting(), 0);
    // 100 s is far more than the longest interval in the table, 3 s, so only the switched-off
    // setting can explain that no read follows.
    m_clock_s = m_clock_s.load() + 100.0;
    worker().EventListenerStep(state);
    EXPECT_EQ(registerReads(kStandbyAddress) - before, c.reads.back());
}

INSTANTIATE_TEST_SUITE_P(ListenerTest, StandbyHeartbeat,
                         ::testing::Values(HeartbeatCase{1, {0.5, 1.0, 1.5, 2.0, 2.9}, {0, 1, 1, 2, 2}},
                                           HeartbeatCase{2, {0.99, 1.0, 2.0}, {0, 1, 2}},
                                           HeartbeatCase{7, {2.9, 3.0, 5.9, 6.0}, {0, 1, 1, 2}}),
                         [](const ::testing::TestParamInfo<HeartbeatCase>& info) {
                             return "Minimum" + std::to_string(info.param.minimum);
                         });

TEST_F(ListenerTest, EventListenerThreadRunsAndIsJoined)
{
    openWorker("own", 1, kEventXml);
    worker().StartEventListenerThread();
    ASSERT_TRUE(worker().GetEventListenerThread().isRunning());
    client().pushRemoteDeviceEvent(kPelkanDeviceID, 0x9001, std::string("\0\0\0\0\0\0\x00\x07", 8));
    GenApi::CIntegerPtr pFrameID = worker().GetGenICamAdapter()->GetNodeMap()._GetNode("EventExposureEndFrameID");
    EXPECT_TRUE(eventually([&] {
        // Until the thread has delivered the event, the feature has no data behind it and reading
        // it can throw. That counts as not there yet, and the polling goes on.
        try {
            return pFrameID->GetValue() == 7;
        } catch (const GenICam::GenericException&) {
            return false;
        }
    }));
    worker().StopAllAcquisitionActivity();
    EXPECT_FALSE(worker().GetEventListenerThread().isRunning());
}

// ---- Pending requests ----

TEST_F(ListenerTest, NothingPendingIsAnEmptyQueueAtOnce)
{
    openWorker("full", 1);
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    // A wait would not end before the test does.
    waits.pendingRequestWaitMax_ms = 600000;
    worker().SetWorkerWaits(waits);
    // The argument asks to wait for prepared requests. With neither a buffer in use nor a request
    // counted, both forms return -2106 without registering a waiter.
    EXPECT_EQ(worker().IsAcquisitionPending(true), -2106);
    EXPECT_EQ(worker().IsAcquisitionPending(false), -2106);
    EXPECT_FALSE(worker().GetPendingRequests().HasWaiter());
}

TEST_F(ListenerTest, BuffersInUseAnswerAtOnceUnlessPreparedRequestsAreAwaited)
{
    openWorker("full", 1);
    ProcHeadGenTLConsumer& head = request();
    ASSERT_EQ(channel(0).AnnounceBuffer(head), GC_ERR_SUCCESS);
    // Announced and queued, the buffer is in use by the stream, which turns the answer from -2106
    // into 0.
    ASSERT_EQ(channel(0).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    waits.pendingRequestWaitMax_ms = 600000;
    worker().SetWorkerWaits(waits);
    EXPECT_EQ(worker().IsAcquisitionPending(true), 0);
    ASSERT_TRUE(worker().GetPendingRequests().Count(head.GetRequestNr()));
    // One request is pending now, but without the wish to wait the call returns at once in spite
    // of the long bound.
    EXPECT_EQ(worker().IsAcquisitionPending(false), 0);
    EXPECT_FALSE(worker().GetPendingRequests().HasWaiter());

    // Awaited: the wait ends when the last pending request is counted out.
    std::future<int> waiter = std::async(std::launch::async, [this] { return worker().IsAcquisitionPending(true); });
    // Makes sure that the other thread is really waiting. If the request were counted out earlier,
    // the call would find nothing pending and the test would pass without any wait.
    ASSERT_TRUE(eventually([&] { return worker().GetPendingRequests().HasWaiter(); }));
    EXPECT_TRUE(worker().GetPendingRequests().Uncount(head.GetRequestNr()));
    // The wait ends with 0 and not -2106, since the queued buffer is still in use.
    EXPECT_EQ(waiter.get(), 0);
    EXPECT_FALSE(worker().GetPendingRequests().HasWaiter());
}

TEST_F(ListenerTest, PendingRequestsThatNeverArriveEndTheWaitAtItsBound)
{
    openWorker("full", 1);
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    waits.pendingRequestWaitMax_ms = 20;
    worker().SetWorkerWaits(waits);
    // A request that was prepared and never reaches the producer.
    ASSERT_TRUE(worker().GetPendingRequests().Count(0));
    EXPECT_EQ(worker().IsAcquisitionPending(true), -2134);
    // The waiter is also taken back when the wait runs into its bound, not only when the requests
    // arrive.
    EXPECT_FALSE(worker().GetPendingRequests().HasWaiter());
    EXPECT_TRUE(logged('E', "IsAcquisitionPending: Prepared requests were not queued within 20 ms."));
    int32_t code = 0;
    char text[256] = {};
    size_t size = sizeof(text);
    // The stored error has the same text as the log line, but without the function name in front
    // and the full stop at the end.
    kelvaneGetLastError(&code, text, &size);
    EXPECT_EQ(code, -2134);
    EXPECT_STREQ(text, "Prepared requests were not queued within 20 ms");
    // Read from a fresh object, because the worker's own waits were shortened above: the default
    // bound is 10 s.
    EXPECT_EQ(CGenTLFunc::WorkerWaits{}.pendingRequestWaitMax_ms, 10000u);
}

// ---- Shut-down ----

TEST_F(ListenerTest, NeverStartedObjectGoesWithTheDeviceClosed)
{
    buildWorker("own", 0);
    ASSERT_NE(readInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiGrantedAccess)), 0);
    // Destroying the driver takes the function object with it. The two plain pointers are cleared
    // afterwards because they would point to a destroyed object.
    m_pStreamDriver.reset();
    m_pStreamFunc = nullptr;
    m_pWorker = nullptr;
    EXPECT_EQ(readInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiGrantedAccess)), 0);
}

struct ShutDownStopCase
{
    const char* name;
    std::string extra;
    // Expected calls of DSStopAcquisition in the first shut-down; the same number of DSFlushQueue
    // calls has to go with them.
    size_t stops;
};

void PrintTo(const ShutDownStopCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class ShutDownStop : public ListenerTest, public ::testing::WithParamInterface<ShutDownStopCase>
{
};

TEST_P(ShutDownStop, StopsTheSelectedSourceOrEveryStreamTwiceHarmlessly)
{
    openWorker("full", 2, GetParam().extra);
    // Selects source 1 of the two. Only a selector that can be written narrows the stop down to
    // one stream; with a read-only one, or none, both streams are stopped.
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kListenerSourceSelectorAddress,
                          littleEndian(1));
    worker().StartPostProcessingThread();
    client().setCallLogging(true);
    // Taken before the first shut-down, so the comparison at the end covers errors from both
    // calls.
    const size_t errors = m_log.messagesOfLevel('E').size();
    const size_t stops = client().callCount("DSStopAcquisition");
    const size_t flushes = client().callCount("DSFlushQueue");
    worker().StopAllAcquisitionActivity();
    EXPECT_EQ(client().callCount("DSStopAcquisition") - stops, GetParam().stops);
    EXPECT_EQ(client().callCount("DSFlushQueue") - flushes, GetParam().stops);
    EXPECT_FALSE(worker().GetPostProcessingThread().isRunning());
    EXPECT_FALSE(worker().GetEventListenerThread().isRunning());

    // Repeating the shut-down with the threads already joined must neither fail nor log an error.
    worker().StopAllAcquisitionActivity();
    EXPECT_FALSE(worker().GetPostProcessingThread().isRunning());
    EXPECT_EQ(m_log.messagesOfLevel('E').size(), errors);
}

INSTANTIATE_TEST_SUITE_P(ListenerTest, ShutDownStop,
                         ::testing::Values(ShutDownStopCase{"WritableSourceSelector", sourceSelectorXml("RW"), 1},
                                           ShutDownStopCase{"ReadOnlySourceSelector", sourceSelectorXml("RO"), 2},
                                           ShutDownStopCase{"NoSourceSelector", "", 2}),
                         [](const ::testing::TestParamInfo<ShutDownStopCase>& info) {
                             return std::string(info.param.name);
                         });

// Stops right after the starts, so that some find a thread that has not begun to wait yet.
constexpr int kStopRounds = 20;

// What the thread is blocked in when the stop arrives. The last two both concern the
// post-processing thread and differ by the number of streams in their rows, one or two.
enum class Waiter
{
    ErrorEvent,
    ReconnectPause,
    RemoteDeviceEvent,
    SingleStream,
    MessageQueue
};

struct EndedWaitCase
{
    const char* name;
    Waiter waiter;
    const char* flavour;
    uint32_t streams;
    int rounds;
};

void PrintTo(const EndedWaitCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class ShutDownWake : public ListenerTest, public ::testing::WithParamInterface<EndedWaitCase>
{
};

TEST_P(ShutDownWake, EndsTheThreadsWaitAndJoinsIt)
{
    const EndedWaitCase& c = GetParam();
    openWorker(c.flavour, c.streams, kEventXml);
    CGenTLFunc::WorkerWaits waits = worker().GetWorkerWaits();
    // No wait can run out within the test, so only the wake-up from the shut-down ends it. A lost
    // wake-up shows as a test that hangs.
    waits.bufferWait_ms = kOutlastingWait_ms;
    waits.listenerWait_ms = kOutlastingWait_ms;
    waits.reconnectPause_ms = kOutlastingWait_ms;
    // Without the fixture's hook, the pause before a reconnect is a real one that the stop has to
    // interrupt.
    waits.sleep_ms = nullptr;
    worker().SetWorkerWaits(waits);
    writeInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiRegisterErrorEvent), 1);
    for (int round = 0; round < c.rounds; ++round) {
        switch (c.waiter) {
        case Waiter::ErrorEvent:
            worker().SetErrorListenerThreadActive(true);
            break;
        case Waiter::ReconnectPause: {
            setAccessStatus(DEVICE_ACCESS_STATUS_UNKNOWN);
            client().setCallLogging(true);
            const size_t before = registrations();
            worker().SetErrorListenerThreadActive(true);
            // This case waits twice, for the registration and then for the disconnect, so that the
            // stop meets a listener that has already lost its device.
            ASSERT_TRUE(registered(before, 1));
            client().pushErrorEvent(SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, GC_ERR_ACCESS_DENIED, "gone");
            ASSERT_TRUE(eventually([&] { return logged('I', "Disconnecting from device completed."); }));
            break;
        }
        case Waiter::RemoteDeviceEvent:
            worker().StartEventListenerThread();
            // The thread's own wake-up comes with the stop.
            client().pushRemoteDeviceEvent(kPelkanDeviceID, 0x9001, std::string("\0\0\0\0\0\0\x00\x07", 8));
            break;
        case Waiter::SingleStream:
        case Waiter::MessageQueue:
            worker().StartPostProcessingThread();
            break;
        }
        // Follows the start directly for most waiters, so the stop may come before, during or
        // after the beginning of the wait. It must end the thread in each case.
        worker().StopAllAcquisitionActivity();
        EXPECT_FALSE(worker().GetErrorListenerThread().isRunning());
        EXPECT_FALSE(worker().GetEventListenerThread().isRunning());
        EXPECT_FALSE(worker().GetPostProcessingThread().isRunning());
    }
}

// ReconnectPause runs a single round: the log line it waits for would still be there in a second
// one and would no longer prove a new disconnect.
INSTANTIATE_TEST_SUITE_P(
    ListenerTest, ShutDownWake,
    ::testing::Values(EndedWaitCase{"ErrorEvent", Waiter::ErrorEvent, "own", 1, kStopRounds},
                      EndedWaitCase{"ReconnectPause", Waiter::ReconnectPause, "own", 1, 1},
                      EndedWaitCase{"RemoteDeviceEvent", Waiter::RemoteDeviceEvent, "own", 1, kStopRounds},
                      EndedWaitCase{"SingleStream", Waiter::SingleStream, "full", 1, kStopRounds},
                      EndedWaitCase{"MessageQueue", Waiter::MessageQueue, "full", 2, kStopRounds}),
    [](const ::testing::TestParamInfo<EndedWaitCase>& info) { return std::string(info.param.name); });

TEST_F(ListenerTest, NullChannelIsSkippedByTheShutDownAndTheDeletion)
{
    openWorker("full", 2);
    worker().StartPostProcessingThread();
    worker().StopAllAcquisitionActivity();
    // Leaves an empty slot for the first of the two streams, so the next shut-down finds one
    // channel to stop and has to step over the other.
    worker().GetStreamChannels().Destroy(0);
    client().setCallLogging(true);
    const size_t stops = client().callCount("DSStopAcquisition");
    worker().StopAllAcquisitionActivity();
    EXPECT_EQ(client().callCount("DSStopAcquisition") - stops, 1u);
    // The requests are released before the driver that served them.
    m_heads.clear();
    m_pStreamDriver.reset();
    m_pStreamFunc = nullptr;
    m_pWorker = nullptr;
    EXPECT_EQ(readInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiGrantedAccess)), 0);
}

} // namespace
} // namespace zv::test
