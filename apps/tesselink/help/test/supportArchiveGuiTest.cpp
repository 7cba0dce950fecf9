// The support archive as the frame builds it: the log folder's files, the system information, the settings of the
// open simulated cameras, and the failures; and the paths of the Help menu's log commands.
#include "RecordingProcessLauncher.h"
#include "TesselinkFrame.h"
#include "TesselinkGuiTest.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace va = Vexlor::acquire;

// Entry name to content.
std::map<std::string, std::string> supportZipEntries(const std::string& path)
{
    // Stays empty if the archive cannot be opened, which is also recorded as a failure.
    std::map<std::string, std::string> entries;
    // The toolkit would show what it logs in a box of its own.
    const wxLogNull noLog;
    wxFFileInputStream file(path);
    if (!file.IsOk()) {
        ADD_FAILURE() << "no archive " << path;
        return entries;
    }
    wxZipInputStream zip(file, wxConvUTF8);
    // GetNextEntry hands over ownership of each entry and returns null after the last one, which
    // ends the loop.
    for (std::unique_ptr<wxZipEntry> pEntry(zip.GetNextEntry()); pEntry; pEntry.reset(zip.GetNextEntry())) {
        std::string content;
        char buffer[4096];
        // A read of 0 bytes marks the end of the current entry, not of the archive. LastRead gives
        // the count actually read, so a partly filled buffer adds no stale bytes.
        while (zip.Read(buffer, sizeof(buffer)).LastRead() > 0)
            content.append(buffer, zip.LastRead());
        entries[pEntry->GetName(wxPATH_UNIX).utf8_string()] = content;
    }
    // Null also ends the loop on a damaged archive; only a stream at its regular end has Eof set.
    EXPECT_TRUE(zip.Eof()) << path << " is no complete archive";
    return entries;
}

// Sorted, since the names come from a map; tests can compare them with a fixed list.
std::vector<std::string> supportZipNames(const std::map<std::string, std::string>& entries)
{
    std::vector<std::string> names;
    for (const auto& [name, content] : entries)
        names.push_back(name);
    return names;
}

// Gives each test a log folder with files to be packed, files to be left out and links that must
// not be followed, next to a separate folder for the archive.
class SupportArchiveTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_launcherScope.emplace(m_launcher);
        // Only lshw gets an output. lsusb and lspci stay silent, so their headings follow each
        // other directly in the expected text.
        m_launcher.output("lshw", "computer\n    description: Computer\n");
        const std::string base = homeFolder() + "/archive";
        m_logFolder = base + "/logs/";
        m_outside = base + "/outside";
        m_zip = base + "/out/zvAllLogs.zip";
        fs::create_directories(m_logFolder + "sub");
        fs::create_directories(m_outside);
        fs::create_directories(base + "/out");
        write(m_logFolder + "a.zvlog", "first\r\nsecond\r\n");
        write(m_logFolder + "b", "no dot, not packed\n");
        write(m_logFolder + ".hidden", "hidden\n");
        write(m_logFolder + "sub/c.txt", "no final line end");
        write(m_outside + "/id_rsa.key", "secret\n");
        // The links have a dot in their names, so they are not left out merely for lacking one as
        // "b" is. Following them would pack a file from outside the log folder or run in circles
        // through loop.dir.
        fs::create_symlink(m_outside + "/id_rsa.key", m_logFolder + "link.key");
        fs::create_directory_symlink(m_outside, m_logFolder + "sub/out.dir");
        fs::create_directory_symlink(m_logFolder, m_logFolder + "sub/loop.dir");
        m_pFrame = createFrame();
    }
    void TearDown() override
    {
        // The device pointers belong to the manager, so they are dropped before it goes. The
        // launcher scope ends last, after the base class has torn down.
        m_devices.clear();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_launcherScope.reset();
    }

    // Binary mode keeps "\r\n" as given on every platform. The temporary stream closes at the end
    // of the statement, so the file is complete for the next step.
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    void openDevice(const char* serial)
    {
        // The manager is created with the first device and shared by later ones; tests without
        // devices do without it.
        if (!m_manager)
            m_manager.emplace();
        va::Device* const pDevice = m_manager->getDevice(va::dmdsmSerial, serial);
        ASSERT_NE(pDevice, nullptr) << serial;
        pDevice->open();
        m_devices.push_back(pDevice);
    }
    // Lists the top level only, and sorts it because directory iteration has no defined order.
    std::vector<std::string> logFolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_logFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TesselinkFrame* m_pFrame = nullptr;
    RecordingProcessLauncher m_launcher;
    std::optional<ScopedLauncher> m_launcherScope;
    std::optional<va::DeviceManager> m_manager;
    std::vector<va::Device*> m_devices;
    std::string m_logFolder;
    std::string m_outside;
    std::string m_zip;
};

