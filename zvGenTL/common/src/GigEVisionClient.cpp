#include "gentlcommon/GigEVisionClient.h"

#include "gentlcommon/gvcpPackets.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "osAbstraction/networkInterfaces.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zv::GigEVision {

namespace {

const ILogMsgWriter* orDropAll(const ILogMsgWriter* pLogWriter)
{
    static const CDropAllLogWriter dropAll;
    return pLogWriter != nullptr ? pLogWriter : &dropAll;
}

uint32_t toResultWord(int result)
{
    return static_cast<uint32_t>(result);
}

} // namespace

GigEVisionClient::GigEVisionClient(const ILogMsgWriter* pLogWriter)
    : pLogWriter_(orDropAll(pLogWriter)), socket_(Socket::kTypeUDP)
{
    broadcastDestinationHook_ = [](uint32_t intendedAddress) { return std::make_pair(intendedAddress, kGVCPPort); };
    addressInUseProbe_ = [](const std::string& adapterAddress, const std::string& address) {
        return !isIPAddressFree(adapterAddress, address);
    };
}

GigEVisionClient::~GigEVisionClient()
{
    listenerThread_.end();
}

bool GigEVisionClient::IsConnected()
{
    std::scoped_lock lock(lock_);
    return socket_.isConnected();
}

int GigEVisionClient::Connect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port)
{
    std::scoped_lock lock(lock_);
    if (socket_.isConnected())
        return 0;
    return DoBindAndConnect(deviceAddress, adapterAddress, port);
}

int GigEVisionClient::Disconnect()
{
    std::scoped_lock lock(lock_);
    return socket_.close();
}

int GigEVisionClient::Reconnect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port)
{
    std::scoped_lock lock(lock_);
    socket_.create(Socket::kTypeUDP);
    return DoBindAndConnect(deviceAddress, adapterAddress, port);
}

int GigEVisionClient::DoBindAndConnect(const std::string& deviceAddress, const std::string& adapterAddress,
                                       uint16_t port)
{
    if (!socket_.isValid())
        socket_.create(Socket::kTypeUDP);
    int result = socket_.bind(0, adapterAddress);
    if (result != 0) {
        pLogWriter_->writeError("%s(%d): Calling 'bind' for a GVCP socket connection on adapter '%s' did fail with "
                                "error code %d returned by the operating system.\n",
                                "DoBindAndConnect", __LINE__, adapterAddress.c_str(), result);
        return result;
    }
    result = socket_.connect(port, deviceAddress);
    if (result != 0) {
        pLogWriter_->writeError("%s(%d): Calling 'connect' for a GVCP socket connection to port %u of the device on "
                                "adapter '%s' did fail with error code %d(%s) returned by the operating system.\n",
                                "DoBindAndConnect", __LINE__, port, adapterAddress.c_str(), result,
                                std::strerror(result));
        return result;
    }
    return 0;
}

bool GigEVisionClient::PrepareGVCPHeader(uint16_t command, const ILogMsgWriter* pLogWriter, uint8_t flags,
                                         uint16_t requestID, uint8_t* pBuffer, uint32_t packetLength)
{
    if (packetLength > kGVCPMaxPacketSize_bytes)
        throw EGigEPacketTooLarge(zv::sprintf("Too much data. Allowed: %d, given: %u",
                                              static_cast<int>(kGVCPMaxPacketSize_bytes), packetLength));
    if (packetLength < kGVCPHeaderSize_bytes) {
        orDropAll(pLogWriter)
            ->writeError("%s: ERROR: Not enough data. Given: %u, need at least(for header %d)\n", "PrepareGVCPHeader",
                         packetLength, static_cast<int>(kGVCPHeaderSize_bytes));
        return false;
    }
    std::memset(pBuffer, 0, packetLength);
    pBuffer[0] = kGVCPKey;
    pBuffer[1] = flags;
    putUInt16(pBuffer + 2, command);
    putUInt16(pBuffer + 4, static_cast<uint16_t>(packetLength - kGVCPHeaderSize_bytes));
    putUInt16(pBuffer + 6, requestID);
    return true;
}

