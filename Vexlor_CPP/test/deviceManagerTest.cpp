// The device manager and its devices, on the simulated cameras (VD000001, VD000002) and the test device (VT000001).
#include "vexlorTestEnvironment.h"

#include "cCallLog.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace vexlortest {
namespace {

// Compares the C++ device manager and its devices with the device list of the C interface below
// them. The helpers fetch handles of a device's entry and its properties through that interface,
// so a test can change or remove a property and then see how the C++ objects deal with it. Tests
// that touch the list before asking for a C++ object call init first. Where the binding of a
// device's properties is at stake, the change comes before testDevice hands out the device.
class DeviceManagerTest : public VexlorTest
{
protected:
    // The entry of the device list named serial; it holds the device's public properties.
    static HOBJ deviceEntry(const char* serial)
    {
        int32_t hDev = -1;
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one. After a failed search the caller gets the handle made from
        // -1.
        EXPECT_EQ(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, serial, 0, '*'), 0) << serial;
        return static_cast<HOBJ>(hDev);
    }
    static HOBJ entryOfDevice(HOBJ hDev, const char* name)
    {
        return zv::CComponentAccessor(hDev).findComponent(name, 0, 0);
    }
};

TEST_F(DeviceManagerTest, CopiesShareTheDeviceManagerAndTheLastOneClosesIt)
{
    // The scopes set the order: the copy goes first and the C interface still answers, then first
    // goes as the last owner and the same call reports DMR_NOT_INITIALIZED.
    uint32_t count = 0;
    {
        va::DeviceManager first;
        {
            const va::DeviceManager copy = first;
            EXPECT_GE(copy.deviceCount(), 3u);
        }
        EXPECT_EQ(DMR_GetDeviceCount(&count), 0);
        // Repeated access gives the same pointer, not a new device object each time.
        EXPECT_EQ(first[0], first[0]);
    }
    EXPECT_EQ(DMR_GetDeviceCount(&count), DMR_NOT_INITIALIZED);
}

TEST_F(DeviceManagerTest, FindsADeviceBySerialAndNoneForAnUnknownOne)
{
    va::Device* pDev = manager().getDevice(va::dmdsmSerial, kSecondCameraSerial, 0, '*');
    ASSERT_NE(pDev, nullptr);
    EXPECT_EQ(pDev->serial.read(), kSecondCameraSerial);
    // Matches are counted from 0, so index 1 of the pattern is the second camera, and it is the
    // same object the full serial gave. A search with too few matches returns null instead of
    // raising.
    EXPECT_EQ(manager().getDevice(va::dmdsmSerial, "VD0000*", 1), pDev);
    EXPECT_EQ(manager().getDevice(va::dmdsmSerial, "XX000001"), nullptr);
    EXPECT_EQ(manager().getDevice(va::dmdsmProduct, "VirtualDevice", 2), nullptr);
}

TEST_F(DeviceManagerTest, UnmovedCounterLeavesTheVectorWithoutAskingTheDeviceManager)
{
    // The first call takes over the present list; only after it is there nothing new. The
    // recording starts in between, so it holds the calls of the second one alone.
    EXPECT_TRUE(manager().updateInfoVector());
    const CCallRecording recording;
    EXPECT_FALSE(manager().updateInfoVector());
    EXPECT_TRUE(recording.callsOf("DMR_GetDeviceCount").empty());
}

TEST_F(DeviceManagerTest, IndexOutOfRangeRaises)
{
    const unsigned int count = manager().deviceCount();
    // count - 1 is the last valid index. An index beyond it raises, whereas a valid place without
    // a device gives null, as the test below shows.
    EXPECT_NE(manager()[count - 1], nullptr);
    EXPECT_THROW(manager()[count], std::out_of_range);
}

