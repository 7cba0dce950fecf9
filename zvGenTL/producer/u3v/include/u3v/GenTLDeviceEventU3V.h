#pragma once

#include "praxen/GenTLDeviceEvent.h"

#include "gentlcommon/GenTL.h"

#include <cstddef>

class ILogMsgWriter;

// The remote-device events of one USB3 Vision device. Its messages are the 12-byte packet header followed by one
// event or the whole SCD; the core queues them while a consumer is registered, keeping the newest kQueueLimit.
class GenTLDeviceEventU3V : public GenTLDeviceEvent
{
public:
    static constexpr uint32_t kQueueLimit = 50;
    static constexpr size_t kMaxEventDataSize_bytes = 1024;
    // An event message carries the packet header (12 bytes) and an event header (12 bytes).
    static constexpr size_t kMinimumMessageSize_bytes = 24;

    // pLog: the device's writer of the drop reports (may be null); it must stay valid until ClearLogWriter.
    explicit GenTLDeviceEventU3V(const ILogMsgWriter* pLog = nullptr);

    // EVENT_DATA_ID (the event id as "%.4X" text), EVENT_DATA_VALUE (the bytes from offset 12, copied only when
    // they fit; *piOutSize is their count) and EVENT_DATA_NUMID (the id as u64) of one message of iInSize bytes. A
    // message below kMinimumMessageSize_bytes or another command throws zv::ETLInvalidParameter, a too small buffer
    // for the id zv::ETLBufferTooSmall. Nothing outside the iInSize bytes at pInBuffer is read. Returns 0.
    int GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, void* pOutBuffer,
                         size_t* piOutSize) override;
    size_t GetMaxEventDataSize() const override { return m_maxEventDataSize_bytes; }

private:
    const size_t m_maxEventDataSize_bytes = kMaxEventDataSize_bytes;
};
