#include "gev/DataStreamModuleGEV_UDP_Socket.h"

#include "gev/DeviceModuleGEV.h"
#include "gev/TrafficSim.h"
#include "gev/socketReadBuffer.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gevStatusText.h"
#include "gvspPacketOverhead.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace zv {

using namespace gvsp;
using namespace gevStreamChannel;
using namespace gevStreamRegisters;

namespace {

constexpr uint32_t kGVSPConfigurationRegister = 0x0960;
constexpr uint32_t kSlotEstimateHeaderBytes = 64;

bool isMulticast(uint32_t address)
{
    return (address & 0xF0000000) == 0xE0000000;
}

uint64_t divideRoundingUp(uint64_t value, uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

} // namespace

DataStreamModuleGEV_UDP_Socket::DataStreamModuleGEV_UDP_Socket(zv::GigEVision::GigEVisionClient& client,
                                                               const ILogMsgWriter* pLogWriter, uint32_t streamIndex,
                                                               uint32_t gvcpCapability, uint32_t linkSpeedMbits)
    : DataStreamModuleGEV_SocketBase(client, pLogWriter, streamIndex, gvcpCapability,
                                     BlockingQueue<AcquisitionEngineCommand>::kUnlimitedCapacity),
      m_socket(zv::Socket::kTypeUDP), m_pBatchMemory(new uint8_t[kReceiveBatchDatagrams * kReceiveSlotBytes]),
      m_isLinkAggregation(IsLAGLinkSpeed(linkSpeedMbits))
{
    for (size_t i = 0; i < kReceiveBatchDatagrams; ++i) {
        m_batchVectors[i].iov_base = m_pBatchMemory.get() + i * kReceiveSlotBytes;
        m_batchVectors[i].iov_len = kReceiveBufferBytes;
        msghdr& header = m_batchMessages[i].msg_hdr;
        header.msg_name = &m_batchSources[i];
        header.msg_iov = &m_batchVectors[i];
        header.msg_iovlen = 1;
    }
    WriteStreamRegister(kAutoJoinMulticastGroups, 1);
    WriteStreamRegister(dataStreamRegisters::kImplementedFlagsB,
                        ReadStreamRegister(dataStreamRegisters::kImplementedFlagsB) |
                            kImplementedAutoJoinMulticastGroups);
    if (IsResendCapable()) {
        InitResendFeatures();
        UpdateAutomaticResendParameters();
    }
    UpdatePacketSize();
}

DataStreamModuleGEV_UDP_Socket::~DataStreamModuleGEV_UDP_Socket()
{
    Shutdown();
    DetachFromTrafficSim();
}

void DataStreamModuleGEV_UDP_Socket::UpdatePacketSize()
{
    const uint32_t scps = ReadPacketSize();
    m_packetSize = scps & kSCPSPacketSizeMask;
    m_payloadPerPacket = m_packetSize > kPacketOverheadUnknownBytes ? m_packetSize - kPacketOverheadUnknownBytes : 0;
}

uint64_t DataStreamModuleGEV_UDP_Socket::EstimatePacketSlotCount(uint32_t packetSize, uint64_t bufferSize)
{
    const uint32_t payload = packetSize - kSlotEstimateHeaderBytes;
    if (payload == 0)
        return 2;
    // floor((p + size) / p) without the sum, then times 1.25.
    const uint64_t packets = 1 + bufferSize / payload;
    const uint64_t slots = packets + packets / 4 + 2;
    return std::min(slots, kMaxPacketSlots);
}

void DataStreamModuleGEV_UDP_Socket::NotifyCommand(uint32_t code)
{
    DataStreamModuleGEV::NotifyCommand(code);
    if (code == AcquisitionEngineCommand::kStop) {
        DetachFromTrafficSim();
        // A waiting receive returns at once; the capture thread takes the stop next.
        const int descriptor = m_receiveDescriptor.load();
        if (descriptor >= 0)
            ::shutdown(descriptor, SHUT_RDWR);
    }
    m_wakeEvent.set();
}

int32_t DataStreamModuleGEV_UDP_Socket::GetInfoDataType(int32_t cmd) const
{
    if (cmd == STREAM_INFO_SCPS)
        return INFO_DATATYPE_UINT64;
    if (cmd == STREAM_INFO_RESEND_PARAMS)
        return INFO_DATATYPE_BUFFER;
    return DataStreamModuleGEV::GetInfoDataType(cmd);
}

void DataStreamModuleGEV_UDP_Socket::GetInfo(int32_t cmd, void* pBuffer, size_t* piSize)
{
    if (cmd == STREAM_INFO_RESEND_PARAMS || cmd == STREAM_INFO_SUPPORTS_RESEND_PARAMS) {
        GetResendInfo(cmd, pBuffer, piSize);
        return;
    }
    if (cmd != STREAM_INFO_SCPS) {
        DataStreamModuleGEV::GetInfo(cmd, pBuffer, piSize);
        return;
    }
    const uint64_t packetSize = sizeof(uint64_t);
    if (pBuffer == nullptr) {
        *piSize = packetSize;
        return;
    }
    if (*piSize < packetSize)
        throw ETLBufferTooSmall(sprintf("Buffer too small. Got %u while %u where needed",
                                        static_cast<unsigned>(*piSize), static_cast<unsigned>(packetSize)));
    const uint64_t value = ReadPacketSize() & kSCPSPacketSizeMask;
    std::memcpy(pBuffer, &value, sizeof(value));
    *piSize = sizeof(value);
}

bool DataStreamModuleGEV_UDP_Socket::Close()
{
    uint32_t scp = 0;
    uint16_t status = 0;
    if (!ReadDeviceRegister(ChannelRegister(kSCP), scp, &status)) {
        if (status != 0)
            GetLogWriter().writeError("%s(%d)(%u): Failed to read destination port register(status: %s).\n", "Close",
                                      __LINE__, GetStreamIndex(), statusText(status).c_str());
        else
            GetLogWriter().writeError("%s(%d)(%u): Failed to read destination port register.\n", "Close", __LINE__,
                                      GetStreamIndex());
        scp = 0;
    }
    if (WriteDeviceRegister(ChannelRegister(kSCP), scp & ~kSCPHostPortMask, &status))
        return true;
    if (status != 0)
        GetLogWriter().writeError("%s(%d)(%u): Failed to close streaming channel (status: %s).\n", "Close", __LINE__,
                                  GetStreamIndex(), statusText(status).c_str());
    else
        GetLogWriter().writeError("%s(%d)(%u): Failed to close streaming channel.\n", "Close", __LINE__,
                                  GetStreamIndex());
    return false;
}

void DataStreamModuleGEV_UDP_Socket::RefreshStreamData()
{
    const bool gev2 = IsGEV2();
    std::vector<uint32_t> addresses{ChannelRegister(kSCP), ChannelRegister(kSCDA), ChannelRegister(kSCPS)};
    if (gev2)
        addresses.push_back(kGVSPConfigurationRegister);
    if (m_pTrafficSim != nullptr)
        addresses.push_back(ChannelRegister(kSCSP));
    std::vector<uint32_t> values(addresses.size(), 0);
    bool done = false;
    if (IsConcatenationCapable()) {
        zv::GigEVision::GVCPAckHeader header;
        uint32_t result = 0;
        done = GetClient().ReadRegisters(values.data(), static_cast<uint32_t>(values.size() * sizeof(uint32_t)),
                                         addresses, &header, &result) &&
               header.status == 0;
        if (done) {
            for (uint32_t& value : values)
                value = zv::networkToHostLong(value);
        } else {
            GetLogWriter().writeError("%s(%d): Failed to read the stream channel related registers for stream "
                                      "%d(status: %s, length: %d)",
                                      "RefreshStreamData", __LINE__, static_cast<int>(GetStreamIndex()),
                                      statusText(header.status).c_str(), static_cast<int>(result));
        }
    }
    if (!done) {
        uint16_t status = 0;
        if (!ReadDeviceRegister(addresses[0], values[0], &status))
            throw ETLIOError(sprintf("Failed to read port register for stream %d(status: %s)",
                                     static_cast<int>(GetStreamIndex()), statusText(status).c_str()));
        if (!ReadDeviceRegister(addresses[1], values[1], &status))
            throw ETLIOError(sprintf("Failed to read the destination address register for stream %d(status: %s)",
                                     static_cast<int>(GetStreamIndex()), statusText(status).c_str()));
        values[2] = ReadPacketSize();
        size_t next = 3;
        if (gev2) {
            if (!ReadDeviceRegister(kGVSPConfigurationRegister, values[next], &status)) {
                GetLogWriter().writeError("%s(%d)(%u): Failed to read GVSP configuration register for stream "
                                          "%d(status: %s)",
                                          "RefreshStreamData", __LINE__, GetStreamIndex(),
                                          static_cast<int>(GetStreamIndex()), statusText(status).c_str());
                values[next] = 0;
            }
            ++next;
        }
        if (m_pTrafficSim != nullptr && !ReadDeviceRegister(addresses[next], values[next], &status)) {
            GetLogWriter().writeError("%s(%d)(%u): Failed to read source port register(status: %s). Firewalls might "
                                      "cause problems.\n",
                                      "RefreshStreamData", __LINE__, GetStreamIndex(), statusText(status).c_str());
            values[next] = 0;
        }
    }
    m_hostPort = static_cast<uint16_t>(values[0] & kSCPHostPortMask);
    m_networkInterfaceIndex = (values[0] >> 16) & 0xF;
    m_destinationAddress = values[1];
    m_packetSize = values[2] & kSCPSPacketSizeMask;
    SetPixelEndianness(PixelEndiannessOf(values[2]));
    size_t next = 3;
    uint32_t gvspConfiguration = 0;
    if (gev2)
        gvspConfiguration = values[next++];
    m_sourcePort = m_pTrafficSim != nullptr ? static_cast<uint16_t>(values[next]) : 0;
    const uint32_t overhead = gev2 && (gvspConfiguration & kGVSPConfigurationExtendedIds) != 0
                                  ? kPacketOverheadExtendedBytes
                                  : kPacketOverheadStandardBytes;
    m_payloadPerPacket = m_packetSize > overhead ? m_packetSize - overhead : 0;
}

void DataStreamModuleGEV_UDP_Socket::DetachFromTrafficSim()
{
    if (m_pTrafficSim != nullptr)
        m_pTrafficSim->DetachClient(this);
}

void DataStreamModuleGEV_UDP_Socket::BindStreamingSocket()
{
    DetachFromTrafficSim();
    m_receiveDescriptor = -1;
    m_socket.create(zv::Socket::kTypeUDP);
    m_socket.setReuseAddress(1);
    int result = 0;
    for (uint32_t attempt = 0; attempt < kBindAttempts; ++attempt) {
        result = m_socket.bind(m_hostPort.load(), std::string());
        if (result == 0)
            break;
    }
    if (result != 0)
        throw ETLIOError(sprintf("%u attempts to bind the streaming socket to port %u did fail(%d)\n", kBindAttempts,
                                 static_cast<unsigned>(m_hostPort.load()), result));
    m_receiveDescriptor = m_socket.getDescriptor();
    m_socketWaitMs = 0;
    JoinMulticastGroupIfRequired();
}

void DataStreamModuleGEV_UDP_Socket::JoinMulticastGroupIfRequired()
{
    const uint32_t group = m_destinationAddress.load();
    if (!isMulticast(group) || ReadStreamRegister(kAutoJoinMulticastGroups) == 0 || GetDevice() == nullptr)
        return;
    const uint32_t local = zv::networkToHostLong(zv::stringToIPv4(GetDevice()->GetLocalControlAddress()));
    const int result = m_socket.joinMulticastGroup(local, group);
    if (result != 0) {
        GetLogWriter().writeError("%s(%d)(%u): Failed to join Multicast group %s. Error code: %d(%d).\n",
                                  "JoinMulticastGroupIfRequired", __LINE__, GetStreamIndex(),
                                  zv::ipv4ToString(group).c_str(), result, zv::getLastSocketError());
        return;
    }
    m_multicastJoined = true;
}

void DataStreamModuleGEV_UDP_Socket::LeaveAJoinedMulticastGroup()
{
    if (!m_multicastJoined.load() || GetDevice() == nullptr)
        return;
    const uint32_t group = m_destinationAddress.load();
    const uint32_t local = zv::networkToHostLong(zv::stringToIPv4(GetDevice()->GetLocalControlAddress()));
    const int result = m_socket.leaveMulticastGroup(local, group);
    if (result != 0)
        GetLogWriter().writeError("%s(%d)(%u): Failed to leave Multicast group %s. Error code: %d(%d).\n",
                                  "LeaveAJoinedMulticastGroup", __LINE__, GetStreamIndex(),
                                  zv::ipv4ToString(group).c_str(), result, zv::getLastSocketError());
    m_multicastJoined = false;
}

void DataStreamModuleGEV_UDP_Socket::CustomInitThreadData()
{
    BindStreamingSocket();
    m_lastBlockId = 0;
    m_recentlyDelivered.fill(0);
    NegotiateOptimalSocketReadBufferSize(m_socket, GetLogWriter());
    UpdateAutomaticResendParameters();
    m_acceptedSourcePorts = GetMultiCorePorts();
    if (m_pTrafficSim != nullptr && GetDevice() != nullptr) {
        if (m_acceptedSourcePorts.empty())
            m_pTrafficSim->AttachClient(this, &m_socket, GetDevice()->GetCurrentIP(), m_sourcePort.load());
        else
            m_pTrafficSim->AttachClient(this, &m_socket, GetDevice()->GetCurrentIP(), m_acceptedSourcePorts);
    }
}

void DataStreamModuleGEV_UDP_Socket::OnListenEnded()
{
    m_receiveDescriptor = -1;
    m_socket.close();
}

void DataStreamModuleGEV_UDP_Socket::OnAcquisitionEnded()
{
    LeaveAJoinedMulticastGroup();
}

void DataStreamModuleGEV_UDP_Socket::ReceiveData()
{
    // The resend features exist only for devices that answer PACKETRESEND.
    if (IsResendCapable() && ReadStreamRegister(dataStreamRegisters::kResendActive) != 0)
        ReceiveDataWithResend();
    else
        ReceiveDataWithoutResend();
}

void DataStreamModuleGEV_UDP_Socket::OnDelivering(const Buffer* pBuffer)
{
    if ((pBuffer->GetFlags() & bsAcquiring) != 0) {
        m_recentlyDelivered[m_nextRecentSlot] = pBuffer->Delivery().frameID;
        m_nextRecentSlot = (m_nextRecentSlot + 1) % m_recentlyDelivered.size();
    }
}

bool DataStreamModuleGEV_UDP_Socket::WasDeliveredRecently(uint64_t blockId) const
{
    return blockId != 0 &&
           std::find(m_recentlyDelivered.begin(), m_recentlyDelivered.end(), blockId) != m_recentlyDelivered.end();
}

void DataStreamModuleGEV_UDP_Socket::TakeNextBufferWhileIdle()
{
    if (m_pCurrent != nullptr)
        return;
    // A buffer in progress without a block yet is the next one: another would be filled before it.
    for (Buffer* pBuffer : m_inProgress) {
        if ((pBuffer->GetFlags() & bsAcquiring) == 0) {
            m_pCurrent = pBuffer;
            return;
        }
    }
    if (Buffer* pBuffer = TakeFromPool()) {
        m_pCurrent = pBuffer;
        StartBlock(pBuffer);
    }
}

DataStreamModuleGEV_UDP_Socket::Buffer* DataStreamModuleGEV_UDP_Socket::FindBlock(uint64_t blockId) const
{
    const auto carries = [blockId](const Buffer* pBuffer) {
        return (pBuffer->GetFlags() & bsAcquiring) != 0 && pBuffer->Delivery().frameID == blockId;
    };
    if (m_pCurrent != nullptr && carries(m_pCurrent))
        return m_pCurrent;
    for (Buffer* pBuffer : m_inProgress)
        if (carries(pBuffer))
            return pBuffer;
    // A buffer without a block takes one only when no other carries it, so that no block is split in two; the
    // oldest such buffer first, so that blocks are delivered in the order they came. It may have stopped being
    // current while an older block took packets.
    for (Buffer* pBuffer : m_inProgress)
        if ((pBuffer->GetFlags() & bsAcquiring) == 0)
            return pBuffer;
    return nullptr;
}

void DataStreamModuleGEV_UDP_Socket::PrepareBlock(Buffer* pBuffer)
{
    const uint32_t payload = m_payloadPerPacket.load();
    if (payload != 0) {
        pBuffer->Delivery().payloadBytesPerPacket = payload;
        pBuffer->SetPacketsExpected(divideRoundingUp(pBuffer->GetBufferSize(), payload));
    }
    pBuffer->InitResendState(static_cast<size_t>(EstimatePacketSlotCount(m_packetSize, pBuffer->GetBufferSize())));
}

int DataStreamModuleGEV_UDP_Socket::ReceiveBatch(int* pError, uint32_t waitMs)
{
    const int descriptor = m_receiveDescriptor.load();
    if (descriptor < 0) {
        m_wakeEvent.waitFor(waitMs);
        return 0;
    }
    // A time-out of 0 would wait for ever.
    waitMs = std::max<uint32_t>(waitMs, 1);
    if (waitMs != m_socketWaitMs) {
        const timeval timeout{static_cast<time_t>(waitMs / 1000), static_cast<suseconds_t>((waitMs % 1000) * 1000)};
        if (::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) == 0)
            m_socketWaitMs = waitMs;
    }
    for (mmsghdr& message : m_batchMessages) {
        message.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        message.msg_hdr.msg_flags = 0;
        message.msg_len = 0;
    }
    // One call: it waits for the first datagram up to the socket's time-out, then takes what else is queued.
    const int received = ::recvmmsg(descriptor, m_batchMessages.data(), static_cast<unsigned>(m_batchMessages.size()),
                                    MSG_WAITFORONE, nullptr);
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        *pError = errno;
        return -1;
    }
    return received;
}

