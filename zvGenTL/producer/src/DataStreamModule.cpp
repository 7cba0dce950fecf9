/*
 * Carries buffers through a data stream: a consumer announces and queues them, the capture thread
 * fills them and hands them to PushToResultQueue, and WaitForNewBuffer takes them from the output
 * queue. Control runs the other way: start, stop and flush are posted to the command queue, and
 * the poster waits until the capture thread has carried them out. Init starts that thread and
 * Shutdown ends it. The announce lock guards the buffer map and the image and pending counts, the
 * register lock the register map; where both are needed, the announce lock comes first.
 */
#include "praxen/DataStreamModule.h"

#include "praxen/DeviceModule.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/jpegHelpers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <stdexcept>

using namespace dataStreamRegisters;

namespace zv {

namespace {

// The largest signed 64-bit value, so the reject policy of the command queue does not come into
// play in practice.
constexpr uint64_t kCommandQueueCapacity = 0x7FFFFFFFFFFFFFFF;
constexpr uint32_t kResendResponseTimeoutMinimumMs = 1;
constexpr uint32_t kResendResponseTimeoutMaximumMs = 1000;
constexpr uint32_t kAnnounceBufferMinimumCount = 1;
// As the announce maximum it lets the count test in AnnounceBuffer pass for every count below
// 4294967295.
constexpr uint32_t kNoAnnounceMaximum = 0xFFFFFFFF;
// QueueBuffer flags bit 0: the buffer is counted as held already.
constexpr uint32_t kQueueFlagCounted = 0x1;

} // namespace

DataStreamModule::DataStreamModule(uint16_t streamIndex, const ILogMsgWriter* pLogWriter)
    : TransportLayerLibInternalPort(mtDataStream, nullptr),
      m_registers({{0x1000000, 72, true}, {0x2000000, 284, false}, {0x80000000, 12, false}}), m_pLogWriter(pLogWriter),
      m_streamIndex(streamIndex), m_commandQueue(kCommandQueueCapacity, &m_commandEvent, CommandQueue::kOverflowReject)
{
    // Closing wakes a consumer that waits without time-out, so that the stream's end never waits for it.
    m_outputQueue.setClosedEmptyTakeReturns(true);
    m_commandQueue.setNotifyAttachedEvent(false);
    // Only Shutdown asks the command queue to wake its taker; the request must end the next take even when the
    // capture loop was not waiting yet, so that the loop sees its end at once.
    m_commandQueue.setWakeUpAfterWaitOnly(false);
    m_registers.Write32(kResendResponseTimeoutMinimum, kResendResponseTimeoutMinimumMs);
    m_registers.Write32(kResendResponseTimeoutMaximum, kResendResponseTimeoutMaximumMs);
    m_registers.Write32(kAnnounceBufferMinimum, kAnnounceBufferMinimumCount);
    // Stays in force unless InitStreamRegisters is given a maximum of at least 1.
    m_registers.Write32(kAnnounceBufferMaximum, kNoAnnounceMaximum);
    m_registers.Write32(kBufferAlignment, 1);
}

// Walks the buffer map without the announce lock and does not call Shutdown, so no other thread
// may still be working with the stream's buffers when it runs.
DataStreamModule::~DataStreamModule()
{
    m_pLogWriter->writeInformation("%s(%d)(%s): Buffers delivered: %ld, blocks lost: %ld.\n", "~DataStreamModule",
                                   __LINE__, GetPortID().c_str(), static_cast<long>(GetDeliveredFrameCount()),
                                   static_cast<long>(GetLostFrameCount()));
    for (auto& [pAddress, pBuffer] : m_announced) {
        // Held until the buffer is gone: a port transfer that still runs on it ends first.
        pBuffer->GetAccessLock().lockWrite();
        // Destroys the buffer but keeps its map entry, so the loop's iterator stays valid; the
        // empty entries go with the map.
        pBuffer.reset();
    }
}

// The ID lives only in its register, which Init fills; the copy is made under the register lock so
// that a port transfer cannot change it halfway.
std::string DataStreamModule::GetPortID() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.ReadText(kStreamID, kStreamIDBytes);
}

// Takes no lock itself: the pointer leads into live register memory, and the port's Read and Write
// hold the register lock while they use it.
uint8_t* DataStreamModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize,
                                             size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

// Hook of AnnounceBuffer, run after its checks and before the buffer is created; an override that
// throws refuses the announcement with nothing entered.
void DataStreamModule::PrepareAnnounce(void*, size_t, void*) {}

// Hook of PostCommand, run between the push and the wait, so that an override can rouse a capture
// loop that waits on something other than the command queue.
void DataStreamModule::NotifyCommand(uint32_t) {}

int32_t DataStreamModule::GetCaptureThreadPriority() const
{
    return kDefaultCaptureThreadPriority;
}

// With 1 every address passes the alignment test of AnnounceBuffer. An override returns a power of
// two, or 0 to skip the test; another value makes announcing consumer memory throw.
size_t DataStreamModule::GetBufferAlignment() const
{
    return 1;
}

