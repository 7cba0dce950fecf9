#pragma once

#include "u3v/GenTLBufferU3V.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ILogMsgWriter;

// The USB3 Vision stream's wire side: the stream interface registers (SIRM block of one stream, little-endian), the
// transfer sizes that follow from them, and the leader, trailer and second final transfer of a block as they arrive
// in a buffer's areas. Free of the device and the stream, so that the fuzz target drives them directly.
namespace zv::u3vstream {

// Offsets in the stream's SIRM block.
constexpr uint64_t kSIInfo = 0x00;
constexpr uint64_t kSIControl = 0x04;
constexpr uint64_t kSIRequiredPayloadSize = 0x08;
constexpr uint64_t kSIRequiredLeaderSize = 0x10;
constexpr uint64_t kSIRequiredTrailerSize = 0x14;
constexpr uint64_t kSIMaximumLeaderSize = 0x18;
constexpr uint64_t kSIPayloadTransferSize = 0x1C;
constexpr uint64_t kSIPayloadTransferCount = 0x20;
constexpr uint64_t kSIPayloadFinalTransfer1Size = 0x24;
constexpr uint64_t kSIPayloadFinalTransfer2Size = 0x28;
constexpr uint64_t kSIMaximumTrailerSize = 0x2C;
// USB3 Vision 1.2 with SI Info bit 0.
constexpr uint64_t kSICapability = 0x30;
constexpr uint64_t kSIConfiguration = 0x34;
constexpr uint32_t kSIInfoHasCapabilityRegisters = 1u << 0;
constexpr uint32_t kSICapabilityBit1 = 1u << 1;
constexpr uint32_t kSIControlStreamEnable = 1u << 0;

constexpr uint32_t kLeaderMagic = 0x4C563355;
constexpr uint32_t kTrailerMagic = 0x54563355;

// USB3 Vision payload types.
constexpr uint32_t kPayloadImage = 0x0001;
constexpr uint32_t kPayloadGenDC = 0x1001;
constexpr uint32_t kPayloadGenDCContainer = 0x1002;
constexpr uint32_t kPayloadChunk = 0x4000;
constexpr uint32_t kPayloadImageExtendedChunk = 0x4001;

// Limits of what a device may ask for: the areas are allocated per buffer at these sizes.
constexpr uint32_t kMaxAlignmentExponent = 20;
constexpr uint64_t kMaxLeaderOrTrailerSize_bytes = 1024 * 1024;

// Bytes a leader or trailer must have for the fields that are read.
constexpr size_t kMinLeaderSize_bytes = 20;
constexpr size_t kMinImageLeaderSize_bytes = 50;
constexpr size_t kMinTimestampLeaderSize_bytes = 28;
constexpr size_t kMinTrailerSize_bytes = 28;
constexpr size_t kMinImageOrChunkTrailerSize_bytes = 32;
constexpr size_t kMinExtendedChunkTrailerSize_bytes = 36;

// What the device asks for.
struct StreamInterfaceValues
{
    uint32_t siInfo = 0;
    uint64_t requiredPayloadSize = 0;
    uint32_t requiredLeaderSize = 0;
    uint32_t requiredTrailerSize = 0;
};

// The transfers of one block.
struct TransferLayout
{
    uint64_t transferAlignment = 0;
    // The aligned part of the payload.
    uint64_t payloadSize = 0;
    uint32_t payloadTransferSize = 0;
    uint32_t payloadTransferCount = 0;
    uint64_t finalTransfer1Size = 0;
    uint64_t finalTransfer2Size = 0;
    uint64_t leaderSize = 0;
    uint64_t trailerSize = 0;
    // payloadTransferCount + 2 + one per final transfer.
    uint64_t transfersPerBuffer = 0;
};

// The layout for the device's values; false with the reason (layout untouched) for an alignment exponent above
// kMaxAlignmentExponent, a leader or trailer above kMaxLeaderOrTrailerSize_bytes, or more payload transfers than
// 32 bits count.
bool ComputeTransferLayout(const StreamInterfaceValues& values, uint64_t wMaxPacketSize, uint32_t maxBulkTransferSize,
                           TransferLayout& layout, std::string& reason);

// The GenTL payload type of a USB3 Vision payload type; 0 for others.
uint32_t ToGenTLPayloadType(uint32_t tlPayloadType);

// The transfers of one block are processed in their order, and the buffer's block progress follows them: a payload
// transfer that ends early ends the payload, the trailer may then stand in any later transfer, and the transfers
// after the trailer are ignored.
//
// The leader in the buffer's leader area, of which received bytes arrived: a wrong magic, or fewer bytes than the
// payload type's fields need, is logged and leaves the buffer as it was (false).
bool ProcessLeader(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log);
// One payload transfer of length bytes of which received arrived at pData, in packets of maxPacketSize. A short one
// ends the payload: it may be the trailer itself, or end with it (the device sends no zero-length packet after a
// payload that fills its last packet), or leave the trailer to the next transfer. Counted into the buffer otherwise.
void ProcessPayloadTransfer(GenTLBufferU3V& buffer, const uint8_t* pData, size_t received, size_t length,
                            size_t maxPacketSize, const ILogMsgWriter& log);
// The second final transfer in its area, received bytes: the trailer when the payload ended before it or it holds
// one, else appended to the payload as far as the buffer has room.
void ProcessFinalTransfer2(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log);
// The trailer in the buffer's trailer area, checked like the leader; nothing once the block has ended.
void ProcessTrailer(GenTLBufferU3V& buffer, size_t received, const ILogMsgWriter& log);
// Whether count bytes at pBytes are the trailer of the block whose leader the buffer holds: the magic, the fields of a
// trailer and the leader's block ID.
bool IsTrailerOfBlock(const GenTLBufferU3V& buffer, const uint8_t* pBytes, size_t count);

} // namespace zv::u3vstream
