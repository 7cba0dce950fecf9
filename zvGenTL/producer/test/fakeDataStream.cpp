#include "fakeDataStream.h"

#include "praxen/DeviceModule.h"

#include "gentlcommon/genTLHelpers.h"

#include <algorithm>
#include <cstring>

namespace zv::test {

namespace {

// The technologies' level of CThread::setPriority for their capture threads.
constexpr int32_t kTechnologyCaptureThreadPriority = 3;

} // namespace

FakeBuffer::FakeBuffer(void* pMemory, size_t size, void* pPrivate, uint64_t timestampFrequency,
                       const ILogMsgWriter* pLogWriter, std::string tlType, bool bigEndianTags)
    : GenTLBuffer(pMemory, size, pPrivate, timestampFrequency, pLogWriter, 1, nullptr), m_tlType(std::move(tlType)),
      m_bigEndianTags(bigEndianTags)
{
}

void FakeBuffer::DecodeChunkTag(uint32_t words[2]) const
{
    if (!m_bigEndianTags)
        return;
    words[0] = __builtin_bswap32(words[0]);
    words[1] = __builtin_bswap32(words[1]);
}

uint64_t FakeBuffer::GetPixelFormatNamespace() const
{
    return m_bigEndianTags ? PIXELFORMAT_NAMESPACE_GEV : PIXELFORMAT_NAMESPACE_PFNC_32BIT;
}

FakeDataStream::FakeDataStream(uint16_t streamIndex, const ILogMsgWriter* pLogWriter, std::string tlType,
                               const FakeStreamScript& script)
    : DataStreamModule(streamIndex, pLogWriter), m_tlType(std::move(tlType)), m_script(script)
{
    m_pool.setWakeUpAfterWaitOnly(false);
    InitStreamRegisters(TLTypeFromString(m_tlType), 0, script.announceMaximum);
}

FakeDataStream::~FakeDataStream()
{
    Shutdown();
}

void FakeDataStream::Listen()
{
    while (IsCaptureThreadRunning()) {
        AcquisitionEngineCommand command;
        if (GetCommandQueue().pop(IsRunning() ? 0 : kCommandPollMs, &command) == CommandQueue::kPopTaken)
            CarryOut(command);
        if (!IsRunning())
            continue;
        AcquisitionEngineCommand record;
        if (m_pool.pop(kCommandPollMs, &record) == CommandQueue::kPopTaken)
            Deliver(*record.pBuffer);
    }
}

void FakeDataStream::CarryOut(const AcquisitionEngineCommand& command)
{
    {
        std::scoped_lock lock(m_lock);
        if (m_script.holdCommands) {
            m_held.push_back(command);
            return;
        }
    }
    switch (command.code) {
    case AcquisitionEngineCommand::kStart:
        SetRunning(true);
        break;
    case AcquisitionEngineCommand::kStop:
        SetRunning(false);
        break;
    case AcquisitionEngineCommand::kFlush: {
        AcquisitionEngineCommand record;
        while (m_pool.pop(0, &record) == CommandQueue::kPopTaken)
            PushToResultQueue(record.pBuffer, bsNoNewData);
        break;
    }
    default:
        break;
    }
    {
        std::scoped_lock lock(m_lock);
        ++m_carriedOut;
    }
    command.Complete();
}

void FakeDataStream::Deliver(GenTLBuffer& buffer)
{
    const FakeStreamScript script = Script();
    buffer.SetFlags(true, bsAcquiring);
    const uint64_t frameID = ++m_frameID;
    if (script.payload.empty()) {
        for (uint64_t i = 0; i < buffer.GetBufferSize(); ++i)
            buffer.GetPayload()[i] = static_cast<uint8_t>(frameID + i);
        buffer.SetSizeFilled(static_cast<size_t>(buffer.GetBufferSize()));
    } else {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(script.payload.size(), buffer.GetBufferSize()));
        std::memcpy(buffer.GetPayload(), script.payload.data(), count);
        buffer.SetSizeFilled(count);
    }
    buffer.SetPayloadType(script.payloadType);
    buffer.SetPacketsExpected(script.packetsExpected);
    GenTLBuffer::DeliveryState& delivery = buffer.Delivery();
    delivery.frameID = frameID;
    delivery.packetsReceived = script.packetsExpected - std::min(script.lostPackets, script.packetsExpected);
    buffer.SetImageOffsetAndSize(0, 0, script.width, script.height);
    buffer.SetFlags(true, bsLeaderSeen | bsImagePresent);
    if (!script.dropTrailer)
        buffer.SetFlags(true, bsTrailerSeen);
    buffer.SetFlags(false, bsAcquiring);
    PushToResultQueue(&buffer, 0);
}

std::unique_ptr<GenTLBuffer> FakeDataStream::CreateBuffer(void* pMemory, size_t size, void* pPrivate)
{
    auto* pDevice = dynamic_cast<DeviceModule*>(GetParent());
    return std::make_unique<FakeBuffer>(pMemory, size, pPrivate, pDevice ? pDevice->GetTimestampFrequency() : 0,
                                        &GetLogWriter(), m_tlType, Script().bigEndianTags);
}

void FakeDataStream::OnBufferQueued(GenTLBuffer* pBuffer)
{
    AcquisitionEngineCommand record;
    record.code = AcquisitionEngineCommand::kQueuedBuffer;
    record.pBuffer = pBuffer;
    m_pool.push(record);
}

void FakeDataStream::NotifyCommand(uint32_t)
{
    // The loop may wait for a pool buffer while running.
    m_pool.requestWakeUp();
}

int32_t FakeDataStream::GetCaptureThreadPriority() const
{
    return kTechnologyCaptureThreadPriority;
}

void FakeDataStream::OnAcquisitionCountReached()
{
    SetRunning(false);
}

size_t FakeDataStream::GetBufferAlignment() const
{
    return Script().bufferAlignment;
}

void FakeDataStream::PrepareFlowTable()
{
    const std::vector<uint64_t> sizes = Script().flowSizes;
    if (sizes.empty()) {
        DataStreamModule::PrepareFlowTable();
        return;
    }
    // The GenDC flow mapping table: the flow count at byte 12, the flow sizes from byte 16.
    constexpr size_t kFlowCountOffset = 12;
    constexpr size_t kFlowSizesOffset = 16;
    GenDCTableCache& cache = FlowTableCache();
    cache.bytes.assign(kFlowSizesOffset + sizeof(uint64_t) * sizes.size(), 0);
    const auto count = static_cast<uint32_t>(sizes.size());
    std::memcpy(cache.bytes.data() + kFlowCountOffset, &count, sizeof(count));
    std::memcpy(cache.bytes.data() + kFlowSizesOffset, sizes.data(), sizeof(uint64_t) * sizes.size());
    cache.valid = true;
}

void FakeDataStream::SetScript(const FakeStreamScript& script)
{
    std::scoped_lock lock(m_lock);
    m_script = script;
}

FakeStreamScript FakeDataStream::Script() const
{
    std::scoped_lock lock(m_lock);
    return m_script;
}

size_t FakeDataStream::AnswerHeldCommands()
{
    std::vector<AcquisitionEngineCommand> held;
    {
        std::scoped_lock lock(m_lock);
        held.swap(m_held);
    }
    for (const AcquisitionEngineCommand& command : held)
        command.Complete();
    return held.size();
}

size_t FakeDataStream::CommandsCarriedOut() const
{
    std::scoped_lock lock(m_lock);
    return m_carriedOut;
}

} // namespace zv::test
