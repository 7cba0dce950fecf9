#pragma once

#include "u3v/U3VPipe.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "osAbstraction/CMutex.h"

class ILogMsgWriter;

// The GenCP control channel of a USB3 Vision device: chunked READMEM and WRITEMEM transactions over the control
// pipes, the rules of one command/acknowledge exchange and the mapping of GenCP statuses onto exceptions. The device
// module derives from it and supplies the USB side (one bulk transfer, the pipe reset) and the device's identity.
// Transactions may come from any thread: each one holds controlChannelLock, a named cross-process mutex, from its
// first to its last chunk, so that two processes that reach the device never interleave their control traffic.
class GenCPControlChannel
{
public:
    // How one command/acknowledge exchange ended.
    enum class ExchangeResult
    {
        Succeeded,
        Failed,
        // More than kMaxPendingAcknowledges pending acknowledges in a row.
        PendingLimitReached
    };

    static constexpr uint32_t kDefaultMaxDeviceResponseTime_ms = 1000;
    // The longest response time taken from a device: an unanswered command holds controlChannelLock, which other
    // processes wait for, that long. A device that needs longer sends pending acknowledges.
    static constexpr uint32_t kMaxAcceptedDeviceResponseTime_ms = 10000;
    // Pending acknowledges one exchange honours; the next one fails it.
    static constexpr uint32_t kMaxPendingAcknowledges = 16;
    // READMEM answers without data in a row that end a read.
    static constexpr uint32_t kMaxEmptyReadAnswers = 3;
    // Appended to the device ID to name controlChannelLock.
    static constexpr char kControlChannelLockSuffix[] = "_U3VDevice_00A2FA40-5A1D-462c-940B-C1A671ED7672";

    virtual ~GenCPControlChannel();
    GenCPControlChannel(const GenCPControlChannel&) = delete;
    GenCPControlChannel& operator=(const GenCPControlChannel&) = delete;

    // Reads size bytes from address into pDestination; size becomes the bytes read. Throws the exception of the
    // failure (ValidateControlChannel, a failed exchange -1010, the device's status, an acknowledge that claims more
    // bytes than it carries -1010, kMaxEmptyReadAnswers answers without data -1010, too many pending acknowledges
    // -1011), with size counting what was read before. No access check.
    void ReadMemoryChunked(uint64_t address, uint8_t* pDestination, size_t& size);
    // Writes size bytes from pSource to address; size becomes the bytes written. Failures as for ReadMemoryChunked;
    // an acknowledge whose byte count differs from the chunk or whose length field is not 4 throws -1010.
    void WriteMemoryChunked(uint64_t address, const uint8_t* pSource, size_t& size);

    // The checks of every transaction: read access (zv::ETLIOError "Lost access for device (%s)."), both pipes
    // (-1010) and buffers that hold a packet (zv::ETLOutOfMemory -1021).
    void ValidateControlChannel() const;
    // Writes the 12-byte header with the current requestId into pPacket; a buffer under 12 bytes throws
    // zv::ETLBufferTooSmall.
    void PrepareCommandHeader(uint8_t* pPacket, size_t bufferSize, uint16_t commandId, uint16_t flags,
                              uint16_t scdLength) const;
    // "Last error: 0x%08x(%d)(%s)" of the calling thread's errno.
    static std::string FormatLastSystemError();

    // The id of the next command.
    uint16_t GetRequestId() const { return requestId; }

protected:
    GenCPControlChannel();

    // Creates controlChannelLock for the device ID; before the first transaction.
    void CreateControlChannelLock(const std::string& deviceID);

    // One exchange on the control pipes, by the caller holding controlChannelLock with both pipes present: sends the
    // command in controlOutPipe's buffer and, when it asks for one, leaves the final acknowledge in controlInPipe's
    // buffer with its size in acknowledgeSize_bytes. requestId advances after every command that went out. A failed
    // exchange is logged and resets the pipe concerned.
    ExchangeResult SendToControlChannel();

    // One bulk transfer of length bytes on a control pipe (OUT from, IN into its buffer) within timeout_ms (0 is
    // never passed). Returns 0 with transferred set, or a negative libusb code.
    virtual int TransferOnControlPipe(U3VPipe& pipe, size_t length, size_t& transferred, uint32_t timeout_ms) = 0;
    // The name of a result of TransferOnControlPipe for log lines.
    virtual std::string DescribeTransferResult(int result) const = 0;
    // Aborts the pipe's transfers and clears its halt; null: only the abort.
    virtual int AbortAndResetPipe(U3VPipe* pPipe) = 0;
    // The device is reachable (its port has read access).
    virtual bool HasControlChannelAccess() const = 0;
    virtual std::string GetControlChannelDeviceID() const = 0;
    virtual const ILogMsgWriter& GetControlChannelLog() const = 0;

    // Guarded by controlChannelLock, as are requestId and acknowledgeSize_bytes.
    std::unique_ptr<U3VPipe> controlOutPipe;
    std::unique_ptr<U3VPipe> controlInPipe;
    uint16_t requestId = 0;
    // Bytes of the last acknowledge that an exchange accepted.
    size_t acknowledgeSize_bytes = 0;
    uint32_t maxDeviceResponseTime_ms = kDefaultMaxDeviceResponseTime_ms;
    std::unique_ptr<zv::CMutex> controlChannelLock;

    // Holds controlChannelLock for a scope; throws zv::ETLGeneralError when the lock cannot be had.
    class ControlChannelGuard
    {
    public:
        explicit ControlChannelGuard(const GenCPControlChannel& channel);
        ~ControlChannelGuard();
        ControlChannelGuard(const ControlChannelGuard&) = delete;
        ControlChannelGuard& operator=(const ControlChannelGuard&) = delete;

    private:
        zv::CMutex& m_lock;
    };

private:
    // Waits for the answer to a command that went out; the request's command id is commandId.
    ExchangeResult ReceiveAcknowledge(uint16_t commandId);
};
