// The GenTL functions of the scripted producer. Every one runs through frame() or, for the calls a stream makes
// while it streams, streamFrame(): counted and logged, failed when a failure was injected for this call, with the
// producer's tables held (exclusively, or shared with the stream's mutex), with no exception escaping. Data streams
// hold announced buffers and an input queue; the test hands queued buffers to EVENT_NEW_BUFFER with
// SCRIPTED_CMD_DELIVER_BUFFER, so that no thread of the producer's own runs.
#include "CScriptedProducer.h"

#include "gentlcommon/GenTLExtensions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <sched.h>
#include <thread>
#include <type_traits>

using scripted::CScriptedProducer;
using scripted::InfoKey;
using scripted::InfoReply;
using scripted::Module;
// The producer's tables, held exclusively by most calls, shared by the stream calls (CScriptedProducer).
using Lock = std::unique_lock<scripted::TablesLock>;
using SharedLock = scripted::TablesReadLock;

namespace {

// Names for the needsInitialisation argument of frame. The calls marked kAnyTime have to work
// before GCInitLib, GCInitLib itself among them.
constexpr bool kAnyTime = false;
constexpr bool kInitialised = true;
// What EventGetInfo reports as the largest event unless the script says otherwise. It is a report
// only: EventGetData does not hold events to it.
constexpr size_t kDefaultEventSizeMax = 1024;
// Longer waits are waits without limit in a test.
constexpr uint64_t kLongestWaitMs = 24ull * 3600 * 1000;
// How long EventGetData watches its event before it sleeps, as the waits of the system's own producer watch
// theirs for some tens of microseconds (zv::CEvent).
constexpr auto kWatchBeforeSleep = std::chrono::microseconds(50);

// Tells the processor that the caller spins. On other processors it does nothing, and the loop
// around it spins at full speed.
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether the calling thread may run on another processor than the deliverer's: on the only one, watching the
// event would only keep the deliverer from running.
bool mayRunElsewhere()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the affinity cannot be read, the answer is no, and the waiter goes to sleep without
    // watching first.
    return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 1;
}

// The frame of every call, with the tables held as TLock holds them. A call whose body posted to an event or killed
// one wakes the event's waiters once it has released the tables, so that a woken waiter does not find them held by
// the thread that woke it.
template <typename TLock, typename TBody>
GC_ERROR frameHolding(const char* function, bool needsInitialisation, TBody body)
{
    // The order is fixed: count the call and look for an injected failure, wait out the scripted
    // delay, check the initialisation, run the body, wake the waiters. The body is the one step
    // that knows handles and parameters, so an injected failure shows up even for a call whose
    // arguments are invalid.
    CScriptedProducer& producer = CScriptedProducer::instance();
    // Declared outside the try block so that the handlers still find the tables held after a throw
    // and can wake waiters. It is deferred so that taking the lock happens inside the try block.
    TLock lock(producer.tables(), std::defer_lock);
    const auto wakeWaiters = [&] {
        // Only the calls that hold the tables exclusively post to events or kill them.
        if constexpr (std::is_same_v<TLock, Lock>) {
            // The tables may be free here if the exception came during the scripted delay, and
            // hasWakeUps may be asked only while they are held exclusively. releaseAndWake gives
            // up the lock, so nothing after it may touch the tables.
            if (lock.owns_lock() && producer.hasWakeUps())
                producer.releaseAndWake(lock);
        }
    };
    try {
        std::atomic<uint64_t>* pStreamCount = nullptr;
        // Under a shared hold the ordinary call counts must not be written, so a stream call has
        // to bring a count of its own. A function that is not in that table is refused before it
        // takes the lock.
        if constexpr (!std::is_same_v<TLock, Lock>) {
            // Its count is kept apart (CScriptedProducer::streamCallCount): another call must not come here.
            pStreamCount = producer.streamCallCount(function);
            if (pStreamCount == nullptr)
                return producer.fail(GC_ERR_ERROR, std::string(function) + ": not a stream call");
        }
        lock.lock();
        // An injected failure returns before the delay and the body, so the refused call changes
        // no module, queue or event.
        if (const GC_ERROR injected = producer.enter(function, pStreamCount); injected != GC_ERR_SUCCESS)
            return injected;
        // The sleep happens with the tables released, so other calls run in the meantime. What
        // they changed is seen afterwards, because the initialisation check and the body's handle
        // look-ups come after the lock is taken again.
        const uint64_t delay_ms = producer.delayOf(function);
        if (delay_ms != 0) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            lock.lock();
        }
        if (needsInitialisation && !producer.isInitialised)
            return producer.fail(GC_ERR_NOT_INITIALIZED, std::string(function) + ": GCInitLib was not called");
        // The body receives the lock as well as the producer because EventGetData has to release
        // it before it waits.
        const GC_ERROR result = body(producer, lock);
        // Reached only when the body returned: a delayed call that was refused for want of
        // GCInitLib, or that threw, leaves no such line in the log.
        if (delay_ms != 0)
            producer.leave(function);
        wakeWaiters();
        return result;
    } catch (const std::bad_alloc&) {
        // The body may have posted or killed before it threw, and those waiters must not be left
        // asleep. The error is recorded after the release, which works because the last errors
        // have a mutex of their own.
        wakeWaiters();
        return producer.fail(GC_ERR_OUT_OF_MEMORY, std::string(function) + ": out of memory");
    } catch (...) {
        // The callers of these functions sit behind a C interface, which an exception must not
        // cross, so anything else thrown becomes a plain error code.
        wakeWaiters();
        return producer.fail(GC_ERR_ERROR, std::string(function) + ": unexpected exception");
    }
}

// A call with the tables held exclusively: one at a time, with every other call.
template <typename TBody> GC_ERROR frame(const char* function, bool needsInitialisation, TBody body)
{
    // TLock is given and TBody deduced. The body's second parameter must therefore be a Lock&, as
    // the lambdas below declare it.
    return frameHolding<Lock>(function, needsInitialisation, body);
}

// A stream call: the tables held shared; what it touches of its stream it touches under the stream's mutex.
template <typename TBody> GC_ERROR streamFrame(const char* function, TBody body)
{
    // Stream calls always need GCInitLib. The function name must be one of those in
    // m_streamCallCounts, or frameHolding answers GC_ERR_ERROR without running the body.
    return frameHolding<SharedLock>(function, kInitialised, body);
}

// The handle is printed as a number and never followed, so any value may be passed, null or a
// closed module's included.
GC_ERROR invalidHandle(CScriptedProducer& producer, const void* handle)
{
    char text[64];
    std::snprintf(text, sizeof(text), "invalid handle %p", handle);
    return producer.fail(GC_ERR_INVALID_HANDLE, text);
}

GC_ERROR invalidParameter(CScriptedProducer& producer, const char* what)
{
    return producer.fail(GC_ERR_INVALID_PARAMETER, std::string("invalid parameter ") + what);
}

// Answers from the scripted entry of key, else missingCode.
GC_ERROR replyOrFail(CScriptedProducer& producer, const InfoKey& key, INFO_DATATYPE* piType, void* pBuffer,
                     size_t* piSize, GC_ERROR missingCode)
{
    // hasEntry tells two failures apart: no scripted entry, which gets the caller's missingCode,
    // and an entry whose answer is itself an error, such as a buffer that is too small, which
    // keeps its own code.
    bool hasEntry = false;
    const GC_ERROR result = producer.replyFromTable(key, piType, pBuffer, piSize, &hasEntry);
    if (!hasEntry)
        return producer.fail(missingCode, "no such information");
    // Success does not go through fail, so it leaves the thread's last error as it was.
    return result == GC_ERR_SUCCESS ? result : producer.fail(result, "information query refused");
}

GC_ERROR replyValue(INFO_DATATYPE type, const void* pValue, size_t size, INFO_DATATYPE* piType, void* pBuffer,
                    size_t* piSize)
{
    // The raw bytes of the value are copied, so its C++ type must have the width that the
    // INFO_DATATYPE promises: a uint8_t for BOOL8, a uint64_t for UINT64. That is why callers
    // first put flags and counts into locals of fixed width.
    InfoReply reply;
    reply.type = type;
    reply.bytes.assign(static_cast<const char*>(pValue), size);
    return scripted::replyInfo(reply, piType, pBuffer, piSize);
}

