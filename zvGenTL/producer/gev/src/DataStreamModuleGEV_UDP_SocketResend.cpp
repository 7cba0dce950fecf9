#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/DeviceModuleGEV.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gevStatusText.h"
#include "gvspPacketOverhead.h"

#include <algorithm>
#include <cstring>

namespace zv {

using namespace gvsp;
using namespace gevStreamRegisters;

namespace {

constexpr uint16_t kStatusPacketResend = 0x0100;
constexpr uint16_t kStatusPacketUnavailable = 0x800C;
constexpr uint8_t kResendFlagExtendedIds = 0x10;
constexpr size_t kResendStatisticsBytes = 5 * sizeof(uint64_t);

// Bits of the implemented word: zvResendActive .. zvResendsPerTimeout without zvResendRequestCredits (bit 8).
constexpr uint32_t kImplementedResendFeatures = 0xFE | (1u << 9) | (1u << 10);
constexpr uint64_t kResendRequestMax = 0x100001C;

} // namespace

void DataStreamModuleGEV_UDP_Socket::InitResendFeatures()
{
    WriteStreamRegister(dataStreamRegisters::kResendActive, 0);
    WriteStreamRegister(dataStreamRegisters::kResendBatchingActive, 0);
    WriteStreamRegister(dataStreamRegisters::kResendMaximumGapSize, GetDefaultMaximumGapSize());
    WriteStreamRegister(dataStreamRegisters::kResendThreshold, 16);
    WriteStreamRegister(kResendRequestMax, 4);
    WriteStreamRegister(dataStreamRegisters::kResendResponseTimeout, 10);
    WriteStreamRegister(dataStreamRegisters::kResendsPerTimeout, 5);
    WriteStreamRegister(dataStreamRegisters::kResendResponseTimeoutMinimum, 1);
    WriteStreamRegister(dataStreamRegisters::kResendResponseTimeoutMaximum, 1000);
    WriteStreamRegister(dataStreamRegisters::kImplementedFlagsB,
                        ReadStreamRegister(dataStreamRegisters::kImplementedFlagsB) | kImplementedResendFeatures);
}

void DataStreamModuleGEV_UDP_Socket::OnWrite(uint64_t address, size_t size)
{
    DataStreamModuleGEV::OnWrite(address, size);
    // Any of the four bytes of the register, without an overflow of address + size. The computation writes the
    // multi-core ports to the device: not under the register lock, which the capture thread takes too.
    if (size != 0 && address < kResendUserControlledEnable + 4 && kResendUserControlledEnable - address < size)
        m_isResendParameterUpdateDue = true;
}

void DataStreamModuleGEV_UDP_Socket::OnWriteCompleted()
{
    DataStreamModuleGEV::OnWriteCompleted();
    if (m_isResendParameterUpdateDue.exchange(false))
        UpdateAutomaticResendParameters();
}

void DataStreamModuleGEV_UDP_Socket::UpdateAutomaticResendParameters()
{
    if (ReadStreamRegister(kResendUserControlledEnable) != 0)
        return;
    const bool multiCore = CalculateMultiCorePorts();
    if (!IsResendCapable())
        return;
    uint32_t gap = GetDefaultMaximumGapSize();
    if (multiCore) {
        // A packet of the next port's group may pass a whole group of the port before it.
        const uint32_t interval = ReadStreamRegister(multiCoreRegisters::kCoreSwitchInterval);
        gap = interval <= 63 ? 128 : interval <= 127 ? 256 : 512;
    }
    WriteStreamRegister(dataStreamRegisters::kResendMaximumGapSize, gap);
}

void DataStreamModuleGEV_UDP_Socket::GetResendInfo(int32_t cmd, void* pBuffer, size_t* piSize)
{
    if (cmd == STREAM_INFO_SUPPORTS_RESEND_PARAMS) {
        if (pBuffer != nullptr) {
            if (*piSize < 1)
                throw ETLBufferTooSmall(
                    sprintf("Buffer too small. Got %u while %u where needed", static_cast<unsigned>(*piSize), 1u));
            *static_cast<uint8_t*>(pBuffer) = 1;
        }
        *piSize = 1;
        return;
    }
    // A smaller buffer gets nothing; the size tells what is needed.
    if (pBuffer != nullptr && *piSize >= kResendStatisticsBytes) {
        const uint64_t values[5] = {m_resendStatistics.resendRequestsSent.load(std::memory_order_relaxed),
                                    m_resendStatistics.packetsMissed.load(std::memory_order_relaxed),
                                    m_resendStatistics.packetsRecovered.load(std::memory_order_relaxed),
                                    m_resendStatistics.duplicatePackets.load(std::memory_order_relaxed),
                                    m_resendStatistics.latePackets.load(std::memory_order_relaxed)};
        std::memcpy(pBuffer, values, sizeof(values));
    }
    *piSize = kResendStatisticsBytes;
}

DataStreamModuleGEV_UDP_Socket::ResendSettings DataStreamModuleGEV_UDP_Socket::ReadResendSettings()
{
    ResendSettings settings;
    settings.maximumGap = ReadStreamRegister(dataStreamRegisters::kResendMaximumGapSize);
    settings.threshold = ReadStreamRegister(dataStreamRegisters::kResendThreshold);
    settings.requestMax = std::min<uint32_t>(ReadStreamRegister(kResendRequestMax), 0xFFFFFE);
    settings.responseTimeoutMs =
        std::clamp<uint32_t>(ReadStreamRegister(dataStreamRegisters::kResendResponseTimeout), 1, 1000);
    settings.resendsPerTimeout = ReadStreamRegister(dataStreamRegisters::kResendsPerTimeout);
    settings.batching = ReadStreamRegister(dataStreamRegisters::kResendBatchingActive) != 0;
    return settings;
}

uint32_t DataStreamModuleGEV_UDP_Socket::RequestResends(Buffer* pBuffer, uint32_t first, uint32_t last,
                                                        uint32_t maxRequests, bool extended)
{
    const uint64_t blockId = pBuffer->Delivery().frameID;
    const auto send = [&](uint32_t from, uint32_t to) { SendResendRequest(blockId, from, to, extended); };
    return pBuffer->RequestResends(first, last, maxRequests, m_resendSettings.batching, send);
}

void DataStreamModuleGEV_UDP_Socket::SendResendRequest(uint64_t blockId, uint32_t first, uint32_t last,
                                                       bool extended)
{
    m_resendStatistics.resendRequestsSent.fetch_add(1, std::memory_order_relaxed);
    try {
        GetClient().RequestPacketResend(static_cast<uint16_t>(GetStreamIndex()), blockId, first, last,
                                        extended ? kResendFlagExtendedIds : 0);
    } catch (const Ezv&) {
        // Requests are not acknowledged: a failed one is like one the network lost.
    }
}

void DataStreamModuleGEV_UDP_Socket::ReceiveDataWithResend()
{
    m_isResending = true;
    m_resendSettings = ReadResendSettings();
    StartBlock(m_pCurrent);
    uint32_t sinceRefresh = 0;
    int lastCount = 0;
    while (IsRunning() && IsCaptureThreadRunning()) {
        int error = 0;
        int count = 0;
        const size_t handled =
            ReceiveAndHandleBatch(lastCount, GetResendReceiveWaitMs(), &DataStreamModuleGEV_UDP_Socket::HandleDatagramWithResend, &count, &error);
        lastCount = std::max(count, 0);
        sinceRefresh += static_cast<uint32_t>(lastCount);
        if (handled == 0 || sinceRefresh >= kSettingsRefreshDatagrams) {
            sinceRefresh = 0;
            m_resendSettings = ReadResendSettings();
        }
        if (handled == 0)
            TakeNextBufferWhileIdle();
        ProcessEngineCommands();
        CheckBlockTimeouts();
        ServeResponseTimeouts();
    }
    m_isResending = false;
}

uint32_t DataStreamModuleGEV_UDP_Socket::GetResendReceiveWaitMs() const
{
    uint64_t wait = kResendReceiveWaitMs;
    for (const Buffer* pBuffer : m_inProgress)
        wait = std::min(wait, pBuffer->GetResponseDueInMs(m_resendSettings.responseTimeoutMs));
    // 0 would turn the wait into a spin while a due step waits for its turn.
    return static_cast<uint32_t>(std::max<uint64_t>(wait, 1));
}

bool DataStreamModuleGEV_UDP_Socket::IsKeptBeyondTheLimit(const Buffer& oldest) const
{
    // The requests it waits for would be answered into a buffer already given up otherwise: at high frame rates
    // newer blocks come faster than a retry.
    return m_isResending && (oldest.GetFlags() & bsAcquiring) != 0 && !oldest.IsLost() && !oldest.IsBlockComplete() &&
           m_bufferQueue.size() > 0;
}

void DataStreamModuleGEV_UDP_Socket::HandleDatagramWithResend(const uint8_t* pData, size_t size)
{
    static constexpr const char* kFunction = "ReceiveDataWithResend";
    const PacketView packet{pData, size};
    if (size < kStandardHeaderBytes) {
        GetLogWriter().writeError("%s: Short packet received! Got %d bytes while a GEV streaming packet must at least "
                                  "have %zu bytes(GEV 1.x) or %zu (GEV 2.x with extended ID).\n",
                                  kFunction, static_cast<int>(size), kStandardHeaderBytes, kExtendedHeaderBytes);
        return;
    }
    GVSPPacketHeader header;
    ParseGVSPHeader(packet, header);
    if (header.status == kStatusPacketUnavailable) {
        const auto named = std::find_if(m_inProgress.begin(), m_inProgress.end(), [&](Buffer* pBuffer) {
            return (pBuffer->GetFlags() & bsAcquiring) != 0 && pBuffer->Delivery().frameID == header.blockId;
        });
        if (named != m_inProgress.end()) {
            std::deque<Buffer*> ended(m_inProgress.begin(), named + 1);
            m_inProgress.erase(m_inProgress.begin(), named + 1);
            for (Buffer* pBuffer : ended)
                Deliver(pBuffer, bsIncomplete);
        }
        return;
    }
    if (header.status != 0 && header.status != kStatusPacketResend) {
        GetLogWriter().writeError("%s: Status in packet 0x%x of block 0x%lx: %s.\n", kFunction, header.packetId,
                                  static_cast<unsigned long>(header.blockId), statusText(header.status).c_str());
        return;
    }
    if (IsTestPacket(header))
        return;

    const ResendSettings& settings = m_resendSettings;
    Buffer* pTarget = FindBlock(header.blockId);
    // A resent packet of a block no longer in progress answers a request that an earlier resend already served:
    // it is dropped, and it takes no buffer.
    const bool newBlock = pTarget == nullptr || (pTarget->GetFlags() & bsAcquiring) == 0;
    if (header.status == kStatusPacketResend && newBlock)
        return;
    // A copy of a packet whose block was delivered already (the original and its resend both came) starts no
    // second block of the same ID.
    if (newBlock && WasDeliveredRecently(header.blockId)) {
        m_resendStatistics.duplicatePackets.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (pTarget != nullptr) {
        m_pCurrent = pTarget;
    } else {
        if (pTarget == nullptr && (header.packetId < settings.maximumGap || IsLinkAggregation())) {
            pTarget = TakeFromPool();
            if (pTarget != nullptr)
                StartBlock(pTarget);
        }
        if (pTarget == nullptr) {
            if (header.blockId != m_lastBlockId) {
                GetLogWriter().writeError("%s: No buffer available to process block 0x%lx.\n", kFunction,
                                          static_cast<unsigned long>(header.blockId));
                m_lastBlockId = header.blockId;
                AddLostFrames(1);
            }
            return;
        }
        m_pCurrent = pTarget;
    }
    if (pTarget->IsLost())
        return;
    if ((pTarget->GetFlags() & bsAcquiring) == 0) {
        pTarget->SetFlags(true, bsAcquiring);
        pTarget->Delivery().frameID = header.blockId;
        // A block that did not start with its leader asks for more with every late packet.
        if (header.packetId != 0)
            pTarget->SetResendActive();
        // Payload packets may come before packet 1, which otherwise tells the payload per packet: a full packet
        // is the packet size less the IP, UDP and GVSP headers.
        const uint32_t overhead = header.extendedId ? kPacketOverheadExtendedBytes : kPacketOverheadStandardBytes;
        if (m_packetSize > overhead)
            pTarget->Delivery().payloadBytesPerPacket = m_packetSize - overhead;
        RequestMissingOfFollowedBlocks(pTarget);
    }

    const uint32_t id = header.packetId;
    const uint32_t next = pTarget->GetNextExpectedPacketId();
    bool beyondGap = false;
    if (static_cast<uint64_t>(id) > static_cast<uint64_t>(next) + settings.maximumGap) {
        GetLogWriter().writeWarning("%s: A continuous gap of size %d has been detected in the data stream, while a "
                                    "max. gap of %d was allowed. Tagging block 0x%lx as lost.\n",
                                    kFunction, static_cast<int>(id - next), static_cast<int>(settings.maximumGap),
                                    static_cast<unsigned long>(header.blockId));
        pTarget->MarkLost();
        beyondGap = true;
    }
    // An ID without a slot cannot be accounted for: the block is given up before anything is indexed.
    if (id >= pTarget->GetSlotCount())
        pTarget->MarkLost();
    pTarget->RestartActivity();
    if (id < next) {
        if (!pTarget->IsPacketMissing(id)) {
            m_resendStatistics.duplicatePackets.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const uint32_t creditsLeft = pTarget->MarkPacketReceived(id);
        if (creditsLeft == settings.requestMax)
            m_resendStatistics.latePackets.fetch_add(1, std::memory_order_relaxed);
        else
            m_resendStatistics.packetsRecovered.fetch_add(1, std::memory_order_relaxed);
        if (pTarget->IsResendActive() && !pTarget->IsLost())
            RequestResends(pTarget, pTarget->GetScanPosition(), pTarget->GetHighestMissing(), 1, header.extendedId);
    } else {
        if (!beyondGap && !pTarget->IsLost()) {
            uint64_t marked = 0;
            if (id > next)
                pTarget->MarkRangeMissing(next, id - 1, settings.requestMax, &marked);
            AddMissing(marked);
            if (!pTarget->IsLost() && static_cast<uint64_t>(id) > static_cast<uint64_t>(next) + settings.threshold)
                RequestResends(pTarget, pTarget->GetScanPosition(), id - settings.threshold, Buffer::kNoRequestLimit,
                               header.extendedId);
        }
        if (id != 0xFFFFFFFF)
            pTarget->SetNextExpectedPacketId(id + 1);
    }
    if (pTarget->ProcessPacket(packet, header))
        DeliverCompletedBlocks(header.packetFormat);
}

void DataStreamModuleGEV_UDP_Socket::RequestMissingOfFollowedBlocks(const Buffer* pNewest)
{
    // The device sends its blocks in order: once a newer one begins, an older block's missing packets are lost.
    // They are asked for now, not at the response timeout, which two more blocks arriving back to back would
    // otherwise beat: the oldest block is pushed out of the list in whatever state it is.
    const ResendSettings& settings = m_resendSettings;
    for (Buffer* pBuffer : m_inProgress) {
        if (pBuffer == pNewest)
            return;
        if ((pBuffer->GetFlags() & bsAcquiring) == 0 || pBuffer->IsFollowed() ||
            pBuffer->Delivery().frameID == pNewest->Delivery().frameID)
            continue;
        pBuffer->SetFollowed();
        const uint64_t blockId = pBuffer->Delivery().frameID;
        const bool extended = pBuffer->IsExtendedId();
        const auto send = [&](uint32_t from, uint32_t to) { SendResendRequest(blockId, from, to, extended); };
        uint64_t marked = 0;
        pBuffer->RequestMissingNow(settings.requestMax, settings.resendsPerTimeout, settings.batching, send, &marked);
        AddMissing(marked);
    }
}

void DataStreamModuleGEV_UDP_Socket::ServeResponseTimeouts()
{
    const ResendSettings& settings = m_resendSettings;
    for (Buffer* pBuffer : m_inProgress) {
        const uint64_t blockId = pBuffer->Delivery().frameID;
        const bool extended = pBuffer->IsExtendedId();
        const auto send = [&](uint32_t from, uint32_t to) { SendResendRequest(blockId, from, to, extended); };
        uint64_t marked = 0;
        pBuffer->ServeResponseTimeout(settings.responseTimeoutMs, settings.requestMax, settings.resendsPerTimeout,
                                      settings.batching, send, &marked);
        AddMissing(marked);
    }
    while (!m_inProgress.empty()) {
        Buffer* const pBuffer = m_inProgress.front();
        if (!pBuffer->IsLostAndDue(settings.responseTimeoutMs))
            return;
        m_inProgress.pop_front();
        Deliver(pBuffer, bsIncomplete);
    }
}

} // namespace zv
