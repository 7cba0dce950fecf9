#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The simulated machine behind the fake libusb-1.0 libraries of the tests. Every variant library (all functions,
// the functions of libusb 1.0.8, without one function) exports libusb's functions over this one state, which the test
// scripts from its own process through the functions below: devices with descriptors, strings, bus positions and
// speeds, results to answer instead of success, and counters of everything libusb hands out. Transfers, hot-plug and
// events are not simulated: those calls answer LIBUSB_ERROR_NOT_SUPPORTED (cancel: NOT_FOUND; event handling: 0).
// Scripting happens between the calls of the code under test; the libusb functions themselves may run on any thread.
namespace fakeusb {

struct Endpoint
{
    uint8_t address = 0x81;
    uint8_t attributes = 0x02;
    uint16_t maxPacketSize = 1024;
    uint8_t interval = 0;
    std::vector<uint8_t> extra;
};

struct AltSetting
{
    uint8_t interfaceClass = 0xEF;
    uint8_t interfaceSubClass = 0x05;
    uint8_t interfaceProtocol = 0;
    uint8_t iInterface = 0;
    std::vector<Endpoint> endpoints;
    // Handed out in an allocation of exactly this size, so that a read past it is caught.
    std::vector<uint8_t> extra;
};

// Its index in Configuration::interfaces is the interface number, a setting's index its alternate setting.
struct Interface
{
    std::vector<AltSetting> altSettings;
};

struct Configuration
{
    uint8_t value = 1;
    std::vector<Interface> interfaces;
    std::vector<uint8_t> extra;
};

struct Device
{
    uint16_t vendorID = 0x1AB2;
    uint16_t productID = 0x0001;
    uint16_t bcdUSB = 0x0300;
    uint16_t bcdDevice = 0x0100;
    uint8_t deviceClass = 0xEF;
    uint8_t deviceSubClass = 0x02;
    uint8_t deviceProtocol = 0x01;
    uint8_t iManufacturer = 0;
    uint8_t iProduct = 0;
    uint8_t iSerialNumber = 0;
    uint8_t numConfigurations = 1;
    // String descriptor index -> ASCII text; an index missing here stalls (LIBUSB_ERROR_PIPE).
    std::map<uint8_t, std::string> strings;
    uint8_t bus = 1;
    // Ports from the root; empty for the bus's root hub. The parent is the device one port up on the same bus.
    std::vector<uint8_t> ports;
    int speed = 4; // LIBUSB_SPEED_SUPER
    std::vector<Configuration> configurations;
    // bConfigurationValue of the active configuration, 0 when unconfigured.
    int activeConfiguration = 1;
    // Results answered instead of success (0 succeeds).
    int descriptorResult = 0;
    int openResult = 0;
    int getConfigurationResult = 0;
    int claimResult = 0;
    int releaseResult = 0;
    int altSettingResult = 0;
    int autoDetachResult = 0;
};

struct Counters
{
    int initCalls = 0;
    int exitCalls = 0;
    int deviceListCalls = 0;
    int liveContexts = 0;
    int liveLists = 0;
    int liveHandles = 0;
    int liveConfigDescriptors = 0;
    int liveTransfers = 0;
};

// Back to an empty machine: no devices, every result success, hot-plug capability off, counters, calls and faults
// cleared. Whatever is still handed out is taken back (and counts as a fault).
void reset();
// Plugs a device in; returns its index. Devices are listed in the order they were added.
size_t addDevice(const Device& device);
// The script of an added device, to change between calls.
Device& device(size_t index);
// The libusb_device pointer of an added device, to compare with what the code under test holds.
const void* devicePointer(size_t index);
// References held on an added device (device lists and open handles).
int referencesOf(size_t index);

void setInitResult(int result);
// A negative result makes libusb_get_device_list fail with it.
void setDeviceListResult(int result);
void setHotplugCapability(bool supported);

Counters counters();
// Variant libraries loaded at the moment.
int loadedVariants();
// The calls that change state or that tests look for, in order, as "libusb_claim_interface(0)".
std::vector<std::string> calls();
void clearCalls();
// Misuse seen: unknown or unreferenced devices, unknown handles, lists, contexts or descriptors, double releases.
std::vector<std::string> faults();

} // namespace fakeusb
