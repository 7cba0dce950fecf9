/*
 * Erases, reads and writes the camera's flash through vendor registers and resets the device.
 * Reads and writes share TransferFlash, which fetches the flash information first and then moves
 * the data in page-sized chunks through a memory window; an erase is started by a register write
 * and then polled. These operations log a failure and return false, whereas ResetDevice lets an
 * exception thrown by its write pass to the caller. Writing does not erase, so a caller that needs
 * an erased sector has to call Ardex3EraseSPISector beforehand.
 */
#include "u3v/DeviceModuleU3V.h"

#include "u3v/genCPPackets.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "osAbstraction/timeHelpers.h"

namespace {

// Vendor registers of the own cameras.
constexpr uint64_t kSPIEraseRegister = 0xC0F80000;
constexpr uint64_t kFlashInfoRegister = 0xC1140000;
constexpr uint64_t kFlashWindow = 0xD0000000;
// Keeps the low 26 bits, a window of 64 MiB: flash address 0x4000100 becomes 0xD0000100.
constexpr uint64_t kFlashWindowMask = 0x3FFFFFF;
constexpr uint64_t kResetRegister = 0x010B0000;
constexpr uint32_t kEraseBusy = 0x1;
constexpr int kErasePolls = 50;
// The boot programmer occupies the last MiB of the flash.
constexpr uint32_t kBootProgrammerSize_bytes = 0x100000;

// Bytes of the flash information: log2 of the flash, sector, page and subsector sizes and of the sector count.
enum FlashInfoByte
{
    fiMemoryType = 0,
    fiMemoryCapacity = 1,
    fiFlashSizeLog2 = 2,
    fiSectorCountLog2 = 3,
    fiSectorSizeLog2 = 4,
    fiPageSizeLog2 = 5,
    fiProtectionMask = 6,
    fiSubSectorSizeLog2 = 7
};

// A flash of 1 MiB (it holds the boot programmer) to 2 GiB (a size in 32 bits).
constexpr uint8_t kMinFlashSizeLog2 = 20;
constexpr uint8_t kMaxFlashSizeLog2 = 31;

} // namespace

// Fetches the eight bytes and accepts them only if the later shifts and the subtraction of the
// boot programmer's size stay in range. operation merely names the caller in the log. The sector
// count is not checked here, so code that shifts by it has to guard the shift itself.
bool DeviceModuleU3V::ReadFlashInfoBytes(const char* operation, uint8_t (&info)[8])
{
    size_t size = sizeof(info);
    if (!ReadRegister(kFlashInfoRegister, info, &size)) {
        GetLogWriter()->writeError("%s: Failed to read flash info from device '%s'.\n", operation,
                                   GetDeviceID().c_str());
        return false;
    }
    // Every size is a shift of a 32-bit value; the sector and page sizes are parts of the flash.
    const uint8_t flashSizeLog2 = info[fiFlashSizeLog2];
    if (flashSizeLog2 < kMinFlashSizeLog2 || flashSizeLog2 > kMaxFlashSizeLog2 ||
        info[fiSectorSizeLog2] > flashSizeLog2 || info[fiPageSizeLog2] > flashSizeLog2 ||
        info[fiSubSectorSizeLog2] >= 32) {
        GetLogWriter()->writeError(
            "%s: Device '%s' reports flash info that cannot be used(flash size log2: %u, sector size log2: %u, page "
            "size log2: %u, subsector size log2: %u).\n",
            operation, GetDeviceID().c_str(), flashSizeLog2, info[fiSectorSizeLog2], info[fiPageSizeLog2],
            info[fiSubSectorSizeLog2]);
        return false;
    }
    return true;
}

// Either pointer may be null; they are written only on success.
bool DeviceModuleU3V::Ardex3ReadFlashInfo(uint32_t* pSectorSize, uint32_t* pBootProgrammerStartSector)
{
    static constexpr char kOperation[] = "Ardex3ReadFlashInfo";
    uint8_t info[8] = {};
    if (!ReadFlashInfoBytes(kOperation, info)) {
        return false;
    }
    const uint32_t sectorSize = 1u << info[fiSectorSizeLog2];
    // With 26 for the flash and 16 for the sector size this is (64 MiB - 1 MiB) >> 16 = 1008. The
    // lower bound of 20 on the flash size keeps the subtraction from wrapping.
    const uint32_t startSector = ((1u << info[fiFlashSizeLog2]) - kBootProgrammerSize_bytes) >> info[fiSectorSizeLog2];
    const ILogMsgWriter& log = *GetLogWriter();
    log.writeInformation("%s: Flash info of device '%s':\n", kOperation, GetDeviceID().c_str());
    log.writeInformation("%s:   SubSector size log2(bytes):      %u\t(%u bytes)\n", kOperation,
                         info[fiSubSectorSizeLog2], 1u << info[fiSubSectorSizeLog2]);
    log.writeInformation("%s:   Protection mask:                 0x%02x\n", kOperation, info[fiProtectionMask]);
    log.writeInformation("%s:   Page size log2(bytes):           %u\t(%u bytes)\n", kOperation, info[fiPageSizeLog2],
                         1u << info[fiPageSizeLog2]);
    log.writeInformation("%s:   Sector size log2(bytes):         %u\t(%u bytes)\n", kOperation, info[fiSectorSizeLog2],
                         sectorSize);
    log.writeInformation("%s:   Number of sectors log2(bytes):   %u\t(%u bytes)\n", kOperation, info[fiSectorCountLog2],
                         info[fiSectorCountLog2] < 32 ? 1u << info[fiSectorCountLog2] : 0u);
    log.writeInformation("%s:   Flash size log2(bytes):          %u\t(%u bytes)\n", kOperation, info[fiFlashSizeLog2],
                         1u << info[fiFlashSizeLog2]);
    log.writeInformation("%s:   Memory capacity:                 0x%02x\n", kOperation, info[fiMemoryCapacity]);
    log.writeInformation("%s:   Memory type:                     0x%02x\n", kOperation, info[fiMemoryType]);
    log.writeInformation("%s:   Start sector of boot programmer: %d\n", kOperation, static_cast<int>(startSector));
    if (pSectorSize != nullptr) {
        *pSectorSize = sectorSize;
    }
    if (pBootProgrammerStartSector != nullptr) {
        *pBootProgrammerStartSector = startSector;
    }
    return true;
}

