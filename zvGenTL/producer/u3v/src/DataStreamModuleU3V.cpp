/*
 * Runs the acquisition of a USB3 Vision stream: it programs the stream registers and moves buffers
 * from the input queue through the kernel queue to the result queue. Listen executes start, stop
 * and flush commands, while WaitForStreamData, on its own thread, refills the kernel and collects
 * finished blocks. Their shared state sits under m_streamLock, which callees take again, so it
 * must be recursive. A start submits transfers before enabling the device; a stop disables the
 * device, aborts the transfers and lets the wait thread collect them. Transfer calls come from a
 * derived class, which starts and ends that thread.
 */
#include "u3v/DataStreamModuleU3V.h"

#include "u3v/DeviceModuleU3V.h"
#include "u3v/U3VPipe.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace zv {

namespace {

// StreamType of USB3 Vision streams.
constexpr uint32_t kStreamTypeU3V = 8;
// DSStopAcquisition's kill flag: the kernel buffers go back to the input side.
constexpr uint32_t kStopModeKill = 1;
// Highest speed index below SuperSpeed.
constexpr uint32_t kLastHighSpeedIndex = 2;
constexpr uint32_t kBytesPerMB = 1024 * 1024;

const char* okText(bool isOK)
{
    return isOK ? "OK" : "FAILED";
}

} // namespace

// Both queues are given m_waitEvent, the event WaitForStreamData sleeps on. The wait thread is not
// started here: it calls virtual methods implemented in a derived class, and these cannot be
// reached while this constructor runs.
DataStreamModuleU3V::DataStreamModuleU3V(uint16_t streamIndex, const U3VPipe& pipe, DeviceModuleU3V* pDevice)
    : DataStreamModule(streamIndex, pDevice->GetLogWriter()), m_pDevice(pDevice),
      m_interfaceNumber(pipe.getInterfaceNumber()), m_endpointAddress(pipe.getEndpointAddress()),
      m_maxPacketSize(pipe.getMaximumTransferSize()), m_scratchSize(pipe.getBufferSize()),
      m_inputQueue(BlockingQueue<AcquisitionEngineCommand>::kUnlimitedCapacity, &m_waitEvent),
      m_kernelQueue(BlockingQueue<AcquisitionEngineCommand>::kUnlimitedCapacity, &m_waitEvent)
{
    // Placeholder until ConfigureStreamInterface computes the real layout: a leader, one payload
    // transfer and a trailer make 3 transfers per buffer.
    m_layout.leaderSize = m_maxPacketSize;
    m_layout.payloadTransferCount = 1;
    m_layout.transfersPerBuffer = 3;
    InitStreamRegisters(kStreamTypeU3V, 1, 0);
    uint32_t siInfo = 0;
    // The capability register is read only if the device is at least version 1.2 and its info
    // register announces it. A set kSICapabilityBit1 selects configuration 2, otherwise 1 is
    // written.
    if (m_pDevice->IsU3VVersionAtLeast(1, 2) && ReadSI32(u3vstream::kSIInfo, siInfo) &&
        (siInfo & u3vstream::kSIInfoHasCapabilityRegisters) != 0) {
        uint32_t capability = 0;
        if (ReadSI32(u3vstream::kSICapability, capability)) {
            WriteSI32(u3vstream::kSIConfiguration, (capability & u3vstream::kSICapabilityBit1) != 0 ? 2 : 1);
        }
    }
    SetMaxBulkTransferSize();
    // No buffer is queued yet that could take data, so the stream stays off until a start command.
    SetStreamEnable(false);
}

DataStreamModuleU3V::~DataStreamModuleU3V() = default;

uint64_t DataStreamModuleU3V::SIRegister(uint64_t offset) const
{
    return m_pDevice->GetStreamInterfaceAddress(GetStreamIndex()) + offset;
}

