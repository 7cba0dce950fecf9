#pragma once

#include "gentlcommon/GenTL.h"
#include "gentlcommon/bufferInfoLayouts.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ILogMsgWriter;

namespace zv {

class StreamChannelData;

// Part data types of the consumer's GenTL numbering.
inline constexpr uint64_t kPartDataTypeJPEG = 10;
inline constexpr uint64_t kPartDataTypeJPEG2000 = 11;
// The 32-bit PFNC pixel format namespace.
inline constexpr uint64_t kPixelFormatNamespacePFNC32 = 4;
// More chunks or parts than this in one buffer are refused: no producer delivers them, and the arrays are
// allocated from the producer's counts.
inline constexpr uint64_t kMaxBufferChunkCount = 4096;
inline constexpr uint64_t kMaxBufferPartCount = 4096;

// The description of one delivered buffer. info is the own producer's BUFFER_INFO_FULL record; other producers'
// answers are filled into the same fields. Shared by reference-counted pointer between the capture thread, the
// buffer message queue and the post-processing thread, touched by one of them at a time.
struct GenTLBufferMsg
{
    GenTLBufferMsg();
    GenTLBufferMsg(const GenTLBufferMsg&) = delete;
    GenTLBufferMsg& operator=(const GenTLBufferMsg&) = delete;

    // The chunk array, DSGetBufferChunkData's input.
    SINGLE_CHUNK_DATA* GetChunkData() { return chunks.get(); }
    // Replaces the parts by count records with the defaults (source ID 255, region and purpose ID 65535).
    void ResizePartInfo(size_t count);
    // Replaces the chunks by count zeroed records.
    void ResizeChunkData(size_t count);
    // Back to the state of a message just made, for the next buffer of any channel.
    void Clear();

    BufferInfoFullRecord info;
    size_t partCount = 0;
    std::unique_ptr<BufferPartRecord[]> parts;
    // The channel that filled the record; not owned.
    StreamChannelData* pStream = nullptr;
    // The delivered buffer the record describes.
    BUFFER_HANDLE hBuffer = nullptr;
    size_t chunkCount = 0;
    std::unique_ptr<SINGLE_CHUNK_DATA[]> chunks;
    // The chunk layout differs from the previous chunk buffer of the channel.
    bool chunkLayoutChanged = true;
    // Cleared when a query failed or the content is inconsistent.
    bool valid = true;
    // GenTL result of the last GetBufferInfo: GC_ERR_INVALID_HANDLE for a buffer of a closed stream or one the
    // channel never announced (dropped), GC_ERR_INVALID_BUFFER for one whose description could not be used (its
    // request fails).
    int32_t result = 0;
};

static_assert(sizeof(GenTLBufferMsg::info) == 224, "the message starts with the BUFFER_INFO_FULL record");

// The sum of the part counts of the components of the GenDC container of size bytes at pContainer. False when a
// component header or its count lies outside the container or the component count exceeds kMaxBufferPartCount.
bool CountGenDCParts(const uint8_t* pContainer, uint64_t size, uint64_t& partCount);

// Describes the parts of the GenDC container at pContainer in msg, reading only its first size bytes (the
// delivered bytes, at most the memory announced). Every header, offset and size is checked against size, counts
// against kMaxBufferPartCount; a container that breaks a bound clears msg.valid and leaves no part. frameID names
// the block in the messages; function the caller.
void DescribeGenDCContainer(GenTLBufferMsg& msg, const uint8_t* pContainer, uint64_t size, const ILogMsgWriter& log,
                            const char* function);

// The single part of a JPEG (payload type 5) or JPEG 2000 (6) buffer from msg.info; the JPEG's own dimensions are
// read from its first size bytes at pData (null: none readable).
void DescribeJPEGBuffer(GenTLBufferMsg& msg, const uint8_t* pData, uint64_t size, const ILogMsgWriter& log,
                        const char* function);

} // namespace zv
