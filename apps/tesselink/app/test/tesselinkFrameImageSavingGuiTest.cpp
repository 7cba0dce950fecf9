// Saving the current display's image: the device manager's writer in four formats, raw files, the canvas as the
// fallback writer, the meta data XML beside the image, the name tables of the frame and the file dialogs' check box.
#include "AdditionalCheckBoxForMetaDataStorage.h"
#include "ClippedWindows.h"
#include "ImageCanvas.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WrappedQuandorCalls.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace imageSavingGuiTest {
namespace {

namespace va = Vexlor::acquire;

// Reads the whole file in binary mode, so the bytes arrive unchanged. A file that cannot be opened
// gives an empty string instead of an error, so a comparison with expected content still fails.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the folder, by name.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // The iterator throws if the folder does not exist, so a test that lists a folder must not
    // have removed it before.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare with a fixed list,
    // for example "IMG0001.bmp" before "IMG0001.xml".
    std::sort(names.begin(), names.end());
    return names;
}

// The name and value attributes of the Property elements, in order; the test fails on a parse error.
std::vector<std::pair<std::string, std::string>> metaDataProperties(const std::string& xml)
{
    std::vector<std::pair<std::string, std::string>> properties;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &properties);
    // Expat takes a plain function pointer, so the lambda captures nothing and gets the result
    // vector through the user data set above.
    XML_SetStartElementHandler(parser, [](void* pUser, const XML_Char* pName, const XML_Char** ppAttributes) {
        if (std::string(pName) != "Property")
            return;
        auto& found = *static_cast<std::vector<std::pair<std::string, std::string>>*>(pUser);
        // Expat passes attributes as a flat array of alternating names and values. Indices 1 and 3
        // are therefore the values of the first and second attribute, whatever those are called:
        // an element with the name Width and the value 640 gives the pair ("Width", "640"). An
        // element needs two attributes to be read here.
        found.emplace_back(ppAttributes[1], ppAttributes[3]);
    });
    // The last argument marks the text as the complete document, so an element left open counts as
    // an error too. The check is a non-fatal one, so the parser below is freed even when it fails.
    EXPECT_EQ(XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1), XML_STATUS_OK)
        << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return properties;
}

// The handlers the read-back needs; the test application registers PNG only.
void addImageFileHandlers()
{
    // The lookup before each registration lets several tests call this in one process without
    // adding a handler twice. wxImage takes ownership of the handlers. BMP needs no entry because
    // wxWidgets installs that handler itself.
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr)
        wxImage::AddHandler(new wxJPEGHandler());
    if (wxImage::FindHandler(wxBITMAP_TYPE_TIFF) == nullptr)
        wxImage::AddHandler(new wxTIFFHandler());
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler());
}