// Closes module and everything opened below it; its events end their waits with GC_ERR_ABORT.
void closeModule(CScriptedProducer& producer, Module& module)
{
    // Taking the event off the handle table makes later calls with its handle fail as invalid. A
    // thread already waiting holds its own reference, so the event outlives the map entry until
    // that wait ends.
    for (auto& [type, pEvent] : module.events) {
        producer.kill(pEvent);
        producer.removeEvent(pEvent.get());
    }
    module.events.clear();
    // Only the handle is withdrawn; the Module itself stays in its parent's list and can be opened
    // again.
    producer.markOpen(module, false);
    // A closed stream revokes its buffers.
    module.buffers.clear();
    // The queues hold plain pointers to the buffers just destroyed. They are emptied under the
    // same exclusive hold, so no stream call can see them in between.
    module.inputQueue.clear();
    module.outputQueue.clear();
    module.isAcquiring = false;
    // The recursion goes through the remote device, the streams and the children, so closing the
    // system reaches the interfaces on its list, their devices and those devices' streams. Modules
    // that were not open are visited too.
    if (module.pRemote)
        closeModule(producer, *module.pRemote);
    for (auto& pStream : module.streams)
        closeModule(producer, *pStream);
    for (auto& pChild : module.children)
        closeModule(producer, *pChild);
}

// Adds an access to the log before frame() runs the call, so that the log shows calls an injected failure refuses.
// moduleID names the module; without it, the open module of handle does (nothing is logged when it is not open).
void recordAttempt(const char* function, const void* handle, const char* moduleID, uint64_t number, uint64_t size,
                   const void* pData, size_t dataSize)
{
    // Must be called without the tables held, since it takes them itself. They are released again
    // before frame takes them, so a call of another thread may come between this log entry and the
    // call it announces.
    CScriptedProducer& producer = CScriptedProducer::instance();
    // Without the log the attempt leaves no trace: the queueing of every buffer comes here.
    if (!producer.isCallLogOn())
        return;
    // A shared hold is enough: the look-up only reads the open handles, and the log is guarded by
    // the bookkeeping mutex.
    const SharedLock lock(producer.tables());
    // A given moduleID is logged as it stands, without a check that such a module exists. This
    // serves calls that have no handle, or whose handle is the parent of the module meant.
    if (moduleID != nullptr) {
        producer.recordAccess(function, moduleID, number, size, pData, dataSize);
    } else if (const Module* pModule = producer.openModule(handle); pModule != nullptr) {
        producer.recordAccess(function, pModule->id, number, size, pData, dataSize);
    }
}

// Null for an index at or beyond the end, which childID turns into GC_ERR_INVALID_INDEX.
Module* childAt(Module& parent, uint32_t index)
{
    return index < parent.children.size() ? parent.children[index].get() : nullptr;
}

GC_ERROR moduleInfo(const char* function, const void* handle, int32_t kind, int32_t command, INFO_DATATYPE* piType,
                    void* pBuffer, size_t* piSize)
{
    // The name comes in from the exported function, so counts, injections and log lines carry that
    // name and not the helper's.
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pModule = p.openModule(handle, kind);
        if (pModule == nullptr)
            return invalidHandle(p, handle);
        // There is no built-in answer here: a command without a scripted entry gets
        // GC_ERR_NOT_IMPLEMENTED.
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_MODULE_INFO, *pModule, command), piType, pBuffer, piSize,
                           GC_ERR_NOT_IMPLEMENTED);
    });
}

GC_ERROR childInfo(const char* function, const void* handle, int32_t kind, const char* childID, int32_t command,
                   INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pParent = p.openModule(handle, kind);
        if (pParent == nullptr)
            return invalidHandle(p, handle);
        // The parent must be open but the child need not be, so a consumer can describe a device
        // before it opens it. A null ID is treated like an unknown one.
        Module* pChild = childID != nullptr ? p.findChild(*pParent, childID) : nullptr;
        if (pChild == nullptr)
            return p.fail(GC_ERR_INVALID_ID, "unknown id");
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_MODULE_INFO, *pChild, command), piType, pBuffer, piSize,
                           GC_ERR_NOT_IMPLEMENTED);
    });
}

GC_ERROR childID(const char* function, const void* handle, int32_t kind, uint32_t index, char* sID, size_t* piSize)
{
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pParent = p.openModule(handle, kind);
        if (pParent == nullptr)
            return invalidHandle(p, handle);
        // The index refers to the list as it is now. After updateDeviceList brought a device back,
        // the same index may name another device, so an index is good only until the next update.
        Module* pChild = childAt(*pParent, index);
        if (pChild == nullptr)
            return p.fail(GC_ERR_INVALID_INDEX, "index beyond the list");
        // textReply and replyInfo apply the usual rules for size queries and short buffers; the
        // function has no type argument, hence the null.
        const GC_ERROR result = scripted::replyInfo(scripted::textReply(pChild->id), nullptr, sID, piSize);
        return result == GC_ERR_SUCCESS ? result : p.fail(result, "ID buffer refused");
    });
}

GC_ERROR childCount(const char* function, const void* handle, int32_t kind, uint32_t* piCount)
{
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pParent = p.openModule(handle, kind);
        if (pParent == nullptr)
            return invalidHandle(p, handle);
        // The handle is checked before the pointer, as in the other helpers, so a call with both
        // wrong reports the handle.
        if (piCount == nullptr)
            return invalidParameter(p, "count");
        *piCount = static_cast<uint32_t>(pParent->children.size());
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR openChild(const char* function, const void* handle, int32_t kind, const char* childID, void** phChild)
{
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pParent = p.openModule(handle, kind);
        if (pParent == nullptr)
            return invalidHandle(p, handle);
        if (phChild == nullptr)
            return invalidParameter(p, "handle pointer");
        Module* pChild = childID != nullptr ? p.findChild(*pParent, childID) : nullptr;
        if (pChild == nullptr)
            return p.fail(GC_ERR_INVALID_ID, "unknown id");
        // A module has one handle, its address, so a second open could not be told from the first.
        // It is refused until the module is closed.
        if (pChild->isOpen)
            return p.fail(GC_ERR_RESOURCE_IN_USE, "already open");
        // The remote device opens together with its device. Without this the port that DevGetPort
        // returns would be refused by GCReadPort and the other port calls.
        p.markOpen(*pChild, true);
        if (pChild->pRemote)
            p.markOpen(*pChild->pRemote, true);
        *phChild = pChild;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR closeHandle(const char* function, void* handle, int32_t kind)
{
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        // The kind check keeps one close function from closing another's module: TLClose with an
        // interface handle gets GC_ERR_INVALID_HANDLE, and the interface stays open.
        Module* pModule = p.openModule(handle, kind);
        if (pModule == nullptr)
            return invalidHandle(p, handle);
        closeModule(p, *pModule);
        return GC_ERR_SUCCESS;
    });
}

// Answers GC_ERR_INVALID_HANDLE whatever the handle is, that of an open stream included. The call
// still passes through frame, so it is counted and can have another failure injected.
GC_ERROR noDataStream(const char* function, const void* handle)
{
    return frame(function, kInitialised,
                 [&](CScriptedProducer& p, Lock&) -> GC_ERROR { return invalidHandle(p, handle); });
}

// Runs body on the open stream of handle.
template <typename TBody> GC_ERROR withStream(const char* function, const void* handle, TBody body)
{
    // The body may change the stream and its queues without the stream's mutex, because the
    // exclusive hold keeps the stream calls out.
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pStream = p.openModule(handle, SCRIPTED_MODULE_STREAM);
        if (pStream == nullptr)
            return invalidHandle(p, handle);
        return body(p, *pStream);
    });
}

// Runs body on a buffer announced to the open stream of handle.
template <typename TBody> GC_ERROR withBuffer(const char* function, const void* handle, const void* hBuffer, TBody body)
{
    return withStream(function, handle, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        // The handle is compared with the announced buffers and not followed, so a revoked buffer
        // or one of another stream is refused. The loop ends with the body, which therefore may
        // erase the buffer from the list, as DSRevokeBuffer does.
        for (auto& pBuffer : stream.buffers)
            if (pBuffer.get() == hBuffer)
                return body(p, stream, *pBuffer);
        return invalidHandle(p, hBuffer);
    });
}

