/*
 * Plays libusb and the devices behind it in memory: a test scripts devices through the functions
 * of fakeusb, and the code under test reaches them through fakeusb::backend. Both sides meet in
 * g_state, guarded by g_mutex, while stream endpoints are passed on to streamengine and libusb's
 * event lock is played by eventlock. Pointers coming in are looked up before they are followed,
 * and misuse is collected as faults for the test to read. Bulk transfers on the control channel
 * are answered at once; submitted transfers and hot-plug events wait until a thread pumps events.
 * Where both locks are needed, the event lock is taken before g_mutex.
 */
#include "fakeUSB.h"

#include "fakeUSBBackend.h"
#include "fakeUSBEventLock.h"
#include "fakeUSBStream.h"
#include "fakeUSBStreamEngine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

// libusb declares its three handle types without defining them; the fake's are these.
struct libusb_context
{
    // A context carries no data. Its address is what counts, as the entry in State::contexts.
    int unused = 0;
};

// The script is what the test sets and may change; the other members are what has happened to the
// device since it was added. State::devices owns the object, so a reference count of zero frees
// nothing.
struct libusb_device
{
    // The calls read their results from here at the time of the call, so a change by the test
    // takes effect on the next one.
    fakeusb::Device script;
    // Starts at zero, because adding a device gives nobody a reference. Device lists, open handles
    // and running hot-plug callbacks raise it.
    int references = 0;
    // The GenCP device's state besides its script.
    std::set<uint8_t> haltedEndpoints;
    // Packets waiting for a bulk IN, oldest first. The next command throws away those not fetched.
    std::deque<std::vector<uint8_t>> acknowledges;
    // Buffers of acknowledges already taken, to be filled again.
    std::vector<std::vector<uint8_t>> spareBuffers;
    // Answers the test has queued; takeAnswer uses each of them for one command.
    std::deque<fakeusb::GenCPAnswer> answers;
    std::vector<fakeusb::GenCPCommandRecord> commands;
    // Reads of the erase register still to be answered with 0 before the busy ones begin.
    uint32_t eraseIdleLeft = 0;
    uint32_t eraseBusyLeft = 0;
    // An unplugged device stays in State::devices, so its index and the pointers to it remain
    // valid; the calls look at this flag instead.
    bool isUnplugged = false;
    // Queued IN completions by endpoint: bytes and status.
    std::map<uint8_t, std::deque<std::pair<std::vector<uint8_t>, int>>> inCompletions;
    // Bytes written so far, by address. An address without an entry reads as 0.
    std::map<uint32_t, uint8_t> bootLoaderRAM;
    std::vector<fakeusb::BootLoaderRequest> bootLoaderRequests;
    // Counts writes that carry data; one less than this is the index of the latest chunk, which is
    // compared with the script's bootLoaderCorruptChunk.
    int bootLoaderWrites = 0;
    // Set by a write request without data, whose address is taken as the place to start.
    std::optional<uint32_t> bootLoaderStart;
};

// Holds one of the device's references from open to close.
struct libusb_device_handle
{
    libusb_device* pDevice = nullptr;
    // Interface numbers claimed through this handle; another handle on the same device has a set
    // of its own.
    std::set<int> claimed;
};

namespace fakeusb {

namespace {

// A configuration descriptor with everything it points at.
struct ConfigStorage
{
    // This member's address is what the caller gets and later frees, and so it is also the key in
    // State::configs.
    libusb_config_descriptor config{};
    std::vector<libusb_interface> interfaces;
    // Indexed by interface, then by alternate setting; endpoints adds the endpoint as a third
    // index. The descriptors point into these vectors, so none may grow once a pointer into it has
    // been taken.
    std::vector<std::vector<libusb_interface_descriptor>> settings;
    std::vector<std::vector<std::vector<libusb_endpoint_descriptor>>> endpoints;
    std::vector<std::unique_ptr<unsigned char[]>> extras;

