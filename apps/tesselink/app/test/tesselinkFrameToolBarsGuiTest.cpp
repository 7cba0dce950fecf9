// The main frame's two tool bars: their elements, controls and icons, and how they lie in a wide frame.
#include "ClippedWindows.h"
#include "EventPump.h"
#include "GtkSupport.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkTestApp.h"
#include "dialogHelpers.h"
#include "toolIcons.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace toolBarsGuiTest {
namespace {

// What a tool bar element is: a tool of a kind, a separator, or a control of a class.
enum class ElementKind
{
    normal,
    // Keeps a toggled state, unlike a normal tool; expectElements compares that state with the
    // menu item of the same id.
    check,
    separator,
    control
};

// One expected entry of a tool bar. Label and help are compared for tools only; separators and
// controls leave them empty.
struct Element
{
    // Decides which of the other fields expectElements looks at.
    ElementKind kind;
    // A fixed id; 0 for separators and controls made with wxID_ANY.
    int id = 0;
    const char* label = "";
    // Expected as both the short and the long help of the tool.
    const char* help = "";
};

Element tool(ElementKind kind, int id, const char* label, const char* help)
{
    return {kind, id, label, help};
}

// Needs nothing but its kind; id, label and help keep their defaults.
Element separator()
{
    return {ElementKind::separator};
}

// Without an argument the id stays 0, which expectElements takes as made with wxID_ANY and then
// asks for a negative id.
Element control(int id = 0)
{
    return {ElementKind::control, id};
}

// The order is part of the expectation, and other checks use zero-based positions in it: 0 is the
// device box, 8 the acquisition mode box, 1 and 9 the spacings. It has 23 entries: 13 tools, 6
// controls and 4 separators.
const std::vector<Element>& upperToolBarElements()
{
    // Built at the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<Element> elements = {
        control(6097),
        control(),
        tool(ElementKind::check, 6020, "Use", "Opens or closes the selected device"),
        tool(ElementKind::normal, 6040, "Update", "Updates the device list"),
        tool(ElementKind::normal, 6035, "Info",
             "Configures GenICam interfaces (if present) and displays information about detected drivers"),
        separator(),
        tool(ElementKind::check, 6089, "Quick Setup", "Opens the Quick Setup Dialog"),
        separator(),
        control(),
        control(),
        tool(ElementKind::check, 6041, "Diridor",
             "Starts or stops an acquisition from the selected device in the selected acquisition mode"),
        control(6103),
        tool(ElementKind::normal, 6042, "Abort",
             "Clears all driver queues for the selected device but does NOT stop a running continuous acquisition"),
        tool(ElementKind::normal, 6043, "Unlock",
             "Unlocks ALL requests locked by the application and deep copies all images currently displayed to "
             "preserve the current state of displays and analysis plots"),
        separator(),
        tool(ElementKind::check, 6047, "Rec.", "Records the next 'RequestCount'(System Settings) images to RAM"),
        tool(ElementKind::normal, 6049, "Prev.", "Displays the previous recorded image from RAM"),
        tool(ElementKind::normal, 6048, "Next", "Displays the next recorded image from RAM"),
        control(6113),
        separator(),
        tool(ElementKind::normal, 6054, "Start", "Starts the video stream recording"),
        tool(ElementKind::normal, 6055, "Pause", "Pauses/Resumes the video stream recording"),
        tool(ElementKind::normal, 6056, "Stop", "Stops the video stream recording"),
    };
    return elements;
}

// 18 entries, 12 tools and 6 separators; unlike the upper bar it holds no control.
const std::vector<Element>& leftToolBarElements()
{
    static const std::vector<Element> elements = {
        tool(ElementKind::normal, 6064, "Hierarchy", "Displays the current capture setting hierarchy"),
        separator(),
        tool(ElementKind::check, 6068, "Grid", "Displays or hides the device property grid"),
        separator(),
        tool(ElementKind::check, 6073, "Display", "Turns the main display on or off"),
        tool(ElementKind::check, 6075, "Incomp.", "If active, incomplete frames are displayed as well"),
        tool(ElementKind::check, 6074, "Monitor",
             "Displays or hides the scaled image to monitor the visible part of the main display(NOTE: This feature "
             "can only be used when the main display is active!)"),
        separator(),
        tool(ElementKind::check, 6078, "Analysis", "Displays or hides the analysis tabs"),
        tool(ElementKind::check, 6079, "Sync. AOI",
             "When active, this will automatically use the same AOI for all analysis plots(the 'Full AOI' option for "
             "individual plots will remain unaffected by this)"),
        separator(),
        tool(ElementKind::normal, 6080, "Wizard",
             "Opens a wizard for the configuration of certain properties(Will become enabled if a property "
             "supporting a wizard gets selected)"),
        separator(),
        tool(ElementKind::normal, 6094, "Find", "Opens a dialog to locate a certain feature in the property grid"),
        tool(ElementKind::normal, wxID_HELP, "Help", "Launches a browser and navigates to the online documentation"),
        tool(ElementKind::normal, wxID_ABOUT, "About", "Displays the about dialog(including some usage hints)"),
        separator(),
        tool(ElementKind::normal, 6093, "Logs", "Opens the folder which contains the log files"),
    };
    return elements;
}

