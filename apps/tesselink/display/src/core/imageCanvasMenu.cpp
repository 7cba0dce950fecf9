/*
 * Builds the pop-up menu as plain data, without creating a wxWidgets menu object.
 * imageCanvasMenuItems appends entries to one vector in display order, and the state passed in
 * decides which optional entries appear and which marks are set. Nothing is kept between calls, so
 * a changed switch shows only in a newly built list. Entries are aggregates filled by position, so
 * their braces must follow the field order of ImageCanvasMenuItem.
 */
#include "imageCanvasMenu.h"

#include <wx/defs.h>

namespace {

using Item = ImageCanvasMenuItem;

// Separators all carry the id wxID_SEPARATOR, so one cannot be told from another by id.
Item separator()
{
    return {wxID_SEPARATOR, wxString(), Item::mkSeparator, wxString(), false, {}};
}

} // namespace

// Returns 2 entries when reduced, otherwise 13, plus one each for full screen and scaling mode, so
// 15 at most. The three scaling modes are not in that count, as they sit inside their submenu.
std::vector<ImageCanvasMenuItem> imageCanvasMenuItems(const ImageCanvasMenuState& state)
{
    std::vector<Item> items;
    items.push_back({icmFitToScreen,
                     "Fit To Screen",
                     Item::mkCheck,
                     "If active the captured image will be scaled to fit into the main display area(slower)",
                     state.isFitToWindow,
                     {}});
    items.push_back({icmOneToOneDisplay,
                     "1:1 Display (Zoom 100%)",
                     Item::mkNormal,
                     "Will restore the zoom factor back to 1",
                     false,
                     {}});
    // Returning here means hasFullScreenEntry and hasScalingModeEntry have no effect on a reduced
    // menu.
    if (state.isReduced)
        return items;
    // A check entry that is unmarked in each new list, since the state has no field for
    // full-screen mode.
    if (state.hasFullScreenEntry)
        items.push_back({icmFullScreen,
                         "Full Screen (Press 'ESC' to exit full screen mode afterwards)",
                         Item::mkCheck,
                         wxString(),
                         false,
                         {}});
    // The parent entry has no command of its own, hence wxID_ANY; the commands belong to the radio
    // entries. Each compares scalingMode with its own number, so at most one is marked: 1 marks
    // Linear, and a value outside 0 to 2 marks none.
    if (state.hasScalingModeEntry)
        items.push_back({wxID_ANY,
                         "Scaling Mode",
                         Item::mkSubmenu,
                         wxString(),
                         false,
                         {{icmScalingModeNearestNeighbour,
                           "Nearest Neighbour",
                           Item::mkRadio,
                           wxString(),
                           state.scalingMode == 0,
                           {}},
                          {icmScalingModeLinear, "Linear", Item::mkRadio, wxString(), state.scalingMode == 1, {}},
                          {icmScalingModeCubic, "Cubic", Item::mkRadio, wxString(), state.scalingMode == 2, {}}}});
    // From here on the state changes only the marks of entries, not which of them appear.
    items.push_back({icmSetShiftValue,
                     "Set Bit Shift Value",
                     Item::mkNormal,
                     "Defines a custom shift value for the display of multi-byte pixel data. This defines which 8 "
                     "bits from a multi-byte pixel will be displayed",
                     false,
                     {}});
    // Both separators stand between entries that are added unconditionally, so whatever the state,
    // the menu neither ends with a separator nor shows two in a row.
    items.push_back(separator());
    items.push_back({icmSelectOverlayColour,
                     "Select Overlay Color",
                     Item::mkNormal,
                     "Select Overlay Color To Be Used For Information And Custom Overlay",
                     false,
                     {}});
    // The overlay switches are check entries and not radio ones: each reads its own flag, so
    // several can be marked at once.
    items.push_back({icmShowRequestInfoOverlay,
                     "Request Info Overlay",
                     Item::mkCheck,
                     "If active the various information returned together with the image will be displayed as an "
                     "overlay in the main display area(This will cost some additional CPU time)",
                     state.isInfoOverlayOn,
                     {}});
    items.push_back({icmShowPerformanceWarnings,
                     "Performance Warning Overlay",
                     Item::mkCheck,
                     "If active various information will be drawn on top of the image in the main display area to "
                     "inform e.g. about possible performance losses",
                     state.isPerformanceWarningOn,
                     {}});
    items.push_back({icmShowImageModificationsWarning,
                     "Warn On Modifications Applied To The Image By The Display (By An Overlay)",
                     Item::mkCheck,
                     "If active a message will be drawn on top of the image in the main display area to inform e.g. "
                     "about data modifications applied to the image by the display module",
                     state.isImageModificationWarningOn,
                     {}});
    items.push_back({icmShowCustomOverlay,
                     "Custom Overlay",
                     Item::mkCheck,
                     "If active either a device identifier or a custom string passed via the command line for this "
                     "device will be drawn on top of the image in the main display area to inform e.g. about which "
                     "device did generate the current image",
                     state.isCustomOverlayOn,
                     {}});
    items.push_back({icmSelectCustomOverlayFont,
                     "Select Custom Overlay Font",
                     Item::mkNormal,
                     "Selects the custom overlay's font",
                     false,
                     {}});
    items.push_back(separator());
    items.push_back({icmSaveCurrentImage,
                     "Save Current Image",
                     Item::mkNormal,
                     "Opens the save image dialog to store the currently shown image.",
                     false,
                     {}});
    // The shortcut in the label is plain text. wxWidgets takes an accelerator from the part of a
    // label after a tab character, and this label has none.
    items.push_back({icmCopyCurrentImageToClipboard,
                     "Copy Current Image To Clipboard (CTRL+C)",
                     Item::mkNormal,
                     "Saves the currently shown image to the clipboard.",
                     false,
                     {}});
    return items;
}
