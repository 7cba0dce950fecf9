#pragma once

#include <array>
#include <cstdint>
#include <sstream>

namespace zv {

struct DriverTableEntry;

// Run before a row's library is loaded; non-zero means it must not be loaded. Writes its reasons to the stream.
using PreloadCheck = int32_t (*)(const DriverTableEntry& row, std::ostringstream& stream);

// One row of the built-in table of driver plug-ins.
struct DriverTableEntry
{
    const char* libraryBaseName;
    const char* closeName;
    const char* enumName;
    const char* enumCloseName;
    const char* initName;
    const char* getParamName;
    const char* setParamName;
    int32_t minimumMajor;
    int32_t minimumMinor;
    int32_t minimumSubMinor;
    // 1: a library that cannot be found is logged and noted in "Drivers"; 0: skipped without a trace.
    int32_t reportIfMissing;
    PreloadCheck preloadCheck;
};

constexpr size_t kDriverTableSize = 6;
extern const std::array<DriverTableEntry, kDriverTableSize> driverTable;

// Preload check of the GenICam driver: 0 when GENICAM_ROOT holds a value, else -2141.
int32_t checkGenICamRuntime(const DriverTableEntry& row, std::ostringstream& stream);

} // namespace zv
