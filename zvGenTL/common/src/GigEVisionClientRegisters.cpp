#include "gentlcommon/GigEVisionClient.h"

#include "gentlcommon/gvcpPackets.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zv::GigEVision {

namespace {

constexpr uint32_t kMaxMemoryAccess_bytes = 536;
// READMEM: address, reserved, byte count; READMEM_ACK: the echoed address, then the data.
constexpr uint32_t kReadMemPacket_bytes = 16;
constexpr size_t kReadMemAckDataOffset = 12;
constexpr uint32_t kWriteMemHeader_bytes = 12;
// WRITEREG_ACK and WRITEMEM_ACK: reserved and index.
constexpr size_t kWriteAck_bytes = 12;
constexpr uint8_t kPacketResendExtendedIDs = 0x10;
constexpr uint8_t kActionScheduled = 0x80;
constexpr uint32_t kPacketIDMask24 = 0x00FFFFFF;

// A requested packet length as PrepareGVCPHeader takes it; any length beyond 32 bits is too large as well.
uint32_t packetLengthOf(uint64_t length)
{
    return static_cast<uint32_t>(std::min<uint64_t>(length, 0xFFFFFFFFu));
}

} // namespace

void GigEVisionClient::CheckMemoryAccess(uint32_t address, uint32_t byteCount) const
{
    if (byteCount > kMaxMemoryAccess_bytes)
        throw EGigETooMuchData();
    if (address % 4 != 0)
        throw EGigEIncorrectAlignment("The address parameters alignment must be a multiple of 4");
    if (byteCount % 4 != 0)
        throw EGigEIncorrectAlignment("The number of bytes for this operation must be a multiple of 4");
}

bool GigEVisionClient::ReadRegisters(void* pValues, uint32_t valuesSize, const std::vector<uint32_t>& addresses,
                                     GVCPAckHeader* pHeader, uint32_t* pResult, int32_t requestIDMode)
{
    std::scoped_lock lock(lock_);
    ApplyRequestIDMode(requestIDMode);
    uint32_t result = 0;
    bool success = false;
    SetLastTransactionFailure(TransactionFailure::NotConnected, kGVCPReadReg);
    if (socket_.isConnected()) {
        const uint32_t packetLength = packetLengthOf(uint64_t{kGVCPHeaderSize_bytes} + 4 * uint64_t{addresses.size()});
        if (!PrepareGVCPHeader(kGVCPReadReg, pLogWriter_, kGVCPFlagAcknowledge, requestID_, commandBuffer_,
                               packetLength))
            return false;
        for (size_t i = 0; i < addresses.size(); ++i)
            putUInt32(commandBuffer_ + kGVCPHeaderSize_bytes + 4 * i, addresses[i]);
        success = SendChecked(kGVCPReadReg, &result, packetLength, true);
        if (success) {
            // Only what the acknowledge holds, never bytes of an earlier one.
            success = readRegistersAnswer(ackBuffer_, ackSize_, addresses.size(), pValues, valuesSize);
            if (!success)
                SetLastTransactionFailure(TransactionFailure::ShortAcknowledge, kGVCPReadReg);
            if (pHeader != nullptr)
                *pHeader = ackHeader_;
        }
    }
    if (pResult != nullptr)
        *pResult = result;
    return success;
}

bool GigEVisionClient::ReadRegister(void* pValue, uint32_t valueSize, uint32_t address, GVCPAckHeader* pHeader,
                                    uint32_t* pResult, int32_t requestIDMode)
{
    return ReadRegisters(pValue, valueSize, std::vector<uint32_t>{address}, pHeader, pResult, requestIDMode);
}

bool GigEVisionClient::WriteTransaction(uint16_t command, uint32_t packetLength, GVCPWriteAck* pAck, uint32_t* pResult)
{
    uint32_t result = 0;
    const bool success = SendChecked(command, &result, packetLength, true);
    if (success && pAck != nullptr) {
        GVCPWriteAck ack;
        ack.header = ackHeader_;
        if (ackSize_ >= kWriteAck_bytes) {
            ack.reserved = getUInt16(ackBuffer_ + kGVCPHeaderSize_bytes);
            ack.index = getUInt16(ackBuffer_ + kGVCPHeaderSize_bytes + 2);
        }
        *pAck = ack;
    }
    if (pResult != nullptr)
        *pResult = result;
    return success;
}

