/*
 * Prepares the content of a support archive: it lists the files to pack, turns file bytes into
 * uniform text and writes a log about the machine. supportArchiveFiles yields paths and
 * supportArchiveEntryText converts bytes; reading the one into the other is left to the caller.
 * systeminformationGenerator has to run before the listing if its log is to be packed too.
 */
#include "supportArchive.h"

#include "ProcessLauncher.h"

#include <wx/convauto.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

bool isSupportSerialCharacter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// The text split into lines at LF, CR LF and CR; a final line end adds no empty line.
std::vector<wxString> supportTextLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString line;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one line end: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps the
            // empty line in the middle.
            if (c == '\r' && i + 1 < text.length() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

void AppendPathSeparatorIfNeeded(wxString& path)
{
    if (!path.EndsWith("/") && !path.EndsWith("\\"))
        path += '/';
}

wxString supportSettingsFileName(const wxString& logFolder, const wxString& serial)
{
    if (serial.empty() || serial == "." || serial == "..")
        return wxString();
    // Characters are replaced, not dropped, so the length stays the same: "a/b" becomes "a_b".
    wxString safe;
    for (const wxUniChar c : serial)
        safe += isSupportSerialCharacter(c) ? c : wxUniChar('_');
    // Without '/' the name cannot leave the folder; "." and ".." were refused above.
    return wxString::Format("%s/%s.xml", logFolder, safe);
}

std::vector<wxString> supportArchiveFiles(const wxString& logFolder)
{
    namespace fs = std::filesystem;
    std::vector<wxString> files;
    const fs::path root(logFolder.utf8_string());
    std::error_code error;
    // symlink_status looks at the root itself, so a log folder that is a link gives an empty list,
    // as a missing one does.
    if (!fs::is_directory(fs::symlink_status(root, error)))
        return files;
    // Directory links are not followed by default; skip_permission_denied keeps an unreadable subfolder from
    // ending the walk.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // A failed status skips just this entry: the next increment sets error afresh before the
        // loop condition reads it.
        const fs::file_status status = it->symlink_status(error);
        if (error || !fs::is_regular_file(status))
            continue;
        const std::string name = it->path().filename().string();
        if (name.find('.') == std::string::npos)
            continue;
        files.push_back(wxString::FromUTF8(it->path().lexically_relative(root).generic_string()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string supportArchiveEntryText(const std::string& bytes)
{
    wxConvAuto conversion;
    wxString text(bytes.data(), conversion, bytes.size());
    // Latin-1 has a character for every byte, so undecodable input still reaches the archive.
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    std::string entry;
    for (const wxString& line : supportTextLines(text)) {
        entry += line.utf8_string();
        entry += '\n';
    }
    return entry;
}

bool systeminformationGenerator(const wxString& folder, ProcessLauncher& launcher)
{
    struct SystemInformationCommand
    {
        const char* heading;
        std::vector<std::string> argv;
    };
    const SystemInformationCommand commands[] = {
        {"lshw -notime -sanitize:", {"lshw", "-notime", "-sanitize"}},
        {"lsusb:", {"lsusb"}},
        {"lspci:", {"lspci"}},
    };
    std::string text;
    for (const SystemInformationCommand& command : commands) {
        text += command.heading;
        text += '\n';
        std::string output;
        std::string error;
        // The heading stays even without output. Only a negative result is skipped; after a
        // positive one the output is still added.
        if (launcher.run(command.argv, output, error) < 0)
            continue;
        text += supportArchiveEntryText(output);
    }
    std::ofstream file((folder + kSupportSystemInformationFileName).utf8_string(), std::ios::binary | std::ios::trunc);
    file << text;
    // The flush writes out buffered text first, so a full disk shows in the result just like a
    // file that did not open.
    return static_cast<bool>(file.flush());
}
