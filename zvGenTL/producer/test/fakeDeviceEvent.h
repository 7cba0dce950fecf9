#pragma once

#include "praxen/GenTLDeviceEvent.h"

#include <cstddef>

namespace zv::test {

// The remote-device events of a fake camera, read as whole GVCP event packets as a GigE Vision device sends them:
// at most 548 bytes, the event identifier big endian at byte 10, the data after the 8-byte header.
class FakeDeviceEvent : public GenTLDeviceEvent
{
public:
    static constexpr size_t kMaxEventDataBytes = 548;

    // ETLInvalidParameter below 16 bytes; EVENT_DATA_ID the identifier as four upper-case hexadecimal digits,
    // EVENT_DATA_VALUE the bytes after the header, EVENT_DATA_NUMID the identifier as a 64-bit number.
    int GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, void* pOutBuffer,
                         size_t* piOutSize) override;
    size_t GetMaxEventDataSize() const override { return kMaxEventDataBytes; }
};

} // namespace zv::test