// Assembles the value lowest byte first whatever the host's byte order: the bytes 78 56 34 12 give
// 0x12345678. A short read counts as failed, and on failure value keeps what the caller put in.
bool DataStreamModuleU3V::ReadSI32(uint64_t offset, uint32_t& value) const
{
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    if (!m_pDevice->ReadRegister(SIRegister(offset), bytes, &size) || size != sizeof(bytes)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool DataStreamModuleU3V::ReadSI64(uint64_t offset, uint64_t& value) const
{
    uint8_t bytes[8] = {};
    size_t size = sizeof(bytes);
    if (!m_pDevice->ReadRegister(SIRegister(offset), bytes, &size) || size != sizeof(bytes)) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < sizeof(bytes); ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return true;
}

bool DataStreamModuleU3V::WriteSI32(uint64_t offset, uint32_t value) const
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return m_pDevice->WriteRegister(SIRegister(offset), bytes);
}

// Read, change, write back, so the other control bits keep their values. If the read fails nothing
// is written, because the state of those bits would be unknown.
void DataStreamModuleU3V::SetStreamEnable(bool enable)
{
    uint32_t control = 0;
    if (!ReadSI32(u3vstream::kSIControl, control)) {
        return;
    }
    control = enable ? (control | u3vstream::kSIControlStreamEnable) : (control & ~u3vstream::kSIControlStreamEnable);
    WriteSI32(u3vstream::kSIControl, control);
}

void DataStreamModuleU3V::SetMaxBulkTransferSize()
{
    // Speed index 2 still gets the high speed limit, 3 the SuperSpeed one.
    // ConfigureStreamInterface passes the limit on to the layout computation at every start.
    m_maxBulkTransferSize = m_pDevice->GetSpeedIndex() > kLastHighSpeedIndex ? kMaxBulkTransferSizeSuperSpeed_bytes
                                                                              : kMaxBulkTransferSizeHighSpeed_bytes;
    Log().writeInformation("%s(%d): Maximum bulk transfer size used for device '%s' on stream channel %u: %u MB(0x%08x "
                           "bytes).\n",
                           "SetMaxBulkTransferSize", __LINE__, m_pDevice->GetDeviceID().c_str(),
                           static_cast<unsigned>(GetStreamIndex()), m_maxBulkTransferSize / kBytesPerMB,
                           m_maxBulkTransferSize);
}

uint32_t DataStreamModuleU3V::ToGenTLPayloadType(uint32_t technologyPayloadType) const
{
    return u3vstream::ToGenTLPayloadType(technologyPayloadType);
}

// Counts the input side only; buffers whose transfers are already submitted sit in m_kernelQueue.
size_t DataStreamModuleU3V::GetNumQueuedBuffers() const
{
    return m_inputQueue.size();
}

// Returns a copy made under the lock, so a start on the capture thread cannot change it halfway
// through.
u3vstream::TransferLayout DataStreamModuleU3V::GetTransferLayout() const
{
    std::scoped_lock lock(m_streamLock);
    return m_layout;
}

uint64_t DataStreamModuleU3V::GetTransfersInKernel() const
{
    std::scoped_lock lock(m_streamLock);
    return m_transfersInKernel;
}

int32_t DataStreamModuleU3V::GetInfoDataType(int32_t cmd) const
{
    switch (cmd) {
    case STREAM_INFO_PAYLOAD_SIZE:
        return INFO_DATATYPE_SIZET;
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
        return INFO_DATATYPE_BOOL8;
    default:
        return DataStreamModule::GetInfoDataType(cmd);
    }
}

// Follows the two-step query: with a null pBuffer only the needed size is stored in piSize. The
// payload size is read from the device on each call, even for a mere size query, so that query can
// fail with an I/O error too.
void DataStreamModuleU3V::GetInfo(int32_t cmd, void* pBuffer, size_t* piSize)
{
    if (piSize == nullptr) {
        throw ETLInvalidParameter("piSize must not be NULL");
    }
    switch (cmd) {
    case STREAM_INFO_PAYLOAD_SIZE: {
        uint64_t payloadSize = 0;
        if (!ReadSI64(u3vstream::kSIRequiredPayloadSize, payloadSize)) {
            throw ETLIOError(sprintf("Failed to read the required payload size of stream %u of device '%s'",
                                     static_cast<unsigned>(GetStreamIndex()), m_pDevice->GetDeviceID().c_str()));
        }
        if (pBuffer != nullptr) {
            if (*piSize < sizeof(size_t)) {
                throw ETLBufferTooSmall(
                    sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, sizeof(size_t)));
            }
            const size_t value = static_cast<size_t>(payloadSize);
            std::memcpy(pBuffer, &value, sizeof(value));
        }
        *piSize = sizeof(size_t);
        return;
    }
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
        if (pBuffer != nullptr) {
            if (*piSize == 0) {
                throw ETLBufferTooSmall(sprintf("Buffer too small. Got %u while %u where needed", 0u, 1u));
            }
            *static_cast<uint8_t*>(pBuffer) = 1;
        }
        *piSize = 1;
        return;
    default:
        DataStreamModule::GetInfo(cmd, pBuffer, piSize);
    }
}