// Compares a bar with its table, position by position. A failed ASSERT leaves this function only,
// so the calling test goes on.
void expectElements(wxToolBar* pToolBar, const std::vector<Element>& expected)
{
    // Has to hold before the loop, which uses the positions of the table to index the bar.
    ASSERT_EQ(pToolBar->GetToolsCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Counts from 1 in the failure text, while the loop counts from 0.
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const Element& element = expected[i];
        const wxToolBarToolBase* const pTool = pToolBar->GetToolByPos(static_cast<int>(i));
        ASSERT_NE(pTool, nullptr);
        switch (element.kind) {
        case ElementKind::separator:
            EXPECT_TRUE(pTool->IsSeparator());
            // Continues the loop over the elements, not the switch, so the checks for tools below
            // are skipped.
            continue;
        case ElementKind::control:
            ASSERT_TRUE(pTool->IsControl());
            EXPECT_EQ(pTool->GetLabel(), "");
            // A fixed id has to match exactly. An id that wxWidgets assigns for wxID_ANY is
            // negative and may differ from run to run, so only its sign is checked.
            if (element.id != 0)
                EXPECT_EQ(pTool->GetControl()->GetId(), element.id);
            else
                EXPECT_LT(pTool->GetControl()->GetId(), 0) << "made with wxID_ANY";
            continue;
        case ElementKind::normal:
        case ElementKind::check:
            // Both kinds of tool share the checks after the switch.
            break;
        }
        ASSERT_TRUE(pTool->IsButton());
        EXPECT_EQ(pTool->GetId(), element.id);
        EXPECT_EQ(pTool->GetLabel(), element.label);
        EXPECT_EQ(pTool->GetKind(), element.kind == ElementKind::check ? wxITEM_CHECK : wxITEM_NORMAL);
        EXPECT_EQ(pTool->GetShortHelp(), element.help);
        // The bar has one text for the tool tip and the status text.
        EXPECT_EQ(pTool->GetLongHelp(), element.help);
        // Enabled as the control state says (the acquisition window tests); the restored configuration toggles
        // the tools of the view items it checks.
        const wxFrame* const pFrame = dynamic_cast<const wxFrame*>(wxGetTopLevelParent(pToolBar));
        // Stays null when the frame has no menu bar or the menu has no item with this id; the tool
        // is then expected untoggled.
        const wxMenuItem* const pItem =
            pFrame != nullptr && pFrame->GetMenuBar() != nullptr ? pFrame->GetMenuBar()->FindItem(element.id) : nullptr;
        // A tool has to be pressed exactly when its menu item can be checked and is checked, so
        // that tool bar and menu show the same state.
        EXPECT_EQ(pTool->IsToggled(), pItem != nullptr && pItem->IsCheckable() && pItem->IsChecked());
        EXPECT_EQ(pTool->GetClientData(), nullptr);
    }
}

// The two PNGs of a tool.
struct IconPair
{
    int id;
    // Points to picture data built into the program; the table does not own it, and the size is in
    // bytes.
    const uint8_t* pLight;
    size_t lightSize;
    // The variant for a dark appearance.
    const uint8_t* pDark;
    size_t darkSize;
};
// Pastes the name into four symbols: ICON_PAIR(6020, Use) gives the id 6020 with zv::kToolUsePng,
// zv::kToolUsePngSize, zv::kToolUseInvPng and zv::kToolUseInvPngSize. A misspelt name therefore
// fails to compile.
#define ICON_PAIR(id, name)                                                                                            \
    IconPair                                                                                                           \
    {                                                                                                                  \
        id, zv::kTool##name##Png, zv::kTool##name##PngSize, zv::kTool##name##InvPng, zv::kTool##name##InvPngSize       \
    }

// Every tool of both bars, the upper one first, with its icons; "Display" and "Monitor", "Help" and "About" share.
const std::vector<IconPair>& toolIcons()
{
    // 25 entries: the 13 tools of the upper bar and the 12 of the left one.
    static const std::vector<IconPair> icons = {
        ICON_PAIR(6020, Use),        ICON_PAIR(6040, Update),     ICON_PAIR(6035, Info),
        ICON_PAIR(6089, QuickSetup), ICON_PAIR(6041, Acquire),    ICON_PAIR(6042, Abort),
        ICON_PAIR(6043, Unlock),     ICON_PAIR(6047, Record),     ICON_PAIR(6049, Previous),
        ICON_PAIR(6048, Next),       ICON_PAIR(6054, VideoStart), ICON_PAIR(6055, VideoPause),
        ICON_PAIR(6056, VideoStop),  ICON_PAIR(6064, Hierarchy),  ICON_PAIR(6068, Grid),
        ICON_PAIR(6073, Display),    ICON_PAIR(6075, Incomplete), ICON_PAIR(6074, Display),
        ICON_PAIR(6078, Analysis),   ICON_PAIR(6079, SyncAOI),    ICON_PAIR(6080, Wizard),
        ICON_PAIR(6094, Find),       ICON_PAIR(wxID_HELP, Help),  ICON_PAIR(wxID_ABOUT, Help),
        ICON_PAIR(6093, Logs),
    };
    return icons;
}
#undef ICON_PAIR

