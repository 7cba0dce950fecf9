/*
 * Filters the device files on offer, cuts a transfer into chunks and words its progress and size
 * refusals, without accessing a device.
 */
#include "deviceFileAccess.h"

#include <algorithm>

wxArrayString offeredDeviceFiles(const wxArrayString& names, bool isFullDeviceFileAccessAllowed)
{
    wxArrayString offered;
    // The order of names is kept; "Firmware_A" is matched through its lower-case copy but would be
    // added unchanged.
    for (const wxString& name : names)
        if (isFullDeviceFileAccessAllowed || !name.Lower().Contains("firmware"))
            offered.Add(name);
    return offered;
}

std::vector<int64_t> deviceFileTransferChunks(int64_t size)
{
    std::vector<int64_t> chunks;
    // Only the last chunk can be shorter: 10000 bytes give 4096, 4096 and 1808, which add up to
    // size.
    for (int64_t offset = 0; offset < size; offset += kDeviceFileTransferChunkBytes)
        chunks.push_back(std::min(kDeviceFileTransferChunkBytes, size - offset));
    return chunks;
}

wxString deviceFileProgressText(uint64_t done, uint64_t total)
{
    // The casts make the arguments fit %llu on platforms where uint64_t is unsigned long.
    return wxString::Format("%08llu/%08llu", static_cast<unsigned long long>(done),
                            static_cast<unsigned long long>(total));
}

wxString deviceFileDownloadSizeRefusal(int64_t size, int64_t maximum, const wxString& fileName, const wxString& serial)
{
    if (size < 1)
        return wxString::Format("Can't read file size of file '%s' on device '%s'.\n", fileName, serial);
    // A size equal to maximum is still accepted.
    if (size > maximum)
        return wxString::Format("File '%s' on device '%s' has %lld bytes; files above %lld bytes can't be downloaded "
                                "into RAM.\n",
                                fileName, serial, static_cast<long long>(size), static_cast<long long>(maximum));
    return wxString();
}
