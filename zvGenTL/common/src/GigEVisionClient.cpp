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

thread_local TransactionOutcome t_lastOutcome;

} // namespace

TransactionOutcome GigEVisionClient::GetLastTransactionOutcome()
{
    return t_lastOutcome;
}

void GigEVisionClient::SetLastTransactionFailure(TransactionFailure failure, uint16_t command)
{
    t_lastOutcome = TransactionOutcome{failure, command, 0};
}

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
    {
        std::scoped_lock resendLock(resendLock_);
        resendSocket_.close();
    }
    return socket_.close();
}

int GigEVisionClient::Reconnect(const std::string& deviceAddress, const std::string& adapterAddress, uint16_t port)
{
    std::scoped_lock lock(lock_);
    return DoBindAndConnect(deviceAddress, adapterAddress, port);
}

int GigEVisionClient::DoBindAndConnect(const std::string& deviceAddress, const std::string& adapterAddress,
                                       uint16_t port)
{
    // A fresh socket, so that an earlier attempt that bound it but failed to connect does not refuse this one.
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
    ConnectResendSocket(deviceAddress, adapterAddress, port);
    return 0;
}

void GigEVisionClient::ConnectResendSocket(const std::string& deviceAddress, const std::string& adapterAddress,
                                           uint16_t port)
{
    std::scoped_lock resendLock(resendLock_);
    resendSocket_.create(Socket::kTypeUDP);
    int result = resendSocket_.bind(0, adapterAddress);
    if (result == 0)
        result = resendSocket_.connect(port, deviceAddress);
    if (result != 0)
        pLogWriter_->writeError("%s(%d): The packet resend socket could not be set up(error code %d). Packet resend "
                                "requests will not reach the device.\n",
                                "ConnectResendSocket", __LINE__, result);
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
    t_lastOutcome = TransactionOutcome{TransactionFailure::NoAnswer, command, 0};
    const uint32_t retries = retryCount_.load();
    if (retries == 0xFFFFFFFF)
        return false;
    const char* commandName = GVCPCommandToString(command);
    const uint16_t expectedAnswer = static_cast<uint16_t>(command + 1);
    bool success = false;
    int result = 0;
    // From the first PENDING_ACK on, the transaction ends at pendingLimit whatever the device asks for.
    bool isPending = false;
    Clock::time_point pendingSince;
    Clock::time_point pendingLimit;
    bool isPendingTooLong = false;
    const auto clampToPendingLimit = [&](Clock::time_point deadline) {
        return isPending ? std::min(deadline, pendingLimit) : deadline;
    };
    for (uint64_t attempt = 0; attempt <= retries && !success && !isPendingTooLong; ++attempt) {
        if (!socket_.send(commandBuffer_, static_cast<int>(packetLength), &result))
            pLogWriter_->writeError("%s(%s, %u): ERROR: %d while sending command.\n", "SendChecked", commandName,
                                    packetLength, result);
        if (!waitForAcknowledge) {
            success = true;
            break;
        }
        // Foreign acknowledges keep this deadline, so that no peer can hold the client; only PENDING_ACK moves it.
        Clock::time_point deadline =
            clampToPendingLimit(Clock::now() + std::chrono::milliseconds(ackTimeout_ms_.load()));
        while (true) {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const bool received = remaining > 0 && socket_.receive(ackBuffer_, static_cast<int>(sizeof(ackBuffer_)),
                                                                   static_cast<uint32_t>(remaining), &result, true);
            if (!received && isPending && Clock::now() >= pendingLimit) {
                result = 0;
                isPendingTooLong = true;
                const auto pendingTime =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pendingSince).count();
                t_lastOutcome =
                    TransactionOutcome{TransactionFailure::PendingTooLong, command, static_cast<uint32_t>(pendingTime)};
                pLogWriter_->writeError("%s(%s, %u): ERROR: The device kept request id 0x%04x pending for %u ms, "
                                        "longer than the %u ms allowed.\n",
                                        "SendChecked", commandName, packetLength, requestID_,
                                        t_lastOutcome.pendingTime_ms, maxPendingTime_ms_.load());
                break;
            }
            if (!received && (remaining <= 0 || result == 0)) {
                result = 0;
                t_lastOutcome.failure = TransactionFailure::NoAnswer;
                pLogWriter_->writeWarning("%s(%s, %u): Timeout while waiting for acknowledge for request id 0x%04x.\n",
                                          "SendChecked", commandName, packetLength, requestID_);
                break;
            }
            if (!received) {
                t_lastOutcome.failure = TransactionFailure::SocketError;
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
                const Clock::time_point now = Clock::now();
                if (!isPending) {
                    isPending = true;
                    pendingSince = now;
                    pendingLimit = now + std::chrono::milliseconds(maxPendingTime_ms_.load());
                }
                if (check.pendingTime_ms >= 0)
                    deadline = now + std::chrono::milliseconds(check.pendingTime_ms);
                deadline = clampToPendingLimit(deadline);
                continue;
            }
            if (check.kind == AcknowledgeKind::Expected) {
                success = true;
                t_lastOutcome.failure = TransactionFailure::None;
                break;
            }
            t_lastOutcome.failure = TransactionFailure::UnexpectedAnswer;
            pLogWriter_->writeError("%s(%s, %u): ERROR: Unexpected response: 0x%04x while 0x%04x was expected.\n",
                                    "SendChecked", commandName, packetLength, ackHeader_.answer, expectedAnswer);
            break;
        }
    }
    if (isPending && !isPendingTooLong)
        t_lastOutcome.pendingTime_ms = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pendingSince).count());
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
