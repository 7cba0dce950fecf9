#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

// What the packet size search needs of a device's stream channel: its SCPSx register and the socket that the
// test packets reach.
class PacketSizeNegotiationLink
{
public:
    virtual ~PacketSizeNegotiationLink() = default;
    // False without acknowledge; the status of an acknowledge in *pStatus.
    virtual bool ReadPacketSizeRegister(uint32_t* pValue, uint16_t* pStatus) = 0;
    virtual bool WritePacketSizeRegister(uint32_t value, uint16_t* pStatus) = 0;
    // One datagram of the device within timeoutMs into pBuffer: its size; 0 when none came; -1 with the error code
    // in *pError when the receive failed.
    virtual int ReceiveTestPacket(uint8_t* pBuffer, size_t size, uint32_t timeoutMs, int* pError) = 0;
};

struct PacketSizeNegotiationSettings
{
    uint32_t streamIndex = 0;
    // The adapter's MTU; 0 when it reports none.
    uint32_t interfaceMtu = 0;
    std::string interfaceName;
    std::string adapterAddress;
    // The device's MAC carries one of the system maker's own OUIs.
    bool makerDevice = false;
    // The device fills test packets with the test pattern.
    bool useTestData = false;
    // packetSizeNegotiationMode: start at 576 and double instead of starting at the MTU.
    bool startSmall = false;
};

// The expected payload of a test packet: the low bytes of a 16-bit LFSR started at 0xFFFF.
std::vector<uint8_t> TestPacketPattern(size_t size);

// Finds the largest packet size that the device's test packets reach the host with intact and writes it into
// SCPSx with the do-not-fragment bit. A configure or fire failure puts back the value read first, and so does a
// search in which not one test packet arrived (a device that sends none, a path that drops all), with a warning:
// its sizes were guesses. The size written; 576 without writing anything when SCPSx cannot be read.
uint16_t NegotiatePacketSize(PacketSizeNegotiationLink& link, const PacketSizeNegotiationSettings& settings,
                             const ILogMsgWriter& log);

} // namespace zv
