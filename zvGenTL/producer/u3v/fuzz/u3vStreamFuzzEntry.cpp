#include "u3vStreamFuzzEntry.h"

#include "u3v/GenTLBufferU3V_libusbx.h"
#include "u3v/u3vStreamPackets.h"

#include "base/LogMsgWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// The input: SI Info (4), SI Required Payload Size (8), leader and trailer sizes (4 each), wMaxPacketSize (2), the
// speed class (1), the buffer size (3), then three transfers, each a received length (4) and its bytes (up to the
// next 2-byte length): leader, second final transfer, trailer. Missing bytes read as 0. The layout's sizes are
// checked; the transfers are processed into a buffer whose areas have the layout's sizes (bounded for speed), and
// only the buffer's flags, sizes and the log may change: nothing outside the areas and the payload is touched (the
// sanitizers see that).
namespace {

constexpr size_t kMaxAreaBytes = 8192;
constexpr size_t kMaxBufferBytes = 1 << 20;

class Reader
{
public:
    Reader(const uint8_t* pData, size_t size) : m_pData(pData), m_size(size) {}

    uint64_t take(size_t bytes)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i) {
            value |= static_cast<uint64_t>(m_offset < m_size ? m_pData[m_offset] : 0) << (8 * i);
            ++m_offset;
        }
        return value;
    }
    const uint8_t* rest(size_t& count) const
    {
        count = m_offset < m_size ? m_size - m_offset : 0;
        return m_pData + std::min(m_offset, m_size);
    }
    void skip(size_t count) { m_offset += count; }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_offset = 0;
};

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Copies what the input holds into the area (as the transfer would) and returns the claimed length.
size_t fillArea(Reader& reader, uint8_t* pArea, size_t areaSize)
{
    const size_t claimed = static_cast<size_t>(reader.take(4));
    const size_t length = static_cast<size_t>(reader.take(2));
    size_t available = 0;
    const uint8_t* pBytes = reader.rest(available);
    const size_t count = std::min({length, available, areaSize});
    if (count != 0 && pArea != nullptr) {
        std::memcpy(pArea, pBytes, count);
    }
    reader.skip(count);
    return claimed;
}

} // namespace

int u3vStreamFuzzEntry(const uint8_t* pData, size_t size)
{
    namespace s = zv::u3vstream;
    Reader reader(pData, size);
    s::StreamInterfaceValues values;
    values.siInfo = static_cast<uint32_t>(reader.take(4));
    values.requiredPayloadSize = reader.take(8);
    values.requiredLeaderSize = static_cast<uint32_t>(reader.take(4));
    values.requiredTrailerSize = static_cast<uint32_t>(reader.take(4));
    const uint64_t wMaxPacketSize = reader.take(2);
    const uint32_t maxBulk = (reader.take(1) & 1) != 0 ? 0xF00000 : 0x200000;
    const size_t bufferSize = static_cast<size_t>(reader.take(3)) % kMaxBufferBytes;

    s::TransferLayout layout;
    std::string reason;
    if (s::ComputeTransferLayout(values, wMaxPacketSize, maxBulk, layout, reason)) {
        check(layout.transferAlignment >= 1 && layout.transferAlignment <= s::kMaxLeaderOrTrailerSize_bytes);
        check(layout.payloadSize <= values.requiredPayloadSize);
        check(layout.payloadSize % layout.transferAlignment == 0);
        check(uint64_t{layout.payloadTransferSize} * layout.payloadTransferCount + layout.finalTransfer1Size ==
              layout.payloadSize);
        check(layout.leaderSize >= values.requiredLeaderSize && layout.leaderSize % layout.transferAlignment == 0);
        check(layout.trailerSize >= values.requiredTrailerSize && layout.trailerSize % layout.transferAlignment == 0);
        check(layout.payloadSize + layout.finalTransfer2Size >= values.requiredPayloadSize);
    } else {
        check(!reason.empty());
        layout.leaderSize = layout.trailerSize = layout.finalTransfer2Size = 1024;
    }

    CDropAllLogWriter log;
    zv::GenTLBufferU3V_libusbx buffer(nullptr, bufferSize, nullptr, 1, &log, 0);
    buffer.AllocateAreas(std::min<size_t>(layout.leaderSize, kMaxAreaBytes),
                         std::min<size_t>(layout.trailerSize, kMaxAreaBytes),
                         std::min<size_t>(layout.finalTransfer2Size, kMaxAreaBytes));
    const size_t leaderReceived = fillArea(reader, buffer.GetLeaderArea(), buffer.GetLeaderAreaSize());
    s::ProcessLeader(buffer, leaderReceived, log);
    // The payload transfers: whatever part of the buffer the input says.
    buffer.SetSizeFilled(static_cast<size_t>(reader.take(3)));
    const size_t final2Received = fillArea(reader, buffer.GetFinalTransfer2Area(), buffer.GetFinalTransfer2AreaSize());
    s::ProcessFinalTransfer2(buffer, final2Received, log);
    const size_t trailerReceived = fillArea(reader, buffer.GetTrailerArea(), buffer.GetTrailerAreaSize());
    s::ProcessTrailer(buffer, trailerReceived, log);

    check(buffer.GetSizeFilled() <= buffer.GetBufferSize());
    check(buffer.Delivery().chunkPayloadSize <= buffer.GetBufferSize());
    constexpr uint32_t kKnownFlags = zv::bsLeaderSeen | zv::bsTrailerSeen | zv::bsCorrupt | zv::bsImagePresent;
    check((buffer.GetFlags() & ~kKnownFlags) == 0);
    return 0;
}
