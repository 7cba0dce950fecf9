#include "gev/DataStreamModuleGEV_TCP_Socket.h"

#include "gev/DeviceModuleGEV.h"
#include "gev/socketReadBuffer.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gevStatusText.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace zv {

using namespace gvsp;
using namespace gevStreamChannel;

namespace {

constexpr uint64_t kBufferQueueCapacity = 0x1000000;
constexpr uint32_t kLittleEndianPixels = 1;

} // namespace

// The connection as the framer's byte source: whatever is there, after waiting for the first byte.
class DataStreamModuleGEV_TCP_Socket::ConnectionSource : public IStreamByteSource
{
public:
    explicit ConnectionSource(int descriptor) : m_descriptor(descriptor) {}

    long Read(uint8_t* pTarget, size_t size, uint32_t timeoutMs, int* pError) override
    {
        ssize_t got = ::recv(m_descriptor, pTarget, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            pollfd entry{m_descriptor, POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(timeoutMs));
            if (ready < 0 && errno != EINTR) {
                *pError = errno;
                return -1;
            }
            if (ready <= 0)
                return 0;
            got = ::recv(m_descriptor, pTarget, size, MSG_DONTWAIT);
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return 0;
            *pError = errno;
            return -1;
        }
        if (got == 0) {
            // The device closed the connection.
            *pError = 0;
            return -1;
        }
        return static_cast<long>(got);
    }

private:
    const int m_descriptor;
};

DataStreamModuleGEV_TCP_Socket::DataStreamModuleGEV_TCP_Socket(zv::GigEVision::GigEVisionClient& client,
                                                               const ILogMsgWriter* pLogWriter, uint32_t streamIndex,
                                                               uint32_t gvcpCapability, uint32_t linkSpeedMbits)
    : DataStreamModuleGEV_SocketBase(client, pLogWriter, streamIndex, gvcpCapability, kBufferQueueCapacity),
      m_socket(zv::Socket::kTypeTCP), m_framer(GetLogWriter()),
      m_isLinkAggregation(IsLAGLinkSpeed(linkSpeedMbits))
{
    RefreshStreamData();
}

DataStreamModuleGEV_TCP_Socket::~DataStreamModuleGEV_TCP_Socket()
{
    Shutdown();
    CloseConnection();
}

void DataStreamModuleGEV_TCP_Socket::NotifyCommand(uint32_t code)
{
    // No shutdown here: the connection outlives the stop, and the reads wait 2 ms at a time.
    DataStreamModuleGEV::NotifyCommand(code);
    m_wakeEvent.set();
}

void DataStreamModuleGEV_TCP_Socket::RefreshStreamData()
{
    // SCEBAx is read whatever version the device claims: before it a device has no stream server register, and
    // 0x50 would lie inside the bootstrap registers.
    uint32_t extendedBootstrap = 0;
    uint16_t status = 0;
    if (!ReadDeviceRegister(ChannelRegister(kSCEBA), extendedBootstrap, &status) || extendedBootstrap == 0 ||
        extendedBootstrap > 0xFFFFFFFFu - kTCPSourcePortOffset)
        throw ETLIOError(sprintf("Failed to read TCP source port register for stream %d(status: %s)",
                                 static_cast<int>(GetStreamIndex()), statusText(status).c_str()));
    const uint32_t portAddress = extendedBootstrap + kTCPSourcePortOffset;
    uint32_t values[2] = {0, 0};
    bool done = false;
    if (IsConcatenationCapable()) {
        zv::GigEVision::GVCPAckHeader header;
        uint32_t result = 0;
        const std::vector<uint32_t> addresses{portAddress, ChannelRegister(kSCPS)};
        done = GetClient().ReadRegisters(values, sizeof(values), addresses, &header, &result) && header.status == 0;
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
        if (!ReadDeviceRegister(portAddress, values[0], &status))
            throw ETLIOError(sprintf("Failed to read TCP source port register for stream %d(status: %s)",
                                     static_cast<int>(GetStreamIndex()), statusText(status).c_str()));
        values[1] = ReadPacketSize();
    }
    const uint16_t port = static_cast<uint16_t>(values[0] & 0xFFFF);
    if (port == 0)
        throw ETLIOError(sprintf("Failed to read TCP source port register for stream %d(status: %s)",
                                 static_cast<int>(GetStreamIndex()), statusText(0).c_str()));
    m_tcpSourcePort = port;
    SetPixelEndianness(kLittleEndianPixels);
}

void DataStreamModuleGEV_TCP_Socket::CloseConnection()
{
    m_descriptor = -1;
    m_socket.close();
}

bool DataStreamModuleGEV_TCP_Socket::EnsureConnection()
{
    const DeviceModuleGEV* const pDevice = GetDevice();
    if (pDevice == nullptr)
        return false;
    const uint32_t address = pDevice->GetCurrentIP();
    const uint16_t port = m_tcpSourcePort.load();
    if (m_socket.isConnected() && (m_socket.getPeerPort() != port || m_socket.getPeerAddress() != address))
        CloseConnection();
    if (m_socket.isConnected())
        return true;
    const std::string device = zv::ipv4ToString(address);
    m_socket.create(zv::Socket::kTypeTCP);
    if (!m_socket.setKeepAlive(1))
        GetLogWriter().writeError("%s(%d)(%u): Failed to enable keep alive option on TCP socket on %s(%d). Last "
                                  "error: %d.\n",
                                  "CustomInitThreadData", __LINE__, GetStreamIndex(), device.c_str(),
                                  static_cast<int>(port), zv::getLastSocketError());
    if (!m_socket.setReuseAddress(1))
        GetLogWriter().writeError("%s(%d)(%u): Failed to enable reuse option on TCP socket on %s(%d). Last error: "
                                  "%d.\n",
                                  "CustomInitThreadData", __LINE__, GetStreamIndex(), device.c_str(),
                                  static_cast<int>(port), zv::getLastSocketError());
    const int result = m_socket.connect(port, address);
    if (result != 0) {
        // Tried again at every wait: only the first failure of a row is logged.
        if (!m_connectFailed)
            GetLogWriter().writeError("%s(%d)(%u): Failed to connect to TCP socket on %s(%d). Error code: %d(%d).\n",
                                  "CustomInitThreadData", __LINE__, GetStreamIndex(), device.c_str(),
                                  static_cast<int>(port), result, zv::getLastSocketError());
        m_socket.close();
        m_connectFailed = true;
        return false;
    }
    m_connectFailed = false;
    ++m_connectionCount;
    NegotiateOptimalSocketReadBufferSize(m_socket, GetLogWriter());
    m_descriptor = m_socket.getDescriptor();
    return true;
}

