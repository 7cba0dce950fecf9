// The GenTL event queries: EventGetDataInfo reads one block of event data, EventGetInfo answers about a handle.
#include "praxen/DataStreamModule.h"
#include "praxen/ErrorHandler.h"
#include "praxen/GenTLDeviceEvent.h"
#include "praxen/eventHandles.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <cstring>

namespace {

// "Buffer too small" with the sizes as unsigned or (zSizes) size_t values.
[[noreturn]] void throwBufferTooSmall(size_t offered, size_t needed, bool zSizes)
{
    if (zSizes)
        throw zv::ETLBufferTooSmall(zv::sprintf("Buffer too small. Got %zu while %zu where needed", offered, needed));
    throw zv::ETLBufferTooSmall(zv::sprintf("Buffer too small. Got %u while %u where needed",
                                            static_cast<unsigned>(offered), static_cast<unsigned>(needed)));
}

// Copies size bytes of pValue to pOutBuffer unless it is null; a smaller *piSize fails.
void copyValue(const void* pValue, size_t size, void* pOutBuffer, const size_t* piSize, bool zSizes)
{
    if (pOutBuffer == nullptr)
        return;
    if (*piSize < size)
        throwBufferTooSmall(*piSize, size, zSizes);
    std::memcpy(pOutBuffer, pValue, size);
}

[[noreturn]] void throwUnsupportedDataInfoCommand(EVENT_DATA_INFO_CMD iInfoCmd, int32_t type)
{
    throw zv::ETLInvalidParameter(
        zv::sprintf("Invalid/unsupported event data info command(%d) for this event type(%d(%s))", iInfoCmd, type,
                    zv::EventTypeToString(type)));
}

void errorEventDataInfo(const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                        void* pOutBuffer, size_t* piOutSize)
{
    if (iInSize < kErrorEventDataBytes)
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid iInSize parameter(needed at least: %zu, got: %zu)", kErrorEventDataBytes, iInSize));
    const auto* pRecord = static_cast<const uint8_t*>(pInBuffer);
    int32_t code = 0;
    std::memcpy(&code, pRecord + offsetof(ErrorRecord, code), sizeof(code));
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    switch (iInfoCmd) {
    case EVENT_DATA_ID:
        type = INFO_DATATYPE_INT32;
        size = sizeof(code);
        copyValue(&code, size, pOutBuffer, piOutSize, false);
        break;
    case EVENT_DATA_VALUE:
        type = INFO_DATATYPE_STRING;
        size = ErrorRecord::kTextBytes;
        // A smaller buffer only learns type and size.
        if (pOutBuffer != nullptr && *piOutSize >= size)
            std::memcpy(pOutBuffer, pRecord + offsetof(ErrorRecord, text), size);
        break;
    case EVENT_DATA_NUMID: {
        type = INFO_DATATYPE_UINT64;
        const uint64_t number = static_cast<uint32_t>(code);
        size = sizeof(number);
        copyValue(&number, size, pOutBuffer, piOutSize, false);
        break;
    }
    default:
        throwUnsupportedDataInfoCommand(iInfoCmd, EVENT_ERROR);
    }
    *piOutSize = size;
    *piType = type;
}

void newBufferEventDataInfo(const void* hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                            INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    if (iInSize < kNewBufferEventDataBytes)
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid iInSize parameter(needed: %zu, got: %zu)", kNewBufferEventDataBytes, iInSize));
    FindNewBufferEventSlot(hEvent);
    const auto* pRecord = static_cast<const uint8_t*>(pInBuffer);
    constexpr size_t kFieldBytes = 8;
    switch (iInfoCmd) {
    case EVENT_DATA_ID:
    case EVENT_DATA_VALUE:
        copyValue(pRecord + (iInfoCmd == EVENT_DATA_ID ? 0 : kFieldBytes), kFieldBytes, pOutBuffer, piOutSize, false);
        break;
    case EVENT_DATA_NUMID:
        *piType = INFO_DATATYPE_UINT64;
        throw zv::ETLResourceOrDataNotAvailable(zv::sprintf("%d(%s) not available for this event type(%d(%s))",
                                                            iInfoCmd, zv::EventDataInfoCmdToString(iInfoCmd),
                                                            EVENT_NEW_BUFFER, zv::EventTypeToString(EVENT_NEW_BUFFER)));
    default:
        throwUnsupportedDataInfoCommand(iInfoCmd, EVENT_NEW_BUFFER);
    }
    *piOutSize = kFieldBytes;
    *piType = INFO_DATATYPE_PTR;
}

void remoteDeviceEventDataInfo(const void* hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                               INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    switch (static_cast<uint32_t>(iInfoCmd)) {
    case EVENT_DATA_ID:
        *piType = INFO_DATATYPE_STRING;
        break;
    case EVENT_DATA_VALUE:
        *piType = INFO_DATATYPE_BUFFER;
        break;
    case EVENT_DATA_NUMID:
        *piType = INFO_DATATYPE_UINT64;
        break;
    default:
        throwUnsupportedDataInfoCommand(iInfoCmd, EVENT_REMOTE_DEVICE);
    }
    ResolveRemoteDeviceEventHandle(hEvent).GetEventDataInfo(pInBuffer, iInSize, iInfoCmd, pOutBuffer, piOutSize);
}

// The handle test of EventGetInfo outside legacy mode.
void validateEventHandle(const void* hEvent, int32_t type, EVENT_INFO_CMD iInfoCmd)
{
    switch (type) {
    case EVENT_ERROR:
        ResolveErrorEventHandle(hEvent);
        return;
    case EVENT_NEW_BUFFER:
        FindNewBufferEventSlot(hEvent);
        return;
    case EVENT_REMOTE_DEVICE:
        FindRemoteDeviceEventSlot(hEvent);
        return;
    default:
        break;
    }
    if (IsUnsupportedEventType(type))
        throw zv::ETLInvalidHandle(zv::sprintf("Unsupported event type(%d(%s)) for this operation(%d)", type,
                                               zv::EventTypeToString(type), iInfoCmd));
    throw zv::ETLInvalidHandle(
        zv::sprintf("Invalid/unsupported event type(%d) for this operation(%d)", type, iInfoCmd));
}

[[noreturn]] void throwTypeNotForOperation(int32_t type, EVENT_INFO_CMD iInfoCmd)
{
    if (IsUnsupportedEventType(type))
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported event type(%d(%s)) for this operation(%d)", type,
                                                  zv::EventTypeToString(type), iInfoCmd));
    throw zv::ETLInvalidParameter(zv::sprintf("Invalid/unsupported event type(%d(%s)) for this operation(%d)", type,
                                              zv::EventTypeToString(type), iInfoCmd));
}

} // namespace

