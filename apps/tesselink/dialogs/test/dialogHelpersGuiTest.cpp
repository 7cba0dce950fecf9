// Storing bytes in a file with the outcome in a log window, and tool-bar icons from PNG data.
#include "EventPump.h"
#include "TesselinkGuiTest.h"
#include "dialogHelpers.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every message wxWidgets' log is given while it is installed.
class RecordingLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        // The base class is not called, so the message is only recorded and goes no further.
        messages.push_back(message);
    }
};

// How many descriptors of this process are open on the file.
int openDescriptorsOn(const std::filesystem::path& path)
{
    // The links in /proc/self/fd hold resolved absolute paths, so the path has to be resolved too
    // before comparing. The file must exist, or canonical() throws.
    const std::filesystem::path file = std::filesystem::canonical(path);
    int count = 0;
    std::error_code error;
    // With the error code a system without /proc gives an empty loop and a count of 0 instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code readError;
        // A descriptor may be closed between listing and reading its link; such an entry is
        // skipped.
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), readError);
        if (!readError && target == file)
            ++count;
    }
    return count;
}

class WriteFileTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_folder = std::filesystem::path(homeFolder()) / "files";
        std::filesystem::create_directories(m_folder);
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Log", wxPoint(20, 20), wxSize(500, 200));
        // As the main frame's log window.
        m_pLog = new wxTextCtrl(m_pFrame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);
        // Text that is already there shows that WriteFile appends to the window instead of
        // replacing its content.
        m_pLog->AppendText("Earlier line.\n");
        showAndPaint(m_pFrame);
    }

    // The line appended behind the earlier one, and its colour.
    void expectAppended(const wxString& line, const wxColour& colour) const
    {
        // The earlier line has 14 characters with its line break, so the new one starts at
        // position 14.
        const long start = static_cast<long>(wxString("Earlier line.\n").length());
        EXPECT_EQ(m_pLog->GetRange(start, m_pLog->GetLastPosition()), line);
        wxTextAttr style;
        // Looks two characters into the new line, away from the boundary with the earlier text and
        // its colour.
        ASSERT_TRUE(m_pLog->GetStyle(start + 2, style));
        EXPECT_EQ(style.GetTextColour(), colour);
    }

    std::filesystem::path m_folder;
    wxFrame* m_pFrame = nullptr;
    wxTextCtrl* m_pLog = nullptr;
};

