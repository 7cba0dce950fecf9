/*
 * Turns a numeric status of the transport layer into a C++ exception. Zero returns normally, the
 * codes -1001 to -1023 each throw a type of their own, and any other value ends in the general
 * type.
 */
#include "base/Exceptions.h"

namespace zv {

// A result can be passed in unconditionally, since only a nonzero one throws; text becomes the
// exception's message argument.
void throwTransportLayerError(int32_t code, const std::string& text)
{
    switch (code) {
    case 0:
        return;
    case -1001:
        throw ETLGeneralError(text);
    case -1002:
        throw ETLModuleNotInitialised(text);
    case -1003:
        throw ETLNotImplemented(text);
    case -1004:
        throw ETLResourceAlreadyInUse(text);
    case -1005:
        throw ETLAccessDenied(text);
    case -1006:
        throw ETLInvalidHandle(text);
    case -1007:
        throw ETLInvalidID(text);
    case -1008:
        throw ETLNoData(text);
    case -1009:
        throw ETLInvalidParameter(text);
    case -1010:
        throw ETLIOError(text);
    case -1011:
        throw ETLTimeout(text);
    case -1012:
        throw ETLOperationAborted(text);
    case -1013:
        throw ETLInvalidBuffer(text);
    case -1014:
        throw ETLResourceOrDataNotAvailable(text);
    case -1015:
        throw ETLInvalidAddress(text);
    case -1016:
        throw ETLBufferTooSmall(text);
    case -1017:
        throw ETLInvalidIndex(text);
    case -1018:
        throw ETLParsingChunkData(text);
    case -1019:
        throw ETLInvalidValue(text);
    case -1020:
        throw ETLResourceExhausted(text);
    case -1021:
        throw ETLOutOfMemory(text);
    case -1022:
        throw ETLBusy(text);
    case -1023:
        throw ETLAmbiguous(text);
    default:
        // Positive codes land here too. Only this type is given the number, because the type alone
        // no longer tells which code it was: 5 arrives as ETransportLayer(text, 5).
        throw ETransportLayer(text, code);
    }
}

} // namespace zv
