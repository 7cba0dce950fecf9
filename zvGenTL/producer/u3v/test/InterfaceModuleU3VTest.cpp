/*
 * Tests how USB buses become U3V interfaces and how the cameras on one bus become device modules.
 * Tests put hubs and cameras with made-up descriptors on a fake libusb, run an update, change the
 * bus and update again. They then compare the lists, the return value that tells whether a list
 * changed, the registers and the producer's log, where skipped devices are explained. The
 * interface fixture builds on the enumerator fixture and adds an attached adapter and an opened
 * interface for bus 1.
 */
#include "u3vCamera.h"
#include "u3vTestSupport.h"

#include "praxen/DeviceModule.h"
#include "praxen/DevicePort.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"
#include "u3v/DeviceModuleU3V.h"
#include "u3v/InterfaceEnumeratorU3V.h"
#include "u3v/InterfaceModuleU3V_libusbx.h"
#include "u3v/ardex3Images.h"
#include "u3v/ownCameras.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/Exceptions.h"

using namespace u3vtest;

namespace {

constexpr uint32_t kAnyUSBID = 0xFFFFFFFF;

// A USB3 Vision device information descriptor: GenCP 1.1, USB3 Vision 1.0, string indices 5 to 12.
std::vector<uint8_t> u3vDeviceInformation()
{
    // The first byte is the descriptor's own length and has to stay equal to the 20 entries. Of
    // the string indices, busCamera gives a text only to 5, the GUID.
    return {20, 0x24, 0x01, 1, 0, 1, 0, 0, 0, 1, 0, 5, 6, 7, 8, 9, 10, 11, 12, 0x0F};
}

// A camera on bus, with a serial and a GUID; its IAD's function text when given (then without U3V interface class).
fakeusb::Device busCamera(uint8_t bus, const std::string& serial, const std::string& guid,
                          const char* function = nullptr)
{
    fakeusb::Device device = u3vCamera();
    device.bus = bus;
    device.ports = {1};
    // Keyed by string index and replacing whatever strings u3vCamera() came with, so indices 6 to
    // 12 of the device information lead to no text.
    device.strings = {{1, "Maker"}, {2, "Camera"}, {3, serial}, {5, guid}};
    if (serial.empty()) {
        device.iSerialNumber = 0;
    }
    device.configurations[0].interfaces[0].altSettings[0].extra = u3vDeviceInformation();
    // Any text, even an empty one, takes the U3V class away from the interfaces, which leaves the
    // function text as the only mark of a USB3 Vision device. Null keeps the class and adds no
    // IAD.
    if (function != nullptr) {
        for (fakeusb::Interface& interface : device.configurations[0].interfaces) {
            interface.altSettings[0].interfaceClass = 0xFF;
        }
        // The last byte is the index of the function string, 4, which the next line fills.
        device.configurations[0].extra = {8, 0x0B, 0, 3, 0xEF, 0x05, 0x00, 4};
        device.strings[4] = function;
    }
    return device;
}

fakeusb::Device busHub(uint8_t bus)
{
    fakeusb::Device device;
    device.vendorID = 0x1D6B;
    device.productID = 0x0003;
    // Class 9 is USB's hub class. Such a device makes its bus known without putting a camera on
    // it.
    device.deviceClass = 9;
    device.bus = bus;
    return device;
}

class InterfaceEnumeratorU3VTest : public FakeUSBTest
{
protected:
    void SetUp() override
    {
        FakeUSBTest::SetUp();
        m_pPreviousLog = zv::setProducerLogWriterOverride(&m_producerLog);
        zv::setFirstLibUSBSearchPathForTesting(kFakeUSB);
    }

    void TearDown() override
    {
        // Destroyed while the capturing log is still installed, so whatever it logs on its way out
        // goes to a writer that exists.
        m_pEnumerator.reset();
        zv::setProducerLogWriterOverride(m_pPreviousLog);
        FakeUSBTest::TearDown();
    }

    // Replaces the enumerator of an earlier call, so a reference returned before is no longer
    // valid. The sysfs root and the library candidates must be set before SetUp(), which is where
    // libusb gets loaded.
    InterfaceEnumeratorU3V& setUpEnumerator(const std::vector<std::string>& candidates = {kFakeUSB},
                                            const zv::IgnoreTable& table = {})
    {
        m_pEnumerator = std::make_unique<InterfaceEnumeratorU3V>();
        m_pEnumerator->SetSysfsRootForTesting("/nonexistent");
        m_pEnumerator->SetLibUSBCandidatesForTesting(candidates);
        m_pEnumerator->SetUp(m_registers, table);
        return *m_pEnumerator;
    }