void DataStreamModuleU3V::OnBufferQueued(GenTLBuffer* pBuffer)
{
    AcquisitionEngineCommand command;
    command.code = AcquisitionEngineCommand::kQueuedBuffer;
    command.pBuffer = pBuffer;
    m_inputQueue.push(command);
}

void DataStreamModuleU3V::OnAcquisitionCountReached()
{
    // Called with the announce lock held, which comes after the stream lock: HandleCountReached stops the stream
    // once the delivery has returned.
    SetRunning(false);
    // Only a flag and a wake-up. The winding up is done by the next HandleCountReached, at the end
    // of PushKernelBufferToResultQueue or at the top of the wait loop.
    m_countReached = true;
    m_waitEvent.set();
}

// Prepares a start on the capture thread: reads what the device requires, derives the transfer
// layout, writes it back, submits the waiting buffers and enables the stream last. Enabling
// earlier would let data arrive with no transfer to take it.
void DataStreamModuleU3V::ConfigureStreamInterface()
{
    u3vstream::StreamInterfaceValues values;
    ReadSI32(u3vstream::kSIInfo, values.siInfo);
    ReadSI64(u3vstream::kSIRequiredPayloadSize, values.requiredPayloadSize);
    ReadSI32(u3vstream::kSIRequiredLeaderSize, values.requiredLeaderSize);
    ReadSI32(u3vstream::kSIRequiredTrailerSize, values.requiredTrailerSize);
    u3vstream::TransferLayout layout;
    std::string reason;
    // Thrown before any register is written or m_layout is replaced. Listen catches it, and the
    // stream stays stopped.
    if (!u3vstream::ComputeTransferLayout(values, m_maxPacketSize, m_maxBulkTransferSize, layout, reason)) {
        throw ETLInvalidParameter(sprintf("%s for stream %u of device '%s'", reason.c_str(),
                                          static_cast<unsigned>(GetStreamIndex()), m_pDevice->GetDeviceID().c_str()));
    }
    // The device splits a block according to these registers, so they must hold the same layout
    // from which QueueBuffersInKernel builds its transfers.
    WriteSI32(u3vstream::kSIMaximumLeaderSize, static_cast<uint32_t>(layout.leaderSize));
    WriteSI32(u3vstream::kSIPayloadTransferSize, layout.payloadTransferSize);
    WriteSI32(u3vstream::kSIPayloadTransferCount, layout.payloadTransferCount);
    WriteSI32(u3vstream::kSIPayloadFinalTransfer1Size, static_cast<uint32_t>(layout.finalTransfer1Size));
    WriteSI32(u3vstream::kSIPayloadFinalTransfer2Size, static_cast<uint32_t>(layout.finalTransfer2Size));
    WriteSI32(u3vstream::kSIMaximumTrailerSize, static_cast<uint32_t>(layout.trailerSize));
    {
        std::scoped_lock lock(m_streamLock);
        m_layout = layout;
        // 0 means that no block has been seen yet, so the first block of an acquisition never
        // counts as following a gap.
        m_lastBlockID = 0;
        QueueBuffersInKernel();
    }
    SetStreamEnable(true);
}

