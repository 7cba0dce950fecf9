#pragma once

#include "gentlcommon/Observable.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gentlcommon/gvcpPackets.h"

#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CThread.h"
#include "osAbstraction/Socket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ILogMsgWriter;

namespace zv::GigEVision {

// One discovery target; address in host order.
struct UnicastDestination
{
    uint32_t address;
    uint16_t port;

    auto operator<=>(const UnicastDestination&) const = default;
};

// One command of the broadcast engine, sent from its own socket.
struct BroadcastRequest
{
    // The local IPv4 address to send from; empty for any.
    std::string adapterAddress;
    uint8_t flags = 0;
    const void* pPayload = nullptr;
    uint32_t payloadLength = 0;
    // Host order; 0xFFFFFFFF is the limited broadcast.
    uint32_t destination = 0;
};

// One accepted acknowledge, exactly the expected size, bytes as received (big endian), with its sender.
struct BroadcastResponse
{
    std::vector<uint8_t> bytes;
    uint32_t senderAddress = 0;
};

// Why a transaction gave no usable acknowledge.
enum class TransactionFailure
{
    None,
    NotConnected,
    // No acknowledge came within the wait of any attempt.
    NoAnswer,
    SocketError,
    UnexpectedAnswer,
    // An acknowledge with status 0 held fewer bytes than asked for.
    ShortAcknowledge,
    // PENDING_ACK answers kept the transaction waiting longer than the client's cap.
    PendingTooLong
};

// What the calling thread's last register or memory transaction on any client ended with.
struct TransactionOutcome
{
    TransactionFailure failure = TransactionFailure::None;
    uint16_t command = 0;
    // The time PENDING_ACK answers kept it waiting, in all.
    uint32_t pendingTime_ms = 0;
};

// The GVCP control-channel client: register and memory access and action commands on its control socket, packet
// resend on a socket of its own, discovery, ForceIP and broadcast commands on sockets of their own, and the message
// channel that hands the device's events to the observers. Every unicast transaction runs under the client's lock,
// so transactions of one client are strictly one after another; any thread may call. Discovery and broadcast
// exchanges of one client may overlap: they hold the lock only while they send. Packet resend requests take
// only the resend socket's lock, so that a stream's receive thread never waits for a transaction. Register values
// and memory contents pass in network byte order. Transactions report network trouble through their result; only
// invalid arguments throw (EGigEVision).
class GigEVisionClient : public Observable<std::pair<signed char*, unsigned long>>
{
public:
    using Message = std::pair<signed char*, unsigned long>;
    // Where a broadcast command is really sent for the address it is meant for (host order); by default that address
    // at port 3956.
    using BroadcastDestinationHook = std::function<std::pair<uint32_t, uint16_t>(uint32_t intendedAddress)>;
    // Whether another host on the adapter's network answers for the address (dotted texts); by default an ARP probe.
    using AddressInUseProbe = std::function<bool(const std::string& adapterAddress, const std::string& address)>;

    // pLogWriter is borrowed and must outlive the client; null drops every message.
    explicit GigEVisionClient(const ILogMsgWriter* pLogWriter);
    // Stops the message-channel listener first.
    ~GigEVisionClient() override;
    GigEVisionClient(const GigEVisionClient&) = delete;
    GigEVisionClient& operator=(const GigEVisionClient&) = delete;

