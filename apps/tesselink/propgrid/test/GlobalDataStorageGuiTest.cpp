// The display resources the grid and the wizards share, and the grid's text functions that fill its controls.
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "MethodObject.h"
#include "PixelProbes.h"
#include "PropGridGuiTest.h"
#include "PropertyObject.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/propgrid/property.h>
#include <wx/settings.h>

#include <set>
#include <tuple>

namespace {

namespace tc = zv::treecalls;

// Checks the shared store of colours, bitmaps and user-level flags, its fresh start after
// deletion, and the static text and choice functions of the property and method objects. The store
// tests fetch the one object through Instance(), and TearDown deletes it so that a colour or level
// changed by one test does not reach the next. The wizard bitmaps are examined twice: as pixel
// data counted by xpmColourCount, and as painted by BitmapSheet and read back from a screenshot.
// The PropertyObject tests use the plain GUI fixture and components of its list instead.
class GlobalDataStorageTest : public PropGridGuiTest
{
protected:
    void TearDown() override
    {
        // Instance() creates the object when there is none, so this line also holds after a test
        // that deleted the store itself. It runs before the base class takes the GUI fixture down.
        delete GlobalDataStorage::Instance();
        PropGridGuiTest::TearDown();
    }
};

// The number of colours of a bitmap as its XPM counts them: every opaque colour, and "None" once when a pixel is
// transparent.
size_t xpmColourCount(const wxBitmap& bitmap)
{
    // The conversion keeps transparency as a mask or an alpha channel, and IsTransparent() below
    // answers for either.
    const wxImage image = bitmap.ConvertToImage();
    std::set<std::tuple<unsigned char, unsigned char, unsigned char>> colours;
    bool hasTransparent = false;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            // A transparent pixel's RGB value is left out, because it would otherwise count as one
            // more colour.
            if (image.IsTransparent(x, y))
                hasTransparent = true;
            else
                colours.emplace(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        }
    // A fully transparent bitmap has an empty set and gives 0 + 1 = 1, the count expected of
    // bmpEmpty below.
    return colours.size() + (hasTransparent ? 1 : 0);
}

TEST_F(GlobalDataStorageTest, ColourSlotsHoldTheirColoursAndUnknownIdsTheWriteableOne)
{
    const GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcExpertFeature), wxColour(168, 207, 151, 255));
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcInvisibleFeature), wxColour(239, 123, 135, 255));
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcGuruFeature), wxColour(255, 185, 111, 255));
    // This slot and the content descriptor one follow the desktop theme, so the expected colour is
    // asked for at run time.
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcList),
              wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcWriteableFeature), wxColour(5, 165, 5, 255));
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcContentDescriptorList),
              wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
    // Ids outside the slots get the writeable colour, not an invalid one. wxColour(5, 165, 5) is
    // opaque by default and so equals the four-argument form above.
    for (const int id : {6, -1, 1000})
        EXPECT_EQ(pStorage->GetPropGridColour(static_cast<GlobalDataStorage::TPropGridColour>(id)), wxColour(5, 165, 5))
            << id;
}

TEST_F(GlobalDataStorageTest, FrameOverwritesTheListSlotOnly)
{
    GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    pStorage->SetPropGridColour(GlobalDataStorage::pgcList, wxColour(1, 2, 3));
    // A write to an unknown id has to be dropped. If it landed in the fallback slot, the last
    // check would read (9, 9, 9).
    pStorage->SetPropGridColour(static_cast<GlobalDataStorage::TPropGridColour>(-1), wxColour(9, 9, 9));
    EXPECT_EQ(pStorage->GetPropGridColour(GlobalDataStorage::pgcList), wxColour(1, 2, 3));
    EXPECT_EQ(pStorage->GetPropGridColour(static_cast<GlobalDataStorage::TPropGridColour>(-1)), wxColour(5, 165, 5));
}

