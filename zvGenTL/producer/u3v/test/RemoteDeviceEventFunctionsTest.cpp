// The remote-device events of a USB3 Vision device as a consumer reaches them: through the producer's exported
// event functions, with the packets coming from the fake's event endpoint.
#include "praxen/producerRegistries.h"
#include "u3vDeviceTestSupport.h"
#include "u3vEventPackets.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gentlcommon/GenTL.h"
#include "praxen/IAbstractPort.h"
#include "praxen/gentlFrame.h"

using namespace u3vtest;

namespace {

// EventGetData judges the buffer against this size and not against the waiting event: 100 bytes
// are refused even for an event of 28. Reads that are meant to succeed therefore offer the full
// 1024.
constexpr size_t kMaxEventData_bytes = 1024;
// Long enough for any wait that must end by another cause; a result of GC_ERR_TIMEOUT shows that it did not.
constexpr uint64_t kLongWait_ms = 5000;

// Mixes two ways into the producer: the device object is created, opened and listed directly,
// while events, closing and error texts go through the exported functions. m_pDevice owns the
// object, so it outlives a DevClose and can be opened again by reopen.
class RemoteDeviceEventFunctions : public U3VDeviceTest
{
protected:
    void SetUp() override
    {
        U3VDeviceTest::SetUp();
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        // Marked open by hand, as no test here opens the transport layer through an exported call.
        zv::producerLibrary().transportLayerOpen = true;
    }

    void TearDown() override
    {
        // The device has to go while the library is still initialised, hence before GCCloseLib.
        // After a test that destroyed it already, the pointer is empty and this does nothing.
        m_pDevice.reset();
        EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
        U3VDeviceTest::TearDown();
    }

    // The camera opened for control, listed as opened by the consumer.
    DEV_HANDLE openListedCamera()
    {
        const size_t index = addCamera();
        // Bits 3 and 12 give 0x1008, stored before the device object exists so that Open already
        // finds it. The tests queue their packets for device index 0, which holds only while this
        // camera is the first one added.
        fakeusb::setRegister64(index, 0x01C4, (1u << 3) | (1u << 12));
        TestDevice& device = createDevice();
        return reopen(device);
    }

    DEV_HANDLE reopen(TestDevice& device)
    {
        // Opening and listing happen under one hold of the global lock, so no other thread that
        // takes it can find the device open but not yet listed.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. A failure is recorded and the handle is returned all the same.
        EXPECT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        zv::producerRegistries().openDevices.insert(&device);
        return HandleOf(device);
    }

    static EVENT_HANDLE registerRemoteEvent(DEV_HANDLE hDevice)
    {
        EVENT_HANDLE hEvent = nullptr;
        EXPECT_EQ(GCRegisterEvent(hDevice, EVENT_REMOTE_DEVICE, &hEvent), GC_ERR_SUCCESS);
        return hEvent;
    }

    // One EventGetData with room for the largest event; the bytes received in *pData when given.
    static GC_ERROR getData(EVENT_HANDLE hEvent, uint64_t timeout_ms, std::vector<uint8_t>* pData = nullptr)
    {
        std::vector<uint8_t> buffer(kMaxEventData_bytes);
        // In and out: the room offered before the call, the bytes delivered after it. On failure
        // it is not used, and *pData is left empty instead of holding 1024 zero bytes.
        size_t size = buffer.size();
        const GC_ERROR result = EventGetData(hEvent, buffer.data(), &size, timeout_ms);
        if (pData != nullptr) {
            buffer.resize(result == GC_ERR_SUCCESS ? size : 0);
            *pData = buffer;
        }
        return result;
    }