    // Keeps the order of the list, which the tests compare as well.
    std::vector<std::string> interfaceIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& pInterface : m_pEnumerator->GetInterfaces()) {
            ids.push_back(pInterface->GetInterfaceID());
        }
        return ids;
    }

    size_t producerLinesWith(const std::string& part) const
    {
        const std::vector<std::string> messages = m_producerLog.messages();
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find(part) != std::string::npos;
        }));
    }

    SystemRegisters m_registers;
    std::unique_ptr<InterfaceEnumeratorU3V> m_pEnumerator;
    CCapturingLogger m_producerLog;
    ILogMsgWriter* m_pPreviousLog = nullptr;
};

TEST_F(InterfaceEnumeratorU3VTest, NamesTheTechnologyAndItsSystemRegisters)
{
    InterfaceEnumeratorU3V& enumerator = setUpEnumerator({kFakeUSB}, {{"U3V", "I"}});
    EXPECT_EQ(enumerator.GetTLType(), "U3V");
    EXPECT_EQ(enumerator.GetDescription(), "the USB3 Vision 1.0.1 protocol");
    EXPECT_EQ(m_registers.Read32(0x20002FC), 1u);
    EXPECT_EQ(m_registers.Read32(0x2000300), 1u);
    EXPECT_EQ(m_registers.Read32(0x200030C), 1u);
    EXPECT_EQ(m_registers.Read32(0x2000310), 0u);
    // The enable registers lie 4 bytes apart, one for each technology. U3V has number 8, the value
    // the interface tests read from kInterfaceType, and so its register is 32 bytes behind the
    // first.
    EXPECT_EQ(m_registers.Read32(systemRegisters::kInterfaceTechnologyToIgnoreEnable + 4 * 8), 1u);
    // Only bit 2 is looked at; the other bits may have any value.
    EXPECT_NE(m_registers.Read32(0x80000004) & (1u << 2), 0u);
}

TEST_F(InterfaceEnumeratorU3VTest, OneInterfacePerBusAndVanishedOnesGo)
{
    fakeusb::addDevice(busHub(0x14));
    fakeusb::addDevice(busHub(0x02));
    InterfaceEnumeratorU3V& enumerator = setUpEnumerator();
    // An "I" in the table does not take the interface off the list; it only sets its update
    // behaviour to ignore. An interface without an entry counts as not configured, and "U" below
    // forces enumeration.
    EXPECT_TRUE(enumerator.UpdateInterfaceList({{"usb@02000000", "I"}}));
    // The bus number forms the top byte of the location: bus 0x14 gives usb@14000000. The list
    // follows the order in which the hubs were added, not their numbers.
    EXPECT_EQ(interfaceIDs(), (std::vector<std::string>{"usb@14000000", "usb@02000000"}));
    EXPECT_EQ(enumerator.GetInterfaces()[0]->GetDeviceUpdateListBehaviour(), static_cast<uint32_t>(dulbNotConfigured));
    EXPECT_EQ(enumerator.GetInterfaces()[1]->GetDeviceUpdateListBehaviour(), static_cast<uint32_t>(dulbForceIgnore));
    EXPECT_EQ(enumerator.GetInterfaces()[0]->GetInfoString(INTERFACE_INFO_TLTYPE), "U3V");
    EXPECT_EQ(producerLinesWith("UpdateInterfaceList: Scanning for U3V interfaces..."), 1u);
    // The same buses are present, so nothing counts as changed, although the table is now empty.
    EXPECT_FALSE(enumerator.UpdateInterfaceList({}));
    // Index 1 is the hub of bus 0x02, the second one added.
    fakeusb::unplugDevice(1);
    fakeusb::addDevice(busHub(0x03));
    EXPECT_TRUE(enumerator.UpdateInterfaceList({{"usb@03000000", "U"}}));
    // The surviving interface keeps its place and the new one goes to the end.
    EXPECT_EQ(interfaceIDs(), (std::vector<std::string>{"usb@14000000", "usb@03000000"}));
    EXPECT_EQ(enumerator.GetInterfaces()[1]->GetDeviceUpdateListBehaviour(), static_cast<uint32_t>(dulbForceEnumerate));
}

