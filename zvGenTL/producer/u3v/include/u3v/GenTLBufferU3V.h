#pragma once

#include "praxen/GenTLBuffer.h"
#include "u3v/u3vTexts.h"

#include "osAbstraction/CStopWatch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// The buffer of a USB3 Vision stream: the GenTL buffer with the areas that the leader, the trailer and the second
// final transfer are received into, the protocol overhead of the last block and the stopwatch of the block timeout.
// The back end adds the transfer slots. The stream's threads use it between queuing and delivery only.
class GenTLBufferU3V : public GenTLBuffer
{
public:
    using THandleType = zv::THandleType;

    // How far the block in the buffer got while its transfers are collected. Its payload may end before its payload
    // transfers do (a variable-sized block, or one the device cut short): the trailer then comes in the next
    // transfer. Once the trailer is in, the transfers after it hold nothing of the block.
    enum class BlockProgress
    {
        Payload,
        TrailerNext,
        Ended
    };
    // What the stream must do about its other transfers after this buffer: a leader transfer that held no leader
    // leaves the later transfers out of step with the blocks, a stall leaves the endpoint halted.
    enum class StreamFault
    {
        None,
        NoLeader,
        Stall
    };

    // scratchSize: the initial size of each of the three areas (replaced at every queuing into the kernel).
    GenTLBufferU3V(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                   const ILogMsgWriter* pLogWriter, size_t scratchSize);

    std::string GetTLType() const override { return "U3V"; }
    // USB3 Vision chunk tags are little-endian already.
    void DecodeChunkTag(uint32_t words[2]) const override;
    uint64_t GetPixelFormatNamespace() const override;
    // Size filled plus the leader and trailer bytes of the payload type.
    uint64_t GetTransferredByteCount() const override;
    // The base's Reset, then the payload type and the protocol overhead become 0, the block progress Payload and
    // the stream fault None.
    void Reset() override;
    bool IsLeaderRequired() const override { return true; }
    bool IsTrailerRequired() const override { return true; }

    // The back end's transfer slots: n payload slots (one less with a second final transfer).
    virtual void SetTransferCount(size_t n, bool hasFinalTransfer2) = 0;
    // A kind above htTrailer addresses the leader slot; a payload index outside the slots reads as not queued.
    virtual bool IsTransferQueued(uint32_t kind, size_t index) const = 0;
    virtual void SetTransferQueued(bool isQueued, uint32_t kind, size_t index) = 0;
    virtual size_t GetPayloadSlotCount() const = 0;

    // The leader and trailer bytes of a USB3 Vision payload type; an unknown type leaves the overhead unchanged.
    void SetProtocolOverhead(uint32_t tlPayloadType);
    uint64_t GetProtocolOverhead() const { return m_protocolOverhead; }

    // Replaces the three areas by zero-filled ones of these sizes.
    void AllocateAreas(size_t leaderSize, size_t trailerSize, size_t finalTransfer2Size);
    uint8_t* GetLeaderArea() const { return m_pLeader.get(); }
    size_t GetLeaderAreaSize() const { return m_leaderSize; }
    uint8_t* GetTrailerArea() const { return m_pTrailer.get(); }
    size_t GetTrailerAreaSize() const { return m_trailerSize; }
    uint8_t* GetFinalTransfer2Area() const { return m_pFinalTransfer2.get(); }
    size_t GetFinalTransfer2AreaSize() const { return m_finalTransfer2Size; }

    // The U3V payload type of the last leader seen (0 before one).
    uint32_t GetTLPayloadType() const { return m_tlPayloadType; }
    void SetTLPayloadType(uint32_t type) { m_tlPayloadType = type; }
    // The block ID of the last leader seen.
    uint64_t GetLeaderBlockID() const { return m_leaderBlockID; }
    void SetLeaderBlockID(uint64_t id) { m_leaderBlockID = id; }

    BlockProgress GetBlockProgress() const { return m_blockProgress; }
    void SetBlockProgress(BlockProgress progress) { m_blockProgress = progress; }
    StreamFault GetStreamFault() const { return m_streamFault; }
    // The first fault of the block stays.
    void SetStreamFault(StreamFault fault)
    {
        if (m_streamFault == StreamFault::None) {
            m_streamFault = fault;
        }
    }

    CStopWatch& GetStopWatch() { return m_stopWatch; }
    // Milliseconds since the stopwatch was last restarted.
    uint64_t GetElapsedMs() const;
    // The block timeout in ms: the queue option of the last queuing (TLIZV_DSQueueBufferEx); 0: none.
    uint64_t GetBlockTimeoutMs() const { return GetQueueOption(); }
    // A block timeout that is set and has passed.
    bool HasBlockTimedOut() const { return GetBlockTimeoutMs() != 0 && GetBlockTimeoutMs() < GetElapsedMs(); }

private:
    std::unique_ptr<uint8_t[]> m_pFinalTransfer2;
    size_t m_finalTransfer2Size = 0;
    std::unique_ptr<uint8_t[]> m_pLeader;
    size_t m_leaderSize = 0;
    std::unique_ptr<uint8_t[]> m_pTrailer;
    size_t m_trailerSize = 0;
    uint64_t m_protocolOverhead = 0;
    uint32_t m_tlPayloadType = 0;
    uint64_t m_leaderBlockID = 0;
    BlockProgress m_blockProgress = BlockProgress::Payload;
    StreamFault m_streamFault = StreamFault::None;
    CStopWatch m_stopWatch;
};

} // namespace zv
