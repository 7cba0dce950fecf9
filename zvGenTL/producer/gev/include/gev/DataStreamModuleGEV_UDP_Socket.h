#pragma once

#include "gev/DataStreamModuleGEV_SocketBase.h"
#include "gev/GenTLBufferGEV.h"
#include "gev/RSSManager_Socket.h"

#include "osAbstraction/NetworkInterfaceInfo.h"
#include "osAbstraction/Socket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TrafficSim;

namespace zv {

// The GigE Vision stream over UDP: reads where the device sends (host port, destination, packet size, source
// port), binds the streaming socket, joins a multicast destination, and reassembles blocks from leader, payload
// and trailer packets into the queued buffers, at most two blocks at a time (with resend more, while the oldest
// waits for requested packets and buffers remain). Only datagrams from the device's address (and, once known, its
// stream source port) are taken. Resend requests go out without waiting for the device's control channel.
//
// Threads: the capture thread "P_Li<index>" runs Listen and alone touches the socket's data, the blocks in
// progress and the buffers it holds; consumer threads queue buffers (OnBufferQueued, into the pool with its own
// lock) and post commands, whose NotifyCommand wakes the capture thread (a stop shuts the socket down). The capture
// thread takes datagrams in batches (one receive call for all that are queued, up to kReceiveBatchDatagrams, after
// a short wait for the rest of a burst) and looks at its commands, block time-outs and settings once per batch, not
// per datagram.
class DataStreamModuleGEV_UDP_Socket : public DataStreamModuleGEV_SocketBase<GenTLBufferGEV_UDP_Socket>
{
public:
    // The largest UDP payload: one datagram.
    static constexpr size_t kReceiveBufferBytes = 65507;
    // Datagrams one receive call takes at most; each has a slot of kReceiveBufferBytes.
    static constexpr size_t kReceiveBatchDatagrams = 32;
    // After a batch that did not fill, the wait for more of the burst before the next receive call (microseconds).
    static constexpr uint32_t kBurstWaitUs = 100;
    static constexpr uint32_t kReceiveWaitMs = 2;
    // The longest receive wait of the loop with resend; shorter when a response timeout is due sooner.
    static constexpr uint32_t kResendReceiveWaitMs = 50;
    static constexpr uint32_t kBindAttempts = 5;
    static constexpr int32_t kCaptureThreadPriority = 3;
    // Packet slots of a block's loss bookkeeping at most.
    static constexpr uint64_t kMaxPacketSlots = 0x1000000;

    // pLogWriter: the device's. Reads SCPSx (UpdatePacketSize), so that a device without it throws ETLIOError.
    DataStreamModuleGEV_UDP_Socket(zv::GigEVision::GigEVisionClient& client, const ILogMsgWriter* pLogWriter,
                                   uint32_t streamIndex, uint32_t gvcpCapability, uint32_t linkSpeedMbits);
    ~DataStreamModuleGEV_UDP_Socket() override;

    void NotifyCommand(uint32_t code) override;
    int32_t GetCaptureThreadPriority() const override { return kCaptureThreadPriority; }
    std::string GetDriverTechnology() const override { return "Socket API (UDP)"; }
    // STREAM_INFO_SCPS: UINT64, bits 0-15 of SCPSx read from the device on each query. STREAM_INFO_RESEND_PARAMS:
    // BUFFER, the 40 bytes of ResendStatistics (nothing copied into a smaller buffer).
    // STREAM_INFO_SUPPORTS_RESEND_PARAMS: true.
    int32_t GetInfoDataType(int32_t cmd) const override;
    void GetInfo(int32_t cmd, void* pBuffer, size_t* piSize) override;
    // A write touching zvResendUserControlledEnable recomputes the maximum gap, in OnWriteCompleted.
    void OnWrite(uint64_t address, size_t size) override;
    void OnWriteCompleted() override;
    // Unless the user controls it: the multi-core ports chosen and written to the device, and the maximum gap from
    // their switch interval (128, 256 or 512), or the default gap without them.
    void UpdateAutomaticResendParameters();
    static constexpr uint32_t GetDefaultMaximumGapSize() { return 20; }

    // Counters of the resend loop, in the order of STREAM_INFO_RESEND_PARAMS; written by the capture thread only.
    struct ResendStatistics
    {
        std::atomic<uint64_t> resendRequestsSent{0};
        std::atomic<uint64_t> packetsMissed{0};
        std::atomic<uint64_t> packetsRecovered{0};
        std::atomic<uint64_t> duplicatePackets{0};
        std::atomic<uint64_t> latePackets{0};
    };
    const ResendStatistics& GetResendStatistics() const { return m_resendStatistics; }
    // Clears the host port in SCPx, which closes the stream channel.
    bool Close() override;

