/*
 * Gives a grid a right-click menu that copies all its cells to the clipboard as text or changes
 * the format string of its values. The constructor connects the events: a right click shows the
 * menu, and the chosen entry returns as a menu event to its handler. Text, format and value kind
 * come from the data provider, and without one both actions do nothing. A new format reaches the
 * provider only after isSafeValueFormat accepts it for that kind.
 */
#include "DataGridWithClipboardFeature.h"

#include "DataGridDataProvider.h"
#include "Seams.h"
#include "dataGridText.h"
#include "valueFormat.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <memory>

namespace {

const char* const kFormatCaption = "Set New Format String";

// What a format of the kind may hold, for the refusal's message.
wxString formatRuleOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Int:
        return "one integer conversion (d, i, u, x, X or o, such as \"%d\" or \"0x%08x\")";
    case ValueKind::Int64:
        return "one 64-bit integer conversion (lld, lli, llu, llx, llX or llo, such as \"%lld\")";
    case ValueKind::Double:
        return "one floating-point conversion (f, F, e, E, g, G, a or A, optionally with l, such as \"%.3f\")";
    }
    return wxString();
}

} // namespace

DataGridWithClipboardFeature::DataGridWithClipboardFeature(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                           const wxSize& size, long style, const wxString& name)
    : wxGrid(pParent, id, position, size, style, name)
{
    // A width of 0 hides the row labels.
    SetRowLabelSize(0);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &DataGridWithClipboardFeature::OnCellRightClick, this);
    Bind(wxEVT_MENU, &DataGridWithClipboardFeature::OnGridToClipboard, this, miCopyGridToClipboard);
    Bind(wxEVT_MENU, &DataGridWithClipboardFeature::OnSetGridValueFormatString, this, miSetGridValueFormatString);
}

// The end row and column are exclusive: a grid of 3 rows is copied with 0 and 3. An empty grid
// leaves the clipboard as it was.
void DataGridWithClipboardFeature::SetClipboardData(int firstRow, int endRow, int firstColumn, int endColumn)
{
    if (endRow < 1 || endColumn < 1 || m_pDataProvider == nullptr)
        return;
    const wxString text = gridClipboardText(*m_pDataProvider, firstRow, endRow, firstColumn, endColumn);
    // Opens the clipboard and closes it again when the function returns. It tests as false when
    // the clipboard could not be opened.
    wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    // Asks for the text to remain available after the program ends.
    wxTheClipboard->Flush();
}

// The caller owns the returned menu.
wxMenu* DataGridWithClipboardFeature::CreateContextMenu() const
{
    auto* pMenu = new wxMenu;
    pMenu->Append(miCopyGridToClipboard, "&Copy Grid To Clipboard");
    pMenu->Append(miSetGridValueFormatString, "&Set Grid Value Format String");
    return pMenu;
}

void DataGridWithClipboardFeature::OnCellRightClick(wxGridEvent& event)
{
    // PopupMenu does not take ownership and returns once the menu is closed, so the menu can be
    // deleted at the end of this handler.
    const std::unique_ptr<wxMenu> pMenu(CreateContextMenu());
    PopupMenu(pMenu.get(), event.GetPosition());
}

void DataGridWithClipboardFeature::OnGridToClipboard(wxCommandEvent&)
{
    SetClipboardData(0, GetNumberRows(), 0, GetNumberCols());
}

void DataGridWithClipboardFeature::OnGridSelectionToClipboard(wxCommandEvent&) {}

void DataGridWithClipboardFeature::OnSetGridValueFormatString(wxCommandEvent&)
{
    if (m_pDataProvider == nullptr)
        return;
    const wxString current = m_pDataProvider->GetGridValueFormatString();
    const wxString format = Seams::prompt().text(
        "Enter the new printf-style format for the values of this grid:", kFormatCaption, current, this);
    const ValueKind kind = m_pDataProvider->GetGridValueKind();
    if (!isSafeValueFormat(format, kind)) {
        // The typed format and the current one are passed as arguments, so their percent signs
        // stay text. The four percent signs in the literal appear as two in the message.
        Seams::prompt().message(wxString::Format("\"%s\" cannot format the values of this "
                                                 "grid, so \"%s\" stays. A format holds literal text, \"%%%%\" and at "
                                                 "most %s, with flags, a width and a precision of at most %d digits.",
                                                 format, current, formatRuleOf(kind), kMaxFormatFieldDigits),
                                kFormatCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    m_pDataProvider->SetGridValueFormatString(format);
}
