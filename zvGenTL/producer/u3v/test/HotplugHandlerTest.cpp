/*
 * Runs the hot-plug handler against a fake libusb and checks its registration, its arrival and
 * removal reports and the end of its thread. The fixture offers the capability, attaches the
 * adapter and captures the producer's log, while the devices' own log is searched with linesWith.
 * The handler is one instance for the process, so TearDown checks that a test left neither a
 * device, a callback nor a thread behind. Reports come from another thread and are therefore
 * polled for. A parameterised race unplugs the camera in the middle of a libusb call of the
 * application.
 */
#include "u3vDeviceTestSupport.h"

#include "praxen/ErrorHandler.h"
#include "praxen/gentlFrame.h"
#include "u3v/HotplugHandler_libusbx.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace u3vtest;

namespace {

// Polls every 2 ms for up to 3 seconds. The condition is evaluated first, so one that already
// holds costs no sleep, and a timeout is returned as false for the caller's EXPECT or ASSERT to
// report. The condition runs on the calling thread.
bool hotplugEventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The device tests with a libusb that offers hot-plug.
class HotplugHandlerTest : public U3VDeviceTest
{
protected:
    void SetUp() override
    {
        U3VDeviceTest::SetUp();
        m_pPreviousLog = zv::setProducerLogWriterOverride(&m_producerLog);
        // Has to come before attachAdapter(): the adapter asks libusb for the capability while it
        // attaches, and a later change would leave it without hot-plug.
        fakeusb::setHotplugCapability(true);
        attachAdapter();
    }

    void TearDown() override
    {
        // The device goes first because its destructor unregisters it. Only then can the handler
        // be expected to be empty and its thread to have ended.
        m_pDevice.reset();
        zv::setProducerLogWriterOverride(m_pPreviousLog);
        EXPECT_EQ(HotplugHandler_libusbx::instance().GetRegisteredDeviceCount(), 0u);
        EXPECT_FALSE(HotplugHandler_libusbx::instance().IsThreadRunning());
        EXPECT_EQ(fakeusb::hotplugRegistrations(), 0);
        U3VDeviceTest::TearDown();
    }

    // Counts messages, not occurrences. The local copy gives both iterators the same vector,
    // whatever other threads log meanwhile.
    size_t producerLinesWith(const std::string& part) const
    {
        const std::vector<std::string> messages = m_producerLog.messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find(part) != std::string::npos;
        }));
    }

    CCapturingLogger m_producerLog;
    ILogMsgWriter* m_pPreviousLog = nullptr;
};

TEST_F(HotplugHandlerTest, TheFirstRegistrationReportsThePresentDeviceAsArrived)
{
    addCamera();
    TestDevice& device = createDevice();
    EXPECT_EQ(HotplugHandler_libusbx::instance().GetRegisteredDeviceCount(), 1u);
    EXPECT_EQ(fakeusb::hotplugRegistrations(), 1);
    EXPECT_TRUE(HotplugHandler_libusbx::instance().IsThreadRunning());
    // The handler's thread writes this line, so it may come after createDevice() has returned.
    EXPECT_TRUE(hotplugEventually([&] {
        return linesWith("OnHotPlug: [ARRIVAL] - Serial: S1234 Product: Model  "
                         "Manufacturer: Vendor") == 1;
    }));
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_READONLY));
    m_pDevice.reset();
    EXPECT_EQ(fakeusb::hotplugRegistrations(), 0);
    EXPECT_FALSE(HotplugHandler_libusbx::instance().IsThreadRunning());
}

TEST_F(HotplugHandlerTest, AFailedCallbackRegistrationLeavesTheDeviceUnregistered)
{
    // Set before the device is created, since the creation is what registers the callback. The
    // failure shows only as one producer line and an empty handler; the device itself still comes
    // into being.
    fakeusb::setHotplugRegisterResult(LIBUSB_ERROR_NO_MEM);
    addCamera();
    createDevice();
    EXPECT_EQ(HotplugHandler_libusbx::instance().GetRegisteredDeviceCount(), 0u);
    EXPECT_EQ(producerLinesWith("plibusb_hotplug_register_callback_"), 1u);
}