namespace {

// The too-small texts of the stream's answers.
enum class SizeText
{
    Unsigned, // "Got %u while %u"
    Size      // "Got %zu while %zu"
};

// Follows the GenTL size protocol: a null buffer is a size query that ignores the incoming
// *piSize, and a buffer that is too small leaves both buffer and *piSize untouched. A uint64_t
// with *piSize = 4 throws "Got 4 while 8"; sizeText only picks how the numbers are printed.
template <typename T> void answerValue(T value, SizeText sizeText, void* pBuffer, size_t* piSize)
{
    if (pBuffer == nullptr) {
        *piSize = sizeof(T);
        return;
    }
    if (*piSize < sizeof(T)) {
        if (sizeText == SizeText::Size)
            throw ETLBufferTooSmall(sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, sizeof(T)));
        throw ETLBufferTooSmall(sprintf("Buffer too small. Got %u while %u where needed",
                                        static_cast<unsigned>(*piSize), static_cast<unsigned>(sizeof(T))));
    }
    std::memcpy(pBuffer, &value, sizeof(T));
    *piSize = sizeof(T);
}

// Goes through uint8_t because a BOOL8 answer is one byte, while the size of bool is up to the
// compiler.
void answerBool(bool value, void* pBuffer, size_t* piSize)
{
    answerValue<uint8_t>(value ? 1 : 0, SizeText::Unsigned, pBuffer, piSize);
}

// An empty cache is a valid answer: *piSize becomes 0 and nothing is copied.
void answerCache(const GenDCTableCache& cache, void* pBuffer, size_t* piSize)
{
    const size_t size = cache.bytes.size();
    if (pBuffer != nullptr) {
        if (*piSize < size)
            throw ETLBufferTooSmall(
                sprintf("Buffer too small. Got %zu while %u where needed", *piSize, static_cast<unsigned>(size)));
        // The data pointer of an empty vector may be null, which memcpy must not be given even for
        // zero bytes.
        if (size != 0)
            std::memcpy(pBuffer, cache.bytes.data(), size);
    }
    *piSize = size;
}

// The flow table: the number of flows as a uint32 at byte 12, the size of flow i as a uint64 at byte 16 + 8 i.
constexpr size_t kFlowCountOffset = 12;
constexpr size_t kFlowSizesOffset = 16;

// The flows whose sizes the cached table holds: a count that claims more than the bytes hold is cut to them.
uint32_t flowCountOf(const GenDCTableCache& cache)
{
    const std::vector<uint8_t>& bytes = cache.bytes;
    // The count field ends at byte 12 + 4 = 16, so a shorter table has no complete count; the test
    // also keeps the subtraction below from wrapping.
    if (bytes.size() < kFlowSizesOffset)
        return 0;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + kFlowCountOffset, sizeof(count));
    // A table of 40 bytes holds (40 - 16) / 8 = 3 sizes, so a claimed count of 5 becomes 3 and no
    // reader runs past the end.
    const size_t held = (bytes.size() - kFlowSizesOffset) / sizeof(uint64_t);
    return static_cast<uint32_t>(std::min<size_t>(count, held));
}

[[noreturn]] void throwNotDefined(int32_t cmd, const std::string& technology)
{
    const char* const name = technology.c_str();
    switch (cmd) {
    case STREAM_INFO_PAYLOAD_SIZE:
        throw ETLNotImplemented(sprintf("This data stream (%s) doesn't define a custom payload size. Query the "
                                        "payload size from the device instead",
                                        name));
    case STREAM_INFO_RESEND_PARAMS:
        throw ETLNotImplemented(sprintf("This data stream (%s) doesn't support custom resend related data", name));
    case STREAM_INFO_SCPS:
        throw ETLNotImplemented(sprintf("This data stream (%s) doesn't support reading the current packet size", name));
    case STREAM_INFO_RDMA_BUFFER_LAYOUT_TABLE:
        throw ETLNotImplemented(
            sprintf("This data stream (%s) doesn't support reading the current RDMA buffer layout table", name));
    // STREAM_INFO_PIXELFORMAT lands here. A command added to isNotDefinedByStream without a case
    // of its own would get the pixel format text.
    default:
        throw ETLNotImplemented(sprintf("This data stream (%s) doesn't define a custom pixel format. Query the "
                                        "pixel format from the device instead",
                                        name));
    }
}

// Keeps GetInfoDataType and GetInfo in step: both ask here before they fall back to "Unsupported
// value", so a command gets the same error from either.
bool isNotDefinedByStream(int32_t cmd)
{
    return cmd == STREAM_INFO_PAYLOAD_SIZE || cmd == STREAM_INFO_RESEND_PARAMS || cmd == STREAM_INFO_SCPS ||
           cmd == STREAM_INFO_RDMA_BUFFER_LAYOUT_TABLE || cmd == STREAM_INFO_PIXELFORMAT;
}

// Whether [first, first + size) and the register of bytes at address overlap; no sum can wrap.
bool overlaps(uint64_t first, size_t size, uint64_t address, uint64_t bytes)
{
    // An empty request touches no register, and size - 1 below would wrap.
    if (size == 0)
        return false;
    // The last byte is clamped to UINT64_MAX. A request of 8 bytes at 0x100 ends at 0x107 and so
    // overlaps a 4-byte register at 0x104, but not one at 0x108.
    const uint64_t last = first + std::min<uint64_t>(size - 1, UINT64_MAX - first);
    return first <= address + bytes - 1 && last >= address;
}

} // namespace

