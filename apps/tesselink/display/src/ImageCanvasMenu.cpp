// ImageCanvas: the pop-up menu on a right click and its commands.
#include "ImageCanvas.h"

#include "ImageCanvasImpl.h"
#include "Seams.h"
#include "TesselinkEvents.h"
#include "displayConversion.h"
#include "imageCanvasMenu.h"

#include <wx/menu.h>

#include <algorithm>

namespace {

// The shift counts back from the one that shows the top 8 bits. A 12-bit pixel needs a right shift
// of 12 - 8 = 4 for its MSBs; entering 4 leaves 4 - 4 = 0, which shows the 8 LSBs.
const char* const kShiftValueMessage =
    "By default only the 8 MSBs of multi-byte pixel data will be displayed.\n"
    "This dialog can be used to define which 8 bits of multi-byte image shall be displayed.\n"
    "The value defined here will be subtracted from the value that would\n"
    "be needed to display the 8 MSBs of a pixel, thus e.g. to see the 8 LSBs\n"
    "of a 12 bit mono format enter 4 here.\n"
    "\n"
    "The shift values can be displayed by enabling the 'Performance Warning Overlay'\n"
    "and the shift value can also be adjusted by clicking on a display and then\n"
    "pressing the left/right arrow keys on the keyboard";

// Calls itself for submenus, so entries can be nested to any depth.
void appendItems(wxMenu& menu, const std::vector<ImageCanvasMenuItem>& items)
{
    for (const ImageCanvasMenuItem& item : items) {
        switch (item.kind) {
        case ImageCanvasMenuItem::mkSeparator:
            menu.AppendSeparator();
            break;
        case ImageCanvasMenuItem::mkSubmenu: {
            // The parent menu owns the submenu once it is appended and deletes it with itself,
            // hence the plain pointer.
            auto* pSubmenu = new wxMenu();
            appendItems(*pSubmenu, item.subItems);
            menu.AppendSubMenu(pSubmenu, item.label, item.help);
            break;
        }
        case ImageCanvasMenuItem::mkCheck:
            menu.AppendCheckItem(item.id, item.label, item.help)->Check(item.isChecked);
            break;
        case ImageCanvasMenuItem::mkRadio:
            // Radio items appended directly after one another form one group, in which checking
            // one clears the others; an item of another kind in between would split the group.
            menu.AppendRadioItem(item.id, item.label, item.help)->Check(item.isChecked);
            break;
        case ImageCanvasMenuItem::mkNormal:
            menu.Append(item.id, item.label, item.help);
            break;
        }
    }
}

// Stores the item's check mark in flag and repaints when they differ.
bool takeCheckMark(const wxCommandEvent& event, bool& flag)
{
    // The item has been toggled by the time the event arrives, so IsChecked is the new state. The
    // repaint is left to the caller, which does it when this returns true.
    if (event.IsChecked() == flag)
        return false;
    flag = event.IsChecked();
    return true;
}

} // namespace

// The handlers are bound once, by id, from the constructor, although the menu itself is built anew
// for each click. A new menu entry therefore needs its id bound here as well.
void ImageCanvas::BindMenuCommands()
{
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpFitToScreen, this, icmFitToScreen);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpOneToOneDisplay, this, icmOneToOneDisplay);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpFullScreen, this, icmFullScreen);
    // Binds the whole id range to one handler, which tells the modes apart by the id.
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUp_ScalingMode_Changed, this, icmScalingModeNearestNeighbour,
         icmScalingModeCubic);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpSetShiftValue, this, icmSetShiftValue);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpSelectOverlayColor, this, icmSelectOverlayColour);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpShowRequestInfoOverlay, this, icmShowRequestInfoOverlay);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpShowPerformanceWarnings, this, icmShowPerformanceWarnings);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpShowImageModificationsWarning, this, icmShowImageModificationsWarning);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpShowCustomOverlay, this, icmShowCustomOverlay);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpSelectCustomOverlayFont, this, icmSelectCustomOverlayFont);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpSaveCurrentImage, this, icmSaveCurrentImage);
    Bind(wxEVT_MENU, &ImageCanvas::OnPopUpCopyCurrentImageToClipboard, this, icmCopyCurrentImageToClipboard);
}

std::unique_ptr<wxMenu> ImageCanvas::CreatePopupMenu() const
{
    // Initialised by position: the order must match the members of ImageCanvasMenuState. Most
    // values are bool, so two swapped ones would still compile and mark or offer the wrong
    // entries.
    const ImageCanvasMenuState state{
        m_isDoubleClickDisabled, m_hasFullScreenMenuEntry, m_hasScalingModeMenuEntry, m_scalingMode,
        m_isFitToWindow,         m_isInfoOverlayOn,        m_isPerformanceWarningOn,  m_isImageModificationWarningOn,
        m_isCustomOverlayOn};
    auto pMenu = std::make_unique<wxMenu>();
    appendItems(*pMenu, imageCanvasMenuItems(state));
    return pMenu;
}

void ImageCanvas::OnRightDown(wxMouseEvent& event)
{
    if (!m_isInputEnabled) {
        event.Skip();
        return;
    }
    // Kept for an inactive canvas too, because OnRightUp compares it with the release to recognise
    // a click. The image position needs a painted image's mapping and is taken only while active.
    m_rightPressWindowPosition = event.GetPosition();
    if (IsActive())
        m_rightPressPosition = GetScaledMousePos(event.GetX(), event.GetY());
}

