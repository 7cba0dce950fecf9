#pragma once

#include <cstdint>

// The texts of GenTL enumeration values for log lines and messages: the GenTL name of a value, the producer's own
// names for its custom information commands, and for any other value "UNKNOWN OR CUSTOM <ENUMERATION>(<value>)"
// in decimal. Known texts are constants; a fallback text lives in a 64-byte buffer of the calling thread that
// the function's next fallback on that thread overwrites. Callable from any thread; they never fail.
namespace zv {

const char* AcqQueueTypeToString(int32_t value);
const char* AcqStartFlagsToString(int32_t value);
const char* AcqStopFlagsToString(int32_t value);
const char* BufferInfoCmdToString(int32_t value);
const char* BufferPartInfoCmdToString(int32_t value);
const char* DeviceAccessFlagsToString(int32_t value);
const char* DeviceAccessStatusToString(int32_t value);
const char* DeviceInfoCmdToString(int32_t value);
const char* EventDataInfoCmdToString(int32_t value);
const char* EventInfoCmdToString(int32_t value);
const char* EventTypeToString(int32_t value);
const char* FlowInfoCmdToString(int32_t value);
const char* GCErrorToString(int32_t value);
const char* InfoDatatypeToString(int32_t value);
const char* InterfaceInfoCmdToString(int32_t value);
const char* PartDatatypeIDToString(int32_t value);
const char* PayloadTypeToString(int32_t value);
const char* PortInfoCmdToString(int32_t value);
const char* SegmentInfoCmdToString(int32_t value);
const char* StreamInfoCmdToString(int32_t value);
const char* TLInfoCmdToString(int32_t value);
const char* URLInfoCmdToString(int32_t value);

} // namespace zv