// The main frame with a request of the simulated camera (640 x 480 Mono8) as the current display's image.
class TesselinkFrameImageSaving : public TesselinkGuiTest
{
protected:
    // Builds the fixture in dependency order: folder, device manager, camera, function interface,
    // one captured request and then the frame. A failed ASSERT leaves the later members at their
    // initial values, and TearDown still runs, so it has to cope with a half-built fixture.
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_folder = homeFolder() + "/images";
        std::filesystem::create_directories(m_folder);
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pCamera, nullptr);
        m_pCamera->open();
        m_functions.emplace(m_pCamera);
        va::Property(
            va::DeviceComponentLocator(m_pCamera, va::dmltSetting, "Base").findComponent("Camera/FrameDelay_us"))
            .writeS("0");
        // One request is queued and then waited for. A negative result of the wait means there is
        // no request; m_requestNr then stays negative and TearDown does not try to unlock
        // anything.
        ASSERT_EQ(m_functions->imageRequestSingle(), 0);
        m_requestNr = m_functions->imageRequestWaitFor(30000);
        ASSERT_GE(m_requestNr, 0);
        m_pFrame = frame();
        // The start-up's device list refresh is logged; the tests read what follows it.
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    }
    void TearDown() override
    {
        // The displays refer to the request's buffer: they go first.
        destroyAllWindows();
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        // The function interface was built on a device of the manager, so it goes before the
        // manager.
        m_functions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // The case's frame: its own, or the suite's where the cases leave it as they found it.
    virtual TesselinkFrame* frame() { return createFrame(); }
    // Returns a reference into the request, so the request must still be locked and m_functions
    // must still be set when this is called.
    const va::ImageBufferDesc& requestImage() const
    {
        return m_functions->getRequest(m_requestNr)->getImageBufferDesc();
    }
    // The request becomes the current display's image, with these information lines.
    void showRequest(std::vector<wxString> infoLines = {}, const wxString& pixelFormatName = "Mono8",
                     bool isOnCanvas = true)
    {
        // The request is written straight into the data of the selected display, as if a capture
        // had delivered it. With isOnCanvas false the frame's data has a valid image while the
        // canvas has been given none, which is the state the "NothingShown" fallback case needs.
        TesselinkFrameTestAccess access(*m_pFrame);
        RequestData& data = access.displayData().at(static_cast<size_t>(access.selectedDisplayIndex()));
        data.image = requestImage();
        data.pixelFormatName = pixelFormatName;
        data.infoLines = std::move(infoLines);
        data.requestNr = m_requestNr;
        if (isOnCanvas) {
            ASSERT_TRUE(access.selectedDisplay()->SetImage(data.image, 0, true));
        }
    }
    wxString log() { return TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue(); }
    void clearLog() { TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear(); }
    // The colour the log shows at the start of text's last occurrence.
    wxColour logColourOf(const wxString& text)
    {
        wxTextCtrl* const pLog = TesselinkFrameTestAccess(*m_pFrame).logWindow();
        // Searching from the end matters where two messages start alike: after a fallback save,
        // "Successful" matches both the meta data line and the later image line, and the later one
        // is meant.
        const size_t position = log().rfind(text);
        EXPECT_NE(position, wxString::npos) << text;
        wxTextAttr style;
        pLog->GetStyle(static_cast<long>(position), style);
        return style.GetTextColour();
    }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
    // Optional, so that TearDown and single tests can end the manager at a chosen moment instead
    // of at the fixture's destruction.
    std::optional<va::DeviceManager> m_manager;
    // Obtained from m_manager and not deleted here.
    va::Device* m_pCamera = nullptr;
    std::optional<va::FunctionInterface> m_functions;
    // The request still to be unlocked, or a negative number if there is none. Code that unlocks
    // early sets it back to -1 so that the request is not unlocked twice.
    int m_requestNr = -1;
    TesselinkFrame* m_pFrame = nullptr;
};

// The cases of a suite that share one frame: each leaves the displays without its request, the camera closed and the
// image folder gone, as a case of a frame of its own starts.
class TesselinkFrameImageSavingShared : public TesselinkFrameImageSaving
{
protected:
    TesselinkFrame* frame() override { return suiteFrame(); }
    // Does the clean-up that a frame of its own would bring for free, in the order displays,
    // request, function interface, camera, folder, and then hands over to the base class.
    void TearDown() override
    {
        // The frame is still null if SetUp stopped before creating it.
        if (m_pFrame != nullptr) {
            TesselinkFrameTestAccess access(*m_pFrame);
            for (size_t i = 0; i < access.displays().size() && i < access.displayData().size(); ++i) {
                // Both the stored data and the canvas are given an empty image before the request
                // is unlocked, because they refer to its buffer.
                access.displayData()[i] = RequestData();
                access.displays()[i]->SetImage(access.displayData()[i].image, 0, true);
            }
        }
        // Setting the number to -1 makes the base class skip its own unlock, which would otherwise
        // go through m_functions after the reset below.
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(std::exchange(m_requestNr, -1));
        m_functions.reset();
        // The suite's frame keeps the device manager open.
        if (m_pCamera != nullptr && m_pCamera->isOpen())
            DMR_CloseDevice(m_pCamera->hDrv(), m_pCamera->hDev());
        // The format tests compare the full folder listing, so a file left by one case would break
        // the next one.
        std::filesystem::remove_all(m_folder);
        TesselinkFrameImageSaving::TearDown();
    }
};