    // A copy of bytes in an allocation of exactly their size (null for none).
    const unsigned char* keep(const std::vector<uint8_t>& bytes)
    {
        if (bytes.empty()) {
            return nullptr;
        }
        // Each copy has its own allocation, so growth of extras moves the owners but not the
        // bytes, and pointers returned earlier stay good. With no spare room behind the bytes, a
        // memory checker can see a read past their end.
        extras.push_back(std::make_unique<unsigned char[]>(bytes.size()));
        std::memcpy(extras.back().get(), bytes.data(), bytes.size());
        return extras.back().get();
    }
};

// Everything that reset() puts back by assigning a fresh State. Lists, handles, contexts and
// transfers are held here as raw pointers, so they have to be released before that assignment.
struct State
{
    // A device's index is its position here. Devices are not removed before reset(), so indexes
    // hold, and the unique_ptr keeps a device's address when the vector grows.
    std::vector<std::unique_ptr<libusb_device>> devices;
    // Holds the address of g_defaultContext too, once init was called with null.
    std::set<libusb_context*> contexts;
    std::set<libusb_device**> lists;
    std::set<libusb_device_handle*> handles;
    // The key is the address of the config member inside the value, so erasing the entry frees the
    // descriptor with everything it points at.
    std::map<const libusb_config_descriptor*, std::unique_ptr<ConfigStorage>> configs;
    std::set<libusb_transfer*> transfers;
    // Submitted transfers in order, with the device they were submitted on and whether they were cancelled.
    struct InFlight
    {
        libusb_transfer* pTransfer;
        libusb_device* pDevice;
        bool isCancelled;
    };
    // Transfers on stream endpoints are not here; the stream engine keeps those.
    std::vector<InFlight> inFlight;
    std::vector<uint8_t> submittedEndpoints;
    // Counts the attempts on endpoints other than stream ones, including those that are then made
    // to fail.
    int submissions = 0;
    // Counted from 1, with 0 for no failures: 3 lets two submissions through and fails the third
    // and the later ones.
    int failSubmissionsFrom = 0;
    int failSubmissionResult = 0;
    struct Hotplug
    {
        libusb_hotplug_callback_handle handle;
        libusb_hotplug_callback_fn callback;
        void* userData;
    };
    std::vector<Hotplug> hotplugs;
    // Starts at 1, so 0 is not given out as a handle.
    libusb_hotplug_callback_handle nextHotplugHandle = 1;
    int hotplugRegisterResult = 0;
    // Hot-plug events not delivered yet.
    std::deque<std::pair<libusb_device*, libusb_hotplug_event>> hotplugEvents;
    std::vector<BulkTransferRecord> bulkTransfers;
    BlockingCallHook blockingCallHook;
    // Raised before the callbacks run, so a test can see that one has started while it is still
    // blocked inside.
    int hotplugCallbacksStarted = 0;
    // Switches off the records of calls, commands and bulk transfers. Faults are kept regardless.
    bool isRecording = true;
    int initResult = 0;
    int deviceListResult = 0;
    bool hasHotplug = false;
    // Only the call counts are kept up to date here; counters() fills in the live numbers from the
    // sizes of the sets.
    Counters counters;
    std::vector<std::string> calls;
    std::vector<std::string> faults;
};

// Guards g_state.
std::mutex g_mutex;
// Signalled when there is something for the event pumps (with g_mutex).
std::condition_variable g_eventsChanged;
State g_state;
// Kept outside State because reset() does not unload a variant, so the count has to survive it.
int g_loadedVariants = 0;
// What a null context stands for. It is a static object and must not be deleted.
libusb_context g_defaultContext;

const libusb_version kVersion = {1, 0, 27, 11882, "-rc2", "fake"};

struct ErrorName
{
    int code;
    const char* name;
};

constexpr ErrorName kErrorNames[] = {
    {LIBUSB_SUCCESS, "LIBUSB_SUCCESS"},
    {LIBUSB_ERROR_IO, "LIBUSB_ERROR_IO"},
    {LIBUSB_ERROR_INVALID_PARAM, "LIBUSB_ERROR_INVALID_PARAM"},
    {LIBUSB_ERROR_ACCESS, "LIBUSB_ERROR_ACCESS"},
    {LIBUSB_ERROR_NO_DEVICE, "LIBUSB_ERROR_NO_DEVICE"},
    {LIBUSB_ERROR_NOT_FOUND, "LIBUSB_ERROR_NOT_FOUND"},
    {LIBUSB_ERROR_BUSY, "LIBUSB_ERROR_BUSY"},
    {LIBUSB_ERROR_TIMEOUT, "LIBUSB_ERROR_TIMEOUT"},
    {LIBUSB_ERROR_OVERFLOW, "LIBUSB_ERROR_OVERFLOW"},
    {LIBUSB_ERROR_PIPE, "LIBUSB_ERROR_PIPE"},
    {LIBUSB_ERROR_INTERRUPTED, "LIBUSB_ERROR_INTERRUPTED"},
    {LIBUSB_ERROR_NO_MEM, "LIBUSB_ERROR_NO_MEM"},
    {LIBUSB_ERROR_NOT_SUPPORTED, "LIBUSB_ERROR_NOT_SUPPORTED"},
    {LIBUSB_ERROR_OTHER, "LIBUSB_ERROR_OTHER"},
};

// The caller holds g_mutex. This must not lock it itself, as a std::mutex cannot be taken twice by
// one thread.
void recordCall(const std::string& call)
{
    if (g_state.isRecording) {
        g_state.calls.push_back(call);
    }
}

// Needs g_mutex held, like recordCall, but does not look at isRecording.
void recordFault(const std::string& fault)
{
    g_state.faults.push_back(fault);
}

std::string pointerText(const void* pointer)
{
    char text[32];
    snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

// A device the code may use: one of ours, with a reference held.
libusb_device* checkDevice(libusb_device* pDevice, const char* function)
{
    // Compares addresses and follows nothing, so a stray pointer ends up in a fault message
    // instead of being read.
    const auto known = std::find_if(g_state.devices.begin(), g_state.devices.end(),
                                    [pDevice](const auto& pKnown) { return pKnown.get() == pDevice; });
    if (known == g_state.devices.end()) {
        recordFault(std::string(function) + ": unknown device " + pointerText(pDevice));
        return nullptr;
    }
    // A missing reference is noted, but the device is still returned: the memory is there until
    // reset(), so the call can go on as if nothing were wrong.
    if (pDevice->references < 1) {
        recordFault(std::string(function) + ": device " + pointerText(pDevice) + " used without a reference");
    }
    return pDevice;
}

// Looks the address up before anyone reads the handle. close() takes a handle out of the set
// before deleting it, so a second use is reported here and not followed. The caller holds g_mutex.
libusb_device_handle* checkHandle(libusb_device_handle* pHandle, const char* function)
{
    if (g_state.handles.count(pHandle) == 0) {
        recordFault(std::string(function) + ": unknown handle " + pointerText(pHandle));
        return nullptr;
    }
    return pHandle;
}

bool checkContext(libusb_context* pContext, const char* function)
{
    // Null is known only after an init with null and until the matching exit, just as a context of
    // its own would be.
    if (g_state.contexts.count(pContext != nullptr ? pContext : &g_defaultContext) == 0) {
        recordFault(std::string(function) + ": unknown context " + pointerText(pContext));
        return false;
    }
    return true;
}

// Index of a device of ours; g_state.devices.size() for none.
size_t indexOf(const libusb_device* pDevice)
{
    const auto known = std::find_if(g_state.devices.begin(), g_state.devices.end(),
                                    [pDevice](const auto& pKnown) { return pKnown.get() == pDevice; });
    return static_cast<size_t>(known - g_state.devices.begin());
}

// Records a call that libusb forbids inside a hot-plug callback. Any lock may be held.
void checkOutsideHotplugCallback(const char* function)
{
    if (eventlock::isInHotplugCallback()) {
        // The fault goes into eventlock's list and not into g_state.faults, which would need
        // g_mutex; faults() puts the lists together.
        eventlock::recordFault(std::string(function) +
                               " called inside a hot-plug callback (libusb allows libusb_get_device_descriptor only)");
    }
}

// Runs the test's hook before a call that libusb may block in; no lock held.
void runBlockingCallHook(const char* function, const libusb_device_handle* pHandle)
{
    // Copied under the lock and called after it is released, so that the hook can block, or call
    // back into the fake, without holding up other threads on g_mutex.
    BlockingCallHook hook;
    size_t index = 0;
    {
        std::scoped_lock lock(g_mutex);
        hook = g_state.blockingCallHook;
        // The handle is looked up before pHandle->pDevice is read below. For a null or unknown
        // handle the hook is skipped, and the caller's own check deals with it.
        if (!hook || g_state.handles.count(const_cast<libusb_device_handle*>(pHandle)) == 0) {
            return;
        }
        index = indexOf(pHandle->pDevice);
    }
    hook(function, index);
}

// A synchronous transfer completes through libusb's event handling: on the thread that already handles events (in
// a callback) it cannot, and libusb loops on LIBUSB_ERROR_BUSY without end; elsewhere it waits for the event lock.
// false after recording the first.
bool isSynchronousTransferPossible(const char* function)
{
    // Has to be asked before the caller creates its eventlock::Guard: from then on this thread
    // holds the event lock itself, and the transfer would look as if it were made inside a
    // callback.
    if (!eventlock::isHeldByThisThread()) {
        return true;
    }
    eventlock::recordFault(std::string(function) + " inside libusb's event handling (libusb never completes it)");
    return false;
}

void unreference(libusb_device* pDevice, const char* function)
{
    // The count may go below zero, which is the fault reported here. The device itself is not
    // freed.
    if (--pDevice->references < 0) {
        recordFault(std::string(function) + ": device " + pointerText(pDevice) + " released once too often");
    }
}

// Turns a scripted configuration into libusb's tree of descriptors, from the endpoints up to the
// configuration. A pointer into a vector is taken when that vector has its last element, since a
// later push_back could move the elements. The result lives on the heap, so its address survives
// handing the unique_ptr on.
std::unique_ptr<ConfigStorage> buildConfig(const Configuration& configuration)
{
    auto pStorage = std::make_unique<ConfigStorage>();
    ConfigStorage& storage = *pStorage;
    // The outer vectors get their final size first, so that the loops can fill them by index.
    storage.settings.resize(configuration.interfaces.size());
    storage.endpoints.resize(configuration.interfaces.size());
    for (size_t i = 0; i < configuration.interfaces.size(); ++i) {
        const Interface& interface = configuration.interfaces[i];
        storage.endpoints[i].resize(interface.altSettings.size());
        for (size_t a = 0; a < interface.altSettings.size(); ++a) {
            const AltSetting& setting = interface.altSettings[a];
            for (const Endpoint& endpoint : setting.endpoints) {
                libusb_endpoint_descriptor descriptor{};
                descriptor.bLength = LIBUSB_DT_ENDPOINT_SIZE;
                descriptor.bDescriptorType = LIBUSB_DT_ENDPOINT;
                descriptor.bEndpointAddress = endpoint.address;
                descriptor.bmAttributes = endpoint.attributes;
                descriptor.wMaxPacketSize = endpoint.maxPacketSize;
                descriptor.bInterval = endpoint.interval;
                descriptor.extra = storage.keep(endpoint.extra);
                descriptor.extra_length = static_cast<int>(endpoint.extra.size());
                // This may move the descriptors pushed before it; the pointer to them is therefore
                // taken after the loop.
                storage.endpoints[i][a].push_back(descriptor);
            }
            libusb_interface_descriptor descriptor{};
            descriptor.bLength = LIBUSB_DT_INTERFACE_SIZE;
            descriptor.bDescriptorType = LIBUSB_DT_INTERFACE;
            // The interface number and the alternate setting are positions in the script: the
            // second setting of the first interface gets interface 0, setting 1. submitTransfer
            // relies on the same numbering when it looks for the claim.
            descriptor.bInterfaceNumber = static_cast<uint8_t>(i);
            descriptor.bAlternateSetting = static_cast<uint8_t>(a);
            descriptor.bNumEndpoints = static_cast<uint8_t>(setting.endpoints.size());
            descriptor.bInterfaceClass = setting.interfaceClass;
            descriptor.bInterfaceSubClass = setting.interfaceSubClass;
            descriptor.bInterfaceProtocol = setting.interfaceProtocol;
            descriptor.iInterface = setting.iInterface;
            // An empty vector's data() need not be null, so no endpoints is made an explicit null.
            descriptor.endpoint = storage.endpoints[i][a].empty() ? nullptr : storage.endpoints[i][a].data();
            descriptor.extra = storage.keep(setting.extra);
            descriptor.extra_length = static_cast<int>(setting.extra.size());
            storage.settings[i].push_back(descriptor);
        }
        // The settings of interface i are complete here, so their address no longer changes.
        storage.interfaces.push_back(
            libusb_interface{storage.settings[i].data(), static_cast<int>(storage.settings[i].size())});
    }
    // Fields not set here stay zero from the initialisation of ConfigStorage.
    storage.config.bLength = LIBUSB_DT_CONFIG_SIZE;
    storage.config.bDescriptorType = LIBUSB_DT_CONFIG;
    storage.config.bNumInterfaces = static_cast<uint8_t>(configuration.interfaces.size());
    storage.config.bConfigurationValue = configuration.value;
    storage.config.interface = storage.interfaces.empty() ? nullptr : storage.interfaces.data();
    storage.config.extra = storage.keep(configuration.extra);
    storage.config.extra_length = static_cast<int>(configuration.extra.size());
    return pStorage;
}

// The GenCP device's side of the control channel.
namespace gencp {

// Sent low byte first, so a packet begins with the bytes 55 33 56 43.
constexpr uint32_t kPrefix = 0x43563355;
// Tested in a command's flags. Without it the command is still carried out, but nothing is queued
// in reply.
constexpr uint16_t kAcknowledgeRequested = 0x4000;
// An acknowledge carries the command's number plus one, so a read is answered with 0x0801 and a
// write, 0x0802, with 0x0803.
constexpr uint16_t kReadMem = 0x0800;
constexpr uint16_t kWriteMem = 0x0802;
constexpr uint16_t kPending = 0x0805;
constexpr uint16_t kNotImplemented = 0x8001;
constexpr uint16_t kInvalidAddress = 0x8003;
constexpr uint16_t kInvalidHeader = 0x800E;
// Four bytes of prefix, then two each for flags or status, command, data length and request: 4 + 2
// + 2 + 2 + 2 = 12.
constexpr size_t kHeader = 12;

// Goes from the last byte to the first, shifting what it has up by eight bits each time. The bytes
// 34 12 with size 2 give 0x12 and then 0x1234. The size may be 8 at most, or the top bytes are
// lost.
uint64_t getLE(const unsigned char* pBytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = size; i > 0; --i) {
        value = (value << 8) | pBytes[i - 1];
    }
    return value;
}

// The reverse of getLE: 0x1234 with size 2 appends 34 and then 12. A size above 8 would shift by
// more than the value's width.
void putLE(std::vector<uint8_t>& bytes, uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A packet buffer, reusing one already sent.
std::vector<uint8_t> newPacket(libusb_device& device)
{
    std::vector<uint8_t> packet;
    if (!device.spareBuffers.empty()) {
        packet = std::move(device.spareBuffers.back());
        device.spareBuffers.pop_back();
        // Clearing keeps the capacity, so a reused packet needs no new allocation as long as its
        // contents fit.
        packet.clear();
    }
    return packet;
}

// Appends to the packet and so expects an empty one. The fields lie where receiveCommand reads
// them in a command, with the status in the place of the flags.
void putHeader(std::vector<uint8_t>& packet, uint32_t prefix, uint16_t status, uint16_t commandId, uint16_t length,
               uint16_t requestId)
{
    putLE(packet, prefix, 4);
    putLE(packet, status, 2);
    putLE(packet, commandId, 2);
    putLE(packet, length, 2);
    putLE(packet, requestId, 2);
}

// The region that holds size bytes at address, or null.
std::vector<uint8_t>* regionOf(fakeusb::GenCPDevice& device, uint64_t address, size_t size, uint64_t& offset)
{
    // Finds the first region that starts beyond address; the one before it is the last that starts
    // at or below it, and the only one tried. With 16 bytes at 0x100, address 0x108 gives offset
    // 8: 8 bytes fit, 9 do not. A range that runs from one region into the next gives null.
    auto found = device.memory.upper_bound(address);
    if (found == device.memory.begin()) {
        return nullptr;
    }
    --found;
    offset = address - found->first;
    // The offset is tested first, so the subtraction cannot wrap, and nothing is added that could
    // overflow for a large size.
    if (offset > found->second.size() || size > found->second.size() - offset) {
        return nullptr;
    }
    return &found->second;
}

// The scripted answer for a command at address (used up), or the default.
fakeusb::GenCPAnswer takeAnswer(libusb_device& device, uint64_t address)
{
    // The first entry that names no address or this one wins. With an answer for 0x10 queued
    // before one for any address, a command at 0x20 takes the second and leaves the first waiting.
    for (auto entry = device.answers.begin(); entry != device.answers.end(); ++entry) {
        if (!entry->matchAddress || *entry->matchAddress == address) {
            // Copied before the erase, which destroys the entry and makes the loop's iterator
            // invalid; hence also the return straight after.
            fakeusb::GenCPAnswer answer = *entry;
            device.answers.erase(entry);
            return answer;
        }
    }
    return {};
}

// Plays an erase that starts late and takes a while, measured in reads and not in time. With 1
// idle and 2 busy reads left, successive reads give 0, 1, 1 and from then on 0.
uint32_t readEraseRegister(libusb_device& device)
{
    if (device.eraseIdleLeft > 0) {
        --device.eraseIdleLeft;
        return 0;
    }
    if (device.eraseBusyLeft > 0) {
        --device.eraseBusyLeft;
        return 1;
    }
    return 0;
}

// Takes one command packet and queues what the device answers. Returns the result of the bulk OUT.
int receiveCommand(libusb_device& device, const unsigned char* pPacket, int length)
{
    fakeusb::GenCPDevice& script = device.script.genCP;
    // A new command makes unfetched acknowledges void, so a bulk IN after it cannot get the answer
    // to an earlier one. Their buffers are kept for newPacket.
    for (std::vector<uint8_t>& stale : device.acknowledges) {
        device.spareBuffers.push_back(std::move(stale));
    }
    device.acknowledges.clear();
    fakeusb::GenCPCommandRecord record;
    if (g_state.isRecording) {
        record.packet.assign(pPacket, pPacket + length);
    }
    // The length is tested first, as getLE reads four bytes. A packet that is no command is
    // swallowed: the OUT succeeds, nothing is queued, and the next bulk IN times out.
    if (static_cast<size_t>(length) < kHeader || getLE(pPacket, 4) != kPrefix) {
        if (g_state.isRecording) {
            device.commands.push_back(record);
        }
        return LIBUSB_SUCCESS;
    }
    record.flags = static_cast<uint16_t>(getLE(pPacket + 4, 2));
    record.commandId = static_cast<uint16_t>(getLE(pPacket + 6, 2));
    const auto dataLength = static_cast<uint16_t>(getLE(pPacket + 8, 2));
    record.requestId = static_cast<uint16_t>(getLE(pPacket + 10, 2));
    // The packet must be exactly as long as its header says. A read has 12 bytes of data, so it is
    // complete at 24 bytes.
    const bool isComplete = static_cast<size_t>(length) == kHeader + dataLength;
    if (isComplete && record.commandId == kReadMem && dataLength == 12) {
        record.address = getLE(pPacket + kHeader, 8);
        // A read's data is an address of 8 bytes, 2 bytes that are skipped, and the count in the
        // last 2.
        record.count = static_cast<uint32_t>(getLE(pPacket + kHeader + 10, 2));
    } else if (isComplete && record.commandId == kWriteMem && dataLength >= 8) {
        record.address = getLE(pPacket + kHeader, 8);
        // The address takes the first 8 bytes of a write's data, so a data length of 12 writes 4
        // bytes.
        record.count = dataLength - 8u;
    }
    const fakeusb::GenCPAnswer answer = takeAnswer(device, record.address);
    // A scripted failure of the OUT leaves no command record and changes no memory, as if the
    // device had not received the packet. The answer is used up all the same.
    if (answer.outResult != 0) {
        return answer.outResult;
    }
    if (g_state.isRecording) {
        device.commands.push_back(record);
    }
    uint16_t status = 0;
    // The acknowledge's data after a header of kHeader bytes, filled in at the end.
    std::vector<uint8_t> acknowledge = newPacket(device);
    // Room for the header, which is copied in at the end because the status and the data length
    // are not known before then.
    acknowledge.resize(kHeader);
    if (!isComplete) {
        status = kInvalidHeader;
    } else if (record.commandId == kReadMem && dataLength == 12) {
        uint64_t offset = 0;
        // The erase register is answered from the counters before memory is looked at, so it works
        // without a region at that address.
        if (record.address == fakeusb::GenCPDevice::kFlashEraseRegister && record.count == 4) {
            putLE(acknowledge, readEraseRegister(device), 4);
        } else if (const std::vector<uint8_t>* pRegion = regionOf(script, record.address, record.count, offset)) {
            // A scripted dataBytes shortens the data: a read of 64 bytes with dataBytes 10 gets
            // 10. It cannot lengthen it.
            const size_t count = std::min<size_t>(record.count, answer.dataBytes.value_or(record.count));
            acknowledge.insert(acknowledge.end(), pRegion->begin() + static_cast<ptrdiff_t>(offset),
                               pRegion->begin() + static_cast<ptrdiff_t>(offset + count));
        } else {
            // The data stays empty, so the acknowledge is a bare header with this status.
            status = kInvalidAddress;
        }
        // Cuts the erase register's four bytes too, which the copy above did not shorten. The
        // smaller size is taken, so nothing is padded with zeros.
        if (answer.dataBytes) {
            acknowledge.resize(std::min(acknowledge.size(), kHeader + *answer.dataBytes));
        }
    } else if (record.commandId == kWriteMem && dataLength >= 8) {
        uint64_t offset = 0;
        std::vector<uint8_t>* pRegion = regionOf(script, record.address, record.count, offset);
        // With a scripted status or number of bytes written, the write leaves memory and the erase
        // counters as they were.
        const bool isScripted = answer.bytesWritten || answer.status;
        if (record.address == fakeusb::GenCPDevice::kFlashEraseRegister && record.count == 4 && !isScripted) {
            // Starts the sequence that readEraseRegister runs down; a further write to the
            // register starts it afresh.
            device.eraseIdleLeft = script.eraseIdleReads;
            device.eraseBusyLeft = script.eraseBusyReads;
        } else if (pRegion == nullptr) {
            status = kInvalidAddress;
        } else if (!isScripted) {
            std::memcpy(pRegion->data() + offset, pPacket + kHeader + 8, record.count);
        }
        // A write's answer is two zero bytes and then the number of bytes written, which is 0 once
        // the write has failed here.
        putLE(acknowledge, 0, 2);
        putLE(acknowledge, status == 0 ? answer.bytesWritten.value_or(static_cast<uint16_t>(record.count)) : 0, 2);
    } else {
        status = kNotImplemented;
    }
    // Comes after the work is done, so a command that asks for no acknowledge still has its
    // effect. Scripted pendings are not sent for it either.
    if ((record.flags & kAcknowledgeRequested) == 0) {
        return LIBUSB_SUCCESS;
    }
    const uint16_t requestId = answer.requestId.value_or(record.requestId);
    // The pendings go into the queue ahead of the final answer and carry the same request ID. With
    // 2 of them the host needs three bulk INs to reach the answer.
    for (uint32_t i = 0; i < answer.pendings; ++i) {
        std::vector<uint8_t> pending = newPacket(device);
        putHeader(pending, answer.prefix.value_or(kPrefix), 0, kPending, 4, requestId);
        putLE(pending, 0, 2);
        putLE(pending, answer.pendingTimeoutMs, 2);
        device.acknowledges.push_back(std::move(pending));
    }
    // Tested after the pendings are queued, so a script can have the device ask for more time and
    // then fall silent.
    if (answer.noAnswer) {
        return LIBUSB_SUCCESS;
    }
    // A scripted packet goes out byte for byte in place of the acknowledge built above; its other
    // overrides, such as the status, do not touch it.
    if (answer.packet) {
        device.acknowledges.push_back(*answer.packet);
        return LIBUSB_SUCCESS;
    }
    std::vector<uint8_t> header = newPacket(device);
    // Scripted values replace single header fields and leave the data alone. The length is what
    // follows the header, so a good read of 4 bytes says 4 unless lengthField says otherwise.
    putHeader(header, answer.prefix.value_or(kPrefix), answer.status.value_or(status),
              answer.commandId.value_or(static_cast<uint16_t>(record.commandId + 1)),
              answer.lengthField.value_or(static_cast<uint16_t>(acknowledge.size() - kHeader)), requestId);
    // The header is exactly kHeader bytes, so this fills the reserved room and stops where the
    // data begins.
    std::copy(header.begin(), header.end(), acknowledge.begin());
    device.spareBuffers.push_back(std::move(header));
    device.acknowledges.push_back(std::move(acknowledge));
    return LIBUSB_SUCCESS;
}

// Hands the next acknowledge to a bulk IN of length bytes.
int sendAcknowledge(libusb_device& device, unsigned char* pData, int length, int* pTransferred)
{
    // Reports the time-out at once instead of waiting, which keeps tests of missing answers fast.
    if (device.acknowledges.empty()) {
        return LIBUSB_ERROR_TIMEOUT;
    }
    std::vector<uint8_t> acknowledge = std::move(device.acknowledges.front());
    device.acknowledges.pop_front();
    // Copies what fits and loses the rest, since the acknowledge has left the queue. One of 20
    // bytes read with length 16 gives 16 bytes and LIBUSB_ERROR_OVERFLOW.
    const size_t count = std::min(acknowledge.size(), static_cast<size_t>(length));
    std::memcpy(pData, acknowledge.data(), count);
    *pTransferred = static_cast<int>(count);
    // Worked out before the next line moves the packet's contents away.
    const bool isCut = count < acknowledge.size();
    device.spareBuffers.push_back(std::move(acknowledge));
    return isCut ? LIBUSB_ERROR_OVERFLOW : LIBUSB_SUCCESS;
}

} // namespace gencp

// Takes back whatever is still handed out; each counts as a fault.
void takeBackEverything()
{
    for (libusb_device** pList : g_state.lists) {
        recordFault("reset: a device list was never freed");
        delete[] pList;
    }
    for (libusb_device_handle* pHandle : g_state.handles) {
        recordFault("reset: a handle was never closed");
        delete pHandle;
    }
    for (libusb_context* pContext : g_state.contexts) {
        recordFault("reset: a context was never exited");
        // The default context is a static object and was not allocated by init.
        if (pContext != &g_defaultContext) {
            delete pContext;
        }
    }
    // Descriptors need no delete here: the map owns them, and they go when reset() replaces
    // g_state.
    if (!g_state.configs.empty()) {
        recordFault("reset: a configuration descriptor was never freed");
    }
    if (!g_state.hotplugs.empty()) {
        recordFault("reset: a hot-plug callback was never deregistered");
    }
    for (libusb_transfer* pTransfer : g_state.transfers) {
        recordFault("reset: a transfer was never freed");
        // Matches the calloc in allocTransfer; delete would not.
        std::free(pTransfer);
    }
}

} // namespace

// Invalidates every device, handle, context, list, descriptor and transfer pointer given out so
// far, along with the device indexes. The loaded variants stay counted.
void reset()
{
    std::scoped_lock lock(g_mutex);
    // Has to come first, as the assignment below would drop the raw pointers without freeing what
    // they point at.
    takeBackEverything();
    g_state = State();
    streamengine::reset();
    eventlock::reset();
}

// Returns the index by which the other functions name the device until reset().
size_t addDevice(const Device& script)
{
    std::scoped_lock lock(g_mutex);
    auto pDevice = std::make_unique<libusb_device>();
    pDevice->script = script;
    // The arrival is queued only if someone has registered, and is delivered by the next event
    // pump. A callback registered later learns of the device through LIBUSB_HOTPLUG_ENUMERATE.
    if (!g_state.hotplugs.empty()) {
        // The pointer is taken before the unique_ptr moves into the vector; the move does not
        // change the device's address.
        g_state.hotplugEvents.emplace_back(pDevice.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        g_eventsChanged.notify_all();
    }
    g_state.devices.push_back(std::move(pDevice));
    return g_state.devices.size() - 1;
}

// The lock covers the lookup alone. The caller works on the returned script without it, so change
// a script while no other thread is inside the fake. An unknown index throws std::out_of_range.
Device& device(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index)->script;
}

const void* devicePointer(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index).get();
}

// Counts what the code under test still holds: 0 means that it has given back its lists and
// handles for this device.
int referencesOf(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index)->references;
}

