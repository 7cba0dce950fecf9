/*
 * Simulates a camera's defective-pixel registers so that tests can run real GenApi node maps
 * without hardware. The shape decides the generated XML description; the constructor loads it and
 * connects the node map to a port over plain memory. Tests set registers by poking that memory,
 * let the code under test work through nodeMap(), and then peek at the memory or look at the reads
 * the port recorded. Pokes bypass the node map, so they ignore its ranges and access modes and do
 * not invalidate its cached values.
 */
#pragma once

#include <genapi/GenApi.h>
#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A device with the maker's defective-pixel list over a memory port: the selector addresses one word of each
// register block, so that the entry-by-entry features and the blocks show the same list, in the device's byte order.
namespace zv::test {

using DefectivePixelPairs = std::vector<std::pair<int32_t, int32_t>>;

// Fixed once the device is built. Both blocks have room for 0x2000 bytes, so capacity and
// blockWords must not exceed 2048.
struct DefectivePixelDeviceShape
{
    bool isBigEndian{false};
    bool hasBlocks{true};
    // The list's capacity: the count's maximum; the selector runs up to capacity - 1.
    int64_t capacity{1024};
    // Words of each register block; 0: the capacity.
    int64_t blockWords{0};
    // Without this feature (empty: all present).
    std::string missingFeature{};
    // Access of zvDefectivePixelEnable; empty: no such feature.
    std::string enableAccess{"RW"};
};

// Records where the node map reads; reads of one address can be made to fail, writes of one address overridden.
class CRecordingPort : public GenApi::test::CMemoryPort
{
public:
    using CMemoryPort::CMemoryPort;
    // The read is recorded before it can fail, so failed attempts count too. Only a read that
    // starts exactly at the failing address throws; a longer one that merely covers it goes
    // through.
    void Read(void* pBuffer, int64_t address, int64_t length) override
    {
        m_reads.emplace_back(address, length);
        if (m_failingAddress && *m_failingAddress == address)
            throw GenICam::AccessException("CRecordingPort: port down at " + std::to_string(address));
        CMemoryPort::Read(pBuffer, address, length);
    }
    // Address and length must both match. Entry 0 and its block share an address, so only the
    // length separates a 4-byte entry read from a 4096-byte block read.
    bool hasRead(int64_t address, int64_t length) const
    {
        for (const auto& read : m_reads) {
            if (read.first == address && read.second == length)
                return true;
        }
        return false;
    }
    // After every write to that address, the word there becomes value (little-endian).
    void Write(const void* pBuffer, int64_t address, int64_t length) override
    {
        CMemoryPort::Write(pBuffer, address, length);
        // Runs after the real write and so replaces what the caller wrote: a count written as 3
        // reads back as 12 if 12 was set.
        if (m_rewrite && m_rewrite->first == address)
            poke(address, m_rewrite->second, 4, false);
    }
    // Holds one address at a time; a second call replaces the first.
    void failReadsAt(int64_t address) { m_failingAddress = address; }
    void rewriteAfterWrites(int64_t address, uint32_t value) { m_rewrite = std::make_pair(address, value); }
    std::vector<std::pair<int64_t, int64_t>> m_reads;

private:
    // Optional because 0 is a real address, that of the selector.
    std::optional<int64_t> m_failingAddress;
    std::optional<std::pair<int64_t, uint32_t>> m_rewrite;
};

class DefectivePixelDevice
{
public:
    static constexpr int64_t kSelectorAddress = 0x0;
    static constexpr int64_t kCountAddress = 0x4;
    static constexpr int64_t kEnableAddress = 0x8;
    static constexpr int64_t kMaximumAddress = 0xC;
    static constexpr int64_t kXBlockAddress = 0x1000;
    static constexpr int64_t kYBlockAddress = 0x3000;
    static constexpr size_t kMemoryBytes = 0x5000;

    explicit DefectivePixelDevice(const DefectivePixelDeviceShape& shape) : m_shape(shape)
    {
        // The maximum has to be in memory before the node map is used, since the ranges of the
        // count and the selector are derived from it.
        m_port.poke(kMaximumAddress, static_cast<uint64_t>(shape.capacity), 4, shape.isBigEndian);
        m_nodeMap._LoadXMLFromString(description());
        m_nodeMap._Connect(&m_port);
    }

