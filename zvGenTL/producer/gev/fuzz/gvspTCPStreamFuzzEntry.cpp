/*
 * Drives the framer over a byte source until the source is used up and passes the packets it
 * yields to one receive buffer. Each packet is checked against the framer's limits, copied, and
 * its header parsed; then it is either skipped or processed, after which the buffer's parts are
 * checked. The current block ID and the buffer's next expected packet ID decide which packets are
 * processed. The framer, the source and the buffer live through the whole input, and the buffer is
 * reset for each new block.
 */
#include "gvspTCPStreamFuzzEntry.h"

#include "gev/GenTLBufferGEV.h"
#include "gev/gvspPackets.h"
#include "gev/gvspTCPFraming.h"

#include "base/LogMsgWriter.h"

#include <algorithm>
#include <vector>

namespace zv {

namespace {

constexpr size_t kTCPBlockBufferBytes = 64 * 1024;
constexpr size_t kLargestTCPStreamInputBytes = 1024 * 1024;

// The input as a connection: at most chunk bytes per read; nothing once it is used up.
class TCPByteArraySource : public gvsp::IStreamByteSource
{
public:
    TCPByteArraySource(const uint8_t* pData, size_t size, size_t chunk) : m_pData(pData), m_size(size), m_chunk(chunk) {}

    long Read(uint8_t* pTarget, size_t size, uint32_t, int*) override
    {
        // The position never passes the size, so the difference cannot wrap; at the end of the
        // input it makes the count 0.
        const size_t count = std::min({size, m_chunk, m_size - m_at});
        std::copy(m_pData + m_at, m_pData + m_at + count, pTarget);
        m_at += count;
        return static_cast<long>(count);
    }
    bool AtEnd() const { return m_at == m_size; }
    size_t Position() const { return m_at; }

private:
    const uint8_t* const m_pData;
    const size_t m_size;
    const size_t m_chunk;
    size_t m_at = 0;
};

bool tcpBlockInsideBuffer(GenTLBufferGEV& buffer, const std::vector<uint8_t>& memory)
{
    const uint64_t begin = reinterpret_cast<uintptr_t>(memory.data());
    if (buffer.GetSizeFilled() > memory.size())
        return false;
    // The start is tested first and the size then compared with the room left, so a huge dataSize
    // cannot wrap a sum and slip through.
    for (const BufferPartRecord& part : buffer.PartRecords())
        if (part.base < begin || part.base - begin > memory.size() ||
            part.dataSize > memory.size() - (part.base - begin))
            return false;
    uint8_t record[kBufferInfoFullBytes] = {};
    buffer.GetFullInfo(record);
    return true;
}

} // namespace

bool checkGVSPTCPStreamInput(const uint8_t* pData, size_t size)
{
    if (size < 1 || size > kLargestTCPStreamInputBytes)
        return true;
    const size_t chunk = size_t{pData[0]} + 1;
    CDropAllLogWriter log;
    std::vector<uint8_t> memory(kTCPBlockBufferBytes, 0);
    GenTLBufferGEV_Socket buffer(memory.data(), memory.size(), nullptr, 1000000000, &log);
    gvsp::GVSPTCPFramer framer(log);
    TCPByteArraySource source(pData + 1, size - 1, chunk);
    bool assigned = false;
    uint64_t blockId = 0;
    // Counts over the whole stream, not in a row: the first call that consumes nothing is
    // tolerated, the second fails the input.
    size_t stalls = 0;
    while (!source.AtEnd()) {
        int error = 0;
        const size_t before = source.Position();
        const gvsp::GVSPTCPFramer::Result result = framer.ReadNext(source, &error);
        // Every call reads on, unless the bytes ran out in the middle of a packet.
        if (source.Position() == before && ++stalls > 1)
            return false;
        if (result != gvsp::GVSPTCPFramer::Result::kPacket)
            continue;
        if (framer.PacketSize() > framer.PacketBufferCapacity() ||
            framer.PacketSize() > gvsp::GVSPTCPFramer::kMaxPacketBytes)
            return false;
        // An exactly sized copy, so that a read past the packet is seen.
        const std::vector<uint8_t> packet(framer.Packet(), framer.Packet() + framer.PacketSize());
        const gvsp::PacketView view{packet.data(), packet.size()};
        gvsp::GVSPPacketHeader header;
        if (!gvsp::ParseGVSPHeader(view, header) ||
            packet.size() < gvsp::GVSPTCPFramer::MinimumPacketBytes(header.packetFormat, header.extendedId))
            return false;
        if (header.status != 0 || header.blockId == 0)
            continue;
        // Only packet 0 opens a block. Other packets of a new block are skipped and leave the
        // current block assigned, so its own packets can still follow.
        if (!assigned || header.blockId != blockId) {
            if (header.packetId != 0)
                continue;
            buffer.Reset();
            assigned = true;
            blockId = header.blockId;
        }
        // Packets are taken strictly in order: when 5 is expected, a repeated 4 or an early 6 is
        // skipped and 5 stays expected.
        if (header.packetId != buffer.GetNextExpectedPacketId())
            continue;
        buffer.SetNextExpectedPacketId(header.packetId + 1);
        buffer.ProcessPacket(view, header);
        if (!tcpBlockInsideBuffer(buffer, memory))
            return false;
    }
    return true;
}

} // namespace zv
