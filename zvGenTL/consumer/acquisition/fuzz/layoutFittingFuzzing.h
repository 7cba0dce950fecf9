#pragma once

// The body of the layout-fitting fuzz target, shared with the test that replays generated inputs: producer-reported
// geometry, sizes and parts through HandleImageData, HandleMultiPartData and the chunk geometry fitting of a request
// whose layout holds a fixed block of memory. Aborts when the layout ends up describing more than that memory or
// the memory moved.
#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/ChunkDecodingContext.h"
#include "gentlconsumer/GenTLBufferMsg.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zv::fuzzing {

// Bytes of the request's memory.
constexpr uint64_t kLayoutFuzzMemoryBytes = 4096;

// Fields of the input, little-endian; zeros once it is used up.
class LayoutFuzzReader
{
public:
    LayoutFuzzReader(const uint8_t* pData, size_t size) : m_pData(pData), m_size(size) {}

    uint64_t bytes(size_t count)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t{m_offset < m_size ? m_pData[m_offset++] : uint8_t{0}} << (8 * i);
        return value;
    }
    // All ones, a small, a 16-bit, a 32-bit or any 64-bit value: the forms failed queries and liars give.
    uint64_t value()
    {
        switch (bytes(1) % 5) {
        case 0:
            return std::numeric_limits<uint64_t>::max();
        case 1:
            return bytes(1);
        case 2:
            return bytes(2);
        case 3:
            return bytes(4);
        default:
            return bytes(8);
        }
    }
    uint64_t pixelFormat()
    {
        static constexpr uint64_t kCodes[] = {0x01080001, 0x01100003, 0x01080009, 0x02180014, 0x0210001F,
                                              0x01080116, 0x010C0047, 0};
        const uint64_t pick = bytes(1);
        return pick < 8 ? kCodes[pick] : pick < 16 ? bytes(4) : kCodes[pick % 8];
    }
    uint64_t pixelFormatNamespace()
    {
        static constexpr uint64_t kNamespaces[] = {1, 4, 0, 2};
        return kNamespaces[bytes(1) % 4];
    }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_offset = 0;
};

[[noreturn]] inline void layoutFuzzFault(const char* what)
{
    std::fprintf(stderr, "layoutFitting fuzz: %s\n", what);
    std::abort();
}

inline void checkLayoutInsideMemory(const CImageLayout2D& layout, const void* pMemory, const char* step)
{
    const CBuffer* pBuffer = layout.GetBuffer();
    if (pBuffer == nullptr || pBuffer->GetRawPointer() != pMemory) {
        std::fprintf(stderr, "after %s: offset %d, image size %llu, allocated %llu\n", step,
                     pBuffer ? pBuffer->GetDataOffset() : -1,
                     static_cast<unsigned long long>(layout.GetImageSize()),
                     static_cast<unsigned long long>(pBuffer ? pBuffer->GetAllocatedSize() : 0));
        layoutFuzzFault("the request's memory moved");
    }
    const uint64_t end = static_cast<uint64_t>(pBuffer->GetDataOffset()) +
                         CGenTLFunc::LayoutBytes(layout.GetPixelFormat(), layout.GetWidth(), layout.GetHeight());
    if (end > pBuffer->GetAllocatedSize() || layout.GetImageSize() > pBuffer->GetAllocatedSize()) {
        std::fprintf(stderr, "after %s\n", step);
        layoutFuzzFault("the layout describes more than the request's memory");
    }
}

// head's capture layout must hold kLayoutFuzzMemoryBytes of memory at least; it is reset for every input.
inline void fuzzLayoutFitting(CGenTLFunc& func, ProcHeadGenTLConsumer& head, CGenTLFunc::ChunkDecodingContext& context,
                              const uint8_t* pData, size_t size)
{
    CImageLayout2D& layout = head.GetCaptureLayout();
    CBuffer* const pBuffer = layout.GetBuffer();
    pBuffer->SetDataOffset(0);
    layout.Allocate(ibpfMono8, 0, 0);
    layout.SetImageSize(kLayoutFuzzMemoryBytes);
    head.SetCurrentLayout(&layout);
    const void* const pMemory = pBuffer->GetRawPointer();
    uint8_t* const pImage = pBuffer->GetBufferPointer();

    LayoutFuzzReader reader(pData, size);
    GenTLBufferMsg msg;
    BufferInfoFullRecord& info = msg.info;
    info.pixelFormatNamespace = reader.pixelFormatNamespace();
    info.pixelFormat = reader.pixelFormat();
    info.width = reader.value();
    info.height = reader.value();
    info.xPadding = reader.value();
    info.yPadding = reader.value();
    info.xOffset = reader.value();
    info.yOffset = reader.value();
    info.sizeFilled = reader.value();
    info.deliveredChunkPayloadSize = reader.bytes(1) % 2 != 0 ? reader.value() : 0;
    info.imagePresent = static_cast<uint8_t>(reader.bytes(1) % 2);
    info.noNewData = static_cast<uint8_t>(reader.bytes(1) % 4 == 0);
    info.payloadType = reader.bytes(1) % 12;
    info.base = reinterpret_cast<uintptr_t>(pImage);
    const size_t partCount = reader.bytes(1) % 5;
    msg.ResizePartInfo(partCount);
    for (size_t i = 0; i < partCount; ++i) {
        BufferPartRecord& part = msg.parts[i];
        static constexpr uint64_t kTypes[] = {1, 2, 5, 9, 10, 11, 1000, 0x4000, 0x4001, 0x4200, 0x4105, 0};
        part.base = reinterpret_cast<uintptr_t>(pImage) + reader.bytes(2) % (2 * kLayoutFuzzMemoryBytes);
        part.dataSize = reader.value();
        part.dataType = kTypes[reader.bytes(1) % 12];
        part.dataFormat = reader.pixelFormat();
        part.dataFormatNamespace = reader.pixelFormatNamespace();
        part.width = reader.value();
        part.height = reader.value();
        part.deliveredImageHeight = reader.value();
        part.xPadding = reader.value();
        part.xOffset = reader.value();
        part.yOffset = reader.value();
    }

    func.HandleImageData(head, msg, layout);
    checkLayoutInsideMemory(layout, pMemory, "HandleImageData");
    info.frameCorrupt = 0;
    func.HandleMultiPartData(head, msg, layout, context, reader.bytes(1) % 2 != 0);
    checkLayoutInsideMemory(layout, pMemory, "HandleMultiPartData");
    head.SetCurrentLayout(&layout);
    try {
        func.ResizeImageLayout(head, msg);
    } catch (const Ezv&) {
        // An inconsistent geometry is reported by the exception.
    }
    checkLayoutInsideMemory(layout, pMemory, "ResizeImageLayout");
}

} // namespace zv::fuzzing
