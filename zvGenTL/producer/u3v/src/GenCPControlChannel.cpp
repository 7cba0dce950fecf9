#include "u3v/GenCPControlChannel.h"

#include "u3v/genCPPackets.h"
#include "u3v/u3vTexts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

namespace {

constexpr char kSendOperation[] = "SendToControlChannel";

// The chunk of a transaction for a pipe buffer of bufferSize bytes that holds overhead bytes besides the data.
size_t chunkFor(size_t remaining, size_t bufferSize, size_t overhead, size_t maximum)
{
    return std::min({remaining, bufferSize - overhead, maximum});
}

std::string transferText(const char* verb, const char* preposition, uint64_t address, size_t chunk)
{
    return zv::sprintf("Could not %s data %s 0x%lx(%d bytes). ", verb, preposition, static_cast<unsigned long>(address),
                       static_cast<int>(chunk));
}

[[noreturn]] void throwExchangeFailure(GenCPControlChannel::ExchangeResult result, const std::string& prefix,
                                       int systemError)
{
    if (result == GenCPControlChannel::ExchangeResult::PendingLimitReached) {
        throw zv::ETLTimeout(prefix + zv::sprintf("The device sent more than %u pending acknowledges in a row.",
                                                  GenCPControlChannel::kMaxPendingAcknowledges));
    }
    throw zv::ETLIOError(
        prefix + zv::sprintf("System error: 0x%08x, bytes received: %d", static_cast<unsigned>(systemError), 0));
}

[[noreturn]] void throwDeviceStatus(const std::string& prefix, uint16_t status, size_t received)
{
    genCP::throwForStatus(status, prefix + zv::sprintf("Device status: 0x%04x(%s), bytes received: %d", status,
                                                       zv::U3VStatusName(status), static_cast<int>(received)));
}

} // namespace

GenCPControlChannel::GenCPControlChannel() = default;

GenCPControlChannel::~GenCPControlChannel() = default;

void GenCPControlChannel::CreateControlChannelLock(const std::string& deviceID)
{
    controlChannelLock = std::make_unique<zv::CMutex>(false, (deviceID + kControlChannelLockSuffix).c_str());
}

GenCPControlChannel::ControlChannelGuard::ControlChannelGuard(const GenCPControlChannel& channel)
    : m_lock(*channel.controlChannelLock)
{
    if (m_lock.lock(zv::kInfiniteTimeoutMs) != zv::kWaitSignalled) {
        const std::string systemError = FormatLastSystemError();
        throw zv::ETLGeneralError(zv::sprintf("Could not lock the control channel of device %s. %s",
                                              channel.GetControlChannelDeviceID().c_str(), systemError.c_str()));
    }
}

GenCPControlChannel::ControlChannelGuard::~ControlChannelGuard()
{
    m_lock.unlock();
}

std::string GenCPControlChannel::FormatLastSystemError()
{
    const int error = errno;
    return zv::sprintf("Last error: 0x%08x(%d)(%s)", static_cast<unsigned>(error), error, strerror(error));
}

void GenCPControlChannel::ValidateControlChannel() const
{
    if (!HasControlChannelAccess()) {
        throw zv::ETLIOError(zv::sprintf("Lost access for device (%s).", GetControlChannelDeviceID().c_str()));
    }
    if (!controlInPipe) {
        throw zv::ETLIOError(zv::sprintf("Read-buffer for control channel not allocated (%p).",
                                         static_cast<const void*>(controlInPipe.get())));
    }
    if (controlInPipe->getBuffer() == nullptr ||
        controlInPipe->getBufferSize() < genCP::kMinAcknowledgeBufferSize_bytes) {
        throw zv::ETLOutOfMemory(zv::sprintf("No buffer to read from control channel (%p, %u).",
                                             static_cast<const void*>(controlInPipe->getBuffer()),
                                             static_cast<unsigned>(controlInPipe->getBufferSize())));
    }
    if (!controlOutPipe) {
        throw zv::ETLIOError(zv::sprintf("Write-buffer for control channel not allocated (%p).",
                                         static_cast<const void*>(controlOutPipe.get())));
    }
    if (controlOutPipe->getBuffer() == nullptr ||
        controlOutPipe->getBufferSize() < genCP::kMinCommandBufferSize_bytes) {
        throw zv::ETLOutOfMemory(zv::sprintf("No buffer to write to control channel (%p, %u).",
                                             static_cast<const void*>(controlOutPipe->getBuffer()),
                                             static_cast<unsigned>(controlOutPipe->getBufferSize())));
    }
}

void GenCPControlChannel::PrepareCommandHeader(uint8_t* pPacket, size_t bufferSize, uint16_t commandId, uint16_t flags,
                                               uint16_t scdLength) const
{
    if (bufferSize < genCP::kHeaderSize_bytes) {
        throw zv::ETLBufferTooSmall(
            zv::sprintf("Internal error! Not enough memory to deal with command header(got: %zd, need at least: %zd)",
                        static_cast<ssize_t>(bufferSize), static_cast<ssize_t>(genCP::kHeaderSize_bytes)));
    }
    genCP::writeHeader(pPacket, {genCP::kCommandPrefix, flags, commandId, scdLength, requestId});
}

