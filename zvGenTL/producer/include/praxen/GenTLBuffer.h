#pragma once

#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"

#include "base/CountedInstance.h"
#include "base/LogMsgWriter.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/bufferInfoLayouts.h"
#include "osAbstraction/CCriticalSection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// State bits of a buffer (the delivery state of its last block).
enum BufferStateFlags : uint32_t
{
    bsNewData = 0x1,
    bsIncomplete = 0x2,
    bsAcquiring = 0x4,
    bsQueued = 0x8,
    // Copied into the BUFFER_INFO_FULL record; nothing in the producer sets it.
    bsReserved = 0x10,
    bsNoNewData = 0x20,
    // The block was given up after the buffer's delivery time-out.
    bsGivenUpAfterTimeout = 0x40,
    bsLeaderSeen = 0x80,
    bsTrailerSeen = 0x100,
    bsCorrupt = 0x200,
    bsImagePresent = 0x400,
    // Queuing the buffer for a USB transfer failed.
    bsTransferQueueFailed = 0x800,
    bsDataLargerThanBuffer = 0x1000
};

// The bits that a delivery rewrites.
inline constexpr uint32_t kDeliveryFlagsMask =
    bsNewData | bsIncomplete | bsQueued | bsNoNewData | bsGivenUpAfterTimeout | bsDataLargerThanBuffer;
// Mono8 in the GenICam pixel format naming convention: the pixel format of a buffer before its first image.
inline constexpr uint64_t kPixelFormatMono8 = 0x01080001;
// Port addresses of the buffer: the three read-only registers, then the window onto the payload.
inline constexpr uint64_t kBufferPayloadWindowAddress = 0x80000000;
inline constexpr uint64_t kBufferPayloadWindowEnd = 0x100000000;

inline constexpr char kGenTLBufferClassName[] = "GenTLBuffer";

// Allocator of a buffer's payload memory; serves one buffer.
class BufferAllocator
{
public:
    BufferAllocator() = default;
    virtual ~BufferAllocator() = default;
    BufferAllocator(const BufferAllocator&) = delete;
    BufferAllocator& operator=(const BufferAllocator&) = delete;

    // size bytes aligned to alignment, owned by the allocator.
    virtual uint8_t* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free() = 0;
    // Whether the allocator holds an allocation.
    virtual bool HasMemory() const = 0;
};

// The allocator of producer-allocated payloads: one array of size + alignment - 1 bytes.
class BufferAllocator_Heap : public BufferAllocator
{
public:
    ~BufferAllocator_Heap() override;

    // Frees a previous allocation first. An alignment that is not a power of two (0 included) throws
    // std::invalid_argument "align: Invalid alignment" after the allocation, which stays with the allocator; a size
    // whose padding overflows throws std::bad_array_new_length.
    uint8_t* Allocate(size_t size, size_t alignment) override;
    void Free() override;
    bool HasMemory() const override { return m_pRawMemory != nullptr && m_rawSize != 0; }
    const uint8_t* GetRawMemory() const { return m_pRawMemory; }
    size_t GetRawSize() const { return m_rawSize; }

private:
    uint8_t* m_pRawMemory = nullptr;
    size_t m_rawSize = 0;
};

// One buffer of a data stream (BUFFER_HANDLE): the payload memory, the consumer's private pointer and the delivery
// state of the last block received into it, served as a port with three read-only registers and a window onto the
// payload from 0x80000000. The technologies derive from it and fill the delivery state while they hold the buffer
// (between queuing and delivery); the data stream creates, queues, delivers and destroys it.
class GenTLBuffer : public TransportLayerLibInternalPort
{
public:
    // What Reset clears: the geometry and statistics of the delivered block.
    struct DeliveryState
    {
        uint64_t xOffset = 0;
        uint64_t yOffset = 0;
        uint64_t width = 0;
        uint64_t height = 0;
        uint64_t frameID = 0;
        uint64_t dataSize = 0;
        uint64_t packetsReceived = 0;
        uint64_t packetsRecovered = 0;
        uint64_t resendsIssued = 0;
        uint64_t xPadding = 0;
        uint64_t yPadding = 0;
        uint64_t payloadBytesPerPacket = 0;
        uint64_t timestamp = 0;
        uint64_t chunkPayloadSize = 0;
        uint64_t chunkLayoutID = 0;
    };

