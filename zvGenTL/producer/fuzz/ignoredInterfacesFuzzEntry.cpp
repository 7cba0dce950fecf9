/*
 * Parses the bytes into an ignore table, checks each key and flag, then writes the table out and
 * parses that text again to compare both tables.
 */
#include "ignoredInterfacesFuzzEntry.h"

#include "praxen/ignoredInterfacesFile.h"

#include <algorithm>
#include <string_view>

namespace zv {

namespace {

constexpr size_t kLargestInputBytes = 64 * 1024;

bool isCleanText(const std::string& text)
{
    return !text.empty() && text.find_first_of("=\r\n") == std::string::npos && text.front() != ' ' &&
           text.back() != ' ';
}

} // namespace

bool checkIgnoredInterfacesInput(const uint8_t* pData, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(pData), std::min(size, kLargestInputBytes));
    const CDropAllLogWriter log;
    IgnoreTable table;
    readIgnoredInterfaces(text, table, log, "fuzz");
    for (const auto& [key, flag] : table) {
        if (!isCleanText(key) || !isCleanText(flag))
            return false;
    }
    // Equality here shows that writing loses or alters no entry; an empty table must come back
    // empty too.
    IgnoreTable again;
    readIgnoredInterfaces(formatIgnoredInterfaces(table), again, log, "fuzz");
    return again == table;
}

} // namespace zv
