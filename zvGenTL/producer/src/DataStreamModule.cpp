#include "praxen/DataStreamModule.h"

#include "praxen/DeviceModule.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/jpegHelpers.h"

#include <bit>
#include <mutex>
#include <stdexcept>

using namespace dataStreamRegisters;

namespace zv {

namespace {

constexpr uint64_t kCommandQueueCapacity = 0x7FFFFFFFFFFFFFFF;
constexpr uint32_t kResendResponseTimeoutMinimumMs = 1;
constexpr uint32_t kResendResponseTimeoutMaximumMs = 1000;
constexpr uint32_t kAnnounceBufferMinimumCount = 1;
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
    m_registers.Write32(kAnnounceBufferMaximum, kNoAnnounceMaximum);
    m_registers.Write32(kBufferAlignment, 1);
}

DataStreamModule::~DataStreamModule()
{
    m_pLogWriter->writeInformation("%s(%d)(%s): Buffers delivered: %ld, blocks lost: %ld.\n", "~DataStreamModule",
                                   __LINE__, GetPortID().c_str(), static_cast<long>(GetDeliveredFrameCount()),
                                   static_cast<long>(GetLostFrameCount()));
    for (auto& [pAddress, pBuffer] : m_announced) {
        // Held until the buffer is gone: a port transfer that still runs on it ends first.
        pBuffer->GetAccessLock().lockWrite();
        pBuffer.reset();
    }
}

std::string DataStreamModule::GetPortID() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.ReadText(kStreamID, kStreamIDBytes);
}

uint8_t* DataStreamModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize,
                                             size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

void DataStreamModule::PrepareAnnounce(void*, size_t, void*) {}

void DataStreamModule::NotifyCommand(uint32_t) {}

int32_t DataStreamModule::GetCaptureThreadPriority() const
{
    return kDefaultCaptureThreadPriority;
}

size_t DataStreamModule::GetBufferAlignment() const
{
    return 1;
}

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
    if (implementedFlagsA >= 1)
        m_registers.Write32(kImplementedFlagsA, static_cast<uint32_t>(implementedFlagsA));
    if (announceMaximum >= 1)
        m_registers.Write32(kAnnounceBufferMaximum, static_cast<uint32_t>(announceMaximum));
}

void DataStreamModule::Init(const std::string& streamID)
{
    {
        std::scoped_lock lock(GetRegisterLock());
        m_registers.WriteText(kStreamID, kStreamIDBytes, streamID);
        m_registers.WriteText(kDriverTechnology, kDriverTechnologyBytes, GetDriverTechnology());
    }
    std::string serialNumber;
    if (auto* pDevice = dynamic_cast<DeviceModule*>(GetParent())) {
        try {
            serialNumber = pDevice->GetInfoText(DEVICE_INFO_SERIAL_NUMBER);
        } catch (const Ezv&) {
            // Only the thread's descriptive text lacks it.
        }
    }
    const std::string threadName = sprintf("P_Li%u", static_cast<unsigned>(m_streamIndex));
    m_captureThread.begin(&DataStreamModule::CaptureEntry, kCaptureThreadStackBytes, this, serialNumber, threadName);
    if (!m_captureThread.isRunning())
        throw ETLResourceExhausted(
            sprintf("The capture thread of data stream %s could not be started", streamID.c_str()));
    m_captureThread.setPriority(static_cast<uint32_t>(GetCaptureThreadPriority()));
}

void* DataStreamModule::CaptureEntry(void* pStream)
{
    static_cast<DataStreamModule*>(pStream)->Listen();
    return nullptr;
}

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
        if (!std::has_single_bit(alignment))
            throw std::invalid_argument("align: Invalid alignment");
        if (reinterpret_cast<uintptr_t>(pMemory) % alignment != 0)
            throw ETLInvalidBuffer(sprintf("Buffer memory(%p) is not aligned properly. This stream requires buffers "
                                           "to be aligned to %zu byte boundaries",
                                           pMemory, alignment));
    }
    const uint32_t maximum = ReadRegister32(kAnnounceBufferMaximum);
    if (maximum <= GetNumAnnounced())
        throw ETLInvalidParameter(
            sprintf("This data stream implementation does not support more than %u buffers being announced at a time",
                    maximum));
    PrepareAnnounce(pMemory, size, pPrivate);
    std::unique_ptr<GenTLBuffer> pBuffer = CreateBuffer(pMemory, size, pPrivate);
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

void DataStreamModule::UpdateAnnouncedCount()
{
    WriteRegister32(kAnnouncedBufferCount, static_cast<uint32_t>(m_announced.size()));
}

void DataStreamModule::RevokeBuffer(GenTLBuffer* pBuffer, void** ppMemory, void** ppPrivate)
{
    std::unique_ptr<GenTLBuffer> pRevoked;
    {
        std::scoped_lock lock(m_announceLock);
        const auto it = m_announced.find(pBuffer);
        if (it == m_announced.end())
            throw ETLInvalidBuffer(sprintf("Invalid buffer(0x%p)(not announced)", static_cast<void*>(pBuffer)));
        if (pBuffer->GetQueueCount() != 0)
            throw ETLBusy(sprintf("A queued buffer(0x%p) can't be revoked", static_cast<void*>(pBuffer)));
        pRevoked = std::move(it->second);
        m_announced.erase(it);
        UpdateAnnouncedCount();
    }
    if (ppMemory != nullptr)
        *ppMemory = pRevoked->IsProducerAllocated() ? nullptr : pRevoked->GetPayload();
    if (ppPrivate != nullptr)
        *ppPrivate = pRevoked->GetUserPointer();
    // Outside the announce lock, which the capture thread needs: a port transfer on the buffer ends first.
    pRevoked->GetAccessLock().lockWrite();
}