// withStream and withBuffer of a stream call: body runs under the stream's mutex.
template <typename TBody> GC_ERROR withStreamShared(const char* function, const void* handle, TBody body)
{
    // The tables stay held shared while the body runs, so the stream cannot be closed under it:
    // closing needs them exclusively.
    return streamFrame(function, [&](CScriptedProducer& p, SharedLock&) -> GC_ERROR {
        Module* pStream = p.openModule(handle, SCRIPTED_MODULE_STREAM);
        if (pStream == nullptr)
            return invalidHandle(p, handle);
        // Taken after the tables and released before them, since the body's scope ends first. Two
        // streams have different mutexes, so their calls run side by side, while two calls on one
        // stream take turns.
        const std::lock_guard<scripted::ProducerMutex> streamLock(pStream->streamMutex);
        return body(p, *pStream);
    });
}

template <typename TBody>
GC_ERROR withBufferShared(const char* function, const void* handle, const void* hBuffer, TBody body)
{
    return withStreamShared(function, handle, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        // The list is read under the stream's mutex. The body gets a reference that holds only
        // until it returns, because the buffer can be revoked once the tables are released.
        for (auto& pBuffer : stream.buffers)
            if (pBuffer.get() == hBuffer)
                return body(p, stream, *pBuffer);
        return invalidHandle(p, hBuffer);
    });
}

GC_ERROR bufferInfo(CScriptedProducer& p, Module& stream, scripted::Buffer& buffer, BUFFER_INFO_CMD command,
                    INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    const uint64_t base = reinterpret_cast<uintptr_t>(buffer.pMemory);
    const uint64_t userPointer = reinterpret_cast<uintptr_t>(buffer.pPrivate);
    // A scripted entry goes before the buffer's own state. It is keyed by stream and command and
    // not by buffer, so all buffers of a stream give the same answer but for the fields filled in
    // below.
    if (const scripted::InfoReply* pReply = p.findInfo(scripted::keyOf(SCRIPTED_TABLE_BUFFER_INFO, stream, command))) {
        // The caller's size has to be saved first: replyInfo overwrites it with the size it
        // reports, which the script may have set to something other than the bytes copied.
        const size_t offered = piSize != nullptr ? *piSize : 0;
        const GC_ERROR result = scripted::replyInfo(*pReply, piType, pBuffer, piSize);
        if (result != GC_ERR_SUCCESS)
            return p.fail(result, "buffer information refused");
        // The full record carries the buffer's own addresses where the script left them out: written into what
        // was copied of the record, so that the scripted record itself is neither copied nor changed.
        constexpr size_t kUserPointerOffset = 144;
        constexpr size_t kBaseOffset = 152;
        const std::string& bytes = pReply->bytes;
        // Both fields must lie in the scripted record whole, up to byte 160, because fillIn reads
        // 8 bytes at each offset. A shorter record is passed on as it is.
        if (command == static_cast<BUFFER_INFO_CMD>(BUFFER_INFO_FULL) && bytes.size() >= kBaseOffset + 8 &&
            pBuffer != nullptr) {
            const size_t copied = std::min(offered, bytes.size());
            // A value of 0 in the script means left out, and anything else is kept. The test reads
            // the script and not the caller's buffer, which may hold just part of the field. With
            // 156 bytes copied, the field at 152 gets the first 4 bytes of the address and nothing
            // is written beyond.
            const auto fillIn = [&](size_t offset, uint64_t own) {
                uint64_t value = 0;
                std::memcpy(&value, bytes.data() + offset, sizeof(value));
                if (value != 0 || copied <= offset)
                    return;
                std::memcpy(static_cast<uint8_t*>(pBuffer) + offset, &own, std::min(sizeof(own), copied - offset));
            };
            fillIn(kUserPointerOffset, userPointer);
            fillIn(kBaseOffset, base);
            // A buffer flushed to the output unfilled says so, whatever the script holds.
            constexpr size_t kNoNewDataOffset = 16;
            // The byte is set in the caller's copy only, and only if the copy reaches it. The
            // script's own record keeps its value for buffers that were filled.
            if (!buffer.hasNewData && copied > kNoNewDataOffset)
                static_cast<uint8_t*>(pBuffer)[kNoNewDataOffset] = 1;
        }
        return result;
    }
    const uint64_t size = buffer.size;
    const uint8_t hasNewData = buffer.hasNewData ? 1 : 0;
    // Without a script the buffer answers from its own fields. Commands it has no field for are
    // refused, which tells the test that it has to script them.
    switch (command) {
    case BUFFER_INFO_NEW_DATA:
        return replyValue(INFO_DATATYPE_BOOL8, &hasNewData, sizeof(hasNewData), piType, pBuffer, piSize);
    case BUFFER_INFO_BASE:
        return replyValue(INFO_DATATYPE_PTR, &base, sizeof(base), piType, pBuffer, piSize);
    case BUFFER_INFO_USER_PTR:
        return replyValue(INFO_DATATYPE_PTR, &userPointer, sizeof(userPointer), piType, pBuffer, piSize);
    case BUFFER_INFO_SIZE:
        return replyValue(INFO_DATATYPE_SIZET, &size, sizeof(size), piType, pBuffer, piSize);
    default:
        return p.fail(GC_ERR_NOT_IMPLEMENTED, "buffer information not scripted");
    }
}

// The remote device's event data: the 64-bit event id, then its data. Error events: the 32-bit code, then the text.
GC_ERROR eventDataInfo(const scripted::Event& event, const uint8_t* pIn, size_t inSize, EVENT_DATA_INFO_CMD command,
                       INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // The payload is the one the consumer got from EventGetData and passes back, so its length is
    // checked before each fixed part is read. Errors go back as bare codes; EventGetDataInfo
    // records them.
    if (event.type == EVENT_ERROR) {
        int32_t code = 0;
        if (inSize < sizeof(code))
            return GC_ERR_INVALID_PARAMETER;
        std::memcpy(&code, pIn, sizeof(code));
        if (command == EVENT_DATA_ID)
            return replyValue(INFO_DATATYPE_INT32, &code, sizeof(code), piType, pBuffer, piSize);
        if (command == EVENT_DATA_VALUE) {
            const char* pText = reinterpret_cast<const char*>(pIn + sizeof(code));
            const size_t available = inSize - sizeof(code);
            // The text need not end in a zero byte: the search stops at the end of the payload and
            // then takes all of it. After the 4 code bytes, "abc", a zero byte and "xyz" give
            // "abc".
            const void* pZero = std::memchr(pText, '\0', available);
            const size_t length = pZero != nullptr ? static_cast<const char*>(pZero) - pText : available;
            return scripted::replyInfo(scripted::textReply(std::string(pText, length)), piType, pBuffer, piSize);
        }
        return GC_ERR_NOT_IMPLEMENTED;
    }
    uint64_t id = 0;
    if (inSize < sizeof(id))
        return GC_ERR_INVALID_PARAMETER;
    // Copied rather than read through a cast pointer, since the caller's buffer may have any
    // alignment.
    std::memcpy(&id, pIn, sizeof(id));
    switch (command) {
    case EVENT_DATA_ID: {
        // A 64-bit number has at most 16 hexadecimal digits, so 24 characters hold it with its end
        // mark. The ID 0x9001 reads "9001", without a prefix.
        char text[24];
        std::snprintf(text, sizeof(text), "%llX", static_cast<unsigned long long>(id));
        return scripted::replyInfo(scripted::textReply(text), piType, pBuffer, piSize);
    }
    case EVENT_DATA_VALUE:
        // A payload of 12 bytes gives 4 bytes of data, and one of exactly 8 gives an empty answer
        // rather than an error.
        return replyValue(INFO_DATATYPE_BUFFER, pIn + sizeof(id), inSize - sizeof(id), piType, pBuffer, piSize);
    case EVENT_DATA_NUMID:
        return replyValue(INFO_DATATYPE_UINT64, &id, sizeof(id), piType, pBuffer, piSize);
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
}

} // namespace

GC_API GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // __func__ is evaluated here, outside the lambda, where it is the exported name; inside the
    // lambda it would name the call operator, and no injection would match it.
    return frame(__func__, kAnyTime, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_MODULE_INFO, p.system, iInfoCmd), piType, pBuffer, piSize,
                           GC_ERR_NOT_IMPLEMENTED);
    });
}

GC_API GCGetLastError(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    return frame(__func__, kAnyTime, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        // This function does not use fail for its own errors, because that would overwrite the
        // very error the caller asks about. After a buffer that is too small the caller can
        // therefore ask again and get the same text.
        if (piErrorCode == nullptr || piSize == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        const CScriptedProducer::LastError lastError = p.lastError();
        *piErrorCode = lastError.code;
        // A scripted entry replaces the text alone; the code stays that of the calling thread's
        // last failure.
        const InfoReply* pOverride = p.findInfo(scripted::keyOf(SCRIPTED_TABLE_LAST_ERROR, p.system, 0));
        return scripted::replyInfo(pOverride != nullptr ? *pOverride : scripted::textReply(lastError.text), nullptr,
                                   sErrText, piSize);
    });
}

