/*
 * Runs the USB device scan, the host controller list and the library search against fake builds of
 * libusb. A test describes devices to the fake, calls the function and compares the records, and
 * in places also the fake's log of calls and its counters. The fixtures build on each other: the
 * scan fixture selects the complete fake library, which a test can replace before its first scan,
 * and the host controller fixture adds a sysfs tree in a temporary directory.
 */
#include "u3v/osAbstractionUSB.h"

#include "u3vTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using u3vtest::FakeUSBTest;
using u3vtest::kFakeUSB;
using u3vtest::kFakeUSBLegacy;
using u3vtest::kFakeUSBNoPortNumbers;
using u3vtest::kFakeUSBNoSetConfiguration;

// As a filter it accepts every vendor or product. USB ids have 16 bits, so no device can have this
// value itself.
constexpr uint32_t kAny = 0xFFFFFFFF;
constexpr uint8_t kHubClass = 0x09;

// Eight bytes: length, type 0x0B, first interface 0, three interfaces, class 0xEF, subclass 0x05,
// protocol 0 and the index of the function string. The index comes last, so a descriptor one byte
// shorter has none.
std::vector<uint8_t> interfaceAssociation(uint8_t iFunction)
{
    return {8, 0x0B, 0, 3, 0xEF, 0x05, 0x00, iFunction};
}

// A USB3 Vision device information descriptor whose eight string indices count up from firstIndex.
std::vector<uint8_t> deviceInformation(uint32_t genCPVersion, uint32_t u3vVersion, uint8_t firstIndex)
{
    // The length of 20 is 3 bytes of header, two versions of 4 bytes, 8 string indices and one
    // closing byte. It has to change with anything added here.
    std::vector<uint8_t> bytes = {20, 0x24, 0x01};
    for (const uint32_t version : {genCPVersion, u3vVersion}) {
        // Least significant byte first: 0x00010001 becomes 01 00 01 00.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(version >> shift));
        }
    }
    for (uint8_t i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<uint8_t>(firstIndex + i));
    }
    bytes.push_back(0x0F);
    return bytes;
}

// Empty ports make it the root hub of its bus. The host controller tests look for bcdDevice as the
// controller's revision.
fakeusb::Device hub(uint8_t bus, std::vector<uint8_t> ports, uint16_t bcdDevice = 0x0200)
{
    fakeusb::Device device;
    device.vendorID = 0x1D6B;
    device.productID = 0x0003;
    device.deviceClass = kHubClass;
    device.deviceSubClass = 0;
    device.deviceProtocol = 3;
    device.bcdDevice = bcdDevice;
    device.bus = bus;
    device.ports = std::move(ports);
    return device;
}

// A USB3 Vision camera: manufacturer, product and serial strings 1 to 3, its interface association (function string
// 4) and a control interface whose setting carries the device information with strings 5 to 12.
fakeusb::Device camera(uint8_t bus, std::vector<uint8_t> ports, uint16_t vendorID = 0x1AB2, uint16_t productID = 0x0001)
{
    fakeusb::Device device;
    device.vendorID = vendorID;
    device.productID = productID;
    device.iManufacturer = 1;
    device.iProduct = 2;
    device.iSerialNumber = 3;
    device.bus = bus;
    device.ports = std::move(ports);
    // The position decides the string index: texts[0] is string 1 and texts[11] is string 12.
    // Tests compare these texts by key, so the order must stay.
    const char* const texts[] = {"Maker",   "Camera", "USB0042", "USB3 Vision Device",
                                 "GUID-42", "Vendor", "Model",   "Family",
                                 "1.2.3",   "Info",   "SN42",    "Left"};
    for (uint8_t i = 0; i < 12; ++i) {
        device.strings[static_cast<uint8_t>(i + 1)] = texts[i];
    }
    fakeusb::Configuration configuration;
    configuration.extra = interfaceAssociation(4);
    fakeusb::AltSetting control;
    // The scan reports the two versions as decimal text: 0x00010001 as 65537 and 0x00010000 as
    // 65536.
    control.extra = deviceInformation(0x00010001, 0x00010000, 5);
    configuration.interfaces.push_back(fakeusb::Interface{{control}});
    device.configurations.push_back(configuration);
    return device;
}

