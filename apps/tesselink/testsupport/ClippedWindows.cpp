/*
 * Collects a text for each visible window below a root that is cut off or squeezed. walk() goes
 * down the tree depth first, brings each rectangle into the root's client coordinates and compares
 * it with the root's area, its parent's client area and its own minimum size. One window can yield
 * several entries; an empty result means that none was found.
 */
#include "ClippedWindows.h"

#include "PixelProbes.h"

#include <wx/control.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <sstream>

namespace {

// Names class, label, id and name together, as a label alone may be empty or shared; the rectangle
// is the one that was compared, in the root's coordinates.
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

// The tool bar of a frame lies outside the frame's client area, inside the frame.
bool isFrameToolBar(const wxWindow* pWindow, const wxWindow* pRoot)
{
    // The cast gives null for a root that is no frame, such as a dialog, and then no child counts
    // as a tool bar.
    const auto* pFrame = dynamic_cast<const wxFrame*>(pRoot);
    return pFrame != nullptr && pWindow == pFrame->GetToolBar();
}

// rootArea: where in pRoot's client coordinates the windows below pWindow must lie.
void walk(const wxWindow* pWindow, const wxWindow* pRoot, const wxRect& rootArea,
          const std::vector<const wxWindow*>& skipped, std::vector<std::string>& found)
{
    for (const wxWindow* pChild : pWindow->GetChildren()) {
        // Skipping happens before the recursion, so everything below a skipped or hidden window is
        // left out as well.
        if (pChild->IsTopLevel() || !pChild->IsShownOnScreen() ||
            std::find(skipped.begin(), skipped.end(), pChild) != skipped.end())
            continue;
        const wxRect rect = rectIn(pChild, pRoot);
        // The wider area is also passed down, so the tool bar's own children are measured against
        // the whole frame.
        const wxRect area = isFrameToolBar(pChild, pRoot) ? rectIn(pRoot, pRoot) : rootArea;
        if (!area.Contains(rect))
            found.push_back(describeWindow(pChild, rect, "outside the window"));
        // Content of a scrolling parent may extend past it, so just the comparison with the root
        // applies there.
        if (!isScrolled(pWindow) && !isFrameToolBar(pChild, pRoot)) {
            // Subtracting the two screen positions gives the parent's client origin in the root's
            // client coordinates, the system that rect uses.
            const wxRect parentClient(pWindow->ClientToScreen(wxPoint(0, 0)) - pRoot->ClientToScreen(wxPoint(0, 0)),
                                      pWindow->GetClientSize());
            if (!parentClient.Contains(rect))
                found.push_back(describeWindow(pChild, rect, "outside its parent"));
        }
        const wxSize minimum = pChild->GetEffectiveMinSize();
        // A container's minimum comes from its children; they show a squeeze themselves. A scrolling control's best
        // size is its content, which it scrolls.
        if (dynamic_cast<const wxControl*>(pChild) != nullptr && pChild->GetChildren().empty() && !isScrolled(pChild) &&
            (rect.width < minimum.GetWidth() || rect.height < minimum.GetHeight()))
            found.push_back(describeWindow(pChild, rect, "smaller than its minimum size"));
        walk(pChild, pRoot, area, skipped, found);
    }
}

} // namespace

std::vector<std::string> clippedWindows(const wxWindow* pRoot, const std::vector<const wxWindow*>& skipped)
{
    std::vector<std::string> found;
    walk(pRoot, pRoot, wxRect(wxPoint(0, 0), pRoot->GetClientSize()), skipped, found);
    return found;
}
