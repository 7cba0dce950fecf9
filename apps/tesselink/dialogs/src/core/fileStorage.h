#pragma once

#include <wx/string.h>

#include <cstddef>

// How storing a block of bytes in a file ended.
enum class TFileStoreResult
{
    stored,
    couldNotOpen,
    // Fewer bytes written than given, or the data not on the disk when the file was synchronised or closed.
    couldNotWriteAll
};

// Stores length bytes at pData in the file, created or emptied first, and closes it in every case. Reports success
// only once the data reached the disk and the file closed without error. Any thread.
TFileStoreResult storeFile(const void* pData, size_t length, const wxString& fileName);

// "Storing of <file name> was successful.\n" or the failure's line ("Storing of <file name> failed. ...\n").
wxString fileStoreMessage(TFileStoreResult result, const wxString& fileName);