// Decodes the PNG anew at each call, so a caller comparing many icons keeps the result.
wxImage lightIcon(const IconPair& pair)
{
    return PNGToIconImage(pair.pLight, pair.lightSize, false);
}

// Passes the same last argument as lightIcon, so the two results differ only through the data they
// are made from.
wxImage darkIcon(const IconPair& pair)
{
    return PNGToIconImage(pair.pDark, pair.darkSize, false);
}

// Colour and alpha, pixel by pixel.
::testing::AssertionResult isSameImage(const wxImage& actual, const wxImage& expected)
{
    // Has to come first: the loop indexes both images with the pixel count of the first one.
    if (actual.GetSize() != expected.GetSize())
        return ::testing::AssertionFailure() << "size " << actual.GetWidth() << " x " << actual.GetHeight();
    // With equal alpha presence, one HasAlpha check is enough in the loop; GetAlpha() returns no
    // data for an image without it.
    if (actual.HasAlpha() != expected.HasAlpha())
        return ::testing::AssertionFailure() << "alpha " << actual.HasAlpha();
    const size_t pixels = static_cast<size_t>(actual.GetWidth()) * actual.GetHeight();
    // The index runs row by row, so the failure text splits it again: at width 32, index 70 is
    // reported as pixel 6, 2.
    for (size_t i = 0; i < pixels; ++i) {
        // The colour data has three bytes for each pixel, so pixel i starts at byte 3 * i.
        const bool isSameColour =
            std::equal(actual.GetData() + 3 * i, actual.GetData() + 3 * i + 3, expected.GetData() + 3 * i);
        const bool isSameAlpha = !actual.HasAlpha() || actual.GetAlpha()[i] == expected.GetAlpha()[i];
        // A transparent pixel's colour does not show.
        if ((!isSameColour && (!actual.HasAlpha() || expected.GetAlpha()[i] != 0)) || !isSameAlpha)
            return ::testing::AssertionFailure() << "pixel " << i % actual.GetWidth() << ", " << i / actual.GetWidth();
    }
    return ::testing::AssertionSuccess();
}

// Looks in the upper bar first and then in the left one; null when neither has the id.
const wxToolBarToolBase* findTool(TesselinkFrame* pFrame, int id)
{
    TesselinkFrameTestAccess access(*pFrame);
    for (wxToolBar* pToolBar : {access.upperToolBar(), access.leftToolBar()})
        if (const wxToolBarToolBase* pTool = pToolBar->FindById(id))
            return pTool;
    return nullptr;
}

// Checks the normal and the disabled picture of every tool against one variant of its icon.
void expectIcons(TesselinkFrame* pFrame, bool isDark)
{
    for (const IconPair& pair : toolIcons()) {
        SCOPED_TRACE("tool " + std::to_string(pair.id));
        const wxToolBarToolBase* const pTool = findTool(pFrame, pair.id);
        ASSERT_NE(pTool, nullptr);
        // One variant is expected for all tools, so a bar that mixes light and dark icons fails.
        const wxImage expected = isDark ? darkIcon(pair) : lightIcon(pair);
        EXPECT_TRUE(isSameImage(pTool->GetNormalBitmap().ConvertToImage(), expected));
        // No separate picture exists for the disabled look: it has to be the expected icon put
        // through ConvertToDisabled with brightness 255.
        EXPECT_TRUE(isSameImage(pTool->GetDisabledBitmap().ConvertToImage(), expected.ConvertToDisabled(255)));
    }
}

class ToolBarsTest : public TesselinkGuiTest
{
};