// Takes buffers from the input queue while there is room and submits the transfers of each in the
// order of a block: leader, payload, final transfers, trailer. Pops never wait, since the stream
// lock is held. A buffer that cannot be submitted goes to the result queue with an error status,
// and the loop goes on with the next.
void DataStreamModuleU3V::QueueBuffersInKernel()
{
    std::scoped_lock lock(m_streamLock);
    while (IsQueueingPossible()) {
        AcquisitionEngineCommand command;
        if (m_inputQueue.pop(0, &command) != BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
            return;
        }
        auto* const pBuffer = static_cast<GenTLBufferU3V*>(command.pBuffer);
        if (pBuffer->GetBufferSize() < m_layout.payloadSize) {
            Log().writeError("%s: Error while trying to queue a request in kernel: The supplied buffer %p(%zu bytes) is "
                             "too small. Bytes needed: %zu.\n",
                             "QueueBuffersInKernel", static_cast<void*>(pBuffer),
                             static_cast<size_t>(pBuffer->GetBufferSize()), static_cast<size_t>(m_layout.payloadSize));
            // Nothing was submitted for this buffer, so it goes straight to the result queue,
            // without the kernel accounting of PushKernelBufferToResultQueue.
            PushToResultQueue(pBuffer, bsDataLargerThanBuffer);
            continue;
        }
        const bool hasFinal2 = m_layout.finalTransfer2Size != 0;
        pBuffer->Reset();
        // Leader and trailer are not payload. A layout of 6 transfers with a second final transfer
        // therefore announces 4 here, one of which is that final transfer.
        pBuffer->SetTransferCount(static_cast<size_t>(m_layout.transfersPerBuffer - 2), hasFinal2);
        pBuffer->SetPacketsExpected(m_layout.transfersPerBuffer - 2);
        pBuffer->SetFlags(true, bsAcquiring);
        pBuffer->AllocateAreas(static_cast<size_t>(m_layout.leaderSize), static_cast<size_t>(m_layout.trailerSize),
                               static_cast<size_t>(m_layout.finalTransfer2Size));
        // All handles are acquired before the first submission. If one is missing, the others can
        // simply be released, as none of them is in the kernel yet.
        bool hasHandles = RiruvurBufferHandle(pBuffer, htLeader, 0);
        for (size_t i = 0; hasHandles && i < pBuffer->GetPayloadSlotCount(); ++i) {
            hasHandles = RiruvurBufferHandle(pBuffer, htPayload, i);
        }
        hasHandles = hasHandles && (!hasFinal2 || RiruvurBufferHandle(pBuffer, htFinalTransfer2, 0));
        hasHandles = hasHandles && RiruvurBufferHandle(pBuffer, htTrailer, 0);
        if (!hasHandles) {
            Log().writeError("%s: Error while trying to queue a request in kernel: Failed to acquire the needed amount "
                             "of transfer handles.\n",
                             "QueueBuffersInKernel");
            ReleaseBufferHandles(pBuffer);
            pBuffer->SetFlags(false, bsAcquiring);
            PushToResultQueue(pBuffer, 0x800);
            continue;
        }
        uint64_t successes = 0;
        successes += QueueBufferInKernel(pBuffer->GetLeaderArea(), static_cast<size_t>(m_layout.leaderSize), pBuffer,
                                         htLeader, 0);
        const uint32_t count = m_layout.payloadTransferCount;
        for (uint32_t i = 0; i < count; ++i) {
            successes += QueueBufferInKernel(pBuffer->GetPayload() + uint64_t{i} * m_layout.payloadTransferSize,
                                             m_layout.payloadTransferSize, pBuffer, htPayload, i);
        }
        // The first final transfer continues in the user's memory right behind the equal-sized
        // ones and uses the next payload slot. With 2 transfers of 1 MB it starts at offset 2 MB
        // in slot 2.
        if (m_layout.finalTransfer1Size != 0) {
            successes += QueueBufferInKernel(pBuffer->GetPayload() + uint64_t{count} * m_layout.payloadTransferSize,
                                             static_cast<size_t>(m_layout.finalTransfer1Size), pBuffer, htPayload,
                                             count);
        }
        // The second final transfer is received in a separate area of the buffer, not in the
        // payload memory.
        if (hasFinal2) {
            successes += QueueBufferInKernel(pBuffer->GetFinalTransfer2Area(),
                                             static_cast<size_t>(m_layout.finalTransfer2Size), pBuffer,
                                             htFinalTransfer2, 0);
        }
        successes += QueueBufferInKernel(pBuffer->GetTrailerArea(), static_cast<size_t>(m_layout.trailerSize), pBuffer,
                                         htTrailer, 0);
        if (successes < m_layout.transfersPerBuffer) {
            LogQueueBufferError(pBuffer);
            // Only successful submissions were counted, but the return path subtracts a whole
            // buffer. With 5 transfers of which 3 succeeded, adding 2 here makes the later
            // subtraction of 5 come out even.
            m_transfersInKernel += m_layout.transfersPerBuffer - successes;
            uint32_t status = 0x800;
            // The transfers that did get submitted must be cancelled and collected before the
            // buffer may leave.
            FlushBuffer(pBuffer, status);
            PushKernelBufferToResultQueue(pBuffer, status);
            continue;
        }
        command.code = AcquisitionEngineCommand::kQueuedBuffer;
        // The queue keeps the submission order, which is the order in which the wait thread has to
        // collect the blocks.
        m_kernelQueue.push(command);
    }
}

