#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The simulated machine behind the fake libusb-1.0 libraries of the tests. Every variant library (all functions,
// the functions of libusb 1.0.8, without one function) exports libusb's functions over this one state, which the test
// scripts from its own process through the functions below: devices with descriptors, strings, bus positions and
// speeds, results to answer instead of success, and counters of everything libusb hands out. A device may carry a
// GenCP device on its control endpoints (synchronous bulk transfers, endpoint halts), streaming endpoints
// (asynchronous transfers, fakeUSBStream.h) or be a boot loader (vendor control requests). Asynchronous transfers on
// other IN endpoints (the event endpoint) and hot-plug are simulated as described at the end; other transfers answer
// LIBUSB_ERROR_NOT_SUPPORTED.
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

// What a GenCP device answers to one command in place of its own acknowledge: every field left at its default
// keeps the device's own answer. An answer with matchAddress is used for the next command at that address, one
// without for the next command; each is used once.
struct GenCPAnswer
{
    std::optional<uint64_t> matchAddress;
    // The command's bulk OUT fails with this result (the device never sees the command).
    int outResult = 0;
    // Pending acknowledges (with this timeout) that come before the answer.
    uint32_t pendings = 0;
    uint16_t pendingTimeoutMs = 0;
    std::optional<uint32_t> prefix;
    std::optional<uint16_t> status;
    std::optional<uint16_t> commandId;
    std::optional<uint16_t> requestId;
    std::optional<uint16_t> lengthField;
    // READMEM: this many data bytes (of those read) follow the header.
    std::optional<size_t> dataBytes;
    // WRITEMEM: this count is answered, and nothing is written.
    std::optional<uint16_t> bytesWritten;
    // Answered as it is in place of the acknowledge (pendings still come first).
    std::optional<std::vector<uint8_t>> packet;
    // No acknowledge: the bulk IN times out (the pendings still come).
    bool noAnswer = false;
};

// The register space of a GenCP device and its control endpoints. READMEM and WRITEMEM of bytes inside one region
// of memory succeed (a write changes the region); anything else answers GENCP_INVALID_ADDRESS, other commands
// GENCP_NOT_IMPLEMENTED. The flash erase register of the own cameras (4 bytes at kFlashEraseRegister) is modelled:
// after a write its reads show bit 0 clear eraseIdleReads times, then set eraseBusyReads times, then clear.
struct GenCPDevice
{
    static constexpr uint64_t kFlashEraseRegister = 0xC0F80000;

    bool isPresent = false;
    // The control interface: commands are taken on the OUT endpoint, acknowledges given on the IN endpoint.
    uint8_t interfaceNumber = 0;
    uint8_t outEndpoint = 0x01;
    uint8_t inEndpoint = 0x81;
    // Start address -> bytes; regions do not overlap.
    std::map<uint64_t, std::vector<uint8_t>> memory;
    uint32_t eraseIdleReads = 0;
    uint32_t eraseBusyReads = 2;
};

// One command as the GenCP device received it.
struct GenCPCommandRecord
{
    uint16_t flags = 0;
    uint16_t commandId = 0;
    uint16_t requestId = 0;
    // READMEM and WRITEMEM: the address and the bytes asked for or sent.
    uint64_t address = 0;
    uint32_t count = 0;
    std::vector<uint8_t> packet;
};

// One synchronous bulk transfer of the code under test.
struct BulkTransferRecord
{
    uint8_t endpoint = 0;
    int length = 0;
    unsigned timeout = 0;
    int result = 0;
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
    // Results of the next libusb_open calls, in order, before openResult holds again.
    std::vector<int> openResultSequence;
    int getConfigurationResult = 0;
    int claimResult = 0;
    int releaseResult = 0;
    int altSettingResult = 0;
    int autoDetachResult = 0;
    GenCPDevice genCP;
    // A boot loader: vendor request 0xA0 writes (0x42) and reads back (0xC2) its RAM at wIndex << 16 | wValue; a
    // write without data starts the program there.
    bool isBootLoader = false;
    // The chunk (counted over all writes, from 0) whose read-back comes back with its first byte inverted; -1 none.
    int bootLoaderCorruptChunk = -1;
};

