#include "genCPExchangeFuzzEntry.h"

#include "u3v/GenCPControlChannel.h"
#include "u3v/genCPPackets.h"
#include "u3v/libusbTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

// Input: a byte whose bit 0 asks for a write instead of a read, the u16 (little-endian) byte count of the
// transaction, the u16 sizes of the acknowledge and the command buffer (each taken modulo 4097), then the answers to
// the transfers in order, each a kind byte, a u16 length and that many bytes (cut to what is left). Every transfer
// takes the next answer: kind bit 0 makes it fail; for a bulk IN the bytes are the acknowledge, with the expected
// request id (bit 1) and the prefix (bit 2) put in when they fit. Without answers left a transfer times out. The
// buffers are allocations of exactly their size, so that ASan sees every access outside them.
namespace {

constexpr size_t kMaxInputSize = 8192;
constexpr size_t kMaxBufferSize = 4096;
constexpr uint8_t kKindFails = 0x1;
constexpr uint8_t kKindFixRequestId = 0x2;
constexpr uint8_t kKindFixPrefix = 0x4;

volatile size_t g_byteSink = 0;

class ScriptedChannel : public GenCPControlChannel
{
public:
    ScriptedChannel(const uint8_t* pAnswers, size_t size, size_t inSize, size_t outSize)
        : m_pAnswers(pAnswers), m_answersSize(size)
    {
        controlChannelLock = std::make_unique<zv::CMutex>();
        controlInPipe = std::make_unique<U3VPipe>(0, 0x81, inSize, inSize);
        controlOutPipe = std::make_unique<U3VPipe>(0, 0x01, outSize, outSize);
    }

    size_t transfers() const { return m_transfers; }

protected:
    int TransferOnControlPipe(U3VPipe& pipe, size_t length, size_t& transferred, uint32_t timeout_ms) override
    {
        ++m_transfers;
        transferred = 0;
        if (length > pipe.getBufferSize() || timeout_ms == 0) {
            std::abort();
        }
        const bool isOut = &pipe == controlOutPipe.get();
        if (isOut) {
            checkCommand(pipe.getBuffer(), length);
        }
        if (m_offset + 3 > m_answersSize) {
            return LIBUSB_ERROR_TIMEOUT;
        }
        const uint8_t kind = m_pAnswers[m_offset];
        size_t answerSize = genCP::getUInt16LE(m_pAnswers + m_offset + 1);
        m_offset += 3;
        answerSize = std::min(answerSize, m_answersSize - m_offset);
        const uint8_t* pAnswer = m_pAnswers + m_offset;
        m_offset += answerSize;
        if ((kind & kKindFails) != 0) {
            return LIBUSB_ERROR_IO;
        }
        if (isOut) {
            transferred = length;
            return LIBUSB_SUCCESS;
        }
        const size_t copied = std::min(answerSize, length);
        std::memcpy(pipe.getBuffer(), pAnswer, copied);
        if ((kind & kKindFixPrefix) != 0 && copied >= 4) {
            genCP::putUInt32LE(pipe.getBuffer(), genCP::kCommandPrefix);
        }
        if ((kind & kKindFixRequestId) != 0 && copied >= genCP::kHeaderSize_bytes) {
            genCP::putUInt16LE(pipe.getBuffer() + 10, GetRequestId());
        }
        transferred = copied;
        return copied < answerSize ? LIBUSB_ERROR_OVERFLOW : LIBUSB_SUCCESS;
    }

    std::string DescribeTransferResult(int result) const override { return std::to_string(result); }
    int AbortAndResetPipe(U3VPipe*) override { return 0; }
    bool HasControlChannelAccess() const override { return true; }
    std::string GetControlChannelDeviceID() const override { return "fuzz"; }
    const ILogMsgWriter& GetControlChannelLog() const override { return m_log; }

private:
    // A command stays inside its buffer and its fields.
    void checkCommand(const uint8_t* pCommand, size_t length) const
    {
        const genCP::PacketHeader header = genCP::readHeader(pCommand);
        if (header.prefix != genCP::kCommandPrefix || genCP::kHeaderSize_bytes + header.length != length ||
            header.flagsOrStatus != genCP::kFlagAcknowledgeRequested) {
            std::abort();
        }
        if (header.commandId == genCP::kReadMemCommand) {
            const uint16_t count = genCP::getUInt16LE(pCommand + genCP::kHeaderSize_bytes + 10);
            if (header.length != genCP::kReadMemCommandDataSize_bytes || count == 0 ||
                count + genCP::kHeaderSize_bytes > controlInPipe->getBufferSize()) {
                std::abort();
            }
        } else if (header.commandId != genCP::kWriteMemCommand || header.length <= genCP::kWriteMemAddressSize_bytes) {
            std::abort();
        }
    }

    const uint8_t* m_pAnswers;
    size_t m_answersSize;
    size_t m_offset = 0;
    size_t m_transfers = 0;
    CDropAllLogWriter m_log;
};

} // namespace

int genCPExchangeFuzzEntry(const uint8_t* pData, size_t size)
{
    constexpr size_t kPrefixSize = 7;
    if (size < kPrefixSize || size > kMaxInputSize) {
        return 0;
    }
    const bool isWrite = (pData[0] & 0x1) != 0;
    const size_t requested = genCP::getUInt16LE(pData + 1);
    const size_t inSize = genCP::getUInt16LE(pData + 3) % (kMaxBufferSize + 1);
    const size_t outSize = genCP::getUInt16LE(pData + 5) % (kMaxBufferSize + 1);
    ScriptedChannel channel(pData + kPrefixSize, size - kPrefixSize, inSize, outSize);
    std::unique_ptr<uint8_t[]> pBytes = std::make_unique<uint8_t[]>(requested == 0 ? 1 : requested);
    size_t transferred = requested;
    try {
        if (isWrite) {
            channel.WriteMemoryChunked(0x1000, pBytes.get(), transferred);
        } else {
            channel.ReadMemoryChunked(0x1000, pBytes.get(), transferred);
        }
        if (transferred != requested) {
            std::abort();
        }
    } catch (const zv::ETransportLayer&) {
        if (transferred > requested) {
            std::abort();
        }
    }
    // Every answer is taken at most once, and a transfer without answer ends the transaction.
    if (channel.transfers() > size) {
        std::abort();
    }
    size_t sum = 0;
    for (size_t i = 0; i < transferred; ++i) {
        sum += pBytes[i];
    }
    g_byteSink = sum;
    return 0;
}