// Each payload entry ends with a comma and a blank, as in "[0]: OK, [1]: FAILED, ", which is why
// the format string has no separator behind it.
void DataStreamModuleU3V::LogQueueBufferError(GenTLBufferU3V* pBuffer) const
{
    const size_t slots = pBuffer->GetPayloadSlotCount();
    std::string payload = slots > 1 ? "Payload buffers: " : "Payload buffer: ";
    for (size_t i = 0; i < slots; ++i) {
        payload += sprintf("[%zu]: %s, ", i, okText(pBuffer->IsTransferQueued(htPayload, i)));
    }
    const char* const final2 =
        m_layout.finalTransfer2Size != 0 ? okText(pBuffer->IsTransferQueued(htFinalTransfer2, 0)) : "NOT USED";
    Log().writeError("%s: Error while trying to queue a request in kernel: Leader: %s, %sFinalTransfer2: %s, "
                     "Trailer: %s.\n",
                     "LogQueueBufferError", okText(pBuffer->IsTransferQueued(htLeader, 0)), payload.c_str(), final2,
                     okText(pBuffer->IsTransferQueued(htTrailer, 0)));
}

// Takes a whole buffer's transfers off the count. The caller must hold the stream lock. A count
// that is too small is reported and set to 0 instead of being taken below zero.
void DataStreamModuleU3V::UpdateUsedKernelBufferCount()
{
    if (m_transfersInKernel < m_layout.transfersPerBuffer) {
        Log().writeError("%s: BUG in acquisition engine! More buffers are returned than there have been requested?! "
                         "Returning: %zd, queued in kernel right now: %zd\n",
                         "UpdateUsedKernelBufferCount", static_cast<ssize_t>(m_layout.transfersPerBuffer),
                         static_cast<ssize_t>(m_transfersInKernel));
        m_transfersInKernel = 0;
        return;
    }
    m_transfersInKernel -= m_layout.transfersPerBuffer;
}

// Return path for buffers that were counted as in the kernel: corrects the count, looks for gaps
// in the block IDs and delivers. The transfers must already be collected, because the receiver may
// reuse the memory at once.
void DataStreamModuleU3V::PushKernelBufferToResultQueue(GenTLBufferU3V* pBuffer, uint32_t status)
{
    if (pBuffer == nullptr) {
        return;
    }
    // Held through the delivery: a start that follows the last requested block waits until the acquisition it ends
    // is wound up.
    std::scoped_lock lock(m_streamLock);
    {
        UpdateUsedKernelBufferCount();
        // Checked after this buffer has left the count: 0 means that the device has no transfer to
        // send into until the next refill.
        if (!m_stopping && IsRunning() && m_transfersInKernel == 0) {
            Log().writeWarning("%s: Kernel buffer queue underrun detected!\n", "PushKernelBufferToResultQueue");
        }
        const uint64_t id = pBuffer->Delivery().frameID;
        // After block 5, block 8 gives 8 - 1 - 5 = 2 lost frames. An ID of 0 on either side skips
        // the count, so a buffer without an ID also hides a gap before its successor.
        if (id != 0 && m_lastBlockID != 0 && m_lastBlockID < id - 1) {
            AddLostFrames(id - 1 - m_lastBlockID);
        }
        m_lastBlockID = id;
        if (m_stopping && m_stopMode == kStopModeKill) {
            // Stays marked as in the kernel: FinishStop puts it back to the input side.
            return;
        }
    }
    // Cleared before the push, since the buffer may be taken out of the result queue immediately
    // afterwards.
    pBuffer->SetFlags(false, bsAcquiring);
    PushToResultQueue(pBuffer, status);
    HandleCountReached();
}

// The exchange makes sure that one reached count is wound up once, although both the delivery and
// the wait loop come here. The device is stopped first, then the surplus buffers go back to the
// input side.
void DataStreamModuleU3V::HandleCountReached()
{
    std::scoped_lock lock(m_streamLock);
    if (m_countReached.exchange(false)) {
        StopStream();
        RequeueOutstandingBuffers();
    }
}

// Checks the state under the lock, so that no buffer is submitted behind the back of a stop that
// has already aborted the transfers.
bool DataStreamModuleU3V::RefillKernelQueue()
{
    std::scoped_lock lock(m_streamLock);
    if (IsRunning() && !m_stopping) {
        QueueBuffersInKernel();
    }
    return true;
}

// A leader that cannot be used means the stream is out of step with the transfers. The fault is
// only noted here; DeliverKernelBuffer acts on it once all transfers of the buffer are collected.
void DataStreamModuleU3V::ProcessLeaderPacket(GenTLBufferU3V* pBuffer, size_t received)
{
    if (!u3vstream::ProcessLeader(*pBuffer, received, Log())) {
        pBuffer->SetStreamFault(GenTLBufferU3V::StreamFault::NoLeader);
    }
}

