#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The GenCP packets of the USB3 Vision control channel: command, acknowledge and pending acknowledge. Every field is
// little-endian. Pure functions; any thread.
namespace genCP {

constexpr uint32_t kCommandPrefix = 0x43563355; // "U3VC"
constexpr uint32_t kEventPrefix = 0x45563355;   // "U3VE"
constexpr uint16_t kFlagAcknowledgeRequested = 0x4000;

constexpr uint16_t kReadMemCommand = 0x0800;
constexpr uint16_t kReadMemAcknowledge = 0x0801;
constexpr uint16_t kWriteMemCommand = 0x0802;
constexpr uint16_t kWriteMemAcknowledge = 0x0803;
constexpr uint16_t kPendingAcknowledge = 0x0805;
constexpr uint16_t kEventCommand = 0x0C00;

constexpr size_t kHeaderSize_bytes = 12;
// READMEM command data: u64 address, u16 reserved, u16 byte count.
constexpr size_t kReadMemCommandDataSize_bytes = 12;
// WRITEMEM command data: u64 address, then the bytes to write.
constexpr size_t kWriteMemAddressSize_bytes = 8;
// WRITEMEM acknowledge data: u16 reserved, u16 bytes written.
constexpr size_t kWriteMemAcknowledgeDataSize_bytes = 4;
constexpr size_t kWriteMemBytesWrittenOffset = 14;
// Pending acknowledge data: u16 reserved, u16 new timeout in ms.
constexpr size_t kPendingTimeoutOffset = 14;
constexpr size_t kPendingAcknowledgeSize_bytes = 16;
constexpr size_t kWriteMemAcknowledgeSize_bytes = kHeaderSize_bytes + kWriteMemAcknowledgeDataSize_bytes;
constexpr size_t kReadMemCommandSize_bytes = kHeaderSize_bytes + kReadMemCommandDataSize_bytes;

// The largest chunks the 16-bit fields can carry: the READMEM byte count, and the WRITEMEM length field that
// counts the address too.
constexpr size_t kMaxReadMemChunk_bytes = 0xFFFF;
constexpr size_t kMaxWriteMemChunk_bytes = 0xFFFF - kWriteMemAddressSize_bytes;

// The smallest pipe buffers a transaction can use: a READMEM command, and an acknowledge with one byte of data.
constexpr size_t kMinCommandBufferSize_bytes = kReadMemCommandSize_bytes;
constexpr size_t kMinAcknowledgeBufferSize_bytes = kHeaderSize_bytes + 1;

inline uint16_t getUInt16LE(const uint8_t* pBytes)
{
    return static_cast<uint16_t>(pBytes[0] | (pBytes[1] << 8));
}

inline uint32_t getUInt32LE(const uint8_t* pBytes)
{
    return static_cast<uint32_t>(getUInt16LE(pBytes)) | (static_cast<uint32_t>(getUInt16LE(pBytes + 2)) << 16);
}

inline uint64_t getUInt64LE(const uint8_t* pBytes)
{
    return static_cast<uint64_t>(getUInt32LE(pBytes)) | (static_cast<uint64_t>(getUInt32LE(pBytes + 4)) << 32);
}

inline void putUInt16LE(uint8_t* pBytes, uint16_t value)
{
    pBytes[0] = static_cast<uint8_t>(value);
    pBytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void putUInt32LE(uint8_t* pBytes, uint32_t value)
{
    putUInt16LE(pBytes, static_cast<uint16_t>(value));
    putUInt16LE(pBytes + 2, static_cast<uint16_t>(value >> 16));
}

inline void putUInt64LE(uint8_t* pBytes, uint64_t value)
{
    putUInt32LE(pBytes, static_cast<uint32_t>(value));
    putUInt32LE(pBytes + 4, static_cast<uint32_t>(value >> 32));
}

// The 12-byte header of a command (flags) or acknowledge (status).
struct PacketHeader
{
    uint32_t prefix = 0;
    uint16_t flagsOrStatus = 0;
    uint16_t commandId = 0;
    uint16_t length = 0;
    uint16_t requestId = 0;
};

// pBytes holds at least kHeaderSize_bytes.
PacketHeader readHeader(const uint8_t* pBytes);
void writeHeader(uint8_t* pBytes, const PacketHeader& header);

// The request id after id: the next value, 1 instead of 0 after 0xFFFF (0 is only ever the first).
uint16_t nextRequestId(uint16_t id);

// Throws the transport-layer exception of a GenCP status with text: 0x8001 zv::ETLNotImplemented, 0x8002, 0x800E
// and 0x800F zv::ETLInvalidParameter, 0x8003 and 0x8005 zv::ETLInvalidAddress, 0x8004 and 0x8006
// zv::ETLAccessDenied, 0x8007 zv::ETLBusy, 0x800B zv::ETLTimeout, any other (0 included) zv::ETLIOError.
[[noreturn]] void throwForStatus(uint16_t status, const std::string& text);

} // namespace genCP
