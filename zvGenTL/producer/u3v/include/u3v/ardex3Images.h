#pragma once

#include "base/VersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The boot programmer and boot loader of the own cameras, as embedded at configure time (none by default), in the
// FX3 firmware image format: a 4-byte header (two signature bytes, two control bytes), sections of a u32 length in
// 32-bit words, a u32 load address and the words, a section of length 0 whose address is the entry point, then a u32
// checksum (the sum of every data word); all little-endian. Bytes after the checksum are ignored.
namespace ardex3 {

struct FirmwareImage
{
    std::vector<uint8_t> bytes;
    // "<name>-a.b.c.d"; empty without an image.
    std::string versionText;

    bool isPresent() const { return !bytes.empty(); }
};

struct ImageSection
{
    uint32_t address = 0;
    // Offset of the data within the image and its length in bytes.
    size_t offset = 0;
    size_t length = 0;
};

// The sections of a valid image (length 0 ones left out) and its entry point; false, with the reason in error,
// when a section or the checksum lies outside the size bytes, the checksum does not match or the image is shorter
// than a header.
bool parseImage(const uint8_t* pImage, size_t size, std::vector<ImageSection>& sections, uint32_t& entryAddress,
                std::string& error);

const FirmwareImage& GetBootProgrammerImage();
const FirmwareImage& GetBootLoaderImage();
// Test seam: replaces both images (an empty image stands for none) until the next call.
void SetImagesForTesting(const FirmwareImage& bootProgrammer, const FirmwareImage& bootLoader);

// "<name>-a.b.c.d" into its four numbers; any other shape gives all fields -1.
zv::VersionInfo parseImageVersion(const std::string& text);
// A version whose first field is 0 has its fourth field moved to the front (0.b.c.d becomes d.b.c.0).
zv::VersionInfo rotateVersion(const zv::VersionInfo& version);

} // namespace ardex3