TEST_F(ToolBarsTest, UpperToolBarHoldsItsElementsInOrder)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    wxToolBar* const pToolBar = access.upperToolBar();
    ASSERT_NE(pToolBar, nullptr);
    // The upper bar is the frame's own tool bar, which wxWidgets places outside the client area;
    // the left one is a plain child of the main panel.
    EXPECT_EQ(pFrame->GetToolBar(), pToolBar);
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_HORIZONTAL));
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_FLAT));
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_TEXT));
    EXPECT_EQ(pToolBar->GetMargins(), wxSize(5, 5));
    EXPECT_EQ(pToolBar->GetToolBitmapSize(), wxSize(32, 32));
    EXPECT_EQ(pToolBar->GetToolSeparation(), 10);
    // Runs before the checks of the single controls, which rely on the positions compared here.
    expectElements(pToolBar, upperToolBarElements());

    wxComboBox* const pDevices = access.deviceCombo();
    ASSERT_NE(pDevices, nullptr);
    // Ties the accessor's control to its place in the bar, so the checks that follow are about the
    // box the user sees there.
    EXPECT_EQ(pToolBar->GetToolByPos(0)->GetControl(), pDevices);
    // The control state update of the frame's start has listed the devices.
    ASSERT_GT(pDevices->GetCount(), 0u);
    // The last entry is no device but the hint for a missing one, so the list is not empty even
    // without a camera.
    EXPECT_EQ(pDevices->GetString(pDevices->GetCount() - 1), "Missing A Device? Click here...");
    EXPECT_TRUE(pDevices->HasFlag(wxCB_READONLY));
    EXPECT_EQ(pDevices->GetSize().GetWidth(), 350);
    EXPECT_EQ(pDevices->GetToolTipText(),
              "Selects a device to work with. If devices seem to be missing, make sure these are connected AND a "
              "driver for the corresponding device family has been installed");

    wxComboBox* const pModes = access.acquisitionModeCombo();
    ASSERT_NE(pModes, nullptr);
    EXPECT_EQ(pToolBar->GetToolByPos(8)->GetControl(), pModes);
    EXPECT_EQ(pModes->GetValue(), "Continuous");
    EXPECT_TRUE(pModes->HasFlag(wxCB_READONLY));
    EXPECT_EQ(pModes->GetSize().GetWidth(), 100);
    EXPECT_EQ(pModes->GetToolTipText(), "Selects one of the acquisition modes supported by this device/driver "
                                        "combination. Different combinations might support different sets of "
                                        "acquisition modes");
    // The two controls without a function: static texts of two spaces that keep a gap beside the
    // boxes.
    for (const int position : {1, 9}) {
        const auto* pSpacing = dynamic_cast<wxStaticText*>(pToolBar->GetToolByPos(position)->GetControl());
        ASSERT_NE(pSpacing, nullptr) << position;
        EXPECT_EQ(pSpacing->GetLabel(), "  ");
    }

    wxSpinCtrl* const pPart = access.bufferPartIndexControl();
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetMin(), 0);
    EXPECT_EQ(pPart->GetMax(), 32);
    EXPECT_EQ(pPart->GetValue(), 0);
    EXPECT_EQ(pPart->GetIncrement(), 1);
    EXPECT_TRUE(pPart->HasFlag(wxSP_ARROW_KEYS));
    EXPECT_EQ(pPart->GetToolTipText(), "Controls the index of the buffer part that shall be displayed if possible.\n"
                                       "Note that if this value is larger than the number of buffer parts in the "
                                       "current request part 0 will be displayed instead.");

    wxSlider* const pSlider = access.recordDisplaySlider();
    ASSERT_NE(pSlider, nullptr);
    EXPECT_EQ(pSlider->GetMin(), 0);
    // Without a recorded image the control state closes the range to 0 .. 0, which GTK shows as 0 .. 1.
    EXPECT_LE(pSlider->GetMax(), 1);
    // The slider rests at the lower end as long as there is nothing recorded.
    EXPECT_EQ(pSlider->GetValue(), 0);
    EXPECT_EQ(pSlider->GetSize().GetWidth(), 150);
    EXPECT_TRUE(pSlider->HasFlag(wxSL_HORIZONTAL));
    // wxSL_LABELS combines several bits. HasFlag is already true when one of them is set, so the
    // whole mask is compared.
    EXPECT_EQ(pSlider->GetWindowStyleFlag() & wxSL_LABELS, wxSL_LABELS);
    EXPECT_EQ(pSlider->GetToolTipText(), "Can be used to quickly move within a recorded sequence of images");
}

// The buffer part index takes 0 to 32 whatever the current request holds; the capture side falls back to part 0.
TEST_F(ToolBarsTest, BufferPartIndexAcceptsZeroToThirtyTwo)
{
    TesselinkFrame* const pFrame = createFrame();
    wxSpinCtrl* const pPart = TesselinkFrameTestAccess(*pFrame).bufferPartIndexControl();
    ASSERT_NE(pPart, nullptr);
    pPart->SetValue(32);
    EXPECT_EQ(pPart->GetValue(), 32);
    // One above the range ends at the upper limit, and -1 below ends at the lower one; neither
    // wraps round nor is ignored.
    pPart->SetValue(33);
    EXPECT_EQ(pPart->GetValue(), 32);
    pPart->SetValue(-1);
    EXPECT_EQ(pPart->GetValue(), 0);
}

