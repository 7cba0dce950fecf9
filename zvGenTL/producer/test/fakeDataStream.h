#pragma once

#include "praxen/DataStreamModule.h"
#include "praxen/GenTLBuffer.h"

#include "gentlcommon/GenTL.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

// How a fake stream delivers its blocks.
struct FakeStreamScript
{
    uint32_t payloadType = PAYLOAD_TYPE_IMAGE;
    // The payload of every block; empty: a counter pattern (byte i of block n is n + i) over the whole buffer.
    std::vector<uint8_t> payload;
    // The geometry that the fake reports for every block.
    uint64_t width = 8;
    uint64_t height = 4;
    uint64_t packetsExpected = 4;
    uint64_t lostPackets = 0;
    bool dropTrailer = false;
    // Commands are taken but neither carried out nor answered until AnswerHeldCommands.
    bool holdCommands = false;
    // zvStreamAnnounceBufferMaximum; 0 sets none.
    int32_t announceMaximum = 0;
    size_t bufferAlignment = 1;
    // Chunk tags in big-endian order (as GigE Vision sends them) instead of little endian.
    bool bigEndianTags = false;
    // The sizes of the flows of the stream's GenDC flow table; empty: the stream has no flow table.
    std::vector<uint64_t> flowSizes;
};

// A buffer of the fake stream; its chunk tags are in the order its stream was scripted with.
class FakeBuffer : public GenTLBuffer
{
public:
    FakeBuffer(void* pMemory, size_t size, void* pPrivate, uint64_t timestampFrequency, const ILogMsgWriter* pLogWriter,
               std::string tlType, bool bigEndianTags);

    std::string GetTLType() const override { return m_tlType; }
    void DecodeChunkTag(uint32_t words[2]) const override;
    uint64_t GetPixelFormatNamespace() const override;
    bool IsLeaderRequired() const override { return true; }
    bool IsTrailerRequired() const override { return true; }

private:
    const std::string m_tlType;
    const bool m_bigEndianTags;
};

// The data stream of a fake camera: its capture loop keeps the queued buffers in a pool and, while the acquisition
// runs, fills and delivers them at once by its script.
class FakeDataStream : public DataStreamModule
{
public:
    // How often the capture loop looks at the command queue at least.
    static constexpr uint64_t kCommandPollMs = 200;

    FakeDataStream(uint16_t streamIndex, const ILogMsgWriter* pLogWriter, std::string tlType,
                   const FakeStreamScript& script);
    ~FakeDataStream() override;

    void Listen() override;
    std::unique_ptr<GenTLBuffer> CreateBuffer(void* pMemory, size_t size, void* pPrivate) override;
    void OnBufferQueued(GenTLBuffer* pBuffer) override;
    void NotifyCommand(uint32_t code) override;
    int32_t GetCaptureThreadPriority() const override;
    void OnAcquisitionCountReached() override;
    uint32_t ToGenTLPayloadType(uint32_t technologyPayloadType) const override { return technologyPayloadType; }
    size_t GetBufferAlignment() const override;
    std::string GetDriverTechnology() const override { return "Fake streaming"; }
    size_t GetNumQueuedBuffers() const override { return m_pool.size(); }
    std::string GetTLType() const override { return m_tlType; }
    // The flow table of the script's flow sizes; without flows the base's refusal.
    void PrepareFlowTable() override;

    void SetScript(const FakeStreamScript& script);
    FakeStreamScript Script() const;
    // Answers every command held so far (they stay not carried out); the number answered.
    size_t AnswerHeldCommands();
    // Commands carried out so far.
    size_t CommandsCarriedOut() const;

private:
    void CarryOut(const AcquisitionEngineCommand& command);
    void Deliver(GenTLBuffer& buffer);

    const std::string m_tlType;
    // The technology's pool of queued buffers; a wake-up request ends its next take even before that waits.
    CommandQueue m_pool;
    // Guards m_script, m_held and m_carriedOut.
    mutable std::mutex m_lock;
    FakeStreamScript m_script;
    std::vector<AcquisitionEngineCommand> m_held;
    size_t m_carriedOut = 0;
    // Capture thread only.
    uint64_t m_frameID = 0;
};

} // namespace zv::test