void setInitResult(int result)
{
    std::scoped_lock lock(g_mutex);
    g_state.initResult = result;
}

void setDeviceListResult(int result)
{
    std::scoped_lock lock(g_mutex);
    g_state.deviceListResult = result;
}

void setHotplugCapability(bool supported)
{
    std::scoped_lock lock(g_mutex);
    g_state.hasHotplug = supported;
}

Counters counters()
{
    std::scoped_lock lock(g_mutex);
    // Works on a copy, so the live numbers are taken from the sets at this moment and not stored.
    Counters current = g_state.counters;
    current.liveContexts = static_cast<int>(g_state.contexts.size());
    current.liveLists = static_cast<int>(g_state.lists.size());
    current.liveHandles = static_cast<int>(g_state.handles.size());
    current.liveConfigDescriptors = static_cast<int>(g_state.configs.size());
    current.liveTransfers = static_cast<int>(g_state.transfers.size());
    return current;
}

int loadedVariants()
{
    std::scoped_lock lock(g_mutex);
    return g_loadedVariants;
}

std::vector<std::string> calls()
{
    std::scoped_lock lock(g_mutex);
    return g_state.calls;
}

void clearCalls()
{
    std::scoped_lock lock(g_mutex);
    g_state.calls.clear();
}

std::vector<std::string> faults()
{
    std::scoped_lock lock(g_mutex);
    std::vector<std::string> all = g_state.faults;
    // g_mutex is held during this call and the one to eventlock below, so neither may come back to
    // a function here that locks it.
    const std::vector<std::string> streamFaults = streamengine::faults();
    all.insert(all.end(), streamFaults.begin(), streamFaults.end());
    const std::vector<std::string> lockFaults = eventlock::faults();
    all.insert(all.end(), lockFaults.begin(), lockFaults.end());
    return all;
}

