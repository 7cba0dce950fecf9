#include "genDCContainerFuzzEntry.h"

#include "base/LogMsgWriter.h"
#include "gentlconsumer/GenTLBufferMsg.h"

#include <cstdlib>
#include <vector>

namespace {

// Larger inputs teach the parser nothing new.
constexpr size_t kMaxInputBytes = 1 << 20;

// Touches every byte of each part, so that the sanitizer sees a part reaching outside the input.
uint64_t readParts(const zv::GenTLBufferMsg& msg, const uint8_t* data, size_t size)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < msg.partCount; ++i) {
        const zv::BufferPartRecord& part = msg.parts[i];
        // Records of skipped components and of preliminary containers keep their defaults.
        if (part.base == 0 && part.dataSize == 0)
            continue;
        const uint64_t start = part.base - reinterpret_cast<uintptr_t>(data);
        if (start > size || part.dataSize > size - start)
            std::abort();
        for (uint64_t b = 0; b < part.dataSize; ++b)
            sum += data[start + b];
        sum += part.width + part.height + part.xPadding + part.dataType;
    }
    return sum;
}

} // namespace

int genDCContainerFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    // A copy of its own size: the container must not be read beyond it.
    const std::vector<uint8_t> block(data, data + size);
    const uint8_t* pBlock = block.empty() ? nullptr : block.data();
    const CDropAllLogWriter log;
    zv::GenTLBufferMsg msg;
    msg.info.payloadType = PAYLOAD_TYPE_GENDC;
    zv::DescribeGenDCContainer(msg, pBlock, block.size(), log, "genDCContainerFuzzEntry");
    if (!msg.valid && msg.partCount != 0)
        std::abort();
    volatile uint64_t sink = readParts(msg, pBlock, block.size());
    uint64_t count = 0;
    if (zv::CountGenDCParts(pBlock, block.size(), count) && count > zv::kMaxBufferPartCount)
        std::abort();
    zv::GenTLBufferMsg jpeg;
    jpeg.info.payloadType = PAYLOAD_TYPE_JPEG;
    jpeg.info.sizeFilled = block.size();
    zv::DescribeJPEGBuffer(jpeg, pBlock, block.size(), log, "genDCContainerFuzzEntry");
    sink = sink + jpeg.parts[0].width + jpeg.parts[0].height;
    (void)sink;
    return 0;
}
