#pragma once

// The body of the buffer-information fuzz target, shared with the test that replays its seeds: another maker's
// producer whose answers to DSGetBufferInfo, DSGetNumBufferParts, DSGetBufferPartInfo and DSGetBufferChunkData
// (values, sizes, error codes, the bytes of a GenDC container or JPEG block in the buffer) come from the input,
// through the stream channel's buffer-information path. The head's memory is the only memory the answers may lead
// the channel to read; a part described inside a container must lie inside it (aborts otherwise).
#include "layoutFittingFuzzing.h"
#include "streamFuzzRig.h"

#include "gentlconsumer/GenTLBufferMsg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv::fuzzing {

// Bytes of the head's memory in the buffer-information rig.
constexpr uint64_t kBufferInfoFuzzMemoryBytes = 4096;

// The answers of one input; read by the producer functions below while an input runs.
struct BufferInfoScript
{
    LayoutFuzzReader* pReader = nullptr;
    uintptr_t memory = 0;
    uint64_t memoryBytes = 0;
    // The head the buffer was announced with: a producer that names another is refused before anything of its
    // description is read, so the inputs keep to the one the channel accepts.
    uintptr_t userPointer = 0;
};

inline BufferInfoScript& bufferInfoScript()
{
    static BufferInfoScript s_script;
    return s_script;
}

// Mostly success; otherwise a failure a producer gives.
inline GC_ERROR scriptedResult()
{
    static constexpr GC_ERROR kResults[] = {GC_ERR_NOT_IMPLEMENTED,  GC_ERR_NOT_AVAILABLE, GC_ERR_INVALID_HANDLE,
                                            GC_ERR_BUFFER_TOO_SMALL, GC_ERR_ERROR,         GC_ERR_INVALID_PARAMETER};
    const uint64_t pick = bufferInfoScript().pReader->bytes(1);
    return pick < 32 ? kResults[pick % 6] : GC_ERR_SUCCESS;
}

// A value of a buffer field: an address inside, at the end of or past the head's memory, or any other value.
inline uint64_t scriptedValue(bool isAddress)
{
    BufferInfoScript& script = bufferInfoScript();
    if (isAddress && script.pReader->bytes(1) % 4 != 0)
        return script.memory + script.pReader->bytes(2) % (2 * script.memoryBytes);
    return script.pReader->value();
}