// The bus is the top byte of the location, in two hexadecimal digits: bus 1 gives usb@01000000 and
// bus 0x14 gives usb@14000000.
std::string interfaceOfBus(uint8_t bus)
{
    char text[32];
    snprintf(text, sizeof(text), "usb@%02x000000", bus);
    return text;
}

class USBScanTest : public FakeUSBTest
{
protected:
    void SetUp() override
    {
        FakeUSBTest::SetUp();
        zv::setFirstLibUSBSearchPathForTesting(kFakeUSB);
    }

    // Adds the root hub and every hub on the way to ports, then the camera.
    size_t addCameraBehindHubs(uint8_t bus, const std::vector<uint8_t>& ports)
    {
        // Each proper prefix of ports becomes a hub. For {2, 3} these are the root hub {} and the
        // hub {2}; the camera at {2, 3} is then the third device. The library variant without port
        // numbers needs this complete chain of parents.
        for (size_t depth = 0; depth < ports.size(); ++depth) {
            fakeusb::addDevice(hub(bus, std::vector<uint8_t>(ports.begin(), ports.begin() + depth)));
        }
        return fakeusb::addDevice(camera(bus, ports));
    }

    // Starts with two stale records, so a scan that appends to the vector or leaves old entries in
    // it fails the caller's checks.
    std::vector<zv::USBDeviceRecord> scan(uint8_t bus, uint32_t vendorID = kAny, uint32_t productID = kAny)
    {
        std::vector<zv::USBDeviceRecord> records(2);
        const size_t count = zv::getUSBDevices(interfaceOfBus(bus), records, vendorID, productID);
        EXPECT_EQ(count, records.size());
        return records;
    }
};

struct LocationCase
{
    const char* name;
    // A pointer, so that the string is read only when the test runs and need not be constructed
    // yet while the list of cases is built.
    const std::string* variant;
    uint8_t bus;
    std::vector<uint8_t> ports;
    const char* location;
};

class USBDeviceLocation : public USBScanTest, public ::testing::WithParamInterface<LocationCase>
{
};

TEST_P(USBDeviceLocation, FollowsPortsFromRootAndSkipsHubs)
{
    zv::setFirstLibUSBSearchPathForTesting(*GetParam().variant);
    addCameraBehindHubs(GetParam().bus, GetParam().ports);
    const std::vector<zv::USBDeviceRecord> records = scan(GetParam().bus);
    // One record although the bus also has hubs: the hubs on the way are not listed.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].location, GetParam().location);
}