void DataStreamModuleU3V::ProcessFinalTransfer2Packet(GenTLBufferU3V* pBuffer, size_t received)
{
    u3vstream::ProcessFinalTransfer2(*pBuffer, received, Log());
}

void DataStreamModuleU3V::ProcessTrailerPacket(GenTLBufferU3V* pBuffer, size_t received)
{
    u3vstream::ProcessTrailer(*pBuffer, received, Log());
}

void DataStreamModuleU3V::AddPayloadTransfer(GenTLBufferU3V* pBuffer, const uint8_t* pData, size_t received,
                                             size_t length)
{
    u3vstream::ProcessPayloadTransfer(*pBuffer, pData, received, length, static_cast<size_t>(m_maxPacketSize), Log());
}

// Decides what happens to a collected buffer. Without a fault, or when the stream is ending, it is
// delivered as usual. After a stall it is delivered with its status and the pipe is reset
// afterwards.
void DataStreamModuleU3V::DeliverKernelBuffer(GenTLBufferU3V* pBuffer, uint32_t status)
{
    const GenTLBufferU3V::StreamFault fault = pBuffer->GetStreamFault();
    if (fault == GenTLBufferU3V::StreamFault::None || !IsRunning() || m_stopping) {
        PushKernelBufferToResultQueue(pBuffer, status);
        return;
    }
    if (fault == GenTLBufferU3V::StreamFault::NoLeader) {
        // What the buffer holds belongs to no block it could report.
        ResynchronizeStream(pBuffer, fault);
        return;
    }
    PushKernelBufferToResultQueue(pBuffer, status);
    ResynchronizeStream(nullptr, fault);
}

// Brings device and transfers back into step: takes all buffers out of the kernel, resets the pipe
// and queues the buffers again. pCurrent is a buffer whose transfers are already collected, or
// null if it was delivered.
void DataStreamModuleU3V::ResynchronizeStream(GenTLBufferU3V* pCurrent, GenTLBufferU3V::StreamFault fault)
{
    std::scoped_lock lock(m_streamLock);
    // The stream may have ended before the lock was obtained, for example by a count reached in
    // the preceding delivery. Then pCurrent takes the normal return path.
    if (!IsRunning() || m_stopping) {
        if (pCurrent != nullptr) {
            PushKernelBufferToResultQueue(pCurrent, bsIncomplete);
        }
        return;
    }
    std::vector<GenTLBufferU3V*> buffers;
    if (pCurrent != nullptr) {
        // pCurrent was popped by the wait thread, so it is not found in the loop below and has to
        // leave the count here.
        UpdateUsedKernelBufferCount();
        buffers.push_back(pCurrent);
    }
    AcquisitionEngineCommand command;
    while (m_kernelQueue.pop(0, &command) == BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
        auto* const pBuffer = static_cast<GenTLBufferU3V*>(command.pBuffer);
        uint32_t discarded = 0;
        FlushBuffer(pBuffer, discarded);
        UpdateUsedKernelBufferCount();
        buffers.push_back(pBuffer);
    }
    // No transfer is left on the pipe now: its reset clears a halt before any is submitted again.
    AbortAllTransfers();
    // The count goes up once the reset is reported (this lock keeps other resets out): whoever sees it finds the
    // report. A device that keeps failing is reported at the first resets and then ever more rarely.
    const uint64_t count = m_resynchronizations.load() + 1;
    // True for powers of two only: resets 1, 2, 4 and 8 are logged, while 3 is not, as 3 & 2 is 2.
    if ((count & (count - 1)) == 0) {
        Log().writeWarning(
            "%s: Stream %u of device '%s': %s after block 0x%lx. The pipe was reset and %zu buffer%s "
            "queued again (reset %lu of the stream).\n",
            "ResynchronizeStream", static_cast<unsigned>(GetStreamIndex()), m_pDevice->GetDeviceID().c_str(),
            fault == GenTLBufferU3V::StreamFault::Stall ? "The endpoint stalled" : "A leader transfer held no leader",
            static_cast<unsigned long>(m_lastBlockID), buffers.size(), buffers.size() == 1 ? " is" : "s are",
            static_cast<unsigned long>(count));
    }
    m_resynchronizations.store(count);
    // Runs through the buffers in their old order. They only return to the input side here; the
    // refill that follows the delivery submits them.
    for (GenTLBufferU3V* const pBuffer : buffers) {
        pBuffer->SetFlags(false, bsAcquiring);
        QueueBuffer(pBuffer, 1);
    }
}