const uint8_t* DataStreamModuleGEV_UDP_Socket::DeviceDatagramOf(size_t index, uint32_t deviceAddress,
                                                                size_t* pSize) const
{
    const mmsghdr& message = m_batchMessages[index];
    const sockaddr_in& source = m_batchSources[index];
    // 0 bytes: after the stop's shutdown every receive returns at once with nothing. A datagram cut to its slot
    // cannot be a GVSP packet of the device.
    if (message.msg_len == 0 || (message.msg_hdr.msg_flags & MSG_TRUNC) != 0)
        return nullptr;
    // Only the device sends the stream: datagrams of anyone else never reach a buffer.
    if (message.msg_hdr.msg_namelen < sizeof(source) || source.sin_family != AF_INET ||
        zv::networkToHostLong(source.sin_addr.s_addr) != deviceAddress ||
        !IsDeviceSourcePort(zv::networkToHostShort(source.sin_port)))
        return nullptr;
    *pSize = message.msg_len;
    return static_cast<const uint8_t*>(message.msg_hdr.msg_iov->iov_base);
}

void DataStreamModuleGEV_UDP_Socket::WaitForTheRestOfABurst(int count) const
{
    // The datagrams of a burst come microseconds apart; a receive that finds one or two and blocks again is woken
    // for each of the next, and on loopback or a slow sender the wake-ups cost more than the copies. A short wait
    // lets them queue up for one call.
    if (count > 0 && static_cast<size_t>(count) < kReceiveBatchDatagrams)
        std::this_thread::sleep_for(std::chrono::microseconds(kBurstWaitUs));
}

