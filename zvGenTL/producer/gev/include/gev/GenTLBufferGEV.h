#pragma once

#include "gev/gvspPackets.h"

#include "praxen/GenTLBuffer.h"

#include "osAbstraction/CStopWatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv {

// The buffer of a GigE Vision stream: the GenTL buffer that takes a block's leader and trailer into its buffer
// information (block ID, payload type, timestamp, geometry, chunk fields, parts of a multi-part block). Only the
// stream's capture thread touches it between queuing and delivery. Every part of a multi-part block ends inside
// the buffer memory: what a leader or trailer claims beyond it is clipped.
class GenTLBufferGEV : public GenTLBuffer
{
public:
    GenTLBufferGEV(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                   const ILogMsgWriter* pLogWriter);

    std::string GetTLType() const override { return "GEV"; }
    // GVSP chunk tags are big-endian.
    void DecodeChunkTag(uint32_t words[2]) const override;
    uint64_t GetPixelFormatNamespace() const override;
    // The size filled plus the headers of the block's packets.
    uint64_t GetTransferredByteCount() const override;
    // The base's Reset, then the GVSP payload type, the expected packets, the field info and the ID form.
    void Reset() override;
    bool IsLeaderRequired() const override { return true; }
    bool IsTrailerRequired() const override { return true; }

    // A leader (or the leader part of an all-in packet): assigned, leader seen, block ID, payload type, timestamp,
    // geometry or parts.
    void SetLeaderData(const gvsp::PacketView& packet, const gvsp::GVSPPacketHeader& header);
    // A trailer (or the trailer part of an all-in packet): delivered height, chunk fields, parts' sizes, expected
    // payload packets, trailer seen.
    void SetTrailerData(const gvsp::PacketView& packet, const gvsp::GVSPPacketHeader& header);

    // One packet of the block: leader, trailer, all-in or payload data into the memory; false when it was not
    // taken. Payload that does not fit sets bsDataLargerThanBuffer. A payload packet whose ID came before is a
    // repeat: not taken, not counted.
    bool ProcessPacket(const gvsp::PacketView& packet, const gvsp::GVSPPacketHeader& header);
    // Leader, trailer and every payload packet ID from 1 to the expected count came (an all-in packet is all).
    bool IsBlockComplete() const;
    // Forgets the payload packet IDs that came; Reset does it too.
    void ClearPayloadIds();

    uint16_t GetGVSPPayloadType() const { return m_gvspPayloadType; }
    uint16_t GetLeaderFieldInfo() const { return m_leaderFieldInfo; }
    bool IsExtendedId() const { return m_extendedId; }
    // One more than the highest packet ID accepted in this block; 0 at block start.
    uint32_t GetNextExpectedPacketId() const { return m_nextExpectedPacketId; }
    void SetNextExpectedPacketId(uint32_t id) { m_nextExpectedPacketId = id; }
    // The block timeout in ms: the queue option of TLIZV_DSQueueBufferEx; 0: none.
    uint64_t GetBlockTimeoutMs() const { return GetQueueOption(); }
    CStopWatch& BlockStopwatch() { return m_blockStopwatch; }
    // Milliseconds since the block started.
    uint64_t GetBlockElapsedMs() const;

protected:
    // Payload packets (format 3) go behind the bytes filled so far instead of at their ID's place: for streams
    // whose packets arrive in order.
    void SetPayloadInOrder(bool inOrder) { m_payloadInOrder = inOrder; }

private:
    bool HandlePayload(const gvsp::PacketView& packet, const gvsp::GVSPPacketHeader& header);
    // Marks a payload packet ID as come; false when it came before.
    bool MarkPayloadId(uint64_t packetId);
    bool HasPayloadId(uint64_t packetId) const;
    uint64_t LeaderTimestamp(const gvsp::PacketView& packet, const gvsp::GVSPPacketHeader& header) const;
    // The part list from partCount part info blocks at kMultiPartLeaderPartsOffset; only the blocks that the
    // datagram holds count.
    void ParseMultiPartLeader(const gvsp::PacketView& packet, size_t partCount);
    // The part entries from offset; entries past the datagram leave their part as the leader gave it.
    void SetTrailerDataMultiPart(const gvsp::PacketView& packet, size_t offset, bool withChunks);
    // Makes a part end inside the buffer memory.
    void ClipPart(BufferPartRecord& part) const;

    uint16_t m_gvspPayloadType = 0;
    uint16_t m_leaderFieldInfo = 0;
    bool m_extendedId = false;
    uint32_t m_nextExpectedPacketId = 0;
    bool m_payloadInOrder = false;
    CStopWatch m_blockStopwatch;
    // One bit per payload packet ID that came, grown on demand up to the IDs a block of this buffer can have (a
    // payload packet carries at least one byte), and their count.
    std::vector<uint64_t> m_payloadIdWords;
    uint64_t m_payloadIdCount = 0;
};

// The buffer of a GigE Vision TCP stream: its packets arrive in order, so payload follows what is filled.
class GenTLBufferGEV_Socket : public GenTLBufferGEV
{
public:
    GenTLBufferGEV_Socket(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                          const ILogMsgWriter* pLogWriter)
        : GenTLBufferGEV(pMemory, size, pUserPointer, timestampFrequency, pLogWriter)
    {
        SetPayloadInOrder(true);
    }
};