TEST_F(ToolBarsTest, LeftToolBarHoldsItsElementsTopToBottom)
{
    TesselinkFrame* const pFrame = createFrame();
    TesselinkFrameTestAccess access(*pFrame);
    wxToolBar* const pToolBar = access.leftToolBar();
    ASSERT_NE(pToolBar, nullptr);
    // Being a child of the main panel, this bar takes part in that panel's layout beside the
    // splitter.
    EXPECT_EQ(pToolBar->GetParent(), access.mainPanel());
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_VERTICAL));
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_FLAT));
    EXPECT_TRUE(pToolBar->HasFlag(wxTB_TEXT));
    EXPECT_EQ(pToolBar->GetMargins(), wxSize(5, 5));
    EXPECT_EQ(pToolBar->GetToolBitmapSize(), wxSize(32, 32));
    EXPECT_EQ(pToolBar->GetToolSeparation(), 10);
    expectElements(pToolBar, leftToolBarElements());
    // The wizard tool's tip also exists as a constant of the frame; the bar has to start with that
    // same text.
    EXPECT_EQ(pToolBar->FindById(6080)->GetShortHelp(), TesselinkFrame::s_WizardsToolTip);
}

// A wrong or missing picture in the build would pass the comparison above if both variants or two tools shared it.
TEST_F(ToolBarsTest, EveryToolHasItsOwnIconsExceptTheTwoSharedPairs)
{
    const std::vector<IconPair>& icons = toolIcons();
    // Each pair is a set, so the order in which two ids are asked for does not matter.
    const std::set<std::set<int>> shared = {{6073, 6074}, {wxID_HELP, wxID_ABOUT}};
    const auto isShared = [&shared](int a, int b) { return shared.count({a, b}) == 1; };
    for (size_t i = 0; i < icons.size(); ++i) {
        // Decoded once for each outer step and used for all comparisons of that step.
        const wxImage light = lightIcon(icons[i]);
        const wxImage dark = darkIcon(icons[i]);
        // The tool bitmap size of both bars; a picture of another size would have to be scaled.
        ASSERT_EQ(light.GetSize(), wxSize(32, 32)) << icons[i].id;
        ASSERT_EQ(dark.GetSize(), wxSize(32, 32)) << icons[i].id;
        // Catches a build in which both variants of a tool come from the same picture.
        EXPECT_FALSE(isSameImage(light, dark)) << icons[i].id;
        // Starts behind i, so each of the 300 pairs of the 25 icons is compared once. The result
        // has to equal isShared: two different tools must differ, and a sharing pair must really
        // be the same.
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_EQ(bool(isSameImage(light, lightIcon(icons[j]))), isShared(icons[i].id, icons[j].id))
                << icons[i].id << " and " << icons[j].id;
    }
}

// Where the icon (or its disabled look) shows in the screenshot, searched from `from` in the direction of the bar;
// std::nullopt when it is not there. background: what the bar shows behind its tools.
std::optional<wxPoint> findIcon(const wxImage& screenshot, const wxRect& area, const wxToolBarToolBase& tool,
                                const wxColour& background, const wxPoint& from, bool isVertical)
{
    // Allowed difference for each colour channel. The blending below cuts off fractions, and the
    // drawing may round otherwise: colour 10 over background 200 at alpha 128 gives 104.6, kept
    // here as 104.
    constexpr int kTolerance = 3;
    // The normal look is searched through the whole area before the disabled one is tried, so a
    // tool is found whether it is enabled or not.
    for (const wxBitmap& bitmap : {tool.GetNormalBitmap(), tool.GetDisabledBitmap()}) {
        const wxImage icon = bitmap.ConvertToImage();
        const int w = icon.GetWidth();
        const int h = icon.GetHeight();
        // The icon drawn over the background.
        std::vector<int> expected(static_cast<size_t>(w * h * 3));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // An icon without an alpha channel counts as fully opaque.
                const int alpha = icon.HasAlpha() ? icon.GetAlpha(x, y) : 255;
                const unsigned char colour[3] = {icon.GetRed(x, y), icon.GetGreen(x, y), icon.GetBlue(x, y)};
                const unsigned char back[3] = {background.Red(), background.Green(), background.Blue()};
                for (int c = 0; c < 3; ++c)
                    expected[static_cast<size_t>((y * w + x) * 3 + c)] =
                        (colour[c] * alpha + back[c] * (255 - alpha)) / 255;
            }
        // Compares the screenshot at one place with the blended icon and gives up at the first
        // channel that is too far off, which keeps the search over all places short. The caller
        // has to keep the icon inside the screenshot, as nothing is checked here.
        const auto matches = [&](int left, int top) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        // Three bytes for each pixel, row by row over the full width of the
                        // screenshot, not of the searched area.
                        const unsigned char* const pPixel =
                            screenshot.GetData() + ((top + y) * screenshot.GetWidth() + left + x) * 3;
                        if (std::abs(pPixel[c] - expected[static_cast<size_t>((y * w + x) * 3 + c)]) > kTolerance)
                            return false;
                    }
            return true;
        };
        // Only the coordinate along the bar starts at from; across the bar the search begins at
        // the edge of the area, so tools need not be aligned with each other.
        const int firstLeft = isVertical ? area.GetLeft() : std::max(area.GetLeft(), from.x);
        const int firstTop = isVertical ? std::max(area.GetTop(), from.y) : area.GetTop();
        // GetBottom() and GetRight() are the last row and column inside the area, hence the + 1.
        // In an area of 60 rows an icon of 32 can start at rows 0 to 28.
        for (int top = firstTop; top + h <= area.GetBottom() + 1; ++top)
            for (int left = firstLeft; left + w <= area.GetRight() + 1; ++left)
                if (matches(left, top))
                    return wxPoint(left, top);
    }
    return std::nullopt;
}