// One vendor request 0xA0 to a boot loader.
struct BootLoaderRequest
{
    uint8_t requestType = 0;
    uint32_t address = 0;
    uint16_t length = 0;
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
// Misuse seen: unknown or unreferenced devices, unknown handles, lists, contexts or descriptors, double releases,
// transfers on interfaces not claimed.
std::vector<std::string> faults();

// Scripts the answer to a later command of the device's GenCP device.
void queueGenCPAnswer(size_t index, const GenCPAnswer& answer);
// The commands the device's GenCP device received, in order.
std::vector<GenCPCommandRecord> genCPCommands(size_t index);
void clearGenCPCommands(size_t index);
// The synchronous bulk transfers of every device, in order.
std::vector<BulkTransferRecord> bulkTransfers();
// Whether calls, GenCP commands and bulk transfers are recorded (from reset on); benchmarks switch it off.
void setRecording(bool isRecording);
// Stores bytes at address of the device's register space: inside an existing region they replace its bytes,
// otherwise they become a region of their own.
void setMemory(size_t index, uint64_t address, const std::vector<uint8_t>& bytes);
// Little-endian values through setMemory.
void setRegister32(size_t index, uint64_t address, uint32_t value);
void setRegister64(size_t index, uint64_t address, uint64_t value);
// size bytes at address of one region; empty when no region holds them all.
std::vector<uint8_t> memoryAt(size_t index, uint64_t address, size_t size);

// Hot-plug and asynchronous transfers. libusb_handle_events_timeout_completed (and the other event pumps) deliver
// hot-plug events and complete transfers on the calling thread, outside the fake's lock; with nothing to deliver
// they wait up to their time-out for something to come. As in libusb, callbacks run under the event lock, which
// libusb_close and the synchronous transfers (bulk, control, string descriptors) take as well: a callback that waits
// for a thread in one of those deadlocks, which the fake reports as a fault after a bounded wait
// (fakeUSBEventLock.h). A synchronous transfer made inside a callback and any libusb call but
// libusb_get_device_descriptor inside a hot-plug callback are faults too.
//
// Unplugs an added device: it leaves the device list, opening it and transfers on its handles answer
// LIBUSB_ERROR_NO_DEVICE, its transfers in flight complete with LIBUSB_TRANSFER_NO_DEVICE, and registered hot-plug
// callbacks get DEVICE_LEFT. Plugging a device in (addDevice) while callbacks are registered gives them
// DEVICE_ARRIVED.
void unplugDevice(size_t index);
// The completion of one IN transfer on the device's endpoint: the oldest transfer submitted there (now or later)
// gets bytes (cut to its length) and the status.
void queueInTransfer(size_t index, uint8_t endpoint, const std::vector<uint8_t>& bytes, int status = 0);
// Hot-plug callbacks registered now.
int hotplugRegistrations();
// Hot-plug callbacks begun since reset (one per registered callback and event, the enumeration at registration
// included).
int hotplugCallbacksStarted();
// Called with the libusb function's name and the device's index at the start of libusb_close and of
// libusb_bulk_transfer, on the calling thread, before the call takes the event lock; to place an event between the
// locks of the code under test and libusb's. An empty hook removes it; reset removes it too.
using BlockingCallHook = std::function<void(const char* function, size_t device)>;
void setBlockingCallHook(BlockingCallHook hook);
// The result of the next libusb_hotplug_register_callback calls (0 registers).
void setHotplugRegisterResult(int result);
// Transfers submitted and not completed yet; the endpoints of those submitted since reset, in order.
int transfersInFlight();
std::vector<uint8_t> submittedEndpoints();
// The result of libusb_submit_transfer from the count-th submission on (counted from 1 since reset); 0 for none.
void failSubmissionsFrom(int count, int result);
// The vendor requests 0xA0 the boot loader of the device received, the bytes it holds at address, and where it was
// started (empty before).
std::vector<BootLoaderRequest> bootLoaderRequests(size_t index);
std::vector<uint8_t> bootLoaderMemory(size_t index, uint32_t address, size_t size);
std::optional<uint32_t> bootLoaderStart(size_t index);

} // namespace fakeusb
