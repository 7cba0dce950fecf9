// The driver information dialog over the simulated camera's driver: driver items with path and version hints, the
// devices with their in-use mark, its size, and how it ends.
#include "DialogParentFrame.h"
#include "DriverInformationDlg.h"
#include "EventPump.h"
#include "GtkSupport.h"
#include "ModalDialog.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"
#include "dialogPictures.h"

#include <gtest/gtest.h>

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <optional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace driverInformationDlgGuiTest {
namespace {

namespace va = Vexlor::acquire;

// The expected colours are compared exactly with what the tree control reports for an item, so a
// change of shade in the dialog has to be repeated here.
const wxColour kDriverHintText(119, 194, 214);
const wxColour kDriverHintBackground(146, 206, 222);
const wxColour kDriverDeviceInUse(148, 167, 180);

// Each test gets its own device manager and a painted parent frame. The dialogs are built in the
// test bodies and held by unique_ptr there, so they are gone before TearDown runs.
class DriverInformationDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_manager.emplace();
        // Opening the dialog lets the GenTL driver scan every interface: only inside a network of the test's own.
        if (va::GenICam::SystemModule::getSystemModuleCount() > 0)
            GTEST_SKIP() << "the GenTL driver is loaded: its scan would leave this program's network";
        // A skip above returns before this line and the test body is not run, but GoogleTest still
        // calls TearDown, which therefore has to cope without a frame. The frame is held by a
        // plain pointer and goes with destroyAllWindows().
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the windows go first, while the device manager still exists,
        // then the manager, then the base fixture.
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // The device manager's "Drivers": the parent of the simulated camera's driver list.
    static va::Component drivers()
    {
        int32_t hDriver = -1;
        // EXPECT rather than ASSERT, because the fatal macros can't be used in a function that
        // returns a value. After a failure the function goes on with whatever hDriver holds,
        // initially -1.
        EXPECT_EQ(DMR_FindList(-1, "virelo", va::dmltDeviceDriverLib, 0, &hDriver), 0);
        return va::Component(hDriver).parent();
    }

    static wxTreeCtrl* treeOf(wxDialog& dialog)
    {
        // Gives null both when no window has this id and when the window found is not a tree
        // control.
        return dynamic_cast<wxTreeCtrl*>(dialog.FindWindow(DriverInformationDlg::kTreeCtrlId));
    }

    // Direct children only, in tree order, so callers may address them by index.
    static std::vector<wxTreeItemId> childrenOf(wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        std::vector<wxTreeItemId> items;
        wxTreeItemIdValue cookie;
        // The cookie carries the position from one call to the next, and an invalid id marks the
        // end. An item without children gives an empty vector.
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie))
            items.push_back(child);
        return items;
    }

    // The whole label must match, including spaces; the first match wins and nullopt means there
    // is none.
    static std::optional<wxTreeItemId> childLabelled(wxTreeCtrl& tree, const wxTreeItemId& item, const wxString& label)
    {
        for (const wxTreeItemId& child : childrenOf(tree, item))
            if (tree.GetItemText(child) == label)
                return child;
        return std::nullopt;
    }

    // Both versions are passed as text. The pair "None" and "0.0" is the one for which no version
    // hint is expected.
    std::unique_ptr<DriverInformationDlg> makeDialog(const wxString& newest, const wxString& minimum)
    {
        return std::make_unique<DriverInformationDlg>(m_pFrame, "Current Driver, Interface and Device Information",
                                                      drivers(), *m_manager, newest, minimum);
    }

    // Optional, so that the manager's lifetime follows SetUp and TearDown rather than the fixture
    // object's constructor and destructor.
    std::optional<va::DeviceManager> m_manager;
    DialogParentFrame* m_pFrame = nullptr;
};