// Answers are tried in the order queued, so put one for a certain address before a general one if
// both should be used.
void queueGenCPAnswer(size_t index, const GenCPAnswer& answer)
{
    std::scoped_lock lock(g_mutex);
    g_state.devices.at(index)->answers.push_back(answer);
}

std::vector<GenCPCommandRecord> genCPCommands(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index)->commands;
}

void clearGenCPCommands(size_t index)
{
    std::scoped_lock lock(g_mutex);
    g_state.devices.at(index)->commands.clear();
}

std::vector<BulkTransferRecord> bulkTransfers()
{
    std::scoped_lock lock(g_mutex);
    return g_state.bulkTransfers;
}

void setRecording(bool isRecording)
{
    std::scoped_lock lock(g_mutex);
    g_state.isRecording = isRecording;
}

void setMemory(size_t index, uint64_t address, const std::vector<uint8_t>& bytes)
{
    std::scoped_lock lock(g_mutex);
    GenCPDevice& script = g_state.devices.at(index)->script.genCP;
    uint64_t offset = 0;
    // If the whole range lies in one region it is overwritten in place: 4 bytes at 0x104 change
    // offsets 4 to 7 of a region at 0x100, and the rest stays.
    if (std::vector<uint8_t>* pRegion = gencp::regionOf(script, address, bytes.size(), offset)) {
        std::copy(bytes.begin(), bytes.end(), pRegion->begin() + static_cast<ptrdiff_t>(offset));
        return;
    }
    // Otherwise the bytes become a region, replacing one with the same start. It may overlap a
    // lower one: after 8 bytes are set at 0x10C beside 16 bytes at 0x100, a read at 0x10C finds
    // the new region, while 8 bytes read at 0x108 still come from the old.
    script.memory[address] = bytes;
}

// Takes no lock, because setMemory takes g_mutex and a second lock by the same thread would hang.
void setRegister32(size_t index, uint64_t address, uint32_t value)
{
    std::vector<uint8_t> bytes;
    gencp::putLE(bytes, value, 4);
    setMemory(index, address, bytes);
}

void setRegister64(size_t index, uint64_t address, uint64_t value)
{
    std::vector<uint8_t> bytes;
    gencp::putLE(bytes, value, 8);
    setMemory(index, address, bytes);
}

std::vector<uint8_t> memoryAt(size_t index, uint64_t address, size_t size)
{
    std::scoped_lock lock(g_mutex);
    uint64_t offset = 0;
    const std::vector<uint8_t>* pRegion =
        gencp::regionOf(g_state.devices.at(index)->script.genCP, address, size, offset);
    // Empty means that no single region covers the whole range; a part of it is not returned.
    if (pRegion == nullptr) {
        return {};
    }
    return std::vector<uint8_t>(pRegion->begin() + static_cast<ptrdiff_t>(offset),
                                pRegion->begin() + static_cast<ptrdiff_t>(offset + size));
}

// The device is marked and not removed. From then on it is left out of new lists, opening it or
// transferring gives LIBUSB_ERROR_NO_DEVICE, and transfers in flight complete with
// LIBUSB_TRANSFER_NO_DEVICE at the next pump.
void unplugDevice(size_t index)
{
    std::scoped_lock lock(g_mutex);
    libusb_device* pDevice = g_state.devices.at(index).get();
    pDevice->isUnplugged = true;
    if (!g_state.hotplugs.empty()) {
        g_state.hotplugEvents.emplace_back(pDevice, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
    }
    // The stream engine keeps its own account of the device, by index, and has to be told
    // separately.
    streamengine::unplug(index);
    g_eventsChanged.notify_all();
}

void setBlockingCallHook(BlockingCallHook hook)
{
    std::scoped_lock lock(g_mutex);
    g_state.blockingCallHook = std::move(hook);
}

int hotplugCallbacksStarted()
{
    std::scoped_lock lock(g_mutex);
    return g_state.hotplugCallbacksStarted;
}

void queueInTransfer(size_t index, uint8_t endpoint, const std::vector<uint8_t>& bytes, int status)
{
    std::scoped_lock lock(g_mutex);
    // Waits in the endpoint's queue until a submitted transfer can take it, so it may be queued
    // before the transfer is submitted.
    g_state.devices.at(index)->inCompletions[endpoint].emplace_back(bytes, status);
    g_eventsChanged.notify_all();
}

int hotplugRegistrations()
{
    std::scoped_lock lock(g_mutex);
    return static_cast<int>(g_state.hotplugs.size());
}

void setHotplugRegisterResult(int result)
{
    std::scoped_lock lock(g_mutex);
    g_state.hotplugRegisterResult = result;
}

// Leaves out stream transfers, which are in flight in the stream engine.
int transfersInFlight()
{
    std::scoped_lock lock(g_mutex);
    return static_cast<int>(g_state.inFlight.size());
}

std::vector<uint8_t> submittedEndpoints()
{
    std::scoped_lock lock(g_mutex);
    return g_state.submittedEndpoints;
}

// The count runs from the last reset() and not from this call: after 4 submissions, a count of 5
// fails the next one. A count of 0 ends the failures.
void failSubmissionsFrom(int count, int result)
{
    std::scoped_lock lock(g_mutex);
    g_state.failSubmissionsFrom = count;
    g_state.failSubmissionResult = result;
}

std::vector<BootLoaderRequest> bootLoaderRequests(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index)->bootLoaderRequests;
}

