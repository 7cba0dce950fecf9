#include "gentlcommon/GigEVisionClient.h"

#include "gentlcommon/genICamStringHelpers.h"
#include "gentlcommon/gvcpPackets.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/networkInterfaces.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace zv::GigEVision {

namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001;
constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;
constexpr uint8_t kFlagBroadcastAnswer = 0x10;
constexpr int kDiscoveryPollInterval_ms = 50;
constexpr size_t kForceIPPayload_bytes = 56;
constexpr size_t kMACAddressDigits = 12;

uint32_t hostAddressOf(const std::string& text)
{
    return networkToHostLong(stringToIPv4(text));
}

// Milliseconds left of waitTime_ms on the watch, 0 when it has run out.
int remainingMs(const CStopWatch& watch, uint32_t waitTime_ms)
{
    const double left = waitTime_ms - watch.elapsed() * 1000.0;
    return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

} // namespace

struct GigEVisionClient::DiscoveryAction
{
    Socket socket{Socket::kTypeUDP};
    UnicastDestination destination{};
    uint16_t requestID = 0;
};

struct GigEVisionClient::BroadcastSocket
{
    Socket socket;
    uint16_t requestID;
    // The request the socket sent.
    size_t requestIndex;
};

bool GigEVisionClient::Discover(const std::string& adapterAddress, uint32_t waitTime_ms,
                                const std::set<UnicastDestination>& destinations,
                                std::vector<GVCPDiscoveryACKData>& results)
{
    if (destinations.empty())
        return false;
    results.clear();
    std::vector<std::unique_ptr<DiscoveryAction>> actions;
    for (const UnicastDestination& destination : destinations) {
        auto pAction = std::make_unique<DiscoveryAction>();
        pAction->destination = destination;
        const std::string bindAddress = destination.address == kLoopbackAddress ? "127.0.0.1" : adapterAddress;
        const int result = pAction->socket.bind(0, bindAddress);
        if (result != 0) {
            pLogWriter_->writeError("%s(%d): Socket bind error %d(%s) on IPv4 address %s.\n", "Discover", __LINE__,
                                    result, std::strerror(result), bindAddress.c_str());
            return false;
        }
        std::scoped_lock lock(lock_);
        int sent = 0;
        if (!PrepareGVCPHeader(kGVCPDiscovery, pLogWriter_, kGVCPFlagAcknowledge, requestID_, commandBuffer_,
                               kGVCPHeaderSize_bytes) ||
            !pAction->socket.sendTo(destination.address, destination.port, commandBuffer_,
                                    static_cast<int>(kGVCPHeaderSize_bytes), &sent))
            return false;
        pAction->requestID = requestID_;
        AdvanceRequestID();
        actions.push_back(std::move(pAction));
    }

    const char* commandName = GVCPCommandToString(kGVCPDiscovery);
    // The wait holds no lock: other exchanges of the client (a broadcast of the same discovery) run meanwhile.
    uint8_t answerBuffer[kGVCPMaxPacketSize_bytes];
    const CStopWatch watch;
    while (results.size() < destinations.size() && !actions.empty()) {
        const int remaining = remainingMs(watch, waitTime_ms);
        if (remaining == 0)
            break;
        std::vector<pollfd> descriptors;
        for (const auto& pAction : actions)
            descriptors.push_back(pollfd{pAction->socket.getDescriptor(), POLLIN, 0});
        ::poll(descriptors.data(), descriptors.size(), std::min(remaining, kDiscoveryPollInterval_ms));
        for (auto it = actions.begin(); it != actions.end();) {
            DiscoveryAction& action = **it;
            sockaddr_in sender{};
            socklen_t senderSize = sizeof(sender);
            const ssize_t received = ::recvfrom(action.socket.getDescriptor(), answerBuffer, sizeof(answerBuffer),
                                                MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderSize);
            if (received < 0) {
                const int error = getLastSocketError();
                if (error != EAGAIN && error != EWOULDBLOCK)
                    pLogWriter_->writeError("%s(%s): ERROR: %d while waiting for data (current request id: 0x%04x).\n",
                                            "Discover", commandName, error, action.requestID);
                ++it;
                continue;
            }
            // Only the destination itself answers a unicast discovery.
            if (networkToHostLong(sender.sin_addr.s_addr) != action.destination.address) {
                ++it;
                continue;
            }
            const DiscoveryAnswer answer =
                checkDiscoveryAnswer(answerBuffer, static_cast<size_t>(received), action.requestID);
            if (answer == DiscoveryAnswer::TooShort)
                pLogWriter_->writeError("%s(%s, %d): ERROR: Expected at least %zu.\n", "Discover", commandName,
                                        static_cast<int>(received), kDiscoveryAck_bytes);
            else if (answer == DiscoveryAnswer::Unexpected)
                pLogWriter_->writeError("%s(%s, %d): ERROR: Unexpected response: 0x%04x while 0x%04x was expected.\n",
                                        "Discover", commandName, static_cast<int>(received),
                                        readAckHeader(answerBuffer).answer, kGVCPDiscovery + 1);
            if (answer != DiscoveryAnswer::Accepted) {
                ++it;
                continue;
            }
            results.push_back(GVCPDiscoveryACKData{readDiscoveryAck(answerBuffer), action.destination.port});
            it = actions.erase(it);
        }
    }
    return !results.empty();
}

