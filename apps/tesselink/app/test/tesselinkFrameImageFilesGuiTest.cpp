// Loading image files into a display (the device manager's reader, the toolkit's, the raw import) and saving the
// current display's image through the save command.
#include "../../display/test/ImageCanvasTestAccess.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "ModalDialog.h"
#include "OkAndCancelDlg.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace imageFilesGuiTest {
namespace {

// At one byte per pixel the image takes 64 x 48 = 3072 bytes, the size the raw file cases count
// on.
constexpr int kQuadrantsWidth = 64;
constexpr int kQuadrantsHeight = 48;

struct Quadrant
{
    wxRect area;
    wxColour colour;
};
// Four areas of 32 x 24 that cover the 64 x 48 image without gap or overlap. The colours differ,
// so a swapped channel or a mirrored image would show.
const Quadrant kQuadrants[] = {
    {wxRect(0, 0, 32, 24), wxColour(255, 0, 0)},
    {wxRect(32, 0, 32, 24), wxColour(0, 255, 0)},
    {wxRect(0, 24, 32, 24), wxColour(0, 0, 255)},
    {wxRect(32, 24, 32, 24), wxColour(255, 255, 0)},
};

wxImage quadrantsImage()
{
    wxImage image(kQuadrantsWidth, kQuadrantsHeight);
    for (const Quadrant& q : kQuadrants)
        image.SetRGB(q.area, q.colour.Red(), q.colour.Green(), q.colour.Blue());
    return image;
}

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the caller's size check.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The cases load into display 0 and compare what the frame keeps about it: the image buffer, the
// format name, the information lines, the path and the log.
class TesselinkFrameImageFiles : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        // Image handlers are registered for the whole process, so this is done only if no earlier
        // case did it. wxImage takes over the handler and deletes it.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler());
        m_folder = homeFolder() + "/images";
        std::filesystem::create_directories(m_folder);
        // The cases share the frame: each starts without a loaded file and with no paint of display 0 pending (a
        // display waiting for one skips the next conversion).
        m_pFrame = suiteFrame();
        access().isImageFromFile() = false;
        access().loadedImagePath().clear();
        ImageCanvas* const pCanvas = access().displays()[0];
        // Refresh() marks the display as dirty and Update() paints it at once. The wait below then
        // sees the end of any display request left from the case before.
        pCanvas->Refresh();
        pCanvas->Update();
        EXPECT_TRUE(pumpUntil([pCanvas] { return !ImageCanvasTestAccess(*pCanvas).isDisplayInProgress(); }));
        // Comes last, so that the case finds none of the messages from before or during the
        // preparation.
        clearLog();
    }
    void TearDown() override
    {
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    RequestData& shown(size_t display) { return access().displayData().at(display); }
    wxString log() { return access().logWindow()->GetValue(); }
    void clearLog() { access().logWindow()->Clear(); }
    wxColour logColourOf(const wxString& text)
    {
        // Looks for the last occurrence, since the log may hold the same words from an earlier
        // step, and takes the colour at its first character.
        const size_t position = log().rfind(text);
        EXPECT_NE(position, wxString::npos) << text;
        wxTextAttr style;
        access().logWindow()->GetStyle(static_cast<long>(position), style);
        return style.GetTextColour();
    }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    // A PNG file of the image in the PNG colour type.
    std::string writePng(const std::string& name, wxImage image, int pngType)
    {
        // The colour type decides which reader gets the file: the device manager takes the grey
        // one and refuses the palette one, which then goes to the toolkit.
        image.SetOption(wxIMAGE_OPTION_PNG_FORMAT, pngType);
        const std::string file = path(name);
        EXPECT_TRUE(image.SaveFile(file, wxBITMAP_TYPE_PNG)) << file;
        return file;
    }
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::string file = path(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    bool load(const std::string& file) { return m_pFrame->SetCurrentImage(wxFileName(file), access().displays()[0]); }
    // SetCurrentImage on a raw file whose import dialog ends with the button.
    bool importRaw(const std::string& file, int buttonId)
    {
        // Has to be in place before load(), because the modal dialog opens inside that call and
        // does not return until a button is pressed.
        const ScopedModalDialogAction action([&](wxDialog& dialog) {
            EXPECT_EQ(dialog.GetTitle(), "Raw Image Import");
            clickButton(dialog.FindWindow(buttonId));
        });
        const bool isLoaded = load(file);
        // Exactly one dialog must have been handled; without this a file that bypassed the import
        // would go unnoticed.
        EXPECT_EQ(action.actedCount(), 1) << file;
        return isLoaded;
    }
    // What a failed load must leave.
    void expectNothingChanged(const ImageBuffer* pBuffer, const wxString& loadedPath, bool isImageFromFile)
    {
        // Compares addresses and not pixels: the frame's data and the display must both still hold
        // the very same buffer.
        EXPECT_EQ(shown(0).image.getBuffer(), pBuffer);
        EXPECT_EQ(access().displays()[0]->GetImageBuffer(), pBuffer);
        EXPECT_EQ(access().loadedImagePath(), loadedPath);
        EXPECT_EQ(access().isImageFromFile(), isImageFromFile);
    }

    std::string m_folder;
    TesselinkFrame* m_pFrame = nullptr;
};

TEST_F(TesselinkFrameImageFiles, LoadsThroughTheDeviceManagerAndFallsBackToTheToolkit)
{
    // Neither reader knows it: nothing changes.
    const ImageBuffer* const pStart = shown(0).image.getBuffer();
    const std::string junk = writeFile("junk.png", "not an image");
    EXPECT_FALSE(load(junk));
    // One message for the whole attempt, although two readers have refused the file.
    EXPECT_EQ(log(), wxString::Format("Failed to load file '%s'.\n", junk));
    EXPECT_EQ(logColourOf("Failed"), access().errorStyle().GetTextColour());
    expectNothingChanged(pStart, wxString(), false);
    clearLog();
    // An empty file name is turned down without a message, unlike a file that cannot be read.
    EXPECT_FALSE(m_pFrame->SetCurrentImage(wxFileName(), access().displays()[0]));
    EXPECT_TRUE(log().empty());

    // 8-bit grey: the device manager's reader, through the load command.
    wxImage grey(kQuadrantsWidth, kQuadrantsHeight);
    grey.SetRGB(wxRect(0, 0, kQuadrantsWidth, kQuadrantsHeight), 77, 77, 77);
    const std::string greyFile = writePng("grey.png", grey, wxPNG_TYPE_GREY);
    // The file question is answered by the prompt, so the load command runs through without a
    // dialog. ProcessEvent() handles it before it returns, and the results can be checked at once.
    prompt().expectFile(greyFile, "Select a file");
    wxCommandEvent loadCommand(wxEVT_MENU, miLoadImage);
    m_pFrame->GetEventHandler()->ProcessEvent(loadCommand);
    EXPECT_EQ(shown(0).pixelFormatName, "Mono8");
    EXPECT_EQ(shown(0).bayerMosaicParity, -1);
    const ImageBuffer* const pGrey = shown(0).image.getBuffer();
    ASSERT_NE(pGrey, nullptr);
    EXPECT_EQ(pGrey->pixelFormat, ibpfMono8);
    // The expected value is read back from the file by the toolkit, so both readers must agree on
    // the first pixel.
    EXPECT_EQ(static_cast<const unsigned char*>(pGrey->vpData)[0], wxImage(greyFile).GetRed(0, 0));
    EXPECT_EQ(access().displays()[0]->GetImageBuffer(), pGrey);
    // Only the file name is listed, because no .xml file of the same name lies beside it.
    EXPECT_EQ(shown(0).infoLines, std::vector<wxString>{"Filename: " + greyFile});
    EXPECT_TRUE(access().isImageFromFile());
    EXPECT_EQ(access().loadedImagePath(), greyFile);
    EXPECT_EQ(log(), wxString::Format("file '%s' successfully imported.\n", greyFile));
    EXPECT_EQ(logColourOf("file '"), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));

    // A palette file only the toolkit reads; its companion meta data file is named.
    const std::string paletteFile = writePng("palette.png", quadrantsImage(), wxPNG_TYPE_PALETTE);
    writeFile("palette.xml", "<metadata/>");
    ImageBuffer* pLoaded = nullptr;
    // Makes sure of the premise: if the device manager could read the palette file, the load below
    // would not show the fallback to the toolkit.
    ASSERT_NE(DMR_LoadImageBuffer(&pLoaded, paletteFile.c_str(), iffAuto), 0) << "the device manager refuses it";
    ASSERT_TRUE(load(paletteFile));
    EXPECT_EQ(shown(0).pixelFormatName, "RGB888Packed");
    EXPECT_EQ(shown(0).bayerMosaicParity, -1);
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    EXPECT_EQ(shown(0).image.getBuffer()->pixelFormat, ibpfRGB888Packed);
    // The second line comes from palette.xml, found by swapping the extension of the image's name.
    EXPECT_EQ(shown(0).infoLines,
              (std::vector<wxString>{"Filename: " + paletteFile, "Meta data file: " + path("palette.xml")}));
    EXPECT_EQ(access().loadedImagePath(), paletteFile);

    // A failure after a load leaves the loaded image.
    const ImageBuffer* const pPalette = shown(0).image.getBuffer();
    clearLog();
    EXPECT_FALSE(load(path("missing.png")));
    EXPECT_EQ(log(), wxString::Format("Failed to load file '%s'.\n", path("missing.png")));
    // The frame still counts the palette file as loaded: buffer, path and flag are those of the
    // last success.
    expectNothingChanged(pPalette, paletteFile, true);
}

