#include "praxen/ignoredInterfacesFile.h"

#include "base/textHelpers.h"
#include "gentlcommon/genICamStringHelpers.h"

#include <vector>

namespace zv {

void readIgnoredInterfaces(std::string_view text, IgnoreTable& table, const ILogMsgWriter& log, const char* function)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TrimLeft(line, " ");
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> tokens;
        if (splitString(line, "=", tokens) == 2) {
            TrimString(tokens[0], " ");
            TrimString(tokens[1], " ");
            if (!tokens[1].empty() && isStorableIgnoreEntry(tokens[0], tokens[1])) {
                table.emplace(tokens[0], tokens[1]);
                continue;
            }
        }
        log.writeError("%s: Invalid syntax detected(Line '%s' skipped)!\n", function, line.c_str());
    }
}

std::string formatIgnoredInterfaces(const IgnoreTable& table)
{
    std::string text = "# This file can be used to configure the praxen.cti file to:\n"
                       "#\n"
                       "# 1. Ignore all interfaces of a specific type (by using CSI, PCI, GEV or U3V and the ignore "
                       "flag 'I')\n"
                       "# 2. Ignore specific interfaces (by using the interfaceID of the interfaces and the ignore "
                       "flag 'I')\n"
                       "# 3. Unignore specific interfaces even though their type is ignored (by using the interface "
                       "ID of the interfaces and the unignore flag 'U')\n"
                       "#\n"
                       "# By default i.e. when this file has no valid entries, nothing is ignored.\n"
                       "#\n"
                       "# Syntax: [interface ID or type]=[I or U] (without the brackets, e.g. "
                       "AA:BB:CC:DD:EE:FF_{UUID}=I) or zvPCIe_Interface=U or zvCSI_Interface=U\n";
    for (const auto& [key, flag] : table)
        text += key + "=" + flag + "\n";
    return text;
}

bool isStorableIgnoreEntry(const std::string& key, const std::string& flag)
{
    const auto storable = [](const std::string& s) { return s.find_first_of("=\r\n") == std::string::npos; };
    return !key.empty() && key[0] != '#' && storable(key) && storable(flag);
}

} // namespace zv
