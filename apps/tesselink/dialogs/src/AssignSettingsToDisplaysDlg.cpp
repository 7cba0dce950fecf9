/*
 * Builds the dialog that pairs each capture setting with a display: a text, then a two-column grid
 * of setting names and drop-down boxes, then the buttons. All the work is done in the constructor,
 * and the boxes are kept in settings order so that the caller can match them by index.
 */
#include "AssignSettingsToDisplaysDlg.h"

#include "ConvertedString.h"
#include "captureSettingLayout.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kAssignDisplaysSpacerPx = 10;
const wxPoint kAssignDisplaysPanelPosition(5, 5);

} // namespace

AssignSettingsToDisplaysDlg::AssignSettingsToDisplaysDlg(wxWindow* pParent, const wxString& title,
                                                         const std::vector<std::pair<std::string, int>>& settings,
                                                         const std::map<int, unsigned long>& assignment,
                                                         unsigned long displayCount)
    : OkAndCancelDlg(pParent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                     "OkAndCancelDlg")
{
    auto* pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kAssignDisplaysSpacerPx);
    auto* pPanel =
        new wxPanel(this, wxID_ANY, kAssignDisplaysPanelPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    pTopDownSizer->Add(new wxStaticText(pPanel, wxID_ANY,
                                        " Whenever a request is returned by\n the driver it will be drawn onto the\n "
                                        "display the used capture setting\n has been assigned to."));
    pTopDownSizer->AddSpacer(kAssignDisplaysSpacerPx);

    wxArrayString choices;
    // The position in this list equals the display number, so a choice index can be used for both.
    // The number has to stay behind the last blank, where the caller reads it.
    for (unsigned long i = 0; i < displayCount; ++i)
        choices.Add(wxString::Format("Display %lu", i));
    // Two columns, with as many rows as there are settings.
    auto* pGrid = new wxFlexGridSizer(2, 0, 0);
    for (size_t i = 0; i < settings.size(); ++i) {
        pGrid->Add(new wxStaticText(pPanel, wxID_ANY, " " + ConvertedString(settings[i].first)));
        // A negative choice means that no display is preselected; the box then starts empty.
        const int choice = assignedDisplayChoice(i, settings[i].second, assignment, displayCount);
        // Ids follow the settings' order, so the box of setting 2 has the id kFirstControlId + 2.
        // Being read-only, the box accepts only the listed displays.
        auto* pBox = new wxComboBox(pPanel, kFirstControlId + static_cast<int>(i),
                                    choice >= 0 ? choices[static_cast<size_t>(choice)] : wxString(), wxDefaultPosition,
                                    wxDefaultSize, choices, wxCB_DROPDOWN | wxCB_READONLY);
        if (choice >= 0)
            pBox->SetSelection(choice);
        pGrid->Add(pBox, wxSizerFlags().Expand());
        m_controls.push_back(pBox);
    }
    pTopDownSizer->Add(pGrid);
    // The buttons go in after the grid because a vertical sizer lays its items out in the order
    // they are added.
    AddButtons(pPanel, pTopDownSizer);
    FinalizeDlgCreation(pPanel, pTopDownSizer);
}