std::vector<uint8_t> bootLoaderMemory(size_t index, uint32_t address, size_t size)
{
    std::scoped_lock lock(g_mutex);
    const std::map<uint32_t, uint8_t>& ram = g_state.devices.at(index)->bootLoaderRAM;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < size; ++i) {
        // The cast lets an address past the 32-bit end wrap round to 0. Bytes never written come
        // back as 0, as they do for the host.
        const auto found = ram.find(static_cast<uint32_t>(address + i));
        bytes.push_back(found != ram.end() ? found->second : 0);
    }
    return bytes;
}

std::optional<uint32_t> bootLoaderStart(size_t index)
{
    std::scoped_lock lock(g_mutex);
    return g_state.devices.at(index)->bootLoaderStart;
}

namespace backend {

void noteVariantLoaded(int change)
{
    std::scoped_lock lock(g_mutex);
    g_loadedVariants += change;
}

int init(libusb_context** ctx)
{
    std::scoped_lock lock(g_mutex);
    // Counted before the scripted failure, so initCalls includes the calls that fail.
    ++g_state.counters.initCalls;
    recordCall("libusb_init");
    if (g_state.initResult != 0) {
        return g_state.initResult;
    }
    // With a null ctx there is nowhere to return a context, so the default one is used and made
    // known to checkContext.
    libusb_context* pContext = ctx != nullptr ? new libusb_context : &g_defaultContext;
    g_state.contexts.insert(pContext);
    if (ctx != nullptr) {
        *ctx = pContext;
    }
    return LIBUSB_SUCCESS;
}

void exit(libusb_context* ctx)
{
    std::scoped_lock lock(g_mutex);
    ++g_state.counters.exitCalls;
    recordCall("libusb_exit");
    // Checked before the delete below, so exiting a context twice is a fault and not a double
    // delete.
    if (!checkContext(ctx, "libusb_exit")) {
        return;
    }
    libusb_context* pContext = ctx != nullptr ? ctx : &g_defaultContext;
    g_state.contexts.erase(pContext);
    if (pContext != &g_defaultContext) {
        delete pContext;
    }
}

// The level is recorded and has no other effect.
void setDebug(libusb_context*, int level)
{
    std::scoped_lock lock(g_mutex);
    recordCall("libusb_set_debug(" + std::to_string(level) + ")");
}

ssize_t getDeviceList(libusb_context* ctx, libusb_device*** list)
{
    checkOutsideHotplugCallback("libusb_get_device_list");
    std::scoped_lock lock(g_mutex);
    ++g_state.counters.deviceListCalls;
    // The context is checked first, so a call with a bad context leaves a fault even when list is
    // null as well.
    if (!checkContext(ctx, "libusb_get_device_list") || list == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    if (g_state.deviceListResult < 0) {
        return g_state.deviceListResult;
    }
    // One more entry than there are devices, for the null that ends the list.
    auto pList = new libusb_device*[g_state.devices.size() + 1];
    size_t count = 0;
    for (const auto& pDevice : g_state.devices) {
        if (!pDevice->isUnplugged) {
            pList[count] = pDevice.get();
            // Raises the count of the device just stored and then moves on to the next entry. With
            // the second of three devices unplugged, the list is the first, the third and null,
            // and the result is 2.
            ++pList[count++]->references;
        }
    }
    pList[count] = nullptr;
    g_state.lists.insert(pList);
    *list = pList;
    return static_cast<ssize_t>(count);
}

void freeDeviceList(libusb_device** list, int unrefDevices)
{
    std::scoped_lock lock(g_mutex);
    if (list == nullptr) {
        return;
    }
    // Taken out of the set first, so a second free of the same list is reported and does not reach
    // the delete.
    if (g_state.lists.erase(list) == 0) {
        recordFault("libusb_free_device_list: unknown list " + pointerText(list));
        return;
    }
    // With unrefDevices 0 the list goes but its references stay, and the caller has to account for
    // them.
    for (libusb_device** pEntry = list; unrefDevices != 0 && *pEntry != nullptr; ++pEntry) {
        unreference(*pEntry, "libusb_free_device_list");
    }
    delete[] list;
}

uint8_t getBusNumber(libusb_device* dev)
{
    std::scoped_lock lock(g_mutex);
    return checkDevice(dev, "libusb_get_bus_number") != nullptr ? dev->script.bus : 0;
}

// Has no check for hot-plug callbacks, because this is the one call libusb allows inside them.
int getDeviceDescriptor(libusb_device* dev, libusb_device_descriptor* desc)
{
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_get_device_descriptor") == nullptr || desc == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const Device& script = dev->script;
    // A scripted failure leaves desc untouched.
    if (script.descriptorResult != 0) {
        return script.descriptorResult;
    }
    *desc = libusb_device_descriptor{};
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = script.bcdUSB;
    desc->bDeviceClass = script.deviceClass;
    desc->bDeviceSubClass = script.deviceSubClass;
    desc->bDeviceProtocol = script.deviceProtocol;
    // For USB 3 this field is an exponent: 2 to the power of 9 is 512 bytes.
    desc->bMaxPacketSize0 = 9;
    desc->idVendor = script.vendorID;
    desc->idProduct = script.productID;
    desc->bcdDevice = script.bcdDevice;
    desc->iManufacturer = script.iManufacturer;
    desc->iProduct = script.iProduct;
    desc->iSerialNumber = script.iSerialNumber;
    desc->bNumConfigurations = script.numConfigurations;
    return LIBUSB_SUCCESS;
}

int open(libusb_device* dev, libusb_device_handle** handle)
{
    checkOutsideHotplugCallback("libusb_open");
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_open") == nullptr || handle == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_open");
    // Comes before the scripted results, so opening an unplugged device does not use up an entry
    // of the sequence.
    if (dev->isUnplugged) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    std::vector<int>& sequence = dev->script.openResultSequence;
    // The sequence goes first, one entry a call, and openResult applies once it is empty. With the
    // sequence {LIBUSB_ERROR_BUSY, 0} and openResult LIBUSB_ERROR_ACCESS, the first open is busy,
    // the second succeeds and the later ones are refused.
    const int result = sequence.empty() ? dev->script.openResult : sequence.front();
    if (!sequence.empty()) {
        sequence.erase(sequence.begin());
    }
    if (result != 0) {
        return result;
    }
    auto pHandle = new libusb_device_handle;
    pHandle->pDevice = dev;
    // The handle's own reference lets the caller free the device list while the handle stays open.
    ++dev->references;
    g_state.handles.insert(pHandle);
    *handle = pHandle;
    return LIBUSB_SUCCESS;
}

void close(libusb_device_handle* handle)
{
    checkOutsideHotplugCallback("libusb_close");
    // Called before any lock is taken, so a test can hold the close here while other threads go
    // on.
    runBlockingCallHook("libusb_close", handle);
    // libusb stops event handling and closes under the event lock.
    const eventlock::Guard eventLock("libusb_close");
    std::scoped_lock lock(g_mutex);
    // Closing null does nothing and is no fault; an unknown handle is one.
    if (handle == nullptr || checkHandle(handle, "libusb_close") == nullptr) {
        return;
    }
    recordCall("libusb_close");
    // Out of the set before the memory goes, so that later calls with this handle are caught. The
    // device is read from the handle in the next line, which must therefore stay ahead of the
    // delete.
    g_state.handles.erase(handle);
    unreference(handle->pDevice, "libusb_close");
    delete handle;
}

int claimInterface(libusb_device_handle* handle, int interfaceNumber)
{
    checkOutsideHotplugCallback("libusb_claim_interface");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_claim_interface") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_claim_interface(" + std::to_string(interfaceNumber) + ")");
    const int result = handle->pDevice->script.claimResult;
    // A scripted failure claims nothing, so transfers on this interface are then reported as
    // unclaimed.
    if (result == 0) {
        handle->claimed.insert(interfaceNumber);
    }
    return result;
}

int releaseInterface(libusb_device_handle* handle, int interfaceNumber)
{
    checkOutsideHotplugCallback("libusb_release_interface");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_release_interface") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_release_interface(" + std::to_string(interfaceNumber) + ")");
    // A scripted failure leaves the interface claimed.
    if (handle->pDevice->script.releaseResult != 0) {
        return handle->pDevice->script.releaseResult;
    }
    // The number of entries erased tells whether the interface was claimed, so a second release
    // gives LIBUSB_ERROR_NOT_FOUND.
    return handle->claimed.erase(interfaceNumber) != 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting)
{
    checkOutsideHotplugCallback("libusb_set_interface_alt_setting");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_set_interface_alt_setting") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_set_interface_alt_setting(" + std::to_string(interfaceNumber) + ", " +
               std::to_string(alternateSetting) + ")");
    if (handle->pDevice->script.altSettingResult != 0) {
        return handle->pDevice->script.altSettingResult;
    }
    // Needs a claim made through this same handle. The setting chosen is in the call record and is
    // not kept anywhere else.
    return handle->claimed.count(interfaceNumber) != 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

int controlTransfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                    unsigned char* data, uint16_t length, unsigned int timeout)
{
    checkOutsideHotplugCallback("libusb_control_transfer");
    // Before the guard on purpose; see isSynchronousTransferPossible.
    if (!isSynchronousTransferPossible("libusb_control_transfer")) {
        return LIBUSB_ERROR_BUSY;
    }
    const eventlock::Guard eventLock("libusb_control_transfer");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_control_transfer") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    char text[96];
    snprintf(text, sizeof(text), "libusb_control_transfer(0x%02x, %u, %u, 0x%02x, %u, %u)", requestType, request, value,
             index, length, timeout);
    recordCall(text);
    libusb_device& device = *handle->pDevice;
    if (device.isUnplugged) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    constexpr uint8_t kBootLoaderRequest = 0xA0;
    constexpr uint8_t kVendorToDevice = 0x42;
    constexpr uint8_t kVendorFromDevice = 0xC2;
    if (device.script.isBootLoader && request == kBootLoaderRequest &&
        (requestType == kVendorToDevice || requestType == kVendorFromDevice)) {
        // The index gives the upper half of the address and the value the lower: index 1 with
        // value 0x0200 is 0x00010200.
        const uint32_t address = static_cast<uint32_t>(index) << 16 | value;
        // Recorded before the data pointer is checked, so a request refused for null data still
        // shows up.
        device.bootLoaderRequests.push_back({requestType, address, length});
        // A write without data gives the start address. It has to be handled before the null
        // check, since such a request needs no buffer.
        if (requestType == kVendorToDevice && length == 0) {
            device.bootLoaderStart = address;
            return 0;
        }
        if (data == nullptr) {
            return LIBUSB_ERROR_INVALID_PARAM;
        }
        if (requestType == kVendorToDevice) {
            for (uint16_t i = 0; i < length; ++i) {
                // Stored byte by byte, so chunks may come in any order and overlap, and the last
                // write to an address counts.
                device.bootLoaderRAM[address + i] = data[i];
            }
            ++device.bootLoaderWrites;
            return length;
        }
        for (uint16_t i = 0; i < length; ++i) {
            const auto found = device.bootLoaderRAM.find(address + i);
            data[i] = found != device.bootLoaderRAM.end() ? found->second : 0;
        }
        // Plays a chunk that went wrong on its way. With bootLoaderCorruptChunk 2, reads after the
        // third write and before the fourth have their first byte inverted. The stored RAM stays
        // right, and so does what bootLoaderMemory returns.
        if (length > 0 && device.bootLoaderWrites - 1 == device.script.bootLoaderCorruptChunk) {
            data[0] = static_cast<unsigned char>(~data[0]);
        }
        return length;
    }
    // SET_FEATURE(ENDPOINT_HALT) to an endpoint.
    constexpr uint8_t kToEndpoint = 0x02;
    constexpr uint8_t kSetFeature = 3;
    // Here the index is the endpoint's address. The halt is noted for the control channel's bulk
    // transfers and passed to the stream engine; clearHalt undoes both.
    if (requestType == kToEndpoint && request == kSetFeature && value == 0 && length == 0) {
        handle->pDevice->haltedEndpoints.insert(static_cast<uint8_t>(index));
        streamengine::setHalted(indexOf(handle->pDevice), static_cast<uint8_t>(index), true);
        return LIBUSB_SUCCESS;
    }
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                 int* transferred, unsigned int timeout)
{
    checkOutsideHotplugCallback("libusb_bulk_transfer");
    runBlockingCallHook("libusb_bulk_transfer", handle);
    // Comes after the hook, so the hook sees the call even if it is then refused.
    if (!isSynchronousTransferPossible("libusb_bulk_transfer")) {
        return LIBUSB_ERROR_BUSY;
    }
    const eventlock::Guard eventLock("libusb_bulk_transfer");
    std::scoped_lock lock(g_mutex);
    // Calls refused here do not appear in bulkTransfers; those that fail further down do.
    if (checkHandle(handle, "libusb_bulk_transfer") == nullptr || data == nullptr || length < 0 ||
        transferred == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    *transferred = 0;
    libusb_device& device = *handle->pDevice;
    const GenCPDevice& script = device.script.genCP;
    // Stays the result for endpoints that are not the control channel's.
    int result = LIBUSB_ERROR_NOT_SUPPORTED;
    if (device.isUnplugged) {
        result = LIBUSB_ERROR_NO_DEVICE;
    } else if (script.isPresent && (endpoint == script.outEndpoint || endpoint == script.inEndpoint)) {
        // A missing claim is noted as a fault, and the transfer goes on.
        if (handle->claimed.count(script.interfaceNumber) == 0) {
            recordFault("libusb_bulk_transfer: interface " + std::to_string(script.interfaceNumber) + " not claimed");
        }
        // Stays so until clearHalt, for the IN and the OUT endpoint separately.
        if (device.haltedEndpoints.count(endpoint) != 0) {
            result = LIBUSB_ERROR_PIPE;
        } else if (endpoint == script.outEndpoint) {
            result = gencp::receiveCommand(device, data, length);
            *transferred = result == LIBUSB_SUCCESS ? length : 0;
        } else {
            // Sets transferred itself, since an acknowledge that was cut short has delivered bytes
            // as well as an error.
            result = gencp::sendAcknowledge(device, data, length, transferred);
        }
    }
    if (g_state.isRecording) {
        // The time-out is recorded for the test to check; no transfer here waits for it.
        g_state.bulkTransfers.push_back({endpoint, length, timeout, result});
    }
    return result;
}

int clearHalt(libusb_device_handle* handle, unsigned char endpoint)
{
    checkOutsideHotplugCallback("libusb_clear_halt");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_clear_halt") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    char text[48];
    snprintf(text, sizeof(text), "libusb_clear_halt(0x%02x)", endpoint);
    recordCall(text);
    // Clearing an endpoint that is not halted is harmless and succeeds too.
    handle->pDevice->haltedEndpoints.erase(endpoint);
    streamengine::setHalted(indexOf(handle->pDevice), endpoint, false);
    return LIBUSB_SUCCESS;
}

void freeConfigDescriptor(libusb_config_descriptor* config)
{
    std::scoped_lock lock(g_mutex);
    // The erase destroys the ConfigStorage and with it everything the descriptor points at, so
    // pointers into it end here. Null is ignored.
    if (config != nullptr && g_state.configs.erase(config) == 0) {
        recordFault("libusb_free_config_descriptor: unknown descriptor " + pointerText(config));
    }
}

int getActiveConfigDescriptor(libusb_device* dev, libusb_config_descriptor** config)
{
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_get_active_config_descriptor") == nullptr || config == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const Device& script = dev->script;
    const auto active =
        std::find_if(script.configurations.begin(), script.configurations.end(),
                     [&script](const Configuration& c) { return c.value == script.activeConfiguration; });
    // Configuration 0 means that the device is not configured, so there is no descriptor to give
    // even if the script lists a value of 0.
    if (script.activeConfiguration == 0 || active == script.configurations.end()) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    std::unique_ptr<ConfigStorage> pStorage = buildConfig(*active);
    *config = &pStorage->config;
    // std::move is only a cast, so pStorage still holds the object while the key is worked out;
    // the pointer changes owner inside emplace.
    g_state.configs.emplace(&pStorage->config, std::move(pStorage));
    return LIBUSB_SUCCESS;
}

int getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length)
{
    checkOutsideHotplugCallback("libusb_get_string_descriptor_ascii");
    // A control transfer of its own.
    if (!isSynchronousTransferPossible("libusb_get_string_descriptor_ascii")) {
        return LIBUSB_ERROR_BUSY;
    }
    const eventlock::Guard eventLock("libusb_get_string_descriptor_ascii");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_get_string_descriptor_ascii") == nullptr || index == 0 || data == nullptr ||
        length < 1) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const auto found = handle->pDevice->script.strings.find(index);
    // A string the script does not have is answered like a device that stalls the request.
    if (found == handle->pDevice->script.strings.end()) {
        return LIBUSB_ERROR_PIPE;
    }
    // Leaves room for the terminating null: \"Camera\" read with length 4 gives \"Cam\" and
    // returns 3. The length is at least 1 here, so the subtraction cannot wrap.
    const size_t count = std::min(found->second.size(), static_cast<size_t>(length) - 1);
    std::memcpy(data, found->second.data(), count);
    data[count] = '\0';
    return static_cast<int>(count);
}

libusb_transfer* allocTransfer(int isoPackets)
{
    std::scoped_lock lock(g_mutex);
    if (isoPackets < 0 || streamengine::takeAllocationFailure()) {
        return nullptr;
    }
    // A libusb_transfer ends in an open array of packet descriptors, which has to lie in the same
    // allocation. With 0 packets the size is that of the struct alone.
    const size_t size =
        sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * static_cast<size_t>(isoPackets);
    // Zeroed, so that fields the caller leaves alone read as 0 or null; deliverReady relies on
    // this for a callback never set.
    auto pTransfer = static_cast<libusb_transfer*>(std::calloc(1, size));
    if (pTransfer != nullptr) {
        pTransfer->num_iso_packets = isoPackets;
        g_state.transfers.insert(pTransfer);
    }
    return pTransfer;
}