    bool IsConnected();
    // Binds the control socket to the adapter address (empty: any) and connects it to the device's port; 0 or the
    // system's error. 0 at once when already connected.
    int Connect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port);
    int Disconnect();
    // A new control socket, bound and connected as Connect does; used after the device changed its address.
    int Reconnect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port);

    // Zeroes the first packetLength bytes of pBuffer and writes the command header. packetLength above 548 throws
    // EGigEPacketTooLarge; below 8 logs and gives false.
    static bool PrepareGVCPHeader(uint16_t command, const ILogMsgWriter* pLogWriter, uint8_t flags, uint16_t requestID,
                                  uint8_t* pBuffer, uint32_t packetLength);

    // The request id of the next command (never 0), and setting it (0 counts as 1).
    uint16_t GetRequestID();
    void SetRequestID(uint16_t requestID);

    // Discovery of known addresses: true when at least one answered within waitTime_ms; results receive the
    // answers (cleared first; untouched for an empty set). Returns as soon as every destination answered.
    bool Discover(const std::string& adapterAddress, uint32_t waitTime_ms,
                  const std::set<UnicastDestination>& destinations, std::vector<GVCPDiscoveryACKData>& results);
    // Discovery by broadcast to the adapter's subnet (and with extended also to the limited broadcast, and asking
    // for broadcast answers), collecting for the whole wait; appends each device found once (by MAC address). An
    // empty address or mask throws EGigEInvalidInputData.
    void BroadcastDiscovery(std::vector<GVCPDiscoveryAck>& devices, uint32_t waitTime_ms,
                            const std::string& adapterAddress, const std::string& adapterNetmask, bool extended);
    // Gives the device with this MAC address a static IP configuration (addresses in network byte order) by a
    // FORCEIP broadcast. True when an acknowledge came with status 0; *pHeader receives the first acknowledge
    // (all zero when none came).
    bool ForceIP(uint16_t macHigh, uint32_t macLow, uint32_t ipAddress, uint32_t subnetMask, uint32_t defaultGateway,
                 const std::string& adapterAddress, uint32_t waitTime_ms, GVCPAckHeader* pHeader);
    // The same with dotted addresses (an invalid text counts as 0.0.0.0) and a MAC address of 12 hexadecimal digits.
    bool ForceIP(uint16_t macHigh, uint32_t macLow, const std::string& ipAddress, const std::string& subnetMask,
                 const std::string& defaultGateway, const std::string& adapterAddress, uint32_t waitTime_ms,
                 GVCPAckHeader* pHeader);
    bool ForceIP(const std::string& macAddress, const std::string& ipAddress, const std::string& subnetMask,
                 const std::string& defaultGateway, const std::string& adapterAddress, uint32_t waitTime_ms,
                 GVCPAckHeader* pHeader);
    bool ForceIP(uint16_t macHigh, uint32_t macLow, const std::string& ipAddress, const std::string& subnetMask,
                 const std::string& defaultGateway, uint32_t waitTime_ms, GVCPAckHeader* pHeader);
    bool ForceIP(const std::string& macAddress, const std::string& ipAddress, const std::string& subnetMask,
                 const std::string& defaultGateway, uint32_t waitTime_ms, GVCPAckHeader* pHeader);
    // Exactly 12 hexadecimal digits, no separators; anything else throws EGigEInvalidInputData.
    static void ParseMACAddress(const std::string& macAddress, uint16_t& high, uint32_t& low);

    // Sends each request from a socket of its own and collects, for up to waitTime_ms, the acknowledges of
    // exactly expectedSize bytes that answer them, until expectedResponses came (0: for the whole wait). True when
    // the expected number came. Holds the client's lock throughout.
    bool Broadcast(const std::vector<const BroadcastRequest*>& requests, std::vector<BroadcastResponse>& responses,
                   uint32_t expectedSize, uint16_t command, uint32_t waitTime_ms, int32_t expectedResponses);

    // Register and memory access on the control socket. pResult (may be null) receives the last socket result
    // (bytes received, 0 after a time-out, or the system's error); requestIDMode -1 takes requestIDMode_. True when
    // the device answered with the matching acknowledge; its status is in the header. An acknowledge with status 0
    // that holds fewer bytes than asked for fails. False with *pResult 0 while not connected.
    bool ReadRegisters(void* pValues, uint32_t valuesSize, const std::vector<uint32_t>& addresses,
                       GVCPAckHeader* pHeader, uint32_t* pResult, int32_t requestIDMode = -1);
    bool ReadRegister(void* pValue, uint32_t valueSize, uint32_t address, GVCPAckHeader* pHeader, uint32_t* pResult,
                      int32_t requestIDMode = -1);
    // pPairs: address and value pairs in network byte order.
    bool WriteRegisters(const void* pPairs, uint32_t pairsSize, GVCPWriteAck* pAck, uint32_t* pResult,
                        int32_t requestIDMode = -1);
    // address in host order, value in network byte order.
    bool WriteRegister(uint32_t address, uint32_t value, GVCPWriteAck* pAck, uint32_t* pResult,
                       int32_t requestIDMode = -1);
    // byteCount of at most 536; address and byteCount multiples of 4 (else EGigETooMuchData,
    // EGigEIncorrectAlignment).
    bool ReadMemory(uint32_t address, uint32_t byteCount, void* pDestination, GVCPAckHeader* pHeader, uint32_t* pResult,
                    int32_t requestIDMode = -1);
    bool WriteMemory(uint32_t address, const void* pSource, uint32_t byteCount, GVCPWriteAck* pAck, uint32_t* pResult,
                     int32_t requestIDMode = -1);
    // The outcome of the calling thread's last register or memory transaction (on any client).
    static TransactionOutcome GetLastTransactionOutcome();
    // Asks the device once, without waiting, to send the packets again; flag 0x10 sends the 64-bit block id form.
    // Sent from the resend socket (bound to the control socket's local address, pointed at the device) with request
    // ids of its own, never waiting for the transaction lock; no acknowledge is asked for. firstPacketID above
    // lastPacketID throws EGigEInvalidInputData.
    bool RequestPacketResend(uint16_t streamChannel, uint64_t blockID, uint32_t firstPacketID, uint32_t lastPacketID,
                             uint8_t flags);
    // The lock of every transaction (re-entrant): held around a series that no other transaction may split.
    CCriticalSection& GetTransactionLock() { return lock_; }
    // An ACTION command to one device, connecting the control socket for this command when it is not connected.
    bool ActionCommand(const std::string& deviceAddress, uint16_t devicePort, uint32_t deviceKey, uint32_t groupKey,
                       uint32_t groupMask, bool scheduled, uint64_t actionTime, bool acknowledge,
                       GVCPAckHeader* pHeader);
    // An ACTION command to the adapter's subnet (host-order address and mask); returns the acknowledges received,
    // *pSuccessCount those with status 0.
    uint32_t BroadcastActionCommand(uint32_t adapterAddress, uint32_t adapterNetmask, uint32_t deviceKey,
                                    uint32_t groupKey, uint32_t groupMask, uint32_t* pSuccessCount, bool scheduled,
                                    uint64_t actionTime, bool acknowledge, int32_t expectedAcknowledges,
                                    uint32_t waitTime_ms);

    // Binds the message-channel socket (addresses in host order; port 0: any) and starts the listener "MCL", which
    // notifies the observers of the device's events on its thread and acknowledges them. Only datagrams from the
    // device's address are taken. Returns the port in use, localPort unchanged without an address, 0 when binding
    // failed.
    uint16_t ConfigureMessageChannel(uint16_t localPort, uint32_t localAddress, uint32_t deviceAddress,
                                     const std::string& callerText, bool eventSupported, bool eventDataSupported);
    // Stops the listener, then closes the socket: the close result, -1 when none was open.
    int CloseMessageChannel();

    void SetBroadcastDestinationHook(BroadcastDestinationHook hook);
    void SetAddressInUseProbe(AddressInUseProbe probe);

    // The cap on the time PENDING_ACK answers may keep one transaction waiting, in all: a device that keeps asking
    // for more time would otherwise hold the client, and the heartbeat and every transaction behind it, for ever.
    static constexpr uint32_t kMaxPendingTime_ms = 10000;

    // Settings the owner changes between calls.
    std::atomic<uint32_t> ackTimeout_ms_{200};
    std::atomic<uint32_t> maxPendingTime_ms_{kMaxPendingTime_ms};
    // Further attempts after the first; 0xFFFFFFFF sends nothing.
    std::atomic<uint32_t> retryCount_{3};
    // Request-id parity of the register and memory operations: 1 odd ids only, 0 even ids only, else any.
    std::atomic<int32_t> requestIDMode_{-1};
    // The device's message-channel source port to open a path through host firewalls with dummy datagrams; 0 off.
    std::atomic<uint16_t> messageChannelSourcePort_{0};