size_t DataStreamModuleGEV_UDP_Socket::ReceiveAndHandleBatch(int lastCount, uint32_t waitMs, DatagramHandler handle,
                                                             int* pCount, int* pError)
{
    // Before the receive, not after the last batch: a datagram that came before a command is still taken.
    WaitForTheRestOfABurst(lastCount);
    const int count = ReceiveBatch(pError, waitMs);
    *pCount = count;
    const DeviceModuleGEV* const pDevice = GetDevice();
    if (count <= 0 || pDevice == nullptr)
        return 0;
    const uint32_t deviceAddress = pDevice->GetCurrentIP();
    size_t handled = 0;
    // A delivery may reach the requested count within the batch: no block starts after it.
    for (size_t i = 0; i < static_cast<size_t>(count) && IsRunning(); ++i) {
        size_t size = 0;
        if (const uint8_t* pData = DeviceDatagramOf(i, deviceAddress, &size)) {
            (this->*handle)(pData, size);
            ++handled;
        }
    }
    return handled;
}

uint32_t DataStreamModuleGEV_UDP_Socket::ReadMaximumGap()
{
    const uint32_t gap = ReadStreamRegister(dataStreamRegisters::kResendMaximumGapSize);
    return gap != 0 ? gap : GetDefaultMaximumGapSize();
}

