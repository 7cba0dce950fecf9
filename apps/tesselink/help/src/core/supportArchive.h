#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

class ProcessLauncher;

// What the support archive of the log folder is made of, without windows.

// Appends '/' unless path ends with '/' or '\\'; "" becomes "/".
void AppendPathSeparatorIfNeeded(wxString& path);

// "<logFolder>/<serial>.xml", the settings file of a device while it is packed; the serial (a text the device
// sends) with every character outside [A-Za-z0-9._-] replaced by '_'. Empty for a serial that is empty, "." or "..".
wxString supportSettingsFileName(const wxString& logFolder, const wxString& serial);

// The files to pack: regular files below logFolder whose names hold a dot, hidden ones and those in (hidden)
// subfolders included, as paths relative to logFolder with '/', sorted. Symbolic links are not followed, and a link
// is never packed: the archive is meant for others and must not take in what a link points at.
std::vector<wxString> supportArchiveFiles(const wxString& logFolder);

// A log file's bytes as an archive entry: decoded with a byte-order mark or else as UTF-8 (Latin-1 where that
// fails), lines split at LF, CR LF and CR, each written as UTF-8 followed by LF.
std::string supportArchiveEntryText(const std::string& bytes);

// Writes "<folder>systeminformation.log" (folder ends with a separator): the lines "lshw -notime -sanitize:",
// the output of {"lshw", "-notime", "-sanitize"}, "lsusb:", that of {"lsusb"}, "lspci:" and that of {"lspci"},
// each run through launcher without a shell; a program that cannot run adds no lines. Whether the file was written.
bool systeminformationGenerator(const wxString& folder, ProcessLauncher& launcher);

inline constexpr const char* kSupportSystemInformationFileName = "systeminformation.log";
