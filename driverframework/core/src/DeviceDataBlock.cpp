#include "driverframework/DeviceDataBlock.h"

#include <cstring>
#include <limits>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"

namespace zv {

namespace {

bool isKnownTag(uint32_t word)
{
    return word == DeviceDataBlock::kTagCorrection16 || word == DeviceDataBlock::kTagCorrection32 ||
           word == DeviceDataBlock::kTagLegacy16 || word == DeviceDataBlock::kTagLegacyExtended;
}

} // namespace

DeviceDataBlock::DeviceDataBlock(CDriver* pDriver, uint32_t tag) : m_pDriver(pDriver), m_tag(tag) {}

void DeviceDataBlock::Write(uint16_t section, const void* pData, uint32_t size)
{
    if (size > std::numeric_limits<uint32_t>::max() - kHeaderBytes) {
        throw EInvalidInputParameter(sprintf("DeviceDataBlock::Write: a payload of %u bytes does not fit a block", size));
    }
    std::vector<uint8_t> block(size_t{size} + kHeaderBytes);
    StoreLE32(block.data(), m_tag);
    StoreLE32(block.data() + 4, kHeaderBytes);
    if (size > 0) {
        std::memcpy(block.data() + kHeaderBytes, pData, size);
    }
    m_pDriver->WriteFilterParameterData(section, block.data(), static_cast<uint32_t>(block.size()));
}

const uint8_t* DeviceDataBlock::Read(uint16_t section, uint32_t& size)
{
    const uint32_t blockSize = m_pDriver->GetFilterParameterDataSize(section);
    if (blockSize == 0) {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        size = 0;
        return nullptr;
    }
    m_buffer.assign(blockSize, 0);
    m_pDriver->ReadFilterParameterData(section, m_buffer.data(), blockSize);
    size_t offset = 0;
    size_t payloadSize = 0;
    if (!ParseBlock(m_buffer.data(), m_buffer.size(), m_tag, offset, payloadSize)) {
        // A first word that is no tag keeps the block's size; a damaged header reports nothing.
        size = blockSize >= kHeaderBytes && !isKnownTag(LoadLE32(m_buffer.data())) ? blockSize : 0;
        return nullptr;
    }
    size = static_cast<uint32_t>(payloadSize);
    return m_buffer.data() + offset;
}

bool DeviceDataBlock::ParseBlock(const uint8_t* pBlock, size_t size, uint32_t& tag, size_t& payloadOffset,
                                 size_t& payloadSize)
{
    tag = 0;
    payloadOffset = 0;
    payloadSize = 0;
    if (!pBlock || size < kHeaderBytes) {
        return false;
    }
    const uint32_t firstWord = LoadLE32(pBlock);
    const uint64_t second = LoadLE32(pBlock + 4);
    if (!isKnownTag(firstWord)) {
        return false;
    }
    const uint64_t offset = firstWord == kTagLegacyExtended ? second + kHeaderBytes : second;
    if (offset > size) {
        return false;
    }
    tag = firstWord;
    payloadOffset = static_cast<size_t>(offset);
    payloadSize = size - payloadOffset;
    return true;
}

} // namespace zv
