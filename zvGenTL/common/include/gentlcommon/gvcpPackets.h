#pragma once

#include "gentlcommon/gigEVisionProtocol.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// The records of GVCP packets and the checks of received ones, as pure functions of the bytes received: none reads
// past the size it is given. Multi-byte wire fields are big endian.
namespace zv::GigEVision {

// An acknowledge header in host order.
struct GVCPAckHeader
{
    uint16_t status = 0;
    uint16_t answer = 0;
    uint16_t length = 0;
    uint16_t ackID = 0;
};

// The acknowledge of a register or memory write: its header and the index (registers or bytes written).
struct GVCPWriteAck
{
    GVCPAckHeader header;
    uint16_t reserved = 0;
    uint16_t index = 0;
};

// A discovery acknowledge as received, its numbers in host order and its texts as the device sent them.
struct GVCPDiscoveryAck
{
    GVCPAckHeader header;
    uint16_t specVersionMajor;
    uint16_t specVersionMinor;
    uint32_t deviceMode;
    uint16_t reserved1;
    uint16_t macAddressHigh;
    uint32_t macAddressLow;
    uint32_t ipConfigOptions;
    uint32_t ipConfigCurrent;
    uint8_t reserved2[12];
    uint32_t currentIP;
    uint8_t reserved3[12];
    uint32_t currentSubnetMask;
    uint8_t reserved4[12];
    uint32_t defaultGateway;
    char manufacturerName[32];
    char modelName[32];
    char deviceVersion[32];
    char manufacturerSpecificInformation[48];
    char serialNumber[16];
    char userDefinedName[16];
};
static_assert(sizeof(GVCPDiscoveryAck) == 256 && offsetof(GVCPDiscoveryAck, currentIP) == 44 &&
              offsetof(GVCPDiscoveryAck, manufacturerName) == 80 && offsetof(GVCPDiscoveryAck, userDefinedName) == 240);
// The size of a discovery acknowledge's payload.
constexpr size_t kDiscoveryAck_bytes = sizeof(GVCPDiscoveryAck);

// A discovery acknowledge with the port of the destination that the discovery went to.
struct GVCPDiscoveryACKData
{
    GVCPDiscoveryAck ack;
    uint16_t port;
};

inline void putUInt16(uint8_t* pBytes, uint16_t value)
{
    pBytes[0] = static_cast<uint8_t>(value >> 8);
    pBytes[1] = static_cast<uint8_t>(value);
}

inline void putUInt32(uint8_t* pBytes, uint32_t value)
{
    putUInt16(pBytes, static_cast<uint16_t>(value >> 16));
    putUInt16(pBytes + 2, static_cast<uint16_t>(value));
}

inline uint16_t getUInt16(const uint8_t* pBytes)
{
    return static_cast<uint16_t>((pBytes[0] << 8) | pBytes[1]);
}

inline uint32_t getUInt32(const uint8_t* pBytes)
{
    return (static_cast<uint32_t>(getUInt16(pBytes)) << 16) | getUInt16(pBytes + 2);
}

// The acknowledge header at pBytes (8 bytes).
GVCPAckHeader readAckHeader(const uint8_t* pBytes);
// A discovery acknowledge from its first 256 bytes.
GVCPDiscoveryAck readDiscoveryAck(const uint8_t* pBytes);

// What a datagram received while waiting for the acknowledge of a command is.
enum class AcknowledgeKind
{
    // Too short for a header, or the acknowledge of another request: ignored.
    Foreign,
    // PENDING_ACK: the device asks for more time.
    Pending,
    // The acknowledge of the command.
    Expected,
    // Another answer to the request.
    Unexpected
};

struct AcknowledgeCheck
{
    AcknowledgeKind kind = AcknowledgeKind::Foreign;
    // Valid unless Foreign because of the size.
    GVCPAckHeader header;
    // Pending: the time asked for in ms, -1 when the packet is too short to hold it.
    int32_t pendingTime_ms = -1;
};
AcknowledgeCheck checkAcknowledge(const uint8_t* pBytes, size_t size, uint16_t command, uint16_t requestID);
// Payload bytes an accepted acknowledge of size bytes holds: what came and what its length field says, the less.
size_t acknowledgePayloadHeld(const GVCPAckHeader& header, size_t size);
// The accepted READREG acknowledge of size bytes (header included) to a request for addressCount registers: copies
// the values it holds, at most valuesSize bytes (and at most one payload), to pValues. False when its status is 0
// and it holds fewer values than asked for (as far as valuesSize reaches); a non-zero status is the device's
// answer and gives true.
bool readRegistersAnswer(const uint8_t* pBytes, size_t size, size_t addressCount, void* pValues, size_t valuesSize);

enum class DiscoveryAnswer
{
    TooShort,
    Foreign,
    Unexpected,
    Accepted
};
// A datagram received on the socket of a unicast discovery with requestID (at least 256 bytes to be accepted).
DiscoveryAnswer checkDiscoveryAnswer(const uint8_t* pBytes, size_t size, uint16_t requestID);

enum class BroadcastAnswer
{
    WrongSize,
    WrongAckID,
    WrongAnswer,
    Accepted
};
// A datagram received on the socket of a broadcast command with requestID.
BroadcastAnswer checkBroadcastAnswer(const uint8_t* pBytes, size_t size, uint32_t expectedSize, uint16_t command,
                                     uint16_t requestID);

// What the message channel makes of one datagram of size bytes (key 0x42; fewer than 8 bytes are an invalid
// header and give nothing): calls notify with each
// message for the observers (an EVENT holding several items becomes one message per item, each with the
// datagram's header and the item's length; pBytes is changed for that) and returns the status of its
// acknowledge. *pLeftover receives the bytes of an EVENT that fill no item.
using MessageSink = std::function<void(uint8_t* pMessage, size_t size)>;
uint16_t splitMessageChannelPacket(uint8_t* pBytes, size_t size, const MessageSink& notify, size_t* pLeftover);

} // namespace zv::GigEVision
