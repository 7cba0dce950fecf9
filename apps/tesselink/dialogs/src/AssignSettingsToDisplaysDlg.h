#pragma once

#include "OkAndCancelDlg.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class wxControl;

// Chooses for every capture setting the image display that draws the requests captured with it. Shown modally by
// the main frame, which reads the boxes after wxID_OK: the text after the last blank of each box's value is the
// display index. GUI thread.
class AssignSettingsToDisplaysDlg : public OkAndCancelDlg
{
public:
    // settings: (name, value) in display order; assignment: setting value to display index; one box per setting
    // (ids from 100) offering "Display 0" ... for displayCount displays, none when it is 0.
    AssignSettingsToDisplaysDlg(wxWindow* pParent, const wxString& title,
                                const std::vector<std::pair<std::string, int>>& settings,
                                const std::map<int, unsigned long>& assignment, unsigned long displayCount);

    // One wxComboBox per setting, in the settings' order; owned by the window hierarchy.
    const std::vector<wxControl*>& GetUserInputControls() const { return m_controls; }

private:
    std::vector<wxControl*> m_controls;
};