// A location is the bus in two hexadecimal digits and then one digit per port, filled with zeros
// to eight: bus 1 with ports 2 and 3 gives 01, 23 and 0000. Ports 10 and 15 become a and f. Seven
// ports need nine characters, and none may be cut off. Without any port function only the bus
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceLocation,
    ::testing::Values(LocationCase{"PortNumbers", &kFakeUSB, 1, {2, 3}, "01230000"},
                      LocationCase{"ParentChain", &kFakeUSBNoPortNumbers, 1, {2, 3}, "01230000"},
                      LocationCase{"SevenTiers", &kFakeUSB, 1, {1, 2, 3, 4, 5, 6, 7}, "011234567"},
                      LocationCase{
                          "SevenTiersByParents", &kFakeUSBNoPortNumbers, 1, {1, 2, 3, 4, 5, 6, 7}, "011234567"},
                      LocationCase{"HexadecimalPorts", &kFakeUSB, 3, {10, 15}, "03af0000"},
                      // The bus takes the two digits of a locationID's top byte, also from 0x10 on.
                      LocationCase{"BusAboveFifteen", &kFakeUSB, 0x14, {2}, "14200000"},
                      LocationCase{"NoPortFunctions", &kFakeUSBLegacy, 1, {2, 3}, "01000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(USBScanTest, ReadsStringsInformationAssociationAndFlag)
{
    fakeusb::Device device = camera(1, {4});
    device.speed = 4;
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    const zv::USBDeviceRecord& record = records[0];
    EXPECT_EQ(record.vendorID, 0x1AB2u);
    EXPECT_EQ(record.productID, 0x0001u);
    EXPECT_EQ(record.speedIndex, 3u);
    EXPECT_TRUE(record.hasU3VInterface);
    // Keys 0 to 2 are the device's own strings, 3 and 4 the two versions, and 5 to 12 the eight
    // strings of the device information in the order of their indices.
    const zv::USBStringMap expected = {{0, "Maker"},   {1, "Camera"}, {2, "USB0042"}, {3, "65537"},  {4, "65536"},
                                       {5, "GUID-42"}, {6, "Vendor"}, {7, "Model"},   {8, "Family"}, {9, "1.2.3"},
                                       {10, "Info"},   {11, "SN42"},  {12, "Left"}};
    EXPECT_EQ(record.strings, expected);
    ASSERT_EQ(record.interfaceAssociations.size(), 1u);
    const zv::USBInterfaceAssociation& association = record.interfaceAssociations[0];
    EXPECT_EQ(association.bLength, 8);
    EXPECT_EQ(association.bDescriptorType, 0x0B);
    EXPECT_EQ(association.bInterfaceCount, 3);
    EXPECT_EQ(association.bFunctionClass, 0xEF);
    EXPECT_EQ(association.bFunctionSubClass, 0x05);
    EXPECT_EQ(association.iFunction, 4);
    EXPECT_EQ(association.functionText, "USB3 Vision Device");
}

// A key comes from the first setting that gives it; a later one only fills what the first could not read.
TEST_F(USBScanTest, FirstAlternateSettingWinsEachKey)
{
    fakeusb::Device device = camera(1, {1});
    // Leaves index 12 of the first setting without a text, so that key 12 is the one the second
    // setting may fill.
    device.strings.erase(12);
    for (uint8_t i = 13; i <= 20; ++i) {
        device.strings[i] = "second " + std::to_string(i);
    }
    fakeusb::AltSetting second;
    // Its indices run from 13 to 20, so key 12 comes from string 20. Its version 0x00020000 would
    // read 131072 and must not replace the 65537 at key 3.
    second.extra = deviceInformation(0x00020000, 0x00020000, 13);
    device.configurations[0].interfaces[0].altSettings.push_back(second);
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    const zv::USBStringMap& strings = records[0].strings;
    EXPECT_EQ(strings.at(3), "65537");
    EXPECT_EQ(strings.at(5), "GUID-42");
    EXPECT_EQ(strings.at(11), "SN42");
    EXPECT_EQ(strings.at(12), "second 20");
}

// Descriptors too short for what is read from them are skipped, not read past their end (the fake hands out the
// extra bytes in allocations of their exact size).
TEST_F(USBScanTest, ShortDescriptorsLeaveTheirKeysAbsent)
{
    fakeusb::Device device = camera(1, {1});
    // Seven bytes, with a length byte that agrees: only the string index at the end is missing.
    device.configurations[0].extra = {7, 0x0B, 0, 3, 0xEF, 0x05, 0x00};
    // Twelve bytes hold both versions and the first string index, yet keys 3 to 5 are expected to
    // be absent too: a short descriptor is dropped whole and not read as far as it goes.
    device.configurations[0].interfaces[0].altSettings[0].extra = {12, 0x24, 1, 1, 0, 1, 0, 0, 0, 1, 0, 5};
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].strings, (zv::USBStringMap{{0, "Maker"}, {1, "Camera"}, {2, "USB0042"}}));
    EXPECT_TRUE(records[0].interfaceAssociations.empty());
}