int submitTransfer(libusb_transfer* transfer)
{
    checkOutsideHotplugCallback("libusb_submit_transfer");
    std::scoped_lock lock(g_mutex);
    // Looked up before the transfer is read, so one already freed is reported and not followed.
    if (transfer == nullptr || g_state.transfers.count(transfer) == 0) {
        recordFault("libusb_submit_transfer: unknown transfer " + pointerText(transfer));
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    if (checkHandle(transfer->dev_handle, "libusb_submit_transfer") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const auto known = std::find_if(g_state.devices.begin(), g_state.devices.end(), [transfer](const auto& pDevice) {
        return pDevice.get() == transfer->dev_handle->pDevice;
    });
    // The device is always found, because a known handle points to one of ours and devices stay
    // until reset().
    const size_t index = static_cast<size_t>(known - g_state.devices.begin());
    if (streamengine::isStreamEndpoint(index, transfer->endpoint)) {
        const Device& script = (*known)->script;
        for (const Configuration& configuration : script.configurations) {
            // Only the active configuration's endpoints exist on the bus, so the claim is checked
            // against its interfaces.
            if (configuration.value != script.activeConfiguration) {
                continue;
            }
            for (size_t number = 0; number < configuration.interfaces.size(); ++number) {
                for (const AltSetting& setting : configuration.interfaces[number].altSettings) {
                    const bool hasEndpoint = std::any_of(
                        setting.endpoints.begin(), setting.endpoints.end(),
                        [transfer](const Endpoint& endpoint) { return endpoint.address == transfer->endpoint; });
                    // An unclaimed interface is noted as a fault, and the submission goes on to
                    // the engine.
                    if (hasEndpoint && transfer->dev_handle->claimed.count(static_cast<int>(number)) == 0) {
                        recordFault("libusb_submit_transfer: interface " + std::to_string(number) + " not claimed");
                    }
                }
            }
        }
        // Stream transfers leave here, so they take no part in the submission count, the scripted
        // failures or submittedEndpoints below.
        return streamengine::submit(index, transfer);
    }
    // Any other IN endpoint: the transfers complete with what queueInTransfer gives (the event endpoint).
    const auto busy = std::find_if(g_state.inFlight.begin(), g_state.inFlight.end(),
                                   [transfer](const State::InFlight& entry) { return entry.pTransfer == transfer; });
    if (busy != g_state.inFlight.end()) {
        recordFault("libusb_submit_transfer: transfer " + pointerText(transfer) + " submitted twice");
        return LIBUSB_ERROR_BUSY;
    }
    // Counted before the test, so a failed submission counts too and the failures go on from
    // there.
    ++g_state.submissions;
    if (g_state.failSubmissionsFrom > 0 && g_state.submissions >= g_state.failSubmissionsFrom) {
        return g_state.failSubmissionResult;
    }
    libusb_device* pDevice = transfer->dev_handle->pDevice;
    if (pDevice->isUnplugged) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    // Only bulk IN transfers can be completed here. A null buffer is accepted with length 0, and
    // takeDelivery then copies nothing.
    if ((transfer->endpoint & LIBUSB_ENDPOINT_IN) == 0 || transfer->type != LIBUSB_TRANSFER_TYPE_BULK ||
        transfer->length < 0 || (transfer->length > 0 && transfer->buffer == nullptr)) {
        return LIBUSB_ERROR_NOT_SUPPORTED;
    }
    // Noted for accepted submissions only, once for each time a transfer is submitted.
    g_state.submittedEndpoints.push_back(transfer->endpoint);
    g_state.inFlight.push_back({transfer, pDevice, false});
    g_eventsChanged.notify_all();
    return LIBUSB_SUCCESS;
}

void freeTransfer(libusb_transfer* transfer)
{
    std::scoped_lock lock(g_mutex);
    if (transfer == nullptr) {
        return;
    }
    // Removed from the set first, so a second free is reported and does not reach std::free.
    if (g_state.transfers.erase(transfer) == 0) {
        recordFault("libusb_free_transfer: unknown transfer " + pointerText(transfer));
        return;
    }
    const auto busy = std::find_if(g_state.inFlight.begin(), g_state.inFlight.end(),
                                   [transfer](const State::InFlight& entry) { return entry.pTransfer == transfer; });
    if (busy != g_state.inFlight.end()) {
        recordFault("libusb_free_transfer: transfer " + pointerText(transfer) + " freed while in flight");
        // Must go from the list before the memory is freed, or the next pump would write a status
        // into it. The same holds for the engine's forget below.
        g_state.inFlight.erase(busy);
    } else if (streamengine::isInFlight(transfer)) {
        recordFault("libusb_free_transfer: transfer freed in flight");
        streamengine::forget(transfer);
    }
    std::free(transfer);
}

int cancelTransfer(libusb_transfer* transfer)
{
    checkOutsideHotplugCallback("libusb_cancel_transfer");
    std::scoped_lock lock(g_mutex);
    if (transfer == nullptr || g_state.transfers.count(transfer) == 0) {
        recordFault("libusb_cancel_transfer: unknown transfer " + pointerText(transfer));
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const auto busy = std::find_if(g_state.inFlight.begin(), g_state.inFlight.end(),
                                   [transfer](const State::InFlight& entry) { return entry.pTransfer == transfer; });
    // Not one of the transfers kept here, so the stream engine decides whether there is anything
    // to cancel.
    if (busy == g_state.inFlight.end()) {
        return streamengine::cancel(transfer);
    }
    if (busy->isCancelled) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    // Only marks the transfer. It stays in flight until an event pump completes it with
    // LIBUSB_TRANSFER_CANCELLED, so the caller has to wait for the callback before freeing it.
    busy->isCancelled = true;
    g_eventsChanged.notify_all();
    return LIBUSB_SUCCESS;
}

namespace {

// What one event pump delivers: hot-plug events for every callback, then completed transfers.
struct Delivery
{
    // Holds copies of the registrations, as the callbacks run without g_mutex and may themselves
    // change the list of registrations.
    std::vector<std::pair<State::Hotplug, std::pair<libusb_device*, libusb_hotplug_event>>> hotplugCalls;
    std::vector<libusb_transfer*> completed;

    bool isEmpty() const { return hotplugCalls.empty() && completed.empty(); }
};

// Takes everything ready for delivery, with g_mutex held.
Delivery takeDelivery()
{
    Delivery delivery;
    // An event goes to the callbacks registered now and not to those registered when it happened.
    // If there are none left, it is dropped.
    while (!g_state.hotplugEvents.empty()) {
        const auto event = g_state.hotplugEvents.front();
        g_state.hotplugEvents.pop_front();
        for (const State::Hotplug& hotplug : g_state.hotplugs) {
            delivery.hotplugCalls.emplace_back(hotplug, event);
        }
    }
    // Goes through in the order of submission, so of two transfers on one endpoint the earlier
    // gets the first completion queued.
    for (auto entry = g_state.inFlight.begin(); entry != g_state.inFlight.end();) {
        libusb_transfer* pTransfer = entry->pTransfer;
        auto& queue = entry->pDevice->inCompletions[pTransfer->endpoint];
        bool isReady = true;
        // A cancel wins over an unplug, and both win over queued data, which then stays in the
        // queue.
        if (entry->isCancelled) {
            pTransfer->status = LIBUSB_TRANSFER_CANCELLED;
            pTransfer->actual_length = 0;
        } else if (entry->pDevice->isUnplugged) {
            pTransfer->status = LIBUSB_TRANSFER_NO_DEVICE;
            pTransfer->actual_length = 0;
        } else if (!queue.empty()) {
            const auto& [bytes, status] = queue.front();
            // Bytes beyond the transfer's length are dropped without an error: 10 queued bytes for
            // a length of 8 give 8, with the status as queued.
            const size_t count = std::min(bytes.size(), static_cast<size_t>(pTransfer->length));
            if (count > 0) {
                std::memcpy(pTransfer->buffer, bytes.data(), count);
            }
            pTransfer->actual_length = static_cast<int>(count);
            pTransfer->status = static_cast<libusb_transfer_status>(status);
            // Comes after the last use of bytes and status, which refer to the entry removed here.
            queue.pop_front();
        } else {
            isReady = false;
        }
        if (isReady) {
            delivery.completed.push_back(pTransfer);
            // The transfer is out of flight before its callback runs, so the callback may submit
            // it again or free it.
            entry = g_state.inFlight.erase(entry);
        } else {
            ++entry;
        }
    }
    return delivery;
}

// Delivers what is ready now; whether anything was.
bool deliverReady()
{
    // Callbacks run inside event handling, under the event lock, which is taken before the fake's state lock.
    const eventlock::Guard eventLock("libusb_handle_events_timeout_completed");
    // A unique_lock, because it is released for the callbacks and taken again after them.
    std::unique_lock lock(g_mutex);
    const Delivery delivery = takeDelivery();
    // As libusb does, a reference is held on the device for the time of its callback.
    for (const auto& call : delivery.hotplugCalls) {
        ++call.second.first->references;
    }
    g_state.hotplugCallbacksStarted += static_cast<int>(delivery.hotplugCalls.size());
    // Callbacks call back into the fake, for instance to submit a transfer again, and would hang
    // on g_mutex if it were still held.
    lock.unlock();
    for (const auto& [hotplug, event] : delivery.hotplugCalls) {
        // Marks the thread for this one callback, which is how checkOutsideHotplugCallback knows
        // where it is. The transfer callbacks below run without it and may submit.
        const eventlock::HotplugCallbackScope scope;
        hotplug.callback(&g_defaultContext, event.first, event.second, hotplug.userData);
    }
    for (libusb_transfer* pTransfer : delivery.completed) {
        if (pTransfer->callback != nullptr) {
            // The callback may free the transfer, so it must not be touched after this.
            pTransfer->callback(pTransfer);
        }
    }
    lock.lock();
    for (const auto& call : delivery.hotplugCalls) {
        // Lowers what was raised above. The devices are still there, as neither a callback's close
        // nor an unplug removes one.
        --call.second.first->references;
    }
    if (!delivery.isEmpty()) {
        g_eventsChanged.notify_all();
    }
    return !delivery.isEmpty();
}

// Pumping compares this number before and after a call of the engine, to tell whether the engine
// delivered something.
uint64_t streamDeliveries()
{
    const StreamCounters counters = streamCounters();
    return counters.completed + counters.cancelled;
}

// Delivers what is ready of hot-plug, the other IN transfers and the stream engine, or waits up to the time-out
// (null: a second) for something, unless *completed is set. Waits in short slices on the stream engine, so that
// both sides are served.
int pumpEvents(const struct timeval* tv, int* completed)
{
    checkOutsideHotplugCallback("libusb_handle_events_timeout_completed");
    // Both branches end up in microseconds: a tv of 1 s and 500000 us is 1500000.
    const auto wait = tv != nullptr ? std::chrono::seconds(tv->tv_sec) + std::chrono::microseconds(tv->tv_usec)
                                    : std::chrono::microseconds(std::chrono::seconds(1));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    constexpr auto kSlice = std::chrono::microseconds(2000);
    bool isStreamOnly = false;
    {
        std::scoped_lock lock(g_mutex);
        // Decided once on entry. A registration or a transfer that comes in during this wait is
        // served by the next pump.
        isStreamOnly = g_state.hotplugs.empty() && g_state.hotplugEvents.empty() && g_state.inFlight.empty();
    }
    if (isStreamOnly) {
        // One call of the engine per pump, as its cancel delays count them.
        timeval wholeTv{static_cast<time_t>(wait.count() / 1000000), static_cast<suseconds_t>(wait.count() % 1000000)};
        return streamengine::handleEvents(&wholeTv, completed);
    }
    while (true) {
        // Tried before waiting, so that something already there is delivered without delay and
        // ends the pump.
        if (deliverReady()) {
            return LIBUSB_SUCCESS;
        }
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        // Held between zero and one slice: with 5000 us left it is 2000, with 700 left it is 700,
        // and past the deadline it is 0. A zero time-out thus makes one round and returns.
        const auto slice = std::max(std::chrono::microseconds(0), std::min(left, kSlice));
        // A slice is far below a second, so the seconds are 0.
        timeval sliceTv{0, static_cast<suseconds_t>(slice.count())};
        const uint64_t before = streamDeliveries();
        streamengine::handleEvents(&sliceTv, completed);
        // Set by completion callbacks that other pumping threads run.
        const bool isCompleted = completed != nullptr && __atomic_load_n(completed, __ATOMIC_ACQUIRE) != 0;
        if (streamDeliveries() != before || isCompleted || std::chrono::steady_clock::now() >= deadline) {
            // Picks up what became ready while the engine had the thread, so that it does not have
            // to wait for the next pump.
            deliverReady();
            return LIBUSB_SUCCESS;
        }
    }
}

} // namespace

int handleEvents(libusb_context*)
{
    return pumpEvents(nullptr, nullptr);
}

int getConfiguration(libusb_device_handle* handle, int* config)
{
    checkOutsideHotplugCallback("libusb_get_configuration");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_get_configuration") == nullptr || config == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_get_configuration");
    // A scripted failure leaves config untouched.
    if (handle->pDevice->script.getConfigurationResult != 0) {
        return handle->pDevice->script.getConfigurationResult;
    }
    *config = handle->pDevice->script.activeConfiguration;
    return LIBUSB_SUCCESS;
}

int setConfiguration(libusb_device_handle* handle, int configuration)
{
    checkOutsideHotplugCallback("libusb_set_configuration");
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_set_configuration") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    recordCall("libusb_set_configuration(" + std::to_string(configuration) + ")");
    Device& script = handle->pDevice->script;
    const bool exists = std::any_of(script.configurations.begin(), script.configurations.end(),
                                    [configuration](const Configuration& c) { return c.value == configuration; });
    // Zero and negative values need no entry in the script: they take the device out of its
    // configuration.
    if (configuration > 0 && !exists) {
        return LIBUSB_ERROR_NOT_FOUND;
    }
    // Stores -1 as 0, the value that getActiveConfigDescriptor takes for not configured. The
    // script itself is changed, so the test sees the new value through device().
    script.activeConfiguration = std::max(configuration, 0);
    return LIBUSB_SUCCESS;
}

const libusb_version* getVersion()
{
    // Needs no lock, as the version is a constant and stays valid for the whole run.
    return &kVersion;
}

const char* errorName(int code)
{
    // Returns string literals, so the caller neither frees nor copies them.
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "**UNKNOWN**";
}

int getDeviceSpeed(libusb_device* dev)
{
    std::scoped_lock lock(g_mutex);
    return checkDevice(dev, "libusb_get_device_speed") != nullptr ? dev->script.speed : LIBUSB_SPEED_UNKNOWN;
}

libusb_device* getParent(libusb_device* dev)
{
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_get_parent") == nullptr || dev->script.ports.empty()) {
        return nullptr;
    }
    // The parent's path is the device's without its last port: for ports {1, 4} it is {1}, and for
    // {1} it is the empty path of a root hub on the same bus.
    const std::vector<uint8_t> parentPorts(dev->script.ports.begin(), dev->script.ports.end() - 1);
    for (const auto& pCandidate : g_state.devices) {
        if (pCandidate->script.bus == dev->script.bus && pCandidate->script.ports == parentPorts) {
            // Gives no reference along with the pointer; the parent must be held in some other
            // way, such as by a device list, or using it is a fault.
            return pCandidate.get();
        }
    }
    return nullptr;
}

uint8_t getPortNumber(libusb_device* dev)
{
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_get_port_number") == nullptr || dev->script.ports.empty()) {
        return 0;
    }
    // The last port of the path is the one the device itself is plugged into; a device with an
    // empty path gives 0.
    return dev->script.ports.back();
}

