// The support archive's paths, its file list and entry texts, and the system information file.
#include "supportArchive.h"
#include "RecordingProcessLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// mkdtemp writes the unique name over the X characters, so pattern has to be a writable array and
// not a pointer to a literal. Two calls in one test give two separate folders.
std::string supportTestFolder()
{
    char pattern[] = "/tmp/supportArchiveTest.XXXXXX";
    const char* const pFolder = mkdtemp(pattern);
    EXPECT_NE(pFolder, nullptr);
    return pFolder != nullptr ? std::string(pFolder) : std::string("/tmp");
}

// An output stream creates a file but not its folders, so these come first. The stream is a
// temporary that closes at the end of its statement, so the bytes can be read back at once.
void writeSupportFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Binary mode keeps line ends as they are in the file, which the exact comparisons need. A file
// that cannot be opened reads as an empty string.
std::string readSupportFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SupportArchivePaths, SeparatorAppendedOnlyWhereMissing)
{
    // A backslash counts as a separator too, so "a\" stays as it is. The empty path is not an
    // exception: it becomes "/".
    const std::pair<const char*, const char*> cases[] = {{"a/", "a/"}, {"a\\", "a\\"}, {"a", "a/"}, {"", "/"}};
    for (const auto& [path, expected] : cases) {
        wxString text = path;
        AppendPathSeparatorIfNeeded(text);
        EXPECT_EQ(text, expected) << path;
    }
}

TEST(SupportArchivePaths, SerialsStayInsideTheLogFolder)
{
    // The folder is passed with its own slash and a further one is added, hence "/logs//".
    // Separators and spaces in a serial become underscores, so "../evil" turns into the plain name
    // ".._evil". Serials that are empty or only "." or ".." give no name.
    const std::pair<const char*, const char*> cases[] = {
        {"VD000001", "/logs//VD000001.xml"},
        {"../evil", "/logs//.._evil.xml"},
        {"a/b", "/logs//a_b.xml"},
        {"a\\b c", "/logs//a_b_c.xml"},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    for (const auto& [serial, expected] : cases) {
        const wxString name = supportSettingsFileName("/logs/", serial);
        EXPECT_EQ(name, expected) << serial;
        if (!name.empty()) {
            // lexically_normal works on the text alone, so /logs need not exist. It folds "//" and
            // would resolve a ".." left in the name, so a serial that leads out of the folder
            // would show up as another parent.
            const fs::path path = fs::path(name.utf8_string()).lexically_normal();
            EXPECT_EQ(path.parent_path(), fs::path("/logs")) << serial;
        }
    }
}

TEST(SupportArchiveFiles, RegularFilesWithADotWithoutFollowingLinks)
{
    const std::string folder = supportTestFolder();
    const std::string outside = supportTestFolder();
    writeSupportFile(folder + "/a.zvlog", "x");
    writeSupportFile(folder + "/b", "no dot");
    writeSupportFile(folder + "/.hidden", "h");
    writeSupportFile(folder + "/sub/c.txt", "c");
    writeSupportFile(folder + "/.hiddenSub/d.log", "d");
    writeSupportFile(outside + "/secret.key", "key");
    // The four links have a dot in their names, so the dot rule alone would not leave them out.
    // They cover a file and a folder outside, a loop back to the start and a target that does not
    // exist.
    fs::create_symlink(outside + "/secret.key", folder + "/link.key");
    fs::create_directory_symlink(outside, folder + "/outside.dir");
    fs::create_directory_symlink(folder, folder + "/sub/loop.dir");
    fs::create_symlink(folder + "/missing.txt", folder + "/dangling.txt");
    // The vectors are compared in order, so the result has to be sorted and relative to the
    // folder. "b" is left out for lack of a dot, while a leading dot is enough for ".hidden".
    EXPECT_EQ(supportArchiveFiles(folder + "/"),
              (std::vector<wxString>{".hidden", ".hiddenSub/d.log", "a.zvlog", "sub/c.txt"}));
    EXPECT_TRUE(supportArchiveFiles(folder + "/none/").empty());
    fs::remove_all(folder);
    fs::remove_all(outside);
}

TEST(SupportArchiveEntries, LinesEndInLineFeedsAsUtf8)
{
    // Some literals are split because a hex escape takes in each hex digit that follows: "\xbf"
    // directly before "bom" would swallow the b.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\nb\n"},
        {"no final line end", "no final line end\n"},
        {"\xef\xbb\xbf"
         "bom\n",
         "bom\n"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e",
         "Gr\xc3\xbc\xc3\x9f"
         "e\n"},
        // Not UTF-8: read as Latin-1, written as UTF-8.
        {"\xe4", "\xc3\xa4\n"},
        {"a\n\nb", "a\n\nb\n"},
        {"", ""},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(supportArchiveEntryText(bytes), expected) << bytes;
}

TEST(SupportSystemInformation, HeadingsAndOutputOfTheThreeTools)
{
    const std::string folder = supportTestFolder() + "/";
    RecordingProcessLauncher launcher;
    // This output has no final line end, yet the expected file has "lsusb:" on a line of its own.
    // Nothing is scripted for lsusb, so its heading is followed directly by the next one.
    launcher.output("lshw", "computer\r\n  cpu");
    launcher.output("lspci", "00:00.0 Host bridge\n");
    writeSupportFile(folder + "systeminformation.log", "old content that is replaced\n");
    EXPECT_TRUE(systeminformationGenerator(wxString::FromUTF8(folder), launcher));
    EXPECT_EQ(readSupportFile(folder + "systeminformation.log"),
              "lshw -notime -sanitize:\ncomputer\n  cpu\nlsusb:\nlspci:\n00:00.0 Host bridge\n");
    EXPECT_EQ(launcher.runs(),
              (std::vector<std::vector<std::string>>{{"lshw", "-notime", "-sanitize"}, {"lsusb"}, {"lspci"}}));
    EXPECT_TRUE(launcher.launches().empty());

    // When the tools cannot be run, their error text stays out of the file. The headings are still
    // written and the result is still true; only a folder that does not exist makes it false.
    launcher.answer(-1, "no such program");
    EXPECT_TRUE(systeminformationGenerator(wxString::FromUTF8(folder), launcher));
    EXPECT_EQ(readSupportFile(folder + "systeminformation.log"), "lshw -notime -sanitize:\nlsusb:\nlspci:\n");
    EXPECT_FALSE(systeminformationGenerator(wxString::FromUTF8(folder) + "missing/", launcher));
    fs::remove_all(folder);
}

} // namespace