private:
    struct DiscoveryAction;
    struct BroadcastSocket;

    int DoBindAndConnect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port);
    bool SendChecked(uint16_t command, uint32_t* pResult, uint32_t packetLength, bool waitForAcknowledge);
    // lock_ held: a new resend socket bound to the adapter address and pointed at the device.
    void ConnectResendSocket(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port);
    static void SetLastTransactionFailure(TransactionFailure failure, uint16_t command);
    void AdvanceRequestID();
    void ApplyRequestIDMode(int32_t requestIDMode);
    void FetchBroadcastResponses(int32_t& remaining, const std::vector<const BroadcastRequest*>& requests,
                                 std::vector<BroadcastResponse>& responses, uint32_t expectedSize, uint16_t command,
                                 std::vector<BroadcastSocket>& sockets);
    void CheckMemoryAccess(uint32_t address, uint32_t byteCount) const;
    bool WriteTransaction(uint16_t command, uint32_t packetLength, GVCPWriteAck* pAck, uint32_t* pResult);

    static void* MessageChannelListenerEntry(void* pClient);
    void MessageChannelListenerThread();
    void HandleMessage(size_t size, const sockaddr_in& source);
    void SendDummyData(int line);

    const ILogMsgWriter* pLogWriter_;
    // Serialises every transaction and guards the control socket, the buffers and the request id. Discovery and
    // broadcast exchanges, which use sockets of their own, hold it only while they send: their waits overlap.
    CCriticalSection lock_;
    uint8_t ackBuffer_[kGVCPMaxPacketSize_bytes] = {};
    uint8_t commandBuffer_[kGVCPMaxPacketSize_bytes] = {};
    uint16_t requestID_ = 1;
    // The last acknowledge's header, and the bytes it held in ackBuffer_.
    GVCPAckHeader ackHeader_;
    size_t ackSize_ = 0;
    Socket socket_;
    // Guards the resend socket, its buffer and its request id; taken after lock_ where both are held.
    std::mutex resendLock_;
    Socket resendSocket_;
    uint8_t resendBuffer_[kGVCPMaxPacketSize_bytes] = {};
    uint16_t resendRequestID_ = 1;
    // Guards the two hooks.
    CCriticalSection hookLock_;
    BroadcastDestinationHook broadcastDestinationHook_;
    AddressInUseProbe addressInUseProbe_;

    // Message channel: set up and torn down by the owner while the listener does not run; used by the listener
    // alone while it runs.
    CThread listenerThread_;
    Socket messageSocket_;
    uint32_t messageChannelDeviceAddress_ = 0;
    uint8_t messageBuffer_[kGVCPMaxPacketSize_bytes] = {};
    uint8_t messageAckBuffer_[kGVCPHeaderSize_bytes] = {};
    bool dummyDataSent_ = false;
    bool eventCmdSupported_ = false;
    bool eventDataCmdSupported_ = false;
};

} // namespace zv::GigEVision
