#pragma once

#include "gev/DataStreamModuleGEV_SocketBase.h"
#include "gev/GenTLBufferGEV.h"
#include "gev/gvspTCPFraming.h"

#include "osAbstraction/Socket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// The GigE Vision stream over TCP: connects to the device's stream server (the port in the register at the
// channel's extended bootstrap address + 0x50) at acquisition start and keeps the connection across stops while it
// still points there. The packets come in order behind a 4-byte length; a block takes only the packet it expects
// next, a block that misses one stays incomplete. No resend, multicast or multi-core. When the framing is lost
// (a length that cannot be a packet, a packet that stops halfway) the connection is closed and made again at the
// next wait, so that no packet byte is ever read as a length.
//
// Threads: as the UDP stream. The capture thread "P_Li<index>" alone touches the connection, the blocks in
// progress and the buffers it holds; consumer threads queue buffers and post commands.
class DataStreamModuleGEV_TCP_Socket : public DataStreamModuleGEV_SocketBase<GenTLBufferGEV_Socket>
{
public:
    static constexpr int32_t kCaptureThreadPriority = 3;
    // The stream server's port register behind the channel's extended bootstrap address.
    static constexpr uint32_t kTCPSourcePortOffset = 0x50;

    // pLogWriter: the device's. Reads SCEBAx, the stream server's port and SCPSx (RefreshStreamData), so that a
    // device without them throws ETLIOError.
    DataStreamModuleGEV_TCP_Socket(zv::GigEVision::GigEVisionClient& client, const ILogMsgWriter* pLogWriter,
                                   uint32_t streamIndex, uint32_t gvcpCapability, uint32_t linkSpeedMbits);
    ~DataStreamModuleGEV_TCP_Socket() override;

    void NotifyCommand(uint32_t code) override;
    int32_t GetCaptureThreadPriority() const override { return kCaptureThreadPriority; }
    std::string GetDriverTechnology() const override { return "Socket API (TCP)"; }

    uint16_t GetTCPSourcePort() const { return m_tcpSourcePort.load(); }
    bool IsLinkAggregation() const { return m_isLinkAggregation; }
    // How often a connection to the stream server was made.
    uint64_t GetConnectionCount() const { return m_connectionCount.load(); }
    // The waits inside a packet; set before the acquisition starts (the tests shorten them).
    void SetPacketWaitMs(uint32_t packetWaitMs, uint32_t dumpWaitMs) { m_framer.SetPacketWaitMs(packetWaitMs, dumpWaitMs); }

protected:
    void CustomInitThreadData() override;
    void RefreshStreamData() override;
    void ReceiveData() override;
    void PrepareBlock(Buffer* pBuffer) override;
    void OnListenEnded() override;

private:
    class ConnectionSource;

    void HandlePacket();
    // Connects when there is no connection to the stream server; false when there is none afterwards.
    bool EnsureConnection();
    void CloseConnection();

    zv::Socket m_socket;
    // The descriptor of m_socket while connected, for the shutdown from a posting thread; -1 otherwise.
    std::atomic<int> m_descriptor{-1};
    std::atomic<uint16_t> m_tcpSourcePort{0};
    std::atomic<uint64_t> m_connectionCount{0};
    // Whether the last connect failed: the next failures are not logged again.
    bool m_connectFailed = false;
    gvsp::GVSPTCPFramer m_framer;
    const bool m_isLinkAggregation;
};

} // namespace zv
