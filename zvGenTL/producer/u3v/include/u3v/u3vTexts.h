#pragma once

#include <cstdint>

// Names of GenCP and USB3 Vision numbers for log lines and exception texts. Each function returns a C string: a
// fixed text, or for a value without one the function's pattern filled in, kept in storage of the calling thread
// that stays valid until the same thread calls the same function again. Any thread may call.
namespace zv {

// Transfer kinds of a USB3 Vision stream buffer (GenTLBufferU3V::THandleType).
enum THandleType : uint32_t
{
    htLeader = 0,
    htPayload = 1,
    htFinalTransfer2 = 2,
    htTrailer = 3
};

// GenCP command and acknowledge ids; "UNKNOWN COMMAND(0x%04x)" otherwise.
const char* GenCPCommandName(uint32_t id);
// GenCP status codes; "UNKNOWN STATUS(0x%04x)" otherwise.
const char* GenCPStatusName(uint32_t status);
// USB3 Vision status codes, every other code by GenCPStatusName.
const char* U3VStatusName(int32_t status);
// GenCP event ids; "UNKNOWN EVENT ID(0x%04x)" otherwise.
const char* GenCPEventName(uint32_t id);
// USB3 Vision event ids, every other id by GenCPEventName.
const char* U3VEventName(uint32_t id);
// The file type of a device manifest entry (u16 words in host order): bits 10 to 15 of its third word. A null entry
// has the type kUnknownManifestFileType.
constexpr uint32_t kUnknownManifestFileType = 0xFFFFFFFF;
uint32_t ManifestFileType(const uint16_t* entry);
// "xml" (type 0), "zip" (type 1), "UNKNOWN FILE TYPE" otherwise.
const char* ManifestFileTypeName(const uint16_t* entry);
// USB3 Vision interface protocols; "UNKNOWN INTERFACE PROTOCOL(0x%02x)" otherwise.
const char* U3VInterfaceProtocolName(uint32_t protocol);
// THandleType names; "UNKNOWN GenTLBufferU3V::THandleType(%d)" otherwise.
const char* THandleTypeName(uint32_t type);

} // namespace zv
