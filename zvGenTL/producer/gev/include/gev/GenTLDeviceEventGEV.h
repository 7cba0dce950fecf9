#pragma once

#include "praxen/GenTLDeviceEvent.h"

#include "gentlcommon/GenTL.h"

#include <cstddef>

// The remote-device events of one GigE Vision device: each message is one message-channel packet as the GVCP client
// received it, the 8-byte command header, two reserved bytes, the event identifier (u16, big endian) and the rest
// of the event.
class GenTLDeviceEventGEV : public GenTLDeviceEvent
{
public:
    // The largest GVCP packet payload.
    static constexpr size_t kMaxEventDataSize_bytes = 548;
    // Header, reserved bytes, identifier and the stream channel index at least.
    static constexpr size_t kMinimumMessageSize_bytes = 16;

    // EVENT_DATA_ID (the identifier as "%.4X" text), EVENT_DATA_VALUE (the bytes after the command header, copied
    // only when they fit; *piOutSize is their count) and EVENT_DATA_NUMID (the identifier as u64) of one message of
    // iInSize bytes. A message below kMinimumMessageSize_bytes or another command throws zv::ETLInvalidParameter, a
    // too small buffer for the identifier zv::ETLBufferTooSmall. Nothing outside the iInSize bytes at pInBuffer is
    // read. Returns 0.
    int GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, void* pOutBuffer,
                         size_t* piOutSize) override;
    size_t GetMaxEventDataSize() const override { return kMaxEventDataSize_bytes; }
};
