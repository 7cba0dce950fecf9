#pragma once

// Names and the raw stream file of a recorded sequence, without windows.

#include <wx/filename.h>
#include <wx/string.h>

#include <cstddef>

#include "quandor/quandor.h"

// Sets the name of file (its extension stays) to baseName, a dot and index in decimal, left-padded with '0' to
// digitCount digits: "seq", 3, 7 gives "seq.007".
void GenerateSequenceFileNameSuffix(wxFileName& file, const wxString& baseName, size_t digitCount, size_t index);
// The number of decimal digits of count; 1 for 0.
size_t decimalDigitCount(size_t count);
// The chosen path of a sequence saver without its extension: "dir/img.png" gives "dir/img".
wxFileName sequenceBaseFile(const wxString& path);

// The codec a video file is written with: MPEG-2 for an ".m2v" file whatever was chosen, else the choice.
TVideoCodec videoCodecForFile(const wxString& path, TVideoCodec chosen);

// The largest record sequence length the length prompt offers: its entry holds an int.
constexpr long kRecordSequenceSizeMaximum = 2147483647L;

// A file opened for writing (created or truncated), written with every byte or as many as the system took.
// Writes never raise a toolkit message.
class RawStreamFile
{
public:
    RawStreamFile() = default;
    ~RawStreamFile();
    RawStreamFile(const RawStreamFile&) = delete;
    RawStreamFile& operator=(const RawStreamFile&) = delete;

    // Whether the file could be opened.
    bool open(const wxString& path);
    // The bytes the file took, size unless the system refused the rest (a full disk, a file size limit).
    size_t write(const void* pData, size_t size);
    void close();

private:
    int m_fd = -1;
};