    // GenTL keeps the last error per thread, so call this on the thread of the failed call and
    // before its next one.
    static std::string lastErrorText()
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        char text[512] = {};
        size_t size = sizeof(text);
        EXPECT_EQ(GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
        return text;
    }
};

TEST_F(RemoteDeviceEventFunctions, EventPacketsFromTheEndpointReachEventGetDataAndTheirInfo)
{
    const DEV_HANDLE hDevice = openListedCamera();
    const EVENT_HANDLE hEvent = registerRemoteEvent(hDevice);
    // The handle is a number and no pointer: 5 above the low 16 bits, and the registry slot in
    // them. 0x50003 would be slot 3.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hEvent) >> 16, 5u);
    // One packet with two events, of 20 and 16 bytes. Each is delivered on its own behind a prefix
    // of 12 bytes, which gives the 32 and 28 bytes checked below. Offset 14 lies 2 bytes into the
    // first event and holds its ID.
    std::vector<uint8_t> packet = eventPacket({20, 16});
    putLE16(packet, 14, 0x4FFF);
    fakeusb::queueInTransfer(0, kEventEndpoint, packet);

    std::vector<uint8_t> first;
    ASSERT_EQ(getData(hEvent, kLongWait_ms, &first), GC_ERR_SUCCESS);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), packet.begin()));

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char id[16] = {};
    size_t size = sizeof(id);
    ASSERT_EQ(EventGetDataInfo(hEvent, first.data(), first.size(), EVENT_DATA_ID, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "4FFF");
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    // Larger than the value on purpose, so that the 20 checked below can only come from the call.
    std::vector<uint8_t> value(64, 0);
    size = value.size();
    ASSERT_EQ(EventGetDataInfo(hEvent, first.data(), first.size(), EVENT_DATA_VALUE, &type, value.data(), &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
    ASSERT_EQ(size, 20u);
    EXPECT_TRUE(std::equal(first.begin() + 12, first.end(), value.begin()));
    uint64_t number = 0;
    size = sizeof(number);
    ASSERT_EQ(EventGetDataInfo(hEvent, first.data(), first.size(), EVENT_DATA_NUMID, &type, &number, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(number, 0x4FFFu);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    // Each call overwrites size, so it is set again before the next one. Here the input is cut to
    // 20 bytes, 4 short of the smallest accepted.
    size = sizeof(id);
    EXPECT_EQ(EventGetDataInfo(hEvent, first.data(), 20, EVENT_DATA_ID, &type, id, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid iInSize parameter(needed at least: 24, got: 20)");

    // The second event of the packet; a buffer below the largest event takes nothing.
    std::vector<uint8_t> small(100);
    size = small.size();
    EXPECT_EQ(EventGetData(hEvent, small.data(), &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, kMaxEventData_bytes);
    std::vector<uint8_t> second;
    // A timeout of 0 is enough: both events came in one packet, so the second must be waiting once
    // the first was delivered. It also shows that the refused read left it in the queue.
    ASSERT_EQ(getData(hEvent, 0, &second), GC_ERR_SUCCESS);
    ASSERT_EQ(second.size(), 28u);
    size = sizeof(number);
    ASSERT_EQ(EventGetDataInfo(hEvent, second.data(), second.size(), EVENT_DATA_NUMID, &type, &number, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(number, 0x4001u);

    size_t maximum = 0;
    size = sizeof(maximum);
    ASSERT_EQ(EventGetInfo(hEvent, EVENT_SIZE_MAX, &type, &maximum, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(maximum, kMaxEventData_bytes);
    // Counts events and not packets or read attempts: one packet and three reads, one of them
    // refused, give 2.
    uint64_t fired = 0;
    size = sizeof(fired);
    ASSERT_EQ(EventGetInfo(hEvent, EVENT_NUM_FIRED, &type, &fired, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(fired, 2u);
    EXPECT_EQ(getData(hEvent, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(GCUnregisterEvent(hDevice, EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
}

TEST_F(RemoteDeviceEventFunctions, EventKillEndsAWaitAndTheRegistrationGoesOn)
{
    const DEV_HANDLE hDevice = openListedCamera();
    const EVENT_HANDLE hEvent = registerRemoteEvent(hDevice);
    // The latch releases both threads together but does not order them. A kill that comes before
    // the wait must therefore be kept for it, or the waiter would run into its timeout.
    std::latch start(2);
    // Written by the waiter and read only after join, which makes a plain variable sufficient. It
    // starts as success, so a thread that never stored its result fails the check.
    GC_ERROR waited = GC_ERR_SUCCESS;
    std::thread waiter([&] {
        start.arrive_and_wait();
        waited = getData(hEvent, kLongWait_ms);
    });
    std::thread killer([&] {
        start.arrive_and_wait();
        EXPECT_EQ(EventKill(hEvent), GC_ERR_SUCCESS);
    });
    waiter.join();
    killer.join();
    EXPECT_EQ(waited, GC_ERR_ABORT);
    // The kill is consumed and leaves no stale wake-up.
    EXPECT_EQ(getData(hEvent, 50), GC_ERR_TIMEOUT);
    fakeusb::queueInTransfer(0, kEventEndpoint, eventPacket({20}));
    std::vector<uint8_t> data;
    ASSERT_EQ(getData(hEvent, kLongWait_ms, &data), GC_ERR_SUCCESS);
    EXPECT_EQ(data.size(), 32u);
    EXPECT_EQ(GCUnregisterEvent(hDevice, EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
}

struct EndingCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // True ends the waits through GCUnregisterEvent before the close; false leaves the
    // registration for DevClose to end.
    bool unregistersFirst;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one of the base fixture.
class RemoteDeviceEventEndings : public RemoteDeviceEventFunctions, public ::testing::WithParamInterface<EndingCase>
{
};

// Waiters and the closing thread start together; every wait ends with the handle gone, whichever ran first.
TEST_P(RemoteDeviceEventEndings, ClosingTheDeviceEndsEveryWait)
{
    constexpr int kWaiters = 4;
    const DEV_HANDLE hDevice = openListedCamera();
    const EVENT_HANDLE hEvent = registerRemoteEvent(hDevice);
    std::latch start(kWaiters + 1);
    // Sized before any thread starts and never resized, so each waiter writes its own element
    // without a lock.
    std::vector<GC_ERROR> results(kWaiters, GC_ERR_SUCCESS);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaiters; ++i) {
        // The index is captured by value, as the loop changes i while the threads already run.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = getData(hEvent, kLongWait_ms);
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        if (GetParam().unregistersFirst) {
            EXPECT_EQ(GCUnregisterEvent(hDevice, EVENT_REMOTE_DEVICE), GC_ERR_SUCCESS);
        }
        EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    // All four waits must report the lost handle. An abort, or a timeout after 5000 ms, would
    // lower the count.
    EXPECT_EQ(std::count(results.begin(), results.end(), GC_ERR_INVALID_HANDLE), kWaiters);
    EXPECT_EQ(getData(hEvent, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastErrorText(), "Invalid device-Event container handle");

    // Opened again, the device takes a new registration and delivers to it.
    const DEV_HANDLE hAgain = reopen(*m_pDevice);
    const EVENT_HANDLE hNew = registerRemoteEvent(hAgain);
    fakeusb::queueInTransfer(0, kEventEndpoint, eventPacket({20}));
    EXPECT_EQ(getData(hNew, kLongWait_ms), GC_ERR_SUCCESS);
    EXPECT_EQ(DevClose(hAgain), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoteDeviceEventEndings,
                         ::testing::Values(EndingCase{"UnregisterThenClose", true}, EndingCase{"CloseOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteDeviceEventFunctions, DestroyingTheDeviceEndsAWaitAndReleasesTheSlot)
{
    openListedCamera();
    const EVENT_HANDLE hEvent = registerRemoteEvent(HandleOf(*m_pDevice));
    std::latch start(2);
    GC_ERROR waited = GC_ERR_SUCCESS;
    std::thread waiter([&] {
        start.arrive_and_wait();
        waited = getData(hEvent, kLongWait_ms);
    });
    std::thread destroyer([&] {
        start.arrive_and_wait();
        // The destroying thread holds the global lock throughout, so the waiter must be able to
        // leave its wait without needing that lock.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        m_pDevice.reset();
    });
    waiter.join();
    destroyer.join();
    EXPECT_EQ(waited, GC_ERR_INVALID_HANDLE);
    // The low 16 bits of the handle are the slot; an empty lookup shows that destruction alone,
    // without GCUnregisterEvent or DevClose, gave it back.
    EXPECT_EQ(zv::producerRegistries().remoteDeviceEvents.find(reinterpret_cast<uintptr_t>(hEvent) & 0xFFFF),
              nullptr);
}

} // namespace