// What the log folder holds before a run and has to hold after it, including "b" and "link.key",
// which are not packed. A leftover settings or system information file would lengthen the list.
const std::vector<std::string> kSupportLogFolderNames = {".hidden", "a.zvlog", "b", "link.key", "sub"};

TEST_F(SupportArchiveTest, WithoutSystemInformationExactlyTheLogFiles)
{
    prompt().expectMessage(wxNO, "Do you want to create system related information and add it to .zip file?");
    m_pFrame->CreateLogZipFile(m_logFolder, m_zip);
    const std::map<std::string, std::string> entries = supportZipEntries(m_zip);
    EXPECT_EQ(supportZipNames(entries), (std::vector<std::string>{".hidden", "a.zvlog", "sub/c.txt"}));
    // Line ends are unified on the way into the archive: "\r\n" becomes "\n", and a last line
    // without an end receives one.
    EXPECT_EQ(entries.at("a.zvlog"), "first\nsecond\n");
    EXPECT_EQ(entries.at("sub/c.txt"), "no final line end\n");
    EXPECT_EQ(entries.at(".hidden"), "hidden\n");
    // Answering no must start no process at all.
    EXPECT_TRUE(m_launcher.runs().empty());
    EXPECT_EQ(logFolderNames(), kSupportLogFolderNames);
}

TEST_F(SupportArchiveTest, SystemInformationPackedAndRemoved)
{
    prompt().expectMessage(wxYES);
    m_pFrame->CreateLogZipFile(m_logFolder, m_zip);
    const std::map<std::string, std::string> entries = supportZipEntries(m_zip);
    ASSERT_EQ(entries.count("systeminformation.log"), 1u);
    // Searching backwards from position 0 can match only there, so this tests that the text begins
    // with the command line and its output.
    EXPECT_EQ(entries.at("systeminformation.log").rfind("lshw -notime -sanitize:\ncomputer\n", 0), 0u)
        << entries.at("systeminformation.log");
    EXPECT_NE(entries.at("systeminformation.log").find("\nlsusb:\nlspci:\n"), std::string::npos);
    EXPECT_EQ(m_launcher.runs(),
              (std::vector<std::vector<std::string>>{{"lshw", "-notime", "-sanitize"}, {"lsusb"}, {"lspci"}}));
    EXPECT_EQ(logFolderNames(), kSupportLogFolderNames);
}

TEST_F(SupportArchiveTest, SettingsOfEveryOpenDevicePackedAndRemoved)
{
    openDevice("VD000001");
    openDevice("VD000002");
    prompt().expectMessage(wxNO);
    m_pFrame->CreateLogZipFile(m_logFolder, m_zip);
    const std::map<std::string, std::string> entries = supportZipEntries(m_zip);
    for (const char* name : {"VD000001.xml", "VD000002.xml"}) {
        ASSERT_EQ(entries.count(name), 1u) << name << " in " << ::testing::PrintToString(supportZipNames(entries));
        EXPECT_NE(entries.at(name).find("<?xml"), std::string::npos) << entries.at(name).substr(0, 200);
    }
    // Three log files and two settings files.
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(logFolderNames(), kSupportLogFolderNames);
}

