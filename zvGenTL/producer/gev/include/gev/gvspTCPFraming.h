#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ILogMsgWriter;

namespace zv::gvsp {

// Where the bytes of a GVSP stream over TCP come from: the connection, or a byte array in the fuzzer.
class IStreamByteSource
{
public:
    virtual ~IStreamByteSource() = default;
    // Reads up to size bytes into pTarget, waiting at most timeoutMs for the first of them and for each further
    // one: the count read (0 when nothing came in time), or -1 with the error in *pError when the connection
    // failed or ended.
    virtual long Read(uint8_t* pTarget, size_t size, uint32_t timeoutMs, int* pError) = 0;
};

// The framing of a GVSP stream over TCP: a 4-byte big-endian length, then that many bytes of one GVSP packet.
// Every packet is read whole into the packet buffer; one whose length cannot hold its own header is read and
// thrown away. A length that cannot be a packet or a packet that stops arriving halfway means the framing is
// lost: the caller renews the connection instead of reading packet bytes as a length.
class GVSPTCPFramer
{
public:
    static constexpr size_t kInitialPacketBufferBytes = 65507;
    // Longer lengths are taken for a broken stream.
    static constexpr uint32_t kMaxPacketBytes = 16 * 1024 * 1024;
    static constexpr uint32_t kLengthWaitMs = 2;
    static constexpr uint32_t kPacketWaitMs = 500;
    static constexpr uint32_t kDumpWaitMs = 50;

    enum class Result
    {
        // No length arrived in time.
        kNothing,
        // A packet of PacketSize() bytes is in the packet buffer.
        kPacket,
        // A packet was read and thrown away; the next length follows.
        kDiscarded,
        // The stream cannot be followed any further; the connection must be renewed.
        kLostFraming,
        // The source failed or the connection ended (error in *pError).
        kError,
    };

    explicit GVSPTCPFramer(const ILogMsgWriter& log);

    // The waits inside a packet (the tests shorten them).
    void SetPacketWaitMs(uint32_t packetWaitMs, uint32_t dumpWaitMs)
    {
        m_packetWaitMs = packetWaitMs;
        m_dumpWaitMs = dumpWaitMs;
    }

    Result ReadNext(IStreamByteSource& source, int* pError);
    const uint8_t* Packet() const { return m_packetBuffer.data(); }
    size_t PacketSize() const { return m_packetSize; }
    size_t PacketBufferCapacity() const { return m_packetBuffer.size(); }

    // The bytes a packet of this format must hold at least; 0 for formats the stream does not carry.
    static size_t MinimumPacketBytes(uint8_t packetFormat, bool extendedId);

private:
    // Reads exactly size bytes; false when they did not all come (error in *pError, -1 when the source failed).
    bool ReadExactly(IStreamByteSource& source, uint8_t* pTarget, size_t size, uint32_t timeoutMs, bool* pFailed,
                     int* pError);

    const ILogMsgWriter& m_log;
    std::vector<uint8_t> m_packetBuffer;
    size_t m_packetSize = 0;
    uint32_t m_packetWaitMs = kPacketWaitMs;
    uint32_t m_dumpWaitMs = kDumpWaitMs;
};

} // namespace zv::gvsp
