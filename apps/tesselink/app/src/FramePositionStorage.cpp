/*
 * Reads and writes a window's rectangle and maximized flag as separate configuration entries.
 * Loading fills gaps from the default rectangle and then has the result corrected against the
 * current screens, as these may have changed since the record was saved.
 */
#include "FramePositionStorage.h"

#include "framePosition.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

std::vector<wxRect> screenGeometries()
{
    std::vector<wxRect> screens;
    const unsigned int count = wxDisplay::GetCount();
    for (unsigned int i = 0; i < count; ++i)
        screens.push_back(wxDisplay(i).GetGeometry());
    return screens;
}

} // namespace

wxRect FramePositionStorage::Load(const wxRect& defaultRect, bool& isMaximized, const wxString& appName,
                                  const wxString& windowName, const wxSize& minimumSize)
{
    // Owns the other application's store just for this call; the process-wide store is not owned
    // here and must not be deleted.
    std::unique_ptr<wxConfigBase> pPrivateConfig;
    if (!appName.empty())
        pPrivateConfig = std::make_unique<wxConfig>(appName, wxEmptyString, wxEmptyString, wxEmptyString,
                                                    wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    wxConfigBase* const pConfig = pPrivateConfig != nullptr ? pPrivateConfig.get() : wxConfigBase::Get();

    // Text and numbers beyond int read as the default.
    const auto read = [&](const char* key, int defaultValue) {
        // The key is a format that takes the window name: "/%s/h" with "Main" reads "/Main/h". The
        // value stays a long until its range is checked, so 3000000000 gives the default instead
        // of a wrapped int.
        const long value = pConfig->ReadLong(wxString::Format(key, windowName), defaultValue);
        return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()
                   ? defaultValue
                   : static_cast<int>(value);
    };
    wxRect stored;
    stored.height = read("/%s/h", defaultRect.height);
    stored.width = read("/%s/w", defaultRect.width);
    stored.x = read("/%s/x", defaultRect.x);
    stored.y = read("/%s/y", defaultRect.y);
    isMaximized = pConfig->ReadLong(wxString::Format("/%s/maximized", windowName), 1) != 0;
    return correctedFramePosition(stored, defaultRect, minimumSize, screenGeometries());
}

void FramePositionStorage::Save(wxWindow* pWindow, const wxString& windowName)
{
    if (pWindow == nullptr)
        return;
    // Suppresses log output until the function returns, so a store that cannot be written raises
    // no message.
    wxLogNull noLog;
    wxConfigBase* const pConfig = wxConfigBase::Get();
    const wxRect rect = pWindow->GetRect();
    if (rect.height > 0)
        pConfig->Write(wxString::Format("/%s/h", windowName), rect.height);
    if (rect.width > 0)
        pConfig->Write(wxString::Format("/%s/w", windowName), rect.width);
    // Positions are written unchecked, unlike sizes: a window on a screen left of or above the
    // primary one has negative coordinates.
    pConfig->Write(wxString::Format("/%s/x", windowName), rect.x);
    pConfig->Write(wxString::Format("/%s/y", windowName), rect.y);
    if (auto* pTopLevel = dynamic_cast<wxTopLevelWindow*>(pWindow))
        pConfig->Write(wxString::Format("/%s/maximized", windowName), pTopLevel->IsMaximized());
    pConfig->Flush();
}