GC_API EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize, EVENT_DATA_INFO_CMD iInfoCmd,
                        INFO_DATATYPE* piType, void* pOutBuffer, size_t* piOutSize)
{
    zv::FrameChecks checks;
    checks.transportLayerOpen = true;
    return zv::gentlFrame("EventGetDataInfo", checks, [&] {
        zv::CheckInfoQueryPointers(piType, piOutSize);
        if (pInBuffer == nullptr)
            throw zv::ETLInvalidParameter("Invalid pInBuffer parameter(NULL)");
        if (hEvent == nullptr)
            throw zv::ETLInvalidHandle("Invalid hEvent parameter(NULL)");
        const int32_t type = EventTypeOfHandle(hEvent);
        switch (type) {
        case EVENT_ERROR:
            errorEventDataInfo(pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
            return;
        case EVENT_NEW_BUFFER:
            newBufferEventDataInfo(hEvent, pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
            return;
        case EVENT_REMOTE_DEVICE:
            remoteDeviceEventDataInfo(hEvent, pInBuffer, iInSize, iInfoCmd, piType, pOutBuffer, piOutSize);
            return;
        default:
            break;
        }
        if (IsUnsupportedEventType(type))
            throw zv::ETLInvalidHandle(
                zv::sprintf("Unsupported event type(%d(%s))", type, zv::EventTypeToString(type)));
        throw zv::ETLInvalidHandle(zv::sprintf("Unsupported event type(%d)", type));
    });
}

GC_API EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    zv::FrameChecks checks;
    checks.transportLayerOpen = true;
    return zv::gentlFrame("EventGetInfo", checks, [&] {
        zv::CheckInfoQueryPointers(piType, piSize);
        if (hEvent == nullptr)
            throw zv::ETLInvalidHandle("Invalid hEvent parameter(NULL)");
        const int32_t type = EventTypeOfHandle(hEvent);
        if (!IsProducerInLegacyMode())
            validateEventHandle(hEvent, type, iInfoCmd);
        const bool supported = type == EVENT_ERROR || type == EVENT_NEW_BUFFER || type == EVENT_REMOTE_DEVICE;
        INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof(uint64_t);
        switch (iInfoCmd) {
        case EVENT_EVENT_TYPE:
            dataType = INFO_DATATYPE_INT32;
            size = sizeof(type);
            copyValue(&type, size, pBuffer, piSize, false);
            break;
        case EVENT_NUM_IN_QUEUE: {
            if (!supported)
                throwTypeNotForOperation(type, iInfoCmd);
            dataType = INFO_DATATYPE_SIZET;
            size_t count = 0;
            if (type == EVENT_ERROR)
                count = ResolveErrorEventHandle(hEvent).GetQueue().size();
            else if (type == EVENT_NEW_BUFFER)
                count = FindNewBufferEventSlot(hEvent).GetOutputQueue().size();
            else
                count = FindRemoteDeviceEventSlot(hEvent).GetNumQueued();
            copyValue(&count, size, pBuffer, piSize, true);
            break;
        }
        case EVENT_NUM_FIRED: {
            if (!supported)
                throwTypeNotForOperation(type, iInfoCmd);
            dataType = INFO_DATATYPE_UINT64;
            uint64_t fired = 0;
            if (type == EVENT_ERROR)
                fired = ResolveErrorEventHandle(hEvent).GetFiredCount();
            else if (type == EVENT_NEW_BUFFER)
                fired = FindNewBufferEventSlot(hEvent).GetImagesDelivered();
            else
                fired = FindRemoteDeviceEventSlot(hEvent).GetFiredCount();
            copyValue(&fired, size, pBuffer, piSize, false);
            break;
        }
        case EVENT_SIZE_MAX:
        case EVENT_INFO_DATA_SIZE_MAX: {
            if (!supported)
                throwTypeNotForOperation(type, iInfoCmd);
            dataType = INFO_DATATYPE_SIZET;
            size_t maximum = kErrorEventDataBytes;
            if (type == EVENT_NEW_BUFFER)
                maximum = kNewBufferEventDataBytes;
            else if (type == EVENT_REMOTE_DEVICE)
                maximum = ResolveRemoteDeviceEventHandle(hEvent).GetMaxEventDataSize();
            copyValue(&maximum, size, pBuffer, piSize, true);
            break;
        }
        default:
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid/unsupported value for iInfoCmd(%d(%s)) in value section",
                                                      iInfoCmd, zv::EventInfoCmdToString(iInfoCmd)));
        }
        *piSize = size;
        *piType = dataType;
    });
}