// The tools of the bar, each found after the one before it; their positions, or a failure naming the first missing.
::testing::AssertionResult findToolsInOrder(const wxImage& screenshot, const wxRect& area, wxToolBar* pToolBar,
                                            const wxColour& background, bool isVertical,
                                            std::map<int, wxPoint>& positions)
{
    // The first tool may lie anywhere in the area; each find then moves the start along the bar.
    wxPoint from = area.GetTopLeft();
    for (size_t i = 0; i < pToolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* const pTool = pToolBar->GetToolByPos(static_cast<int>(i));
        // Separators and controls have no icon to look for.
        if (!pTool->IsButton())
            continue;
        const std::optional<wxPoint> found = findIcon(screenshot, area, *pTool, background, from, isVertical);
        if (!found)
            return ::testing::AssertionFailure() << "tool " << pTool->GetId() << " '" << pTool->GetLabel().utf8_string()
                                                 << "' is not seen after (" << from.x << ", " << from.y << ")";
        // Filled as the tools are found, so after a failure it holds the ones before the missing
        // tool.
        positions[pTool->GetId()] = *found;
        // Steps over the icon just found: at (12, 5) in a horizontal bar the next search starts at
        // x = 44. Without this step "About", which has the same picture as "Help", would be found
        // at the place of "Help".
        from = *found + (isVertical ? wxPoint(0, 32) : wxPoint(32, 0));
    }
    return ::testing::AssertionSuccess();
}

struct ThemeCase
{
    // Becomes the suffix of the test's name.
    const char* name;
    // The GTK theme in force while the frame is built.
    const char* theme;
    // The appearance expected under theme, and so also the icon variant for the whole case.
    bool isDark;
    // Has to have the opposite appearance of theme; the test asserts this before it relies on it.
    const char* laterTheme;
};
class ToolBarIcons : public TesselinkGuiTest, public ::testing::WithParamInterface<ThemeCase>
{
};