void GenCPControlChannel::ReadMemoryChunked(uint64_t address, uint8_t* pDestination, size_t& size)
{
    const ControlChannelGuard guard(*this);
    ValidateControlChannel();
    size_t remaining = size;
    size = 0;
    uint32_t emptyAnswers = 0;
    while (remaining > 0) {
        const size_t chunk = chunkFor(remaining, controlInPipe->getBufferSize(), genCP::kHeaderSize_bytes,
                                      genCP::kMaxReadMemChunk_bytes);
        const uint64_t chunkAddress = address + size;
        uint8_t* pCommand = controlOutPipe->getBuffer();
        PrepareCommandHeader(pCommand, controlOutPipe->getBufferSize(), genCP::kReadMemCommand,
                             genCP::kFlagAcknowledgeRequested, genCP::kReadMemCommandDataSize_bytes);
        genCP::putUInt64LE(pCommand + genCP::kHeaderSize_bytes, chunkAddress);
        genCP::putUInt16LE(pCommand + genCP::kHeaderSize_bytes + 8, 0);
        genCP::putUInt16LE(pCommand + genCP::kHeaderSize_bytes + 10, static_cast<uint16_t>(chunk));
        // Formatted only for a failure.
        const auto prefix = [chunkAddress, chunk] { return transferText("read", "from", chunkAddress, chunk); };
        const ExchangeResult result = SendToControlChannel();
        if (result != ExchangeResult::Succeeded) {
            const int systemError = errno;
            throwExchangeFailure(result, prefix(), systemError);
        }
        const uint8_t* pAcknowledge = controlInPipe->getBuffer();
        const genCP::PacketHeader header = genCP::readHeader(pAcknowledge);
        if (header.flagsOrStatus != 0) {
            throwDeviceStatus(prefix(), header.flagsOrStatus, header.length);
        }
        // The length field is the device's word; only bytes that arrived are copied.
        const size_t carried = acknowledgeSize_bytes - genCP::kHeaderSize_bytes;
        if (header.length > carried) {
            throw zv::ETLIOError(prefix() + zv::sprintf("'messageLength' field of acknowledge packet reports %d "
                                                        "bytes while only %d bytes of data were received",
                                                        header.length, static_cast<int>(carried)));
        }
        const size_t copy = std::min<size_t>(chunk, header.length);
        if (copy == 0) {
            if (++emptyAnswers == kMaxEmptyReadAnswers) {
                throw zv::ETLIOError(prefix() + zv::sprintf("The device answered %u times in a row without data.",
                                                            kMaxEmptyReadAnswers));
            }
            continue;
        }
        emptyAnswers = 0;
        std::memcpy(pDestination + size, pAcknowledge + genCP::kHeaderSize_bytes, copy);
        size += copy;
        remaining -= copy;
    }
}

void GenCPControlChannel::WriteMemoryChunked(uint64_t address, const uint8_t* pSource, size_t& size)
{
    const ControlChannelGuard guard(*this);
    ValidateControlChannel();
    size_t remaining = size;
    size = 0;
    while (remaining > 0) {
        const size_t chunk =
            chunkFor(remaining, controlOutPipe->getBufferSize(),
                     genCP::kHeaderSize_bytes + genCP::kWriteMemAddressSize_bytes, genCP::kMaxWriteMemChunk_bytes);
        const uint64_t chunkAddress = address + size;
        uint8_t* pCommand = controlOutPipe->getBuffer();
        PrepareCommandHeader(pCommand, controlOutPipe->getBufferSize(), genCP::kWriteMemCommand,
                             genCP::kFlagAcknowledgeRequested,
                             static_cast<uint16_t>(chunk + genCP::kWriteMemAddressSize_bytes));
        genCP::putUInt64LE(pCommand + genCP::kHeaderSize_bytes, chunkAddress);
        std::memcpy(pCommand + genCP::kHeaderSize_bytes + genCP::kWriteMemAddressSize_bytes, pSource + size, chunk);
        const auto prefix = [chunkAddress, chunk] { return transferText("write", "to", chunkAddress, chunk); };
        const ExchangeResult result = SendToControlChannel();
        if (result != ExchangeResult::Succeeded) {
            const int systemError = errno;
            throwExchangeFailure(result, prefix(), systemError);
        }
        const uint8_t* pAcknowledge = controlInPipe->getBuffer();
        const genCP::PacketHeader header = genCP::readHeader(pAcknowledge);
        // A count the acknowledge does not carry counts as nothing written.
        const uint16_t written = acknowledgeSize_bytes >= genCP::kWriteMemAcknowledgeSize_bytes
                                     ? genCP::getUInt16LE(pAcknowledge + genCP::kWriteMemBytesWrittenOffset)
                                     : 0;
        if (header.flagsOrStatus != 0 || written != chunk) {
            throwDeviceStatus(prefix(), header.flagsOrStatus, written);
        }
        if (header.length != genCP::kWriteMemAcknowledgeDataSize_bytes) {
            throw zv::ETLIOError(zv::sprintf("Could not write data to 0x%016lx(%d bytes). 'messageLength' field of "
                                             "acknowledge packet reports %d bytes instead of the expected %d",
                                             static_cast<unsigned long>(address), static_cast<int>(chunk),
                                             header.length,
                                             static_cast<int>(genCP::kWriteMemAcknowledgeDataSize_bytes)));
        }
        size += chunk;
        remaining -= chunk;
    }
}

