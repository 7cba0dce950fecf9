#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

class CDriver;

// Sections of the driver's filter-parameter data ("DeviceSpecificData") that hold calibration results.
enum TFilterParameterSection : uint16_t
{
    fpsDefectivePixels = 0,
    fpsFlatField = 1,
    fpsDarkCurrent = 2
};

// A tagged binary block in one section of the driver's filter-parameter data. Little-endian: tag (uint32), header
// length L counted from the block start (uint32; 8 when this class writes), payload from offset L. Read accepts the
// tags below and refuses any other first word and damaged headers. Not thread-safe: one owner at a time.
class DeviceDataBlock
{
public:
    // Correction image record with 16-bit values.
    static constexpr uint32_t kTagCorrection16 = 0x44454144;
    // Correction image record with 32-bit values.
    static constexpr uint32_t kTagCorrection32 = 0x46454542;
    // Read only: a bare array of 16-bit correction values at offset L.
    static constexpr uint32_t kTagLegacy16 = 0x00FF00FF;
    // Read only: the word at offset 4 is the length n of a further header; the payload starts at 8 + n.
    static constexpr uint32_t kTagLegacyExtended = 0x12345678;
    static constexpr uint32_t kHeaderBytes = 8;

    // pDriver: whose filter-parameter data is read or written; not owned. tag: the tag Write puts into blocks.
    DeviceDataBlock(CDriver* pDriver, uint32_t tag);
    DeviceDataBlock(const DeviceDataBlock&) = delete;
    DeviceDataBlock& operator=(const DeviceDataBlock&) = delete;

    // Stores tag, header length 8 and the size bytes at pData as the whole value of section. A size that leaves no
    // room for the header in 32 bits throws EInvalidInputParameter; errors of the driver pass on.
    void Write(uint16_t section, const void* pData, uint32_t size);
    // Reads the block of section. The payload's address inside the kept block (valid until the next Read or the
    // destruction) and its size, or null: for an empty section (size 0), a first word that is no tag (tag 0, size
    // the block's) or a damaged header (tag 0, size 0). Errors of the driver pass on.
    const uint8_t* Read(uint16_t section, uint32_t& size);
    // The tag Write uses, or after a Read the tag of the block read (0 when refused).
    uint32_t GetTag() const { return m_tag; }

    // Parses a block of size bytes: true, the tag and the payload's offset and size when it is accepted; false
    // (tag 0) for a block shorter than 8 bytes, a first word that is no tag, or a header beyond the block. Reads no
    // byte outside the block.
    static bool ParseBlock(const uint8_t* pBlock, size_t size, uint32_t& tag, size_t& payloadOffset,
                           size_t& payloadSize);

private:
    CDriver* m_pDriver;
    std::vector<uint8_t> m_buffer;
    uint32_t m_tag;
};

// Little-endian access to calibration data of any alignment.
inline uint32_t LoadLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void StoreLE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

} // namespace zv
