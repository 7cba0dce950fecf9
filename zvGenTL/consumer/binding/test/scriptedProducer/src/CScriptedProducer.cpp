/*
 * Keeps the state of a GenTL producer whose answers, failures and events are scripted from
 * outside: a tree of modules under the system, register blocks, and a table of info replies.
 * Requests arrive in control(), which edits that state; the lookups and replyInfo() turn it back
 * into answers for callers. Most of the state is guarded by TablesLock, held exclusively for
 * changes and shared on the buffer delivery path, where stream, event and bookkeeping mutexes
 * cover the rest. Events are queued first and their waiters woken later: post() and kill() note an
 * event in m_wakeUps, and releaseAndWake() notifies once the tables are unlocked.
 */
#include "CScriptedProducer.h"

#include "base/CSHA1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sched.h>

namespace scripted {

namespace {

// Sets the end, which is exclusive, and returns false when it does not fit 64 bits. A one-byte
// range at 0xFFFFFFFFFFFFFFFF is refused too, because its end would wrap to 0.
bool addressRangeEnds(uint64_t address, size_t size, uint64_t* pEnd)
{
    return !__builtin_add_overflow(address, static_cast<uint64_t>(size), pEnd);
}

// The descriptions the system and interface modules start with: the system's "InterfaceUpdateList" command (a
// write-only register, so that it is done at once) and an interface's "DeviceSelector".
constexpr const char* kSystemDescription =
    "<RegisterDescription ModelName=\"ScriptedTL\" VendorName=\"Scripted\">"
    "<Category Name=\"Root\"><pFeature>SystemControl</pFeature></Category>"
    "<Category Name=\"SystemControl\"><pFeature>InterfaceUpdateList</pFeature></Category>"
    "<Command Name=\"InterfaceUpdateList\"><pValue>InterfaceUpdateListReg</pValue><CommandValue>1</CommandValue>"
    "</Command>"
    "<IntReg Name=\"InterfaceUpdateListReg\"><Address>0x0</Address><Length>4</Length><AccessMode>WO</AccessMode>"
    "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
    "<Port Name=\"Device\"/></RegisterDescription>";
constexpr const char* kInterfaceDescription =
    "<RegisterDescription ModelName=\"ScriptedInterface\" VendorName=\"Scripted\">"
    "<Category Name=\"Root\"><pFeature>InterfaceControl</pFeature></Category>"
    "<Category Name=\"InterfaceControl\"><pFeature>DeviceSelector</pFeature></Category>"
    "<IntReg Name=\"DeviceSelector\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
    "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
    "<Port Name=\"Device\"/></RegisterDescription>";

// The port's module type as text. Kinds without a case of their own, the remote device among them,
// are reported as "Device".
const char* moduleName(int32_t kind)
{
    switch (kind) {
    case SCRIPTED_MODULE_SYSTEM:
        return "TLSystem";
    case SCRIPTED_MODULE_INTERFACE:
        return "TLInterface";
    case SCRIPTED_MODULE_DEVICE:
        return "TLDevice";
    case SCRIPTED_MODULE_STREAM:
        return "TLDataStream";
    default:
        return "Device";
    }
}

// Null becomes the empty string, so a request with no id and one with an empty id lead to the same
// key.
std::string textOf(const char* pText)
{
    return pText != nullptr ? std::string(pText) : std::string();
}

} // namespace

// Overwrites in place when one block already holds the whole range; otherwise the data becomes the
// block at this address, replacing one that starts there. With 16 bytes at 0x100, storing 4 bytes
// at 0x104 changes bytes 4 to 7, while storing 32 bytes at 0x100 makes the block 32 bytes long.
// Blocks are not merged.
void RegisterSpace::store(uint64_t address, const uint8_t* pData, size_t size)
{
    uint64_t start = 0;
    if (const std::vector<uint8_t>* pRange = rangeOf(address, size, &start); pRange != nullptr) {
        // rangeOf() hands out a const block, so the writable one is fetched by its start. That key
        // exists, so the lookup inserts nothing.
        std::copy(pData, pData + size, m_ranges[start].begin() + static_cast<ptrdiff_t>(address - start));
        return;
    }
    m_ranges[address].assign(pData, pData + size);
}

// Finds the one block that holds the entire range, or returns null. A range that spans two
// adjacent blocks is not found, since a single block has to cover it.
const std::vector<uint8_t>* RegisterSpace::rangeOf(uint64_t address, size_t size, uint64_t* pStart) const
{
    uint64_t end = 0;
    if (!addressRangeEnds(address, size, &end))
        return nullptr;
    // upper_bound gives the first block that starts after the address, so the block before it is
    // the only candidate. If there is none before it, the address lies below all blocks.
    auto it = m_ranges.upper_bound(address);
    if (it == m_ranges.begin())
        return nullptr;
    --it;
    // The subtraction cannot wrap, because the block starts at or below the address. For 16 bytes
    // at 0x100, reading 8 bytes at 0x108 gives 0x110 - 0x100 = 16 and fits; 9 bytes give 17 and
    // fail.
    if (end - it->first > it->second.size())
        return nullptr;
    *pStart = it->first;
    return &it->second;
}

// All or nothing: when the range is not wholly inside one block, the buffer is left untouched.
bool RegisterSpace::read(uint64_t address, void* pBuffer, size_t size) const
{
    uint64_t start = 0;
    const std::vector<uint8_t>* pRange = rangeOf(address, size, &start);
    if (pRange == nullptr)
        return false;
    // memcpy must not be given null pointers even for zero bytes, so an empty read skips it. The
    // address must still lie in a block or at its end.
    if (size != 0)
        std::memcpy(pBuffer, pRange->data() + (address - start), size);
    return true;
}

// Unlike store(), this never creates or resizes a block; an address that was not set up beforehand
// is refused.
bool RegisterSpace::write(uint64_t address, const void* pBuffer, size_t size)
{
    uint64_t start = 0;
    if (rangeOf(address, size, &start) == nullptr)
        return false;
    if (size != 0)
        std::memcpy(m_ranges[start].data() + (address - start), pBuffer, size);
    return true;
}

// An adaptive mutex spins for a short while before it sleeps, which suits sections as short as one
// append. It is not recursive, so a thread must not lock it twice.
ProducerMutex::ProducerMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&m_mutex, &attributes);
    // The mutex has taken over its settings by now, so destroying the attributes does not affect
    // it.
    pthread_mutexattr_destroy(&attributes);
}

