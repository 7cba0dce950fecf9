#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// GenDC containers for the tests: a descriptor (container header, component headers, part headers) followed by
// the parts' data, little-endian.
namespace zv::test {

struct GenDCPart
{
    uint16_t type = 0x4200;
    uint32_t format = 0x01080001;
    std::string data;
    uint32_t sizeX = 0;
    uint32_t sizeY = 0;
    uint16_t paddingX = 0;
};

struct GenDCComponent
{
    uint16_t flags = 0;
    uint16_t groupID = 0;
    uint16_t sourceID = 0;
    uint16_t regionID = 0;
    uint32_t regionOffsetX = 0;
    uint32_t regionOffsetY = 0;
    std::vector<GenDCPart> parts;
};

constexpr size_t kGenDCContainerHeaderBytes = 56;
constexpr size_t kGenDCComponentHeaderBytes = 48;
constexpr size_t kGenDCPartHeaderBytes = 56;

template <typename T> void putAt(std::string& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// containerFlags bit 1: components carry the invalid flag.
inline std::string buildGenDC(const std::vector<GenDCComponent>& components, uint16_t containerFlags = 2,
                              uint16_t preliminary = 0)
{
    size_t descriptor = kGenDCContainerHeaderBytes + 8 * components.size();
    std::vector<size_t> componentOffsets;
    std::vector<std::vector<size_t>> partOffsets;
    for (const GenDCComponent& component : components) {
        componentOffsets.push_back(descriptor);
        descriptor += kGenDCComponentHeaderBytes + 8 * component.parts.size();
    }
    for (const GenDCComponent& component : components) {
        partOffsets.emplace_back();
        for (size_t p = 0; p < component.parts.size(); ++p) {
            partOffsets.back().push_back(descriptor);
            descriptor += kGenDCPartHeaderBytes;
        }
    }
    std::string bytes(descriptor, '\0');
    putAt<uint16_t>(bytes, 10, containerFlags);
    putAt<uint16_t>(bytes, 24, preliminary);
    putAt<uint32_t>(bytes, 48, static_cast<uint32_t>(descriptor));
    putAt<uint32_t>(bytes, 52, static_cast<uint32_t>(components.size()));
    for (size_t c = 0; c < components.size(); ++c) {
        const GenDCComponent& component = components[c];
        const size_t at = componentOffsets[c];
        putAt<uint64_t>(bytes, kGenDCContainerHeaderBytes + 8 * c, at);
        putAt<uint16_t>(bytes, at + 2, component.flags);
        putAt<uint16_t>(bytes, at + 10, component.groupID);
        putAt<uint16_t>(bytes, at + 12, component.sourceID);
        putAt<uint16_t>(bytes, at + 14, component.regionID);
        putAt<uint32_t>(bytes, at + 16, component.regionOffsetX);
        putAt<uint32_t>(bytes, at + 20, component.regionOffsetY);
        putAt<uint16_t>(bytes, at + 46, static_cast<uint16_t>(component.parts.size()));
        for (size_t p = 0; p < component.parts.size(); ++p)
            putAt<uint64_t>(bytes, at + 48 + 8 * p, partOffsets[c][p]);
    }
    for (size_t c = 0; c < components.size(); ++c) {
        for (size_t p = 0; p < components[c].parts.size(); ++p) {
            const GenDCPart& part = components[c].parts[p];
            const size_t at = partOffsets[c][p];
            putAt<uint16_t>(bytes, at, part.type);
            putAt<uint32_t>(bytes, at + 8, part.format);
            putAt<uint64_t>(bytes, at + 24, part.data.size());
            putAt<uint64_t>(bytes, at + 32, bytes.size());
            putAt<uint32_t>(bytes, at + 40, part.sizeX);
            putAt<uint32_t>(bytes, at + 44, part.sizeY);
            putAt<uint16_t>(bytes, at + 48, part.paddingX);
            bytes += part.data;
        }
    }
    return bytes;
}

// A baseline JPEG header with a start-of-frame marker for width x height.
inline std::string jpegHeader(uint16_t width, uint16_t height)
{
    std::string bytes = {'\xFF', '\xD8', '\xFF', '\xC0', '\x00', '\x11', '\x08'};
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(width & 0xFF);
    bytes += std::string(12, '\x01');
    return bytes;
}

} // namespace zv::test
