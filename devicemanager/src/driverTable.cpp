#include "driverTable.h"

#include "base/environmentHelpers.h"
#include "environmentSetup.h"
#include "quandor/quandor.h"

#include <string>

namespace zv {

namespace {

#define ZV_DRIVER_ENTRY_NAMES                                                                                          \
    "DriverClose", "DriverEnum", "DriverEnumClose", "DriverInit", "DriverGetParam", "DriverSetParam"

} // namespace

const std::array<DriverTableEntry, kDriverTableSize> driverTable{{
    {"zvArdex", ZV_DRIVER_ENTRY_NAMES, 1, 4, 2, 1, nullptr},
    {"trevant", ZV_DRIVER_ENTRY_NAMES, 0, 0, 0, 1, checkGenICamRuntime},
    {"virelo", ZV_DRIVER_ENTRY_NAMES, 0, 0, 0, 1, nullptr},
    {"zvV4L", ZV_DRIVER_ENTRY_NAMES, 0, 0, 0, 0, nullptr},
    {"Borwel", ZV_DRIVER_ENTRY_NAMES, 0, 0, 0, 0, nullptr},
    {"Corvish", ZV_DRIVER_ENTRY_NAMES, 0, 0, 0, 0, nullptr},
}};

#undef ZV_DRIVER_ENTRY_NAMES

int32_t checkGenICamRuntime(const DriverTableEntry& row, std::ostringstream& stream)
{
    const std::string name = std::string("GENICAM_ROOT") + kGenICamRootSuffix;
    stream << "Environment variable " << name << " is ";
    std::string value;
    const bool isSet = GetEnvironmentVariable(name, &value) != 0;
    if (isSet && !value.empty()) {
        stream << "set to " << value << ".";
        return 0;
    }
    stream << (isSet ? "defined but empty." : "not defined.") << " Can not load the dynamic library "
           << row.libraryBaseName << " as the GenICam runtime libraries are not set up correctly.";
    return DMR_PRELOAD_CHECK_FAILED;
}

} // namespace zv