void GigEVisionClient::BroadcastDiscovery(std::vector<GVCPDiscoveryAck>& devices, uint32_t waitTime_ms,
                                          const std::string& adapterAddress, const std::string& adapterNetmask,
                                          bool extended)
{
    if (adapterAddress.empty() || adapterNetmask.empty())
        throw EGigEInvalidInputData("Either the IP or netmask needed for this call is empty");
    const uint32_t subnetBroadcast = hostAddressOf(adapterAddress) | ~hostAddressOf(adapterNetmask);
    BroadcastRequest requests[4];
    const uint8_t flags[4] = {kGVCPFlagAcknowledge, kGVCPFlagAcknowledge, kGVCPFlagAcknowledge | kFlagBroadcastAnswer,
                              kGVCPFlagAcknowledge | kFlagBroadcastAnswer};
    const uint32_t destinations[4] = {subnetBroadcast, kLimitedBroadcast, subnetBroadcast, kLimitedBroadcast};
    std::vector<const BroadcastRequest*> requestList;
    for (size_t i = 0; i < (extended ? 4u : 1u); ++i) {
        requests[i].adapterAddress = adapterAddress;
        requests[i].flags = flags[i];
        requests[i].destination = destinations[i];
        requestList.push_back(&requests[i]);
    }
    std::vector<BroadcastResponse> responses;
    Broadcast(requestList, responses, kDiscoveryAck_bytes, kGVCPDiscovery, waitTime_ms, 0);
    for (const BroadcastResponse& response : responses) {
        const GVCPDiscoveryAck ack = readDiscoveryAck(response.bytes.data());
        const bool known = std::any_of(devices.begin(), devices.end(), [&](const GVCPDiscoveryAck& device) {
            return device.macAddressHigh == ack.macAddressHigh && device.macAddressLow == ack.macAddressLow;
        });
        if (!known)
            devices.push_back(ack);
    }
}

void GigEVisionClient::ParseMACAddress(const std::string& macAddress, uint16_t& high, uint32_t& low)
{
    const bool wellFormed = macAddress.size() == kMACAddressDigits &&
                            macAddress.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!wellFormed)
        throw EGigEInvalidInputData(macAddress + " is not valid MAC address");
    uint32_t highValue = 0;
    uint32_t lowValue = 0;
    if (StringToUInt32(macAddress.substr(0, 4), &highValue, true) != 0 ||
        StringToUInt32(macAddress.substr(4), &lowValue, true) != 0)
        throw EGigEInvalidInputData(macAddress + " is not valid MAC address or could not be converted correctly");
    high = static_cast<uint16_t>(highValue);
    low = lowValue;
}

bool GigEVisionClient::ForceIP(uint16_t macHigh, uint32_t macLow, uint32_t ipAddress, uint32_t subnetMask,
                               uint32_t defaultGateway, const std::string& adapterAddress, uint32_t waitTime_ms,
                               GVCPAckHeader* pHeader)
{
    uint8_t payload[kForceIPPayload_bytes] = {};
    putUInt16(payload + 2, macHigh);
    putUInt32(payload + 4, macLow);
    // Already in network byte order.
    std::memcpy(payload + 20, &ipAddress, 4);
    std::memcpy(payload + 36, &subnetMask, 4);
    std::memcpy(payload + 52, &defaultGateway, 4);
    BroadcastRequest request;
    request.adapterAddress = adapterAddress;
    request.flags = kGVCPFlagAcknowledge | kFlagBroadcastAnswer;
    request.pPayload = payload;
    request.payloadLength = sizeof(payload);
    request.destination = kLimitedBroadcast;
    std::vector<BroadcastResponse> responses;
    Broadcast({&request}, responses, kGVCPHeaderSize_bytes, kGVCPForceIP, waitTime_ms, 1);
    GVCPAckHeader header;
    if (responses.size() > 1)
        pLogWriter_->writeWarning("%s: Received too many responses(%d). There might be multiple devices with the same "
                                  "MAC address in this network,.\n",
                                  "ForceIP", static_cast<int>(responses.size()));
    if (!responses.empty())
        header = readAckHeader(responses.front().bytes.data());
    if (pHeader != nullptr)
        *pHeader = header;
    return !responses.empty() && header.status == kGEVStatusSuccess;
}