// The buffer of a GigE Vision UDP stream: the GigE Vision buffer with the per-packet bookkeeping of lost packets.
class GenTLBufferGEV_UDP_Socket : public GenTLBufferGEV
{
public:
    static constexpr uint32_t kNeverMissing = 0xFFFFFFFF;
    static constexpr uint32_t kRecovered = 0xFFFFFFFE;
    static constexpr uint32_t kNoneMissing = 0xFFFFFFFF;

    using GenTLBufferGEV::GenTLBufferGEV;

    // slotCount packet IDs, none missing; the array only grows.
    void InitResendState(size_t slotCount);
    // False (nothing marked) for an ID beyond the slots.
    bool MarkPacketMissing(uint32_t packetId, uint32_t credits);
    // The previous credit value; kNeverMissing for an ID beyond the slots.
    uint32_t MarkPacketReceived(uint32_t packetId);
    bool IsPacketMissing(uint32_t packetId) const;
    uint32_t GetFirstMissing() const { return m_firstMissing; }
    uint32_t GetHighestMissing() const { return m_highestMissing; }
    bool HasMissingPackets() const { return m_firstMissing != kNoneMissing; }
    size_t GetSlotCount() const { return m_credits.size(); }
    // The credits left of a missing ID; kNeverMissing or kRecovered otherwise.
    uint32_t GetCredits(uint32_t packetId) const
    {
        return packetId < m_credits.size() ? m_credits[packetId] : kNeverMissing;
    }

    // Marks first..last missing with credits each, adding each to *pMarked; an ID without a slot marks the block
    // lost and ends the walk (false). Nothing for last below first.
    bool MarkRangeMissing(uint32_t first, uint32_t last, uint32_t credits, uint64_t* pMarked);
    // One PACKETRESEND of first..last; the block's ID and ID form are the caller's.
    using ResendSender = std::function<void(uint32_t first, uint32_t last)>;
    static constexpr uint32_t kNoRequestLimit = 0xFFFFFFFF;
    // Requests the missing IDs of first..last (clipped to the slots and the highest missing ID), each its own
    // request or, batching, each run of consecutive missing IDs one; at most maxRequests requests, each counted in
    // the block's resendsIssued. A missing ID without credits marks the block lost and ends the walk. Unless lost,
    // the scan position moves past the last ID examined and the activity stopwatch restarts. The requests sent.
    uint32_t RequestResends(uint32_t first, uint32_t last, uint32_t maxRequests, bool batching,
                            const ResendSender& send);
    uint32_t GetScanPosition() const { return m_scanPosition; }
    bool IsLost() const { return m_lost; }
    void MarkLost() { m_lost = true; }
    bool IsResendActive() const { return m_resendActive; }
    void SetResendActive() { m_resendActive = true; }
    // A newer block started after this one (its missing packets were asked for then, once).
    bool IsFollowed() const { return m_followed; }
    void SetFollowed() { m_followed = true; }
    // Milliseconds of a steady clock for the activity times: the system's unless a test or fuzz target sets its
    // own.
    using ActivityClock = std::function<uint64_t()>;
    void SetActivityClock(ActivityClock clock) { m_clock = std::move(clock); }
    void RestartActivity() { m_activityMs = NowMs(); }
    uint64_t GetActivityAgeMs() const;
    // The response-timeout step of a block in progress: once due (GetResponseDueInMs), a block without
    // its trailer gets the IDs up to the trailer that its size lets expect marked missing (credits each, counted
    // in *pMarked), up to maxRequests requests go out from its first to its highest missing ID, and it becomes
    // resend-active. Nothing for a lost block or one not yet past the time-out.
    void ServeResponseTimeout(uint32_t timeoutMs, uint32_t credits, uint32_t maxRequests, bool batching,
                              const ResendSender& send, uint64_t* pMarked);
    // The same step without waiting for the time-out, for a block that a newer block followed: the device sent
    // all of it, so what is still missing is lost, not late.
    void RequestMissingNow(uint32_t credits, uint32_t maxRequests, bool batching, const ResendSender& send,
                           uint64_t* pMarked);
    // A lost block whose last activity is at least timeoutMs old: it is given up.
    bool IsLostAndDue(uint32_t timeoutMs) const { return m_lost && GetActivityAgeMs() >= timeoutMs; }
    // Milliseconds until the response-timeout step is due for this block (0: now): timeoutMs after its last
    // request while requested packets are missing, else after its last activity. kNothingDue for a buffer without
    // a block.
    static constexpr uint64_t kNothingDue = UINT64_MAX;
    uint64_t GetResponseDueInMs(uint32_t timeoutMs) const;

private:
    uint64_t NowMs() const;
    // What the response timeout counts from: the last request while requested packets are missing, else the last
    // activity.
    uint64_t GetResponseTimeBaseMs() const;

    std::vector<uint32_t> m_credits;
    uint32_t m_firstMissing = kNoneMissing;
    uint32_t m_highestMissing = 0;
    uint32_t m_scanPosition = 0;
    bool m_lost = false;
    bool m_resendActive = false;
    bool m_followed = false;
    ActivityClock m_clock;
    uint64_t m_activityMs = 0;
    // When the last resend request of this block went out; 0: none yet.
    uint64_t m_lastRequestMs = 0;
};

} // namespace zv