ProducerMutex::~ProducerMutex()
{
    pthread_mutex_destroy(&m_mutex);
}

// The lower-case names are those the standard lock classes call, which lets std::lock_guard work
// with this type.
void ProducerMutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

// Any non-zero result, such as EBUSY when another thread holds the mutex, means that the lock was
// not taken.
bool ProducerMutex::try_lock()
{
    return pthread_mutex_trylock(&m_mutex) == 0;
}

void ProducerMutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

// hardware_concurrency() may return 0 when the number is unknown. The lower bound of 1 keeps the
// modulo in lockShared() valid, and the upper bound keeps the count within kMaxSlots.
TablesLock::TablesLock() : m_slotCount(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxSlots)) {}

// Exclusive access means holding every slot, as a reader holds just one and could be in any of
// them. All exclusive lockers go upwards from slot 0, so two of them cannot each hold a slot the
// other waits for.
void TablesLock::lock()
{
    for (size_t i = 0; i < m_slotCount; ++i)
        m_slots[i].mutex.lock();
}

void TablesLock::unlock()
{
    // Counts from m_slotCount down to 1 and uses i - 1, because an unsigned index cannot go below
    // zero to end the loop.
    for (size_t i = m_slotCount; i > 0; --i)
        m_slots[i - 1].mutex.unlock();
}

// Locks only the slot of the current processor, so that readers on different processors seldom
// touch the same mutex. With 8 slots, processor 9 uses slot 1. The caller must keep the returned
// slot for unlockShared(): the thread may have moved to another processor by then, so the slot
// cannot be worked out again.
size_t TablesLock::lockShared()
{
    const int processor = sched_getcpu();
    // sched_getcpu() returns -1 on failure; slot 0 then serves, which is correct but shared by
    // more readers.
    const size_t slot = processor >= 0 ? static_cast<size_t>(processor) % m_slotCount : 0;
    m_slots[slot].mutex.lock_shared();
    return slot;
}

void TablesLock::unlockShared(size_t slot)
{
    m_slots[slot].mutex.unlock_shared();
}

// Replies are keyed by kind and id, not by the module's address. Two modules of the same kind and
// id therefore share their replies, and a device and its remote device, which have the same id,
// are told apart by kind.
InfoKey keyOf(int32_t table, const Module& module, int32_t command, uint32_t index)
{
    return InfoKey{table, module.kind, module.id, command, index};
}