bool GigEVisionClient::ForceIP(uint16_t macHigh, uint32_t macLow, const std::string& ipAddress,
                               const std::string& subnetMask, const std::string& defaultGateway,
                               const std::string& adapterAddress, uint32_t waitTime_ms, GVCPAckHeader* pHeader)
{
    return ForceIP(macHigh, macLow, stringToIPv4(ipAddress), stringToIPv4(subnetMask), stringToIPv4(defaultGateway),
                   adapterAddress, waitTime_ms, pHeader);
}

bool GigEVisionClient::ForceIP(const std::string& macAddress, const std::string& ipAddress,
                               const std::string& subnetMask, const std::string& defaultGateway,
                               const std::string& adapterAddress, uint32_t waitTime_ms, GVCPAckHeader* pHeader)
{
    uint16_t macHigh = 0;
    uint32_t macLow = 0;
    ParseMACAddress(macAddress, macHigh, macLow);
    return ForceIP(macHigh, macLow, ipAddress, subnetMask, defaultGateway, adapterAddress, waitTime_ms, pHeader);
}

bool GigEVisionClient::ForceIP(uint16_t macHigh, uint32_t macLow, const std::string& ipAddress,
                               const std::string& subnetMask, const std::string& defaultGateway, uint32_t waitTime_ms,
                               GVCPAckHeader* pHeader)
{
    return ForceIP(macHigh, macLow, ipAddress, subnetMask, defaultGateway, std::string(), waitTime_ms, pHeader);
}

bool GigEVisionClient::ForceIP(const std::string& macAddress, const std::string& ipAddress,
                               const std::string& subnetMask, const std::string& defaultGateway, uint32_t waitTime_ms,
                               GVCPAckHeader* pHeader)
{
    return ForceIP(macAddress, ipAddress, subnetMask, defaultGateway, std::string(), waitTime_ms, pHeader);
}

bool GigEVisionClient::Broadcast(const std::vector<const BroadcastRequest*>& requests,
                                 std::vector<BroadcastResponse>& responses, uint32_t expectedSize, uint16_t command,
                                 uint32_t waitTime_ms, int32_t expectedResponses)
{
    responses.clear();
    int32_t remaining = expectedResponses;
    if (requests.empty())
        return remaining < 1;
    BroadcastDestinationHook destinationOf;
    {
        std::scoped_lock hookLock(hookLock_);
        destinationOf = broadcastDestinationHook_;
    }
    std::vector<BroadcastSocket> sockets;
    bool acknowledgesWanted = false;
    // The command buffer and the request id are the client's; the wait below holds no lock, so that other exchanges
    // of the client run meanwhile (each broadcast has sockets of its own).
    std::unique_lock lock(lock_);
    for (size_t index = 0; index < requests.size(); ++index) {
        const BroadcastRequest& request = *requests[index];
        Socket socket(Socket::kTypeUDP);
        if (!socket.isValid())
            pLogWriter_->writeError("%s(%d): ERROR creating the socket: %d.\n", "Broadcast", __LINE__,
                                    getLastSocketError());
        if (!request.adapterAddress.empty()) {
            const int result = socket.bind(0, request.adapterAddress);
            if (result != 0)
                pLogWriter_->writeError("%s: ERROR during call to bind %d.\n", "Broadcast", result);
        }
        const int enable = 1;
        if (!socket.setOption(SOL_SOCKET, SO_BROADCAST, &enable, sizeof(enable)))
            pLogWriter_->writeError("%s(%d): ERROR during call to setsockopt SO_BROADCAST %d.\n", "Broadcast", __LINE__,
                                    getLastSocketError());
        // Sends through the adapter's own interface; without the right to do so the routing table decides.
        const std::string interfaceName = getInterfaceNameForAddress(request.adapterAddress);
        if (!interfaceName.empty() && if_nametoindex(interfaceName.c_str()) != 0)
            socket.setOption(SOL_SOCKET, SO_BINDTODEVICE, interfaceName.c_str(),
                             static_cast<unsigned int>(interfaceName.size()));
        const uint64_t packetLength = uint64_t{kGVCPHeaderSize_bytes} + request.payloadLength;
        if (PrepareGVCPHeader(command, pLogWriter_, request.flags, requestID_, commandBuffer_,
                              static_cast<uint32_t>(std::min<uint64_t>(packetLength, 0xFFFFFFFFu)))) {
            if (request.pPayload != nullptr)
                std::memcpy(commandBuffer_ + kGVCPHeaderSize_bytes, request.pPayload, request.payloadLength);
            const auto [address, port] = destinationOf(request.destination);
            int result = 0;
            if (!socket.sendTo(address, port, commandBuffer_, static_cast<int>(packetLength), &result))
                pLogWriter_->writeError("%s(%d): ERROR during call to sendto %d.\n", "Broadcast", __LINE__, result);
            else if ((request.flags & kGVCPFlagAcknowledge) != 0)
                acknowledgesWanted = true;
        }
        sockets.push_back(BroadcastSocket{socket, requestID_, index});
        AdvanceRequestID();
    }
    lock.unlock();
    if (acknowledgesWanted) {
        const CStopWatch watch;
        // Without an expected number everything that comes within the wait is collected.
        while (expectedResponses < 1 || remaining > 0) {
            const int waitLeft = remainingMs(watch, waitTime_ms);
            if (waitLeft == 0)
                break;
            std::vector<pollfd> descriptors;
            for (const BroadcastSocket& entry : sockets)
                descriptors.push_back(pollfd{entry.socket.getDescriptor(), POLLIN, 0});
            const int ready = ::poll(descriptors.data(), descriptors.size(), waitLeft);
            if (ready < 0 && errno != EINTR)
                pLogWriter_->writeError("%s: Socket error: %d.\n", "Broadcast", getLastSocketError());
            else if (ready > 0)
                FetchBroadcastResponses(remaining, requests, responses, expectedSize, command, sockets);
        }
    }
    return remaining <= 0;
}

