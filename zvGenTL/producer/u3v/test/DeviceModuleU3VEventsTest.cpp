/*
 * Checks how camera events travel from the USB event endpoint to their receivers. Packets are
 * either passed straight to ProcessEvent or queued on the fake endpoint, where the device's event
 * thread picks them up; the device cuts them into messages and hands these to its observers, here
 * a recorder. Opening with control access starts the thread and its eight transfers, a read-only
 * open does not, and Close has to end both. Further tests cover the GenTL event object that queues
 * and decodes messages, failing transfers, unplugging, and the seed files of the fuzz target.
 */
#include "u3vDeviceTestSupport.h"

#include "deviceEventsFuzzEntry.h"
#include "praxen/ErrorHandler.h"
#include "u3v/GenTLDeviceEventU3V.h"
#include "u3v/genCPPackets.h"
#include "u3vEventPackets.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Exceptions.h"

using namespace u3vtest;

namespace {

// Returns 0 if body does not throw. Only zv::Ezv is turned into a code; any other exception passes
// through and fails the test.
int32_t eventsCodeOf(const std::function<void()>& body)
{
    try {
        body();
        return 0;
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
}

// Waits up to two seconds for condition.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is checked before the deadline, so one that already holds returns at once. It
    // runs on the test's thread about every two milliseconds while the event thread works, so it
    // may only read state that can be shared between threads.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Collects what the device hands to its observers.
class MessageRecorder : public zv::IObserver<std::pair<signed char*, unsigned long>>
{
public:
    // This can run on the device's event thread while the test reads. The bytes are copied under
    // the lock, so the record does not depend on the sender's buffer.
    void Update(zv::Observable<std::pair<signed char*, unsigned long>>*,
                std::pair<signed char*, unsigned long> message) override
    {
        std::scoped_lock lock(m_lock);
        const auto* pBytes = reinterpret_cast<const uint8_t*>(message.first);
        m_messages.emplace_back(pBytes, pBytes + message.second);
    }
    // Returns a copy, so the caller can iterate without holding the lock while further messages
    // arrive.
    std::vector<std::vector<uint8_t>> messages() const
    {
        std::scoped_lock lock(m_lock);
        return m_messages;
    }

private:
    // Guards m_messages.
    mutable std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_messages;
};

class DeviceModuleU3VEvents : public U3VDeviceTest
{
protected:
    void TearDown() override
    {
        // The recorder is detached before the base class tears down, so that nothing is sent to it
        // from then on. The pointer is null if there is no device to detach from.
        if (m_pDevice) {
            m_pDevice->Detach(&m_recorder);
        }
        U3VDeviceTest::TearDown();
    }

    // The camera opened in mode, its capability with or without multiple events, the recorder attached.
    TestDevice& openEventCamera(uint32_t mode, bool isMultiEvent = true)
    {
        const size_t index = addCamera();
        // Bit 3 is set in either case and bit 12 only for multiple events, so the register holds
        // 0x1008 or 0x0008. It is written before the device is created and opened.
        fakeusb::setRegister64(index, 0x01C4, (1u << 3) | (isMultiEvent ? 1u << 12 : 0u));
        TestDevice& device = createDevice();
        EXPECT_EQ(device.Open(mode), GC_ERR_SUCCESS);
        // With control access the event thread already runs at this point. Packets queued before
        // the recorder is attached could be missed, so tests queue theirs after this method
        // returns.
        device.Attach(&m_recorder);
        return device;
    }

    std::vector<size_t> messageSizes() const
    {
        std::vector<size_t> sizes;
        for (const auto& message : m_recorder.messages()) {
            sizes.push_back(message.size());
        }
        return sizes;
    }

    MessageRecorder m_recorder;
};

// One packet and what should come of it. sizes holds the size field of each event, extra the
// number of bytes after the last event, and messages the expected message lengths. Each message is
// the 12-byte packet header plus one event, so sizes 20 and 16 give 32 and 28.
struct PacketCase
{
    const char* name;
    std::vector<uint16_t> sizes;
    size_t extra;
    bool isMultiEvent;
    // The received length: the packet's, or this many bytes less.
    size_t cut;
    std::vector<size_t> messages;
    const char* line;
};

class ProcessEventPackets : public DeviceModuleU3VEvents, public ::testing::WithParamInterface<PacketCase>
{
};

TEST_P(ProcessEventPackets, ForwardsTheEventsThatFitTheReceivedBytes)
{
    const PacketCase& param = GetParam();
    TestDevice& device = openEventCamera(DEVICE_ACCESS_READONLY, param.isMultiEvent);
    const std::vector<uint8_t> packet = eventPacket(param.sizes, param.extra);
    // A copy of exactly the received bytes, so that a read past them is caught.
    const std::vector<uint8_t> received(packet.begin(), packet.end() - static_cast<ptrdiff_t>(param.cut));
    auto pBytes = std::make_unique<uint8_t[]>(received.size());
    std::memcpy(pBytes.get(), received.data(), received.size());
    device.ProcessEvent(pBytes.get(), received.size());
    EXPECT_EQ(messageSizes(), param.messages);
    // An empty line means that the log is not checked for this case, not that it must be empty.
    if (param.line[0] != '\0') {
        EXPECT_EQ(linesWith(param.line), 1u);
    }
    // A packet that is split repeats its header: every message has to begin with the first 12
    // bytes of the packet.
    for (const auto& message : m_recorder.messages()) {
        EXPECT_TRUE(std::equal(message.begin(), message.begin() + 12, packet.begin()));
    }
}

// The packet with events 20 and 16 is 12 + 36 = 48 bytes long. Cut by 10, it leaves 38: the first
// event ends at 32 and is forwarded, the second would end at 48 and is not. Without multiple
// events the same cut drops everything, since the single message needs all 48. An event size of 8
// still yields 24 bytes, 12 after the header, and ends the splitting. Cutting 30 of 32 bytes
// leaves no request ID to read, so -1 is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessEventPackets,
    ::testing::Values(
        PacketCase{"TwoEventsAreSplit", {20, 16}, 0, true, 0, {32, 28}, ""},
        PacketCase{"WithoutMultiEventOneMessage", {20, 16}, 0, false, 0, {48}, ""},
        PacketCase{"SecondSizeEightStopsAfterIt", {20, 8, 16}, 0, true, 0, {32, 24}, "weird 'event_size'(8)(id: 0x7)"},
        PacketCase{"SixTrailingBytesAreLeft", {20, 16}, 6, true, 0, {32, 28}, "weird size(54)(id: 0x7)"},
        PacketCase{"OneEventFillingTheSCD", {36}, 0, true, 0, {48}, ""},
        PacketCase{"SCDBeyondTheTransferIsDropped", {20, 16}, 0, false, 10, {}, "weird size(48)(id: 0x7)"},
        PacketCase{"EventBeyondTheTransferStops", {20, 16}, 0, true, 10, {32}, "weird size(48)(id: 0x7)"},
        PacketCase{"ShortSCD",
                   {},
                   4,
                   true,
                   0,
                   {},
                   "Short event command received(req_id: 7). Expected at least 24 "
                   "bytes, got 16(discarded)"},
        PacketCase{"ShorterThanAHeader", {20}, 0, true, 30, {}, "Short event command received(req_id: -1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceModuleU3VEvents, PacketsWithAWrongPrefixOrCommandAreDropped)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_READONLY);
    const std::vector<uint8_t> command = eventPacket({20}, 0, 0x43563355);
    device.ProcessEvent(command.data(), command.size());
    // This packet has the expected prefix, so it can only be turned down for its command value.
    const std::vector<uint8_t> wrong = eventPacket({20}, 0, 0x45563355, 0x0C01);
    device.ProcessEvent(wrong.data(), wrong.size());
    EXPECT_TRUE(m_recorder.messages().empty());
    EXPECT_EQ(linesWith("Invalid packet prefix magic(got 0x43563355 while 0x45563355 was expected)"), 1u);
    EXPECT_EQ(linesWith("Invalid command received: "), 1u);
}

TEST(GenTLDeviceEventU3V, GetEventDataInfoAnswersIdValueAndNumber)
{
    GenTLDeviceEventU3V event(nullptr);
    std::vector<uint8_t> message = eventPacket({20});
    // Offset 14 lies two bytes into the event that follows the 12-byte header, and holds the event
    // ID that the ID and NUMID queries return.
    putLE16(message, 14, 0x4FFF);
    EXPECT_EQ(eventsCodeOf([&] {
                  // The message has 32 bytes, but a length of 20 is passed, which is too short to
                  // be accepted.
                  size_t size = 64;
                  event.GetEventDataInfo(message.data(), 20, EVENT_DATA_ID, nullptr, &size);
              }),
              GC_ERR_INVALID_PARAMETER);
    char id[16] = {};
    size_t size = sizeof(id);
    event.GetEventDataInfo(message.data(), message.size(), EVENT_DATA_ID, id, &size);
    EXPECT_STREQ(id, "4FFF");
    // The size includes the terminating null: four digits and one more byte.
    EXPECT_EQ(size, 5u);
    std::vector<uint8_t> value(message.size(), 0x11);
    // Ten bytes are too few for the 20 bytes of value. The call reports the needed size and leaves
    // the buffer as it was, without an error, whereas the NUMID query below throws when its buffer
    // is too small.
    size = 10;
    event.GetEventDataInfo(message.data(), message.size(), EVENT_DATA_VALUE, value.data(), &size);
    EXPECT_EQ(size, message.size() - 12);
    EXPECT_EQ(value, std::vector<uint8_t>(message.size(), 0x11));
    size = value.size();
    event.GetEventDataInfo(message.data(), message.size(), EVENT_DATA_VALUE, value.data(), &size);
    EXPECT_TRUE(std::equal(message.begin() + 12, message.end(), value.begin()));
    uint64_t number = 0;
    size = sizeof(number);
    event.GetEventDataInfo(message.data(), message.size(), EVENT_DATA_NUMID, &number, &size);
    EXPECT_EQ(number, 0x4FFFu);
    size = 4;
    EXPECT_EQ(
        eventsCodeOf([&] { event.GetEventDataInfo(message.data(), message.size(), EVENT_DATA_NUMID, &number, &size); }),
        GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(eventsCodeOf([&] { event.GetEventDataInfo(message.data(), message.size(), 3, nullptr, &size); }),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(event.GetMaxEventDataSize(), 1024u);
}

TEST(GenTLDeviceEventU3V, QueuesCopiesWhileRegisteredAndKeepsTheNewestFifty)
{
    GenTLDeviceEventU3V event(nullptr);
    EXPECT_EQ(event.GetMessageQueueSizeLimit(), GenTLDeviceEventU3V::kQueueLimit);
    std::vector<uint8_t> message = eventPacket({20});
    // Nothing is queued before RegisterEvent, so messages that arrive earlier are lost.
    event.Update(nullptr, {reinterpret_cast<signed char*>(message.data()), message.size()});
    EXPECT_EQ(event.GetNumQueued(), 0u);
    event.RegisterEvent();
    // The counter is written into each message at offset 10. After 60 updates the numbers 0 to 9
    // have been pushed out and the oldest one left is 10, while the fired count still includes the
    // dropped ones.
    for (uint16_t i = 0; i < 60; ++i) {
        putLE16(message, 10, i);
        event.Update(nullptr, {reinterpret_cast<signed char*>(message.data()), message.size()});
    }
    ASSERT_EQ(event.GetNumQueued(), GenTLDeviceEventU3V::kQueueLimit);
    EXPECT_EQ(event.GetFiredCount(), 60u);
    // The queue holds copies: the caller's bytes may change after the call.
    message.assign(message.size(), 0);
    const GenTLDeviceEvent::Payload pOldest = event.GetMessage();
    ASSERT_TRUE(pOldest);
    ASSERT_EQ(pOldest->second, 32u);
    EXPECT_EQ(genCP::getUInt16LE(reinterpret_cast<const uint8_t*>(pOldest->first.get()) + 10), 10u);
}

TEST_F(DeviceModuleU3VEvents, ControlOpenEnablesEventsAndQueuesEightTransfers)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    EXPECT_TRUE(device.IsEventThreadRunning());
    // Opening with control access must have written 1 to the first register of the event block,
    // stored in little-endian order.
    EXPECT_EQ(fakeusb::memoryAt(0, kEIRM, 4), (std::vector<uint8_t>{0x01, 0, 0, 0}));
    EXPECT_EQ(fakeusb::transfersInFlight(), 8);
    EXPECT_EQ(fakeusb::submittedEndpoints(), std::vector<uint8_t>(8, kEventEndpoint));
    // A packet on the endpoint reaches the observers through the thread.
    fakeusb::queueInTransfer(0, kEventEndpoint, eventPacket({20, 16}));
    EXPECT_TRUE(eventually([&] { return m_recorder.messages().size() == 2; }));
    EXPECT_EQ(messageSizes(), (std::vector<size_t>{32, 28}));
    // A finished transfer has to be submitted again, otherwise the number in flight would drop by
    // one with each packet.
    EXPECT_TRUE(eventually([] { return fakeusb::transfersInFlight() == 8; }));
    // Closing cancels the transfers and frees them only after their completion (the fake checks).
    ASSERT_TRUE(device.Close());
    EXPECT_FALSE(device.IsEventThreadRunning());
    EXPECT_EQ(fakeusb::transfersInFlight(), 0);
    EXPECT_EQ(fakeusb::counters().liveTransfers, 0);
}

TEST_F(DeviceModuleU3VEvents, ReadOnlyOpenQueuesNoEventTransfers)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_READONLY);
    EXPECT_FALSE(device.IsEventThreadRunning());
    EXPECT_EQ(fakeusb::memoryAt(0, kEIRM, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(fakeusb::submittedEndpoints().empty());
}

TEST_F(DeviceModuleU3VEvents, AStallResetsThePipeAndTheThreadGoesOn)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    // Forgets the calls made while opening, so that the halt clearing counted below comes from the
    // stall.
    fakeusb::clearCalls();
    fakeusb::queueInTransfer(0, kEventEndpoint, {}, LIBUSB_TRANSFER_STALL);
    // Status 4 is LIBUSB_TRANSFER_STALL. The line must still be there only once after the next
    // packet, which shows that the endpoint recovered.
    EXPECT_TRUE(eventually([&] { return linesWith("An unexpected transfer status has been reported: 4") == 1; }));
    EXPECT_TRUE(eventually([] { return fakeusb::transfersInFlight() == 8; }));
    EXPECT_GE(callsWith("libusb_clear_halt(0x82)"), 1u);
    fakeusb::queueInTransfer(0, kEventEndpoint, eventPacket({20}));
    EXPECT_TRUE(eventually([&] { return m_recorder.messages().size() == 1; }));
    EXPECT_EQ(linesWith("An unexpected transfer status"), 1u);
    EXPECT_TRUE(device.IsEventThreadRunning());
}

TEST_F(DeviceModuleU3VEvents, WithoutQueuedBuffersTheThreadOnlyWaitsForItsEnd)
{
    // Counting starts at 1, so every submission fails. This has to be set before the open, which
    // submits the first transfers.
    fakeusb::failSubmissionsFrom(1, LIBUSB_ERROR_IO);
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    EXPECT_EQ(linesWith("Error while trying to queue event buffer in kernel. libusbx error code: -1"), 1u);
    // Gives the thread time to end by itself, which it must not do: with nothing in flight it
    // stays alive until Close.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(device.IsEventThreadRunning());
    ASSERT_TRUE(device.Close());
    EXPECT_EQ(fakeusb::counters().liveTransfers, 0);
}

TEST_F(DeviceModuleU3VEvents, BuffersWhoseResubmissionFailedAreRetriedAfterAPause)
{
    // The eight first submissions succeed, every later one fails.
    fakeusb::failSubmissionsFrom(9, LIBUSB_ERROR_IO);
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    // One packet for each of the eight transfers. All of them complete and deliver, but none can
    // be submitted again, so the number in flight falls to zero.
    for (int i = 0; i < 8; ++i) {
        fakeusb::queueInTransfer(0, kEventEndpoint, eventPacket({20}));
    }
    EXPECT_TRUE(eventually([&] { return m_recorder.messages().size() == 8; }));
    EXPECT_EQ(fakeusb::transfersInFlight(), 0);
    EXPECT_TRUE(
        eventually([&] { return linesWith("There is no transfer handle associated with event buffer 0") >= 1; }));
    // Every visit of a buffer without transfer waits before it tries again, so lines come slowly.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(linesWith("There is no transfer handle associated with event buffer"), 8u);
    // Switches the scripted failure off. The running thread must bring all eight transfers back by
    // its own retries, without the device being reopened.
    fakeusb::failSubmissionsFrom(0, 0);
    EXPECT_TRUE(eventually([] { return fakeusb::transfersInFlight() == 8; }));
    ASSERT_TRUE(device.Close());
    EXPECT_EQ(fakeusb::counters().liveTransfers, 0);
}

TEST_F(DeviceModuleU3VEvents, EventTransferLengthFollowsTheEIRMWithinItsBounds)
{
    const size_t index = addCamera();
    // The length read from this register is kept between the endpoint's packet size and 64 KiB:
    // 512 is raised to 1024, and 0x7FFFFFFF is cut to 65536. The second value is written while the
    // device is closed, and the next Open picks it up.
    fakeusb::setRegister32(index, kEIRM + 4, 512);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(device.GetMaxEventTransferLength(), 1024u);
    EXPECT_EQ(linesWith("reports a maximum transfer length of 512 at address 0x30004 for endpoint 0x82, which is "
                        "smaller than 'wMaxPacketSize'(1024). This is a VIOLATION of the spec. and will be ignored."),
              1u);
    ASSERT_TRUE(device.Close());
    fakeusb::setRegister32(index, kEIRM + 4, 0x7FFFFFFF);
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(device.GetMaxEventTransferLength(), 64u * 1024u);
    EXPECT_EQ(linesWith("more than the 65536 bytes this driver supports"), 1u);
}

TEST_F(DeviceModuleU3VEvents, UnplugWithErrorEventReportsOnceAndDropsAccess)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    // The error event must be registered before the unplug; without it the device keeps its
    // access, as the next test shows.
    device.RegisterErrorEvent();
    fakeusb::unplugDevice(0);
    // Without hot-plug the event thread notices.
    EXPECT_TRUE(eventually([&] { return !device.IsEventThreadRunning(); }));
    EXPECT_EQ(linesWith("Device 'VID2BAD_PID0042_S1234' is reported as being no longer present"), 1u);
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_NONE));
    ErrorHandler* pHandler = device.GetErrorHandler();
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(pHandler->GetFiredCount(), 1u);
    ErrorRecord* pRecord = nullptr;
    ASSERT_EQ(pHandler->GetQueue().pop(0, &pRecord), zv::BlockingQueue<ErrorRecord*>::kPopTaken);
    // The queue hands out a raw pointer that the receiver owns, so it is wrapped at once and freed
    // even if a later check fails.
    const std::unique_ptr<ErrorRecord> record(pRecord);
    EXPECT_EQ(record->code, GC_ERR_ACCESS_DENIED);
    EXPECT_STREQ(record->text, "Device VID2BAD_PID0042_S1234 has been unplugged.");
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    // The text stays empty if the read does not throw, so the comparison below also fails when
    // access was wrongly kept.
    std::string text;
    try {
        device.ReadMemoryChunked(0x01CC, bytes, size);
    } catch (const zv::Ezv& e) {
        text = e.getErrorString();
    }
    EXPECT_EQ(text, "Lost access for device (VID2BAD_PID0042_S1234).");
    device.UnregisterErrorEvent();
}

TEST_F(DeviceModuleU3VEvents, UnplugWithoutErrorEventChangesNothing)
{
    TestDevice& device = openEventCamera(DEVICE_ACCESS_CONTROL);
    // The notification is called directly and the fake camera stays plugged in, so a read can
    // prove that control access still works.
    device.OnDeviceUnplugged();
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_CONTROL));
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    ASSERT_TRUE(device.ReadRegister(0x01CC, bytes, &size));
    EXPECT_EQ(genCP::getUInt32LE(bytes), kResponseTime_ms);
}

TEST(DeviceEventsCorpus, SeedsPassTheFuzzTarget)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_DEVICE_EVENTS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(deviceEventsFuzzEntry(data.data(), data.size()), 0) << entry.path();
        ++count;
    }
    // Without this minimum the test would pass on an empty directory, having run no seed at all.
    EXPECT_GE(count, 8u);
}

} // namespace