TEST_F(WriteFileTest, ZeroBytesGiveAnEmptyFileAndSuccess)
{
    const std::filesystem::path file = m_folder / "empty.bin";
    // A null pointer is passed on purpose: with a size of 0 there are no bytes to read.
    WriteFile(nullptr, 0, file.string(), m_pLog);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    expectAppended("Storing of " + file.string() + " was successful.\n",
                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

TEST_F(WriteFileTest, StoresTheBytes)
{
    const std::filesystem::path file = m_folder / "lut.bin";
    // The length is needed because the first byte is zero; without it the string would be empty.
    const std::string bytes("\x00\x10\x20\xff", 4);
    WriteFile(bytes.data(), bytes.size(), file.string(), m_pLog);
    // Reads the file as soon as WriteFile returns, so the bytes have to be written out by then and
    // not wait in a buffer.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
    expectAppended("Storing of " + file.string() + " was successful.\n",
                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

TEST_F(WriteFileTest, UnwritableFolderCannotBeOpened)
{
    const std::filesystem::path folder = m_folder / "readOnly";
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0555);
    // Root writes anyway: then a folder no one may create files in.
    const std::filesystem::path file =
        access(folder.c_str(), W_OK) == 0 ? std::filesystem::path("/proc/self/blob.bin") : folder / "blob.bin";
    WriteFile("ab", 2, file.string(), m_pLog);
    // Makes the folder writable again before the checks, so that it can be removed whatever they
    // find.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(file));
    expectAppended("Storing of " + file.string() + " failed. Could not open file.\n", *wxRED);
}

TEST_F(WriteFileTest, FullDeviceCouldNotWriteAllData)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full can be opened but refuses written data for lack of space, which leads to the write
    // error and not to the open error.
    const std::string bytes(4096, 'x');
    WriteFile(bytes.data(), bytes.size(), "/dev/full", m_pLog);
    expectAppended("Storing of /dev/full failed. Could not write all data.\n", *wxRED);
}

TEST_F(WriteFileTest, WithoutLogWindowReportsNothingAndClosesTheFile)
{
    RecordingLog log;
    // SetActiveTarget hands back the previous target without deleting it. The recording log lives
    // on the stack, so the previous target has to be put back before this function ends.
    wxLog* const pPrevious = wxLog::SetActiveTarget(&log);
    const std::filesystem::path file = m_folder / "quiet.bin";
    // The three calls cover success, a file that cannot be opened because its folder is missing,
    // and a failed write, each with no window to report to.
    WriteFile("abc", 3, file.string(), nullptr);
    WriteFile("abc", 3, (m_folder / "missing" / "x.bin").string(), nullptr);
    if (std::filesystem::exists("/dev/full"))
        WriteFile("abc", 3, "/dev/full", nullptr);
    // Messages still waiting have to reach the recording log before the target is switched back.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(pPrevious);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(std::filesystem::file_size(file), 3u);
    EXPECT_EQ(openDescriptorsOn(file), 0);
    EXPECT_EQ(m_pLog->GetValue(), "Earlier line.\n");
}

class PNGToIconImageTest : public TesselinkGuiTest
{
protected:
    // A PNG of the size: red left half, transparent right half.
    static wxMemoryBuffer pngOf(const wxSize& size)
    {
        // The handler is registered once for the whole process, and wxImage takes ownership of it.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler());
        wxImage image(size);
        image.SetRGB(wxRect(size), 255, 0, 0);
        // The alpha channel has to exist before SetAlpha may be called.
        image.InitAlpha();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                image.SetAlpha(x, y, x < size.x / 2 ? 255 : 0);
        wxMemoryOutputStream out;
        EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
        wxMemoryBuffer buffer;
        // Copies the bytes out, since the stream and its buffer end with this function.
        buffer.AppendData(out.GetOutputStreamBuffer()->GetBufferStart(), out.GetSize());
        return buffer;
    }
};

TEST_F(PNGToIconImageTest, ScalesToSixteenOrThirtyTwoPixels)
{
    // One size to shrink, one that already fits the small icon, and one that is not square and
    // still has to give a square icon.
    for (const wxSize size : {wxSize(48, 48), wxSize(16, 16), wxSize(100, 20)}) {
        const wxMemoryBuffer png = pngOf(size);
        const wxImage small = PNGToIconImage(png.GetData(), png.GetDataLen(), true);
        const wxImage large = PNGToIconImage(png.GetData(), png.GetDataLen(), false);
        ASSERT_TRUE(small.IsOk() && large.IsOk());
        EXPECT_EQ(small.GetSize(), wxSize(16, 16)) << size.x << "x" << size.y;
        EXPECT_EQ(large.GetSize(), wxSize(32, 32)) << size.x << "x" << size.y;
        // The picture, alpha and all, scaled.
        ASSERT_TRUE(large.HasAlpha());
        // Columns 4 and 28 lie well inside the two halves of the 32 pixels, away from column 16,
        // where scaling may mix red and transparent pixels.
        EXPECT_EQ(large.GetRed(4, 16), 255);
        EXPECT_EQ(large.GetAlpha(4, 16), 255);
        EXPECT_EQ(large.GetAlpha(28, 16), 0);
    }
}

TEST_F(PNGToIconImageTest, DataThatIsNoPNGGivesAnEmptyIconQuietly)
{
    RecordingLog log;
    wxLog* const pPrevious = wxLog::SetActiveTarget(&log);
    const char notPng[] = "GIF89a, not a PNG";
    const wxImage icon = PNGToIconImage(notPng, sizeof(notPng), true);
    wxLog::FlushActive();
    wxLog::SetActiveTarget(pPrevious);
    // Data that cannot be decoded still gives a valid image of the requested size, transparent at
    // its centre, and not an invalid wxImage.
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetSize(), wxSize(16, 16));
    ASSERT_TRUE(icon.HasAlpha());
    EXPECT_EQ(icon.GetAlpha(8, 8), 0);
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
