// The support archive of the log folder and the paths the Help menu's log commands use.
#include "TesselinkFrame.h"

#include "Seams.h"
#include "supportArchive.h"
#include "usageHelp.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace va = Vexlor::acquire;

// Storage flags of the settings packed: a file with the sequencer and user set data.
constexpr int kSupportSettingStorageFlags = 0xC1000;

// Calls visit(device, settings file) for every open device, walking the device list as it may change meanwhile.
template <typename Visit> bool forEachOpenSupportDevice(const wxString& logFolder, Visit visit)
{
    // The count is fixed at the start but each index is checked again. If 3 devices shrink to 2 on
    // the way, index 2 yields null and is skipped; devices that appear later are not visited. The
    // result is false only if visit stopped the walk, so no open device at all still gives true.
    const va::DeviceManager manager;
    const unsigned int count = manager.deviceCount();
    for (unsigned int i = 0; i < count; ++i) {
        va::Device* const pDevice = i < manager.deviceCount() ? manager[i] : nullptr;
        if (pDevice == nullptr || !pDevice->isOpen())
            continue;
        const wxString serial = wxString::FromUTF8(pDevice->serial.readS());
        if (!visit(pDevice, serial, supportSettingsFileName(logFolder, serial)))
            return false;
    }
    return true;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string readSupportLogFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Works in a fixed order: put the extra files into the log folder, list the folder's files, pack
// them, delete the extras. logFolder must end with a path separator, because file names are
// appended to it directly; CheckedGetVXLADataDir returns its folder in that form.
void TesselinkFrame::CreateLogZipFile(const wxString& logFolder, const wxString& zipFilePath)
{
    const bool withSystemInformation =
        Seams::prompt().message("Do you want to create system related information and add it to .zip file?",
                                "Save System Related Information", wxYES_NO | wxICON_WARNING, this) == wxYES;
    if (withSystemInformation)
        systeminformationGenerator(logFolder, Seams::launcher());

    // Kept for the end of the method, so that settings files are deleted only if this run went
    // through storing them.
    const bool hasHandler = m_pDevicePropertyHandler != nullptr;
    if (hasHandler) {
        const bool isSaved = forEachOpenSupportDevice(
            logFolder, [this](va::Device* pDevice, const wxString& serial, const wxString& fileName) {
                // Starts as a failure, so a device with an empty settings file name is reported
                // like a failed save. Either case ends the walk and then the method, before any
                // archive is opened.
                int result = -1;
                if (!fileName.empty()) {
                    const va::FunctionInterface functions(pDevice);
                    result = functions.saveSetting(fileName.utf8_string(),
                                                   static_cast<va::TStorageFlag>(kSupportSettingStorageFlags),
                                                   static_cast<va::TScope>(0));
                }
                if (result == 0)
                    return true;
                DisplaySettingLoadSaveDeleteErrorMessage(
                    wxString::Format("Storing settings for device %s failed.\n\nResult: %s(%d(%s)).", serial,
                                     wxString::FromUTF8(va::ExceptionFactory::getLastErrorString()), result,
                                     wxString::FromUTF8(va::VexlorRiruvurException::getErrorCodeAsString(result))),
                    result);
                return false;
            });
        if (!isSaved)
            return;
    }

    // Has to follow the steps above, since the system information and settings files must exist
    // before the folder is listed.
    const std::vector<wxString> files = supportArchiveFiles(logFolder);
    // The toolkit's own complaints would pop up boxes of their own; failures are reported below.
    std::optional<wxLogNull> noLog;
    // Logging is silenced for as long as this object lives. The optional allows it to end early:
    // before the prompt on failure, otherwise once both streams are closed. The later reset() then
    // finds nothing to do.
    noLog.emplace();
    wxFFileOutputStream output(zipFilePath, "wb");
    if (!output.IsOk()) {
        noLog.reset();
        Seams::prompt().message("Failed to create ZIP-file with logs on Desktop.\nYou have to create the ZIP-file "
                                "manually(Menu->Help->Save Logfiles As Zip)",
                                "Cannot Create ZIP-file!", wxOK | wxICON_WARNING, this);
    } else {
        wxZipOutputStream zip(output, -1, wxConvUTF8);
        for (const wxString& name : files) {
            // The entry gets the bare file name without the folder, and the time of packing, not
            // the file's own time.
            zip.PutNextEntry(name, wxDateTime::Now());
            const std::string text = supportArchiveEntryText(readSupportLogFile((logFolder + name).utf8_string()));
            zip.Write(text.data(), text.size());
        }
        // Closing the ZIP stream writes the archive's directory to output, so it must happen
        // before output is closed.
        zip.Close();
        output.Close();
    }
    noLog.reset();

    // The cleanup also runs when the ZIP file could not be opened. The names are built from folder
    // and serial again, and the error_code overload keeps a file that is already gone from raising
    // an exception.
    if (hasHandler)
        forEachOpenSupportDevice(logFolder, [](va::Device*, const wxString&, const wxString& fileName) {
            std::error_code ignored;
            if (!fileName.empty())
                std::filesystem::remove(fileName.utf8_string(), ignored);
            return true;
        });
    if (withSystemInformation) {
        std::error_code ignored;
        std::filesystem::remove((logFolder + kSupportSystemInformationFileName).utf8_string(), ignored);
    }
}

wxString TesselinkFrame::GetDesktopPath()
{
    // A missing HOME only causes a warning. home then stays empty, the test looks for "/Desktop/",
    // and without such a folder the result is "/tmp/".
    wxString home;
    if (!wxGetEnv("HOME", &home))
        Seams::prompt().message("Env. variable 'HOME' is missing.", "Missing System Environment Variable!",
                                wxOK | wxICON_WARNING, this);
    return wxDirExists(home + "/Desktop/") ? home : wxString("/tmp/");
}

// dataDir is written only on success; after a false result it still holds the caller's old value.
bool TesselinkFrame::CheckedGetVXLADataDir(wxString& dataDir)
{
    wxString value;
    if (!wxGetEnv("VEXLOR_RIRUVUR_DATA_DIR", &value)) {
        Seams::prompt().message("Env. variable 'VEXLOR_RIRUVUR_DATA_DIR' is missing.\nThe Folder containing the log "
                                "files cannot be located. ",
                                wxString::Format("Cannot Find %s Logs Folder!", kAboutProductName),
                                wxOK | wxICON_WARNING, this);
        return false;
    }
    AppendPathSeparatorIfNeeded(value);
    dataDir = value;
    return true;
}