TEST_F(SupportArchiveTest, FailingSaveNamesTheDeviceAndWritesNoArchive)
{
    openDevice("VD000001");
    // A folder where the settings file would go.
    fs::create_directories(m_logFolder + "VD000001.xml");
    // Expected in this order: the question about system information, then the failure of the save.
    prompt().expectMessage(wxNO);
    prompt().expectMessage(wxOK, "Storing settings for device VD000001 failed.\n\nResult: ");
    m_pFrame->CreateLogZipFile(m_logFolder, m_zip);
    EXPECT_FALSE(fs::exists(m_zip));
    // Checked before asked()[1] is read, which needs two entries.
    ASSERT_EQ(prompt().asked().size(), 2u);
    EXPECT_EQ(prompt().asked()[1].caption, "Failed to load/save setting");
}

TEST_F(SupportArchiveTest, UnwritableTargetReportedAndTemporariesRemoved)
{
    // The open device and the yes below produce both kinds of temporary file, so the final check
    // covers the removal of each after a failure.
    openDevice("VD000001");
    prompt().expectMessage(wxYES);
    prompt().expectMessage(wxOK, "Failed to create ZIP-file with logs on Desktop.\nYou have to create the ZIP-file "
                                 "manually(Menu->Help->Save Logfiles As Zip)");
    // The folder "zvAllLogs.zip.missing" does not exist, so the archive cannot be created in it.
    m_pFrame->CreateLogZipFile(m_logFolder, m_zip + ".missing/zvAllLogs.zip");
    ASSERT_EQ(prompt().asked().size(), 2u);
    EXPECT_EQ(prompt().asked()[1].caption, "Cannot Create ZIP-file!");
    EXPECT_EQ(logFolderNames(), kSupportLogFolderNames);
}

TEST_F(SupportArchiveTest, MissingLogFolderGivesAnEmptyArchive)
{
    prompt().expectMessage(wxNO);
    // A log folder that does not exist is no error: no message is expected beyond the question.
    m_pFrame->CreateLogZipFile(m_logFolder + "none/", m_zip);
    EXPECT_TRUE(supportZipEntries(m_zip).empty());
    // An archive without entries is its end record alone.
    EXPECT_EQ(fs::file_size(m_zip), 22u);
}

TEST_F(SupportArchiveTest, DesktopPathIsHomeWithADesktopElseTmp)
{
    EXPECT_EQ(m_pFrame->GetDesktopPath(), "/tmp/");
    fs::create_directories(homeFolder() + "/Desktop");
    // The Desktop folder only decides the choice; the path returned is the home folder itself.
    EXPECT_EQ(m_pFrame->GetDesktopPath(), homeFolder());
    const quandortest::ScopedEnvironmentVariable noHome("HOME", nullptr);
    prompt().expectMessage(wxOK, "Env. variable 'HOME' is missing.");
    // Without HOME the home part is empty, so the folder looked for is "/Desktop/", and the result
    // depends on whether the machine has one.
    EXPECT_EQ(m_pFrame->GetDesktopPath(), fs::exists("/Desktop/") ? "" : "/tmp/");
}

TEST_F(SupportArchiveTest, DataFolderFromTheEnvironment)
{
    {
        // The inner block ends this override before the variable is removed below.
        const quandortest::ScopedEnvironmentVariable data("VEXLOR_RIRUVUR_DATA_DIR", "/data/zv");
        wxString folder = "unchanged";
        EXPECT_TRUE(m_pFrame->CheckedGetVXLADataDir(folder));
        // The slash is added to the variable's value.
        EXPECT_EQ(folder, "/data/zv/");
    }
    const quandortest::ScopedEnvironmentVariable noData("VEXLOR_RIRUVUR_DATA_DIR", nullptr);
    prompt().expectMessage(wxOK, "Env. variable 'VEXLOR_RIRUVUR_DATA_DIR' is missing.\nThe Folder containing the log "
                                 "files cannot be located. ");
    wxString folder = "unchanged";
    EXPECT_FALSE(m_pFrame->CheckedGetVXLADataDir(folder));
    // On failure the caller's text stays as it was.
    EXPECT_EQ(folder, "unchanged");
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Cannot Find Vexlor Diridor Logs Folder!");
}

} // namespace