TEST_F(GlobalDataStorageTest, HoldsSixWizardBitmapsOfTheirSizesAndColourCounts)
{
    const GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    // Edge length in pixels and colour count together tell the bitmaps apart, so two swapped ids
    // fail here.
    const struct
    {
        GlobalDataStorage::TBitmap id;
        int size;
        size_t colours;
    } rows[] = {{GlobalDataStorage::bmpQuickSetupColor, 32, 222}, {GlobalDataStorage::bmpFactoryPreset, 32, 634},
                {GlobalDataStorage::bmpSpeed, 32, 452},           {GlobalDataStorage::bmpQuality, 32, 296},
                {GlobalDataStorage::bmpWarning, 24, 263},         {GlobalDataStorage::bmpEmpty, 24, 1}};
    for (const auto& row : rows) {
        const wxBitmap* const pBitmap = pStorage->GetBitmap(row.id);
        // The two assertions end the test early because the lines after them use the bitmap.
        ASSERT_NE(pBitmap, nullptr) << row.id;
        ASSERT_TRUE(pBitmap->IsOk()) << row.id;
        EXPECT_EQ(pBitmap->GetSize(), wxSize(row.size, row.size)) << row.id;
        EXPECT_EQ(xpmColourCount(*pBitmap), row.colours) << row.id;
    }
    // Ids 6 and -1 lie just outside the range 0 to 5. Unlike a colour, an unknown bitmap has no
    // fallback, so callers must expect null.
    EXPECT_EQ(pStorage->GetBitmap(static_cast<GlobalDataStorage::TBitmap>(6)), nullptr);
    EXPECT_EQ(pStorage->GetBitmap(static_cast<GlobalDataStorage::TBitmap>(-1)), nullptr);

    // A count of 1 would also fit a bitmap of one opaque colour, so each pixel is checked for
    // transparency.
    const wxImage empty = pStorage->GetBitmap(GlobalDataStorage::bmpEmpty)->ConvertToImage();
    for (int y = 0; y < empty.GetHeight(); ++y)
        for (int x = 0; x < empty.GetWidth(); ++x)
            ASSERT_TRUE(empty.IsTransparent(x, y)) << x << "," << y;
}

TEST_F(GlobalDataStorageTest, InstanceAfterDestructionStartsAfresh)
{
    GlobalDataStorage* const pFirst = GlobalDataStorage::Instance();
    EXPECT_EQ(GlobalDataStorage::Instance(), pFirst);
    // Both values differ from those of a new object, so the checks on the second instance can tell
    // a fresh start from a leftover.
    pFirst->userLevel = 2;
    pFirst->userAccessLevelSupported = true;
    // The deletion must also make Instance() forget the old pointer, or the next call would return
    // a dead object.
    delete GlobalDataStorage::Instance();
    const GlobalDataStorage* const pSecond = GlobalDataStorage::Instance();
    EXPECT_EQ(pSecond->userLevel, 0);
    EXPECT_FALSE(pSecond->userAccessLevelSupported);
    EXPECT_NE(pSecond->GetBitmap(GlobalDataStorage::bmpWarning), nullptr);
}

// A frame that paints the six bitmaps side by side on grey, each at four times its size, for a look at the artwork.
class BitmapSheet : public wxFrame
{
public:
    static constexpr int kScale = 4;
    // A cell is 32 * 4 + 8 = 136 pixels wide, which leaves 4 pixels on each side of a large
    // bitmap.
    static constexpr int kCell = 32 * kScale + 8;

    BitmapSheet() : wxFrame(nullptr, wxID_ANY, "Bitmaps", wxPoint(10, 10), wxDefaultSize)
    {
        SetClientSize(6 * kCell, kCell);
        // With this style the system does not erase the background, so OnPaint has to fill the
        // whole area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &BitmapSheet::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
        dc.Clear();
        const GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
        for (int id = 0; id < 6; ++id) {
            const wxBitmap* const pBitmap = pStorage->GetBitmap(static_cast<GlobalDataStorage::TBitmap>(id));
            // Scale() by default repeats pixels without blending, so each source pixel becomes a 4
            // x 4 block of its own colour.
            const wxImage image =
                pBitmap->ConvertToImage().Scale(pBitmap->GetWidth() * kScale, pBitmap->GetHeight() * kScale);
            // The last argument turns the transparency on, which lets the grey show through.
            // Bitmap 4 starts at x = 4 * 136 + 4 = 548.
            dc.DrawBitmap(wxBitmap(image), id * kCell + 4, 4, true);
        }
    }
};