// Follows the GenTL pattern of asking for the size with a null buffer and then fetching the data.
// For a 4-byte reply the query gives 4, a 3-byte buffer gives GC_ERR_BUFFER_TOO_SMALL, and an
// 8-byte buffer receives 4 bytes and the size 4. The type is written before the buffer is checked,
// so it is set in the too-small case as well.
GC_ERROR replyInfo(const InfoReply& reply, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (piSize == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    if (piType != nullptr)
        *piType = reply.type;
    if (pBuffer == nullptr) {
        *piSize = reply.sizeForQuery >= 0 ? static_cast<size_t>(reply.sizeForQuery) : reply.bytes.size();
        return GC_ERR_SUCCESS;
    }
    // A negative size means that no false size was scripted. Once either one is scripted, a short
    // buffer is no longer an error: with 10 bytes, sizeAfterData 20 and a 4-byte buffer, 4 bytes
    // are copied and 20 is reported.
    const bool isHonest = reply.sizeForQuery < 0 && reply.sizeAfterData < 0;
    if (isHonest && *piSize < reply.bytes.size())
        return GC_ERR_BUFFER_TOO_SMALL;
    // Whatever size is reported, the copy stays within both the caller's buffer and the reply.
    const size_t copied = std::min(*piSize, reply.bytes.size());
    std::memcpy(pBuffer, reply.bytes.data(), copied);
    *piSize = reply.sizeAfterData >= 0 ? static_cast<size_t>(reply.sizeAfterData) : copied;
    return GC_ERR_SUCCESS;
}

// The terminating zero is part of the bytes and so of every size reported: "ScriptedTL" takes 11
// bytes.
InfoReply textReply(const std::string& text)
{
    InfoReply reply;
    reply.type = INFO_DATATYPE_STRING;
    reply.bytes = text;
    reply.bytes += '\0';
    return reply;
}

// Constructed on the first call, which the language makes thread-safe; the constructor brings it
// to the same state as a later reset().
CScriptedProducer& CScriptedProducer::instance()
{
    static CScriptedProducer producer;
    return producer;
}

CScriptedProducer::CScriptedProducer()
{
    reset();
}

// Returns to a lone system module with its default replies and description. The order matters:
// closeAll() needs the old tree and event list to kill events, and the defaults can be written
// only after m_info is cleared and the system's kind and id, which form their keys, are set.
// m_wakeUps is kept, as it now holds the killed events whose waiters must still be notified.
void CScriptedProducer::reset()
{
    closeAll();
    isInitialised = false;
    hasInterfaceListChanged = true;
    system.children.clear();
    system.events.clear();
    system.registers = RegisterSpace();
    system.kind = SCRIPTED_MODULE_SYSTEM;
    system.id.clear();
    m_info.clear();
    m_callCounts.clear();
    // Only the numbers go back to zero; the entries and their names stay, so pointers from
    // streamCallCount() remain valid.
    for (StreamCallCount& entry : m_streamCallCounts)
        entry.count = 0;
    m_injections.clear();
    m_callLog.clear();
    m_accessLog.clear();
    m_isCallLogOn = true;
    m_delays_ms.clear();
    m_hasVersion = false;
    m_version.clear();
    // Modules taken out of the tree are freed here, after closeAll() has dropped their handles.
    m_removed.clear();
    setDefaultInfo(system);
    setDescription(system, "SystemModule.xml", kSystemDescription);
}

// Queues an entry without waking anyone; the caller has to see to the notification. The change
// counter is raised last and with release order, so a thread that reads the new value with acquire
// order also sees the entry.
void CScriptedProducer::queueAt(Event& event, QueuedEvent queued)
{
    const std::unique_lock<std::mutex> lock = event.lockQueue();
    event.queue.push_back(std::move(queued));
    ++event.fired;
    event.changes.fetch_add(1, std::memory_order_release);
}

// m_wakeUps has no lock of its own, so this is for callers that hold the tables exclusively.
// deliverBuffer() calls queueAt() directly for that reason.
void CScriptedProducer::post(const std::shared_ptr<Event>& pEvent, QueuedEvent queued)
{
    queueAt(*pEvent, std::move(queued));
    m_wakeUps.push_back(pEvent);
}

void CScriptedProducer::kill(const std::shared_ptr<Event>& pEvent)
{
    {
        // The flag is set under the event's mutex so that a thread which tests it under the same
        // mutex before sleeping cannot miss the change. The block ends the lock before the shared
        // list is touched.
        const std::lock_guard<std::mutex> lock(pEvent->mutex);
        pEvent->isKilled = true;
        pEvent->changes.fetch_add(1, std::memory_order_release);
    }
    m_wakeUps.push_back(pEvent);
}

// Needs the tables locked and at least one entry in m_wakeUps, since it takes the front without
// checking. Notifying after the unlock keeps woken threads from running straight into the tables
// lock.
void CScriptedProducer::releaseAndWake(std::unique_lock<TablesLock>& lock)
{
    // A call posts to one event or kills a few; the list keeps its storage.
    const std::shared_ptr<Event> pFirst = std::move(m_wakeUps.front());
    // Everything is moved to locals before the unlock, because another thread may then fill
    // m_wakeUps again. The shared pointers keep the events alive even when closeAll() has dropped
    // them from m_events. For the common single event this vector stays empty.
    const std::vector<std::shared_ptr<Event>> more(std::make_move_iterator(m_wakeUps.begin() + 1),
                                                   std::make_move_iterator(m_wakeUps.end()));
    m_wakeUps.clear();
    lock.unlock();
    pFirst->changed.notify_all();
    for (const std::shared_ptr<Event>& pEvent : more)
        pEvent->changed.notify_all();
}

// Kills all registered events and closes all modules, but leaves the modules, their registers and
// their info replies in place. The killed events wait in m_wakeUps for releaseAndWake().
void CScriptedProducer::closeAll()
{
    for (auto& [handle, pEvent] : m_events)
        kill(pEvent);
    m_events.clear();
    m_openHandles.clear();
    // A lambda cannot name itself, so it receives itself as its first argument in order to
    // recurse.
    const auto closeTree = [](auto& self, Module& module) -> void {
        module.isOpen = false;
        module.events.clear();
        // The queues hold plain pointers to buffers that the module owns, so buffers and queues
        // have to be emptied together.
        module.buffers.clear();
        module.inputQueue.clear();
        module.outputQueue.clear();
        module.isAcquiring = false;
        if (module.pRemote)
            self(self, *module.pRemote);
        for (auto& pStream : module.streams)
            self(self, *pStream);
        for (auto& pChild : module.children)
            self(self, *pChild);
        // Devices that are away are not among the children and need their own pass; the same goes
        // for removed modules below.
        for (auto& away : module.away)
            self(self, *away.first);
    };
    closeTree(closeTree, system);
    for (auto& pModule : m_removed)
        closeTree(closeTree, *pModule);
}

// Returns the atomic counter for the fixed set of functions that have one, or null for other
// names. Such calls can be counted while the tables are only shared, whereas m_callCounts needs
// them exclusively.
std::atomic<uint64_t>* CScriptedProducer::streamCallCount(std::string_view name)
{
    for (StreamCallCount& entry : m_streamCallCounts)
        if (name == entry.name)
            return &entry.count;
    return nullptr;
}

// The number that injections are counted from. For a function with an atomic counter it is not the
// total of all calls, because enter() raises that counter only while the name has an injection.
uint64_t CScriptedProducer::callCount(std::string_view name)
{
    if (const std::atomic<uint64_t>* pCount = streamCallCount(name))
        return pCount->load();
    const auto it = m_callCounts.find(name);
    return it != m_callCounts.end() ? it->second : 0;
}

// Run at the start of a call: counts it, logs it and returns the scripted error if one is due. A
// caller that already knows its atomic counter can pass it and save the search by name.
GC_ERROR CScriptedProducer::enter(const char* function, std::atomic<uint64_t>* pStreamCount)
{
    const std::string_view name(function);
    std::atomic<uint64_t>* const pCount = pStreamCount != nullptr ? pStreamCount : streamCallCount(name);
    uint64_t callNumber = 0;
    if (pCount == nullptr) {
        // Only calls that hold the tables exclusively come here.
        auto count = m_callCounts.find(name);
        // Searching with the view first means that a string is built only for a function's first
        // call.
        if (count == m_callCounts.end())
            count = m_callCounts.emplace(std::string(name), 0).first;
        callNumber = ++count->second;
    }
    if (m_isCallLogOn) {
        // Threads that hold the tables shared can be here at the same time, so the append needs
        // its own mutex.
        const std::lock_guard<ProducerMutex> lock(m_bookkeeping);
        m_callLog.emplace_back(function);
    }
    // The injections change only with the tables held exclusively.
    if (m_injections.empty())
        return GC_ERR_SUCCESS;
    const auto it = m_injections.find(name);
    if (it == m_injections.end())
        return GC_ERR_SUCCESS;
    // Reached only when the name has injections, so ordinary stream calls do not touch the shared
    // counter. Injection numbers are relative to the counter, so this still works: after 50
    // uncounted calls the counter is 0, an injection with index 2 gets number 2, and the second
    // call from then on fails.
    if (pCount != nullptr)
        callNumber = pCount->fetch_add(1) + 1;
    for (const Injection& injection : it->second) {
        // Number 0 matches every call. When several injections match, the one added first decides.
        if (injection.callNumber == 0 || injection.callNumber == callNumber)
            return fail(injection.code, injection.lastError);
    }
    return GC_ERR_SUCCESS;
}

// Only looks up the delay in milliseconds, 0 if none is set; waiting is left to the caller.
uint64_t CScriptedProducer::delayOf(const char* function) const
{
    if (m_delays_ms.empty())
        return 0;
    const auto it = m_delays_ms.find(std::string_view(function));
    return it != m_delays_ms.end() ? it->second : 0;
}

// Logs the end of a call, so that the log also shows which calls were still running when others
// began.
void CScriptedProducer::leave(const char* function)
{
    const std::lock_guard<ProducerMutex> lock(m_bookkeeping);
    if (m_isCallLogOn)
        m_callLog.push_back(std::string(function) + " returned");
}

// Writes one line of fields separated by spaces, with numbers in hexadecimal. Function F on "cam"
// at 0x10 with the 4 bytes 1, 0, 0, 0 gives "F cam 10 4 01000000"; without data the last field is
// "-".
void CScriptedProducer::recordAccess(const char* function, const std::string& id, uint64_t number, uint64_t size,
                                     const void* pData, size_t dataSize)
{
    if (!m_isCallLogOn)
        return;
    char head[160];
    std::snprintf(head, sizeof(head), " %llx %llx ", static_cast<unsigned long long>(number),
                  static_cast<unsigned long long>(size));
    // The system's empty id is "-", so that the fields stay separated.
    std::string line = std::string(function) + ' ' + (id.empty() ? std::string("-") : id) + head;
    if (pData == nullptr || dataSize == 0)
        line += '-';
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    for (size_t i = 0; pBytes != nullptr && i < dataSize; ++i) {
        // Two hexadecimal digits and the terminating zero that snprintf writes.
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", pBytes[i]);
        line += hex;
    }
    // Locked only now, so that formatting a long data block does not hold up other threads.
    const std::lock_guard<ProducerMutex> lock(m_bookkeeping);
    m_accessLog.push_back(std::move(line));
}

// Stores the error for the calling thread alone and returns the code, so that a caller can write
// "return fail(...)". A later failure on the same thread replaces it.
GC_ERROR CScriptedProducer::fail(GC_ERROR code, const std::string& text)
{
    const std::scoped_lock lock(m_lastErrorMutex);
    m_lastErrors[std::this_thread::get_id()] = LastError{code, text};
    return code;
}

// Returns a copy, as the entry may change once the mutex is released. A thread without a recorded
// failure gets a default LastError.
CScriptedProducer::LastError CScriptedProducer::lastError() const
{
    const std::scoped_lock lock(m_lastErrorMutex);
    const auto it = m_lastErrors.find(std::this_thread::get_id());
    return it != m_lastErrors.end() ? it->second : LastError{};
}

// The handle is the module's address, and it is looked up among the open handles before it is
// dereferenced. A closed or made-up handle is thus refused without being read. A negative kind
// accepts any module.
Module* CScriptedProducer::openModule(const void* handle, int32_t kind) const
{
    if (handle == nullptr || m_openHandles.count(handle) == 0)
        return nullptr;
    Module* pModule = static_cast<Module*>(const_cast<void*>(handle));
    return kind < 0 || pModule->kind == kind ? pModule : nullptr;
}

// Keeps the flag and the set of open handles in step; setting only one of them would make
// openModule() disagree with the module.
void CScriptedProducer::markOpen(Module& module, bool isOpen)
{
    module.isOpen = isOpen;
    if (isOpen)
        m_openHandles.insert(&module);
    else
        m_openHandles.erase(&module);
}

// Looks at direct children only and returns the first match, which matters because interfaces can
// be added twice with the same id.
Module* CScriptedProducer::findChild(Module& parent, const std::string& id) const
{
    for (auto& pChild : parent.children) {
        if (pChild->id == id)
            return pChild.get();
    }
    return nullptr;
}

// Returns shared ownership, so the event stays valid for the caller even if closeAll() drops it
// meanwhile.
std::shared_ptr<Event> CScriptedProducer::findEvent(const void* handle) const
{
    const auto it = m_events.find(handle);
    return it != m_events.end() ? it->second : nullptr;
}

// The pointer leads into the table, so it must not be kept once the tables can change.
const InfoReply* CScriptedProducer::findInfo(const InfoKey& key) const
{
    const auto it = m_info.find(key);
    return it != m_info.end() ? &it->second : nullptr;
}

// Success alone does not mean that there was an answer: without an entry the result is also
// GC_ERR_SUCCESS and nothing is written, so the caller has to check hasEntry.
GC_ERROR CScriptedProducer::replyFromTable(const InfoKey& key, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize,
                                           bool* hasEntry)
{
    const InfoReply* pReply = findInfo(key);
    *hasEntry = pReply != nullptr;
    return pReply != nullptr ? replyInfo(*pReply, piType, pBuffer, piSize) : GC_ERR_SUCCESS;
}

// Counts from index 0 up to the first gap: with URLs at 0, 1 and 3 the result is 2.
uint32_t CScriptedProducer::countURLs(const Module& port) const
{
    uint32_t count = 0;
    while (findInfo(keyOf(SCRIPTED_TABLE_URL_INFO, port, URL_INFO_URL, count)) != nullptr)
        ++count;
    return count;
}

void CScriptedProducer::setText(int32_t table, const Module& module, int32_t command, const std::string& text,
                                uint32_t index)
{
    m_info[keyOf(table, module, command, index)] = textReply(text);
}

// Copies the value's bytes as they lie in memory. The length is explicit, so zero bytes inside the
// value are kept.
void CScriptedProducer::setValue(int32_t table, const Module& module, int32_t command, INFO_DATATYPE type,
                                 const void* pValue, size_t size, uint32_t index)
{
    InfoReply reply;
    reply.type = type;
    reply.bytes.assign(static_cast<const char*>(pValue), size);
    m_info[keyOf(table, module, command, index)] = reply;
}

// The module's kind and id must be set beforehand, because they form the keys and some of the
// texts. Streams and remote devices have no case here and get just the port entries below.
void CScriptedProducer::setDefaultInfo(const Module& module)
{
    const int32_t info = SCRIPTED_TABLE_MODULE_INFO;
    switch (module.kind) {
    case SCRIPTED_MODULE_SYSTEM: {
        setText(info, module, TL_INFO_ID, "ScriptedTL");
        setText(info, module, TL_INFO_VENDOR, "Scripted");
        setText(info, module, TL_INFO_MODEL, "ScriptedProducer");
        setText(info, module, TL_INFO_VERSION, "1.0");
        setText(info, module, TL_INFO_TLTYPE, "Custom");
        setText(info, module, TL_INFO_DISPLAYNAME, "Scripted producer");
        const int32_t encoding = TL_CHAR_ENCODING_ASCII;
        setValue(info, module, TL_INFO_CHAR_ENCODING, INFO_DATATYPE_INT32, &encoding, sizeof(encoding));
        break;
    }
    case SCRIPTED_MODULE_INTERFACE:
        setText(info, module, INTERFACE_INFO_ID, module.id);
        setText(info, module, INTERFACE_INFO_DISPLAYNAME, module.id);
        setText(info, module, INTERFACE_INFO_TLTYPE, "Custom");
        break;
    case SCRIPTED_MODULE_DEVICE: {
        setText(info, module, DEVICE_INFO_ID, module.id);
        setText(info, module, DEVICE_INFO_VENDOR, "Scripted");
        setText(info, module, DEVICE_INFO_MODEL, "ScriptedCamera");
        setText(info, module, DEVICE_INFO_TLTYPE, "Custom");
        setText(info, module, DEVICE_INFO_DISPLAYNAME, module.id);
        setText(info, module, DEVICE_INFO_SERIAL_NUMBER, module.id);
        setText(info, module, DEVICE_INFO_VERSION, "1.0");
        const int32_t status = DEVICE_ACCESS_STATUS_READWRITE;
        setValue(info, module, DEVICE_INFO_ACCESS_STATUS, INFO_DATATYPE_INT32, &status, sizeof(status));
        break;
    }
    default:
        break;
    }
    // The system's id is empty, so its port is given a readable id instead.
    setText(SCRIPTED_TABLE_PORT_INFO, module, PORT_INFO_ID, module.id.empty() ? "ScriptedTL" : module.id);
    setText(SCRIPTED_TABLE_PORT_INFO, module, PORT_INFO_MODULE, moduleName(module.kind));
    setText(SCRIPTED_TABLE_PORT_INFO, module, PORT_INFO_PORTNAME, "Device");
}

// Finds a module by the kind and id in a request, whether or not it is open. The id is ignored for
// the system. Removed modules are not found, but devices that are away are.
Module* CScriptedProducer::moduleOf(int32_t kind, const char* pID)
{
    const std::string id = textOf(pID);
    if (kind == SCRIPTED_MODULE_SYSTEM)
        return &system;
    for (auto& pInterface : system.children) {
        if (kind == SCRIPTED_MODULE_INTERFACE && pInterface->id == id)
            return pInterface.get();
        // Attached and away devices are searched alike, so that a script can still address a
        // device while it is away.
        std::vector<Module*> devices;
        for (auto& pDevice : pInterface->children)
            devices.push_back(pDevice.get());
        for (auto& away : pInterface->away)
            devices.push_back(away.first.get());
        for (Module* pDevice : devices) {
            if (kind == SCRIPTED_MODULE_STREAM) {
                for (auto& pStream : pDevice->streams)
                    if (pStream->id == id)
                        return pStream.get();
                // For streams the id names the stream and not the device, so the comparisons below
                // do not apply.
                continue;
            }
            if (pDevice->id != id)
                continue;
            if (kind == SCRIPTED_MODULE_DEVICE)
                return pDevice;
            if (kind == SCRIPTED_MODULE_REMOTE_DEVICE)
                return pDevice->pRemote.get();
        }
    }
    return nullptr;
}

// Puts the text into the port's registers and fills the URL entries at index 0 to match it. The
// digest, the size and the address must describe the same bytes, so they are all derived here from
// one string.
GC_ERROR CScriptedProducer::setDescription(Module& port, const std::string& fileName, const std::string& description)
{
    const uint64_t address = SCRIPTED_DESCRIPTION_ADDRESS;
    // A shorter text replaces the start of a longer one within the same block, so readers have to
    // go by the size in the URL and not by the block's length.
    port.registers.store(address, reinterpret_cast<const uint8_t*>(description.data()), description.size());
    zv::CSHA1 sha1;
    sha1.update(reinterpret_cast<const uint8_t*>(description.data()), description.size());
    sha1.finalize();
    uint8_t hash[zv::CSHA1::kDigestBytes] = {};
    sha1.getHash(hash);

    char location[256];
    // Address and size are both hexadecimal, as GenTL's local URLs require: a description of 256
    // bytes ends in ";100".
    std::snprintf(location, sizeof(location), "Local:%s;%llx;%zx", fileName.c_str(),
                  static_cast<unsigned long long>(address), description.size());
    const int32_t table = SCRIPTED_TABLE_URL_INFO;
    setText(table, port, URL_INFO_URL, location);
    // Paired by position with the commands below, which gives schema version 1.1 and file version
    // 1.0.0.
    const int32_t versions[] = {1, 1, 1, 0, 0};
    const int32_t commands[] = {URL_INFO_SCHEMA_VER_MAJOR, URL_INFO_SCHEMA_VER_MINOR, URL_INFO_FILE_VER_MAJOR,
                                URL_INFO_FILE_VER_MINOR, URL_INFO_FILE_VER_SUBMINOR};
    for (size_t i = 0; i < sizeof(commands) / sizeof(commands[0]); ++i)
        setValue(table, port, commands[i], INFO_DATATYPE_INT32, &versions[i], sizeof(versions[i]));
    setValue(table, port, URL_INFO_FILE_SHA1_HASH, INFO_DATATYPE_BUFFER, hash, sizeof(hash));
    setValue(table, port, URL_INFO_FILE_REGISTER_ADDRESS, INFO_DATATYPE_UINT64, &address, sizeof(address));
    const uint64_t size = description.size();
    setValue(table, port, URL_INFO_FILE_SIZE, INFO_DATATYPE_UINT64, &size, sizeof(size));
    const int32_t scheme = URL_SCHEME_LOCAL;
    setValue(table, port, URL_INFO_SCHEME, INFO_DATATYPE_INT32, &scheme, sizeof(scheme));
    setText(table, port, URL_INFO_FILENAME, fileName);
    setText(SCRIPTED_TABLE_LEGACY_URL, port, 0, std::string(location) + "?SchemaVersion=1.1.0");
    return GC_ERR_SUCCESS;
}

// Works only when an event of that type is registered on the module; otherwise nothing is queued
// and the id is reported as invalid.
GC_ERROR CScriptedProducer::pushEvent(const SCRIPTED_REQUEST& request)
{
    Module* pSource = moduleOf(request.iModule, request.pID);
    if (pSource == nullptr)
        return GC_ERR_INVALID_ID;
    const auto it = pSource->events.find(static_cast<EVENT_TYPE>(request.iIndex));
    if (it == pSource->events.end())
        return GC_ERR_INVALID_ID;
    QueuedEvent queued;
    queued.sizeAfterData = request.iSizeAfterData;
    if (request.iIndex == EVENT_ERROR) {
        // Error events: the 32-bit code, then the text with its zero byte.
        const int32_t code = request.iCode;
        // The code is copied in the host's byte order. With the text "ab" the entry is 4 + 2 + 1 =
        // 7 bytes; with no text it is 5.
        queued.data.assign(reinterpret_cast<const char*>(&code), sizeof(code));
        queued.data += textOf(static_cast<const char*>(request.pData));
        queued.data += '\0';
    } else {
        // Other events: the 64-bit event id, then the event's data.
        const uint64_t id = request.iAddress;
        queued.data.assign(reinterpret_cast<const char*>(&id), sizeof(id));
        if (request.pData != nullptr)
            queued.data.append(static_cast<const char*>(request.pData), request.iDataSize);
    }
    post(it->second, std::move(queued));
    return GC_ERR_SUCCESS;
}

// Joins the lines and answers like an info query, so a caller can ask for the size first with a
// null buffer. Lines "A" and "B" give 5 bytes: two letters, two line feeds and the terminating
// zero.
GC_ERROR CScriptedProducer::copyLog(const std::vector<std::string>& lines, const SCRIPTED_REQUEST& request) const
{
    std::string log;
    for (const std::string& line : lines) {
        log += line;
        log += '\n';
    }
    return replyInfo(textReply(log), nullptr, request.pOut, request.piOutSize);
}

// Moves the oldest queued buffer to the consumer, as if it had just been filled. The event to
// notify is handed back and not put into m_wakeUps, since this can run with the tables only
// shared. ppToWake is left untouched when there is nobody to wake.
GC_ERROR CScriptedProducer::deliverBuffer(const char* pID, std::shared_ptr<Event>* ppToWake)
{
    Module* pStream = moduleOf(SCRIPTED_MODULE_STREAM, pID);
    if (pStream == nullptr)
        return GC_ERR_INVALID_ID;
    // The events of a stream change only while the tables are held exclusively.
    const auto it = pStream->events.find(EVENT_NEW_BUFFER);
    // Under the stream's mutex to the end, so that buffers reach the event in the order they were queued.
    const std::lock_guard<ProducerMutex> lock(pStream->streamMutex);
    if (pStream->inputQueue.empty())
        return GC_ERR_NO_DATA;
    Buffer* pBuffer = pStream->inputQueue.front();
    pStream->inputQueue.pop_front();
    pBuffer->hasNewData = true;
    // With no event registered the buffer waits in the output queue, where flushQueue() still
    // counts it as delivered.
    if (it == pStream->events.end()) {
        pStream->outputQueue.push_back(pBuffer);
        return GC_ERR_SUCCESS;
    }
    QueuedEvent queued;
    // The entry's data is the pointer itself, which serves as the buffer's handle, and not the
    // buffer's contents.
    queued.data.assign(reinterpret_cast<const char*>(&pBuffer), sizeof(pBuffer));
    queueAt(*it->second, std::move(queued));
    *ppToWake = it->second;
    return GC_ERR_SUCCESS;
}

// Takes no stream mutex and may post through m_wakeUps, so the tables must be held exclusively.
// Buffers themselves are never freed here; only their places in the queues change.
GC_ERROR CScriptedProducer::flushQueue(Module& stream, ACQ_QUEUE_TYPE type)
{
    const auto eventIt = stream.events.find(EVENT_NEW_BUFFER);
    const std::shared_ptr<Event> pEvent = eventIt != stream.events.end() ? eventIt->second : nullptr;
    // The output: buffers delivered before the event was registered, then those waiting in its queue; with
    // discard it is emptied.
    const auto output = [&](bool discard) {
        // A copy, so that the caller can inspect the delivered buffers while the queues stay as
        // they are.
        std::deque<Buffer*> buffers = stream.outputQueue;
        if (discard)
            stream.outputQueue.clear();
        if (pEvent) {
            const std::unique_lock<std::mutex> lock = pEvent->lockQueue();
            for (const QueuedEvent& queued : pEvent->queue) {
                Buffer* pBuffer = nullptr;
                // An entry too short to hold a pointer counts as null, which matches no buffer of
                // the stream.
                if (queued.data.size() >= sizeof(pBuffer))
                    std::memcpy(&pBuffer, queued.data.data(), sizeof(pBuffer));
                buffers.push_back(pBuffer);
            }
            // Cleared under the same lock as the copy, so that no entry can arrive in between and
            // be lost unseen.
            if (discard)
                pEvent->queue.clear();
        }
        return buffers;
    };
    const auto isIn = [](const std::deque<Buffer*>& queue, const Buffer* pBuffer) {
        return std::find(queue.begin(), queue.end(), pBuffer) != queue.end();
    };
    switch (type) {
    case ACQ_QUEUE_INPUT_TO_OUTPUT:
        for (Buffer* pBuffer : stream.inputQueue) {
            // Tells these buffers apart from those of deliverBuffer(), which sets the flag to
            // true: they reach the output without having been filled.
            pBuffer->hasNewData = false;
            if (!pEvent) {
                stream.outputQueue.push_back(pBuffer);
                continue;
            }
            QueuedEvent queued;
            queued.data.assign(reinterpret_cast<const char*>(&pBuffer), sizeof(pBuffer));
            post(pEvent, std::move(queued));
        }
        stream.inputQueue.clear();
        return GC_ERR_SUCCESS;
    case ACQ_QUEUE_OUTPUT_DISCARD:
        output(true);
        return GC_ERR_SUCCESS;
    case ACQ_QUEUE_ALL_TO_INPUT:
        // Both queues are emptied before the input is rebuilt from the stream's list, so each
        // buffer ends up queued exactly once, in the order of that list.
        output(true);
        stream.inputQueue.clear();
        for (const auto& pBuffer : stream.buffers)
            stream.inputQueue.push_back(pBuffer.get());
        return GC_ERR_SUCCESS;
    case ACQ_QUEUE_UNQUEUED_TO_INPUT: {
        // Only buffers in neither queue are added. With A in the input, B delivered and C already
        // taken by the consumer, just C is appended.
        const std::deque<Buffer*> delivered = output(false);
        for (const auto& pBuffer : stream.buffers)
            if (!isIn(stream.inputQueue, pBuffer.get()) && !isIn(delivered, pBuffer.get()))
                stream.inputQueue.push_back(pBuffer.get());
        return GC_ERR_SUCCESS;
    }
    case ACQ_QUEUE_ALL_DISCARD:
        output(true);
        stream.inputQueue.clear();
        return GC_ERR_SUCCESS;
    default:
        return fail(GC_ERR_INVALID_PARAMETER, "unknown queue type");
    }
}

// Carries out one scripted request. It changes the tree and the tables without locking them, so
// the caller must hold the tables exclusively, and it must notify the waiters if m_wakeUps is
// filled afterwards.
GC_ERROR CScriptedProducer::control(const SCRIPTED_REQUEST& request)
{
    switch (request.iCommand) {
    case SCRIPTED_CMD_RESET:
        reset();
        return GC_ERR_SUCCESS;
    case SCRIPTED_CMD_ADD_INTERFACE: {
        // A second interface with the same id is refused unless iCode is 1, which lets a script
        // build a list with duplicates.
        if (request.pID == nullptr || (request.iCode != 1 && findChild(system, request.pID) != nullptr))
            return GC_ERR_INVALID_ID;
        auto pInterface = std::make_unique<Module>();
        pInterface->kind = SCRIPTED_MODULE_INTERFACE;
        pInterface->id = request.pID;
        pInterface->pParent = &system;
        setDefaultInfo(*pInterface);
        setDescription(*pInterface, "InterfaceModule.xml", kInterfaceDescription);
        system.children.push_back(std::move(pInterface));
        hasInterfaceListChanged = true;
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_ADD_DEVICE: {
        Module* pInterface = request.pParentID != nullptr ? findChild(system, request.pParentID) : nullptr;
        // Device ids are unique across all interfaces, not just within one, because moduleOf()
        // looks devices up by id alone.
        if (pInterface == nullptr || request.pID == nullptr || moduleOf(SCRIPTED_MODULE_DEVICE, request.pID) != nullptr)
            return GC_ERR_INVALID_ID;
        auto pDevice = std::make_unique<Module>();
        pDevice->kind = SCRIPTED_MODULE_DEVICE;
        pDevice->id = request.pID;
        pDevice->pParent = pInterface;
        pDevice->pRemote = std::make_unique<Module>();
        // The remote device has the same id as its device, so its kind has to be set before the
        // defaults are written, or they would overwrite the device's.
        pDevice->pRemote->kind = SCRIPTED_MODULE_REMOTE_DEVICE;
        pDevice->pRemote->id = request.pID;
        pDevice->pRemote->pParent = pDevice.get();
        setDefaultInfo(*pDevice);
        setDefaultInfo(*pDevice->pRemote);
        pInterface->children.push_back(std::move(pDevice));
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_SET_INFO: {
        if (moduleOf(request.iModule, request.pID) == nullptr || (request.pData == nullptr && request.iDataSize != 0))
            return GC_ERR_INVALID_ID;
        InfoReply reply;
        reply.type = request.iDataType;
        if (request.pData != nullptr)
            reply.bytes.assign(static_cast<const char*>(request.pData), request.iDataSize);
        reply.sizeForQuery = request.iSizeForQuery;
        reply.sizeAfterData = request.iSizeAfterData;
        // Replaces an earlier reply for the same key. The bytes are taken as given, so a text has
        // to bring its own terminating zero within iDataSize.
        m_info[InfoKey{request.iTable, request.iModule, textOf(request.pID), request.iInfoCmd, request.iIndex}] = reply;
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_INJECT_ERROR: {
        if (request.pName == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        // Index 0 with a success code would have no effect as an injection, so it serves to remove
        // all injections for the name.
        if (request.iIndex == 0 && request.iCode == GC_ERR_SUCCESS) {
            m_injections.erase(request.pName);
            return GC_ERR_SUCCESS;
        }
        // A non-zero index counts from now on: with 7 calls counted, index 2 makes call 9 fail.
        // Index 0 becomes number 0, which fails every call.
        const uint64_t callNumber = request.iIndex == 0 ? 0 : callCount(request.pName) + request.iIndex;
        m_injections[request.pName].push_back(
            Injection{callNumber, request.iCode, textOf(static_cast<const char*>(request.pData))});
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_SET_REGISTERS: {
        Module* pPort = moduleOf(request.iModule, request.pID);
        if (pPort == nullptr || request.pData == nullptr)
            return GC_ERR_INVALID_ID;
        pPort->registers.store(request.iAddress, static_cast<const uint8_t*>(request.pData), request.iDataSize);
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_SET_DESCRIPTION: {
        Module* pPort = moduleOf(request.iModule, request.pID);
        if (pPort == nullptr || request.pName == nullptr || request.pData == nullptr)
            return GC_ERR_INVALID_ID;
        return setDescription(*pPort, request.pName,
                              std::string(static_cast<const char*>(request.pData), request.iDataSize));
    }
    case SCRIPTED_CMD_PUSH_EVENT:
        return pushEvent(request);
    case SCRIPTED_CMD_GET_CALL_LOG:
        return copyLog(m_callLog, request);
    case SCRIPTED_CMD_GET_ACCESS_LOG:
        return copyLog(m_accessLog, request);
    case SCRIPTED_CMD_SET_READ_REPORT: {
        Module* pPort = moduleOf(request.iModule, request.pID);
        if (pPort == nullptr)
            return GC_ERR_INVALID_ID;
        pPort->readSizeReport = request.iSizeAfterData;
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_REMOVE_MODULE: {
        Module* pModule = request.iModule == SCRIPTED_MODULE_INTERFACE || request.iModule == SCRIPTED_MODULE_DEVICE
                              ? moduleOf(request.iModule, request.pID)
                              : nullptr;
        if (pModule == nullptr)
            return GC_ERR_INVALID_ID;
        auto& siblings = pModule->pParent->children;
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [&](const std::unique_ptr<Module>& pChild) { return pChild.get() == pModule; });
        // Kept and not destroyed, because its address may still be in use as an open handle. The
        // erase below then drops the emptied slot.
        m_removed.push_back(std::move(*it));
        siblings.erase(it);
        if (request.iModule == SCRIPTED_MODULE_INTERFACE)
            hasInterfaceListChanged = true;
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_SET_DELAY:
        if (request.pName == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        // The address field carries the delay in milliseconds here.
        m_delays_ms[request.pName] = request.iAddress;
        return GC_ERR_SUCCESS;
    case SCRIPTED_CMD_SET_VERSION:
        // Null switches the scripted version off, while an empty text keeps it on with an empty
        // version.
        m_hasVersion = request.pData != nullptr;
        m_version = textOf(static_cast<const char*>(request.pData));
        return GC_ERR_SUCCESS;
    case SCRIPTED_CMD_SET_CALL_LOG:
        // Lines logged so far stay; the switch affects only later calls, in the access log too.
        m_isCallLogOn = request.iCode != 0;
        return GC_ERR_SUCCESS;
    case SCRIPTED_CMD_SET_STREAM_COUNT: {
        Module* pDevice = moduleOf(SCRIPTED_MODULE_DEVICE, request.pID);
        if (pDevice == nullptr)
            return GC_ERR_INVALID_ID;
        // Streams are dropped from the end, so the remaining ones keep their numbers. Each is
        // closed first, so that its handle is refused, and is then kept in m_removed so that its
        // memory stays valid.
        while (pDevice->streams.size() > request.iIndex) {
            markOpen(*pDevice->streams.back(), false);
            m_removed.push_back(std::move(pDevice->streams.back()));
            pDevice->streams.pop_back();
        }
        while (pDevice->streams.size() < request.iIndex) {
            auto pStream = std::make_unique<Module>();
            pStream->kind = SCRIPTED_MODULE_STREAM;
            pStream->streamID = "Stream" + std::to_string(pDevice->streams.size());
            // The device's id makes the stream's id unique across devices, as moduleOf() needs.
            // For "cam" and a count of 2 the ids are "cam/Stream0" and "cam/Stream1".
            pStream->id = pDevice->id + "/" + pStream->streamID;
            pStream->pParent = pDevice;
            // The port name connects the stream's description to its port.
            setDefaultInfo(*pStream);
            pDevice->streams.push_back(std::move(pStream));
        }
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_DELIVER_BUFFER: {
        // Delivered by ScriptedProducerControl with the tables shared; here only when called otherwise.
        std::shared_ptr<Event> pToWake;
        const GC_ERROR result = deliverBuffer(request.pID, &pToWake);
        // The tables are held exclusively on this path, so the shared list may be used.
        if (pToWake)
            m_wakeUps.push_back(pToWake);
        return result;
    }
    case SCRIPTED_CMD_SET_FILE_DEVICE: {
        Module* pPort = moduleOf(SCRIPTED_MODULE_REMOTE_DEVICE, request.pID);
        if (pPort == nullptr)
            return GC_ERR_INVALID_ID;
        pPort->pFileDevice = std::make_unique<FileDevice>();
        // At least 1, even if the request gives 0.
        pPort->pFileDevice->updatesAway = std::max<uint32_t>(request.iIndex, 1);
        // The vector starts filled with zeros. Storing it creates the block, without which
        // RegisterSpace would refuse reads and writes at these addresses; the file size register
        // below needs this too.
        const std::vector<uint8_t> buffer(SCRIPTED_FILE_ACCESS_BUFFER_SIZE);
        pPort->registers.store(SCRIPTED_FILE_ACCESS_BUFFER, buffer.data(), buffer.size());
        const uint8_t noSize[4] = {};
        pPort->registers.store(SCRIPTED_FILE_SIZE, noSize, sizeof(noSize));
        return GC_ERR_SUCCESS;
    }
    case SCRIPTED_CMD_GET_DEVICE_FILE:
        return getDeviceFile(request);
    case SCRIPTED_CMD_GET_REGISTERS:
        return getRegisters(request);
    case SCRIPTED_CMD_RESTORE_DEVICE:
        return restoreDevice(request);
    case SCRIPTED_CMD_SET_SEQUENCER_DEVICE:
        return setSequencerDevice(request);
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
}

} // namespace scripted
