#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A module's register memory: sections of bytes at fixed module addresses, zero at construction, values little
// endian, texts NUL-terminated in fixed-size fields. Not locked: the module serialises the accesses.
class RegisterBlock
{
public:
    struct Section
    {
        uint64_t address;
        size_t size;
        bool writable;
    };

    // The sections in the order of their bytes in the block.
    explicit RegisterBlock(std::initializer_list<Section> sections);
    RegisterBlock(const RegisterBlock&) = delete;
    RegisterBlock& operator=(const RegisterBlock&) = delete;

    // TransportLayerLibInternalPort::GetRegisterMemory: the section that holds address (start <= address < end).
    uint8_t* Map(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset);

    // Typed access to size bytes at address, which must lie in one section (std::out_of_range otherwise).
    uint32_t Read32(uint64_t address) const;
    void Write32(uint64_t address, uint32_t value);
    uint64_t Read64(uint64_t address) const;
    void Write64(uint64_t address, uint64_t value);
    // The text of a field of fieldSize bytes, which a writer may have left without NUL: at most fieldSize bytes.
    std::string ReadText(uint64_t address, size_t fieldSize) const;
    // Clears the field and writes text cut to fieldSize - 1 bytes, NUL-terminated.
    void WriteText(uint64_t address, size_t fieldSize, const std::string& text);
    // Clears the field and writes text cut to fieldSize bytes, NUL-terminated when shorter: for a string register
    // that holds a device's text field of the same size whole.
    void WriteFullText(uint64_t address, size_t fieldSize, const std::string& text);
    // The first byte of size bytes at address.
    uint8_t* At(uint64_t address, size_t size);
    const uint8_t* At(uint64_t address, size_t size) const;

    size_t Size() const { return m_bytes.size(); }

private:
    struct Placed
    {
        Section section;
        size_t offset;
    };

    std::vector<Placed> m_sections;
    std::vector<uint8_t> m_bytes;
};
