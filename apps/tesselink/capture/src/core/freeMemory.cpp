/*
 * Finds the available memory by parsing the kernel's text report, with the parsing kept apart from
 * the file access so that it works on any string. A negative parse result makes the reader fall
 * back on the wxWidgets figure.
 */
#include "freeMemory.h"

#include <wx/utils.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kMemInfoPath = "/proc/meminfo";
constexpr const char* kMemAvailableKey = "MemAvailable:";
constexpr long long kBytesPerKiB = 1024;

} // namespace

long long parseMemAvailableBytes(const std::string& meminfo)
{
    std::istringstream lines(meminfo);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kMemAvailableKey, 0) != 0)
            continue;
        const char* const pNumber = line.c_str() + std::char_traits<char>::length(kMemAvailableKey);
        char* pEnd = nullptr;
        // strtoll sets errno only on failure, so an old value would look like an overflow.
        errno = 0;
        const long long kiB = std::strtoll(pNumber, &pEnd, 10);
        if (pEnd == pNumber || errno != 0 || kiB < 0 || kiB > LLONG_MAX / kBytesPerKiB)
            return -1;
        std::istringstream unit(pEnd);
        std::string word;
        unit >> word;
        // A count of 15436560 with unit kB gives 15436560 * 1024 = 15807037440; another unit or
        // none gives -1.
        return word == "kB" ? kiB * kBytesPerKiB : -1;
    }
    return -1;
}

long long availableMemoryBytes()
{
    std::ifstream file(kMemInfoPath);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        const long long available = parseMemAvailableBytes(text.str());
        if (available >= 0)
            return available;
    }
    return static_cast<long long>(wxGetFreeMemory().GetValue());
}
