/*
 * Cuts a TCP byte stream into GVSP packets, each preceded by a 4-byte big-endian length. ReadNext
 * waits for the length, reads that many bytes into one reused buffer and checks them against the
 * header size of their format. TCP keeps no packet boundaries, so the position in the stream must
 * stay exact: a packet left half read ends in kLostFraming or kError, while one that was read
 * whole but cannot be used ends in kDiscarded, after which reading can go on.
 */
#include "gev/gvspTCPFraming.h"

#include "gev/gvspPackets.h"

#include "base/LogMsgWriter.h"

#include <algorithm>

namespace zv::gvsp {

namespace {

constexpr size_t kLengthBytes = 4;
constexpr size_t kGrowStepBytes = 1024 * 1024;

} // namespace

// The initial size must be at least kStandardHeaderBytes, because the path for short packets reads
// into the buffer without growing it.
GVSPTCPFramer::GVSPTCPFramer(const ILogMsgWriter& log) : m_log(log), m_packetBuffer(kInitialPacketBufferBytes) {}

// Returns 0 for a format it does not know, which ReadNext takes as a reason to discard. The
// multi-zone, multi-part and GenDC sizes do not depend on extendedId.
size_t GVSPTCPFramer::MinimumPacketBytes(uint8_t packetFormat, bool extendedId)
{
    const size_t header = extendedId ? kExtendedHeaderBytes : kStandardHeaderBytes;
    switch (packetFormat) {
    case kFormatLeader:
    case kFormatTrailer:
    case kFormatAllIn:
    case kFormatPayload:
    case kFormatH264:
        return header;
    case kFormatMultiZone:
    case kFormatMultiPart:
        return kStandardHeaderBytes + 20;
    case kFormatGenDC:
        return kStandardHeaderBytes + 28;
    default:
        return 0;
    }
}

// Collects partial reads until size bytes are there. On false, *pFailed tells an error from a
// source that had nothing more to give; it is only ever set, so the caller must start it at false.
// The timeout applies to each single read, not to the whole.
bool GVSPTCPFramer::ReadExactly(IStreamByteSource& source, uint8_t* pTarget, size_t size, uint32_t timeoutMs,
                                bool* pFailed, int* pError)
{
    size_t done = 0;
    while (done < size) {
        const long got = source.Read(pTarget + done, size - done, timeoutMs, pError);
        if (got < 0) {
            *pFailed = true;
            return false;
        }
        if (got == 0)
            return false;
        // A source never reports more than it was asked for; a broken one must not move the target past the end.
        if (static_cast<size_t>(got) > size - done) {
            *pFailed = true;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

GVSPTCPFramer::Result GVSPTCPFramer::ReadNext(IStreamByteSource& source, int* pError)
{
    // Cleared first, so that after any result other than kPacket no old packet appears to be
    // present.
    m_packetSize = 0;
    uint8_t lengthBytes[kLengthBytes] = {};
    const long first = source.Read(lengthBytes, kLengthBytes, kLengthWaitMs, pError);
    if (first < 0)
        return Result::kError;
    // Not one byte was consumed, so the framing is intact and the caller can simply try again.
    if (first == 0)
        return Result::kNothing;
    bool failed = false;
    if (static_cast<size_t>(first) > kLengthBytes)
        return Result::kLostFraming;
    // Once part of a length has been taken from the stream, the rest must follow; giving up here
    // would make the next call read a length from the middle of this one.
    if (static_cast<size_t>(first) < kLengthBytes &&
        !ReadExactly(source, lengthBytes + first, kLengthBytes - static_cast<size_t>(first), m_packetWaitMs, &failed,
                     pError))
        return failed ? Result::kError : Result::kLostFraming;
    // The bytes 00 00 05 DC give 1500. Widening to 32 bits first keeps the top byte from being
    // shifted into the sign of an int.
    const uint32_t length = (uint32_t{lengthBytes[0]} << 24) | (uint32_t{lengthBytes[1]} << 16) |
                            (uint32_t{lengthBytes[2]} << 8) | uint32_t{lengthBytes[3]};
    if (length > kMaxPacketBytes) {
        m_log.writeError("%s(%d): Packet length %u exceeds the maximum of %u bytes. The stream cannot be followed "
                         "any longer, the connection will be renewed.\n",
                         "ReadNextPayloadPacketFromSocket", __LINE__, length, kMaxPacketBytes);
        return Result::kLostFraming;
    }
    if (length < kStandardHeaderBytes) {
        m_log.writeError("%s(%d): Short packet received! %u bytes are reported while a GEV streaming packet must at "
                         "least have %zu bytes(GEV 1.x) or %zu (GEV 2.x with extended ID). Dumping now!\n",
                         "ReadNextPayloadPacketFromSocket", __LINE__, length, kStandardHeaderBytes,
                         kExtendedHeaderBytes);
        // The bytes are read although they are useless, so that the next call starts at the next
        // length. A length of 0 reads nothing and is discarded as well.
        if (!ReadExactly(source, m_packetBuffer.data(), length, m_dumpWaitMs, &failed, pError))
            return failed ? Result::kError : Result::kLostFraming;
        return Result::kDiscarded;
    }
    // The buffer grows with the bytes that arrive, not with what a length claims.
    for (size_t done = 0; done < length;) {
        // A packet of 2.5 MiB is read in steps of 1, 1 and 0.5 MiB. The resize can move the
        // buffer, so the target pointer is taken anew in each step.
        const size_t step = std::min<size_t>(length - done, kGrowStepBytes);
        if (m_packetBuffer.size() < done + step)
            m_packetBuffer.resize(done + step);
        if (!ReadExactly(source, m_packetBuffer.data() + done, step, m_packetWaitMs, &failed, pError)) {
            if (failed)
                return Result::kError;
            m_log.writeError("%s(%d): Only part of a packet of %u bytes arrived in time. The connection will be "
                             "renewed.\n",
                             "ReadNextPayloadPacketFromSocket", __LINE__, length);
            return Result::kLostFraming;
        }
        done += step;
    }
    const PacketView packet{m_packetBuffer.data(), length};
    GVSPPacketHeader header;
    // The result can be ignored: length is at least kStandardHeaderBytes here, the only thing the
    // parser insists on.
    ParseGVSPHeader(packet, header);
    const size_t minimum = MinimumPacketBytes(header.packetFormat, header.extendedId);
    // From here on the packet has been read completely, so rejecting it does not disturb the
    // framing.
    if (minimum == 0)
        return Result::kDiscarded;
    if (length < minimum) {
        m_log.writeError("%s(%d): Packet of %u bytes is shorter than the %zu bytes of its header. Packet "
                         "discarded.\n",
                         "ReadNextPayloadPacketFromSocket", __LINE__, length, minimum);
        return Result::kDiscarded;
    }
    m_packetSize = length;
    return Result::kPacket;
}

} // namespace zv::gvsp
