#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// The rules of the file access wizard: which device files it offers, the transfer chunks and the progress texts.

// Bytes per stream call of an upload or a download.
inline constexpr int64_t kDeviceFileTransferChunkBytes = 4096;
// The largest device file a download holds in memory.
inline constexpr int64_t kMaxDeviceFileDownloadBytes = int64_t{256} * 1024 * 1024;

// The names offered for a transfer: every name unless it contains "firmware" in any letter case, all of them with
// full device file access.
wxArrayString offeredDeviceFiles(const wxArrayString& names, bool isFullDeviceFileAccessAllowed);
// The byte counts of the stream calls that move a file of size bytes; none for a size of 0 or less.
std::vector<int64_t> deviceFileTransferChunks(int64_t size);
// "<done>/<total>", each with at least 8 digits.
wxString deviceFileProgressText(uint64_t done, uint64_t total);
// The refusal of a download of size bytes from a device file, empty when the size can be downloaded: sizes below 1
// cannot be read, sizes above maximum are not held in memory.
wxString deviceFileDownloadSizeRefusal(int64_t size, int64_t maximum, const wxString& fileName, const wxString& serial);