// The variant is chosen when the frame is built and kept when the appearance changes afterwards.
TEST_P(ToolBarIcons, FollowTheAppearanceAtBuildTime)
{
    // A pointer left over the new frame's tool bar by an earlier click would raise a tool tip over the icons.
    wxUIActionSimulator().MouseMove(wxGetDisplaySize().GetWidth() - 1, wxGetDisplaySize().GetHeight() - 1);
    // Lets the pointer's move be handled before the frame appears.
    pumpPending();
    // Declared outside the block, since the frame has to outlive the theme it is built under.
    TesselinkFrame* pFrame = nullptr;
    {
        const ScopedGtkTheme theme(GetParam().theme);
        // Makes sure the theme has taken effect; otherwise the icons below would be compared with
        // the wrong variant.
        ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
        pFrame = createFrame();
        expectIcons(pFrame, GetParam().isDark);
    }
    const ScopedGtkTheme later(GetParam().laterTheme);
    // Without a real change of appearance the second comparison would show nothing new.
    ASSERT_NE(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    showAndPaint(pFrame);
    // Same expectation as before the change, although the system now reports the other appearance.
    expectIcons(pFrame, GetParam().isDark);
    // And the bar draws them: its first tool at the top.
    wxToolBar* const pLeft = TesselinkFrameTestAccess(*pFrame).leftToolBar();
    const wxImage shot = takeScreenshot(pLeft, "left-tool-bar-after-the-change");
    // The upper 60 rows are enough for the first tool's 32 pixels and keep the search away from
    // the tools further down.
    const wxRect top(0, 0, shot.GetWidth(), 60);
    // The background colour is taken from the screenshot itself, near the lower left corner of the
    // bar, so the check does not depend on the theme's exact colour.
    EXPECT_TRUE(findIcon(shot, top, *pLeft->GetToolByPos(0), pixelAt(shot, wxPoint(2, shot.GetHeight() - 2)),
                         top.GetTopLeft(), true));
}

// Both directions are run, so neither variant can pass by being the one that is used regardless of
// the theme.
INSTANTIATE_TEST_SUITE_P(Cases, ToolBarIcons,
                         ::testing::Values(ThemeCase{"Light", "Adwaita", false, "Adwaita:dark"},
                                           ThemeCase{"Dark", "Adwaita:dark", true, "Adwaita"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Provides a frame large enough for both bars to fit whole, which screenshots and clicks on their
// tools need.
class WideFrame : public TesselinkGuiTest
{
protected:
    // A frame of 1920 x 1080, laid out and painted.
    TesselinkFrame* createWideFrame()
    {
        TesselinkFrame* const pFrame = createFrame();
        pFrame->SetSize(wxRect(0, 0, 1920, 1080));
        TesselinkFrameTestAccess access(*pFrame);
        // A size set on a GTK window takes effect through later events, so this waits until the
        // frame, the upper bar and the main panel have all arrived at it. Screenshots taken
        // earlier could show the old layout.
        EXPECT_TRUE(pumpUntil([&] {
            return pFrame->GetSize() == wxSize(1920, 1080) && access.upperToolBar()->GetSize().x == 1920 &&
                   access.mainPanel()->GetSize() == pFrame->GetClientSize();
        }));
        pFrame->Layout();
        pFrame->Refresh();
        // Paints at once instead of at some later event, so a screenshot taken by the caller shows
        // the new layout.
        pFrame->Update();
        pumpPending();
        return pFrame;
    }
};

// Both bars whole: the upper one over the frame's width with every tool and control seen, the left one down the
// left of the main panel beside the vertical splitter.
TEST_F(WideFrame, ShowsBothToolBarsWhole)
{
    TesselinkFrame* const pFrame = createWideFrame();
    TesselinkFrameTestAccess access(*pFrame);
    wxToolBar* const pUpper = access.upperToolBar();
    wxToolBar* const pLeft = access.leftToolBar();

    // All rectangles here are in the frame's client coordinates, so they can be compared with each
    // other directly.
    const wxRect window = rectIn(pFrame, pFrame);
    const wxRect upper = rectIn(pUpper, pFrame);
    EXPECT_TRUE(window.Contains(upper)) << upper.x << ", " << upper.y << ", " << upper.width << " x " << upper.height;
    EXPECT_EQ(upper.width, 1920);
    // Client coordinates start at 0 below the bar, so the bar has a negative y and its last row is
    // -1.
    EXPECT_EQ(upper.GetBottom() + 1, 0) << "right above the client area";
    // The acquisition mode box keeps its 100 pixels, less than GTK needs to show "Continuous" whole.
    std::vector<std::string> clipped = clippedWindows(pFrame);
    // Removes a line only if it names the mode box's id and also gives the minimum size as the
    // reason; any other clipping of that box still fails. The comma after the id keeps a longer id
    // with the same first digits from matching.
    std::erase_if(clipped, [&](const std::string& line) {
        return line.find("(id " + std::to_string(access.acquisitionModeCombo()->GetId()) + ",") != std::string::npos &&
               line.find("smaller than its minimum size") != std::string::npos;
    });
    // Compared with an empty list, not just tested for emptiness, so a failure prints the clipped
    // windows.
    EXPECT_EQ(clipped, std::vector<std::string>());
    for (size_t i = 0; i < pUpper->GetToolsCount(); ++i) {
        const wxToolBarToolBase* const pTool = pUpper->GetToolByPos(static_cast<int>(i));
        if (!pTool->IsControl())
            continue;
        EXPECT_TRUE(pTool->GetControl()->IsShownOnScreen()) << i;
        // A control's rectangle is relative to the bar, so it is checked against the bar's size
        // placed at 0, 0.
        EXPECT_TRUE(wxRect(wxPoint(0, 0), pUpper->GetSize()).Contains(pTool->GetControl()->GetRect())) << i;
    }

    const wxImage upperShot = takeScreenshot(pUpper, "upper-tool-bar");
    // Taken near the upper right corner, beyond the last tool of the wide bar, as the colour
    // behind the icons.
    const wxColour upperBackground = pixelAt(upperShot, wxPoint(upperShot.GetWidth() - 3, 3));
    std::map<int, wxPoint> upperTools;
    EXPECT_TRUE(findToolsInOrder(upperShot, wxRect(wxPoint(0, 0), upperShot.GetSize()), pUpper, upperBackground, false,
                                 upperTools));
    // The 13 tools of upperToolBarElements. Checked before the ids are looked up below, because
    // operator[] would add a missing one at 0, 0.
    EXPECT_EQ(upperTools.size(), 13u);
    // The controls lie between the tools around them.
    const auto controlX = [&](wxWindow* pControl) { return pControl->GetPosition().x; };
    EXPECT_LT(controlX(access.deviceCombo()), upperTools[6020].x);
    EXPECT_LT(upperTools[6089].x, controlX(access.acquisitionModeCombo()));
    EXPECT_LT(controlX(access.acquisitionModeCombo()), upperTools[6041].x);
    EXPECT_LT(upperTools[6041].x, controlX(access.bufferPartIndexControl()));
    EXPECT_LT(controlX(access.bufferPartIndexControl()), upperTools[6042].x);
    EXPECT_LT(upperTools[6048].x, controlX(access.recordDisplaySlider()));
    EXPECT_LT(controlX(access.recordDisplaySlider()), upperTools[6054].x);

    // The picture search knows the tools untoggled; the restored configuration toggles those of the checked views.
    for (size_t i = 0; i < pLeft->GetToolsCount(); ++i) {
        const wxToolBarToolBase* const pTool = pLeft->GetToolByPos(static_cast<int>(i));
        // ToggleTool sends no event, so this changes the look of the tools and leaves the views
        // themselves as they are.
        if (pTool->IsButton() && pTool->IsToggled())
            pLeft->ToggleTool(pTool->GetId(), false);
    }
    // The released tools have to be painted before the screenshot is taken.
    pLeft->Refresh();
    pLeft->Update();
    pumpPending();
    const wxImage shot = takeScreenshot(pFrame, "client");
    // The screenshot is of the frame's client area, so these client coordinates can be used in it
    // unchanged.
    const wxRect left = rectIn(pLeft, pFrame);
    const wxRect splitter = rectIn(access.verticalSplitter(), pFrame);
    EXPECT_EQ(left.GetTopLeft(), wxPoint(0, 0));
    EXPECT_EQ(left.y, splitter.y);
    // Same top and same height as the splitter, so the bar takes the full height beside it.
    EXPECT_EQ(left.height, splitter.height);
    EXPECT_EQ(left.GetRight() + 1, splitter.x) << "right beside the splitter";
    const wxColour leftBackground = pixelAt(shot, wxPoint(left.x + 2, left.GetBottom() - 2));
    std::map<int, wxPoint> leftTools;
    // Searches downwards and only within the bar's part of the screenshot.
    EXPECT_TRUE(findToolsInOrder(shot, left, pLeft, leftBackground, true, leftTools));
    // The 12 tools of leftToolBarElements.
    EXPECT_EQ(leftTools.size(), 12u);
}

// A click on the tool is the menu command with its id.
TEST_F(WideFrame, ClickOnTheRecordToolArrivesAsItsMenuCommand)
{
    TesselinkFrame* const pFrame = createWideFrame();
    wxToolBar* const pUpper = TesselinkFrameTestAccess(*pFrame).upperToolBar();
    // Without an open device the control state keeps the tool disabled, and its 750 ms update would disable it
    // again.
    const_cast<wxTimer&>(TesselinkFrameTestAccess(*pFrame).timer(teTimerPropertyGrid)).Stop();
    // Enabled by hand, since a disabled tool would not turn the click into a command.
    pUpper->EnableTool(6047, true);
    pUpper->Refresh();
    pUpper->Update();
    pumpPending();
    const wxImage upperShot = takeScreenshot(pUpper, "upper-tool-bar");
    std::map<int, wxPoint> tools;
    // An ASSERT, because the position of the record tool is needed for the click.
    ASSERT_TRUE(findToolsInOrder(upperShot, wxRect(wxPoint(0, 0), upperShot.GetSize()), pUpper,
                                 pixelAt(upperShot, wxPoint(upperShot.GetWidth() - 3, 3)), false, tools));
    std::vector<int> commands;
    pFrame->Bind(wxEVT_MENU, [&commands](wxCommandEvent& event) {
        commands.push_back(event.GetId());
        // Skipping passes the event on to the frame's own handler; without it this handler would
        // end the processing and OnBtnRecord would not run.
        event.Skip();
    });
    std::vector<wxEventFunction> frameHandlers;
    testApp().SetHandlerObserver([&](wxEvtHandler* pHandler, const wxEventFunctor& functor, wxEvent& event) {
        // Keeps only calls of member functions on the frame itself. A functor made from a lambda,
        // like the one bound above, has no event method and is left out.
        if (pHandler == pFrame && event.GetEventType() == wxEVT_MENU && functor.GetEvtMethod() != nullptr)
            frameHandlers.push_back(functor.GetEvtMethod());
    });
    struct ResetObserver
    {
        // Also runs when an ASSERT below leaves the test early. The observer refers to local
        // variables, so it has to be gone before they are; being declared after them, this object
        // is destroyed first.
        ~ResetObserver() { testApp().SetHandlerObserver(nullptr); }
    } reset;

    wxUIActionSimulator simulator;
    // The position found is the icon's upper left corner, so adding 16, 16 aims at the middle of
    // its 32 x 32 pixels.
    simulator.MouseMove(pUpper->ClientToScreen(tools[6047] + wxPoint(16, 16)));
    // The bar has to notice the pointer over the tool before the button is pressed.
    pumpPending();
    simulator.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return !commands.empty(); }));
    // Gives a second command the chance to arrive, so that the next check proves there was exactly
    // one.
    pumpPending();
    EXPECT_EQ(commands, std::vector<int>{6047});
    // Shows which method of the frame answered, and that no other member handler of the frame took
    // part.
    EXPECT_EQ(frameHandlers, std::vector<wxEventFunction>{wxCommandEventHandler(TesselinkFrame::OnBtnRecord)});
    EXPECT_FALSE(pUpper->GetToolState(6047)) << "without a device nothing records: the control state releases it";
}

} // namespace
} // namespace toolBarsGuiTest