TEST_F(InterfaceEnumeratorU3VTest, WithoutLibusbTheFailureIsLoggedOnceAndNoInterfacesAppear)
{
    fakeusb::addDevice(busHub(0x14));
    InterfaceEnumeratorU3V& enumerator = setUpEnumerator({"/nonexistent/libusb-1.0.so"});
    // SetUp() has already failed and logged the reason. Neither update adds another line, which is
    // why the counts below stay at 1.
    EXPECT_FALSE(enumerator.UpdateInterfaceList({}));
    EXPECT_FALSE(enumerator.UpdateInterfaceList({}));
    EXPECT_TRUE(enumerator.GetInterfaces().empty());
    EXPECT_EQ(producerLinesWith("SetUp: Failed to connect to libusb API(Reason: "), 1u);
    EXPECT_EQ(producerLinesWith("USB3 Vision devices will not be available."), 1u);
}

// The interface of bus 1 on the fake, opened, with the adapter attached.
class InterfaceModuleU3VTest : public InterfaceEnumeratorU3VTest
{
protected:
    void SetUp() override
    {
        InterfaceEnumeratorU3VTest::SetUp();
        writeDebugFlags(R"(<DebugWriterList><DebugWriter name="USB3VisionDevice" flags="111111" )"
                        R"(outputmask="010"/></DebugWriterList>)");
        attachAdapter();
        zv::USBHostControllerRecord controller;
        controller.name = controller.displayName = "usb";
        controller.identifier = "usb@01000000";
        controller.providerClass = "not found";
        // Bus 1 in the top byte, in agreement with the identifier. Cameras on other buses do not
        // belong to this interface.
        controller.locationID = 0x01000000;
        m_pInterface = std::make_unique<InterfaceModuleU3V_libusbx>(controller);
        // In milliseconds; the boot loader test takes it as the least time an update with an
        // upload lasts.
        m_pInterface->SetBootLoaderPauseForTesting(20);
        // Needed for every update: a closed interface refuses with an exception.
        m_pInterface->Open();
    }

    void TearDown() override
    {
        // The interface must go before the base class restores the log and takes down the fake.
        m_pInterface.reset();
        InterfaceEnumeratorU3VTest::TearDown();
    }

    // Adds " lost" to the ID of a lost device, so that one comparison covers presence, order and
    // mark.
    std::vector<std::string> deviceIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& pDevice : m_pInterface->GetDevices()) {
            ids.push_back(pDevice->GetDeviceID() + (pDevice->IsLost() ? " lost" : ""));
        }
        return ids;
    }

    std::unique_ptr<InterfaceModuleU3V_libusbx> m_pInterface;
};

struct DeviceListCase
{
    const char* name;
    // Null for a camera with the U3V interface class, otherwise the function text of its IAD; see
    // busCamera.
    const char* function;
    std::string serial;
    size_t devices;
    // A part of the expected producer line; an empty text means that the log is not checked.
    const char* line;
};

class InterfaceModuleU3VDeviceList : public InterfaceModuleU3VTest, public ::testing::WithParamInterface<DeviceListCase>
{
};

TEST_P(InterfaceModuleU3VDeviceList, KeepsUSB3VisionDevicesWithSerialOnly)
{
    fakeusb::addDevice(busCamera(1, GetParam().serial, "guid-list", GetParam().function));
    // Present in every case and never to be counted, being on bus 2.
    fakeusb::addDevice(busCamera(2, "OtherBus", "guid-other"));
    // The list starts empty, so it changes exactly when the camera is accepted.
    EXPECT_EQ(m_pInterface->UpdateDeviceList(0), GetParam().devices != 0);
    EXPECT_EQ(m_pInterface->GetDevices().size(), GetParam().devices);
    if (GetParam().line[0] != '\0') {
        EXPECT_EQ(producerLinesWith(GetParam().line), 1u);
    }
}

