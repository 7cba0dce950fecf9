#pragma once

#include "scriptedProducer/scriptedProducerControl.h"

#include <array>
#include <atomic>
#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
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

// The sequencer sets of a remote device made a sequencer device (SCRIPTED_CMD_SET_SEQUENCER_DEVICE).
struct SequencerDevice
{
    // The feature registers a set holds.
    uint64_t address = 0;
    size_t size = 0;
    uint32_t setCount = 0;
};

struct QueuedEvent
{
    std::string data;
    // What EventGetData reports; -1: the data's size.
    int64_t sizeAfterData = -1;
};

// A registered event. Its queue and kill flag have a mutex of their own, taken after the producer's and never
// before it: EventGetData waits with only this one, as a producer waits for its stream's buffers without its
// global lock, so that the calls of other threads (the queueing of buffers, the queries of other streams) go on
// while it waits. Its waiters are woken once the producer's mutex is released (CScriptedProducer::post), so that a
// woken waiter finds neither mutex held by the thread that woke it.
struct Event
{
    Module* pSource = nullptr;
    EVENT_TYPE type = EVENT_ERROR;
    std::mutex mutex;
    std::deque<QueuedEvent> queue;
    uint64_t fired = 0;
    bool isKilled = false;
    std::condition_variable changed;
    // Raised with every post and kill, under mutex: what a waiter watches before it sleeps; on a cache line of its
    // own, so that the watching does not take from the poster the lines it writes.
    alignas(64) std::atomic<uint64_t> changes{0};

    // Takes mutex, trying for a short while before it sleeps: the deliverer and the waiter hold it for a few
    // instructions each.
    std::unique_lock<std::mutex> lockQueue()
    {
        std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
        relock(lock);
        return lock;
    }
    static void relock(std::unique_lock<std::mutex>& lock)
    {
        for (int i = 0; i < kLockTries; ++i) {
            if (lock.try_lock())
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        lock.lock();
    }
    static constexpr int kLockTries = 100;
};

// One buffer of a data stream: the consumer's memory, or the producer's own for DSAllocAndAnnounceBuffer.
struct Buffer
{
    void* pMemory = nullptr;
    size_t size = 0;
    void* pPrivate = nullptr;
    std::vector<uint8_t> ownMemory;
    // Filled by its last delivery; a buffer queued again, or flushed to the output unfilled, has none.
    bool hasNewData = false;
};

// A mutex of the producer: a thread that finds it held spins for a short while before it sleeps (glibc's adaptive
// mutex), as producers' locks do, which are held for a fraction of a microsecond per call.
class ProducerMutex
{
public:
    ProducerMutex();
    ~ProducerMutex();
    ProducerMutex(const ProducerMutex&) = delete;
    ProducerMutex& operator=(const ProducerMutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t m_mutex;
};

// The lock of the producer's tables. A reader locks the slot of the processor it runs on, so that readers on
// different processors write no cache line in common (a shared lock writes its lock's word); a writer locks every
// slot, in slot order. A reader unlocks the slot it locked, wherever it runs by then.
class TablesLock
{
public:
    TablesLock();
    TablesLock(const TablesLock&) = delete;
    TablesLock& operator=(const TablesLock&) = delete;
    void lock();
    void unlock();
    // The slot locked shared, for unlockShared.
    size_t lockShared();
    void unlockShared(size_t slot);

private:
    // A writer holds them all at once: the thread sanitizer follows at most 64 locks held by a thread.
    static constexpr size_t kMaxSlots = 32;
    struct alignas(64) Slot
    {
        std::shared_mutex mutex;
    };
    std::array<Slot, kMaxSlots> m_slots;
    // The slots in use: one per processor, at most kMaxSlots.
    size_t m_slotCount = 1;
};

// A shared hold of TablesLock, as std::shared_lock holds a shared mutex.
class TablesReadLock
{
public:
    explicit TablesReadLock(TablesLock& tables) : m_tables(tables) { lock(); }
    TablesReadLock(TablesLock& tables, std::defer_lock_t) : m_tables(tables) {}
    ~TablesReadLock()
    {
        if (m_isOwned)
            unlock();
    }
    TablesReadLock(const TablesReadLock&) = delete;
    TablesReadLock& operator=(const TablesReadLock&) = delete;
    void lock()
    {
        m_slot = m_tables.lockShared();
        m_isOwned = true;
    }
    void unlock()
    {
        m_isOwned = false;
        m_tables.unlockShared(m_slot);
    }
    bool owns_lock() const { return m_isOwned; }

private:
    TablesLock& m_tables;
    size_t m_slot = 0;
    bool m_isOwned = false;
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
    // Of a remote device made a sequencer device.
    std::unique_ptr<SequencerDevice> pSequencer;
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
    // Of a stream: guards buffers, inputQueue and outputQueue for the stream calls, which hold the producer's
    // tables shared (CScriptedProducer::tables); a call that holds them exclusively needs it not.
    ProducerMutex streamMutex;
};

struct Injection
{
    uint64_t callNumber; // 0: every call
    GC_ERROR code;
    std::string lastError;
};

// The state of the scripted producer: one per loaded library. Every GenTL call and control request holds its
// tables (the modules, handles, events and scripted answers): exclusively, so that calls run one at a time as
// before, but for the calls a stream makes while it streams (waiting for, describing and queueing buffers, its
// information, and the delivery of a buffer), which hold them shared and the stream's own mutex, so that the
// streams of a device and the consumer's threads on them do not wait for each other, as in a producer whose
// streams are independent. EventGetData waits on its event with neither held. The call counts and logs have a
// mutex of their own, taken last. A stream call writes nothing of the producer's own but its stream's and its
// event's state: neither the tables' lock (TablesLock) nor a count shared by all streams.
class CScriptedProducer
{
public:
    static CScriptedProducer& instance();

