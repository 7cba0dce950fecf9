#include "u3v/ardex3Images.h"

#include "u3v/genCPPackets.h"

#include <mutex>

#include "base/textHelpers.h"

#if defined(ZV_ARDEX3_BOOT_PROGRAMMER_EMBEDDED) || defined(ZV_ARDEX3_BOOT_LOADER_EMBEDDED)
#include "ardex3EmbeddedImages.h"
#endif

namespace ardex3 {

namespace {

constexpr size_t kHeaderSize_bytes = 4;
constexpr size_t kSectionHeaderSize_bytes = 8;
constexpr size_t kChecksumSize_bytes = 4;
constexpr size_t kWordSize_bytes = 4;
// Version fields are signed 32-bit numbers.
constexpr uint64_t kMaximumField = 0x7FFFFFFF;

struct Images
{
    Images()
    {
#ifdef ZV_ARDEX3_BOOT_PROGRAMMER_EMBEDDED
        bootProgrammer.bytes.assign(zv::kArdex3BootProgrammer,
                                    zv::kArdex3BootProgrammer + zv::kArdex3BootProgrammerSize);
        bootProgrammer.versionText = ZV_ARDEX3_BOOT_PROGRAMMER_VERSION;
#endif
#ifdef ZV_ARDEX3_BOOT_LOADER_EMBEDDED
        bootLoader.bytes.assign(zv::kArdex3BootLoader, zv::kArdex3BootLoader + zv::kArdex3BootLoaderSize);
        bootLoader.versionText = ZV_ARDEX3_BOOT_LOADER_VERSION;
#endif
    }

    // Guards both images.
    std::mutex lock;
    FirmwareImage bootProgrammer;
    FirmwareImage bootLoader;
};

Images& images()
{
    static Images s_images;
    return s_images;
}

} // namespace

bool parseImage(const uint8_t* pImage, size_t size, std::vector<ImageSection>& sections, uint32_t& entryAddress,
                std::string& error)
{
    sections.clear();
    if (pImage == nullptr || size < kHeaderSize_bytes) {
        error = zv::sprintf("image of %zu bytes has no header", size);
        return false;
    }
    uint32_t checksum = 0;
    size_t offset = kHeaderSize_bytes;
    while (true) {
        if (size - offset < kSectionHeaderSize_bytes) {
            error = zv::sprintf("section header at byte %zu lies beyond the image's %zu bytes", offset, size);
            return false;
        }
        const uint32_t words = genCP::getUInt32LE(pImage + offset);
        const uint32_t address = genCP::getUInt32LE(pImage + offset + 4);
        offset += kSectionHeaderSize_bytes;
        if (words == 0) {
            entryAddress = address;
            break;
        }
        if (words > (size - offset) / kWordSize_bytes) {
            error = zv::sprintf("section at byte %zu claims %u words beyond the image's %zu bytes",
                                offset - kSectionHeaderSize_bytes, words, size);
            return false;
        }
        const size_t length = static_cast<size_t>(words) * kWordSize_bytes;
        for (size_t i = 0; i < length; i += kWordSize_bytes) {
            checksum += genCP::getUInt32LE(pImage + offset + i);
        }
        sections.push_back({address, offset, length});
        offset += length;
    }
    if (size - offset < kChecksumSize_bytes) {
        error = zv::sprintf("checksum at byte %zu lies beyond the image's %zu bytes", offset, size);
        return false;
    }
    const uint32_t stored = genCP::getUInt32LE(pImage + offset);
    if (stored != checksum) {
        error = zv::sprintf("checksum 0x%08x does not match the sections' 0x%08x", stored, checksum);
        return false;
    }
    return true;
}

const FirmwareImage& GetBootProgrammerImage()
{
    std::scoped_lock lock(images().lock);
    return images().bootProgrammer;
}

const FirmwareImage& GetBootLoaderImage()
{
    std::scoped_lock lock(images().lock);
    return images().bootLoader;
}

void SetImagesForTesting(const FirmwareImage& bootProgrammer, const FirmwareImage& bootLoader)
{
    std::scoped_lock lock(images().lock);
    images().bootProgrammer = bootProgrammer;
    images().bootLoader = bootLoader;
}

zv::VersionInfo parseImageVersion(const std::string& text)
{
    zv::VersionInfo version;
    const size_t dash = text.find('-');
    if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) {
        return version;
    }
    const std::string numbers = text.substr(dash + 1);
    uint32_t fields[4] = {};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t dot = numbers.find('.', start);
        const bool isLast = i == 3;
        if (isLast != (dot == std::string::npos)) {
            return zv::VersionInfo();
        }
        const std::string field = numbers.substr(start, isLast ? std::string::npos : dot - start);
        if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) {
            return zv::VersionInfo();
        }
        uint64_t value = 0;
        for (const char digit : field) {
            value = value * 10 + static_cast<uint64_t>(digit - '0');
            if (value > kMaximumField) {
                return zv::VersionInfo();
            }
        }
        fields[i] = static_cast<uint32_t>(value);
        start = dot + 1;
    }
    version.set(static_cast<int32_t>(fields[0]), static_cast<int32_t>(fields[1]), static_cast<int32_t>(fields[2]),
                static_cast<int32_t>(fields[3]));
    return version;
}

zv::VersionInfo rotateVersion(const zv::VersionInfo& version)
{
    if (version.major != 0) {
        return version;
    }
    zv::VersionInfo rotated = version;
    rotated.major = version.build;
    rotated.build = 0;
    return rotated;
}

} // namespace ardex3