TEST_F(HotplugHandlerTest, DevicesWithoutSerialIndexOrNotUSB3VisionAreIgnored)
{
    addCamera();
    fakeusb::Device noSerial = u3vCamera();
    // Index 0 is USB's way of saying that there is no such string descriptor.
    noSerial.iSerialNumber = 0;
    fakeusb::addDevice(noSerial);
    fakeusb::Device other = u3vCamera();
    // Differs from the camera in nothing but its device class.
    other.deviceClass = 0;
    fakeusb::addDevice(other);
    createDevice();
    EXPECT_TRUE(hotplugEventually([&] { return linesWith("[ARRIVAL]") == 1; }));
    // Nothing signals that a report will not come, so the thread is given 150 ms in which a wrong
    // second arrival could show up. The counts below are only meaningful after this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Only the camera was opened by the thread to read its serial.
    EXPECT_EQ(linesWith("[ARRIVAL]"), 1u);
    EXPECT_EQ(linesWith("Failed to read serial number string descriptor of arrived device"), 0u);
}

TEST_F(HotplugHandlerTest, ALeavingDeviceStopsItsEventThreadAndIsReportedUnplugged)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_CONTROL);
    EXPECT_TRUE(hotplugEventually([&] { return linesWith("[ARRIVAL]") == 1; }));
    // Asserted, because the later check that the thread has stopped would prove nothing if it had
    // never run.
    ASSERT_TRUE(device.IsEventThreadRunning());
    device.RegisterErrorEvent();
    fakeusb::unplugDevice(0);
    EXPECT_TRUE(hotplugEventually([&] {
        return linesWith("OnHotPlug: [REMOVAL] - Serial: S1234 Product: Model  "
                         "Manufacturer: Vendor") == 1;
    }));
    // The effects of the removal are polled one by one, so the test relies on no order between
    // them.
    EXPECT_TRUE(hotplugEventually([&] { return !device.IsEventThreadRunning(); }));
    EXPECT_TRUE(hotplugEventually([&] { return device.GetAccessMode() == DEVICE_ACCESS_NONE; }));
    EXPECT_TRUE(hotplugEventually([&] { return device.GetErrorHandler()->GetFiredCount() == 1; }));
    // With hot-plug the event thread leaves the report to the handler.
    EXPECT_EQ(linesWith("is reported as being no longer present"), 0u);
    device.UnregisterErrorEvent();
}

// The camera leaves while a thread of the application holds its control channel lock inside a libusb call that
// libusb's event lock serialises (a close, a register read, the stream's last register write of a close). A removal
// handled inside libusb's event handling waits there for that lock while the call waits for the event lock: the fake
// reports the deadlock after its bound, and the synchronous transfers the removal then makes inside the callback.
struct RemovalRaceCase
{
    const char* name;
    // Before the race: whatever the action needs.
    void (*prepare)(TestDevice& device);
    // The libusb call of the application's thread during which the camera leaves.
    const char* call;
    // The application's action; its result.
    bool (*action)(TestDevice& device);
    // What the action returns although the camera vanished on the way.
    bool expected;
};

class HotplugRemovalRace : public HotplugHandlerTest, public ::testing::WithParamInterface<RemovalRaceCase>
{
};

TEST_P(HotplugRemovalRace, IsHandledOutsideLibusbsEventHandling)
{
    const RemovalRaceCase& c = GetParam();
    TestDevice& device = openCamera(DEVICE_ACCESS_CONTROL);
    // The arrival must be over before the race starts. Its callback would otherwise raise the
    // counter that the hook compares and pass for the removal's.
    ASSERT_TRUE(hotplugEventually([&] { return linesWith("[ARRIVAL]") == 1; }));
    device.RegisterErrorEvent();
    c.prepare(device);
    const std::thread::id application = std::this_thread::get_id();
    std::atomic<bool> isUnplugged{false};
    std::atomic<bool> hasCallbackStarted{false};
    // Lets only the named call on the first device, made by the application's thread, trigger the
    // unplugging, and only once. The exchange stands last in the condition so that calls which do
    // not match leave the flag alone.
    fakeusb::setBlockingCallHook([&](const char* function, size_t index) {
        if (index != 0 || std::strcmp(function, c.call) != 0 || std::this_thread::get_id() != application ||
            isUnplugged.exchange(true)) {
            return;
        }
        const int before = fakeusb::hotplugCallbacksStarted();
        fakeusb::unplugDevice(0);
        // Holds the application's call until the removal callback has started, which makes the two
        // overlap for certain instead of by chance.
        hasCallbackStarted = hotplugEventually([&] { return fakeusb::hotplugCallbacksStarted() > before; });
    });
    EXPECT_EQ(c.action(device), c.expected);
    // The hook refers to locals of this test and must be gone before they are.
    fakeusb::setBlockingCallHook({});
    EXPECT_TRUE(isUnplugged);
    EXPECT_TRUE(hasCallbackStarted);
    EXPECT_TRUE(hotplugEventually([&] { return linesWith("OnHotPlug: [REMOVAL] - Serial: S1234") == 1; }));
    EXPECT_TRUE(hotplugEventually([&] { return device.GetErrorHandler()->GetFiredCount() == 1; }));
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_NONE));
    device.UnregisterErrorEvent();
}

