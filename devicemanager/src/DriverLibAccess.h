#pragma once

#include "driverTable.h"
#include "osAbstraction/CLibrary.h"
#include "quandor/quandorDriverPlugin.h"

#include <memory>
#include <string>

namespace zv {

// One loaded and checked driver plug-in. Keeps its library loaded while it lives; the entry points are valid as long
// as the object is.
class DriverLibAccess
{
public:
    // Loads the row's library (again), checks its version against the row's minimum (ENewerDriverRequired) and
    // resolves the six entry points in row order (EExportedSymbolNotFound for the first one missing).
    explicit DriverLibAccess(const DriverTableEntry& row);
    DriverLibAccess(const DriverLibAccess&) = delete;
    DriverLibAccess& operator=(const DriverLibAccess&) = delete;

    const std::string& baseName() const { return m_baseName; }

    TDriverClose close = nullptr;
    TDriverEnum enumerate = nullptr;
    TDriverEnumClose enumClose = nullptr;
    TDriverInit init = nullptr;
    TDriverGetParam getParam = nullptr;
    TDriverSetParam setParam = nullptr;

private:
    std::string m_baseName;
    std::unique_ptr<CLibrary> m_pLibrary;
};

// The file the loader picked for a loaded library (its full path), else the name it was asked for.
std::string loadedFileName(const CLibrary& library);

} // namespace zv