GenCPControlChannel::ExchangeResult GenCPControlChannel::SendToControlChannel()
{
    const ILogMsgWriter& log = GetControlChannelLog();
    const genCP::PacketHeader command = genCP::readHeader(controlOutPipe->getBuffer());
    const size_t commandSize = genCP::kHeaderSize_bytes + command.length;
    size_t sent = 0;
    const int written = TransferOnControlPipe(*controlOutPipe, commandSize, sent, maxDeviceResponseTime_ms);
    if (written != 0) {
        log.writeError("%s(%d): Failed to write to control channel. %s.\n", kSendOperation, __LINE__,
                       DescribeTransferResult(written).c_str());
        AbortAndResetPipe(controlOutPipe.get());
        return ExchangeResult::Failed;
    }
    if ((command.flagsOrStatus & genCP::kFlagAcknowledgeRequested) == 0) {
        requestId = genCP::nextRequestId(requestId);
        return ExchangeResult::Succeeded;
    }
    const ExchangeResult result = ReceiveAcknowledge(command.commandId);
    if (result != ExchangeResult::Succeeded) {
        AbortAndResetPipe(controlInPipe.get());
    }
    requestId = genCP::nextRequestId(requestId);
    return result;
}

GenCPControlChannel::ExchangeResult GenCPControlChannel::ReceiveAcknowledge(uint16_t commandId)
{
    const ILogMsgWriter& log = GetControlChannelLog();
    const char* const commandName = zv::GenCPCommandName(commandId);
    uint32_t timeout_ms = maxDeviceResponseTime_ms;
    uint32_t pendings = 0;
    for (;;) {
        size_t received = 0;
        const int read = TransferOnControlPipe(*controlInPipe, controlInPipe->getBufferSize(), received, timeout_ms);
        if (read != 0) {
            log.writeError("%s(%d): Failed to read from control channel. %s.\n", kSendOperation, __LINE__,
                           DescribeTransferResult(read).c_str());
            return ExchangeResult::Failed;
        }
        if (received < genCP::kHeaderSize_bytes) {
            log.writeError("%s(%d): Short packet reported from control channel(got %d bytes while at least %d bytes "
                           "where expected).\n",
                           kSendOperation, __LINE__, static_cast<int>(received),
                           static_cast<int>(genCP::kHeaderSize_bytes));
            return ExchangeResult::Failed;
        }
        const genCP::PacketHeader answer = genCP::readHeader(controlInPipe->getBuffer());
        if (answer.prefix != genCP::kCommandPrefix) {
            log.writeError("%s(%d): Invalid packet prefix magic(got 0x%08x while 0x%08x was expected).\n",
                           kSendOperation, __LINE__, answer.prefix, genCP::kCommandPrefix);
        }
        if (answer.requestId != requestId) {
            log.writeError("%s(%s, %zd bytes): Incorrect ACK id: 0x%04x while 0x%04x was expected.\n", kSendOperation,
                           commandName, static_cast<ssize_t>(received), answer.requestId, requestId);
            return ExchangeResult::Failed;
        }
        if (answer.commandId == genCP::kPendingAcknowledge) {
            if (received < genCP::kPendingAcknowledgeSize_bytes) {
                log.writeError("%s(%d): Short packet reported from control channel(got %d bytes while at least %d "
                               "bytes where expected).\n",
                               kSendOperation, __LINE__, static_cast<int>(received),
                               static_cast<int>(genCP::kPendingAcknowledgeSize_bytes));
                return ExchangeResult::Failed;
            }
            if (++pendings > kMaxPendingAcknowledges) {
                log.writeError("%s(%s, %zd bytes): More than %u pending acknowledges in a row.\n", kSendOperation,
                               commandName, static_cast<ssize_t>(received), kMaxPendingAcknowledges);
                return ExchangeResult::PendingLimitReached;
            }
            // 0 would wait without limit in libusb; the device's response time stands in for it.
            const uint16_t pendingTimeout_ms =
                genCP::getUInt16LE(controlInPipe->getBuffer() + genCP::kPendingTimeoutOffset);
            timeout_ms = pendingTimeout_ms != 0 ? pendingTimeout_ms : maxDeviceResponseTime_ms;
            continue;
        }
        const auto expected = static_cast<uint16_t>(commandId + 1);
        if (answer.commandId != expected) {
            log.writeError("%s(%s, %zd bytes): ERROR: Unexpected response: 0x%04x while 0x%04x was expected.\n",
                           kSendOperation, commandName, static_cast<ssize_t>(received), answer.commandId, expected);
            return ExchangeResult::Failed;
        }
        acknowledgeSize_bytes = received;
        return ExchangeResult::Succeeded;
    }
}
