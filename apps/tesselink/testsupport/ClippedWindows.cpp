#include "ClippedWindows.h"

#include "PixelProbes.h"

#include <wx/control.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <sstream>

namespace {

std::string describeWindow(const wxWindow* pWindow, const wxRect& rect, const char* what)
{
    std::ostringstream text;
    text << wxString(pWindow->GetClassInfo()->GetClassName()).utf8_string() << " '" << pWindow->GetLabel().utf8_string()
         << "' (id " << pWindow->GetId() << ", name '" << pWindow->GetName().utf8_string() << "') at (" << rect.x
         << ", " << rect.y << ", " << rect.width << " x " << rect.height << "): " << what;
    return text.str();
}

bool isScrolled(const wxWindow* pWindow)
{
    return dynamic_cast<const wxScrollHelperBase*>(pWindow) != nullptr;
}

void walk(const wxWindow* pWindow, const wxWindow* pRoot, std::vector<std::string>& found)
{
    const wxRect rootClient(wxPoint(0, 0), pRoot->GetClientSize());
    for (const wxWindow* pChild : pWindow->GetChildren()) {
        if (pChild->IsTopLevel() || !pChild->IsShownOnScreen())
            continue;
        const wxRect rect = rectIn(pChild, pRoot);
        if (!rootClient.Contains(rect))
            found.push_back(describeWindow(pChild, rect, "outside the window"));
        if (!isScrolled(pWindow)) {
            const wxRect parentClient(pWindow->ClientToScreen(wxPoint(0, 0)) - pRoot->ClientToScreen(wxPoint(0, 0)),
                                      pWindow->GetClientSize());
            if (!parentClient.Contains(rect))
                found.push_back(describeWindow(pChild, rect, "outside its parent"));
        }
        const wxSize minimum = pChild->GetEffectiveMinSize();
        // A container's minimum comes from its children; they show a squeeze themselves.
        if (dynamic_cast<const wxControl*>(pChild) != nullptr && pChild->GetChildren().empty() &&
            (rect.width < minimum.GetWidth() || rect.height < minimum.GetHeight()))
            found.push_back(describeWindow(pChild, rect, "smaller than its minimum size"));
        walk(pChild, pRoot, found);
    }
}

} // namespace

std::vector<std::string> clippedWindows(const wxWindow* pRoot)
{
    std::vector<std::string> found;
    walk(pRoot, pRoot, found);
    return found;
}
