/*
 * Adds tools with a matching disabled bitmap and keeps a menu item and its tool in the same check
 * state.
 */
#include "toolBarHelpers.h"

#include <wx/bitmap.h>

namespace {

// The brightness of a disabled tool's grey.
constexpr unsigned char kDisabledBrightness = 255;

} // namespace

void AddTool(wxToolBar* pToolBar, int id, const wxString& label, const wxImage& image, wxItemKind kind,
             const wxString& shortHelp, const wxString& longHelp)
{
    pToolBar->AddTool(id, label, wxBitmap(image), wxBitmap(image.ConvertToDisabled(kDisabledBrightness)), kind,
                      shortHelp, longHelp.empty() ? shortHelp : longHelp, nullptr);
}

void CheckItemAndTool(wxMenuItem* pItem, wxToolBar* pToolBar, int id, bool isChecked)
{
    if (pItem != nullptr)
        pItem->Check(isChecked);
    // The tool is looked up first because a tool bar need not contain every command that the menu
    // has.
    if (pToolBar != nullptr && pToolBar->FindById(id) != nullptr)
        pToolBar->ToggleTool(id, isChecked);
}