TEST_F(USBScanTest, AssociationOnlyForUSB3VisionDeviceClass)
{
    fakeusb::Device device = camera(1, {1});
    // The association bytes are still in the configuration; the device class alone must keep them
    // out of the record. The changed interface subclass clears the flag, while the device
    // information is read regardless of both.
    device.deviceClass = 0;
    device.deviceSubClass = 0;
    device.deviceProtocol = 0;
    device.configurations[0].interfaces[0].altSettings[0].interfaceSubClass = 0x02;
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].interfaceAssociations.empty());
    EXPECT_FALSE(records[0].hasU3VInterface);
    EXPECT_EQ(records[0].strings.at(3), "65537");
}

TEST_F(USBScanTest, USB3VisionFlagFromAnyInterfaceSetting)
{
    fakeusb::Device device = camera(1, {1});
    // Spoils the first interface, so that the only match left is the second setting of the second
    // interface. A scan that stops at the first interface, or at the first setting of each, misses
    // it.
    device.configurations[0].interfaces[0].altSettings[0].interfaceSubClass = 0x02;
    fakeusb::AltSetting vendorSpecific;
    vendorSpecific.interfaceClass = 0xFF;
    fakeusb::AltSetting streaming;
    streaming.interfaceProtocol = 2;
    device.configurations[0].interfaces.push_back(fakeusb::Interface{{vendorSpecific, streaming}});
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].hasU3VInterface);
}

struct SpeedCase
{
    const char* name;
    const std::string* variant;
    int speed;
    uint32_t index;
};

class USBDeviceSpeed : public USBScanTest, public ::testing::WithParamInterface<SpeedCase>
{
};

TEST_P(USBDeviceSpeed, GivesIndexFromLibusbSpeed)
{
    zv::setFirstLibUSBSearchPathForTesting(*GetParam().variant);
    fakeusb::Device device = camera(1, {1});
    device.speed = GetParam().speed;
    fakeusb::addDevice(device);
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].speedIndex, GetParam().index);
}

