// The entries of the image canvas's pop-up menu for the canvas's switches.
#include "imageCanvasMenu.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace imageCanvasMenuTest {
namespace {

// The values go by position, so a field added in the middle of the struct would shift them. The
// true in eighth place is the image modification warning, the entry 6011.
constexpr ImageCanvasMenuState kDefault{false, false, false, 0, false, false, false, true, false};

// Top-level entries alone: a submenu contributes its own id, while the ids in its subItems must be
// asked for separately. Separators appear as wxID_SEPARATOR.
std::vector<int> idsOf(const std::vector<ImageCanvasMenuItem>& items)
{
    std::vector<int> ids;
    for (const ImageCanvasMenuItem& item : items)
        ids.push_back(item.id);
    return ids;
}

// Gives the first match, without looking into submenus. The reference points into the caller's
// vector and is valid just as long as that vector. A missing id throws, which GoogleTest reports
// as a failure of the test.
const ImageCanvasMenuItem& itemWith(const std::vector<ImageCanvasMenuItem>& items, int id)
{
    for (const ImageCanvasMenuItem& item : items)
        if (item.id == id)
            return item;
    throw std::runtime_error("no item " + std::to_string(id));
}

TEST(ImageCanvasMenuItems, FullMenuInItsOrder)
{
    const std::vector<ImageCanvasMenuItem> items = imageCanvasMenuItems(kDefault);
    // Comparing the whole list fixes order, separators and absences together: 6003 to 6006 must
    // not appear while the optional entries are off.
    EXPECT_EQ(idsOf(items), (std::vector<int>{6001, 6002, 6007, wxID_SEPARATOR, 6008, 6009, 6010, 6011, 6012, 6013,
                                              wxID_SEPARATOR, 6014, 6015}));
    EXPECT_EQ(itemWith(items, 6001).label, "Fit To Screen");
    EXPECT_EQ(itemWith(items, 6002).label, "1:1 Display (Zoom 100%)");
    EXPECT_EQ(itemWith(items, 6007).label, "Set Bit Shift Value");
    EXPECT_EQ(itemWith(items, 6008).label, "Select Overlay Color");
    EXPECT_EQ(itemWith(items, 6011).label, "Warn On Modifications Applied To The Image By The Display (By An Overlay)");
    EXPECT_EQ(itemWith(items, 6015).label, "Copy Current Image To Clipboard (CTRL+C)");
    EXPECT_EQ(itemWith(items, 6014).help, "Opens the save image dialog to store the currently shown image.");
    for (const int id : {6001, 6009, 6010, 6011, 6012})
        EXPECT_EQ(itemWith(items, id).kind, ImageCanvasMenuItem::mkCheck) << id;
    // The image modification warning is on from the start, the other switches off.
    EXPECT_TRUE(itemWith(items, 6011).isChecked);
    for (const int id : {6001, 6009, 6010, 6012})
        EXPECT_FALSE(itemWith(items, id).isChecked) << id;
}

TEST(ImageCanvasMenuItems, CheckMarksFollowTheSwitches)
{
    // The last five values are those of kDefault reversed, so each check mark must be the opposite
    // of the default one.
    const ImageCanvasMenuState state{false, false, false, 0, true, true, true, false, true};
    const std::vector<ImageCanvasMenuItem> items = imageCanvasMenuItems(state);
    for (const int id : {6001, 6009, 6010, 6012})
        EXPECT_TRUE(itemWith(items, id).isChecked) << id;
    EXPECT_FALSE(itemWith(items, 6011).isChecked);
}

TEST(ImageCanvasMenuItems, OptionalEntriesOnlyWhenEnabled)
{
    // Starts from the defaults and names what differs, which does not depend on the order of the
    // fields.
    ImageCanvasMenuState state = kDefault;
    state.hasFullScreenEntry = true;
    state.hasScalingModeEntry = true;
    state.scalingMode = 1;
    const std::vector<ImageCanvasMenuItem> items = imageCanvasMenuItems(state);
    // Guards the accesses up to items[4] below.
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[2].id, 6003);
    EXPECT_EQ(items[2].label, "Full Screen (Press 'ESC' to exit full screen mode afterwards)");
    EXPECT_FALSE(items[2].isChecked);
    EXPECT_EQ(items[3].kind, ImageCanvasMenuItem::mkSubmenu);
    EXPECT_EQ(items[3].label, "Scaling Mode");
    EXPECT_EQ(idsOf(items[3].subItems), (std::vector<int>{6004, 6005, 6006}));
    EXPECT_EQ(items[3].subItems[1].label, "Linear");
    // Scaling mode 1 marks the second entry, 6005, as 6004 + 1; the mark must not stay on the
    // first.
    EXPECT_FALSE(items[3].subItems[0].isChecked);
    EXPECT_TRUE(items[3].subItems[1].isChecked);
    // Both optional entries stand before the shift value, which moves from place 2 to place 4.
    EXPECT_EQ(items[4].id, 6007);
}

TEST(ImageCanvasMenuItems, ReducedMenuHasTheFirstTwoEntriesOnly)
{
    ImageCanvasMenuState state = kDefault;
    // Reduction wins over the optional entries: both are enabled here and still must not show up.
    state.isReduced = true;
    state.hasFullScreenEntry = true;
    state.hasScalingModeEntry = true;
    const std::vector<ImageCanvasMenuItem> items = imageCanvasMenuItems(state);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].label, "Fit To Screen");
    EXPECT_EQ(items[1].label, "1:1 Display (Zoom 100%)");
}

} // namespace
} // namespace imageCanvasMenuTest