void DataStreamModuleGEV_TCP_Socket::CustomInitThreadData()
{
    m_connectFailed = false;
    EnsureConnection();
    m_lastBlockId = 0;
}

void DataStreamModuleGEV_TCP_Socket::OnListenEnded()
{
    CloseConnection();
}

void DataStreamModuleGEV_TCP_Socket::PrepareBlock(Buffer* pBuffer)
{
    pBuffer->SetNextExpectedPacketId(0);
}

void DataStreamModuleGEV_TCP_Socket::ReceiveData()
{
    StartBlock(m_pCurrent);
    while (IsRunning() && IsCaptureThreadRunning()) {
        // A connection lost or given up is made again at the next wait.
        if (m_descriptor.load() < 0 && !EnsureConnection())
            m_wakeEvent.waitFor(kCommandWaitMs);
        GVSPTCPFramer::Result result = GVSPTCPFramer::Result::kNothing;
        int error = 0;
        if (m_descriptor.load() >= 0) {
            ConnectionSource source(m_descriptor.load());
            result = m_framer.ReadNext(source, &error);
        }
        switch (result) {
        case GVSPTCPFramer::Result::kPacket:
            HandlePacket();
            break;
        case GVSPTCPFramer::Result::kError:
            GetLogWriter().writeError("%s: Reading from socket returned %d (last error: %d).\n", "ReceiveData", -1,
                                      error);
            CloseConnection();
            break;
        case GVSPTCPFramer::Result::kLostFraming:
            CloseConnection();
            break;
        case GVSPTCPFramer::Result::kNothing:
        case GVSPTCPFramer::Result::kDiscarded:
            break;
        }
        if (result != GVSPTCPFramer::Result::kPacket && m_pCurrent == nullptr)
            if (Buffer* pBuffer = TakeFromPool()) {
                m_pCurrent = pBuffer;
                StartBlock(pBuffer);
            }
        ProcessEngineCommands();
        CheckBlockTimeouts();
    }
}

void DataStreamModuleGEV_TCP_Socket::HandlePacket()
{
    const PacketView packet{m_framer.Packet(), m_framer.PacketSize()};
    GVSPPacketHeader header;
    ParseGVSPHeader(packet, header);
    if (header.status != 0) {
        GetLogWriter().writeError("%s: Status in packet 0x%x of block 0x%lx: %s.\n", "ReceiveData", header.packetId,
                                  static_cast<unsigned long>(header.blockId), statusText(header.status).c_str());
        return;
    }
    if (IsTestPacket(header))
        return;

    Buffer* pTarget = nullptr;
    if (m_pCurrent != nullptr &&
        ((m_pCurrent->GetFlags() & bsAcquiring) == 0 || m_pCurrent->Delivery().frameID == header.blockId)) {
        pTarget = m_pCurrent;
    } else {
        for (Buffer* pBuffer : m_inProgress) {
            if ((pBuffer->GetFlags() & bsAcquiring) != 0 && pBuffer->Delivery().frameID == header.blockId) {
                pTarget = pBuffer;
                break;
            }
        }
        if (pTarget == nullptr) {
            const bool mayStart = header.packetId == 0 ||
                                  (m_isLinkAggregation &&
                                   header.packetId < ReadStreamRegister(dataStreamRegisters::kResendMaximumGapSize) &&
                                   header.blockId != m_lastBlockId);
            if (mayStart) {
                pTarget = TakeFromPool();
                if (pTarget != nullptr)
                    StartBlock(pTarget);
            }
        }
        if (pTarget == nullptr) {
            if (header.blockId != m_lastBlockId) {
                GetLogWriter().writeError("%s: No buffer available to process block 0x%lx, packet 0x%x(%d bytes of "
                                          "data).\n",
                                          "ReceiveData", static_cast<unsigned long>(header.blockId), header.packetId,
                                          static_cast<int>(packet.size));
                m_lastBlockId = header.blockId;
                AddLostFrames(1);
            }
            return;
        }
        m_pCurrent = pTarget;
    }
    // In order only: a packet other than the one the block expects next is dropped, and the block stays
    // incomplete.
    if (header.packetId != pTarget->GetNextExpectedPacketId())
        return;
    if ((pTarget->GetFlags() & bsAcquiring) == 0) {
        pTarget->SetFlags(true, bsAcquiring);
        pTarget->Delivery().frameID = header.blockId;
        if (m_lastBlockId != 0 && header.blockId - 1 > m_lastBlockId)
            AddLostFrames(header.blockId - 1 - m_lastBlockId);
        m_lastBlockId = header.blockId;
    }
    pTarget->SetNextExpectedPacketId(header.packetId + 1);
    if (pTarget->ProcessPacket(packet, header))
        DeliverCompletedBlocks(header.packetFormat);
}

} // namespace zv