// Body of the capture thread. It starts from a stopped stream and polls for commands in slices, so
// that it notices the end of the thread without one. Complete() is reached also after a failed
// start, which shows only in the log and in IsRunning().
void DataStreamModuleU3V::Listen()
{
    StopStream();
    while (IsCaptureThreadRunning()) {
        AcquisitionEngineCommand command;
        if (GetCommandQueue().pop(kCommandSliceMs, &command) != CommandQueue::kPopTaken) {
            continue;
        }
        switch (command.code) {
        case AcquisitionEngineCommand::kStart:
            if (!IsRunning()) {
                try {
                    ConfigureStreamInterface();
                    SetRunning(true);
                    WakeWaitThread();
                } catch (const Ezv& e) {
                    Log().writeError("%s: Error while preparing capture thread: %s(%d).\n", "Listen",
                                     e.getErrorString().c_str(), e.getErrorCode());
                }
            }
            break;
        case AcquisitionEngineCommand::kStop:
            if (IsRunning()) {
                // Cleared first, so the wait thread submits no further buffers while the stop is
                // under way.
                SetRunning(false);
                StopAndWait(static_cast<uint32_t>(command.value));
            }
            break;
        case AcquisitionEngineCommand::kFlush:
            // A flush of a stopped stream has no transfers to wait for and is finished here. On a
            // running stream it is a stop without clearing the running state, after which the
            // device is enabled again.
            if (!IsRunning()) {
                std::scoped_lock lock(m_streamLock);
                FinishStop(static_cast<uint32_t>(command.value));
            } else {
                StopAndWait(static_cast<uint32_t>(command.value));
                SetStreamEnable(true);
            }
            break;
        default:
            continue;
        }
        command.Complete();
    }
}

// Hands the stop over to the wait thread, which alone finishes it, and waits for m_stopDone. The
// caller must not hold the stream lock, or the wait thread could never get that far.
void DataStreamModuleU3V::StopAndWait(uint32_t mode)
{
    SetStreamEnable(false);
    {
        // One step, so that the wait thread cannot finish the stop before the transfers are aborted.
        std::scoped_lock lock(m_streamLock);
        // Reset before m_stopping is set; otherwise the signal of an earlier stop could end the
        // wait below too soon.
        m_stopDone.reset();
        m_stopMode = mode;
        m_stopping = true;
        AbortAllTransfers();
    }
    WakeWaitThread();
    // The wait thread answers within one slice of its transfers; without it nobody would.
    while (m_stopDone.waitFor(kWaitSliceMs) != kWaitSignalled) {
        std::scoped_lock lock(m_streamLock);
        if (!m_stopping || !m_waitThread.isRunning()) {
            break;
        }
    }
}

void DataStreamModuleU3V::StopStream()
{
    SetStreamEnable(false);
    std::scoped_lock lock(m_streamLock);
    AbortAllTransfers();
}

void DataStreamModuleU3V::WakeWaitThread()
{
    std::scoped_lock lock(m_streamLock);
    m_waitEvent.set();
}

bool DataStreamModuleU3V::StartWaitThread()
{
    const std::string name = sprintf("P_SW%u", static_cast<unsigned>(GetStreamIndex()));
    m_waitThread.begin(&DataStreamModuleU3V::WaitEntry, kWaitThreadStackBytes, this, m_pDevice->GetUSBSerialNumber(),
                       name);
    if (!m_waitThread.isRunning()) {
        return false;
    }
    m_waitThread.setPriority(kWaitThreadPriority);
    return true;
}

// Order matters: the stop request, the event that ends an idle wait, then the abort, which
// completes the transfers the thread may be waiting for. Only then can end() return. A derived
// class must call this before its own part is destroyed, as the thread uses its overrides.
bool DataStreamModuleU3V::StopWaitThread()
{
    if (!m_waitThread.isRunning()) {
        return false;
    }
    m_waitThread.requestStop();
    m_waitEvent.set();
    StopStream();
    m_waitThread.end();
    return true;
}

void* DataStreamModuleU3V::WaitEntry(void* pStream)
{
    static_cast<DataStreamModuleU3V*>(pStream)->WaitForStreamData();
    return nullptr;
}