void nothing(TestDevice&) {}

void createStream(TestDevice& device)
{
    // The endpoint has to exist before the stream is created. By USB's address layout 0x83 is
    // endpoint 3 with the IN bit 0x80 set. A failing ASSERT below leaves only this helper, not the
    // test that called it.
    fakeusb::addStreamEndpoint(0, 0x83);
    ASSERT_NE(device.CreateStream(0), nullptr);
}

bool closeDevice(TestDevice& device)
{
    return device.Close() && !device.IsOpen();
}

bool readCapability(TestDevice& device)
{
    uint8_t bytes[8] = {};
    size_t size = sizeof(bytes);
    return device.ReadRegister(u3vBootstrap::kDeviceCapability, bytes, &size);
}

// Two cases race inside libusb_bulk_transfer: in one the transfer belongs to closing a device with
// a stream, in the other to a register read. A close succeeds even without the camera, while the
// read gets no answer and has to return false.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotplugRemovalRace,
    ::testing::Values(RemovalRaceCase{"DuringLibusbClose", nothing, "libusb_close", closeDevice, true},
                      RemovalRaceCase{"WhileTheCloseDisablesTheStream", createStream, "libusb_bulk_transfer",
                                      closeDevice, true},
                      RemovalRaceCase{"DuringRegisterRead", nothing, "libusb_bulk_transfer", readCapability, false}),
    [](const ::testing::TestParamInfo<RemovalRaceCase>& info) { return std::string(info.param.name); });

TEST_F(HotplugHandlerTest, AnUnknownIdentifierIsLoggedAndTheDeviceRemovedByValue)
{
    addCamera();
    TestDevice& device = createDevice();
    // The identifier matches no entry, so the device can only be found by its pointer. That is
    // enough to empty the handler and end its thread.
    HotplugHandler_libusbx::instance().Unregister("VID0000_PID0000_none", &device);
    EXPECT_EQ(
        producerLinesWith("Unregister: Device VID0000_PID0000_none: Could not find this device in the list of hot-plug "
                          "handlers('identifier to device' container)."),
        1u);
    EXPECT_EQ(HotplugHandler_libusbx::instance().GetRegisteredDeviceCount(), 0u);
    EXPECT_FALSE(HotplugHandler_libusbx::instance().IsThreadRunning());
    // The destructor's own Unregister then only logs the miss.
    m_pDevice.reset();
    // The count is cumulative: one line from the explicit call above and one from the destructor.
    EXPECT_EQ(producerLinesWith("Could not find this device in the list of hot-plug handlers"), 2u);
}

TEST_F(HotplugHandlerTest, UnregisteringTheLastDeviceWhileCallbacksFireEndsTheThread)
{
    addCamera();
    for (int round = 0; round < 5; ++round) {
        createDevice();
        std::atomic<bool> stop{false};
        // Arrivals and removals of other devices keep the callback and the thread busy meanwhile.
        std::thread plugger([&] {
            while (!stop) {
                const size_t index = fakeusb::addDevice(u3vCamera());
                fakeusb::unplugDevice(index);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // At about 1 ms a turn, this leaves time for a number of arrivals and removals before the
        // device goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The plugger is still running here. Stopping it first would take away the overlap of
        // unregistering and callbacks that the test is about.
        m_pDevice.reset();
        stop = true;
        // Joined within the round, as the thread uses the round's stop flag by reference.
        plugger.join();
        EXPECT_FALSE(HotplugHandler_libusbx::instance().IsThreadRunning());
        EXPECT_EQ(fakeusb::hotplugRegistrations(), 0);
    }
}

} // namespace
