#pragma once

#include <wx/image.h>
#include <wx/menuitem.h>
#include <wx/string.h>
#include <wx/toolbar.h>

// Adds a tool with the image as its bitmap and the image's disabled look (ConvertToDisabled(255)) as its disabled
// bitmap. An empty longHelp repeats shortHelp, so that tool tip and status bar say the same. No client data.
void AddTool(wxToolBar* pToolBar, int id, const wxString& label, const wxImage& image, wxItemKind kind,
             const wxString& shortHelp, const wxString& longHelp);

// Checks the menu item and toggles the tool of the same command, each where it exists.
void CheckItemAndTool(wxMenuItem* pItem, wxToolBar* pToolBar, int id, bool isChecked);
