#pragma once

#include "OkAndCancelDlg.h"

#include <wx/platinfo.h>

#include <map>

class wxCheckBox;

// The modal "Update Info" dialog of the update check: whether a newer release exists, its date and what's new, the
// installed drivers older than the viewer, and the weekly check as a tick box. It only presents; the caller acts on
// the result and on the box. Results: wxID_OK from "&Go To Download Page" (id 1, there only for a newer release or
// outdated drivers), wxID_CANCEL from "&Ok" (id 2) and from closing the window. Installer downloads are not offered
// here: GetDownloadedPackageName stays empty and the dialog never ends with wxID_SETUP.
class UpdatesInformationDlg : public OkAndCancelDlg
{
public:
    // outdatedDrivers: driver name to version text; the versions compare as VersionNumbers.
    UpdatesInformationDlg(wxWindow* pParent, const wxString& title, const std::map<wxString, wxString>& outdatedDrivers,
                          const wxString& currentVersion, const wxString& newestVersion, const wxString& releaseDate,
                          const wxString& whatsNew, bool boAutoCheckForUpdatesWeekly);

    // Ends the dialog with wxID_CANCEL.
    virtual void OnClose(wxCloseEvent& event);

    wxString GetDownloadedPackageName() const { return m_downloadedPackageName; }
    // The installer file of the driver's package for the newest version on this system; empty without a package.
    wxString ParseDriverToPackageName(const wxString& driverName) const;
    // The state of "&Auto-Check For Updates Every Week...".
    bool IsAutoCheckForUpdatesWeekly() const;

private:
    std::map<wxString, wxString> m_outdatedDrivers;
    wxString m_currentVersion;
    wxString m_newestVersion;
    wxString m_releaseDate;
    wxString m_whatsNew;
    wxString m_downloadedPackageName;
    // Owned by the window hierarchy.
    wxCheckBox* m_pCBAutoCheckForUpdatesWeekly = nullptr;
    wxPlatformInfo m_platformInfo;
};