TEST_F(TesselinkFrameImageFiles, RawFilesInAnyLetterCaseTakeTheImport)
{
    const std::string full(kQuadrantsWidth * kQuadrantsHeight, '\x21');
    // The dialog is confirmed without entering anything, so the size and the format come from the
    // file name: 64x48 and Mono8.
    const std::string upper = writeFile("upper.64x48.Mono8.RAW", full);
    ASSERT_TRUE(importRaw(upper, OkAndCancelDlg::widBtnOk));
    EXPECT_EQ(shown(0).pixelFormatName, "Mono8");
    EXPECT_EQ(shown(0).bayerMosaicParity, -1);
    const ImageBuffer* const pUpper = shown(0).image.getBuffer();
    ASSERT_NE(pUpper, nullptr);
    EXPECT_EQ(pUpper->iWidth, kQuadrantsWidth);
    EXPECT_EQ(pUpper->iHeight, kQuadrantsHeight);
    EXPECT_EQ(std::string(static_cast<const char*>(pUpper->vpData), full.size()), full);
    EXPECT_EQ(shown(0).infoLines, std::vector<wxString>{"Filename: " + upper});
    EXPECT_TRUE(log().EndsWith(wxString::Format("file '%s' successfully imported.\n", upper))) << log();

    // Shorter than the image: its bytes come first, the rest is whatever the new buffer held.
    const std::string start = "0123456789abcdefghij";
    // The name also carries a Bayer parity. The displayed format name writes it with a colon, and
    // the parity is stored as bmpGR, where the files before gave -1.
    const std::string shorter = writeFile("short.64x48.Mono8(BayerParity=Green-red).Raw", start);
    ASSERT_TRUE(importRaw(shorter, OkAndCancelDlg::widBtnOk));
    EXPECT_EQ(shown(0).pixelFormatName, "Mono8(BayerParity: Green-red)");
    EXPECT_EQ(shown(0).bayerMosaicParity, static_cast<int>(Vexlor::acquire::bmpGR));
    ASSERT_NE(shown(0).image.getBuffer(), nullptr);
    // Compares only the 20 bytes that were in the file, as the rest of the 3072 has no defined
    // content.
    EXPECT_EQ(std::string(static_cast<const char*>(shown(0).image.getBuffer()->vpData), start.size()), start);

    // Cancelled, too large for an image buffer, not readable: nothing changes.
    const ImageBuffer* const pShort = shown(0).image.getBuffer();
    clearLog();
    // Cancelling counts as not loaded, but the message has the normal text colour, not the error
    // style.
    EXPECT_FALSE(importRaw(upper, OkAndCancelDlg::widBtnCancel));
    EXPECT_EQ(log(), wxString::Format("Import of file '%s' canceled.\n", upper));
    EXPECT_EQ(logColourOf("Import"), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    expectNothingChanged(pShort, shorter, true);

    // 65536 x 32768 bytes are more than INT_MAX: the device manager refuses the buffer.
    const std::string huge = writeFile("huge.65536x32768.Mono8.raw", start);
    clearLog();
    EXPECT_FALSE(importRaw(huge, OkAndCancelDlg::widBtnOk));
    EXPECT_EQ(log(),
              wxString::Format("Invalid image dimensions(65536x32768) selected while importing file '%s'.\n", huge));
    EXPECT_EQ(logColourOf("Invalid"), access().errorStyle().GetTextColour());
    expectNothingChanged(pShort, shorter, true);

    clearLog();
    // Uses load() and not importRaw(), since the file fails to open and no dialog is expected.
    EXPECT_FALSE(load(path("absent.raw")));
    EXPECT_EQ(log(), wxString::Format("Failed to open file '%s'.\n", path("absent.raw")));
    expectNothingChanged(pShort, shorter, true);
}

TEST_F(TesselinkFrameImageFiles, SaveCommandStoresWithTheExtensionOfTheChosenFilter)
{
    wxImage grey(kQuadrantsWidth, kQuadrantsHeight);
    ASSERT_TRUE(load(writePng("source.png", grey, wxPNG_TYPE_GREY)));
    const std::string target = homeFolder() + "/saved";
    std::filesystem::create_directories(target);
    // Each save scripts one answer and sends one menu command, so the entries in asked() are
    // numbered like the saves.
    const auto save = [&](const std::string& name, int filterIndex, bool withMetaData) {
        prompt().expectImageFile(target + "/" + name, filterIndex, withMetaData, "Select a filename");
        wxCommandEvent event(wxEVT_MENU, miSaveImage);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    };
    // The chosen filter outweighs the typed extension: "img.png" with filter 0 is stored as
    // img.bmp.
    save("img.png", 0, false);
    EXPECT_EQ(prompt().asked().back().wildcard, TesselinkFrame::kImageFileFilter);
    EXPECT_EQ(prompt().asked().back().style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_FALSE(prompt().asked().back().saveMetaData);
    EXPECT_EQ(folderEntries(target), std::vector<std::string>{"img.bmp"});
    // Filter 2 keeps .png, and the checked box adds img.xml. The bitmap of the first save stays
    // beside them.
    save("img.png", 2, true);
    EXPECT_EQ(folderEntries(target), (std::vector<std::string>{"img.bmp", "img.png", "img.xml"}));
    // The check box starts as it was left; filter 4 stores raw data.
    save("img.png", 4, false);
    // The recorded value is the state in which the box was offered. The second dialog starts
    // unchecked, as the first was left, and the third starts checked, as the second was left.
    EXPECT_TRUE(prompt().asked()[1].saveMetaData == false && prompt().asked()[2].saveMetaData);
    // Raw data has no header, so the file is exactly 64 x 48 bytes. Size and format go into its
    // name, where the raw import finds them again.
    EXPECT_EQ(fileBytes(target + "/img.64x48.Mono8.raw").size(),
              static_cast<size_t>(kQuadrantsWidth * kQuadrantsHeight));
    // A path without a name part stores nothing.
    save("", 0, false);
    // The bitmap, the PNG file, its meta data and the raw file; the empty name added nothing.
    EXPECT_EQ(folderEntries(target).size(), 4u);
}

TEST_F(TesselinkFrameImageFiles, LoadedQuadrantsShowTheirColoursAtScaleOne)
{
    ImageCanvas* const pCanvas = access().displays()[0];
    const std::string file = writePng("quadrants.png", quadrantsImage(), wxPNG_TYPE_COLOUR);
    ASSERT_TRUE(load(file));
    EXPECT_EQ(shown(0).pixelFormatName, "RGB888Packed");
    // With scaling off and zoom 1, one image pixel is one screen pixel, so positions in the image
    // can be used in the screenshot after adding the origin.
    pCanvas->SetScaling(false);
    pCanvas->SetZoomFactor(1.0);
    showAndPaint(m_pFrame);
    pCanvas->Refresh();
    pCanvas->Update();
    // The screenshot must wait for the display request to finish, or it could still show the
    // earlier content.
    ASSERT_TRUE(pumpUntil([pCanvas] { return !ImageCanvasTestAccess(*pCanvas).isDisplayInProgress(); }));
    pumpPending();
    const ImageCanvasTestAccess canvas(*pCanvas);
    ASSERT_EQ(canvas.scale(), 1.0);
    const wxImage shot = takeScreenshot(pCanvas, "quadrants");
    for (const Quadrant& q : kQuadrants) {
        // Checks the middle of each area, away from its edges. The first centre is (16, 12) and
        // the second (48, 12), each moved by the place where the canvas draws the image.
        const wxPoint centre(q.area.x + q.area.width / 2 + canvas.imageOrigin().x,
                             q.area.y + q.area.height / 2 + canvas.imageOrigin().y);
        EXPECT_TRUE(hasColour(shot, centre, q.colour, 2)) << describe(q.colour);
    }
}

} // namespace
} // namespace imageFilesGuiTest