TEST_F(GlobalDataStorageTest, ScreenshotShowsTheArtworkOnItsTransparentGround)
{
    BitmapSheet* const pSheet = new BitmapSheet();
    showAndPaint(pSheet);
    const wxImage shot = takeScreenshot(pSheet, "bitmaps");
    const wxColour grey(128, 128, 128);
    for (int id = 0; id < 6; ++id) {
        const int size = id == GlobalDataStorage::bmpEmpty || id == GlobalDataStorage::bmpWarning ? 24 : 32;
        // This must repeat the position and scale used in OnPaint, or the counts would take in the
        // space between the bitmaps.
        const wxRect cell(id * BitmapSheet::kCell + 4, 4, size * BitmapSheet::kScale, size * BitmapSheet::kScale);
        const int total = cell.width * cell.height;
        const int ground = countPixels(shot, cell, grey);
        if (id == GlobalDataStorage::bmpEmpty) {
            EXPECT_EQ(ground, total) << "the empty bitmap shows its ground";
        } else {
            // Drawn artwork with a transparent margin round it.
            EXPECT_LT(ground, total * 3 / 4) << id;
            // A grey corner shows that the transparent margin survived the drawing.
            EXPECT_TRUE(hasColour(shot, cell.GetTopLeft(), grey)) << id;
        }
    }
    // The warning triangle is yellow in the middle.
    const wxRect warning(GlobalDataStorage::bmpWarning * BitmapSheet::kCell + 4, 4, 24 * 4, 24 * 4);
    // Each source pixel covers 16 screen pixels, so 13 yellowish ones (208) are enough to pass.
    EXPECT_GT(countPixels(shot, warning, wxColour(250, 190, 40), 60), 200);
}

class PropertyObjectStatics : public PropGridGuiTest
{
};

TEST_F(PropertyObjectStatics, TransformedDictionaryFillsTheGridChoices)
{
    const HOBJ hList = fixtureList();
    // The flag makes the value a combination of dictionary entries, so 5 later stands for Red (1)
    // plus Blue (4).
    const HOBJ hChannels =
        vexlortest::addProperty(hList, "Channels", tc::kTypeInt32, vexlortest::kReadWrite | cfAllowValueCombinations);
    tc::addTranslation(hChannels, "None", 0);
    tc::addTranslation(hChannels, "Red", 1);
    tc::addTranslation(hChannels, "Blue", 4);
    const Vexlor::acquire::Component channels(static_cast<int>(hChannels));

    wxPGChoices choices;
    // The entry for 0 cannot be combined with others, so its name is returned and the choices hold
    // just the remaining two.
    EXPECT_EQ(PropertyObject::GetTransformedDict(channels, choices), "None");
    ASSERT_EQ(choices.GetCount(), 2u);
    EXPECT_EQ(choices.GetLabel(0), "Red");
    EXPECT_EQ(choices.GetValue(1), 4);
    EXPECT_EQ(PropertyObject::GetEditorType(channels, "Channels"), PropData::ctrlMultiChoice);

    // 5 = 1 + 4 reads back as two quoted names, each followed by a blank.
    Vexlor::acquire::PropertyI(static_cast<int>(hChannels)).write(5);
    // The kind comes from the component's name: multi-choice text.
    EXPECT_EQ(PropertyObject::GetCurrentValueAsString(channels, 0), "\"Red\" \"Blue\" ");
    // No entry is ticked here, so the text is empty. The last argument names the zero entry, and
    // the property then reads as "None".
    PropertyObject::WritePropVal("", channels, 0, "None");
    EXPECT_EQ(PropertyObject::GetCurrentValueAsString(channels, PropData::ctrlChoice, 0), "None");

    // The letters after "@" describe the signature, return type first: "iss" becomes int and two
    // char* parameters.
    const HOBJ hMethod = vexlortest::addMethod(
        hList, "CreateSetting@iss", [](HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t) { return 0; }, nullptr);
    EXPECT_EQ(MethodObject::BuildFriendlyName(static_cast<int>(hMethod)), "int CreateSetting( char*, char* )");
    wxString info;
    PropData::AppendComponentInfo(channels, info, 1, 2);
    // Just the beginning is compared, since the handle that follows is given out at run time.
    EXPECT_TRUE(info.StartsWith("[B], hObj: 0x")) << info;
}

} // namespace