void ImageCanvas::OnRightUp(wxMouseEvent& event)
{
    if (!m_isInputEnabled) {
        event.Skip();
        return;
    }
    // A release elsewhere ends a rubber band, not a click.
    if (event.GetPosition() != m_rightPressWindowPosition)
        return;
    const std::unique_ptr<wxMenu> pMenu = CreatePopupMenu();
    // PopupMenu returns after the menu has closed, so the menu can be deleted at the end of this
    // method.
    PopupMenu(pMenu.get(), event.GetPosition());
}

void ImageCanvas::OnPopUpFitToScreen(wxCommandEvent& event)
{
    // takeCheckMark has already changed m_isFitToWindow, so SetScaling would see no difference and
    // return early; its scroll bar update and repaint are done here instead.
    if (!takeCheckMark(event, m_isFitToWindow))
        return;
    RefreshScrollbars(false);
    Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpOneToOneDisplay(wxCommandEvent&)
{
    const double previousZoom = m_zoomFactor;
    m_zoomFactor = 1.0;
    // 1:1 leaves fit-to-window also when the zoom factor was 1 already.
    m_isFitToWindow = false;
    // With fit-to-window off, ZoomChanged repaints whatever the previous factor was, so leaving a
    // fitted view at factor 1.0 shows at once.
    ZoomChanged(previousZoom);
}

void ImageCanvas::OnPopUpFullScreen(wxCommandEvent&) {}

void ImageCanvas::OnPopUp_ScalingMode_Changed(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The offset from the first id is the enumerator's value: 0 gives smNearestNeighbour, 2 gives
    // smCubic. The menu ids must stay consecutive and in the order of TScalingMode.
    if (id >= icmScalingModeNearestNeighbour && id <= icmScalingModeCubic)
        SetScalingMode(static_cast<TScalingMode>(id - icmScalingModeNearestNeighbour));
    Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpSetShiftValue(wxCommandEvent&)
{
    const long answer = Seams::prompt().number(kShiftValueMessage, "Bit Shift Value:", "Set Custom Bit Shift Value",
                                               GetShiftValue(), kMinShiftValue, kMaxShiftValue, this);
    // Shift values start at 0, so a negative answer cannot be a choice and leaves the current
    // value alone.
    if (answer < 0)
        return;
    // The steps stop at the limits; an answer beyond them must not keep the loop going.
    const int wanted = static_cast<int>(std::min<long>(answer, kMaxShiftValue));
    // At most one of the two loops runs. Going from 2 to 5 takes three steps, each converting the
    // current image again when there is one and the canvas is active.
    while (GetShiftValue() < wanted)
        IncreaseShiftValue();
    while (GetShiftValue() > wanted)
        DecreaseShiftValue();
}

void ImageCanvas::OnPopUpSelectOverlayColor(wxCommandEvent&)
{
    const long rgb = Seams::prompt().colour(wxString(), -1, this);
    // A negative value stands for no colour chosen. Otherwise red is in bits 16 to 23, green in 8
    // to 15 and blue in 0 to 7: 0xFF8000 gives 255, 128, 0.
    if (rgb < 0)
        return;
    m_overlayColour = wxColour(static_cast<unsigned char>((rgb >> 16) & 0xFF),
                               static_cast<unsigned char>((rgb >> 8) & 0xFF), static_cast<unsigned char>(rgb & 0xFF));
}

void ImageCanvas::OnPopUpShowRequestInfoOverlay(wxCommandEvent& event)
{
    // The owner gets no event for this change; IsInfoOverlayActive returns the new state.
    if (takeCheckMark(event, m_isInfoOverlayOn))
        Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpShowPerformanceWarnings(wxCommandEvent& event)
{
    if (takeCheckMark(event, m_isPerformanceWarningOn))
        Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpShowImageModificationsWarning(wxCommandEvent& event)
{
    if (takeCheckMark(event, m_isImageModificationWarningOn))
        Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpShowCustomOverlay(wxCommandEvent& event)
{
    if (takeCheckMark(event, m_isCustomOverlayOn))
        Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpSelectCustomOverlayFont(wxCommandEvent&)
{
    const wxString chosen =
        Seams::prompt().font("Select New Custom Overlay Font", m_customOverlayFont.GetNativeFontInfoDesc(), this);
    // An empty description means that no font was chosen, and the current one stays.
    if (chosen.empty())
        return;
    // The description is parsed into a local font first, so text that wxWidgets cannot read leaves
    // m_customOverlayFont untouched.
    wxFont font;
    if (!font.SetNativeFontInfo(chosen) || !font.IsOk())
        return;
    m_customOverlayFont = font;
    if (m_isCustomOverlayOn)
        Refresh(true, nullptr);
}

void ImageCanvas::OnPopUpSaveCurrentImage(wxCommandEvent&)
{
    // The canvas does not write the file itself here: it queues the event for its event target,
    // and without a target nothing happens.
    PostToEventTarget(saveImage);
}

void ImageCanvas::OnPopUpCopyCurrentImageToClipboard(wxCommandEvent&)
{
    CopyCurrentImageToClipboard();
}