void DataStreamModuleGEV_UDP_Socket::ReceiveDataWithoutResend()
{
    StartBlock(m_pCurrent);
    m_maximumGap = ReadMaximumGap();
    uint32_t sinceRefresh = 0;
    int lastCount = 0;
    while (IsRunning() && IsCaptureThreadRunning()) {
        int error = 0;
        int count = 0;
        const size_t handled =
            ReceiveAndHandleBatch(lastCount, kReceiveWaitMs, &DataStreamModuleGEV_UDP_Socket::HandleDatagram, &count, &error);
        lastCount = std::max(count, 0);
        sinceRefresh += static_cast<uint32_t>(lastCount);
        if (handled == 0) {
            if (count < 0 && m_receiveDescriptor.load() >= 0)
                GetLogWriter().writeError("%s: Reading from socket returned %d (last error: %d).\n",
                                          "ReceiveDataWithoutResend", count, error);
            TakeNextBufferWhileIdle();
        }
        if (handled == 0 || sinceRefresh >= kSettingsRefreshDatagrams) {
            sinceRefresh = 0;
            m_maximumGap = ReadMaximumGap();
        }
        // Commands and time-outs are served after every batch too: a steady stream must not hold them off.
        ProcessEngineCommands();
        CheckBlockTimeouts();
    }
}