    TablesLock& tables() { return m_tables; }

    // The count of function when it is one of the calls that may hold the tables shared, else null.
    std::atomic<uint64_t>* streamCallCount(std::string_view function);
    // Whether calls and accesses are logged (SCRIPTED_CMD_SET_CALL_LOG).
    bool isCallLogOn() const { return m_isCallLogOn.load(std::memory_order_acquire); }
    // Counts and logs a call of function; the injected failure of this call, or GC_ERR_SUCCESS. pStreamCount: the
    // count of a stream call (streamCallCount), which the caller looked up already; it is raised only once a
    // failure was injected for the function (see m_streamCallCounts).
    GC_ERROR enter(const char* function, std::atomic<uint64_t>* pStreamCount = nullptr);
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
    // What a register write does on a sequencer device: loads or saves the selected sequencer set.
    void afterSequencerWrite(Module& port, uint64_t address, size_t size);
    // Every register write's consequences on the port's device.
    void afterRegisterWrite(Module& port, uint64_t address, size_t size)
    {
        afterFileDeviceWrite(port, address, size);
        afterSequencerWrite(port, address, size);
    }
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
    // Queue queued at pEvent, or end the waits on it now running (and the next one, when none runs) with
    // GC_ERR_ABORT; with the tables held exclusively. The waiters are woken by releaseAndWake.
    void post(const std::shared_ptr<Event>& pEvent, QueuedEvent queued);
    void kill(const std::shared_ptr<Event>& pEvent);
    // Whether a post or kill waits for its wake-up; with the tables held exclusively.
    bool hasWakeUps() const { return !m_wakeUps.empty(); }
    // Releases lock (the tables, held exclusively) and then wakes the waiters of the events posted or killed, so
    // that a woken waiter does not find the tables held by the thread that woke it.
    void releaseAndWake(std::unique_lock<TablesLock>& lock);
    // Delivers the next queued buffer of the stream module pID, with the tables held shared; *ppToWake receives
    // the event whose waiters the caller wakes once it has released the tables.
    GC_ERROR deliverBuffer(const char* pID, std::shared_ptr<Event>* ppToWake);
    // DSFlushQueue on stream as the queue type asks, with the tables held exclusively: INPUT_TO_OUTPUT hands the
    // input pool to the output (EVENT_NEW_BUFFER, or the event registered next) without new data, OUTPUT_DISCARD
    // empties the output, ALL_TO_INPUT puts every announced buffer into the input pool, UNQUEUED_TO_INPUT those
    // neither in the pool nor in the output, ALL_DISCARD empties both. GC_ERR_INVALID_PARAMETER for another type.
    GC_ERROR flushQueue(Module& stream, ACQ_QUEUE_TYPE type);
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
    GC_ERROR setSequencerDevice(const SCRIPTED_REQUEST& request);
    void runFileOperation(Module& port);
    void resetFileDevice(Module& port);

    static void queueAt(Event& event, QueuedEvent queued);

    TablesLock m_tables;
    // Guards m_callLog and m_accessLog, which the calls that hold the tables shared write.
    ProducerMutex m_bookkeeping;
    // The counts of the calls that hold the tables shared, kept apart from m_callCounts so that counting them needs
    // no lock; m_callCounts counts the others, with the tables held exclusively. A stream call is counted only once
    // a failure was injected for its function: the counts serve only to number the calls an injection names, from
    // the next call on, and counting from the first injection numbers them as counting from the start would; a
    // count raised by every call would be a line that the threads of all streams write.
    struct StreamCallCount
    {
        const char* name;
        // On a cache line of its own: every stream call raises a count, and the look-ups read the names.
        alignas(64) std::atomic<uint64_t> count{0};
    };
    std::array<StreamCallCount, 5> m_streamCallCounts{
        {{"EventGetData"}, {"DSGetBufferInfo"}, {"DSQueueBuffer"}, {"TLIZV_DSQueueBufferEx"}, {"DSGetInfo"}}};
    // The calls of name so far.
    uint64_t callCount(std::string_view name);
    std::map<InfoKey, InfoReply> m_info;
    // By function name; looked up without making a string of the name, which every call would otherwise pay.
    std::map<std::string, uint64_t, std::less<>> m_callCounts;
    std::map<std::string, std::vector<Injection>, std::less<>> m_injections;
    std::vector<std::string> m_callLog;
    std::vector<std::string> m_accessLog;
    // Written with the tables held exclusively; read by recordAttempt before it takes them.
    std::atomic<bool> m_isCallLogOn{true};
    std::set<const void*> m_openHandles;
    // Guards m_lastErrors; taken alone, never while waiting for m_mutex. The last errors are kept per thread in a
    // map rather than in thread-local storage, so that unloading the producer leaves no dynamic TLS behind, which
    // the leak checker would trip over.
    mutable std::mutex m_lastErrorMutex;
    std::map<std::thread::id, LastError> m_lastErrors;
    std::map<const void*, std::shared_ptr<Event>> m_events;
    // Events whose waiters are to be woken once the tables are released; written with them held exclusively.
    std::vector<std::shared_ptr<Event>> m_wakeUps;
    std::map<std::string, uint64_t, std::less<>> m_delays_ms;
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
