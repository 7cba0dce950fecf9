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
    // DriverGetParam for the plug-in as a whole with one output record: the call's result; *pValue receives the
    // record's int32 when the call succeeds.
    int askParam(int32_t paramID, const ParamRecord* pIn, size_t inCount, int32_t* pValue) const;
    // True when the plug-in answers parameter 3 with a value other than 0: it keeps other processes off its devices
    // itself.
    bool guardsItsDevices() const;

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
