#include "praxen/RegisterBlock.h"

#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

RegisterBlock::RegisterBlock(std::initializer_list<Section> sections)
{
    size_t offset = 0;
    for (const Section& section : sections) {
        m_sections.push_back(Placed{section, offset});
        offset += section.size;
    }
    m_bytes.assign(offset, 0);
}

uint8_t* RegisterBlock::Map(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset)
{
    for (const Placed& placed : m_sections) {
        if (address >= placed.section.address && address - placed.section.address < placed.section.size) {
            if (pWritable)
                *pWritable = placed.section.writable ? 1 : 0;
            if (pSectionSize)
                *pSectionSize = placed.section.size;
            if (pOffset)
                *pOffset = address - placed.section.address;
            return m_bytes.data() + placed.offset;
        }
    }
    if (pWritable)
        *pWritable = 0;
    if (pSectionSize)
        *pSectionSize = 0;
    if (pOffset)
        *pOffset = 0;
    return nullptr;
}

const uint8_t* RegisterBlock::At(uint64_t address, size_t size) const
{
    for (const Placed& placed : m_sections) {
        if (address >= placed.section.address && address - placed.section.address < placed.section.size &&
            size <= placed.section.size - (address - placed.section.address))
            return m_bytes.data() + placed.offset + (address - placed.section.address);
    }
    throw std::out_of_range(zv::sprintf("RegisterBlock: no %zu bytes at 0x%lx", size, address));
}

uint8_t* RegisterBlock::At(uint64_t address, size_t size)
{
    return const_cast<uint8_t*>(static_cast<const RegisterBlock*>(this)->At(address, size));
}

namespace {

uint64_t readLittleEndian(const uint8_t* pBytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = (value << 8) | pBytes[i];
    return value;
}

void writeLittleEndian(uint8_t* pBytes, size_t size, uint64_t value)
{
    for (size_t i = 0; i < size; ++i, value >>= 8)
        pBytes[i] = static_cast<uint8_t>(value);
}

} // namespace

uint32_t RegisterBlock::Read32(uint64_t address) const
{
    return static_cast<uint32_t>(readLittleEndian(At(address, 4), 4));
}

void RegisterBlock::Write32(uint64_t address, uint32_t value)
{
    writeLittleEndian(At(address, 4), 4, value);
}

uint64_t RegisterBlock::Read64(uint64_t address) const
{
    return readLittleEndian(At(address, 8), 8);
}

void RegisterBlock::Write64(uint64_t address, uint64_t value)
{
    writeLittleEndian(At(address, 8), 8, value);
}

std::string RegisterBlock::ReadText(uint64_t address, size_t fieldSize) const
{
    const char* pField = reinterpret_cast<const char*>(At(address, fieldSize));
    return std::string(pField, strnlen(pField, fieldSize));
}

void RegisterBlock::WriteText(uint64_t address, size_t fieldSize, const std::string& text)
{
    zv::StringCopySafe(reinterpret_cast<char*>(At(address, fieldSize)), fieldSize, text.c_str());
}

void RegisterBlock::WriteFullText(uint64_t address, size_t fieldSize, const std::string& text)
{
    uint8_t* const pField = At(address, fieldSize);
    std::memset(pField, 0, fieldSize);
    std::memcpy(pField, text.data(), std::min(text.size(), fieldSize));
}