void DataStreamModuleGEV_UDP_Socket::EndBlocksAtTrailer(Buffer* pTrailered)
{
    std::deque<Buffer*> blocks;
    blocks.swap(m_inProgress);
    bool isBefore = true;
    for (Buffer* pBuffer : blocks) {
        if (pBuffer == pTrailered) {
            isBefore = false;
            if ((pBuffer->GetFlags() & bsLeaderSeen) == 0) {
                Deliver(pBuffer, bsIncomplete);
                continue;
            }
        } else if (isBefore && (pBuffer->GetFlags() & bsAcquiring) != 0) {
            Deliver(pBuffer, 0);
            continue;
        }
        m_inProgress.push_back(pBuffer);
    }
}

bool DataStreamModuleGEV_UDP_Socket::IsNewerThanLastBlock(uint64_t blockId, bool extended) const
{
    if (m_lastBlockId == 0)
        return true;
    if (extended)
        return blockId > m_lastBlockId;
    const auto ahead = static_cast<uint16_t>(blockId - m_lastBlockId);
    return ahead != 0 && ahead < 0x8000;
}

void DataStreamModuleGEV_UDP_Socket::GiveUpBlocksInProgress()
{
    std::deque<Buffer*> blocks;
    blocks.swap(m_inProgress);
    for (Buffer* pBuffer : blocks) {
        if ((pBuffer->GetFlags() & bsAcquiring) != 0)
            Deliver(pBuffer, bsIncomplete);
        else
            m_inProgress.push_back(pBuffer);
    }
}