GenTLBuffer* DataStreamModule::FindBuffer(const void* hBuffer) const
{
    std::scoped_lock lock(m_announceLock);
    const auto it = m_announced.find(hBuffer);
    if (it == m_announced.end())
        throw ETLInvalidHandle(sprintf("Invalid buffer handle(0x%p)(not announced)", hBuffer));
    return it->second.get();
}

GenTLBuffer* DataStreamModule::GetBufferByIndex(uint32_t index) const
{
    std::scoped_lock lock(m_announceLock);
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
    pBuffer->Reset();
    pBuffer->SetFlags(true, bsQueued);
    OnBufferQueued(pBuffer);
}

void DataStreamModule::QueueBufferByHandle(const void* hBuffer)
{
    std::scoped_lock lock(m_announceLock);
    const auto it = m_announced.find(hBuffer);
    if (it == m_announced.end())
        throw ETLInvalidBuffer(sprintf("Invalid buffer(0x%p)(not announced)", hBuffer));
    GenTLBuffer* pBuffer = it->second.get();
    if (pBuffer->GetQueueCount() != 0)
        throw ETLBusy(sprintf("Buffer 0x%p is already queued or waiting for delivery", hBuffer));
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

void DataStreamModule::PostCommand(uint32_t code, uint64_t value)
{
    AcquisitionEngineCommand command;
    command.code = code;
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

void DataStreamModule::StartAcquisition(uint64_t numImages)
{
    if (IsRunning())
        throw ETLResourceAlreadyInUse("The acquisition for this data stream is already running");
    {
        std::scoped_lock lock(m_announceLock);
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
    PostCommand(AcquisitionEngineCommand::kStop, stopFlags);
}

size_t DataStreamModule::GetNumAnnounced() const
{
    std::scoped_lock lock(m_announceLock);
    return m_announced.size();
}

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
    m_captureThread.requestStop();
    m_commandQueue.requestWakeUp();
    m_captureThread.end();
    m_outputQueue.setClosed(true);
}

void DataStreamModule::PushToResultQueue(GenTLBuffer* pBuffer, uint32_t flags)
{
    if (pBuffer == nullptr)
        return;
    const GenTLBuffer::DeliveryState& delivery = pBuffer->Delivery();
    uint32_t result = flags;
    if (delivery.packetsReceived != 0)
        result |= bsNewData;
    const uint32_t state = pBuffer->GetFlags();
    const bool leaderMissing = pBuffer->IsLeaderRequired() && (state & bsLeaderSeen) == 0;
    const bool trailerMissing = pBuffer->IsTrailerRequired() && (state & bsTrailerSeen) == 0;
    const bool logged = (flags & bsNoNewData) == 0;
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
    pBuffer->SetFlags(false, kDeliveryFlagsMask & ~result);
    pBuffer->SetFlags(true, result);
    pBuffer->SetPixelEndianness(m_pixelEndianness);

    const uint32_t payloadType = pBuffer->GetPayloadType();
    if ((payloadType == PAYLOAD_TYPE_JPEG || payloadType == PAYLOAD_TYPE_JPEG2000) && (result & bsNewData) != 0 &&
        (result & bsIncomplete) == 0) {
        // Only the bytes filled: what lies behind them is left from an earlier block.
        uint32_t width = 0;
        uint32_t height = 0;
        if (GetJPEGDimensions(pBuffer->GetPayload(), static_cast<size_t>(pBuffer->GetSizeFilled()), width, height) != 0)
            pBuffer->SetImageOffsetAndSize(0, 0, width, height);
    }

    std::scoped_lock lock(m_announceLock);
    if (m_pendingCount != 0)
        --m_pendingCount;
    if (m_imagesToAcquire != 0) {
        ++m_imagesDelivered;
        if (m_imagesDelivered == m_imagesToAcquire)
            OnAcquisitionCountReached();
    }
    m_outputQueue.push(pBuffer);
}

int DataStreamModule::WaitForNewBuffer(uint64_t timeoutMs, GenTLBuffer** ppBuffer, bool countDelivery)
{
    *ppBuffer = nullptr;
    GenTLBuffer* pBuffer = nullptr;
    const int result = m_outputQueue.pop(timeoutMs, &pBuffer);
    if (result != BlockingQueue<GenTLBuffer*>::kPopTaken)
        return result;
    pBuffer->DecrementQueueCount();
    if (countDelivery) {
        std::scoped_lock lock(m_registrationLock);
        WriteRegister64(kDeliveredFrameCount, ReadRegister64(kDeliveredFrameCount) + 1);
    }
    *ppBuffer = pBuffer;
    return result;
}

void DataStreamModule::DiscardOutputQueue()
{
    GenTLBuffer* pBuffer = nullptr;
    while (m_outputQueue.pop(0, &pBuffer) == BlockingQueue<GenTLBuffer*>::kPopTaken) {
        pBuffer->DecrementQueueCount();
        pBuffer->Reset();
    }
}

void DataStreamModule::FlushInputToOutput()
{
    PostCommand(AcquisitionEngineCommand::kFlush, 0);
}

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

void DataStreamModule::AddLostFrames(uint64_t count)
{
    std::scoped_lock lock(GetRegisterLock());
    m_registers.Write64(kLostFrameCount, m_registers.Read64(kLostFrameCount) + count);
}

} // namespace zv