// The function text is compared exactly: a single blank at its end is enough for the device to be
// skipped. Without a serial the device ID ends at the underscore, as the last case's line shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceModuleU3VDeviceList,
    ::testing::Values(
        DeviceListCase{"U3VInterfaceClass", nullptr, "A1", 1, "UpdateDeviceList: Interface usb@01000000 got "},
        DeviceListCase{"IADFunctionExact", "USB3 Vision Device", "A1", 1, ""},
        DeviceListCase{"IADFunctionWithBlank", "USB3 Vision Device ", "A1", 0,
                       "does not specify a 'USB3 Vision Device' iFunction string descriptor, but 'USB3 Vision Device "
                       "'. Skipped."},
        DeviceListCase{"EmptyFunctionText", "", "A1", 0, ""},
        DeviceListCase{"NoSerial", nullptr, "", 0, "Could not read serial number from device 'VID2BAD_PID0042_'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterfaceModuleU3VTest, ADeviceWithoutIADIsSkippedWithItsLine)
{
    // Any function text would do here: it removes the U3V interface class, so that clearing the
    // configuration's extra bytes leaves no mark of USB3 Vision at all.
    fakeusb::Device device = busCamera(1, "N1", "guid-noiad", "x");
    device.configurations[0].extra.clear();
    fakeusb::addDevice(device);
    EXPECT_FALSE(m_pInterface->UpdateDeviceList(0));
    EXPECT_EQ(producerLinesWith("Device 'VID2BAD_PID0042_N1' does NOT specify an IAD and therefore cannot be a U3V "
                                "compliant device. Skipped."),
              1u);
}

TEST_F(InterfaceModuleU3VTest, AClosedInterfaceRefusesTheUpdate)
{
    m_pInterface->Close();
    // Starts with a value other than the expected one, so the test also fails if nothing is
    // thrown.
    int32_t code = 0;
    try {
        m_pInterface->UpdateDeviceList(0);
    } catch (const zv::Ezv& e) {
        code = e.getErrorCode();
    }
    EXPECT_EQ(code, GC_ERR_INVALID_PARAMETER);
}

TEST_F(InterfaceModuleU3VTest, AFoundAgainDeviceKeepsItsModuleAndLosesItsLostMark)
{
    const size_t index = fakeusb::addDevice(busCamera(1, "K1", "guid-again"));
    ASSERT_TRUE(m_pInterface->UpdateDeviceList(0));
    DeviceModule* pDevice = m_pInterface->GetDevices().at(0).get();
    // Marked by hand, as if an earlier update had missed the device. Finding it again must clear
    // the mark on the same module, since pointers to it may be in use.
    pDevice->SetLost(true);
    fakeusb::device(index).strings[3] = "K1";
    // Clearing a lost mark does not count as a change of the list.
    EXPECT_FALSE(m_pInterface->UpdateDeviceList(0));
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    EXPECT_EQ(m_pInterface->GetDevices()[0].get(), pDevice);
    EXPECT_FALSE(pDevice->IsLost());
    EXPECT_EQ(m_pInterface->GetAccessibleDeviceCount(), 1u);
}

TEST_F(InterfaceModuleU3VTest, WithoutAutoDeleteAnOpenVanishedDeviceStaysMarkedLostAClosedOneGoes)
{
    const size_t open = fakeusb::addDevice(busCamera(1, "O1", "guid-open"));
    // Only the camera that is going to be opened gets bootstrap registers; the other is merely
    // listed.
    writeBootstrapRegisters(open);
    const size_t closed = fakeusb::addDevice(busCamera(1, "C1", "guid-closed"));
    ASSERT_TRUE(m_pInterface->UpdateDeviceList(0));
    ASSERT_EQ(m_pInterface->GetDevices().size(), 2u);
    DeviceModule* pOpen = m_pInterface->FindDevice("VID2BAD_PID0042_O1");
    ASSERT_NE(pOpen, nullptr);
    ASSERT_EQ(pOpen->Open(DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Open() was called on the module directly, so the test makes the entry among the open devices
    // itself and takes it out again at the end.
    zv::producerRegistries().openDevices.insert(pOpen);
    uint32_t off = 0;
    size_t size = sizeof(off);
    m_pInterface->Write(interfaceRegisters::kAutoDeleteLostDevicesEnable, &off, &size);
    fakeusb::unplugDevice(open);
    fakeusb::unplugDevice(closed);
    // True because the closed device has left the list. The open one stays, so the pointer to it
    // remains valid, but it no longer counts as accessible.
    EXPECT_TRUE(m_pInterface->UpdateDeviceList(0));
    EXPECT_EQ(deviceIDs(), (std::vector<std::string>{"VID2BAD_PID0042_O1 lost"}));
    EXPECT_EQ(m_pInterface->GetAccessibleDeviceCount(), 0u);
    zv::producerRegistries().openDevices.erase(pOpen);
}

TEST_F(InterfaceModuleU3VTest, TheSelectedDeviceShowsItsVersionsAndGUID)
{
    fakeusb::addDevice(busCamera(1, "V1", "guid-versions"));
    ASSERT_TRUE(m_pInterface->UpdateDeviceList(0));
    const auto read32 = [this](uint64_t address) {
        uint32_t value = 0;
        size_t size = sizeof(value);
        m_pInterface->Read(address, &value, &size);
        return value;
    };
    EXPECT_EQ(read32(interfaceRegisters::kDeviceType), 8u);
    // These four values agree with the versions in u3vDeviceInformation(), GenCP 1.1 and USB3
    // Vision 1.0.
    EXPECT_EQ(read32(0x2000368), 1u);
    EXPECT_EQ(read32(0x200036C), 1u);
    EXPECT_EQ(read32(0x2000370), 1u);
    EXPECT_EQ(read32(0x2000374), 0u);
    EXPECT_EQ(read32(0x2000348), 1u);
    // One byte longer than what is read, so that the text is terminated even if the register fills
    // all 16 bytes.
    char guid[17] = {};
    size_t size = 16;
    m_pInterface->Read(0x2000338, guid, &size);
    EXPECT_STREQ(guid, "guid-versions");
    EXPECT_EQ(read32(interfaceRegisters::kInterfaceType), 8u);
}

TEST_F(InterfaceModuleU3VTest, GUIDsKeepTheirIndexForTheProcess)
{
    // The table of GUIDs lives as long as the process and may hold entries of earlier tests. The
    // test therefore relies only on the distance between two new GUIDs, not on a fixed index.
    const uint64_t first = InterfaceModuleU3V::DeviceIndexOfGUID("guid-index-first");
    EXPECT_EQ(InterfaceModuleU3V::DeviceIndexOfGUID("guid-index-second"), first + 1);
    EXPECT_EQ(InterfaceModuleU3V::DeviceIndexOfGUID("guid-index-first"), first);
    // A device coming back under its GUID gets its index (and so its log writer's name) again.
    const size_t index = fakeusb::addDevice(busCamera(1, "G1", "guid-index-first"));
    ASSERT_TRUE(m_pInterface->UpdateDeviceList(0));
    const std::string writer = m_pInterface->GetDevices().at(0)->GetInfoString(kDeviceInfoLogWriterName);
    EXPECT_NE(writer.find(std::to_string(first)), std::string::npos);
    fakeusb::unplugDevice(index);
    EXPECT_TRUE(m_pInterface->UpdateDeviceList(0));
    // The closed device is really gone here, so the module found after plugging in again is a new
    // one. Only the GUID can have given it the old writer name.
    EXPECT_TRUE(m_pInterface->GetDevices().empty());
    fakeusb::addDevice(busCamera(1, "G1", "guid-index-first"));
    ASSERT_TRUE(m_pInterface->UpdateDeviceList(0));
    EXPECT_EQ(m_pInterface->GetDevices().at(0)->GetInfoString(kDeviceInfoLogWriterName), writer);
}

TEST_F(InterfaceModuleU3VTest, AnUploadToABootLoaderPausesAndRescans)
{
    std::vector<uint8_t> image = {'C', 'Y', 0x1C, 0xB0, 1, 0, 0, 0, 0, 0, 0, 0x40,
                                  9,   8,   7,    6,    0, 0, 0, 0, 0, 0, 0, 0x40};
    // The bytes 9, 8, 7, 6 of the image read as one little-endian word. The loop appends it in the
    // same byte order, lowest byte first: 9, 8, 7, 6.
    const uint32_t checksum = 0x06070809;
    for (int i = 0; i < 4; ++i) {
        image.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
    }
    // The images are set for the whole process, so they are cleared at the end lest later tests
    // upload them.
    ardex3::SetImagesForTesting(ardex3::FirmwareImage{image, "U3VBootProgrammer-0.54.3650.2"}, {});
    fakeusb::Device loader;
    loader.vendorID = ownCameras::kFirstUSBVendorID;
    loader.productID = ownCameras::kArdex3BootLoaderProductID;
    loader.deviceClass = 0xFF;
    loader.isBootLoader = true;
    loader.configurations.push_back(fakeusb::Configuration{1, {fakeusb::Interface{{fakeusb::AltSetting{}}}}, {}});
    const size_t index = fakeusb::addDevice(loader);
    const auto start = std::chrono::steady_clock::now();
    // The upload adds no camera to the list, so the update reports no change even though it did
    // work on the device.
    EXPECT_FALSE(m_pInterface->UpdateDeviceList(0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_TRUE(fakeusb::bootLoaderStart(index));
    ardex3::SetImagesForTesting({}, {});
}

} // namespace