    // packetSize and payloadPerPacket (packet size - 28) from SCPSx.
    void UpdatePacketSize();
    // The interface's dummy-packet sender, borrowed; set before the capture thread starts.
    void SetTrafficSim(TrafficSim* pTrafficSim) { m_pTrafficSim = pTrafficSim; }
    bool IsLinkAggregation() const { return m_isLinkAggregation; }
    uint16_t GetHostPort() const { return m_hostPort.load(); }
    uint32_t GetPayloadPerPacket() const { return m_payloadPerPacket.load(); }
    uint32_t GetDestinationAddress() const { return m_destinationAddress.load(); }
    bool IsMulticastJoined() const { return m_multicastJoined.load(); }

    // Multi-core acquisition: when the device offers it and the adapter's RSS data can be read, the RSS manager
    // and the multi-core features with their limits; otherwise a log line and the features stay not implemented.
    // pAdapter: the adapter that carries localAddress; null when none does.
    void SetUpMultiCoreAcquisition(bool deviceOffersIt, uint32_t deviceMaxPorts, const NetworkInterfaceInfo* pAdapter,
                                   const std::string& localAddress);
    const std::shared_ptr<RSSManager_Socket>& GetRSSManager() const { return m_pRSSManager; }
    // The device source ports chosen at the last computation, in the order of their cores; empty without them.
    std::vector<uint16_t> GetMultiCorePorts() const;
    bool IsSymmetricRSS() const { return m_symmetricRSS; }

    // Slots of a buffer's loss bookkeeping: 1.25 times the packets that fill it at packetSize - 64 payload bytes,
    // plus 2; 2 when that payload is 0; at most kMaxPacketSlots.
    static uint64_t EstimatePacketSlotCount(uint32_t packetSize, uint64_t bufferSize);

protected:
    void CustomInitThreadData() override;
    void RefreshStreamData() override;
    // With or without resend, as the stream's resend switch says.
    void ReceiveData() override;
    void PrepareBlock(Buffer* pBuffer) override;
    void OnAcquisitionEnded() override;
    void OnListenEnded() override;
    // Remembers the block's ID among the last delivered.
    void OnDelivering(const Buffer* pBuffer) override;
    // With resend, a block that still misses packets and is not lost stays while the pool has buffers.
    bool IsKeptBeyondTheLimit(const Buffer& oldest) const override;

private:
    void ReceiveDataWithoutResend();
    void ReceiveDataWithResend();
    // One datagram of the resend loop.
    void HandleDatagramWithResend(const uint8_t* pData, size_t size);
    // The resend settings, read once per acquisition start and per datagram batch.
    struct ResendSettings
    {
        uint32_t maximumGap = 20;
        uint32_t threshold = 16;
        uint32_t requestMax = 4;
        uint32_t responseTimeoutMs = 10;
        uint32_t resendsPerTimeout = 5;
        bool batching = false;
    };
    ResendSettings ReadResendSettings();
    // The resend features implemented with their defaults.
    void InitResendFeatures();
    void GetResendInfo(int32_t cmd, void* pBuffer, size_t* piSize);
    // One source port per wanted core, the port table written to the device; whether any port was chosen.
    bool CalculateMultiCorePorts();
    bool IsDeviceSourcePort(uint16_t port) const;
    uint32_t RequestResends(Buffer* pBuffer, uint32_t first, uint32_t last, uint32_t maxRequests, bool extended);
    // One PACKETRESEND, counted; not acknowledged.
    void SendResendRequest(uint64_t blockId, uint32_t first, uint32_t last, bool extended);
    void ServeResponseTimeouts();
    void RequestMissingOfFollowedBlocks(const Buffer* pNewest);
    void AddMissing(uint64_t count) { m_resendStatistics.packetsMissed.fetch_add(count, std::memory_order_relaxed); }
    // The datagrams queued at the socket into the batch slots, waiting at most waitMs for the first: their count, 0
    // when none came, -1 with errno in *pError on a receive error. Without a socket it waits on the wake event.
    int ReceiveBatch(int* pError, uint32_t waitMs);
    // Datagram index of the last batch when the device sent it (its address, and its stream source port once known),
    // else null; its size in *pSize. deviceAddress: the device's current IP, host order.
    const uint8_t* DeviceDatagramOf(size_t index, uint32_t deviceAddress, size_t* pSize) const;
    // When the last batch had count datagrams and did not fill: a wait of kBurstWaitUs, so that the rest of the burst
    // is taken by one call, not one wake-up per datagram.
    void WaitForTheRestOfABurst(int count) const;
    using DatagramHandler = void (DataStreamModuleGEV_UDP_Socket::*)(const uint8_t* pData, size_t size);
    // One turn of a receive loop: the wait for the rest of the last batch's burst (lastCount datagrams), then a batch
    // of at most waitMs whose datagrams from the device go to handle. Their count; the batch's, as ReceiveBatch
    // returns it, in *pCount.
    size_t ReceiveAndHandleBatch(int lastCount, uint32_t waitMs, DatagramHandler handle, int* pCount, int* pError);
    // The resend maximum gap that lets a packet after a lost leader start a block, from the register.
    uint32_t ReadMaximumGap();
    // The wait of the loop with resend: until the next response timeout is due, at most kResendReceiveWaitMs.
    uint32_t GetResendReceiveWaitMs() const;
    // Without resend, at a block's trailer: the blocks begun before it are over, since the device sends its blocks
    // in order, and so is this one when its leader never came. They are delivered, incomplete when they miss
    // packets.
    void EndBlocksAtTrailer(Buffer* pTrailered);
    // Whether blockId comes after the last block started (16-bit IDs wrap).
    bool IsNewerThanLastBlock(uint64_t blockId, bool extended) const;
    void HandleDatagram(const uint8_t* pData, size_t size);
    // Without resend, a leader that finds no buffer ends the blocks in progress: the device sends blocks in order,
    // so what they still miss is lost, and with every buffer in progress they would wait for ever. They are delivered
    // incomplete.
    void GiveUpBlocksInProgress();
    // The block a packet of blockId goes to: the current or an in-progress block carrying it, else the oldest
    // buffer in progress without a block yet; null when none.
    Buffer* FindBlock(uint64_t blockId) const;
    // Without a current buffer: the oldest buffer in progress without a block becomes current, else the next of the
    // pool is started.
    void TakeNextBufferWhileIdle();
    // Whether one of the last few blocks delivered had this ID.
    bool WasDeliveredRecently(uint64_t blockId) const;
    void BindStreamingSocket();
    void JoinMulticastGroupIfRequired();
    void LeaveAJoinedMulticastGroup();
    void DetachFromTrafficSim();

