#include "gev/GenTLDeviceEventGEV.h"

#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gvcpPackets.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kEventIdentifierOffset = 10;
constexpr size_t kCommandHeaderSize_bytes = 8;

} // namespace

int GenTLDeviceEventGEV::GetEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                                          void* pOutBuffer, size_t* piOutSize)
{
    if (pInBuffer == nullptr)
        throw zv::ETLInvalidParameter("Invalid pInBuffer parameter(NULL)");
    if (iInSize < kMinimumMessageSize_bytes)
        throw zv::ETLInvalidParameter(zv::sprintf("Invalid iInSize parameter(needed at least: %d, got: %d)",
                                                  static_cast<int>(kMinimumMessageSize_bytes),
                                                  static_cast<int>(std::min<size_t>(iInSize, INT32_MAX))));
    if (piOutSize == nullptr)
        throw zv::ETLInvalidParameter("Invalid piSize parameter(NULL)");
    const auto* pBytes = static_cast<const uint8_t*>(pInBuffer);
    const uint16_t identifier = zv::GigEVision::getUInt16(pBytes + kEventIdentifierOffset);
    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        zv::CopyStringToUserBuffer(zv::sprintf("%.4X", identifier), static_cast<char*>(pOutBuffer), piOutSize);
        return 0;
    case EVENT_DATA_VALUE: {
        const size_t count = iInSize - kCommandHeaderSize_bytes;
        if (pOutBuffer != nullptr && *piOutSize >= count)
            std::copy(pBytes + kCommandHeaderSize_bytes, pBytes + iInSize, static_cast<uint8_t*>(pOutBuffer));
        *piOutSize = count;
        return 0;
    }
    case EVENT_DATA_NUMID:
        zv::CopyValueToUserBuffer<uint64_t>(identifier, pOutBuffer, piOutSize);
        return 0;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf(
            "Invalid/unsupported event data info command(%d) for this event type(%d(%s))", static_cast<int>(iInfoCmd),
            static_cast<int>(EVENT_REMOTE_DEVICE), zv::EventTypeToString(EVENT_REMOTE_DEVICE)));
    }
}