TEST_F(DriverInformationDlgTest, ListsTheDriverWithItsDevices)
{
    va::Device* pOpened = m_manager->getDevice(va::dmdsmSerial, "VD000001");
    ASSERT_NE(pOpened, nullptr);
    // Opened before the dialog is built, since the labels are read straight after construction and
    // the first device must already count as in use.
    pOpened->open();
    const auto pDialog = makeDialog("None", "0.0");
    wxTreeCtrl* pTree = treeOf(*pDialog);
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->GetItemText(pTree->GetRootItem()), "Drivers");
    // The leading space is part of the label; without it the exact comparison finds nothing.
    const auto driver = childLabelled(*pTree, pTree->GetRootItem(), " virelo");
    ASSERT_TRUE(driver);
    EXPECT_TRUE(pTree->IsBold(*driver));
    const std::vector<wxTreeItemId> lines = childrenOf(*pTree, *driver);
    // Fatal, because the lines are addressed by index from here on.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(pTree->GetItemText(lines[0]).StartsWith("FullPath: ")) << pTree->GetItemText(lines[0]);
    EXPECT_TRUE(pTree->GetItemText(lines[1]).StartsWith("Version: ")) << pTree->GetItemText(lines[1]);
    EXPECT_EQ(pTree->GetItemText(lines[2]), "Devices");
    const std::vector<wxTreeItemId> devices = childrenOf(*pTree, lines[2]);
    // A lower bound only: further simulated devices are allowed, but the first two must come in
    // this order.
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(pTree->GetItemText(devices[0]), "VD000001(VirtualDevice) - IN USE!");
    EXPECT_EQ(pTree->GetItemTextColour(devices[0]), kDriverDeviceInUse);
    EXPECT_EQ(pTree->GetItemText(devices[1]), "VD000002(VirtualDevice)");
    EXPECT_NE(pTree->GetItemTextColour(devices[1]), kDriverDeviceInUse);

    // Without GenTL producers no item carries a check box.
    std::vector<wxTreeItemId> pending{pTree->GetRootItem()};
    // Walks the whole tree, root included, with an explicit stack. Each item is pushed once, by
    // its parent, so the loop ends when the stack is empty.
    while (!pending.empty()) {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        EXPECT_EQ(pTree->GetItemState(item), wxTREE_ITEMSTATE_NONE) << pTree->GetItemText(item);
        for (const wxTreeItemId& child : childrenOf(*pTree, item))
            pending.push_back(child);
    }

    EXPECT_EQ(pDialog->GetSize(), wxSize(700, 800));
    EXPECT_EQ(pDialog->GetTitle(), "Current Driver, Interface and Device Information");
    showAndPaint(pDialog.get());
    takeScreenshot(pDialog.get(), "tree");
}

// A null hintPart means that no hint is expected; hasBackground is then not looked at.
struct DriverHintCase
{
    const char* name;
    const char* newest;
    const char* minimum;
    const char* hintPart;
    bool hasBackground;
};
class DriverVersionHint : public DriverInformationDlgTest, public ::testing::WithParamInterface<DriverHintCase>
{
};

TEST_P(DriverVersionHint, ColoursTheVersionAndTheDriver)
{
    const DriverHintCase& c = GetParam();
    const auto pDialog = makeDialog(c.newest, c.minimum);
    wxTreeCtrl* pTree = treeOf(*pDialog);
    ASSERT_NE(pTree, nullptr);
    const auto driver = childLabelled(*pTree, pTree->GetRootItem(), " virelo");
    ASSERT_TRUE(driver);
    // The version line is the second child, after the path. at() throws if the driver has fewer
    // lines instead of reading past the end.
    const wxTreeItemId version = childrenOf(*pTree, *driver).at(1);
    const wxString text = pTree->GetItemText(version);
    if (c.hintPart == nullptr) {
        // Both hint texts contain "!!!", so its absence rules out either of them.
        EXPECT_EQ(text.Find("!!!"), wxNOT_FOUND) << text;
        EXPECT_NE(pTree->GetItemTextColour(version), kDriverHintText);
        EXPECT_NE(pTree->GetItemTextColour(*driver), kDriverHintText);
        return;
    }
    EXPECT_NE(text.Find(c.hintPart), wxNOT_FOUND) << text;
    EXPECT_EQ(pTree->GetItemTextColour(version), kDriverHintText);
    EXPECT_EQ(pTree->GetItemTextColour(*driver), kDriverHintText);
    // Tests both directions: with hasBackground false, the item must not have the hint background.
    EXPECT_EQ(pTree->GetItemBackgroundColour(version) == kDriverHintBackground, c.hasBackground);
}