    TrafficSim* m_pTrafficSim = nullptr;
    zv::Socket m_socket;
    // The descriptor of m_socket while bound, for the shutdown from a posting thread; -1 otherwise.
    std::atomic<int> m_receiveDescriptor{-1};
    std::atomic<bool> m_multicastJoined{false};
    // Written by the capture thread, read by a thread that recomputes the multi-core ports.
    std::atomic<uint16_t> m_sourcePort{0};
    std::atomic<uint32_t> m_destinationAddress{0};
    std::atomic<uint16_t> m_hostPort{0};
    std::atomic<uint32_t> m_payloadPerPacket{0};
    uint32_t m_packetSize = 0;
    uint32_t m_networkInterfaceIndex = 0;
    // The IDs of the last blocks delivered in this acquisition, 0 for none; the capture thread's.
    std::array<uint64_t, 4> m_recentlyDelivered{};
    size_t m_nextRecentSlot = 0;
    // The slots of a batch, kReceiveBatchDatagrams of kReceiveSlotBytes, left uninitialised: only what the kernel
    // writes is touched. With their vectors, message headers and sources; the capture thread's.
    static constexpr size_t kReceiveSlotBytes = 65536;
    // Settings registers are read again after this many datagrams, so that a change made while acquiring counts.
    static constexpr uint32_t kSettingsRefreshDatagrams = 1024;
    std::unique_ptr<uint8_t[]> m_pBatchMemory;
    std::array<iovec, kReceiveBatchDatagrams> m_batchVectors{};
    std::array<mmsghdr, kReceiveBatchDatagrams> m_batchMessages{};
    std::array<sockaddr_in, kReceiveBatchDatagrams> m_batchSources{};
    // The receive time-out set on the socket, in ms; 0 while none is.
    uint32_t m_socketWaitMs = 0;
    // The maximum gap of the loop without resend, read at its start and with its settings.
    uint32_t m_maximumGap = 20;
    const bool m_isLinkAggregation;
    std::shared_ptr<RSSManager_Socket> m_pRSSManager;
    bool m_symmetricRSS = false;
    // Guards m_multiCorePorts: computed at the start and on a register write of another thread.
    mutable std::mutex m_multiCorePortsLock;
    std::vector<uint16_t> m_multiCorePorts;
    // The capture thread's copy from the start of the acquisition, for the sender check of every datagram.
    std::vector<uint16_t> m_acceptedSourcePorts;
    ResendStatistics m_resendStatistics;
    ResendSettings m_resendSettings;
    // The capture thread runs the loop with resend.
    bool m_isResending = false;
    // Set by OnWrite, taken by OnWriteCompleted.
    std::atomic<bool> m_isResendParameterUpdateDue{false};
};

} // namespace zv
