#pragma once

#include "base/LogMsgWriter.h"

#include <map>
#include <string>
#include <string_view>

namespace zv {

// The ignore table: interface ID or technology name ("GEV", "U3V", "PCI", "Custom") -> flag ("I" ignores, "U"
// un-ignores; any other text acts like "U"), ordered by key.
using IgnoreTable = std::map<std::string, std::string>;

// The file of the ignore table in the log directory.
inline constexpr const char* kIgnoredInterfacesFileName = "ignoredInterfaces.txt";

// Adds the entries of text, the content of an ignored-interfaces file, to table: lines "key=flag" with blanks
// around either, a first line for a key winning over later ones. Blank lines and lines whose first non-blank
// character is '#' are skipped; every other line without exactly one key and one non-empty flag that a file line
// can hold (isStorableIgnoreEntry) is skipped with the error message "<function>: Invalid syntax detected(Line '<line>'
// skipped)!". A line may end in CR LF.
void readIgnoredInterfaces(std::string_view text, IgnoreTable& table, const ILogMsgWriter& log, const char* function);

// The file content for table: the comment header and one "key=flag" line per entry, in key order.
std::string formatIgnoredInterfaces(const IgnoreTable& table);

// Whether key and flag can stand in a file line that reads back as that entry: neither holds '=', CR or LF, and
// the key is not empty and does not start with '#' (a comment).
bool isStorableIgnoreEntry(const std::string& key, const std::string& flag);

} // namespace zv
