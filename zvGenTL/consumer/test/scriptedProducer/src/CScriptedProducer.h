#pragma once

#include "scriptedProducer/scriptedProducerControl.h"

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace scripted {

// One scripted answer of an information query.
struct InfoReply
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string bytes;
    // What a size query is told; -1: the size of bytes.
    int64_t sizeForQuery = -1;
    // What the caller is told after the copy; -1: the bytes copied.
    int64_t sizeAfterData = -1;
};

struct InfoKey
{
    int32_t table;
    int32_t module;
    std::string id;
    int32_t command;
    uint32_t index;

    auto operator<=>(const InfoKey&) const = default;
};

// A port's registers: ranges that an access must lie in whole.
class RegisterSpace
{
public:
    RegisterSpace() { m_ranges[0].resize(SCRIPTED_REGISTER_SPACE_SIZE); }
    // Writes into the range holding [address, address + size) or makes a new range there.
    void store(uint64_t address, const uint8_t* pData, size_t size);
    bool read(uint64_t address, void* pBuffer, size_t size) const;
    bool write(uint64_t address, const void* pBuffer, size_t size);

private:
    // The range holding [address, address + size), or null.
    const std::vector<uint8_t>* rangeOf(uint64_t address, size_t size, uint64_t* pStart) const;

    std::map<uint64_t, std::vector<uint8_t>> m_ranges;
};

struct Module;

// The device behind a remote device made a file device (SCRIPTED_CMD_SET_FILE_DEVICE).
struct FileDevice
{
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, std::vector<uint8_t>> flashed;
    // Open files and their mode (0 Read, 1 Write, 2 ReadWrite).
    std::map<std::string, uint32_t> openModes;
    // How many device-list updates of the interface miss the device after a reset.
    uint32_t updatesAway = 1;
};

struct QueuedEvent
{
    std::string data;
    // What EventGetData reports; -1: the data's size.
    int64_t sizeAfterData = -1;
};

struct Event
{
    Module* pSource = nullptr;
    EVENT_TYPE type = EVENT_ERROR;
    std::deque<QueuedEvent> queue;
    uint64_t fired = 0;
    bool isKilled = false;
    std::condition_variable changed;
};

// One buffer of a data stream: the consumer's memory, or the producer's own for DSAllocAndAnnounceBuffer.
struct Buffer
{
    void* pMemory = nullptr;
    size_t size = 0;
    void* pPrivate = nullptr;
    std::vector<uint8_t> ownMemory;
};

struct Module
{
    int32_t kind = SCRIPTED_MODULE_SYSTEM;
    std::string id;
    Module* pParent = nullptr;
    bool isOpen = false;
    RegisterSpace registers;
    std::map<EVENT_TYPE, std::shared_ptr<Event>> events;
    // Interfaces of the system, devices of an interface.
    std::vector<std::unique_ptr<Module>> children;
    // The remote device of a device.
    std::unique_ptr<Module> pRemote;
    // Of a remote device made a file device.
    std::unique_ptr<FileDevice> pFileDevice;
    // Of an interface: devices reset and missing from its list, with the list updates they stay away still.
    std::vector<std::pair<std::unique_ptr<Module>, uint32_t>> away;
    // Of an interface: whether its device list changed since the last update.
    bool hasDeviceListChanged = false;
    // What GCReadPort reports after a read; -1: the size read.
    int64_t readSizeReport = -1;
    // The data streams of a device.
    std::vector<std::unique_ptr<Module>> streams;
    // Of a stream: its GenTL ID, announced buffers, the input queue and whether it acquires.
    std::string streamID;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::deque<Buffer*> inputQueue;
    // Delivered before EVENT_NEW_BUFFER was registered: handed to the event when it is.
    std::deque<Buffer*> outputQueue;
    bool isAcquiring = false;
};

struct Injection
{
    uint64_t callNumber; // 0: every call
    GC_ERROR code;
    std::string lastError;
};

