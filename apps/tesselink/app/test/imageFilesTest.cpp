/*
 * Checks the file side of opening images: which names take the raw import, which lines describe a
 * loaded image, and how a stream is read into text. The companion test works on real files in a
 * temporary folder, the stream test on memory buffers.
 */
#include "imageFiles.h"
#include "ScopedTempFolder.h"
#include "WebTextRequest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/mstream.h>

namespace imageFilesTest {
namespace {

TEST(ImageFiles, RawExtensionInAnyLetterCaseTakesTheRawImport)
{
    for (const char* pName : {"a.raw", "a.RAW", "a.Raw", "/x/b.64x48.Mono8.rAw"})
        EXPECT_TRUE(isRawImageFile(wxFileName(pName))) << pName;
    // Only the last extension counts, so "a.raw.png" is not raw, and "raw" alone is a name without
    // extension.
    for (const char* pName : {"a.png", "a.raw.png", "a.rawx", "raw", "a.ra"})
        EXPECT_FALSE(isRawImageFile(wxFileName(pName))) << pName;
}

TEST(ImageFiles, CompanionXmlFileAddsItsLine)
{
    const ScopedTempFolder temp("imageFilesTest");
    const std::filesystem::path folder = temp.path();
    const std::string image = (folder / "img.png").string();
    const std::string xml = (folder / "img.xml").string();
    // Clears a possible leftover, because the first half needs the companion file to be absent.
    std::filesystem::remove(xml);
    // The old entry must be gone afterwards: the lines are replaced, not extended.
    std::vector<wxString> lines = {"old line"};
    SetRequestInfoStringFromMetaFile(wxFileName(image), lines);
    EXPECT_EQ(lines, std::vector<wxString>{"Filename: " + image});
    EXPECT_TRUE(ReadImageMetaDataFromXMLFile(wxFileName(image)).empty());

    // Closed at the end of the statement, so the file is complete when its existence changes the
    // result.
    std::ofstream(xml) << "<metadata/>";
    SetRequestInfoStringFromMetaFile(wxFileName(image), lines);
    EXPECT_EQ(lines, (std::vector<wxString>{"Filename: " + image, "Meta data file: " + xml}));
    EXPECT_EQ(ReadImageMetaDataFromXMLFile(wxFileName(image)), std::vector<wxString>{"Meta data file: " + xml});
}

// The downloaded release list is read at most 1 MiB: more gives the error text and keeps nothing of it.
TEST(ImageFiles, StreamContentIsReadUpToTheLimit)
{
    const std::string atLimit(kWebTextMaxBodyBytes, 'a');
    wxString text = "previous";
    // The stream reads from the string's own buffer without copying it, so the string has to
    // outlive the stream.
    wxMemoryInputStream limitStream(atLimit.data(), atLimit.size());
    ReadContentFromInputStream(&limitStream, text);
    EXPECT_EQ(text.length(), kWebTextMaxBodyBytes);

    const std::string aboveLimit(kWebTextMaxBodyBytes + 1, 'b');
    wxMemoryInputStream largeStream(aboveLimit.data(), aboveLimit.size());
    // One byte above the limit replaces the text by the error and keeps none of the 'b'
    // characters.
    ReadContentFromInputStream(&largeStream, text);
    EXPECT_EQ(text, "wxURL Error: Something has been found, but it is larger than 1048576 bytes.\n");

    wxMemoryInputStream emptyStream("", 0);
    ReadContentFromInputStream(&emptyStream, text);
    EXPECT_EQ(text, "wxURL Error: Something has been found, but the size of it is reported as 0.\n");
}

} // namespace
} // namespace imageFilesTest