int32_t DataStreamModule::GetInfoDataType(int32_t cmd) const
{
    switch (cmd) {
    case STREAM_INFO_ID:
    case STREAM_INFO_TLTYPE:
        return INFO_DATATYPE_STRING;
    case STREAM_INFO_NUM_DELIVERED:
    case STREAM_INFO_NUM_UNDERRUN:
    case STREAM_INFO_NUM_STARTED:
    case STREAM_INFO_NUM_PENDING:
        return INFO_DATATYPE_UINT64;
    case STREAM_INFO_NUM_ANNOUNCED:
    case STREAM_INFO_NUM_QUEUED:
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
    case STREAM_INFO_NUM_CHUNKS_MAX:
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
    case STREAM_INFO_BUF_ALIGNMENT:
    case STREAM_INFO_BUF_ANNOUNCE_MAX:
        return INFO_DATATYPE_SIZET;
    case STREAM_INFO_IS_GRABBING:
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
    // Has a type although GetInfo refuses it: it is a command for SetStreamParam, and
    // SetStreamParamEntry asks for the type here first.
    case STREAM_INFO_DO_RESET_STATISTICS:
    case STREAM_INFO_DEFINES_PIXELFORMAT:
    case STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE:
    case STREAM_INFO_SUPPORTS_RESEND_PARAMS:
        return INFO_DATATYPE_BOOL8;
    case STREAM_INFO_FLOW_TABLE:
    case STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR:
        return INFO_DATATYPE_BUFFER;
    default:
        if (isNotDefinedByStream(cmd))
            throwNotDefined(cmd, GetDriverTechnology());
        throw ETLInvalidParameter(
            sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", cmd, StreamInfoCmdToString(cmd)));
    }
}

// On entry *piSize is the room in pBuffer, on success the bytes of the answer; a null pBuffer asks
// for the size alone. Counts are fetched afresh for each query, so two queries in a row may differ
// while the stream runs.
void DataStreamModule::GetInfo(int32_t cmd, void* pBuffer, size_t* piSize)
{
    switch (cmd) {
    case STREAM_INFO_ID:
        CopyStringToUserBuffer(GetPortID(), static_cast<char*>(pBuffer), piSize);
        return;
    case STREAM_INFO_TLTYPE:
        CopyStringToUserBuffer(GetTLType(), static_cast<char*>(pBuffer), piSize);
        return;
    case STREAM_INFO_NUM_DELIVERED:
        answerValue<uint64_t>(GetDeliveredFrameCount(), SizeText::Unsigned, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_UNDERRUN: {
        uint64_t lost = 0;
        {
            // StartAcquisition zeroes the count under this lock together with the image counters.
            // The value is copied out after the lock is released, so a slow or failing copy does
            // not hold up the capture thread.
            std::scoped_lock lock(m_announceLock);
            lost = GetLostFrameCount();
        }
        answerValue<uint64_t>(lost, SizeText::Unsigned, pBuffer, piSize);
        return;
    }
    // The INFO_DATATYPE_SIZET answers are written as 8-byte values, those read from 32-bit
    // registers included.
    case STREAM_INFO_NUM_ANNOUNCED:
        answerValue<uint64_t>(GetNumAnnounced(), SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_QUEUED:
        answerValue<uint64_t>(GetNumQueuedBuffers(), SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
        answerValue<uint64_t>(m_outputQueue.size(), SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_STARTED:
        answerValue<uint64_t>(GetNumStarted(), SizeText::Unsigned, pBuffer, piSize);
        return;
    case STREAM_INFO_IS_GRABBING:
        answerBool(IsRunning(), pBuffer, piSize);
        return;
    // The fixed "no" agrees with throwNotDefined: a consumer that asks for the payload size or
    // pixel format all the same is sent to the device.
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
    case STREAM_INFO_DEFINES_PIXELFORMAT:
    case STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE:
    case STREAM_INFO_SUPPORTS_RESEND_PARAMS:
        answerBool(false, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_CHUNKS_MAX:
        answerValue<uint64_t>(0, SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
        answerValue<uint64_t>(ReadRegister32(kAnnounceBufferMinimum), SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_BUF_ALIGNMENT:
        answerValue<uint64_t>(GetBufferAlignment(), SizeText::Size, pBuffer, piSize);
        return;
    case STREAM_INFO_FLOW_TABLE:
        // Runs for a size query too, because the size is only known once the table is in the
        // cache. Without an override it throws and the cache is not looked at.
        PrepareFlowTable();
        answerCache(m_flowTableCache, pBuffer, piSize);
        return;
    case STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR:
        UpdateGenDCPrefetchDescriptor();
        answerCache(m_prefetchDescriptorCache, pBuffer, piSize);
        return;
    case STREAM_INFO_NUM_PENDING:
        answerValue<uint64_t>(GetNumPending(), SizeText::Unsigned, pBuffer, piSize);
        return;
    case STREAM_INFO_BUF_ANNOUNCE_MAX:
        // Gives 4294967295 for a stream without a limit.
        answerValue<uint64_t>(ReadRegister32(kAnnounceBufferMaximum), SizeText::Unsigned, pBuffer, piSize);
        return;
    default:
        if (isNotDefinedByStream(cmd))
            throwNotDefined(cmd, GetDriverTechnology());
        throw ETLInvalidParameter(sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section for this data "
                                          "stream (%s)",
                                          cmd, StreamInfoCmdToString(cmd), GetDriverTechnology().c_str()));
    }
}

// The reset command carries no data, so the buffer and its size are ignored and may be null and 0.
void DataStreamModule::SetStreamParam(int32_t cmd, const void*, size_t)
{
    if (cmd != STREAM_INFO_DO_RESET_STATISTICS)
        throw ETLInvalidParameter(
            sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", cmd, StreamInfoCmdToString(cmd)));
    ResetStatistics();
}

// Hook for streams that keep statistics; the registers of this class, such as the lost and
// delivered counts, are left as they are.
void DataStreamModule::ResetStatistics() {}

// An override must leave the table in m_flowTableCache, because GetInfo, GetNumFlows and
// GetFlowInfo read it there straight after this call. This default makes all three fail with
// ETLNotImplemented.
void DataStreamModule::PrepareFlowTable()
{
    throw ETLNotImplemented("The number of flows cannot be queried for this data stream");
}

void DataStreamModule::UpdateGenDCPrefetchDescriptor()
{
    throw ETLNotImplemented("The GenDC prefetch descriptor cannot be queried for this data stream");
}

int32_t DataStreamModule::GetFlowInfoDataType(int32_t cmd) const
{
    if (cmd == FLOW_INFO_SIZE)
        return INFO_DATATYPE_SIZET;
    throw ETLInvalidParameter(
        sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", cmd, FlowInfoCmdToString(cmd)));
}

// The index is tested before the command. Through GetFlowInfoEntry the order is reversed, since
// the type query there refuses an unknown command first.
void DataStreamModule::GetFlowInfo(uint32_t flowIndex, int32_t cmd, void* pBuffer, size_t* piSize)
{
    PrepareFlowTable();
    const uint32_t count = flowCountOf(m_flowTableCache);
    if (flowIndex >= count)
        throw ETLInvalidIndex(sprintf("Cannot query information for flow %u. The current setup contains %u flows only",
                                      flowIndex, count));
    if (cmd != FLOW_INFO_SIZE)
        throw ETLInvalidParameter(
            sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", cmd, FlowInfoCmdToString(cmd)));
    if (pBuffer != nullptr) {
        if (*piSize < sizeof(uint64_t))
            throw ETLBufferTooSmall(
                sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, sizeof(uint64_t)));
        // The index is below flowCountOf, which counts only sizes that lie wholly in the table, so
        // these 8 bytes exist; flow 2 is read from bytes 32 to 39.
        std::memcpy(pBuffer, m_flowTableCache.bytes.data() + kFlowSizesOffset + sizeof(uint64_t) * flowIndex,
                    sizeof(uint64_t));
    }
    *piSize = sizeof(uint64_t);
}

void DataStreamModule::Read(uint64_t address, void* pBuffer, size_t* piSize)
{
    // Computed before the register lock is taken: the counts take the announce and queue locks, which come first.
    const size_t size = piSize != nullptr ? *piSize : 0;
    // The counted registers are brought up to date only when a request touches them; between port
    // reads they hold old values. A partial overlap is enough, so reading one byte refreshes the
    // whole register.
    if (overlaps(address, size, kInputBufferCount, 4))
        WriteRegister32(kInputBufferCount, static_cast<uint32_t>(GetNumQueuedBuffers()));
    if (overlaps(address, size, kOutputBufferCount, 4))
        WriteRegister32(kOutputBufferCount, static_cast<uint32_t>(m_outputQueue.size()));
    if (overlaps(address, size, kStartedFrameCount, 8))
        WriteRegister64(kStartedFrameCount, GetNumStarted());
    if (overlaps(address, size, kIsGrabbing, 4))
        WriteRegister32(kIsGrabbing, IsRunning() ? 1 : 0);
    if (overlaps(address, size, kBufferAlignment, 4))
        WriteRegister32(kBufferAlignment, static_cast<uint32_t>(GetBufferAlignment()));
    // Takes the register lock for the copy, after the refreshes have released it. The counts are
    // therefore snapshots that may be slightly behind when the caller gets them.
    TransportLayerLibInternalPort::Read(address, pBuffer, piSize);
}

void DataStreamModule::GetInfoEntry(int32_t cmd, int32_t* piType, void* pBuffer, size_t* piSize)
{
    // Must come first, since the next statement writes through piType. The type is stored before
    // the value is asked for, so it is set even when the buffer turns out too small.
    CheckInfoQueryPointers(piType, piSize);
    *piType = GetInfoDataType(cmd);
    GetInfo(cmd, pBuffer, piSize);
}

void DataStreamModule::SetStreamParamEntry(int32_t cmd, int32_t* piType, const void* pBuffer, size_t iSize)
{
    // The type is optional here. When it is wanted, an unsupported command fails in
    // GetInfoDataType and SetStreamParam is not reached.
    if (piType != nullptr)
        *piType = GetInfoDataType(cmd);
    SetStreamParam(cmd, pBuffer, iSize);
}

uint32_t DataStreamModule::GetNumFlows()
{
    PrepareFlowTable();
    return flowCountOf(m_flowTableCache);
}

void DataStreamModule::GetFlowInfoEntry(uint32_t flowIndex, int32_t cmd, int32_t* piType, void* pBuffer, size_t* piSize)
{
    CheckInfoQueryPointers(piType, piSize);
    *piType = GetFlowInfoDataType(cmd);
    GetFlowInfo(flowIndex, cmd, pBuffer, piSize);
}

// Each of the four register helpers locks for a single access only. A read followed by a write
// needs an outer lock of its own, as in WaitForNewBuffer and AddLostFrames.
uint32_t DataStreamModule::ReadRegister32(uint64_t address) const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.Read32(address);
}

void DataStreamModule::WriteRegister32(uint64_t address, uint32_t value)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write32(address, value);
}

uint64_t DataStreamModule::ReadRegister64(uint64_t address) const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.Read64(address);
}

void DataStreamModule::WriteRegister64(uint64_t address, uint64_t value)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write64(address, value);
}

void DataStreamModule::InitStreamRegisters(uint32_t streamType, int32_t implementedFlagsA, int32_t announceMaximum)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write32(kStreamType, streamType);
    m_registers.Write32(kPrefersAllocAndAnnounce, 0);
    m_registers.Write32(kImplementedFlagsB, 0);
    for (uint64_t address : {kResendActive, kResendMode, kResendBatchingActive, kResendMaximumGapSize, kResendThreshold,
                             kResendRequestCredits, kResendResponseTimeout, kResendsPerTimeout})
        m_registers.Write32(address, 0);
    // Values below 1 mean "leave as it is", for this register and the next: an announceMaximum of
    // 0 or -1 keeps the constructor's unlimited value, 16 limits the stream to 16 buffers.
    if (implementedFlagsA >= 1)
        m_registers.Write32(kImplementedFlagsA, static_cast<uint32_t>(implementedFlagsA));
    if (announceMaximum >= 1)
        m_registers.Write32(kAnnounceBufferMaximum, static_cast<uint32_t>(announceMaximum));
}

// The registers are filled before the thread starts, so that its messages can already name the
// stream. The parent must be attached earlier if the thread's text is to have the serial number.
void DataStreamModule::Init(const std::string& streamID)
{
    {
        std::scoped_lock lock(GetRegisterLock());
        m_registers.WriteText(kStreamID, kStreamIDBytes, streamID);
        m_registers.WriteText(kDriverTechnology, kDriverTechnologyBytes, GetDriverTechnology());
    }
    std::string serialNumber;
    // Without a parent, or with one that is no device, the cast gives null and the serial number
    // stays empty.
    if (auto* pDevice = dynamic_cast<DeviceModule*>(GetParent())) {
        try {
            serialNumber = pDevice->GetInfoText(DEVICE_INFO_SERIAL_NUMBER);
        } catch (const Ezv&) {
            // Only the thread's descriptive text lacks it.
        }
    }
    // Stream index 3 gives "P_Li3".
    const std::string threadName = sprintf("P_Li%u", static_cast<unsigned>(m_streamIndex));
    m_captureThread.begin(&DataStreamModule::CaptureEntry, kCaptureThreadStackBytes, this, serialNumber, threadName);
    // A failed start shows only here. Without this test the first PostCommand would wait its whole
    // time-out for a thread that does not exist.
    if (!m_captureThread.isRunning())
        throw ETLResourceExhausted(
            sprintf("The capture thread of data stream %s could not be started", streamID.c_str()));
    m_captureThread.setPriority(static_cast<uint32_t>(GetCaptureThreadPriority()));
}

// The plain function that the thread starts in. The pointer must have been passed to begin as a
// DataStreamModule*, because the cast back from void* adjusts nothing.
void* DataStreamModule::CaptureEntry(void* pStream)
{
    static_cast<DataStreamModule*>(pStream)->Listen();
    return nullptr;
}

// Runs its checks, creates the buffer and then enters it. The announce lock is released in
// between, so two announcements on one stream must not overlap, or both could pass the duplicate
// and maximum tests.
GenTLBuffer* DataStreamModule::AnnounceBuffer(void* pMemory, size_t size, void* pPrivate)
{
    {
        std::scoped_lock lock(m_announceLock);
        for (const auto& [pAddress, pBuffer] : m_announced) {
            if (pMemory != nullptr && pBuffer->GetPayload() == pMemory)
                throw ETLResourceAlreadyInUse(
                    sprintf("Memory location %p has already been announced and is currently attached to buffer %p",
                            pMemory, static_cast<const void*>(pBuffer.get())));
        }
    }
    const size_t alignment = GetBufferAlignment();
    if (pMemory != nullptr && alignment != 0) {
        // The remainder test would work for any number; a value that is no power of two is treated
        // as an error of the stream. As a std::exception it reaches the consumer as
        // GC_ERR_INVALID_PARAMETER through gentlFrame.
        if (!std::has_single_bit(alignment))
            throw std::invalid_argument("align: Invalid alignment");
        // With an alignment of 16, address 0x1010 passes and 0x1008 leaves a remainder of 8 and is
        // refused.
        if (reinterpret_cast<uintptr_t>(pMemory) % alignment != 0)
            throw ETLInvalidBuffer(sprintf("Buffer memory(%p) is not aligned properly. This stream requires buffers "
                                           "to be aligned to %zu byte boundaries",
                                           pMemory, alignment));
    }
    const uint32_t maximum = ReadRegister32(kAnnounceBufferMaximum);
    // With a maximum of 16 the sixteenth buffer is accepted (16 <= 15 is false) and the
    // seventeenth refused.
    if (maximum <= GetNumAnnounced())
        throw ETLInvalidParameter(
            sprintf("This data stream implementation does not support more than %u buffers being announced at a time",
                    maximum));
    PrepareAnnounce(pMemory, size, pPrivate);
    std::unique_ptr<GenTLBuffer> pBuffer = CreateBuffer(pMemory, size, pPrivate);
    // Taken before the move below empties pBuffer. The address is both the map key and the handle
    // that consumers get.
    GenTLBuffer* const pAnnounced = pBuffer.get();
    std::scoped_lock lock(m_announceLock);
    m_announced.emplace(pAnnounced, std::move(pBuffer));
    UpdateAnnouncedCount();
    return pAnnounced;
}

void DataStreamModule::AnnounceCompositeBuffer()
{
    throw ETLNotImplemented("AnnounceCompositeBuffer is currently not implemented");
}

// The caller holds the announce lock, under which the map's size is read; the register lock is
// taken inside it, in the usual order.
void DataStreamModule::UpdateAnnouncedCount()
{
    WriteRegister32(kAnnouncedBufferCount, static_cast<uint32_t>(m_announced.size()));
}

void DataStreamModule::RevokeBuffer(GenTLBuffer* pBuffer, void** ppMemory, void** ppPrivate)
{
    // Declared outside the locked block so that the buffer is destroyed at the end of the
    // function, when the announce lock is free again.
    std::unique_ptr<GenTLBuffer> pRevoked;
    {
        std::scoped_lock lock(m_announceLock);
        // The pointer comes from the consumer and may be stale, so it is only compared as a key
        // until the map has confirmed it.
        const auto it = m_announced.find(pBuffer);
        if (it == m_announced.end())
            throw ETLInvalidBuffer(sprintf("Invalid buffer(0x%p)(not announced)", static_cast<void*>(pBuffer)));
        // The count is non-zero from queuing until WaitForNewBuffer or DiscardOutputQueue takes
        // the buffer, so this also covers one being filled or waiting for delivery.
        if (pBuffer->GetQueueCount() != 0)
            throw ETLBusy(sprintf("A queued buffer(0x%p) can't be revoked", static_cast<void*>(pBuffer)));
        pRevoked = std::move(it->second);
        m_announced.erase(it);
        UpdateAnnouncedCount();
    }
    // Consumer memory goes back to its owner; for memory the producer allocated the consumer gets
    // null, as there is nothing for it to free.
    if (ppMemory != nullptr)
        *ppMemory = pRevoked->IsProducerAllocated() ? nullptr : pRevoked->GetPayload();
    if (ppPrivate != nullptr)
        *ppPrivate = pRevoked->GetUserPointer();
    // Outside the announce lock, which the capture thread needs: a port transfer on the buffer ends first.
    pRevoked->GetAccessLock().lockWrite();
}

// The handle is looked up without being dereferenced, so a stale one is refused. The result is
// used after the lock is released, so the caller must keep the buffer from being revoked
// meanwhile.
GenTLBuffer* DataStreamModule::FindBuffer(const void* hBuffer) const
{
    std::scoped_lock lock(m_announceLock);
    const auto it = m_announced.find(hBuffer);
    if (it == m_announced.end())
        throw ETLInvalidHandle(sprintf("Invalid buffer handle(0x%p)(not announced)", hBuffer));
    return it->second.get();
}

// The index counts positions in the address-keyed map, not the order of announcement, so
// announcing or revoking a buffer can shift the index of others.
GenTLBuffer* DataStreamModule::GetBufferByIndex(uint32_t index) const
{
    std::scoped_lock lock(m_announceLock);
    // Tested first because size() - 1 would wrap for an empty map and let any index through.
    if (m_announced.empty())
        throw ETLInvalidIndex(
            sprintf("Buffer index(%u) is invalid as there are no buffers allowed at the moment!", index));
    if (index > m_announced.size() - 1)
        throw ETLInvalidIndex(sprintf("Buffer index(%u) is greater than the maximum allowed(%u)!", index,
                                      static_cast<unsigned>(m_announced.size() - 1)));
    auto it = m_announced.begin();
    std::advance(it, index);
    return it->second.get();
}

// The caller holds the announce lock, which guards the pending count. That count drops when the
// buffer reaches the output queue, the buffer's own queue count only when it is taken from there.
// OnBufferQueued comes last, when the buffer's state is complete.
void DataStreamModule::QueueCounted(GenTLBuffer* pBuffer)
{
    ++m_pendingCount;
    pBuffer->IncrementQueueCount();
    pBuffer->Reset();
    pBuffer->SetFlags(true, bsQueued);
    OnBufferQueued(pBuffer);
}

void DataStreamModule::QueueBuffer(GenTLBuffer* pBuffer, uint32_t flags)
{
    if (pBuffer == nullptr)
        return;
    // The pending count is the consumers' too: counted under the announce lock.
    std::scoped_lock lock(m_announceLock);
    if ((flags & kQueueFlagCounted) == 0) {
        QueueCounted(pBuffer);
        return;
    }
    // The buffer goes back in with its earlier counts still standing; counting it again would
    // leave both one too high after its single delivery.
    pBuffer->Reset();
    pBuffer->SetFlags(true, bsQueued);
    OnBufferQueued(pBuffer);
}

// The lock is held from the lookup to the queuing, so the buffer can neither be revoked nor queued
// a second time in between.
void DataStreamModule::QueueBufferByHandle(const void* hBuffer, uint32_t queueOption)
{
    std::scoped_lock lock(m_announceLock);
    const auto it = m_announced.find(hBuffer);
    if (it == m_announced.end())
        throw ETLInvalidBuffer(sprintf("Invalid buffer(0x%p)(not announced)", hBuffer));
    GenTLBuffer* pBuffer = it->second.get();
    if (pBuffer->GetQueueCount() != 0)
        throw ETLBusy(sprintf("Buffer 0x%p is already queued or waiting for delivery", hBuffer));
    pBuffer->SetQueueOption(queueOption);
    QueueCounted(pBuffer);
}

void DataStreamModule::QueueAllUnqueued()
{
    std::scoped_lock lock(m_announceLock);
    for (const auto& [pAddress, pBuffer] : m_announced) {
        // A buffer that the stream holds (queued, being filled or waiting for delivery) is skipped.
        if ((pBuffer->GetFlags() & bsQueued) == 0 && pBuffer->GetQueueCount() == 0)
            QueueCounted(pBuffer.get());
    }
}

// Waits for the capture thread's answer, so it must not be called from that thread, nor with the
// announce lock held, which the thread needs in PushToResultQueue. After a time-out the command is
// not taken back and may still be carried out later.
void DataStreamModule::PostCommand(uint32_t code, uint64_t value)
{
    AcquisitionEngineCommand command;
    command.code = code;
    // Shared with the copy in the queue: when this call has given up and returned, a late answer
    // still signals a living event.
    command.pDone = std::make_shared<CEvent>();
    command.value = value;
    m_commandQueue.push(command);
    NotifyCommand(code);
    const uint64_t timeoutMs = m_commandTimeoutMs.load();
    if (command.pDone->waitFor(timeoutMs) == kWaitSignalled)
        return;
    const std::string text = sprintf("The capture thread of data stream %s did not carry out command %u within %lu ms",
                                     GetPortID().c_str(), code, static_cast<unsigned long>(timeoutMs));
    m_pLogWriter->writeError("%s: %s.\n", "PostCommand", text.c_str());
    throw ETLIOError(text);
}

// numImages = 0 sets no limit, as PushToResultQueue then skips its image count.
void DataStreamModule::StartAcquisition(uint64_t numImages)
{
    if (IsRunning())
        throw ETLResourceAlreadyInUse("The acquisition for this data stream is already running");
    {
        std::scoped_lock lock(m_announceLock);
        // The counters are set before the start command is posted, so the first delivered block
        // already counts against the new limit. The lock is released first because the capture
        // thread needs it.
        m_imagesToAcquire = numImages;
        m_imagesDelivered = 0;
        WriteRegister64(kLostFrameCount, 0);
    }
    PostCommand(AcquisitionEngineCommand::kStart, 0);
}

void DataStreamModule::StopAcquisition(uint32_t stopFlags)
{
    if (!IsRunning())
        throw ETLResourceAlreadyInUse(
            "The acquisition has already been terminated or it has not been started for this data stream");
    // Returns only when the capture thread has answered; the stop flags travel as the command's
    // value.
    PostCommand(AcquisitionEngineCommand::kStop, stopFlags);
    // The next acquisition reads both tables again.
    m_flowTableCache.valid = false;
    m_prefetchDescriptorCache.valid = false;
}

size_t DataStreamModule::GetNumAnnounced() const
{
    std::scoped_lock lock(m_announceLock);
    return m_announced.size();
}

// No running counter is kept: each call walks the map and counts the buffers being filled at that
// moment.
size_t DataStreamModule::GetNumStarted() const
{
    std::scoped_lock lock(m_announceLock);
    size_t count = 0;
    for (const auto& [pAddress, pBuffer] : m_announced) {
        if ((pBuffer->GetFlags() & bsAcquiring) != 0)
            ++count;
    }
    return count;
}

uint64_t DataStreamModule::GetNumPending() const
{
    std::scoped_lock lock(m_announceLock);
    return m_pendingCount;
}

void DataStreamModule::RegisterNewBufferEvent()
{
    // Held while GetPortID takes the register lock; WaitForNewBuffer takes the two in the same
    // order, so they cannot block each other.
    std::scoped_lock lock(m_registrationLock);
    if (m_newBufferEventRegistered)
        throw ETLResourceAlreadyInUse(
            sprintf("A new buffer event has already been registered for data stream %s", GetPortID().c_str()));
    m_newBufferEventRegistered = true;
}

void DataStreamModule::UnregisterNewBufferEvent()
{
    std::scoped_lock lock(m_registrationLock);
    if (!m_newBufferEventRegistered)
        throw ETLInvalidHandle("Trying to remove an unregistered event from the stream");
    m_newBufferEventRegistered = false;
}

bool DataStreamModule::IsNewBufferEventRegistered() const
{
    std::scoped_lock lock(m_registrationLock);
    return m_newBufferEventRegistered;
}

// Ends the stream for good: a second call returns at once, and nothing here opens the output queue
// again. The order matters, because the output queue is closed only after the thread that fills it
// has ended.
void DataStreamModule::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (IsRunning()) {
        try {
            StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
        } catch (const Ezv&) {
            // A capture thread that does not answer is ended below all the same.
        }
        SetRunning(false);
    }
    // The stop request must stand before the wake-up, otherwise the loop could wake, find no
    // reason to end and wait again while end() waits for it.
    m_captureThread.requestStop();
    m_commandQueue.requestWakeUp();
    m_captureThread.end();
    m_outputQueue.setClosed(true);
}

// Turns what the buffer received into its delivery flags, corrects the stream's counts and passes
// it to the consumers. Everything written to the buffer comes before the push, since a waiting
// consumer may take it immediately afterwards.
void DataStreamModule::PushToResultQueue(GenTLBuffer* pBuffer, uint32_t flags)
{
    if (pBuffer == nullptr)
        return;
    const GenTLBuffer::DeliveryState& delivery = pBuffer->Delivery();
    uint32_t result = flags;
    // One packet is enough, so new data and incomplete can stand together: 90 packets of 100
    // expected give both.
    if (delivery.packetsReceived != 0)
        result |= bsNewData;
    const uint32_t state = pBuffer->GetFlags();
    const bool leaderMissing = pBuffer->IsLeaderRequired() && (state & bsLeaderSeen) == 0;
    const bool trailerMissing = pBuffer->IsTrailerRequired() && (state & bsTrailerSeen) == 0;
    // A caller that passes bsNoNewData expects missing packets, so no error is logged; the buffer
    // is marked incomplete all the same.
    const bool logged = (flags & bsNoNewData) == 0;
    // A missing leader or trailer makes the block incomplete even when the packet count is right,
    // so it is tested before the count.
    if (leaderMissing || trailerMissing) {
        result |= bsIncomplete;
        if (logged)
            m_pLogWriter->writeError(
                "%s(%d)(%u): Got %lu packets of %lu expected for block 0x%lx (leader is %s, trailer is %s)(lost block "
                "count: %lu). %lu packets have been recovered from %lu resend commands issued.\n",
                "PushToResultQueue", __LINE__, static_cast<unsigned>(m_streamIndex), delivery.packetsReceived,
                pBuffer->GetPacketsExpected(), delivery.frameID, leaderMissing ? "missing" : "there",
                trailerMissing ? "missing" : "there", GetLostFrameCount(), delivery.packetsRecovered,
                delivery.resendsIssued);
    } else if (pBuffer->GetPacketsExpected() > delivery.packetsReceived) {
        result |= bsIncomplete;
        if (logged)
            m_pLogWriter->writeError("%s(%d)(%u): Got %lu packets of %lu expected for block 0x%lx (lost block count: "
                                     "%lu). %lu packets have been recovered from %lu resend commands issued.\n",
                                     "PushToResultQueue", __LINE__, static_cast<unsigned>(m_streamIndex),
                                     delivery.packetsReceived, pBuffer->GetPacketsExpected(), delivery.frameID,
                                     GetLostFrameCount(), delivery.packetsRecovered, delivery.resendsIssued);
    }
    // Delivery flags left from an earlier round are cleared unless they belong to this result;
    // flags outside the mask keep their state.
    pBuffer->SetFlags(false, kDeliveryFlagsMask & ~result);
    pBuffer->SetFlags(true, result);
    pBuffer->SetPixelEndianness(m_pixelEndianness.load());

    const uint32_t payloadType = pBuffer->GetPayloadType();
    // The dimensions are taken from the compressed data itself, and only from a complete block, as
    // a gap could hide or damage the header.
    if ((payloadType == PAYLOAD_TYPE_JPEG || payloadType == PAYLOAD_TYPE_JPEG2000) && (result & bsNewData) != 0 &&
        (result & bsIncomplete) == 0) {
        // Only the bytes filled: what lies behind them is left from an earlier block.
        uint32_t width = 0;
        uint32_t height = 0;
        // Zero means that no dimensions were found; the buffer then keeps the size it had.
        if (GetJPEGDimensions(pBuffer->GetPayload(), static_cast<size_t>(pBuffer->GetSizeFilled()), width, height) != 0)
            pBuffer->SetImageOffsetAndSize(0, 0, width, height);
    }

    // Taken only now, so that logging and JPEG parsing do not hold up consumers that announce or
    // queue buffers.
    std::scoped_lock lock(m_announceLock);
    // The count is unsigned, and a decrement at 0 would wrap to a huge number.
    if (m_pendingCount != 0)
        --m_pendingCount;
    if (m_imagesToAcquire != 0) {
        ++m_imagesDelivered;
        // Equality makes this run once per acquisition: with a limit of 3 the third push triggers
        // it and a fourth does not. Incomplete buffers count as well.
        if (m_imagesDelivered == m_imagesToAcquire)
            OnAcquisitionCountReached();
    }
    m_outputQueue.push(pBuffer);
}

// *ppBuffer is non-null only for kPopTaken; any other result of the queue, such as a time-out or
// its closing, goes back unchanged.
int DataStreamModule::WaitForNewBuffer(uint64_t timeoutMs, GenTLBuffer** ppBuffer, bool countDelivery)
{
    *ppBuffer = nullptr;
    GenTLBuffer* pBuffer = nullptr;
    const int result = m_outputQueue.pop(timeoutMs, &pBuffer);
    if (result != BlockingQueue<GenTLBuffer*>::kPopTaken)
        return result;
    // From here on the consumer has the buffer and may queue it again or revoke it.
    pBuffer->DecrementQueueCount();
    if (countDelivery) {
        // Makes the read and the write one step among consumers that wait at the same time;
        // without it two deliveries could both turn 7 into 8.
        std::scoped_lock lock(m_registrationLock);
        WriteRegister64(kDeliveredFrameCount, ReadRegister64(kDeliveredFrameCount) + 1);
    }
    *ppBuffer = pBuffer;
    return result;
}

void DataStreamModule::DiscardOutputQueue()
{
    GenTLBuffer* pBuffer = nullptr;
    // A time-out of 0 never blocks, so the loop ends at the first empty queue. The buffers become
    // free for queuing but do not count as delivered.
    while (m_outputQueue.pop(0, &pBuffer) == BlockingQueue<GenTLBuffer*>::kPopTaken) {
        pBuffer->DecrementQueueCount();
        pBuffer->Reset();
    }
}

// The capture thread does the moving, so the queued buffers change hands without racing against
// the one being filled.
void DataStreamModule::FlushInputToOutput()
{
    PostCommand(AcquisitionEngineCommand::kFlush, 0);
}

// The order matters: emptying the output queue first would leave the flushed buffers waiting in
// it.
void DataStreamModule::DiscardAll()
{
    FlushInputToOutput();
    DiscardOutputQueue();
}

uint64_t DataStreamModule::GetDeliveredFrameCount() const
{
    return ReadRegister64(kDeliveredFrameCount);
}

uint64_t DataStreamModule::GetImagesDelivered() const
{
    std::scoped_lock lock(m_announceLock);
    return m_imagesDelivered;
}

uint64_t DataStreamModule::GetLostFrameCount() const
{
    return ReadRegister64(kLostFrameCount);
}

// One lock spans the read and the write; two separate register calls would let an addition from
// another thread in between get lost.
void DataStreamModule::AddLostFrames(uint64_t count)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write64(kLostFrameCount, m_registers.Read64(kLostFrameCount) + count);
}

} // namespace zv