GC_API GCInitLib(void)
{
    return frame(__func__, kAnyTime, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        // The flag does not count: a second GCInitLib is refused, and one GCCloseLib ends the use
        // however often the first was tried.
        if (p.isInitialised)
            return p.fail(GC_ERR_RESOURCE_IN_USE, "GCInitLib: already initialised");
        p.isInitialised = true;
        return GC_ERR_SUCCESS;
    });
}

GC_API GCCloseLib(void)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        // Everything is closed while the flag still stands, under one exclusive hold, so no call
        // sees open handles in a library that is not initialised. Threads in EventGetData are
        // woken when frame releases the tables.
        p.closeAll();
        p.isInitialised = false;
        return GC_ERR_SUCCESS;
    });
}

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    // Logged before the parameters are checked, hence the guard against a null size.
    recordAttempt(__func__, hPort, nullptr, iAddress, piSize != nullptr ? *piSize : 0, nullptr, 0);
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        // No kind is given, so any open module will do as a port: the system, an interface, a
        // device, a remote device or a stream.
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        if (pBuffer == nullptr || piSize == nullptr)
            return invalidParameter(p, "buffer");
        // A short report copies only the bytes it reports, as a producer that answers short does.
        size_t size = *piSize;
        // With a report of 2 for a read of 4, 2 bytes are copied and 2 reported. A report of 8
        // does not enlarge the read: 4 bytes are copied, yet 8 are reported.
        if (pPort->readSizeReport >= 0 && static_cast<uint64_t>(pPort->readSizeReport) < size)
            size = static_cast<size_t>(pPort->readSizeReport);
        // The range is checked with the shortened size. On failure the caller's size stays what it
        // was.
        if (!pPort->registers.read(iAddress, pBuffer, size))
            return p.fail(GC_ERR_INVALID_ADDRESS, "no registers there");
        if (pPort->readSizeReport >= 0)
            *piSize = static_cast<size_t>(pPort->readSizeReport);
        return GC_ERR_SUCCESS;
    });
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    // Zero when either pointer is null, so the log does not read through a null buffer. The call
    // itself refuses such arguments below.
    const size_t size = pBuffer != nullptr && piSize != nullptr ? *piSize : 0;
    recordAttempt(__func__, hPort, nullptr, iAddress, size, pBuffer, size);
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        if (pBuffer == nullptr || piSize == nullptr)
            return invalidParameter(p, "buffer");
        if (!pPort->registers.write(iAddress, pBuffer, *piSize))
            return p.fail(GC_ERR_INVALID_ADDRESS, "no registers there");
        // Comes after the write because the consequences are read back from the registers. A
        // refused write has none. The tables are held exclusively here, which a device reset needs
        // since it changes the interface's list.
        p.afterRegisterWrite(*pPort, iAddress, *piSize);
        return GC_ERR_SUCCESS;
    });
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        // The single URL of the older query has a table of its own, so a test can script it apart
        // from the URL list or leave it out, which gives GC_ERR_NO_DATA.
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_LEGACY_URL, *pPort, 0), nullptr, sURL, piSize,
                           GC_ERR_NO_DATA);
    });
}

GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_PORT_INFO, *pPort, iInfoCmd), piType, pBuffer, piSize,
                           GC_ERR_NOT_IMPLEMENTED);
    });
}

GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        if (piNumURLs == nullptr)
            return invalidParameter(p, "count");
        *piNumURLs = p.countURLs(*pPort);
        return GC_ERR_SUCCESS;
    });
}

GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                        void* pBuffer, size_t* piSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        // An index beyond the scripted URLs and a URL without the wanted detail are different
        // errors: the first gets GC_ERR_INVALID_INDEX, the second GC_ERR_NO_DATA from the look-up
        // below.
        if (iURLIndex >= p.countURLs(*pPort))
            return p.fail(GC_ERR_INVALID_INDEX, "no such URL");
        return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_URL_INFO, *pPort, iInfoCmd, iURLIndex), piType, pBuffer,
                           piSize, GC_ERR_NO_DATA);
    });
}

namespace {

template <typename TAccess>
GC_ERROR stackedAccess(const char* function, PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                       size_t* piNumEntries, TAccess access)
{
    // Runs the entries in order and stops at the first that fails. What the earlier ones did is
    // not undone.
    return frame(function, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pPort = p.openModule(hPort);
        if (pPort == nullptr)
            return invalidHandle(p, hPort);
        if (pEntries == nullptr || piNumEntries == nullptr)
            return invalidParameter(p, "entries");
        for (size_t i = 0; i < *piNumEntries; ++i) {
            // The caller learns how many entries were done: if the third of five fails, the count
            // becomes 2. When all succeed, it keeps its value.
            if (pEntries[i].pBuffer == nullptr || !access(*pPort, pEntries[i])) {
                *piNumEntries = i;
                return p.fail(GC_ERR_INVALID_ADDRESS, "no registers there");
            }
        }
        return GC_ERR_SUCCESS;
    });
}

} // namespace

GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return stackedAccess(__func__, hPort, pEntries, piNumEntries, [](Module& port, PORT_REGISTER_STACK_ENTRY& entry) {
        // The scripted short report of GCReadPort plays no part here; an entry is read whole or
        // fails.
        return port.registers.read(entry.Address, entry.pBuffer, entry.Size);
    });
}

GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return stackedAccess(__func__, hPort, pEntries, piNumEntries, [](Module& port, PORT_REGISTER_STACK_ENTRY& entry) {
        if (!port.registers.write(entry.Address, entry.pBuffer, entry.Size))
            return false;
        // The consequences run after each entry and not after the whole stack, so a stack may
        // choose a file, choose the operation and execute it, and a later entry finds the result
        // of an earlier one. The tables are already held by frame, so this only fetches the
        // producer.
        CScriptedProducer::instance().afterRegisterWrite(port, entry.Address, entry.Size);
        return true;
    });
}

GC_API GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID, EVENT_HANDLE* phEvent)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pSource = p.openModule(hEventSrc);
        if (pSource == nullptr)
            return invalidHandle(p, hEventSrc);
        if (phEvent == nullptr)
            return invalidParameter(p, "event handle pointer");
        // Error events can come from any module. Remote device events are registered on the device
        // and not on its port, and new-buffer events on a stream.
        const bool isSupported = iEventID == EVENT_ERROR ||
                                 (iEventID == EVENT_REMOTE_DEVICE && pSource->kind == SCRIPTED_MODULE_DEVICE) ||
                                 (iEventID == EVENT_NEW_BUFFER && pSource->kind == SCRIPTED_MODULE_STREAM);
        if (!isSupported)
            return p.fail(GC_ERR_NOT_IMPLEMENTED, "event type not supported by this module");
        // A module has one event per type; the consumer has to unregister it before it can
        // register that type again.
        if (pSource->events.count(iEventID) != 0)
            return p.fail(GC_ERR_RESOURCE_IN_USE, "event already registered");
        // Three kinds of owner share the event: the module's map, the producer's handle table and
        // each thread that waits on it. The handle given out is its plain address and owns
        // nothing.
        auto pEvent = std::make_shared<scripted::Event>();
        pEvent->pSource = pSource;
        pEvent->type = iEventID;
        pSource->events[iEventID] = pEvent;
        p.addEvent(pEvent);
        for (scripted::Buffer* pBuffer : pSource->outputQueue) {
            scripted::QueuedEvent queued;
            // The payload is the pointer itself as bytes, the same value that announcing the
            // buffer gave the consumer as its BUFFER_HANDLE.
            queued.data.assign(reinterpret_cast<const char*>(&pBuffer), sizeof(pBuffer));
            p.post(pEvent, std::move(queued));
        }
        pSource->outputQueue.clear();
        *phEvent = pEvent.get();
        return GC_ERR_SUCCESS;
    });
}

GC_API GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pSource = p.openModule(hEventSrc);
        if (pSource == nullptr)
            return invalidHandle(p, hEventSrc);
        const auto it = pSource->events.find(iEventID);
        if (it == pSource->events.end())
            return p.fail(GC_ERR_INVALID_ID, "event not registered");
        // The kill comes first, while both tables still know the event, and the map entry goes
        // last because the two calls before it use the pointer it holds.
        p.kill(it->second);
        p.removeEvent(it->second.get());
        pSource->events.erase(it);
        return GC_ERR_SUCCESS;
    });
}