void DataStreamModuleGEV_UDP_Socket::HandleDatagram(const uint8_t* pData, size_t size)
{
    const PacketView packet{pData, size};
    if (size < kStandardHeaderBytes) {
        GetLogWriter().writeError("%s: Short packet received! Got %d bytes while a GEV streaming packet must at least "
                                  "have %zu bytes(GEV 1.x) or %zu (GEV 2.x with extended ID).\n",
                                  "ReceiveDataWithoutResend", static_cast<int>(size), kStandardHeaderBytes,
                                  kExtendedHeaderBytes);
        return;
    }
    GVSPPacketHeader header;
    ParseGVSPHeader(packet, header);
    if (header.status != 0) {
        GetLogWriter().writeError("%s: Status in packet 0x%x of block 0x%lx: %s.\n", "ReceiveDataWithoutResend",
                                  header.packetId, static_cast<unsigned long>(header.blockId),
                                  statusText(header.status).c_str());
        return;
    }
    if (IsTestPacket(header))
        return;

    Buffer* pTarget = FindBlock(header.blockId);
    if (pTarget != nullptr) {
        m_pCurrent = pTarget;
    } else {
        // A block whose leader was lost starts with one of its first packets, so that it is delivered (incomplete)
        // instead of leaving a gap; a late packet of a block that is over starts none.
        const bool mayStart = header.packetId == 0 || (header.packetId < m_maximumGap &&
                                                       IsNewerThanLastBlock(header.blockId, header.extendedId) &&
                                                       !WasDeliveredRecently(header.blockId));
        if (mayStart) {
            pTarget = TakeFromPool();
            if (pTarget != nullptr)
                StartBlock(pTarget);
        }
        if (pTarget == nullptr) {
            if (header.blockId != m_lastBlockId) {
                GetLogWriter().writeError("%s: No buffer available to process block 0x%lx, packet 0x%x(%d bytes of "
                                          "data).\n",
                                          "ReceiveDataWithoutResend", static_cast<unsigned long>(header.blockId),
                                          header.packetId, static_cast<int>(size));
                m_lastBlockId = header.blockId;
                AddLostFrames(1);
            }
            // Counted first, so that whoever takes the given-up block sees the lost one too.
            if (header.packetId == 0)
                GiveUpBlocksInProgress();
            return;
        }
        m_pCurrent = pTarget;
    }
    if ((pTarget->GetFlags() & bsAcquiring) == 0) {
        pTarget->SetFlags(true, bsAcquiring);
        pTarget->Delivery().frameID = header.blockId;
        if (m_lastBlockId != 0 && header.blockId - 1 > m_lastBlockId)
            AddLostFrames(header.blockId - 1 - m_lastBlockId);
        m_lastBlockId = header.blockId;
    }
    if (!pTarget->ProcessPacket(packet, header))
        return;
    if (header.packetFormat == kFormatTrailer)
        EndBlocksAtTrailer(pTarget);
    DeliverCompletedBlocks(header.packetFormat);
}

} // namespace zv