int getPortNumbers(libusb_device* dev, uint8_t* ports, int length)
{
    std::scoped_lock lock(g_mutex);
    if (checkDevice(dev, "libusb_get_port_numbers") == nullptr || ports == nullptr || length < 1) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    const std::vector<uint8_t>& path = dev->script.ports;
    // A path that does not fit is refused whole: three ports with length 2 give
    // LIBUSB_ERROR_OVERFLOW and write nothing.
    if (path.size() > static_cast<size_t>(length)) {
        return LIBUSB_ERROR_OVERFLOW;
    }
    std::copy(path.begin(), path.end(), ports);
    return static_cast<int>(path.size());
}

int handleEventsCompleted(libusb_context*, int* completed)
{
    return pumpEvents(nullptr, completed);
}

int handleEventsTimeoutCompleted(libusb_context*, struct timeval* tv, int* completed)
{
    return pumpEvents(tv, completed);
}

int hasCapability(uint32_t capability)
{
    std::scoped_lock lock(g_mutex);
    if (capability == LIBUSB_CAP_HAS_CAPABILITY) {
        return 1;
    }
    // Any capability other than these two is denied.
    return capability == LIBUSB_CAP_HAS_HOTPLUG && g_state.hasHotplug ? 1 : 0;
}

int hotplugRegisterCallback(libusb_context* ctx, int events, int flags, int, int, int,
                            libusb_hotplug_callback_fn callback, void* userData,
                            libusb_hotplug_callback_handle* callbackHandle)
{
    // Filled under the lock and reported after it is released, because the callback may call
    // getDeviceDescriptor, which locks g_mutex.
    std::vector<libusb_device*> present;
    {
        std::scoped_lock lock(g_mutex);
        if (!checkContext(ctx, "libusb_hotplug_register_callback")) {
            return LIBUSB_ERROR_INVALID_PARAM;
        }
        recordCall("libusb_hotplug_register_callback");
        if (!g_state.hasHotplug) {
            return LIBUSB_ERROR_NOT_SUPPORTED;
        }
        if (g_state.hotplugRegisterResult != 0) {
            return g_state.hotplugRegisterResult;
        }
        if (callback == nullptr || events == 0) {
            return LIBUSB_ERROR_INVALID_PARAM;
        }
        // The first registration after a reset() gets 1. Handles are not used twice, so an old one
        // cannot remove a newer registration.
        const libusb_hotplug_callback_handle handle = g_state.nextHotplugHandle++;
        g_state.hotplugs.push_back({handle, callback, userData});
        if (callbackHandle != nullptr) {
            *callbackHandle = handle;
        }
        // Covers the devices already plugged in; arrivals from now on come through the event pump.
        if ((flags & LIBUSB_HOTPLUG_ENUMERATE) != 0 && (events & LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) != 0) {
            for (const auto& pDevice : g_state.devices) {
                if (!pDevice->isUnplugged) {
                    present.push_back(pDevice.get());
                    ++pDevice->references;
                }
            }
            // Counted before the callbacks start, as deliverReady does.
            g_state.hotplugCallbacksStarted += static_cast<int>(present.size());
        }
    }
    // As libusb does, the devices present are reported from inside the registration, referenced meanwhile.
    for (libusb_device* pDevice : present) {
        const eventlock::HotplugCallbackScope scope;
        callback(&g_defaultContext, pDevice, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, userData);
    }
    std::scoped_lock lock(g_mutex);
    for (libusb_device* pDevice : present) {
        --pDevice->references;
    }
    return LIBUSB_SUCCESS;
}

void hotplugDeregisterCallback(libusb_context*, libusb_hotplug_callback_handle callbackHandle)
{
    std::scoped_lock lock(g_mutex);
    recordCall("libusb_hotplug_deregister_callback");
    const auto found =
        std::find_if(g_state.hotplugs.begin(), g_state.hotplugs.end(),
                     [callbackHandle](const State::Hotplug& entry) { return entry.handle == callbackHandle; });
    // Reported and otherwise ignored, so deregistering twice is a fault but does no damage.
    if (found == g_state.hotplugs.end()) {
        recordFault("libusb_hotplug_deregister_callback: unknown handle " + std::to_string(callbackHandle));
        return;
    }
    // Events still queued stay there; a later pump hands them to the callbacks that remain.
    g_state.hotplugs.erase(found);
}

int setAutoDetachKernelDriver(libusb_device_handle* handle, int enable)
{
    std::scoped_lock lock(g_mutex);
    if (checkHandle(handle, "libusb_set_auto_detach_kernel_driver") == nullptr) {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    // The setting is recorded and not acted on; the result is whatever the script says.
    recordCall("libusb_set_auto_detach_kernel_driver(" + std::to_string(enable) + ")");
    return handle->pDevice->script.autoDetachResult;
}

} // namespace backend

} // namespace fakeusb