// One file format: the enumerator given to SaveImage, the extension it is expected to append and
// the wxWidgets type for reading the file back. The name becomes the last part of the test's name.
struct ImageFileSavingCase
{
    const char* name;
    TImageFileFormat format;
    const char* extension;
    wxBitmapType type;
};
class TesselinkFrameImageFileFormats : public TesselinkFrameImageSavingShared,
                                       public ::testing::WithParamInterface<ImageFileSavingCase>
{
};

TEST_P(TesselinkFrameImageFileFormats, WritesTheFileAndLogsIt)
{
    const ImageFileSavingCase& c = GetParam();
    showRequest();
    // The path is passed without an extension; SaveImage appends the one of the format, so
    // "IMG0001" with iffJPEG becomes "IMG0001.jpg".
    m_pFrame->SaveImage(path("IMG0001"), c.format, false);
    const std::string target = path(std::string("IMG0001.") + c.extension);
    EXPECT_EQ(log(), wxString::Format("Successfully stored '%s'.\n", target));
    EXPECT_EQ(logColourOf("Successfully"), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Comparing the whole listing also shows that no XML file appears when the meta data flag is
    // false.
    EXPECT_EQ(folderEntries(m_folder), std::vector<std::string>{std::string("IMG0001.") + c.extension});
    addImageFileHandlers();
    wxImage readBack;
    // The type is given explicitly, so the file must really be in that format; a matching
    // extension alone would not pass.
    ASSERT_TRUE(readBack.LoadFile(target, c.type));
    EXPECT_EQ(readBack.GetSize(), wxSize(640, 480));
}

INSTANTIATE_TEST_SUITE_P(Formats, TesselinkFrameImageFileFormats,
                         ::testing::Values(ImageFileSavingCase{"BMP", iffBMP, "bmp", wxBITMAP_TYPE_BMP},
                                           ImageFileSavingCase{"JPEG", iffJPEG, "jpg", wxBITMAP_TYPE_JPEG},
                                           ImageFileSavingCase{"PNG", iffPNG, "png", wxBITMAP_TYPE_PNG},
                                           ImageFileSavingCase{"TIFF", iffTIFF, "tif", wxBITMAP_TYPE_TIFF}),
                         [](const auto& info) { return std::string(info.param.name); });

// This program links libtiff (through wxWidgets). The device manager's image writer, FreeImage, used to be unloaded
// at the device manager's close and loaded again at the next save: the reloaded FreeImage chained its libtiff tag
// extender to its own old address, and the next TIFF save merged tags until memory ran out. Checked without a second
// save, which would not return.
TEST_F(TesselinkFrameImageSaving, ImageWriterStaysLoadedAfterTheDeviceManagerClosed)
{
    showRequest();
    // This save makes the device manager use its image writer, so there is a library whose
    // presence can be checked afterwards.
    m_pFrame->SaveImage(path("IMG0001"), iffTIFF, false);
    ASSERT_TRUE(std::filesystem::exists(path("IMG0001.tif")));
    destroyAllWindows();
    // Repeats the order of TearDown by hand, as the manager has to be closed within the test. The
    // -1 and the emptied optionals turn the same steps in TearDown into no-ops.
    m_functions->imageRequestUnlock(std::exchange(m_requestNr, -1));
    m_functions.reset();
    m_manager.reset();
    // RTLD_NOLOAD gives a handle only if the library is already resident and does not load it, so
    // the check cannot cause what it looks for. A successful call adds a reference, which dlclose
    // gives back.
    void* const pWriter = dlopen("libfreeimage.so.3", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(pWriter, nullptr);
    if (pWriter != nullptr)
        dlclose(pWriter);
}

TEST_F(TesselinkFrameImageSaving, RawFileHoldsExactlyTheBuffersBytes)
{
    showRequest();
    // The value -1, which is outside the named formats, selects raw storage. Size, pixel format
    // name and ".raw" are appended to the complete given name, so "img.raw" keeps its own ending
    // and becomes "img.raw.640x480.Mono8.raw".
    m_pFrame->SaveImage(path("img.raw"), static_cast<TImageFileFormat>(-1), false);
    const std::string target = path("img.raw.640x480.Mono8.raw");
    EXPECT_EQ(log(), wxString::Format("Storing of %s was successful.\n", target));
    const ImageBuffer& buffer = *requestImage().getBuffer();
    // Mono8 has one byte per pixel, so 640 * 480 gives 307200 bytes without line padding. The
    // comparison below passes the length explicitly because pixel bytes may be zero and would end
    // a C string.
    ASSERT_EQ(buffer.iSize, 640 * 480);
    EXPECT_EQ(fileBytes(target), std::string(static_cast<const char*>(buffer.vpData), buffer.iSize));
}

// The pixel format name is driver text; a name with separators must not lead the file into another folder.
TEST_F(TesselinkFrameImageSaving, RawFileOfAHostilePixelFormatNameStaysInItsFolder)
{
    showRequest({}, "../../../escaped/BayerRG8(a/b)");
    m_pFrame->SaveImage(path("img"), static_cast<TImageFileFormat>(-1), false);
    // Each slash becomes an underscore while the dots stay. The three dots after 480 are the
    // separator of the file name followed by the first ".." of the format name.
    EXPECT_EQ(folderEntries(m_folder), std::vector<std::string>{"img.640x480..._.._.._escaped_BayerRG8(a_b).raw"});
    // With the slashes kept, the first ".." would merge into the name "img.640x480..." and the
    // other two would climb from there through images to the home folder, so "escaped" would turn
    // up exactly here.
    EXPECT_FALSE(std::filesystem::exists(homeFolder() + "/escaped"));
}

TEST_F(TesselinkFrameImageSaving, WithoutAValidImageOnlyTellsSo)
{
    // showRequest is not called, so the display has no image. Both the formatted and the raw path
    // must stop with the same message, and the log is cleared per pass so that each is checked
    // alone.
    for (const TImageFileFormat format : {iffBMP, static_cast<TImageFileFormat>(-1)}) {
        clearLog();
        m_pFrame->SaveImage(path("IMG0001"), format, true);
        EXPECT_EQ(log(), "There currently is no valid image to store!\n");
        EXPECT_EQ(logColourOf("There"), *wxRED);
    }
    // The meta data flag was true in both calls, so this also covers that no XML file is left
    // behind without an image.
    EXPECT_TRUE(folderEntries(m_folder).empty());
}

TEST_F(TesselinkFrameImageSaving, MetaDataFileListsTheImageFileThenTheRequestsLines)
{
    // Three lines have the form "name: value"; the one without a colon cannot be split. It is
    // expected to be logged and left out while the lines after it are still written.
    showRequest({"Width: 640", "Height: 480", "Image Processing Applied", "Info/FrameNr: 0"});
    m_pFrame->SaveImage(path("IMG0001"), iffBMP, true);
    const std::string xmlPath = path("IMG0001.xml");
    EXPECT_EQ(folderEntries(m_folder), (std::vector<std::string>{"IMG0001.bmp", "IMG0001.xml"}));
    const std::string xml = fileBytes(xmlPath);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this header.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<metadata>\n", 0), 0u) << xml;
    using Properties = std::vector<std::pair<std::string, std::string>>;
    // The image's full path comes first, then the lines in their given order. The expected log
    // below shows that the XML is stored before the image itself.
    EXPECT_EQ(
        metaDataProperties(xml),
        (Properties{{"imageFile", path("IMG0001.bmp")}, {"Width", "640"}, {"Height", "480"}, {"Info/FrameNr", "0"}}));
    EXPECT_EQ(log(), wxString::Format("Not able to parse 'Image Processing Applied'. Data will be skipped.\n"
                                      "Successfully stored meta data: '%s'.\n"
                                      "Successfully stored '%s'.\n",
                                      xmlPath, path("IMG0001.bmp")));
}

TEST_F(TesselinkFrameImageSaving, RawFileGetsItsMetaDataFileToo)
{
    showRequest({"Width: 640"});
    m_pFrame->SaveImage(path("img"), static_cast<TImageFileFormat>(-1), true);
    // The XML takes its name from the finished raw file, with just the last extension replaced, so
    // size and pixel format appear in both names.
    EXPECT_EQ(folderEntries(m_folder), (std::vector<std::string>{"img.640x480.Mono8.raw", "img.640x480.Mono8.xml"}));
}

TEST_F(TesselinkFrameImageSaving, MetaDataNeedsLinesOrACaptureThread)
{
    showRequest({});
    m_pFrame->SaveImage(path("IMG0001"), iffPNG, true);
    EXPECT_EQ(folderEntries(m_folder), std::vector<std::string>{"IMG0001.png"});
    // The missing meta data does not stop the image from being saved. The first message has no
    // line break, so the second follows directly on the same line.
    EXPECT_EQ(log(), wxString::Format("Failed to get meta data for current image. No output generated."
                                      "Successfully stored '%s'.\n",
                                      path("IMG0001.png")));
}

TEST_F(TesselinkFrameImageSaving, UnwritableMetaDataFolderIsReported)
{
    showRequest({"Width: 640"});
    // Calls the meta data step directly with the image's name, whose extension is swapped for xml.
    // The folder "missing" is not created beforehand, and the information line is there so that
    // the empty meta data message does not come first.
    m_pFrame->SaveImageMetaData(wxFileName(path("missing/IMG0001.bmp")));
    EXPECT_EQ(log(), wxString::Format("Error while creating the meta data file '%s'. No output generated.",
                                      path("missing/IMG0001.xml")));
    EXPECT_EQ(logColourOf("Error"), *wxRED);
}

// One outcome of the canvas's writer after the device manager's has failed. isShown decides
// whether the canvas gets the image, and isError whether the last message is expected in red.
struct ImageWriterFallbackCase
{
    const char* name;
    TImageFileFormat format;
    const char* extension;
    bool isShown;
    // The canvas's answer as the log tells it; %s is the full path.
    const char* message;
    bool isError;
};
class TesselinkFrameImageWriterFallback : public TesselinkFrameImageSaving,
                                          public ::testing::WithParamInterface<ImageWriterFallbackCase>
{
};

// The device manager's writer fails on demand here only; the canvas's own writer takes over.
TEST_P(TesselinkFrameImageWriterFallback, ReportsThenUsesTheCanvas)
{
    const ImageWriterFallbackCase& c = GetParam();
    showRequest({"Width: 640"}, "Mono8", c.isShown);
    const std::string target = path(std::string("IMG0001.") + c.extension);
    {
        // The failure lasts for this scope, and the count is read while it is still active.
        // Exactly one failed call means that the frame turns to the canvas without trying the
        // first writer again.
        const ScopedImageWriterFailure failure;
        m_pFrame->SaveImage(path("IMG0001"), c.format, true);
        EXPECT_EQ(ScopedImageWriterFailure::failedCalls(), 1);
    }
    const wxString text = log();
    const wxString metaData = wxString::Format("Successfully stored meta data: '%s'.\n", path("IMG0001.xml"));
    // The error text after this prefix comes from the device manager, so the log is compared by
    // its beginning and its end, with two searches for the parts in between.
    const wxString primary = wxString::Format("Storing of '%s' failed using the Vexlor Diridor internal method. Last "
                                              "error: ",
                                              target);
    const wxString fallback = wxString::Format(c.message, target);
    ASSERT_TRUE(text.StartsWith(metaData + primary)) << text;
    EXPECT_TRUE(text.EndsWith(" Trying to use fallback method.\n" + fallback)) << text;
    // The device manager's own last error and the code with its name.
    EXPECT_NE(text.Find("(numerical error representation: -"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("(DMR_"), wxNOT_FOUND) << text;
    EXPECT_EQ(logColourOf("Storing of"), *wxRED);
    // Ten characters are enough to find the fallback's line, since the search takes the last
    // occurrence. In the "UnsupportedExtension" case both failure messages begin with "Storing
    // of", and the later one is the canvas's.
    EXPECT_EQ(logColourOf(fallback.Left(10)), c.isError ? *wxRED : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // The file must exist exactly when the expected message starts with "Successfully", so a
    // failed fallback must not leave an image file behind. The meta data file exists in each case,
    // as it is written first.
    EXPECT_EQ(std::filesystem::exists(target), std::string(c.message).find("Successfully") == 0);
    EXPECT_TRUE(std::filesystem::exists(path("IMG0001.xml")));
    if (std::filesystem::exists(target)) {
        addImageFileHandlers();
        wxImage readBack;
        // PNG can be fixed here because "Saved" is the one case in which a file is expected.
        ASSERT_TRUE(readBack.LoadFile(target, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(readBack.GetSize(), wxSize(640, 480));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TesselinkFrameImageWriterFallback,
    ::testing::Values(ImageWriterFallbackCase{"Saved", iffPNG, "png", true,
                                              "Successfully stored '%s' using the fallback method.\n", false},
                      ImageWriterFallbackCase{"NothingShown", iffPNG, "png", false,
                                              "There is no valid image to store!\n", true},
                      ImageWriterFallbackCase{"UnsupportedExtension", iffJPEG, "jpg", true,
                                              "Storing of '%s' failed using the fallback method.\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A call to one of the frame's name tables, with its result as text and the complete log it should
// leave. Numeric results are formatted by the lambda, so one comparison serves both directions of
// translation.
struct FrameNameTableCase
{
    const char* name;
    std::function<wxString(TesselinkFrame&)> translate;
    const char* result;
    const char* logged;
};
class TesselinkFrameNameTables : public TesselinkGuiTest, public ::testing::WithParamInterface<FrameNameTableCase>
{
};

// The tables read nothing of the frame but its log: the cases share one frame.
TEST_P(TesselinkFrameNameTables, TranslateAndReportUnknownNames)
{
    TesselinkFrame* const pFrame = suiteFrame();
    wxTextCtrl* const pLog = TesselinkFrameTestAccess(*pFrame).logWindow();
    // The shared frame keeps the lines of earlier cases, and the check below compares the whole
    // log.
    pLog->Clear();
    EXPECT_EQ(GetParam().translate(*pFrame), GetParam().result);
    EXPECT_EQ(pLog->GetValue(), GetParam().logged);
}

// The result alone cannot tell a known name from an unknown one: "Undefined" and the empty string
// both give -1, but just the second is reported. Likewise "mono8" gives 1 with a message, which
// shows that the lookup is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, TesselinkFrameNameTables,
    ::testing::Values(
        FrameNameTableCase{"PixelFormatName",
                           [](TesselinkFrame& frame) { return frame.StringFromPixelFormat(ibpfYUV422_10Packed); },
                           "YUV422_10Packed", ""},
        FrameNameTableCase{
            "UnnamedPixelFormat",
            [](TesselinkFrame& frame) { return frame.StringFromPixelFormat(static_cast<TImageBufferPixelFormat>(19)); },
            "Unknown", "Unsupported pixel format(19).\n"},
        FrameNameTableCase{
            "PixelFormatValue",
            [](TesselinkFrame& frame) { return wxString::Format("%d", frame.PixelFormatFromString("RGB888Planar")); },
            "30", ""},
        FrameNameTableCase{
            "LowerCasePixelFormat",
            [](TesselinkFrame& frame) { return wxString::Format("%d", frame.PixelFormatFromString("mono8")); }, "1",
            "Unsupported pixel format(mono8).\n"},
        FrameNameTableCase{
            "UndefinedParity",
            [](TesselinkFrame& frame) { return wxString::Format("%d", frame.BayerParityFromString("Undefined")); },
            "-1", ""},
        FrameNameTableCase{
            "EmptyParity",
            [](TesselinkFrame& frame) { return wxString::Format("%d", frame.BayerParityFromString("")); }, "-1",
            "Unsupported Bayer parity().\n"},
        FrameNameTableCase{
            "Parity",
            [](TesselinkFrame& frame) { return wxString::Format("%d", frame.BayerParityFromString("Green-blue")); },
            "3", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The initial state is a static member, so it outlives the test. TearDown sets it back to false
// even if an ASSERT ended the test early.
class MetaDataCheckBoxPanel : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        AdditionalCheckBoxForMetaDataStorage::boInitialCheckBoxState_ = false;
        TesselinkGuiTest::TearDown();
    }
};

TEST_F(MetaDataCheckBoxPanel, StartsInTheInitialStateBehindItsSpacer)
{
    for (const bool isChecked : {true, false}) {
        SCOPED_TRACE(isChecked);
        // The static has to be set before the panel is created, as the check box takes its value
        // from it at creation.
        AdditionalCheckBoxForMetaDataStorage::boInitialCheckBoxState_ = isChecked;
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "file dialog extra control");
        auto* pPanel =
            dynamic_cast<AdditionalCheckBoxForMetaDataStorage*>(createAdditionalCheckBoxForMetaDataStorage(pFrame));
        ASSERT_NE(pPanel, nullptr);
        wxCheckBox* const pCheckBox = pPanel->GetCheckBox();
        EXPECT_EQ(pCheckBox->GetLabel(), "Save image meta data into XML");
        EXPECT_EQ(pCheckBox->GetValue(), isChecked);
        // The frame gets exactly the panel's size, so a child that does not fit the panel is cut
        // off and shows up in the check for clipped windows.
        pFrame->SetClientSize(pPanel->GetSize());
        showAndPaint(pFrame);

        const wxRect box = rectIn(pCheckBox, pFrame);
        EXPECT_EQ(box.GetSize(), wxSize(300, 25));
        // The spacer is 190 wide and the box has a border of 5, so its left edge is at 195.
        EXPECT_EQ(box.GetLeft(), 190 + 5);
        EXPECT_TRUE(wxRect(pPanel->GetSize()).Contains(box))
            << "panel " << pPanel->GetSize().x << " x " << pPanel->GetSize().y;
        EXPECT_EQ(clippedWindows(pFrame), std::vector<std::string>{});

        const wxImage shot = takeScreenshot(pFrame, isChecked ? "checked" : "unchecked");
        // The point (2, 2) lies inside the spacer, which makes it the reference colour for the
        // check that the whole strip from 0 to 190 is uniform.
        const wxColour background = pixelAt(shot, wxPoint(2, 2));
        // The spacer holds nothing; the box shows its label.
        EXPECT_TRUE(isFilledWith(shot, wxRect(0, 0, 190, pPanel->GetSize().y), background));
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        // More than 50 pixels near the text colour inside the box show that the label was really
        // painted, without depending on the exact shapes of the font.
        EXPECT_GT(countPixels(shot, box, text, 60), 50);
        pFrame->Destroy();
        // Clears the windows of this pass, so the second state is checked on a newly created frame
        // and panel.
        destroyAllWindows();
    }
}

} // namespace
} // namespace imageSavingGuiTest