GC_API EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize, uint64_t iTimeout)
{
    // The tables are held just long enough to find the event. The rest runs under the event's own
    // mutex, so a long wait does not keep out calls that need the tables exclusively.
    return streamFrame(__func__, [&](CScriptedProducer& p, SharedLock& lock) -> GC_ERROR {
        const std::shared_ptr<scripted::Event> pEvent = p.findEvent(hEvent);
        if (!pEvent)
            return invalidHandle(p, hEvent);
        if (pBuffer == nullptr || piSize == nullptr)
            return invalidParameter(p, "buffer");
        // The wait holds the event's mutex only; the held reference keeps the event while it is unregistered.
        lock.unlock();
        std::unique_lock<std::mutex> eventLock = pEvent->lockQueue();
        // Reads the queue and the kill flag, so it may be called only with the event's mutex held.
        const auto isReady = [&] { return !pEvent->queue.empty() || pEvent->isKilled; };
        // The cap also keeps the conversion in range: a timeout of all ones, given in
        // milliseconds, would overflow the signed nanoseconds that the clock counts in.
        const auto timeout = std::chrono::milliseconds(std::min(iTimeout, kLongestWaitMs));
        // A timeout of 0 is a poll and does not watch. Nor does a thread that already has
        // something to fetch.
        if (!isReady() && iTimeout != 0 && mayRunElsewhere()) {
            // As a producer's wait for its stream's next buffer does (the system's own waits on an event that
            // watches before it sleeps): a buffer delivered soon after costs neither side a wake-up.
            const uint64_t seen = pEvent->changes.load(std::memory_order_relaxed);
            // The number was read while the mutex was held. A post that comes right after this
            // release raises it, so the watch ends at once and cannot miss the post.
            eventLock.unlock();
            // The watch lasts no longer than the caller's timeout: with 0 excluded above, the
            // shortest is 1 ms, so in practice the 50 microseconds decide.
            const auto until = std::chrono::steady_clock::now() +
                               std::min<std::chrono::steady_clock::duration>(kWatchBeforeSleep, timeout);
            while (pEvent->changes.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                cpuRelax();
            // The loop only looked at a counter. What was queued must be read under the mutex, and
            // wait_for needs it held on entry.
            scripted::Event::relock(eventLock);
        }
        // The condition is tested before any sleep, so a buffer seen by the watch is taken without
        // one, and a timeout of 0 returns straight away. A wake-up without cause goes back to
        // waiting.
        pEvent->changed.wait_for(eventLock, timeout, isReady);
        // A kill goes before queued data, which stays for the next call. The flag is cleared so
        // that later waits can run again.
        if (pEvent->isKilled) {
            pEvent->isKilled = false;
            return p.fail(GC_ERR_ABORT, "wait aborted");
        }
        if (pEvent->queue.empty())
            return p.fail(GC_ERR_TIMEOUT, "no event in time");
        const scripted::QueuedEvent& next = pEvent->queue.front();
        // The event stays queued when the buffer is too small, so the caller can come back with a
        // larger one. An event with a scripted size skips this test, as the script wants the odd
        // report to reach the consumer.
        if (next.sizeAfterData < 0 && *piSize < next.data.size())
            return p.fail(GC_ERR_BUFFER_TOO_SMALL, "event buffer too small");
        // Cut to the smaller of the two sizes: 8 bytes of data, a buffer of 4 and a scripted size
        // of 16 copy 4 bytes and report 16.
        std::memcpy(pBuffer, next.data.data(), std::min(*piSize, next.data.size()));
        *piSize = next.sizeAfterData >= 0 ? static_cast<size_t>(next.sizeAfterData) : next.data.size();
        // Removed last, because next refers to the front of the queue and is used up to the line
        // before.
        pEvent->queue.pop_front();
        return GC_ERR_SUCCESS;
    });
}

GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                        INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        const std::shared_ptr<scripted::Event> pEvent = p.findEvent(hEvent);
        if (!pEvent)
            return invalidHandle(p, hEvent);
        if (pInBuffer == nullptr || piOutSize == nullptr)
            return invalidParameter(p, "buffer");
        bool hasEntry = false;
        // The event's type takes the index field of the key, so the error event and the new-buffer
        // event of one stream can be scripted apart.
        const InfoKey key = scripted::keyOf(SCRIPTED_TABLE_EVENT_DATA_INFO, *pEvent->pSource, iInfoCmd,
                                            static_cast<uint32_t>(pEvent->type));
        GC_ERROR result = p.replyFromTable(key, piType, pOutBuffer, piOutSize, &hasEntry);
        // Without a script the payload is decoded by the event's type. pOutBuffer may be null for
        // a size query, which is why it is not among the checks above.
        if (!hasEntry)
            result = eventDataInfo(*pEvent, static_cast<const uint8_t*>(pInBuffer), iInSize, iInfoCmd, piType,
                                   pOutBuffer, piOutSize);
        return result == GC_ERR_SUCCESS ? result : p.fail(result, "event data query refused");
    });
}

GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        const std::shared_ptr<scripted::Event> pEvent = p.findEvent(hEvent);
        if (!pEvent)
            return invalidHandle(p, hEvent);
        bool hasEntry = false;
        const InfoKey key =
            scripted::keyOf(SCRIPTED_TABLE_EVENT_INFO, *pEvent->pSource, iInfoCmd, static_cast<uint32_t>(pEvent->type));
        GC_ERROR result = p.replyFromTable(key, piType, pBuffer, piSize, &hasEntry);
        if (!hasEntry) {
            // Holding the tables exclusively is not enough here: EventGetData takes entries off
            // the queue with the tables released, so the event's own mutex is needed too.
            const std::lock_guard<std::mutex> eventLock(pEvent->mutex);
            // Copied into 64 bits because replyValue reports raw bytes under a UINT64 type.
            const uint64_t queued = pEvent->queue.size();
            switch (iInfoCmd) {
            case EVENT_EVENT_TYPE:
                result = replyValue(INFO_DATATYPE_INT32, &pEvent->type, sizeof(pEvent->type), piType, pBuffer, piSize);
                break;
            case EVENT_NUM_IN_QUEUE:
                result = replyValue(INFO_DATATYPE_UINT64, &queued, sizeof(queued), piType, pBuffer, piSize);
                break;
            case EVENT_NUM_FIRED:
                result =
                    replyValue(INFO_DATATYPE_UINT64, &pEvent->fired, sizeof(pEvent->fired), piType, pBuffer, piSize);
                break;
            case EVENT_SIZE_MAX:
            case EVENT_INFO_DATA_SIZE_MAX:
                result = replyValue(INFO_DATATYPE_SIZET, &kDefaultEventSizeMax, sizeof(kDefaultEventSizeMax), piType,
                                    pBuffer, piSize);
                break;
            default:
                // The code is recorded by the common return below, like that of a scripted
                // refusal.
                result = GC_ERR_NOT_IMPLEMENTED;
                break;
            }
        }
        return result == GC_ERR_SUCCESS ? result : p.fail(result, "event query refused");
    });
}

GC_API EventFlush(EVENT_HANDLE hEvent)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        const std::shared_ptr<scripted::Event> pEvent = p.findEvent(hEvent);
        if (!pEvent)
            return invalidHandle(p, hEvent);
        // Needed against a concurrent EventGetData, which does not hold the tables. Only the queue
        // is emptied: a pending kill and the count of fired events stay, and no waiter is woken.
        const std::lock_guard<std::mutex> eventLock(pEvent->mutex);
        pEvent->queue.clear();
        return GC_ERR_SUCCESS;
    });
}

GC_API EventKill(EVENT_HANDLE hEvent)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        const std::shared_ptr<scripted::Event> pEvent = p.findEvent(hEvent);
        if (!pEvent)
            return invalidHandle(p, hEvent);
        // Marks the event and notes its wake-up; the waiters are actually woken by frame after the
        // tables are free. If nobody waits, the next EventGetData ends with GC_ERR_ABORT.
        p.kill(pEvent);
        return GC_ERR_SUCCESS;
    });
}

