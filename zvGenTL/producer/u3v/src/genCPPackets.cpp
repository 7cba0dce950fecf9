#include "u3v/genCPPackets.h"

#include "base/Exceptions.h"

namespace genCP {

PacketHeader readHeader(const uint8_t* pBytes)
{
    PacketHeader header;
    header.prefix = getUInt32LE(pBytes);
    header.flagsOrStatus = getUInt16LE(pBytes + 4);
    header.commandId = getUInt16LE(pBytes + 6);
    header.length = getUInt16LE(pBytes + 8);
    header.requestId = getUInt16LE(pBytes + 10);
    return header;
}

void writeHeader(uint8_t* pBytes, const PacketHeader& header)
{
    putUInt32LE(pBytes, header.prefix);
    putUInt16LE(pBytes + 4, header.flagsOrStatus);
    putUInt16LE(pBytes + 6, header.commandId);
    putUInt16LE(pBytes + 8, header.length);
    putUInt16LE(pBytes + 10, header.requestId);
}

uint16_t nextRequestId(uint16_t id)
{
    const auto next = static_cast<uint16_t>(id + 1);
    return next != 0 ? next : 1;
}

void throwForStatus(uint16_t status, const std::string& text)
{
    switch (status) {
    case 0x8001:
        throw zv::ETLNotImplemented(text);
    case 0x8002:
    case 0x800E:
    case 0x800F:
        throw zv::ETLInvalidParameter(text);
    case 0x8003:
    case 0x8005:
        throw zv::ETLInvalidAddress(text);
    case 0x8004:
    case 0x8006:
        throw zv::ETLAccessDenied(text);
    case 0x8007:
        throw zv::ETLBusy(text);
    case 0x800B:
        throw zv::ETLTimeout(text);
    default:
        throw zv::ETLIOError(text);
    }
}

} // namespace genCP
