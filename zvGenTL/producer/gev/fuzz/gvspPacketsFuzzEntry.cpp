#include "gvspPacketsFuzzEntry.h"

#include "gev/GenTLBufferGEV.h"
#include "gev/gvspPackets.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

#include <algorithm>
#include <vector>

namespace zv {

namespace {

constexpr size_t kGVSPBufferBytes = 64 * 1024;
constexpr size_t kLargestGVSPInputBytes = 1024 * 1024;

// Reads what a consumer reads of the delivered block; false when a part leaves the buffer.
bool readBack(GenTLBufferGEV_UDP_Socket& buffer, const std::vector<uint8_t>& memory)
{
    const uint64_t begin = reinterpret_cast<uintptr_t>(memory.data());
    if (buffer.GetSizeFilled() > memory.size())
        return false;
    unsigned sum = 0;
    for (const BufferPartRecord& part : buffer.PartRecords()) {
        if (part.base < begin || part.base - begin > memory.size() ||
            part.dataSize > memory.size() - (part.base - begin))
            return false;
        const uint8_t* p = memory.data() + (part.base - begin);
        for (uint64_t i = 0; i < part.dataSize; ++i)
            sum += p[i];
    }
    for (uint8_t byte : memory)
        sum += byte;
    uint8_t record[kBufferInfoFullBytes] = {};
    buffer.GetFullInfo(record);
    for (uint8_t byte : record)
        sum += byte;
    try {
        const uint32_t parts = buffer.GetNumParts();
        for (uint32_t i = 0; i < parts; ++i) {
            uint64_t value = 0;
            size_t size = sizeof(value);
            buffer.GetPartInfo(i, BUFFER_PART_INFO_DATA_SIZE, nullptr, &value, &size);
            sum += static_cast<unsigned>(value);
        }
    } catch (const Ezv&) {
        // Not a multi-part block.
    }
    if (buffer.Delivery().chunkPayloadSize != 0) {
        try {
            buffer.ParseChunks();
        } catch (const ETLParsingChunkData&) {
            // Chunk tags that reach outside the chunk payload.
        }
    }
    (void)buffer.GetTransferredByteCount();
    volatile unsigned sink = sum;
    (void)sink;
    return true;
}

// The resend loop's bookkeeping for one packet ID: the gap before it marked missing, requests up to it; false when
// a request names an ID outside the credit array.
bool followResends(GenTLBufferGEV_UDP_Socket& buffer, uint32_t id, bool batching)
{
    bool inside = true;
    const auto send = [&](uint32_t first, uint32_t last) {
        inside = inside && first <= last && last < buffer.GetSlotCount() && buffer.IsPacketMissing(first);
    };
    const uint32_t next = buffer.GetNextExpectedPacketId();
    if (id < next) {
        buffer.MarkPacketReceived(id);
        buffer.RequestResends(buffer.GetScanPosition(), buffer.GetHighestMissing(), 1, batching, send);
    } else {
        uint64_t marked = 0;
        if (id > next && id - next <= 64)
            buffer.MarkRangeMissing(next, id - 1, 4, &marked);
        if (marked > buffer.GetSlotCount())
            return false;
        buffer.RequestResends(buffer.GetScanPosition(), id, GenTLBufferGEV_UDP_Socket::kNoRequestLimit, batching, send);
        if (id != 0xFFFFFFFF)
            buffer.SetNextExpectedPacketId(id + 1);
    }
    buffer.RequestResends(buffer.GetFirstMissing(), buffer.GetHighestMissing(), 5, batching, send);
    return inside;
}

// The response-timeout step at the fake clock's time; false when a request names an ID outside the credit array
// or one that is not missing, or when the step walks more IDs than the array holds.
bool followTimeouts(GenTLBufferGEV_UDP_Socket& buffer, bool batching)
{
    bool inside = true;
    uint64_t walked = 0;
    const auto send = [&](uint32_t first, uint32_t last) {
        inside = inside && first <= last && last < buffer.GetSlotCount() && buffer.IsPacketMissing(first);
        walked += inside ? last - first + 1 : 0;
    };
    uint64_t marked = 0;
    buffer.ServeResponseTimeout(10, 4, 5, batching, send, &marked);
    return inside && marked <= buffer.GetSlotCount() && walked <= buffer.GetSlotCount();
}

} // namespace

bool checkGVSPPacketsInput(const uint8_t* pData, size_t size)
{
    if (size > kLargestGVSPInputBytes)
        return true;
    CDropAllLogWriter log;
    std::vector<uint8_t> memory(kGVSPBufferBytes, 0);
    GenTLBufferGEV_UDP_Socket buffer(memory.data(), memory.size(), nullptr, 1000000000, &log);
    // A fake clock: every datagram moves it on by its last byte's low bits in milliseconds, so that the input
    // decides which response time-outs pass.
    uint64_t now = 0;
    buffer.SetActivityClock([&now] { return now; });
    buffer.InitResendState(64);
    buffer.SetPacketsExpected(40);
    buffer.SetFlags(true, bsAcquiring);
    bool assigned = false;
    uint64_t blockId = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t{pData[at]} << 8) | pData[at + 1], size - at - 2);
        // An exactly sized copy, so that a read past the datagram is seen.
        const std::vector<uint8_t> datagram(pData + at + 2, pData + at + 2 + length);
        at += 2 + length;
        const gvsp::PacketView packet{datagram.data(), datagram.size()};
        gvsp::GVSPPacketHeader header;
        if (!gvsp::ParseGVSPHeader(packet, header) || header.status != 0 || header.blockId == 0)
            continue;
        if (assigned && header.blockId != blockId) {
            if (header.packetId != 0)
                continue;
            buffer.Reset();
            buffer.InitResendState(64);
            buffer.SetPacketsExpected(40);
            buffer.SetFlags(true, bsAcquiring);
        }
        assigned = true;
        blockId = header.blockId;
        if (!followResends(buffer, header.packetId, (header.blockId & 1) != 0))
            return false;
        buffer.ProcessPacket(packet, header);
        buffer.MarkPacketReceived(header.packetId);
        if (!readBack(buffer, memory))
            return false;
        now += datagram.back() & 0x1F;
        if (!followTimeouts(buffer, (header.blockId & 2) != 0))
            return false;
        // Given up at its time-out: the next block starts afresh.
        if (buffer.IsLostAndDue(10)) {
            buffer.Reset();
            buffer.InitResendState(64);
            buffer.SetPacketsExpected(40);
            buffer.SetFlags(true, bsAcquiring);
            assigned = false;
        }
    }
    return true;
}

} // namespace zv