GC_API TLOpen(TL_HANDLE* phTL)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        if (phTL == nullptr)
            return invalidParameter(p, "phTL");
        // There is one system module, a member of the producer, and its address is the handle. A
        // second TLOpen is refused until TLClose.
        if (p.system.isOpen)
            return p.fail(GC_ERR_RESOURCE_IN_USE, "TLOpen: already open");
        p.markOpen(p.system, true);
        *phTL = &p.system;
        return GC_ERR_SUCCESS;
    });
}

GC_API TLClose(TL_HANDLE hTL)
{
    // Closing the system closes what was opened below it too, so the consumer's interface, device
    // and stream handles on it turn invalid with this call.
    return closeHandle(__func__, hTL, SCRIPTED_MODULE_SYSTEM);
}

GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return moduleInfo(__func__, hTL, SCRIPTED_MODULE_SYSTEM, iInfoCmd, piType, pBuffer, piSize);
}

GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return childCount(__func__, hTL, SCRIPTED_MODULE_SYSTEM, piNumIfaces);
}

GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    return childID(__func__, hTL, SCRIPTED_MODULE_SYSTEM, iIndex, sID, piSize);
}

GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                          void* pBuffer, size_t* piSize)
{
    // Asks by ID through the system, so the interface need not be open; IFGetInfo answers the same
    // entries through the interface's handle.
    return childInfo(__func__, hTL, SCRIPTED_MODULE_SYSTEM, sIfaceID, iInfoCmd, piType, pBuffer, piSize);
}

GC_API TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    return openChild(__func__, hTL, SCRIPTED_MODULE_SYSTEM, sIfaceID, phIface);
}

GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        if (p.openModule(hTL, SCRIPTED_MODULE_SYSTEM) == nullptr)
            return invalidHandle(p, hTL);
        // The flag is handed over once: it starts out true, so the first update reports a change
        // and the next none until it is raised again. It is cleared even if the caller passes
        // null. The timeout has no use, since nothing is searched for.
        if (pbChanged != nullptr)
            *pbChanged = p.hasInterfaceListChanged ? 1 : 0;
        p.hasInterfaceListChanged = false;
        return GC_ERR_SUCCESS;
    });
}

GC_API IFClose(IF_HANDLE hIface)
{
    return closeHandle(__func__, hIface, SCRIPTED_MODULE_INTERFACE);
}

GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return moduleInfo(__func__, hIface, SCRIPTED_MODULE_INTERFACE, iInfoCmd, piType, pBuffer, piSize);
}

GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return childCount(__func__, hIface, SCRIPTED_MODULE_INTERFACE, piNumDevices);
}

GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return childID(__func__, hIface, SCRIPTED_MODULE_INTERFACE, iIndex, sIDeviceID, piSize);
}

GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    // The timeout is put into the log as the number, where a test can check it. It is not waited
    // for.
    recordAttempt(__func__, hIface, nullptr, iTimeout, 0, nullptr, 0);
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pInterface = p.openModule(hIface, SCRIPTED_MODULE_INTERFACE);
        if (pInterface == nullptr)
            return invalidHandle(p, hIface);
        // Called whether or not the caller wants the answer, because each call counts down the
        // updates that a reset device stays away.
        const bool hasChanged = p.updateDeviceList(*pInterface);
        if (pbChanged != nullptr)
            *pbChanged = hasChanged ? 1 : 0;
        return GC_ERR_SUCCESS;
    });
}

GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return childInfo(__func__, hIface, SCRIPTED_MODULE_INTERFACE, sDeviceID, iInfoCmd, piType, pBuffer, piSize);
}

GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice)
{
    // Logged under the device asked for and not under the interface whose handle is passed. The
    // flags are recorded here and go no further: openChild opens the device the same way for each
    // of them.
    recordAttempt(__func__, hIface, sDeviceID != nullptr ? sDeviceID : "", static_cast<uint64_t>(iOpenFlags), 0,
                  nullptr, 0);
    return openChild(__func__, hIface, SCRIPTED_MODULE_INTERFACE, sDeviceID, phDevice);
}

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pDevice = p.openModule(hDevice, SCRIPTED_MODULE_DEVICE);
        if (pDevice == nullptr)
            return invalidHandle(p, hDevice);
        // The port needs no opening of its own, as it was opened with the device, and it is closed
        // with it.
        if (phRemoteDevice == nullptr)
            return invalidParameter(p, "phRemoteDevice");
        *phRemoteDevice = pDevice->pRemote.get();
        return GC_ERR_SUCCESS;
    });
}

GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pDevice = p.openModule(hDevice, SCRIPTED_MODULE_DEVICE);
        if (pDevice == nullptr)
            return invalidHandle(p, hDevice);
        if (piNumDataStreams == nullptr)
            return invalidParameter(p, "count");
        *piNumDataStreams = static_cast<uint32_t>(pDevice->streams.size());
        return GC_ERR_SUCCESS;
    });
}

GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pDevice = p.openModule(hDevice, SCRIPTED_MODULE_DEVICE);
        if (pDevice == nullptr)
            return invalidHandle(p, hDevice);
        // Streams are kept in a list of their own, apart from children, so childID and openChild
        // do not serve them.
        if (iIndex >= pDevice->streams.size())
            return p.fail(GC_ERR_INVALID_INDEX, "no data stream at this index");
        // The consumer sees streamID, the stream's GenTL ID; the module's id is what the access
        // log records for the stream.
        const GC_ERROR result = scripted::replyInfo(scripted::textReply(pDevice->streams[iIndex]->streamID), nullptr,
                                                    sDataStreamID, piSize);
        return result == GC_ERR_SUCCESS ? result : p.fail(result, "ID buffer refused");
    });
}

GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pDevice = p.openModule(hDevice, SCRIPTED_MODULE_DEVICE);
        if (pDevice == nullptr)
            return invalidHandle(p, hDevice);
        if (phDataStream == nullptr)
            return invalidParameter(p, "handle pointer");
        for (auto& pStream : pDevice->streams) {
            // A null ID matches no stream and so ends in GC_ERR_INVALID_ID, like an unknown one.
            if (sDataStreamID == nullptr || pStream->streamID != sDataStreamID)
                continue;
            if (pStream->isOpen)
                return p.fail(GC_ERR_RESOURCE_IN_USE, "already open");
            p.markOpen(*pStream, true);
            *phDataStream = pStream.get();
            return GC_ERR_SUCCESS;
        }
        return p.fail(GC_ERR_INVALID_ID, "unknown data stream");
    });
}

GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return moduleInfo(__func__, hDevice, SCRIPTED_MODULE_DEVICE, iInfoCmd, piType, pBuffer, piSize);
}

GC_API DevClose(DEV_HANDLE hDevice)
{
    // Has to come before the close: the log finds the device's ID through its open handle, which
    // is gone afterwards.
    recordAttempt(__func__, hDevice, nullptr, 0, 0, nullptr, 0);
    return closeHandle(__func__, hDevice, SCRIPTED_MODULE_DEVICE);
}

GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        // A buffer of size 0 is refused here and in DSAllocAndAnnounceBuffer.
        if (pBuffer == nullptr || iSize == 0 || phBuffer == nullptr)
            return invalidParameter(p, "buffer");
        auto pNew = std::make_unique<scripted::Buffer>();
        // Only the pointer is kept. The memory stays the consumer's, who must keep it until the
        // buffer is revoked or the stream closed.
        pNew->pMemory = pBuffer;
        pNew->size = iSize;
        pNew->pPrivate = pPrivate;
        *phBuffer = pNew.get();
        // Announcing does not queue: the buffer waits in the list until DSQueueBuffer or a flush
        // puts it into the input queue. The handle is the address of the Buffer and not of its
        // slot, so it holds when the vector grows.
        stream.buffers.push_back(std::move(pNew));
        return GC_ERR_SUCCESS;
    });
}

GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        if (iSize == 0 || phBuffer == nullptr)
            return invalidParameter(p, "buffer");
        auto pNew = std::make_unique<scripted::Buffer>();
        // The memory is zero-filled and belongs to the Buffer. It must not be resized afterwards,
        // as pMemory points into it. That it is not empty is how DSRevokeBuffer tells such a
        // buffer from one of the consumer's.
        pNew->ownMemory.resize(iSize);
        pNew->pMemory = pNew->ownMemory.data();
        pNew->size = iSize;
        pNew->pPrivate = pPrivate;
        *phBuffer = pNew.get();
        stream.buffers.push_back(std::move(pNew));
        return GC_ERR_SUCCESS;
    });
}

GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        // Runs with the tables held exclusively, which flushQueue requires: it moves buffers
        // between the queues and may post them to the stream's event.
        return p.flushQueue(stream, iOperation);
    });
}

GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    // The access record holds the frame count as number and the flags as size.
    recordAttempt(__func__, hDataStream, nullptr, iNumToAcquire, static_cast<uint64_t>(iStartFlags), nullptr, 0);
    return withStream(__func__, hDataStream, [&](CScriptedProducer&, Module& stream) -> GC_ERROR {
        // Only the flag changes. The frame count and the flags live on in the log alone, so no
        // acquisition ends by itself after iNumToAcquire frames.
        stream.isAcquiring = true;
        return GC_ERR_SUCCESS;
    });
}

GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer&, Module& stream) -> GC_ERROR {
        // The queues are left alone: buffers still in the input pool stay there until they are
        // flushed, revoked or the stream is closed.
        stream.isAcquiring = false;
        return GC_ERR_SUCCESS;
    });
}

GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return withStreamShared(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        bool hasEntry = false;
        // The script goes first, so a test can make the stream report counts that differ from its
        // real queues.
        GC_ERROR result = p.replyFromTable(scripted::keyOf(SCRIPTED_TABLE_MODULE_INFO, stream, iInfoCmd), piType,
                                           pBuffer, piSize, &hasEntry);
        if (!hasEntry) {
            // Read under the stream's mutex, since other threads may queue buffers at the same
            // time. isAcquiring changes only under an exclusive hold, so the shared one is enough
            // for it.
            const uint64_t announced = stream.buffers.size();
            const uint64_t queued = stream.inputQueue.size();
            const uint8_t grabbing = stream.isAcquiring ? 1 : 0;
            switch (iInfoCmd) {
            case STREAM_INFO_ID:
                result = scripted::replyInfo(scripted::textReply(stream.streamID), piType, pBuffer, piSize);
                break;
            case STREAM_INFO_NUM_ANNOUNCED:
                result = replyValue(INFO_DATATYPE_SIZET, &announced, sizeof(announced), piType, pBuffer, piSize);
                break;
            case STREAM_INFO_NUM_QUEUED:
                result = replyValue(INFO_DATATYPE_SIZET, &queued, sizeof(queued), piType, pBuffer, piSize);
                break;
            case STREAM_INFO_NUM_PENDING:
                // As the system's own producer counts them: queued and not yet delivered.
                result = replyValue(INFO_DATATYPE_UINT64, &queued, sizeof(queued), piType, pBuffer, piSize);
                break;
            case STREAM_INFO_IS_GRABBING:
                result = replyValue(INFO_DATATYPE_BOOL8, &grabbing, sizeof(grabbing), piType, pBuffer, piSize);
                break;
            default:
                result = GC_ERR_NOT_IMPLEMENTED;
                break;
            }
        }
        return result == GC_ERR_SUCCESS ? result : p.fail(result, "stream information refused");
    });
}

GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        if (phBuffer == nullptr)
            return invalidParameter(p, "handle pointer");
        // Indexes follow the order of announcing and close up after a revoke: with three buffers
        // announced and the first revoked, index 0 gives the second. A consumer that walks the
        // list while revoking has to allow for that.
        if (iIndex >= stream.buffers.size())
            return p.fail(GC_ERR_INVALID_INDEX, "no buffer at this index");
        *phBuffer = stream.buffers[iIndex].get();
        return GC_ERR_SUCCESS;
    });
}

GC_API DSClose(DS_HANDLE hDataStream)
{
    return closeHandle(__func__, hDataStream, SCRIPTED_MODULE_STREAM);
}

GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate)
{
    return withBuffer(__func__, hDataStream, hBuffer,
                      [&](CScriptedProducer&, Module& stream, scripted::Buffer& buffer) {
                          // Memory of the producer's own is reported as null, because it is freed
                          // with the Buffer below and the caller must not use or free it.
                          if (ppBuffer != nullptr)
                              *ppBuffer = buffer.ownMemory.empty() ? buffer.pMemory : nullptr;
                          if (ppPrivate != nullptr)
                              *ppPrivate = buffer.pPrivate;
                          // The input queue holds plain pointers, so the entry goes before the
                          // Buffer is destroyed. A buffer that was not queued is simply not found.
                          std::erase(stream.inputQueue, &buffer);
                          // Destroys the buffer that the parameter refers to, so the out values
                          // had to be filled before, and nothing may use buffer after this.
                          std::erase_if(stream.buffers, [&](const auto& pBuffer) { return pBuffer.get() == &buffer; });
                          return GC_ERR_SUCCESS;
                      });
}

// DSQueueBuffer and its extension: the buffer joins its stream's input queue once.
static GC_ERROR queueBufferShared(const char* pFunction, DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return withBufferShared(pFunction, hDataStream, hBuffer,
                            [&](CScriptedProducer& p, Module& stream, scripted::Buffer& buffer) -> GC_ERROR {
                                // A buffer that is queued already is refused and keeps its place.
                                // Were it in the queue twice, two deliveries would hand out the
                                // same memory.
                                if (std::find(stream.inputQueue.begin(), stream.inputQueue.end(), &buffer) !=
                                    stream.inputQueue.end())
                                    return p.fail(GC_ERR_RESOURCE_IN_USE, "buffer already queued");
                                // From here until its next delivery the buffer counts as unfilled.
                                // If a flush moves it to the output instead, BUFFER_INFO_NEW_DATA
                                // tells the consumer that there is nothing in it.
                                buffer.hasNewData = false;
                                stream.inputQueue.push_back(&buffer);
                                return GC_ERR_SUCCESS;
                            });
}

GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    return queueBufferShared(__func__, hDataStream, hBuffer);
}

GC_API DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return withBufferShared(__func__, hDataStream, hBuffer,
                            [&](CScriptedProducer& p, Module& stream, scripted::Buffer& buffer) -> GC_ERROR {
                                // Runs under the stream's mutex, so the buffer's state cannot
                                // change through a delivery or a new queueing while it is
                                // described.
                                return bufferInfo(p, stream, buffer, iInfoCmd, piType, pBuffer, piSize);
                            });
}

GC_API DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, SINGLE_CHUNK_DATA* pChunkData,
                            size_t* piNumChunks)
{
    return withBuffer(
        __func__, hDataStream, hBuffer, [&](CScriptedProducer& p, Module& stream, scripted::Buffer&) -> GC_ERROR {
            if (piNumChunks == nullptr)
                return invalidParameter(p, "count");
            // Chunks are scripted for the stream as a whole, so each of its buffers reports the
            // same ones. The buffer handle still has to be that of an announced buffer.
            const scripted::InfoReply* pReply = p.findInfo(scripted::keyOf(SCRIPTED_TABLE_BUFFER_CHUNKS, stream, 0));
            if (pReply == nullptr)
                return p.fail(GC_ERR_NO_DATA, "no chunk data");
            // Counts whole records; bytes left over at the end of the scripted entry are not
            // handed out.
            const size_t count = pReply->bytes.size() / sizeof(SINGLE_CHUNK_DATA);
            // A null array asks for the count alone, so the caller can size its array before the
            // second call.
            if (pChunkData == nullptr) {
                *piNumChunks = count;
                return GC_ERR_SUCCESS;
            }
            // The needed count is reported along with the failure, and no record is copied.
            if (*piNumChunks < count) {
                *piNumChunks = count;
                return p.fail(GC_ERR_BUFFER_TOO_SMALL, "chunk array too small");
            }
            std::memcpy(pChunkData, pReply->bytes.data(), count * sizeof(SINGLE_CHUNK_DATA));
            *piNumChunks = count;
            return GC_ERR_SUCCESS;
        });
}

GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        if (p.openModule(hIface, SCRIPTED_MODULE_INTERFACE) == nullptr)
            return invalidHandle(p, hIface);
        // The system outlives its interfaces, so its address can be given out without a look at
        // the interface. It is the same handle that TLOpen returned.
        if (phSystem == nullptr)
            return invalidParameter(p, "phSystem");
        *phSystem = &p.system;
        return GC_ERR_SUCCESS;
    });
}

GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pDevice = p.openModule(hDevice, SCRIPTED_MODULE_DEVICE);
        if (pDevice == nullptr)
            return invalidHandle(p, hDevice);
        // The parent pointer is the interface's handle. An open device that a reset took off the
        // list still has it, since a reset changes the list and not the link.
        if (phIface == nullptr)
            return invalidParameter(p, "phIface");
        *phIface = pDevice->pParent;
        return GC_ERR_SUCCESS;
    });
}

GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return withStream(__func__, hDataStream, [&](CScriptedProducer& p, Module& stream) -> GC_ERROR {
        if (phDevice == nullptr)
            return invalidParameter(p, "handle pointer");
        *phDevice = stream.pParent;
        return GC_ERR_SUCCESS;
    });
}

GC_API DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t* piNumParts)
{
    return withBuffer(__func__, hDataStream, hBuffer,
                      [&](CScriptedProducer& p, Module& stream, scripted::Buffer&) -> GC_ERROR {
                          if (piNumParts == nullptr)
                              return invalidParameter(p, "count");
                          // The number of parts is kept in the same table as the parts themselves,
                          // under command -1, with the stream as the module.
                          const scripted::InfoReply* pReply =
                              p.findInfo(scripted::keyOf(SCRIPTED_TABLE_BUFFER_PART_INFO, stream, -1));
                          uint32_t count = 0;
                          // The entry must be exactly the 4 bytes of a uint32_t. An entry of
                          // another length counts as none, so the copy below cannot read past its
                          // end.
                          if (pReply == nullptr || pReply->bytes.size() != sizeof(count))
                              return p.fail(GC_ERR_NOT_AVAILABLE, "no parts");
                          std::memcpy(&count, pReply->bytes.data(), sizeof(count));
                          *piNumParts = count;
                          return GC_ERR_SUCCESS;
                      });
}

GC_API DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iPartIndex,
                           BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return withBuffer(
        __func__, hDataStream, hBuffer, [&](CScriptedProducer& p, Module& stream, scripted::Buffer&) -> GC_ERROR {
            // The part index is not compared with the scripted number of parts: an index without
            // an entry gets GC_ERR_NOT_IMPLEMENTED, the same as an unscripted command.
            return replyOrFail(p, scripted::keyOf(SCRIPTED_TABLE_BUFFER_PART_INFO, stream, iInfoCmd, iPartIndex),
                               piType, pBuffer, piSize, GC_ERR_NOT_IMPLEMENTED);
        });
}

GC_API DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t, void**, size_t*, void*, BUFFER_HANDLE*)
{
    // The out parameters stay untouched, since noDataStream looks at the handle alone. The
    // functions up to DSGetBufferSegmentInfo work the same way.
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t)
{
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE, DS_BUFFER_PART_INFO_STACKED*, size_t)
{
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t*)
{
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t, FLOW_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE, uint32_t*)
{
    return noDataStream(__func__, hDataStream);
}

GC_API DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE, uint32_t, SEGMENT_INFO_CMD, INFO_DATATYPE*, void*,
                              size_t*)
{
    return noDataStream(__func__, hDataStream);
}

GC_API TLIZV_GCSetParam(TL_INFO_CMD iInfoCmd, INFO_DATATYPE*, const void* pBuffer, size_t* piSize)
{
    const size_t size = pBuffer != nullptr && piSize != nullptr ? *piSize : 0;
    // There is no handle to take an ID from, so one is passed in directly; with null and no open
    // module nothing would be logged.
    recordAttempt(__func__, nullptr, "", static_cast<uint64_t>(iInfoCmd), size, pBuffer, size);
    // Succeeds for any command and value. The setting is not kept, so the access log is where a
    // test finds what was set.
    return frame(__func__, kInitialised, [&](CScriptedProducer&, Lock&) -> GC_ERROR { return GC_ERR_SUCCESS; });
}

GC_API TLIZV_IFSetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE*,
                             const void* pBuffer, size_t* piSize)
{
    const size_t size = pBuffer != nullptr && piSize != nullptr ? *piSize : 0;
    // Logged under the device's ID, though the handle is the interface's.
    recordAttempt(__func__, hIface, sDeviceID != nullptr ? sDeviceID : "", static_cast<uint64_t>(iInfoCmd), size,
                  pBuffer, size);
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        Module* pInterface = p.openModule(hIface, SCRIPTED_MODULE_INTERFACE);
        if (pInterface == nullptr)
            return invalidHandle(p, hIface);
        // The device must be on the interface's list but need not be open. One that is away after
        // a reset is therefore unknown here until an update brings it back.
        if (sDeviceID == nullptr || p.findChild(*pInterface, sDeviceID) == nullptr)
            return p.fail(GC_ERR_INVALID_ID, "unknown device");
        if (pBuffer == nullptr || piSize == nullptr)
            return invalidParameter(p, "buffer");
        return GC_ERR_SUCCESS;
    });
}

GC_API TLIZV_DevSetParam(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize)
{
    // The announced size is logged as given, while the data size drops to 0 for a null buffer, so
    // the log shows the attempt without reading through the pointer.
    recordAttempt(__func__, hDevice, nullptr, static_cast<uint64_t>(iInfoCmd), iSize, pBuffer,
                  pBuffer != nullptr ? iSize : 0);
    return frame(__func__, kInitialised, [&](CScriptedProducer& p, Lock&) -> GC_ERROR {
        if (p.openModule(hDevice, SCRIPTED_MODULE_DEVICE) == nullptr)
            return invalidHandle(p, hDevice);
        if (pBuffer == nullptr)
            return invalidParameter(p, "buffer");
        return GC_ERR_SUCCESS;
    });
}

GC_API TLIZV_DSQueueBufferEx(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iTimeout)
{
    // The timeout is recorded and otherwise unused, since queueing does not wait. Apart from that
    // the call does what DSQueueBuffer does.
    recordAttempt(__func__, hDataStream, nullptr, iTimeout, 0, nullptr, 0);
    return queueBufferShared(__func__, hDataStream, hBuffer);
}

GC_API TLIZV_DSSetStreamParam(DS_HANDLE hDataStream, int32_t iInfoCmd, int32_t*, const void* pBuffer, size_t iSize)
{
    // Logs the command as the number and the value as data. After that the call only checks that
    // the stream is open and keeps nothing.
    recordAttempt(__func__, hDataStream, nullptr, static_cast<uint64_t>(iInfoCmd), iSize, pBuffer,
                  pBuffer != nullptr ? iSize : 0);
    return withStream(__func__, hDataStream, [&](CScriptedProducer&, Module&) -> GC_ERROR { return GC_ERR_SUCCESS; });
}

GC_EXTERN_C GC_IMPORT_EXPORT const char* GC_CALLTYPE GetVersion(void)
{
    CScriptedProducer& producer = CScriptedProducer::instance();
    // This function returns a text and no GC_ERROR, so it does not run through frame: it is
    // neither counted nor failed by an injection, and it works before GCInitLib. The text may be
    // used after the lock is gone, until the next SCRIPTED_CMD_SET_VERSION.
    const Lock lock(producer.tables());
    return producer.versionText();
}

GC_API ScriptedProducerControl(const SCRIPTED_REQUEST* pRequest)
{
    // Checked before the producer is touched. Requests do not pass through frame, so they take no
    // number from the calls an injection counts, and a test can script answers before GCInitLib.
    if (pRequest == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    CScriptedProducer& producer = CScriptedProducer::instance();
    // A delivery is a stream call: the consumer's threads go on with the other streams meanwhile.
    const bool isDelivery = pRequest->iCommand == SCRIPTED_CMD_DELIVER_BUFFER;
    if (isDelivery) {
        // Lives outside the try block so that it outlasts the shared lock. Its reference keeps the
        // event alive if another thread unregisters it between the release and the wake-up.
        std::shared_ptr<scripted::Event> pToWake;
        GC_ERROR result = GC_ERR_ERROR;
        try {
            const SharedLock lock(producer.tables());
            result = producer.deliverBuffer(pRequest->pID, &pToWake);
        } catch (...) {
            result = GC_ERR_ERROR;
        }
        // The tables are free by now, so the woken thread does not run into a lock held here. The
        // pointer stays null when the delivery names no event to wake.
        if (pToWake)
            pToWake->changed.notify_all();
        return result;
    }
    // Outside the try block, as in frameHolding: a request that posted an event and then threw
    // still gets its waiters woken below.
    Lock lock(producer.tables(), std::defer_lock);
    GC_ERROR result = GC_ERR_ERROR;
    try {
        lock.lock();
        result = producer.control(*pRequest);
    } catch (...) {
        result = GC_ERR_ERROR;
    }
    // The tables are not held if taking them threw, and the pending wake-ups may be looked at only
    // while they are.
    if (lock.owns_lock() && producer.hasWakeUps())
        producer.releaseAndWake(lock);
    return result;
}