// The index is libusb's speed less one: 1 gives 0, 3 gives 2 and 5 gives 4. Speed 0, a value
// beyond the known ones and a library that cannot tell the speed all give 6.
INSTANTIATE_TEST_SUITE_P(Cases, USBDeviceSpeed,
                         ::testing::Values(SpeedCase{"Low", &kFakeUSB, 1, 0}, SpeedCase{"High", &kFakeUSB, 3, 2},
                                           SpeedCase{"SuperPlus", &kFakeUSB, 5, 4},
                                           SpeedCase{"Unknown", &kFakeUSB, 0, 6},
                                           SpeedCase{"BeyondTable", &kFakeUSB, 9, 6},
                                           SpeedCase{"WithoutSpeedFunction", &kFakeUSBLegacy, 4, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConfigurationCase
{
    const char* name;
    uint8_t numConfigurations;
    int active;
    // What the fake's libusb_get_configuration returns; a negative value makes the query fail.
    int getConfigurationResult;
    bool switches;
    int activeAfterwards;
};

class USBDeviceConfiguration : public USBScanTest, public ::testing::WithParamInterface<ConfigurationCase>
{
};

TEST_P(USBDeviceConfiguration, SwitchesToConfigurationOne)
{
    fakeusb::Device device = camera(1, {1});
    // A copy with value 2, so the device has a descriptor for either configuration. The number it
    // reports is set separately below and may differ from the two descriptors.
    fakeusb::Configuration other = device.configurations[0];
    other.value = 2;
    device.configurations.push_back(other);
    device.numConfigurations = GetParam().numConfigurations;
    device.activeConfiguration = GetParam().active;
    device.getConfigurationResult = GetParam().getConfigurationResult;
    fakeusb::addDevice(device);
    EXPECT_EQ(scan(1).size(), 1u);
    const std::vector<std::string> calls = fakeusb::calls();
    const bool switched = std::find(calls.begin(), calls.end(), "libusb_set_configuration(1)") != calls.end();
    EXPECT_EQ(switched, GetParam().switches);
    // A device that reports no configurations is not even asked for its active one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libusb_get_configuration"),
              GetParam().numConfigurations != 0 ? 1 : 0);
    EXPECT_EQ(fakeusb::device(0).activeConfiguration, GetParam().activeAfterwards);
}

// The switch happens when the active configuration is 2 and also when it cannot be read. With 1
// active, no call to set it may be made, even though it would change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, USBDeviceConfiguration,
                         ::testing::Values(ConfigurationCase{"SecondIsSwitched", 2, 2, 0, true, 1},
                                           ConfigurationCase{"FirstIsKept", 2, 1, 0, false, 1},
                                           ConfigurationCase{"UnreadableIsSwitched", 2, 2, -9, true, 1},
                                           ConfigurationCase{"NoConfigurationsLeftAlone", 0, 2, 0, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScanFilterCase
{
    const char* name;
    uint32_t vendorID;
    uint32_t productID;
    std::vector<std::pair<uint32_t, uint32_t>> listed;
};

class USBDeviceFilter : public USBScanTest, public ::testing::WithParamInterface<ScanFilterCase>
{
};

TEST_P(USBDeviceFilter, ListsAcceptedDevicesOfTheBus)
{
    // Three devices on bus 1 differ in vendor or product. The fourth repeats the ids of the first
    // on bus 2, so only its bus can keep it out of the result.
    fakeusb::addDevice(camera(1, {1}, 0x04B4, 0x00F3));
    fakeusb::addDevice(camera(1, {2}, 0x04B4, 0x00F4));
    fakeusb::addDevice(camera(1, {3}, 0x1AB2, 0x00F3));
    fakeusb::addDevice(camera(2, {1}, 0x04B4, 0x00F3));
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    for (const zv::USBDeviceRecord& record : scan(1, GetParam().vendorID, GetParam().productID)) {
        listed.emplace_back(record.vendorID, record.productID);
    }
    EXPECT_EQ(listed, GetParam().listed);
}

// The expected pairs are in the order in which the devices were added. The last case has 0x04B4 in
// its low 16 bits and must still match nothing, so the filter may not be cut to 16 bits before the
// comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, USBDeviceFilter,
    ::testing::Values(ScanFilterCase{"Any", kAny, kAny, {{0x04B4, 0x00F3}, {0x04B4, 0x00F4}, {0x1AB2, 0x00F3}}},
                      ScanFilterCase{"EveryProductOfVendor", 0x04B4, kAny, {{0x04B4, 0x00F3}, {0x04B4, 0x00F4}}},
                      ScanFilterCase{"EveryVendorOfProduct", kAny, 0x00F3, {{0x04B4, 0x00F3}, {0x1AB2, 0x00F3}}},
                      ScanFilterCase{"Pair", 0x1AB2, 0x00F3, {{0x1AB2, 0x00F3}}},
                      ScanFilterCase{"WiderThanSixteenBits", 0x104B4, kAny, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(USBScanTest, UnopenableDeviceIsNotListed)
{
    fakeusb::Device busy = camera(1, {1}, 0x1AB2, 0x0001);
    // A negative result makes opening fail. The scan must go on to the next device rather than end
    // there.
    busy.openResult = -3;
    fakeusb::addDevice(busy);
    fakeusb::addDevice(camera(1, {2}, 0x1AB2, 0x0002));
    const std::vector<zv::USBDeviceRecord> records = scan(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].productID, 0x0002u);
}

TEST_F(USBScanTest, InterfaceIDShorterThanBusTextListsNothing)
{
    fakeusb::addDevice(camera(1, {1}));
    // One stale record, to show that the list is emptied even when the identifier is refused.
    std::vector<zv::USBDeviceRecord> records(1);
    // Seven characters, one fewer than the eight digits that interfaceOfBus writes after the @.
    EXPECT_EQ(zv::getUSBDevices("1000000", records, kAny, kAny), 0u);
    EXPECT_TRUE(records.empty());
}

TEST_F(USBScanTest, EveryScanUsesAndReleasesItsOwnLibusb)
{
    fakeusb::addDevice(camera(1, {1}));
    EXPECT_EQ(scan(1).size(), 1u);
    EXPECT_EQ(scan(1).size(), 1u);
    const fakeusb::Counters counters = fakeusb::counters();
    // One init and one exit per scan: nothing is kept from the first scan for the second.
    EXPECT_EQ(counters.initCalls, 2);
    EXPECT_EQ(counters.exitCalls, 2);
    EXPECT_EQ(fakeusb::loadedVariants(), 0);
    // A reference left on the device would show here, even though the library itself is already
    // unloaded.
    EXPECT_EQ(fakeusb::referencesOf(0), 0);
}

TEST_F(USBScanTest, LibusbWithoutRequiredFunctionGivesNothing)
{
    zv::setFirstLibUSBSearchPathForTesting(kFakeUSBNoSetConfiguration);
    // With a complete library the hub would give a controller and the camera a device, so the
    // empty results can only come from the missing function.
    fakeusb::addDevice(hub(1, {}));
    fakeusb::addDevice(camera(1, {1}));
    std::vector<zv::USBHostControllerRecord> controllers(1);
    EXPECT_EQ(zv::getUSBHostControllers(controllers), 0u);
    EXPECT_TRUE(controllers.empty());
    EXPECT_EQ(scan(1).size(), 0u);
    // The functions are looked up before libusb is initialised, so there is nothing to undo when
    // one is missing.
    EXPECT_EQ(fakeusb::counters().initCalls, 0);
}

TEST_F(USBScanTest, FailingInitGivesNothing)
{
    fakeusb::setInitResult(-99);
    fakeusb::addDevice(camera(1, {1}));
    EXPECT_EQ(scan(1).size(), 0u);
    // A failed init leaves no context, so exit must not be called for it.
    EXPECT_EQ(fakeusb::counters().exitCalls, 0);
}

TEST_F(USBScanTest, FindsFirstLoadableCandidate)
{
    std::string path;
    ASSERT_TRUE(zv::findLibUSBPath(path));
    EXPECT_EQ(path, kFakeUSB);
    // A path that cannot be loaded must not end the search. The test then needs another candidate
    // that loads on the machine it runs on.
    zv::setFirstLibUSBSearchPathForTesting("/nonexistent/libusb-1.0.so");
    ASSERT_TRUE(zv::findLibUSBPath(path));
    EXPECT_NE(path, "/nonexistent/libusb-1.0.so");
    // The search only reports a path; whatever it loaded to try a candidate is unloaded again.
    EXPECT_EQ(fakeusb::loadedVariants(), 0);
}

// A sysfs tree of the test's own.
class USBHostControllerTest : public USBScanTest
{
protected:
    void SetUp() override
    {
        USBScanTest::SetUp();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zvU3VSysfsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_sysfs = pattern;
    }

    void TearDown() override
    {
        std::filesystem::remove_all(m_sysfs);
        USBScanTest::TearDown();
    }

    // The PCI controller of bus 0x14 as the kernel shows it.
    void addController()
    {
        namespace fs = std::filesystem;
        const fs::path root(m_sysfs);
        // The kernel numbers buses in decimal, so bus 0x14 is usb20.
        fs::create_directories(root / "devices/pci0000:00/0000:00:14.0/usb20");
        fs::create_directories(root / "bus/usb/devices");
        fs::create_directories(root / "bus/pci/drivers/xhci_hcd");
        // A relative target is resolved from the directory of the link. Three levels up from
        // bus/usb/devices is the root of this tree, so the links never reach the machine's own
        // sysfs.
        fs::create_directory_symlink("../../../devices/pci0000:00/0000:00:14.0/usb20", root / "bus/usb/devices/usb20");
        // The last part of a link's target carries the name: xhci_hcd for the driver and, below,
        // pci for the subsystem.
        fs::create_directory_symlink("../../../bus/pci/drivers/xhci_hcd",
                                     root / "devices/pci0000:00/0000:00:14.0/driver");
        fs::create_directory_symlink("../../../bus/pci", root / "devices/pci0000:00/0000:00:14.0/subsystem");
    }

    std::string m_sysfs;
};

TEST_F(USBHostControllerTest, OneControllerPerBusInListOrder)
{
    fakeusb::addDevice(hub(0x14, {}, 0x0510));
    fakeusb::addDevice(camera(0x14, {1}));
    fakeusb::addDevice(hub(0x02, {}, 0x0206));
    // A second hub on bus 0x14, behind port 2: it must neither add a controller nor replace the
    // root hub's revision 0x0510.
    fakeusb::addDevice(hub(0x14, {2}, 0x0777));
    std::vector<zv::USBHostControllerRecord> records(1);
    ASSERT_EQ(zv::getUSBHostControllers(records, m_sysfs), 2u);
    ASSERT_EQ(records.size(), 2u);
    // The sysfs tree is still empty here, so name and provider class are the fallback texts.
    EXPECT_EQ(records[0].name, "usb");
    EXPECT_EQ(records[0].displayName, "usb");
    EXPECT_EQ(records[0].identifier, "usb@14000000");
    EXPECT_EQ(records[0].providerClass, "not found");
    EXPECT_EQ(records[0].reserved1, 0u);
    EXPECT_EQ(records[0].reserved2, 0u);
    // The bus number shifted into the top byte: 0x14 becomes 0x14000000.
    EXPECT_EQ(records[0].locationID, 0x14000000u);
    EXPECT_EQ(records[0].revision, 0x0510u);
    EXPECT_EQ(records[1].identifier, "usb@02000000");
    EXPECT_EQ(records[1].revision, 0x0206u);

    // The controller's identifier finds the devices of its bus.
    std::vector<zv::USBDeviceRecord> devices;
    ASSERT_EQ(zv::getUSBDevices(records[0].identifier, devices, kAny, kAny), 1u);
    // Bus 14, then port 1, then zeros up to eight digits.
    EXPECT_EQ(devices[0].location, "14100000");
    EXPECT_EQ(zv::getUSBDevices(records[1].identifier, devices, kAny, kAny), 0u);
}

TEST_F(USBHostControllerTest, NamesControllerByItsDriverAndSubsystem)
{
    addController();
    fakeusb::addDevice(hub(0x14, {}));
    std::vector<zv::USBHostControllerRecord> records;
    ASSERT_EQ(zv::getUSBHostControllers(records, m_sysfs), 1u);
    EXPECT_EQ(records[0].name, "xhci_hcd");
    EXPECT_EQ(records[0].displayName, "xhci_hcd");
    // The driver's name also replaces usb in front of the @, while the location after it stays the
    // same.
    EXPECT_EQ(records[0].identifier, "xhci_hcd@14000000");
    EXPECT_EQ(records[0].providerClass, "pci");
}

TEST_F(USBHostControllerTest, RevisionNeedsTheRootHubsPort)
{
    zv::setFirstLibUSBSearchPathForTesting(kFakeUSBLegacy);
    fakeusb::addDevice(hub(0x01, {}, 0x0510));
    std::vector<zv::USBHostControllerRecord> records;
    ASSERT_EQ(zv::getUSBHostControllers(records, m_sysfs), 1u);
    EXPECT_EQ(records[0].identifier, "usb@01000000");
    // Without port functions the scan cannot tell that this hub is the root, so its 0x0510 is not
    // used and the revision stays 0. The controller itself is still listed.
    EXPECT_EQ(records[0].revision, 0u);
}

} // namespace
