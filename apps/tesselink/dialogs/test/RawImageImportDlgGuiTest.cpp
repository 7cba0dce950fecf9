// The raw image import dialog: what it fills in from a file's name, what it logs, and what the caller reads.
#include "ClippedWindows.h"
#include "DialogParentFrame.h"
#include "EventPump.h"
#include "ModalDialog.h"
#include "RawImageImportDlg.h"
#include "Screenshot.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace rawImageImportDlgGuiTest {
namespace {

std::vector<std::string> rawImportChoicesOf(const wxComboBox* pBox)
{
    std::vector<std::string> choices;
    for (unsigned int i = 0; i < pBox->GetCount(); ++i)
        choices.push_back(pBox->GetString(i).utf8_string());
    return choices;
}

class RawImageImportDlgTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }

    DialogParentFrame* m_pFrame = nullptr;
};

struct RawImportCase
{
    const char* name;
    const char* path;
    const char* pixelFormat;
    const char* bayerParity;
    int width;
    int height;
    const char* format;
    // The parent's log line; empty for none.
    const char* logged;
};
class RawImageImportDlgFill : public RawImageImportDlgTest, public ::testing::WithParamInterface<RawImportCase>
{
};

TEST_P(RawImageImportDlgFill, FillsInWhatTheNameCarries)
{
    const RawImageImportDlg dialog(m_pFrame, "Raw Image Import", wxFileName(GetParam().path));
    EXPECT_EQ(dialog.GetPixelFormatComboBox()->GetValue(), GetParam().pixelFormat);
    EXPECT_EQ(dialog.GetBayerParityComboBox()->GetValue(), GetParam().bayerParity);
    EXPECT_EQ(dialog.GetWidth(), GetParam().width);
    EXPECT_EQ(dialog.GetHeight(), GetParam().height);
    EXPECT_EQ(dialog.GetFormat(), GetParam().format);
    if (*GetParam().logged == '\0') {
        EXPECT_TRUE(m_pFrame->lines().empty());
    } else {
        ASSERT_EQ(m_pFrame->lines().size(), 1u);
        EXPECT_EQ(m_pFrame->lines()[0].text, GetParam().logged);
        EXPECT_FALSE(m_pFrame->lines()[0].isError);
        EXPECT_EQ(m_pFrame->lines()[0].style.GetTextColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawImageImportDlgFill,
    ::testing::Values(RawImportCase{"FormatWithParity", "/data/img.640x480.Mono12(BayerParity=Green-blue).raw",
                                    "Mono12", "Green-blue", 640, 480, "Mono12(BayerParity: Green-blue)", ""},
                      RawImportCase{"FormatWithoutParity", "/data/img.640x480.YUV422Packed.raw", "YUV422Packed",
                                    "Undefined", 640, 480, "YUV422Packed", ""},
                      RawImportCase{"NoSizeNoFormat", "/data/img.raw", "Mono8", "Undefined", 0, 0, "Mono8",
                                    "Failed to extract file format from /data/img.raw(img x img).\n"},
                      RawImportCase{"FormatInOtherCase", "/data/img.2x2.mono8.raw", "Mono8", "Undefined", 2, 2, "Mono8",
                                    ""},
                      RawImportCase{"ParityAsTheViewerSavesIt", "/data/img.64x48.Mono8(BayerParity: Red-green).raw",
                                    "Mono8", "Red-green", 64, 48, "Mono8(BayerParity: Red-green)", ""},
                      RawImportCase{"WidthAboveTheBound", "/data/x.99999999999x1.Mono8.raw", "Mono8", "Undefined",
                                    262144, 1, "Mono8", ""},
                      RawImportCase{"NegativeSizes", "/data/x.-5x-7.raw", "Mono8", "Undefined", 0, 0, "Mono8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawImageImportDlgTest, OffersTheFormatsAndParitiesInOrder)
{
    const RawImageImportDlg dialog(m_pFrame, "Raw Image Import", wxFileName("/data/img.1x1.Mono8.raw"));
    EXPECT_EQ(dialog.GetTitle(), "Raw Image Import");
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(rawImportChoicesOf(dialog.GetPixelFormatComboBox()), (std::vector<std::string>{"Mono8",
                                                                                             "Mono10",
                                                                                             "Mono12",
                                                                                             "Mono12Packed_V1",
                                                                                             "Mono12Packed_V2",
                                                                                             "Mono14",
                                                                                             "Mono16",
                                                                                             "BGR888Packed",
                                                                                             "BGR101010Packed_V2",
                                                                                             "RGB888Packed",
                                                                                             "RGB101010Packed",
                                                                                             "RGB121212Packed",
                                                                                             "RGB141414Packed",
                                                                                             "RGB161616Packed",
                                                                                             "RGBx888Packed",
                                                                                             "RGB888Planar",
                                                                                             "RGBx888Planar",
                                                                                             "YUV411_UYYVYY_Packed",
                                                                                             "YUV422Packed",
                                                                                             "YUV422_UYVYPacked",
                                                                                             "YUV422_10Packed",
                                                                                             "YUV422_UYVY_10Packed",
                                                                                             "YUV444_UYVPacked",
                                                                                             "YUV444_UYV_10Packed",
                                                                                             "YUV444Packed",
                                                                                             "YUV444_10Packed",
                                                                                             "YUV422Planar"}));
    EXPECT_EQ(rawImportChoicesOf(dialog.GetBayerParityComboBox()),
              (std::vector<std::string>{"Undefined", "Red-green", "Green-red", "Blue-green", "Green-blue"}));
    EXPECT_TRUE(dialog.GetPixelFormatComboBox()->HasFlag(wxCB_READONLY));
    EXPECT_TRUE(dialog.GetBayerParityComboBox()->HasFlag(wxCB_READONLY));
    std::vector<std::string> labels;
    for (const wxWindow* pWindow : dialog.GetChildren().front()->GetChildren())
        if (const auto* pText = dynamic_cast<const wxStaticText*>(pWindow))
            labels.push_back(pText->GetLabel().utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{" Pixel Format:", " Bayer Parity:", " Width:", " Height:"}));
    const auto* const pWidth = dynamic_cast<const wxSpinCtrl*>(dialog.FindWindow("wxSpinCtrl"));
    ASSERT_NE(pWidth, nullptr);
    EXPECT_EQ(pWidth->GetMin(), 0);
    EXPECT_EQ(pWidth->GetMax(), 262144);
    EXPECT_EQ(dialog.FindWindow(3), nullptr);
}

struct RawImportEndCase
{
    const char* name;
    int buttonId;
    int result;
};
class RawImageImportDlgEnd : public RawImageImportDlgTest, public ::testing::WithParamInterface<RawImportEndCase>
{
};

// What the user changed is what the caller reads after the dialog ended.
TEST_P(RawImageImportDlgEnd, CallerReadsTheAnswers)
{
    RawImageImportDlg dialog(m_pFrame, "Raw Image Import", wxFileName("/data/img.640x480.Mono8.raw"));
    const int result = showModalAndAct(dialog, [&] {
        dialog.GetPixelFormatComboBox()->SetStringSelection("Mono16");
        dialog.GetBayerParityComboBox()->SetStringSelection("Blue-green");
        clickWithMouse(dialog.FindWindow(GetParam().buttonId));
    });
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(dialog.GetFormat(), "Mono16(BayerParity: Blue-green)");
    EXPECT_EQ(dialog.GetWidth(), 640);
    EXPECT_EQ(dialog.GetHeight(), 480);
}

INSTANTIATE_TEST_SUITE_P(Cases, RawImageImportDlgEnd,
                         ::testing::Values(RawImportEndCase{"Ok", 1, wxID_OK},
                                           RawImportEndCase{"Cancel", 2, wxID_CANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawImageImportDlgTest, ScreenshotShowsEveryControlWhole)
{
    RawImageImportDlg dialog(m_pFrame, "Raw Image Import",
                             wxFileName("/data/img.640x480.YUV444_UYV_10Packed(BayerParity=Green-blue).raw"));
    showAndPaint(&dialog);
    pumpPending();
    takeScreenshot(&dialog, "rawImport");
    EXPECT_EQ(clippedWindows(&dialog), std::vector<std::string>{});
}

} // namespace
} // namespace rawImageImportDlgGuiTest