    // pMemory: the consumer's payload of size bytes, which stays the consumer's; null: allocated with pAllocator,
    // or a BufferAllocator_Heap when none is given (its failure leaves the constructor). pLogWriter: the stream's,
    // not owned.
    GenTLBuffer(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                const ILogMsgWriter* pLogWriter, size_t alignment, std::unique_ptr<BufferAllocator> pAllocator);
    // Frees producer-allocated memory.
    ~GenTLBuffer() override;

    std::string GetModuleName() const override { return "TLBuffer"; }
    // "Buffer_<address>".
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "BufferPort"; }
    // The payload window: an offset at or beyond the buffer size throws ETLInvalidAddress "Invalid address(0x%x)
    // for this port"; a request running past the end delivers what fits, sets *piSize to it and throws
    // ETLInvalidAddress. Other addresses as every module port (the registers are read-only).
    void Read(uint64_t address, void* pBuffer, size_t* piSize) override;
    void Write(uint64_t address, const void* pBuffer, size_t* piSize) override;
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;

    // Turns the two words of a chunk tag, as they lie in the payload, into host order in place.
    virtual void DecodeChunkTag(uint32_t words[2]) const = 0;
    // The GenTL pixel format namespace of the pixel format.
    virtual uint64_t GetPixelFormatNamespace() const = 0;
    // The value section of DSGetBufferInfo by the GenTL size rules (null pBuffer: size query). Most commands are
    // refused while the state flags are 0 (never queued), the image geometry without bsImagePresent.
    virtual void GetInfoValue(BUFFER_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize);
    // The type section; unknown commands throw ETLInvalidParameter "... in data type section".
    virtual INFO_DATATYPE GetInfoDataType(BUFFER_INFO_CMD iInfoCmd) const;
    // One command of the part at partIndex, which must be below the part records' count.
    virtual void GetPartInfoValue(uint32_t partIndex, BUFFER_PART_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize);
    virtual INFO_DATATYPE GetPartInfoDataType(BUFFER_PART_INFO_CMD iInfoCmd) const;
    // Composite buffers are not supported: every known command throws ETLNotImplemented.
    virtual void GetSegmentInfoValue(uint32_t segmentIndex, SEGMENT_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize);
    virtual INFO_DATATYPE GetSegmentInfoDataType(SEGMENT_INFO_CMD iInfoCmd) const;
    // The bytes on the wire for the last block; the base: the size filled.
    virtual uint64_t GetTransferredByteCount() const;
    // Clears the delivery state, the size filled and the flags and sets the pixel format to Mono8; keeps the
    // memory, payload type, packets expected, pixel endianness, queue option and queue count. Overrides call this
    // first.
    virtual void Reset();
    // The buffer information query: *piType (when given) first, then the value (when piSize is given).
    void GetInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    // Writes the fields of the BUFFER_INFO_FULL record (kBufferInfoFullBytes at pRecord); the bytes between them
    // stay as they were.
    void GetFullInfo(uint8_t* pRecord) const;
    // The parts of a multi-part block: the part records, less the one of the chunk data when the buffer carries
    // chunks. 0 for other payload types: a single-part buffer has no part records, and that is no error.
    uint32_t GetNumParts() const;
    // The part index checked against GetNumParts (none: ETLNoData "This buffer does not contain any parts!"), then
    // the type (with piType) and the value (with piSize).
    void GetPartInfo(uint32_t partIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                     size_t* piSize);
    // Always ETLNotImplemented.
    uint32_t GetNumSegments() const;
    // Both pointers required; *piType, then GetSegmentInfoValue.
    void GetSegmentInfo(uint32_t segmentIndex, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                        size_t* piSize);
    // The chunks of the chunk payload, walked once per delivery (ParseChunks). *piNumChunks: the capacity of
    // pChunkData on entry (null pChunkData: size query), the number of chunks on return, also when the array is too
    // small (ETLBufferTooSmall). ETLNoData without chunk payload; the walk's ETLParsingChunkData.
    void GetChunkData(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
    // Walks the chunk tags backwards from the end of the chunk payload into the chunk records, last chunk first;
    // the records cover the chunk payload without gaps. Any tag that would reach outside the chunk payload throws
    // ETLParsingChunkData and leaves the records empty. Only the chunk payload is read.
    void ParseChunks();
    const std::vector<SINGLE_CHUNK_DATA>& GetChunkRecords() const { return m_chunks; }
    // The part records; the technology fills them while it holds the buffer.
    std::vector<BufferPartRecord>& PartRecords() { return m_parts; }
    const std::vector<BufferPartRecord>& PartRecords() const { return m_parts; }

    // Whether a block without leader, or without trailer, is incomplete.
    virtual bool IsLeaderRequired() const = 0;
    virtual bool IsTrailerRequired() const = 0;

    // ORs mask into the flags (set) or clears its bits; whether any bit of mask was set before.
    bool SetFlags(bool set, uint32_t mask);
    uint32_t GetFlags() const { return m_flags.load(); }
    // A value above the buffer size is logged and clipped to it.
    void SetSizeFilled(size_t sizeFilled);
    uint64_t GetSizeFilled() const { return m_sizeFilled; }
    void SetImageOffsetAndSize(size_t xOffset, size_t yOffset, size_t width, size_t height);
    // The count of queue entries of the stream that hold the buffer; saturates at 0xFFFFFFFF and at 0, and the
    // results tell whether it changed.
    bool IncrementQueueCount();
    bool DecrementQueueCount();
    uint32_t GetQueueCount() const;

    uint8_t* GetPayload() const { return m_pPayload; }
    uint64_t GetBufferSize() const { return m_bufferSize; }
    void* GetUserPointer() const { return m_pUserPointer; }
    // Whether the producer allocated the payload (the allocator holds it).
    bool IsProducerAllocated() const { return m_pAllocator && m_pAllocator->HasMemory(); }
    uint64_t GetTimestampFrequency() const { return m_timestampFrequency; }
    uint32_t GetPayloadType() const { return m_payloadType; }
    void SetPayloadType(uint32_t payloadType) { m_payloadType = payloadType; }
    uint64_t GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(uint64_t pixelFormat) { m_pixelFormat = pixelFormat; }
    uint32_t GetPixelEndianness() const { return m_pixelEndianness; }
    void SetPixelEndianness(uint32_t endianness) { m_pixelEndianness = endianness; }
    uint64_t GetPacketsExpected() const { return m_packetsExpected; }
    void SetPacketsExpected(uint64_t count) { m_packetsExpected = count; }
    uint32_t GetQueueOption() const { return m_queueOption; }
    void SetQueueOption(uint32_t option) { m_queueOption = option; }
    DeliveryState& Delivery() { return m_delivery; }
    const DeliveryState& Delivery() const { return m_delivery; }

protected:
    const ILogMsgWriter& GetLogWriter() const { return *m_pLogWriter; }

private:
    // The payload offset of a transfer at address and how many of its requested bytes fit; ETLInvalidAddress at
    // or beyond the buffer size.
    std::pair<uint64_t, size_t> PayloadRange(uint64_t address, size_t requested) const;

    std::unique_ptr<BufferAllocator> m_pAllocator;
    // Guarded by the register lock of the port base; read-only for the port.
    RegisterBlock m_registers;
    const uint64_t m_bufferSize;
    void* const m_pUserPointer;
    const uint64_t m_timestampFrequency;
    const ILogMsgWriter* const m_pLogWriter;
    uint8_t* m_pPayload = nullptr;
    DeliveryState m_delivery;
    std::atomic<uint32_t> m_flags{0};
    uint64_t m_sizeFilled;
    uint32_t m_payloadType = 0;
    uint64_t m_pixelFormat = kPixelFormatMono8;
    uint32_t m_pixelEndianness = 1;
    uint64_t m_packetsExpected = 0;
    uint32_t m_queueOption = 0;
    // Guards m_queueCount; taken last, after every lock of the stream.
    mutable CCriticalSection m_queueCountLock;
    uint32_t m_queueCount = 0;
    std::vector<BufferPartRecord> m_parts;
    // The result of the last successful walk, or empty.
    std::vector<SINGLE_CHUNK_DATA> m_chunks;
    [[no_unique_address]] CountedInstance<GenTLBuffer, kGenTLBufferClassName> m_instanceCount;
};

} // namespace zv