void GigEVisionClient::FetchBroadcastResponses(int32_t& remaining, const std::vector<const BroadcastRequest*>& requests,
                                               std::vector<BroadcastResponse>& responses, uint32_t expectedSize,
                                               uint16_t command, std::vector<BroadcastSocket>& sockets)
{
    AddressInUseProbe isAddressInUse;
    {
        std::scoped_lock hookLock(hookLock_);
        isAddressInUse = addressInUseProbe_;
    }
    const uint16_t expectedAnswer = static_cast<uint16_t>(command + 1);
    uint8_t answerBuffer[kGVCPMaxPacketSize_bytes];
    for (BroadcastSocket& entry : sockets) {
        const BroadcastRequest& request = *requests[entry.requestIndex];
        // Reads what is queued, also past the expected number, so that a second answer is seen.
        while (true) {
            sockaddr_in sender{};
            socklen_t senderSize = sizeof(sender);
            const ssize_t received = ::recvfrom(entry.socket.getDescriptor(), answerBuffer, sizeof(answerBuffer),
                                                MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderSize);
            if (received <= 0)
                break;
            const BroadcastAnswer answer = checkBroadcastAnswer(answerBuffer, static_cast<size_t>(received),
                                                                expectedSize, command, entry.requestID);
            const GVCPAckHeader header = readAckHeader(answerBuffer);
            if (answer == BroadcastAnswer::WrongSize) {
                pLogWriter_->writeError("%s(%d): Wrong message size. Got: %d bytes, expected: %d. Skipping response.\n",
                                        "FetchBroadcastResponses", __LINE__, static_cast<int>(received),
                                        static_cast<int>(expectedSize));
                continue;
            }
            if (answer == BroadcastAnswer::WrongAckID) {
                pLogWriter_->writeError("%s(%d): Wrong ack_id. Got: 0x%04x, expected: 0x%04x. Skipping response.\n",
                                        "FetchBroadcastResponses", __LINE__, header.ackID, entry.requestID);
                continue;
            }
            if (answer == BroadcastAnswer::WrongAnswer) {
                pLogWriter_->writeError("%s(%d): Wrong response. Got: %s, expected: %s. Skipping response.\n",
                                        "FetchBroadcastResponses", __LINE__, GVCPCommandToString(header.answer),
                                        GVCPCommandToString(expectedAnswer));
                continue;
            }
            const uint32_t senderAddress = networkToHostLong(sender.sin_addr.s_addr);
            if (request.destination == kLimitedBroadcast &&
                isAddressInUse(request.adapterAddress, ipv4ToString(senderAddress))) {
                pLogWriter_->writeWarning("%s(%d): Message discarded! %s(ACK id: 0x%04x).\n", "FetchBroadcastResponses",
                                          __LINE__, GVCPCommandToString(header.answer), header.ackID);
                continue;
            }
            responses.push_back(
                BroadcastResponse{std::vector<uint8_t>(answerBuffer, answerBuffer + received), senderAddress});
            if (remaining >= 1)
                --remaining;
        }
    }
}

} // namespace zv::GigEVision
