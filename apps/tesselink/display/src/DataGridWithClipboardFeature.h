#pragma once

#include <wx/grid.h>

class DataGridDataProvider;
class wxMenu;

// The read-only grid of a plot's numbers. Its right-click menu copies the whole table to the clipboard as text or
// asks for a new printf-style format of the provider's values. The table is set by the owner. GUI thread only.
class DataGridWithClipboardFeature : public wxGrid
{
public:
    // The entries of the right-click menu; the grid handles them itself.
    enum TMenuId
    {
        miCopyGridToClipboard = 6300,
        miSetGridValueFormatString = 6301
    };

    // Row labels hidden.
    DataGridWithClipboardFeature(wxWindow* pParent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                                 const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
                                 const wxString& name = wxASCII_STR(wxGridNameStr));

    // The provider of the menu's actions (not owned); null until set.
    void SetDataProvider(DataGridDataProvider* pProvider) { m_pDataProvider = pProvider; }
    DataGridDataProvider* GetDataProvider() const { return m_pDataProvider; }
    // Puts the provider's cells of rows firstRow ... endRow - 1 and columns firstColumn ... endColumn - 1 on the
    // clipboard as text (dataGridText.h); nothing happens when endRow or endColumn is below 1, without a provider or
    // without a clipboard.
    void SetClipboardData(int firstRow, int endRow, int firstColumn, int endColumn);
    // The right-click menu, owned by the caller.
    wxMenu* CreateContextMenu() const;

    void OnCellRightClick(wxGridEvent& event);
    void OnGridToClipboard(wxCommandEvent& event);
    void OnGridSelectionToClipboard(wxCommandEvent& event);
    // Asks for a new format (UserPrompt) and hands it to the provider. A format that printf could not apply to one
    // value of the provider's kind (isSafeValueFormat) is refused with a message, the provider's format staying; the
    // empty answer of a cancelled prompt is passed on and empties the value cells.
    void OnSetGridValueFormatString(wxCommandEvent& event);

private:
    DataGridDataProvider* m_pDataProvider = nullptr;
};