bool GigEVisionClient::WriteRegisters(const void* pPairs, uint32_t pairsSize, GVCPWriteAck* pAck, uint32_t* pResult,
                                      int32_t requestIDMode)
{
    std::scoped_lock lock(lock_);
    ApplyRequestIDMode(requestIDMode);
    if (!socket_.isConnected()) {
        SetLastTransactionFailure(TransactionFailure::NotConnected, kGVCPWriteReg);
        if (pResult != nullptr)
            *pResult = 0;
        return false;
    }
    const uint32_t packetLength = packetLengthOf(uint64_t{kGVCPHeaderSize_bytes} + pairsSize);
    if (!PrepareGVCPHeader(kGVCPWriteReg, pLogWriter_, kGVCPFlagAcknowledge, requestID_, commandBuffer_, packetLength))
        return false;
    std::memcpy(commandBuffer_ + kGVCPHeaderSize_bytes, pPairs, pairsSize);
    return WriteTransaction(kGVCPWriteReg, packetLength, pAck, pResult);
}

bool GigEVisionClient::WriteRegister(uint32_t address, uint32_t value, GVCPWriteAck* pAck, uint32_t* pResult,
                                     int32_t requestIDMode)
{
    uint8_t pair[8];
    putUInt32(pair, address);
    std::memcpy(pair + 4, &value, sizeof(value));
    return WriteRegisters(pair, sizeof(pair), pAck, pResult, requestIDMode);
}

bool GigEVisionClient::ReadMemory(uint32_t address, uint32_t byteCount, void* pDestination, GVCPAckHeader* pHeader,
                                  uint32_t* pResult, int32_t requestIDMode)
{
    CheckMemoryAccess(address, byteCount);
    std::scoped_lock lock(lock_);
    ApplyRequestIDMode(requestIDMode);
    uint32_t result = 0;
    bool success = false;
    SetLastTransactionFailure(TransactionFailure::NotConnected, kGVCPReadMem);
    if (socket_.isConnected() && PrepareGVCPHeader(kGVCPReadMem, pLogWriter_, kGVCPFlagAcknowledge, requestID_,
                                                   commandBuffer_, kReadMemPacket_bytes)) {
        putUInt32(commandBuffer_ + 8, address);
        putUInt16(commandBuffer_ + 14, static_cast<uint16_t>(byteCount));
        success = SendChecked(kGVCPReadMem, &result, kReadMemPacket_bytes, true);
        if (success) {
            const size_t payload = acknowledgePayloadHeld(ackHeader_, ackSize_);
            const size_t held = payload > 4 ? payload - 4 : 0;
            std::memcpy(pDestination, ackBuffer_ + kReadMemAckDataOffset, std::min<size_t>(held, byteCount));
            if (pHeader != nullptr)
                *pHeader = ackHeader_;
            success = held >= byteCount || ackHeader_.status != kGEVStatusSuccess;
            if (!success)
                SetLastTransactionFailure(TransactionFailure::ShortAcknowledge, kGVCPReadMem);
        }
    }
    if (pResult != nullptr)
        *pResult = result;
    return success;
}

bool GigEVisionClient::WriteMemory(uint32_t address, const void* pSource, uint32_t byteCount, GVCPWriteAck* pAck,
                                   uint32_t* pResult, int32_t requestIDMode)
{
    CheckMemoryAccess(address, byteCount);
    std::scoped_lock lock(lock_);
    ApplyRequestIDMode(requestIDMode);
    const uint32_t packetLength = kWriteMemHeader_bytes + byteCount;
    if (!socket_.isConnected() || !PrepareGVCPHeader(kGVCPWriteMem, pLogWriter_, kGVCPFlagAcknowledge, requestID_,
                                                     commandBuffer_, packetLength)) {
        SetLastTransactionFailure(TransactionFailure::NotConnected, kGVCPWriteMem);
        if (pResult != nullptr)
            *pResult = 0;
        return false;
    }
    putUInt32(commandBuffer_ + 8, address);
    std::memcpy(commandBuffer_ + kWriteMemHeader_bytes, pSource, byteCount);
    return WriteTransaction(kGVCPWriteMem, packetLength, pAck, pResult);
}