// The state of the scripted producer: one per loaded library. Every GenTL call and control request runs under
// the mutex that lock() takes; EventGetData waits on an event with it released.
class CScriptedProducer
{
public:
    static CScriptedProducer& instance();

    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(m_mutex); }

    // Counts and logs a call of function; the injected failure of this call, or GC_ERR_SUCCESS.
    GC_ERROR enter(const char* function);
    // The scripted wait before every call of function, 0 for none.
    uint64_t delayOf(const char* function) const;
    // Adds "<function> returned" to the call log (delayed calls only).
    void leave(const char* function);
    // The text GetVersion returns; null until scripted. Valid until the next SCRIPTED_CMD_SET_VERSION.
    const char* versionText() const { return m_hasVersion ? m_version.c_str() : nullptr; }
    // Adds a line to the access log (see SCRIPTED_CMD_GET_ACCESS_LOG) while calls are logged.
    void recordAccess(const char* function, const std::string& id, uint64_t number, uint64_t size, const void* pData,
                      size_t dataSize);
    // Leaves code and text as the calling thread's last error and returns code.
    GC_ERROR fail(GC_ERROR code, const std::string& text);
    struct LastError
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        std::string text;
    };
    // The calling thread's last error.
    LastError lastError() const;

    GC_ERROR control(const SCRIPTED_REQUEST& request);

    // What a register write does on a file device: runs a file operation, copies user sets or resets the device.
    void afterFileDeviceWrite(Module& port, uint64_t address, size_t size);
    // A device-list update of interface: devices away long enough come back; whether the list changed.
    bool updateDeviceList(Module& interface);

    // Answers a query from the scripted entry of key when there is one; hasEntry tells whether there was.
    GC_ERROR replyFromTable(const InfoKey& key, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool* hasEntry);
    const InfoReply* findInfo(const InfoKey& key) const;
    uint32_t countURLs(const Module& port) const;

    bool isInitialised = false;
    Module system;

    // Open modules by handle (the module's address); null for a handle that is not open (or of another kind when
    // kind is not negative).
    Module* openModule(const void* handle, int32_t kind = -1) const;
    void markOpen(Module& module, bool isOpen);
    Module* findChild(Module& parent, const std::string& id) const;
    std::shared_ptr<Event> findEvent(const void* handle) const;
    void addEvent(const std::shared_ptr<Event>& pEvent) { m_events[pEvent.get()] = pEvent; }
    void removeEvent(const void* handle) { m_events.erase(handle); }
    // Closes every module and drops every event (waiters see GC_ERR_ABORT).
    void closeAll();

    bool hasInterfaceListChanged = true;

private:
    CScriptedProducer();
    void reset();
    Module* moduleOf(int32_t kind, const char* pID);
    void setDefaultInfo(const Module& module);
    void setText(int32_t table, const Module& module, int32_t command, const std::string& text, uint32_t index = 0);
    void setValue(int32_t table, const Module& module, int32_t command, INFO_DATATYPE type, const void* pValue,
                  size_t size, uint32_t index = 0);
    GC_ERROR setDescription(Module& port, const std::string& fileName, const std::string& description);
    GC_ERROR pushEvent(const SCRIPTED_REQUEST& request);
    GC_ERROR copyLog(const std::vector<std::string>& log, const SCRIPTED_REQUEST& request) const;
    GC_ERROR getDeviceFile(const SCRIPTED_REQUEST& request);
    GC_ERROR getRegisters(const SCRIPTED_REQUEST& request);
    GC_ERROR restoreDevice(const SCRIPTED_REQUEST& request);
    void runFileOperation(Module& port);
    void resetFileDevice(Module& port);

    std::mutex m_mutex;
    std::map<InfoKey, InfoReply> m_info;
    std::map<std::string, uint64_t> m_callCounts;
    std::map<std::string, std::vector<Injection>> m_injections;
    std::vector<std::string> m_callLog;
    std::vector<std::string> m_accessLog;
    bool m_isCallLogOn = true;
    std::set<const void*> m_openHandles;
    // Guards m_lastErrors; taken alone, never while waiting for m_mutex. The last errors are kept per thread in a
    // map rather than in thread-local storage, so that unloading the producer leaves no dynamic TLS behind, which
    // the leak checker would trip over.
    mutable std::mutex m_lastErrorMutex;
    std::map<std::thread::id, LastError> m_lastErrors;
    std::map<const void*, std::shared_ptr<Event>> m_events;
    std::map<std::string, uint64_t> m_delays_ms;
    bool m_hasVersion = false;
    std::string m_version;
    // Modules dropped from their parent's list; kept so that their handles stay valid.
    std::vector<std::unique_ptr<Module>> m_removed;
};

// The key of a module's own entries.
InfoKey keyOf(int32_t table, const Module& module, int32_t command, uint32_t index = 0);

// The GenTL answer from reply: a size query gets the announced size; a data query gets as much as fits,
// GC_ERR_BUFFER_TOO_SMALL when the reply is honest about its size and the buffer is smaller.
GC_ERROR replyInfo(const InfoReply& reply, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
InfoReply textReply(const std::string& text);

} // namespace scripted