// A device the search answers for no index (its serial matches no pattern) made the devices behind it land at
// lower positions, and a later synchronisation fetched one of them twice.
TEST_F(DeviceManagerTest, EveryDeviceKeepsThePlaceOfItsEntry)
{
    init();
    const HOBJ hSerial = entryOfDevice(deviceEntry(kSecondCameraSerial), "Serial");
    tc::writeString(hSerial, "");
    va::DeviceManager& devices = manager();
    ASSERT_EQ(devices.deviceCount(), 3u);
    ASSERT_NE(devices[0], nullptr);
    EXPECT_EQ(devices[0]->serial.read(), kCameraSerial);
    // The count stays 3. The test device does not move up into place 1; places 1 and 2 are both
    // null until the serial is back.
    EXPECT_EQ(devices[1], nullptr);
    EXPECT_EQ(devices[2], nullptr);
    tc::writeString(hSerial, kSecondCameraSerial);
    // The C list is updated first, so that updateInfoVector finds a change and returns true.
    ASSERT_EQ(DMR_UpdateDeviceList(0, 0), 0);
    EXPECT_TRUE(devices.updateInfoVector());
    // A set drops duplicates, so a device fetched twice would leave fewer than three serials.
    std::set<std::string> serials;
    for (unsigned int i = 0; i < devices.deviceCount(); ++i) {
        ASSERT_NE(devices[i], nullptr) << i;
        serials.insert(devices[i]->serial.read());
    }
    EXPECT_EQ(serials, (std::set<std::string>{kCameraSerial, kSecondCameraSerial, kTestDeviceSerial}));
    EXPECT_EQ(devices[1]->serial.read(), kSecondCameraSerial);
    EXPECT_EQ(devices[2]->serial.read(), kTestDeviceSerial);
}

TEST_F(DeviceManagerTest, AbsentFeaturesStayUnboundAndTheModelNameFallsBackToTheProduct)
{
    init();
    const HOBJ hDev = deviceEntry(kTestDeviceSerial);
    // With its own feature gone, the model name is bound to "Product", and name() tells which
    // property was taken.
    removeComponent(entryOfDevice(hDev, "DeviceModelName"));
    va::Device& dev = testDevice();
    EXPECT_EQ(dev.deviceModelName.name(), "Product");
    EXPECT_EQ(dev.deviceModelName.read(), "VexlorTestDevice");
    EXPECT_EQ(dev.deviceFamilyName.name(), "DeviceFamilyName");
    EXPECT_EQ(dev.family.read(), "F3");
    // A feature the device lacks leaves its member invalid; building the device does not raise.
    EXPECT_FALSE(dev.manufacturer.isValid());
    EXPECT_FALSE(dev.desiredAccess.isValid());
    EXPECT_TRUE(dev.serial.isValid());
    EXPECT_EQ(dev.deviceID.read(), 7);
}

TEST_F(DeviceManagerTest, UserDataIsBoundWhereTheDeviceHasIt)
{
    va::Device& dev = testDevice();
    EXPECT_TRUE(dev.userData.isAvailable());
    EXPECT_TRUE(dev.userData.reconnectBehaviour.isValid());
    EXPECT_TRUE(dev.userData.memoryAvailable_bytes.isValid());
    EXPECT_TRUE(dev.userData.memoryConsumed_bytes.isValid());
    const va::Device& cameraDevice = camera();
    // The members exist on a device without user data too, but unbound, so isAvailable or isValid
    // has to be asked before they are read.
    EXPECT_FALSE(cameraDevice.userData.isAvailable());
    EXPECT_FALSE(cameraDevice.userData.reconnectBehaviour.isValid());
}

TEST_F(DeviceManagerTest, InterfaceLayoutCheck)
{
    const va::Device& dev = camera();
    EXPECT_NO_THROW(dev.validateInterfaceLayout(va::dilDeviceSpecific));
    const auto e = raised<va::EDeviceManager>([&] { dev.validateInterfaceLayout(va::dilGenICam); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
    EXPECT_EQ(e->getErrorString(), "The current interface layout does not support the current operation or object "
                                   "instantiation. Refer to the API documentation for details about different "
                                   "interface layouts");
    // Only a positive line number is asked for, so the raising code may move within its source.
    EXPECT_GT(originLine(e->getErrorOrigin(), "validateInterfaceLayout"), 0) << e->getErrorOrigin();
}

TEST_F(DeviceManagerTest, DeviceWithoutALayoutAcceptsEveryLayout)
{
    init();
    // Without this property there is no layout to compare with, so even the GenICam layout passes,
    // which the camera in the test above refuses.
    removeComponent(entryOfDevice(deviceEntry(kTestDeviceSerial), "InterfaceLayout"));
    EXPECT_NO_THROW(testDevice().validateInterfaceLayout(va::dilGenICam));
}

TEST_F(DeviceManagerTest, OpeningADeviceOpenedByTheCInterfaceKeepsItsDriverHandle)
{
    init();
    const HOBJ hDev = deviceEntry(kCameraSerial);
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(static_cast<int32_t>(hDev), &hDrv), 0);
    va::Device& dev = camera();
    EXPECT_TRUE(dev.isOpen());
    // Opening again is allowed on an open device and keeps the handle the C call returned.
    dev.open();
    EXPECT_EQ(dev.hDrv(), hDrv);
}

} // namespace
} // namespace vexlortest