bool GigEVisionClient::RequestPacketResend(uint16_t streamChannel, uint64_t blockID, uint32_t firstPacketID,
                                           uint32_t lastPacketID, uint8_t flags)
{
    if (firstPacketID > lastPacketID)
        throw EGigEInvalidInputData("last package ID can't be greater than the first package ID");
    if (retryCount_.load() == 0xFFFFFFFF)
        return false;
    std::scoped_lock lock(resendLock_);
    const bool extendedIDs = (flags & kPacketResendExtendedIDs) != 0;
    const uint32_t packetLength = extendedIDs ? 28 : 20;
    if (!PrepareGVCPHeader(kGVCPPacketResend, pLogWriter_, flags, resendRequestID_, resendBuffer_, packetLength))
        return false;
    resendRequestID_ = resendRequestID_ == 0xFFFF ? 1 : static_cast<uint16_t>(resendRequestID_ + 1);
    uint8_t* pPayload = resendBuffer_ + kGVCPHeaderSize_bytes;
    putUInt16(pPayload, streamChannel);
    if (extendedIDs) {
        putUInt32(pPayload + 4, firstPacketID);
        putUInt32(pPayload + 8, lastPacketID);
        putUInt32(pPayload + 12, static_cast<uint32_t>(blockID >> 32));
        putUInt32(pPayload + 16, static_cast<uint32_t>(blockID));
    } else {
        putUInt16(pPayload + 2, static_cast<uint16_t>(blockID));
        putUInt32(pPayload + 4, firstPacketID & kPacketIDMask24);
        putUInt32(pPayload + 8, lastPacketID & kPacketIDMask24);
    }
    int result = 0;
    if (!resendSocket_.send(resendBuffer_, static_cast<int>(packetLength), &result))
        pLogWriter_->writeError("%s(%s, %u): ERROR: %d while sending command.\n", "SendChecked",
                                GVCPCommandToString(kGVCPPacketResend), packetLength, result);
    return true;
}

bool GigEVisionClient::ActionCommand(const std::string& deviceAddress, uint16_t devicePort, uint32_t deviceKey,
                                     uint32_t groupKey, uint32_t groupMask, bool scheduled, uint64_t actionTime,
                                     bool acknowledge, GVCPAckHeader* pHeader)
{
    const bool wasConnected = IsConnected();
    if (!wasConnected)
        Connect(deviceAddress, "", devicePort);
    std::scoped_lock lock(lock_);
    const uint32_t packetLength = scheduled ? 28 : 20;
    const uint8_t flags =
        static_cast<uint8_t>((acknowledge ? kGVCPFlagAcknowledge : 0) | (scheduled ? kActionScheduled : 0));
    bool success = false;
    if (PrepareGVCPHeader(kGVCPAction, pLogWriter_, flags, requestID_, commandBuffer_, packetLength)) {
        uint8_t* pPayload = commandBuffer_ + kGVCPHeaderSize_bytes;
        putUInt32(pPayload, deviceKey);
        putUInt32(pPayload + 4, groupKey);
        putUInt32(pPayload + 8, groupMask);
        if (scheduled) {
            putUInt32(pPayload + 12, static_cast<uint32_t>(actionTime >> 32));
            putUInt32(pPayload + 16, static_cast<uint32_t>(actionTime));
        }
        success = SendChecked(kGVCPAction, nullptr, packetLength, acknowledge);
        if (success && acknowledge && pHeader != nullptr)
            *pHeader = ackHeader_;
    }
    if (!wasConnected)
        socket_.create(Socket::kTypeUDP);
    return success;
}

uint32_t GigEVisionClient::BroadcastActionCommand(uint32_t adapterAddress, uint32_t adapterNetmask, uint32_t deviceKey,
                                                  uint32_t groupKey, uint32_t groupMask, uint32_t* pSuccessCount,
                                                  bool scheduled, uint64_t actionTime, bool acknowledge,
                                                  int32_t expectedAcknowledges, uint32_t waitTime_ms)
{
    uint8_t payload[20];
    putUInt32(payload, deviceKey);
    putUInt32(payload + 4, groupKey);
    putUInt32(payload + 8, groupMask);
    putUInt32(payload + 12, static_cast<uint32_t>(actionTime >> 32));
    putUInt32(payload + 16, static_cast<uint32_t>(actionTime));
    BroadcastRequest request;
    request.adapterAddress = ipv4ToString(adapterAddress);
    request.flags = static_cast<uint8_t>((scheduled ? kActionScheduled : 0) | (acknowledge ? kGVCPFlagAcknowledge : 0));
    request.pPayload = payload;
    request.payloadLength = scheduled ? 20 : 12;
    request.destination = adapterNetmask == 0xFFFFFFFF ? 0xFFFFFFFF : (adapterAddress | ~adapterNetmask);
    if (pSuccessCount != nullptr)
        *pSuccessCount = 0;
    std::vector<BroadcastResponse> responses;
    Broadcast({&request}, responses, kGVCPHeaderSize_bytes, kGVCPAction, waitTime_ms, expectedAcknowledges);
    for (const BroadcastResponse& response : responses) {
        if (pSuccessCount != nullptr && readAckHeader(response.bytes.data()).status == kGEVStatusSuccess)
            ++*pSuccessCount;
    }
    return static_cast<uint32_t>(responses.size());
}

} // namespace zv::GigEVision