// Writes value into the caller's room of *piSize bytes; the size reported back may lie.
inline GC_ERROR scriptedAnswer(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool isAddress)
{
    const GC_ERROR result = scriptedResult();
    if (result != GC_ERR_SUCCESS)
        return result;
    const uint64_t value = scriptedValue(isAddress);
    if (piType != nullptr)
        *piType = static_cast<INFO_DATATYPE>(bufferInfoScript().pReader->bytes(1) % 16);
    if (piSize == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    if (pBuffer != nullptr)
        std::memcpy(pBuffer, &value, std::min(*piSize, sizeof(value)));
    if (bufferInfoScript().pReader->bytes(1) % 8 == 0)
        *piSize = static_cast<size_t>(bufferInfoScript().pReader->value());
    return GC_ERR_SUCCESS;
}

inline GC_ERROR GC_CALLTYPE scriptedDSGetBufferInfo(DS_HANDLE, BUFFER_HANDLE, BUFFER_INFO_CMD iInfoCmd,
                                                    INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    if (iInfoCmd == BUFFER_INFO_PAYLOADTYPE && bufferInfoScript().pReader->bytes(1) % 2 == 0) {
        // The payload types the channel treats apart, often enough to reach each.
        static constexpr uint64_t kTypes[] = {PAYLOAD_TYPE_IMAGE,    PAYLOAD_TYPE_CHUNK_DATA, PAYLOAD_TYPE_JPEG,
                                              PAYLOAD_TYPE_JPEG2000, PAYLOAD_TYPE_CHUNK_ONLY, PAYLOAD_TYPE_MULTI_PART,
                                              PAYLOAD_TYPE_GENDC,    PAYLOAD_TYPE_RAW_DATA};
        const uint64_t type = kTypes[bufferInfoScript().pReader->bytes(1) % 8];
        if (pBuffer != nullptr && piSize != nullptr)
            std::memcpy(pBuffer, &type, std::min(*piSize, sizeof(type)));
        return GC_ERR_SUCCESS;
    }
    if (iInfoCmd == BUFFER_INFO_USER_PTR && piSize != nullptr && pBuffer != nullptr) {
        // The input's answer is read and replaced, so that the inputs read on as they did.
        uint64_t ignored = 0;
        size_t ignoredSize = sizeof(ignored);
        scriptedAnswer(piType, &ignored, &ignoredSize, false);
        const uintptr_t userPointer = bufferInfoScript().userPointer;
        std::memcpy(pBuffer, &userPointer, std::min(*piSize, sizeof(userPointer)));
        return GC_ERR_SUCCESS;
    }
    return scriptedAnswer(piType, pBuffer, piSize, iInfoCmd == BUFFER_INFO_BASE);
}

inline GC_ERROR GC_CALLTYPE scriptedDSGetNumBufferParts(DS_HANDLE, BUFFER_HANDLE, uint32_t* piNumParts)
{
    const GC_ERROR result = scriptedResult();
    if (result == GC_ERR_SUCCESS && piNumParts != nullptr) {
        const uint64_t pick = bufferInfoScript().pReader->bytes(1);
        *piNumParts =
            pick < 200 ? static_cast<uint32_t>(pick % 6) : static_cast<uint32_t>(bufferInfoScript().pReader->value());
    }
    return result;
}

inline GC_ERROR GC_CALLTYPE scriptedDSGetBufferPartInfo(DS_HANDLE, BUFFER_HANDLE, uint32_t,
                                                        BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                                        void* pBuffer, size_t* piSize)
{
    return scriptedAnswer(piType, pBuffer, piSize, iInfoCmd == BUFFER_PART_INFO_BASE);
}

inline GC_ERROR GC_CALLTYPE scriptedDSGetBufferChunkData(DS_HANDLE, BUFFER_HANDLE, SINGLE_CHUNK_DATA* pChunkData,
                                                         size_t* piNumChunks)
{
    const GC_ERROR result = scriptedResult();
    if (result != GC_ERR_SUCCESS || piNumChunks == nullptr)
        return result;
    LayoutFuzzReader& reader = *bufferInfoScript().pReader;
    if (pChunkData == nullptr) {
        const uint64_t pick = reader.bytes(1);
        *piNumChunks = pick < 200 ? pick % 5 : static_cast<size_t>(reader.value());
        return GC_ERR_SUCCESS;
    }
    // The records fit the caller's room; the count reported back may be smaller or larger.
    for (size_t i = 0; i < std::min<size_t>(*piNumChunks, 8); ++i) {
        pChunkData[i].ChunkID = reader.value();
        pChunkData[i].ChunkOffset = static_cast<ptrdiff_t>(reader.value());
        pChunkData[i].ChunkLength = static_cast<size_t>(reader.value());
    }
    if (reader.bytes(1) % 4 == 0)
        *piNumChunks = static_cast<size_t>(reader.value());
    return GC_ERR_SUCCESS;
}

inline void checkPartsInsideMemory(const GenTLBufferMsg& msg, uintptr_t memory, uint64_t memoryBytes, const char* step)
{
    if (msg.info.payloadType != PAYLOAD_TYPE_GENDC || !msg.valid)
        return;
    for (size_t i = 0; i < msg.partCount; ++i) {
        const BufferPartRecord& part = msg.parts[i];
        if (part.base == 0 && part.dataSize == 0)
            continue;
        if (part.base < memory || part.base - memory > memoryBytes ||
            part.dataSize > memoryBytes - (part.base - memory)) {
            std::fprintf(stderr, "after %s: part %zu of %zu at offset %lld, %llu bytes\n", step, i, msg.partCount,
                         static_cast<long long>(part.base - memory), static_cast<unsigned long long>(part.dataSize));
            layoutFuzzFault("a container part lies outside the buffer's memory");
        }
    }
}

// What the first description of an input came to.
struct BufferInfoFuzzResult
{
    bool valid = false;
    uint64_t payloadType = 0;
    size_t partCount = 0;
    size_t chunkCount = 0;
};

// hBuf is rig's head, delivered on its channel; the producer's functions are swapped for the input's answers while
// the input runs.
inline BufferInfoFuzzResult fuzzBufferInfo(StreamFuzzRig& rig, BUFFER_HANDLE hBuf, const uint8_t* pData, size_t size)
{
    LayoutFuzzReader reader(pData, size);
    uint8_t* const pMemory = rig.head().GetCaptureLayout().GetBuffer()->GetBufferPointer();
    const uint64_t memoryBytes = kBufferInfoFuzzMemoryBytes;
    // The bytes the producer delivered: a container, a JPEG block or anything.
    const size_t contentBytes = std::min<size_t>(reader.bytes(2) % (memoryBytes + 1), size);
    std::memset(pMemory, 0, memoryBytes);
    for (size_t i = 0; i < contentBytes; ++i)
        pMemory[i] = static_cast<uint8_t>(reader.bytes(1));

    GenTLProducerAdapter& producer = rig.producer();
    const PDSGetBufferInfo pGetBufferInfo = producer.pDSGetBufferInfo_;
    const PDSGetNumBufferParts pGetNumBufferParts = producer.pDSGetNumBufferParts_;
    const PDSGetBufferPartInfo pGetBufferPartInfo = producer.pDSGetBufferPartInfo_;
    const PDSGetBufferChunkData pGetBufferChunkData = producer.pDSGetBufferChunkData_;
    const uint16_t minor = producer.m_genTLVersionMinor;
    producer.m_genTLVersionMinor = static_cast<uint16_t>(reader.bytes(1) % 7);
    rig.channel().SetGenDCParserEnabled(reader.bytes(1) % 8 != 0);
    BufferInfoScript& script = bufferInfoScript();
    script = BufferInfoScript{&reader, reinterpret_cast<uintptr_t>(pMemory), memoryBytes,
                              reinterpret_cast<uintptr_t>(&rig.head())};
    producer.pDSGetBufferInfo_ = scriptedDSGetBufferInfo;
    producer.pDSGetNumBufferParts_ = scriptedDSGetNumBufferParts;
    producer.pDSGetBufferPartInfo_ = scriptedDSGetBufferPartInfo;
    producer.pDSGetBufferChunkData_ = scriptedDSGetBufferChunkData;

    GenTLBufferMsg msg;
    rig.channel().GetBufferInfo(hBuf, msg);
    checkPartsInsideMemory(msg, reinterpret_cast<uintptr_t>(pMemory), memoryBytes, "the first description");
    const BufferInfoFuzzResult result{msg.valid, msg.info.payloadType, msg.partCount, msg.chunkCount};
    // A second block after the first: the chunk layout comparison and the records kept from before.
    rig.channel().GetBufferInfo(hBuf, msg);
    checkPartsInsideMemory(msg, reinterpret_cast<uintptr_t>(pMemory), memoryBytes, "the second description");

    producer.pDSGetBufferInfo_ = pGetBufferInfo;
    producer.pDSGetNumBufferParts_ = pGetNumBufferParts;
    producer.pDSGetBufferPartInfo_ = pGetBufferPartInfo;
    producer.pDSGetBufferChunkData_ = pGetBufferChunkData;
    producer.m_genTLVersionMinor = minor;
    rig.channel().SetGenDCParserEnabled(true);
    script = BufferInfoScript{};
    return result;
}

} // namespace zv::fuzzing
