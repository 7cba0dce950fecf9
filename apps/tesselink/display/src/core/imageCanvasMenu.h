#pragma once

// The pop-up menu of an image canvas: its command ids and which entries it shows for the canvas's switches.

#include <wx/string.h>

#include <vector>

// The canvas's menu commands. The property grid's pop-up menu uses the same numbers; the canvas handles every one it
// shows, so none reaches the frame.
enum TImageCanvasMenuId
{
    icmFitToScreen = 6001,
    icmOneToOneDisplay = 6002,
    icmFullScreen = 6003,
    icmScalingModeNearestNeighbour = 6004,
    icmScalingModeLinear = 6005,
    icmScalingModeCubic = 6006,
    icmSetShiftValue = 6007,
    icmSelectOverlayColour = 6008,
    icmShowRequestInfoOverlay = 6009,
    icmShowPerformanceWarnings = 6010,
    icmShowImageModificationsWarning = 6011,
    icmShowCustomOverlay = 6012,
    icmSelectCustomOverlayFont = 6013,
    icmSaveCurrentImage = 6014,
    icmCopyCurrentImageToClipboard = 6015
};
constexpr int kFirstImageCanvasMenuId = icmFitToScreen;
constexpr int kLastImageCanvasMenuId = icmCopyCurrentImageToClipboard;

struct ImageCanvasMenuItem
{
    enum TKind
    {
        mkNormal,
        mkCheck,
        mkRadio,
        mkSeparator,
        // A submenu of the items in subItems; its id is -1.
        mkSubmenu
    };

    int id;
    wxString label;
    TKind kind;
    wxString help;
    bool isChecked;
    std::vector<ImageCanvasMenuItem> subItems;
};

// The canvas's state that the menu shows.
struct ImageCanvasMenuState
{
    // Set while a wizard runs: only the first two entries.
    bool isReduced;
    bool hasFullScreenEntry;
    bool hasScalingModeEntry;
    // 0 nearest neighbour, 1 linear, 2 cubic.
    int scalingMode;
    bool isFitToWindow;
    bool isInfoOverlayOn;
    bool isPerformanceWarningOn;
    bool isImageModificationWarningOn;
    bool isCustomOverlayOn;
};

// The entries in menu order: "Fit To Screen" and "1:1 Display (Zoom 100%)", unless reduced followed by the full-screen
// entry and the "Scaling Mode" submenu (each only when enabled), the shift value, a separator, colour, the four
// overlay switches and the font, a separator, saving and copying.
std::vector<ImageCanvasMenuItem> imageCanvasMenuItems(const ImageCanvasMenuState& state);