    // The description of the shape.
    std::string description() const
    {
        const bool bigEndian = m_shape.isBigEndian;
        // Capacity 1024 gives 4096 bytes; blockWords 4 gives 16 bytes whatever the capacity.
        const int64_t blockBytes = 4 * (m_shape.blockWords != 0 ? m_shape.blockWords : m_shape.capacity);
        GenApi::test::CDescriptionBuilder builder;
        builder.intReg("SelectorReg", kSelectorAddress, 4, "RW", false, bigEndian)
            .intReg("CountReg", kCountAddress, 4, "RW", false, bigEndian)
            .intReg("EnableReg", kEnableAddress, 4, "RW", false, bigEndian)
            .intReg("MaximumReg", kMaximumAddress, 4, "RO", false, bigEndian)
            .add("<IntSwissKnife Name=\"SelectorMaximum\"><pVariable Name=\"M\">MaximumReg</pVariable>"
                 "<Formula>M-1</Formula></IntSwissKnife>");
        add(builder, "zvDefectivePixelSelector",
            "<Integer Name=\"zvDefectivePixelSelector\"><pValue>SelectorReg</pValue><Min>0</Min>"
            "<pMax>SelectorMaximum</pMax></Integer>");
        // Adds 4 bytes per selector step, so selector 3 reaches x at 0x100C and y at 0x300C. It
        // refers to the register, not to the selector feature, so it still resolves when that
        // feature is left out.
        const std::string index = "<pIndex Offset=\"4\">SelectorReg</pIndex>";
        if (m_shape.missingFeature != "zvDefectivePixelOffsetX")
            builder.intReg("zvDefectivePixelOffsetX", kXBlockAddress, 4, "RW", true, bigEndian, index);
        if (m_shape.missingFeature != "zvDefectivePixelOffsetY")
            builder.intReg("zvDefectivePixelOffsetY", kYBlockAddress, 4, "RW", true, bigEndian, index);
        if (m_shape.hasBlocks) {
            builder.add(block("zvDefectivePixelOffsetXAll", kXBlockAddress, blockBytes));
            builder.add(block("zvDefectivePixelOffsetYAll", kYBlockAddress, blockBytes));
        }
        add(builder, "zvDefectivePixelCount",
            "<Integer Name=\"zvDefectivePixelCount\"><pValue>CountReg</pValue><Min>0</Min><pMax>MaximumReg</pMax>"
            "</Integer>");
        if (!m_shape.enableAccess.empty())
            builder.add("<Boolean Name=\"zvDefectivePixelEnable\"><ImposedAccessMode>" + m_shape.enableAccess +
                        "</ImposedAccessMode><pValue>EnableReg</pValue></Boolean>");
        return builder.xml();
    }

    // Stores the pairs as entries 0 .. n-1 and sets the count to n.
    void store(const DefectivePixelPairs& pairs)
    {
        // The capacity is not checked, and words behind the last pair keep their old values.
        for (size_t i = 0; i < pairs.size(); ++i) {
            poke(kXBlockAddress + static_cast<int64_t>(4 * i), pairs[i].first);
            poke(kYBlockAddress + static_cast<int64_t>(4 * i), pairs[i].second);
        }
        setCount(static_cast<uint32_t>(pairs.size()));
    }
    void setCount(uint32_t count) { m_port.poke(kCountAddress, count, 4, m_shape.isBigEndian); }
    void setSelector(uint32_t value) { m_port.poke(kSelectorAddress, value, 4, m_shape.isBigEndian); }
    void setEnable(bool isOn) { m_port.poke(kEnableAddress, isOn ? 1 : 0, 4, m_shape.isBigEndian); }
    uint32_t count() const { return static_cast<uint32_t>(m_port.peek(kCountAddress, 4, m_shape.isBigEndian)); }
    uint32_t selector() const { return static_cast<uint32_t>(m_port.peek(kSelectorAddress, 4, m_shape.isBigEndian)); }
    // Entries 0 .. count() - 1 as the device holds them.
    DefectivePixelPairs stored() const
    {
        DefectivePixelPairs pairs;
        // Negative entries are listed as well, unlike in a read through the consumer functions.
        for (uint32_t i = 0; i < count(); ++i)
            pairs.emplace_back(peek(kXBlockAddress + 4 * i), peek(kYBlockAddress + 4 * i));
        return pairs;
    }
    // Whether a whole register block was read since the last clear.
    bool wasBlockRead() const
    {
        // Must be computed as in description(), because hasRead compares the length exactly.
        const int64_t blockBytes = 4 * (m_shape.blockWords != 0 ? m_shape.blockWords : m_shape.capacity);
        return m_port.hasRead(kXBlockAddress, blockBytes) || m_port.hasRead(kYBlockAddress, blockBytes);
    }

    GenApi::CNodeMapRef& nodeMap() { return m_nodeMap; }
    CRecordingPort& port() { return m_port; }

private:
    void add(GenApi::test::CDescriptionBuilder& builder, const std::string& name, const std::string& xml) const
    {
        if (m_shape.missingFeature != name)
            builder.add(xml);
    }
    // The register carries raw bytes without a byte order, so whoever reads a block has to find
    // out the order from its contents.
    static std::string block(const std::string& name, int64_t address, int64_t bytes)
    {
        return "<Register Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
               std::to_string(bytes) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>";
    }
    void poke(int64_t address, int32_t value)
    {
        // Going through uint32_t keeps the value to 32 bits: -1 becomes 0xFFFFFFFF, and peek turns
        // it back into -1.
        m_port.poke(address, static_cast<uint32_t>(value), 4, m_shape.isBigEndian);
    }
    int32_t peek(int64_t address) const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(m_port.peek(address, 4, m_shape.isBigEndian)));
    }

    DefectivePixelDeviceShape m_shape;
    // Declared before the node map, which holds its address, so it is destroyed after it.
    CRecordingPort m_port{kMemoryBytes};
    GenApi::CNodeMapRef m_nodeMap;
};

} // namespace zv::test