uint16_t GigEVisionClient::GetRequestID()
{
    std::scoped_lock lock(lock_);
    return requestID_;
}

void GigEVisionClient::SetRequestID(uint16_t requestID)
{
    std::scoped_lock lock(lock_);
    requestID_ = requestID != 0 ? requestID : 1;
}

void GigEVisionClient::AdvanceRequestID()
{
    requestID_ = requestID_ == 0xFFFF ? 1 : static_cast<uint16_t>(requestID_ + 1);
}

void GigEVisionClient::ApplyRequestIDMode(int32_t requestIDMode)
{
    const int32_t mode = requestIDMode == -1 ? requestIDMode_.load() : requestIDMode;
    if (mode == 1 && requestID_ % 2 == 0)
        ++requestID_;
    else if (mode == 0 && requestID_ % 2 == 1)
        requestID_ = requestID_ == 0xFFFF ? 2 : static_cast<uint16_t>(requestID_ + 1);
}

bool GigEVisionClient::SendChecked(uint16_t command, uint32_t* pResult, uint32_t packetLength, bool waitForAcknowledge)
{
    using Clock = std::chrono::steady_clock;
    const uint32_t retries = retryCount_.load();
    if (retries == 0xFFFFFFFF)
        return false;
    const char* commandName = GVCPCommandToString(command);
    const uint16_t expectedAnswer = static_cast<uint16_t>(command + 1);
    bool success = false;
    int result = 0;
    for (uint64_t attempt = 0; attempt <= retries && !success; ++attempt) {
        if (!socket_.send(commandBuffer_, static_cast<int>(packetLength), &result))
            pLogWriter_->writeError("%s(%s, %u): ERROR: %d while sending command.\n", "SendChecked", commandName,
                                    packetLength, result);
        if (!waitForAcknowledge) {
            success = true;
            break;
        }
        // Foreign acknowledges keep this deadline, so that no peer can hold the client; only PENDING_ACK moves it.
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ackTimeout_ms_.load());
        while (true) {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const bool received = remaining > 0 && socket_.receive(ackBuffer_, static_cast<int>(sizeof(ackBuffer_)),
                                                                   static_cast<uint32_t>(remaining), &result, true);
            if (!received && (remaining <= 0 || result == 0)) {
                result = 0;
                pLogWriter_->writeWarning("%s(%s, %u): Timeout while waiting for acknowledge for request id 0x%04x.\n",
                                          "SendChecked", commandName, packetLength, requestID_);
                break;
            }
            if (!received) {
                pLogWriter_->writeError("%s(%s, %u): ERROR: %d while waiting for data (current request id: 0x%04x).\n",
                                        "SendChecked", commandName, packetLength, result, requestID_);
                break;
            }
            const AcknowledgeCheck check =
                checkAcknowledge(ackBuffer_, static_cast<size_t>(result), command, requestID_);
            if (check.kind == AcknowledgeKind::Foreign)
                continue;
            ackSize_ = static_cast<size_t>(result);
            ackHeader_ = check.header;
            if (check.kind == AcknowledgeKind::Pending) {
                if (check.pendingTime_ms >= 0)
                    deadline = Clock::now() + std::chrono::milliseconds(check.pendingTime_ms);
                continue;
            }
            if (check.kind == AcknowledgeKind::Expected) {
                success = true;
                break;
            }
            pLogWriter_->writeError("%s(%s, %u): ERROR: Unexpected response: 0x%04x while 0x%04x was expected.\n",
                                    "SendChecked", commandName, packetLength, ackHeader_.answer, expectedAnswer);
            break;
        }
    }
    AdvanceRequestID();
    if (pResult != nullptr)
        *pResult = toResultWord(result);
    return success;
}

void GigEVisionClient::SetBroadcastDestinationHook(BroadcastDestinationHook hook)
{
    std::scoped_lock lock(hookLock_);
    broadcastDestinationHook_ = std::move(hook);
}

void GigEVisionClient::SetAddressInUseProbe(AddressInUseProbe probe)
{
    std::scoped_lock lock(hookLock_);
    addressInUseProbe_ = std::move(probe);
}

} // namespace zv::GigEVision