// The cases rely on the driver's own version being below 999. Minimum "999.0" then gives the
// recommendation with a background, while newest "999.1" with minimum "0.0" gives the notice in
// text colour alone. The names become part of the test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverVersionHint,
    ::testing::Values(DriverHintCase{"NoneKnown", "None", "0.0", nullptr, false},
                      DriverHintCase{"BelowMinimum", "None", "999.0",
                                     "(It is recommended to update to at least version 999.0!!!)", true},
                      DriverHintCase{"NewerAvailable", "999.1", "0.0", "(Version 999.1 is now available!!!)", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverInformationDlgTest, CancelOkAndTheCloseBoxEndIt)
{
    struct EndCase
    {
        const char* name;
        int button;
        int result;
    };
    // Button 0 stands for the close box, which must give the same result as Cancel. Each round
    // builds a fresh dialog.
    for (const EndCase c :
         {EndCase{"Ok", OkAndCancelDlg::widBtnOk, wxID_OK},
          EndCase{"Cancel", OkAndCancelDlg::widBtnCancel, wxID_CANCEL}, EndCase{"CloseBox", 0, wxID_CANCEL}}) {
        SCOPED_TRACE(c.name);
        const auto pDialog = makeDialog("None", "0.0");
        wxDialog* pShown = pDialog.get();
        // The action is handed over as a callback because a modal dialog blocks its caller until
        // it ends; the value returned is the dialog's result.
        EXPECT_EQ(showModalAndAct(*pDialog,
                                  [&] {
                                      if (c.button != 0)
                                          clickButton(pShown->FindWindow(c.button));
                                      else
                                          requestClose(pShown);
                                  }),
                  c.result);
    }
}

// isDark is both a precondition checked against the system appearance and the choice of the
// expected picture set.
struct DriverPictureCase
{
    const char* name;
    const char* theme;
    bool isDark;
};
class DriverStatePictures : public DriverInformationDlgTest, public ::testing::WithParamInterface<DriverPictureCase>
{
};

// The state pictures, index = state (undefined, checked, unchecked), are the check boxes of the appearance at
// construction, at 16 x 16.
TEST_P(DriverStatePictures, FollowTheAppearance)
{
    // Must precede makeDialog(), as the pictures are chosen at construction. Being declared first,
    // it is also destroyed after the dialog.
    const ScopedGtkTheme theme(GetParam().theme);
    // Stops here if the theme did not take effect; the comparison below would otherwise use the
    // wrong picture set.
    ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    const auto pDialog = makeDialog("None", "0.0");
    wxImageList* pList = treeOf(*pDialog)->GetStateImageList();
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetImageCount(), 3);
    struct Picture
    {
        const uint8_t* pLight;
        size_t lightSize;
        const uint8_t* pDark;
        size_t darkSize;
    };
    // The order must be that of the states, since the loop uses one index for this table and for
    // the image list.
    const Picture pictures[] = {{zv::checkbox_undefined_png, zv::checkbox_undefined_pngSize,
                                 zv::checkbox_undefined_inv_png, zv::checkbox_undefined_inv_pngSize},
                                {zv::checkbox_checked_png, zv::checkbox_checked_pngSize, zv::checkbox_checked_inv_png,
                                 zv::checkbox_checked_inv_pngSize},
                                {zv::checkbox_unchecked_png, zv::checkbox_unchecked_pngSize,
                                 zv::checkbox_unchecked_inv_png, zv::checkbox_unchecked_inv_pngSize}};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const Picture& p = pictures[index];
        // The expected picture is decoded and scaled here to the list's size, so that single
        // pixels can be compared.
        const wxImage expected = (GetParam().isDark ? wxBitmap::NewFromPNGData(p.pDark, p.darkSize)
                                                    : wxBitmap::NewFromPNGData(p.pLight, p.lightSize))
                                     .ConvertToImage()
                                     .Scale(16, 16);
        const wxImage shown = pList->GetBitmap(index).ConvertToImage();
        // Fatal, so that the pixel at (8, 4) is sure to lie inside the picture.
        ASSERT_EQ(shown.GetSize(), wxSize(16, 16));
        // The middle of the box: paper of the appearance (white, or the dark variant's ground).
        EXPECT_EQ(shown.GetRed(8, 4), expected.GetRed(8, 4));
        EXPECT_EQ(shown.GetGreen(8, 4), expected.GetGreen(8, 4));
        EXPECT_EQ(shown.GetBlue(8, 4), expected.GetBlue(8, 4));
        // Independent of the embedded pictures: white paper has red 255, above 128, as the light
        // case needs, while the dark ground must stay at 128 or below. Swapped light and dark data
        // would pass the comparisons above but fail here.
        EXPECT_EQ(shown.GetRed(8, 4) > 128, !GetParam().isDark);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, DriverStatePictures,
                         ::testing::Values(DriverPictureCase{"Light", "Adwaita", false},
                                           DriverPictureCase{"Dark", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace driverInformationDlgGuiTest
