/*
 * Reports stored files in a log window and makes tool-bar icons from PNG data. WriteFile leaves
 * the storing and the wording to the file storage functions and adds the colour and the scrolling.
 * PNGToIconImage returns an image of the requested size even when decoding fails.
 */
#include "dialogHelpers.h"

#include "fileStorage.h"

#include <cstring>

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

constexpr int kSmallIconPx = 16;
constexpr int kIconPx = 32;

void appendToLog(wxTextCtrl& logWindow, const wxString& message, const wxColour& colour)
{
    // Taken before the append, so that the colour covers the new message and earlier lines keep
    // theirs.
    const long start = logWindow.GetLastPosition();
    logWindow.AppendText(message);
    logWindow.SetStyle(start, logWindow.GetLastPosition(), wxTextAttr(colour));
    logWindow.ScrollLines(1);
    logWindow.ShowPosition(logWindow.GetLastPosition());
}

} // namespace

void WriteFile(const void* pData, size_t length, const wxString& fileName, wxTextCtrl* pLogWindow)
{
    const TFileStoreResult result = storeFile(pData, length, fileName);
    // The file has been written by now; without a window just the report is dropped.
    if (pLogWindow == nullptr)
        return;
    const wxColour colour =
        result == TFileStoreResult::stored ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT) : *wxRED;
    appendToLog(*pLogWindow, fileStoreMessage(result, fileName), colour);
}

wxImage PNGToIconImage(const void* pData, size_t size, bool smallIcon)
{
    const int side = smallIcon ? kSmallIconPx : kIconPx;
    wxBitmap bitmap;
    {
        // Compiled-in data; a fault in it shows as an empty tool, not as a message box at start.
        const wxLogNull noMessages;
        bitmap = wxBitmap::NewFromPNGData(pData, size);
    }
    if (!bitmap.IsOk()) {
        wxImage empty(side, side);
        empty.InitAlpha();
        // InitAlpha makes the pixels opaque; the alpha plane has one byte per pixel, 256 for a 16
        // x 16 icon, and 0 is transparent.
        std::memset(empty.GetAlpha(), 0, static_cast<size_t>(side) * side);
        return empty;
    }
    return bitmap.ConvertToImage().Scale(side, side, wxIMAGE_QUALITY_NORMAL);
}