void DataStreamModuleU3V::WaitForStreamData()
{
    bool reenableStream = false;
    while (m_waitThread.isRunning()) {
        HandleCountReached();
        // Reset before the queues are looked at: a signal that arrives afterwards ends the wait
        // below at once. A later reset could swallow it and cost a whole slice.
        m_waitEvent.reset();
        const bool fromKernel = m_kernelQueue.size() != 0;
        const bool fromInput = IsRunning() && IsQueueingPossible() && m_inputQueue.size() != 0;
        if (!fromKernel && !fromInput) {
            m_waitEvent.waitFor(kWaitSliceMs);
        }
        if (fromInput) {
            std::scoped_lock lock(m_streamLock);
            // Tested again, as a stop may have come in since fromInput was determined without the
            // lock.
            if (IsRunning() && !m_stopping) {
                QueueBuffersInKernel();
            }
        }
        if (fromKernel) {
            AcquisitionEngineCommand command;
            const int result = m_kernelQueue.pop(0, &command);
            if (result == BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
                auto* pBuffer = static_cast<GenTLBufferU3V*>(command.pBuffer);
                uint32_t status = 0;
                WaitForBuffer(pBuffer, status, reenableStream);
            } else if (!IsStopping()) {
                Log().writeError("%s(%d): Internal error! Unexpected access result from kernel buffer queue: %d.\n",
                                 "WaitForStreamData", __LINE__, result);
            }
        }
        {
            std::scoped_lock lock(m_streamLock);
            // Second half of StopAndWait: collects what is left in the kernel, gives the buffers
            // their final place and only then signals. Clearing reenableStream keeps the device
            // from being switched on again after the stop.
            if (m_stopping) {
                FlushKernelBuffers(nullptr, 0);
                FinishStop(m_stopMode);
                m_stopping = false;
                reenableStream = false;
                m_stopDone.set();
            }
        }
        if (reenableStream) {
            SetStreamEnable(true);
            reenableStream = false;
        }
    }
    // Transfers still submitted when the loop ends are collected here, since no other thread would
    // do it.
    FlushKernelBuffers(nullptr, 0);
}

void DataStreamModuleU3V::FlushKernelBuffers(GenTLBufferU3V* pBuffer, uint32_t status)
{
    // The status is passed by value, so each buffer gathers the bits of its own transfers only.
    auto flush = [this](GenTLBufferU3V* pFlushed, uint32_t flushStatus) {
        FlushBuffer(pFlushed, flushStatus);
        PushKernelBufferToResultQueue(pFlushed, flushStatus);
    };
    if (pBuffer != nullptr) {
        flush(pBuffer, status);
    }
    AcquisitionEngineCommand command;
    while (m_kernelQueue.pop(0, &command) == BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
        flush(static_cast<GenTLBufferU3V*>(command.pBuffer), 0);
    }
}

// Gives the buffers their place after a stop. In kill mode those still marked bsAcquiring return
// to the input side, and the input queue stays as it is. In other modes the waiting input buffers
// are handed out as empty, with bsNoNewData.
void DataStreamModuleU3V::FinishStop(uint32_t mode)
{
    if (mode == kStopModeKill) {
        const size_t count = GetNumAnnounced();
        for (size_t i = 0; i < count; ++i) {
            try {
                GenTLBuffer* const pBuffer = GetBufferByIndex(static_cast<uint32_t>(i));
                if ((pBuffer->GetFlags() & bsAcquiring) != 0) {
                    QueueBuffer(pBuffer, 1);
                }
            } catch (const Ezv&) {
                // An idle buffer revoked meanwhile: the ones in the kernel cannot be.
            }
        }
        return;
    }
    AcquisitionEngineCommand command;
    while (m_inputQueue.pop(0, &command) == BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
        command.pBuffer->Delivery().packetsReceived = 0;
        command.pBuffer->SetSizeFilled(0);
        PushToResultQueue(command.pBuffer, bsNoNewData);
    }
}

// Used after a reached count: buffers submitted beyond the last requested block are flushed and
// queued again for the next start, without passing the result queue.
void DataStreamModuleU3V::RequeueOutstandingBuffers()
{
    AcquisitionEngineCommand command;
    while (m_kernelQueue.pop(0, &command) == BlockingQueue<AcquisitionEngineCommand>::kPopTaken) {
        auto* const pBuffer = static_cast<GenTLBufferU3V*>(command.pBuffer);
        uint32_t status = 0;
        FlushBuffer(pBuffer, status);
        pBuffer->SetFlags(false, bsAcquiring);
        {
            std::scoped_lock lock(m_streamLock);
            UpdateUsedKernelBufferCount();
        }
        if (pBuffer->GetQueueCount() == 0) {
            Log().writeError("%s: BUG in acquisition engine! There is a buffer with an invalid usage count (0)?!\n",
                             "RequeueOutstandingBuffers");
        }
        QueueBuffer(pBuffer, 1);
    }
}

} // namespace zv