// Writes the sector number to start the erase and then polls the same register, whose lowest bit
// reads as busy. The erase counts as finished once busy was seen set and then clear: readings
// idle, busy, idle end the loop at the third poll. One that ends before the first poll uses up all
// 50 rounds and is then accepted.
bool DeviceModuleU3V::Ardex3EraseSPISector(uint32_t sector)
{
    static constexpr char kOperation[] = "Ardex3EraseSPISector";
    const ILogMsgWriter& log = *GetLogWriter();
    uint8_t bytes[4] = {};
    genCP::putUInt32LE(bytes, sector);
    // A write that did not reach the device starts no erase.
    if (!WriteRegister(kSPIEraseRegister, bytes)) {
        log.writeError("%s: Failed to erase flash sector %u on device '%s'.\n", kOperation, sector,
                       GetDeviceID().c_str());
        return false;
    }
    bool hasStarted = false;
    for (int poll = 0; poll < kErasePolls; ++poll) {
        zv::sleepMs(m_erasePollInterval_ms);
        const std::optional<uint32_t> state = ReadRegister32(kSPIEraseRegister);
        if (!state) {
            log.writeError("%s: Failed to read from SPI erase register from device '%s'.\n", kOperation,
                           GetDeviceID().c_str());
            // A failed read costs one poll but does not end the wait, since the erase may still be
            // running.
            continue;
        }
        const bool isBusy = (*state & kEraseBusy) != 0;
        if (!hasStarted) {
            hasStarted = isBusy;
        } else if (!isBusy) {
            return true;
        }
    }
    // An erase that was never seen running may have ended before the first poll; one still running has not ended.
    if (hasStarted) {
        log.writeError("%s: Failed to erase flash sector %u on device '%s'.\n", kOperation, sector,
                       GetDeviceID().c_str());
        return false;
    }
    return true;
}

// Runs transfer once per chunk. size comes in as the number of bytes wanted and, once the flash
// information has been read, counts the bytes done, so after a failed chunk it holds what was
// moved before that chunk.
bool DeviceModuleU3V::TransferFlash(bool isWrite, uint64_t flashAddress, size_t& size, const FlashTransfer& transfer)
{
    const char* const operation = isWrite ? "Ardex3SPIWrite" : "Ardex3SPIRead";
    uint8_t info[8] = {};
    if (!ReadFlashInfoBytes(operation, info)) {
        return false;
    }
    const uint64_t window = kFlashWindow | (flashAddress & kFlashWindowMask);
    const size_t page = size_t{1} << info[fiPageSizeLog2];
    size_t remaining = size;
    size = 0;
    try {
        // For 600 bytes and pages of 256 the chunks are 256, 256 and 88. They are counted from
        // flashAddress, so they match the flash's pages only if that address starts one.
        while (remaining > 0) {
            size_t chunk = std::min(remaining, page);
            // chunk goes by reference, and the next round continues after the amount it comes back
            // with. It must not grow, or the unsigned remaining would wrap.
            transfer(window + size, size, chunk);
            size += chunk;
            remaining -= chunk;
        }
    } catch (const zv::Ezv&) {
        GetLogWriter()->writeError(isWrite
                                       ? "%s: Failed to write %zu bytes to flash at address 0x%lx of device '%s'.\n"
                                       : "%s: Failed to read %zu bytes from flash at address 0x%lx of device '%s'.\n",
                                   operation, size, static_cast<unsigned long>(window), GetDeviceID().c_str());
        return false;
    }
    return true;
}

// pDestination must have room for the full size asked for.
bool DeviceModuleU3V::Ardex3SPIRead(uint64_t flashAddress, uint8_t* pDestination, size_t& size)
{
    return TransferFlash(false, flashAddress, size, [&](uint64_t address, size_t offset, size_t& chunk) {
        ReadMemoryChunked(address, pDestination + offset, chunk);
    });
}

bool DeviceModuleU3V::Ardex3SPIWrite(uint64_t flashAddress, const uint8_t* pSource, size_t& size)
{
    return TransferFlash(true, flashAddress, size, [&](uint64_t address, size_t offset, size_t& chunk) {
        WriteMemoryChunked(address, pSource + offset, chunk);
    });
}

// Nothing here waits for the device to come back or updates the state of this object.
void DeviceModuleU3V::ResetDevice()
{
    uint8_t bytes[4] = {};
    genCP::putUInt32LE(bytes, 1);
    size_t size = sizeof(bytes);
    WriteMemoryChunked(kResetRegister, bytes, size);
}
