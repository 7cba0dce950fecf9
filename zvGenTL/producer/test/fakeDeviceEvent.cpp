/*
 * Answers GetEventDataInfo straight from the bytes of one event packet. The identifier is decoded
 * once, after a length check, and the requested command then picks the form of the answer: number,
 * raw data or text. No state is kept between calls, so the result depends on the arguments alone.
 */
#include "fakeDeviceEvent.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace zv::test {

namespace {

constexpr size_t kPacketHeaderBytes = 8;
constexpr size_t kMinimumPacketBytes = 16;
constexpr size_t kEventIDOffset = 10;

} // namespace

int FakeDeviceEvent::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                      void* pOutBuffer, size_t* piOutSize)
{
    // This check must come before the packet is read: it covers the identifier at bytes 10 and 11
    // and keeps the subtraction of the header size below from wrapping. The shortest accepted
    // packet, 16 bytes, leaves 8 bytes of data.
    if (iInSize < kMinimumPacketBytes)
        throw ETLInvalidParameter(sprintf("Invalid iInSize parameter(needed at least: %d, got: %d)",
                                          static_cast<int>(kMinimumPacketBytes), static_cast<int>(iInSize)));
    const auto* pPacket = static_cast<const uint8_t*>(pInBuffer);
    // High byte first: 0x90 at byte 10 and 0x01 at byte 11 give 0x9001, which EVENT_DATA_ID
    // returns as "9001".
    const uint16_t eventID = static_cast<uint16_t>((pPacket[kEventIDOffset] << 8) | pPacket[kEventIDOffset + 1]);
    switch (iInfoCmd) {
    case EVENT_DATA_NUMID: {
        const uint64_t number = eventID;
        if (pOutBuffer != nullptr) {
            if (*piOutSize < sizeof(number))
                throw ETLBufferTooSmall(
                    sprintf("Buffer too small. Got %zu while %zu where needed", *piOutSize, sizeof(number)));
            std::memcpy(pOutBuffer, &number, sizeof(number));
        }
        *piOutSize = sizeof(number);
        return 0;
    }
    case EVENT_DATA_VALUE: {
        const size_t size = iInSize - kPacketHeaderBytes;
        if (pOutBuffer != nullptr && *piOutSize >= size)
            std::memcpy(pOutBuffer, pPacket + kPacketHeaderBytes, size);
        *piOutSize = size;
        return 0;
    }
    case EVENT_DATA_ID:
        CopyStringToUserBuffer(sprintf("%.4X", eventID), static_cast<char*>(pOutBuffer), piOutSize);
        return 0;
    default:
        throw ETLInvalidParameter(sprintf("Invalid/unsupported event data info command(%d) for this event type(%d(%s))",
                                          iInfoCmd, EVENT_REMOTE_DEVICE, EventTypeToString(EVENT_REMOTE_DEVICE)));
    }
}

} // namespace zv::test
