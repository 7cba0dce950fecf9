#include "DriverLibAccess.h"

#include "base/Exceptions.h"

#include <dlfcn.h>
#include <link.h>

namespace zv {

namespace {

template <typename TFunction>
TFunction resolveEntry(const CLibrary& library, const char* name, const std::string& where)
{
    void* pAddress = library.resolve(name);
    if (pAddress == nullptr)
        throw EExportedSymbolNotFound(name, where);
    return reinterpret_cast<TFunction>(pAddress);
}

} // namespace

std::string loadedFileName(const CLibrary& library)
{
    if (!library.isLoaded())
        return library.getPath();
    // Takes one more reference to the loaded object only to ask the loader where it came from.
    void* handle = dlopen(library.getPath(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    std::string path = library.getPath();
    if (handle != nullptr) {
        link_map* pMap = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &pMap) == 0 && pMap != nullptr && pMap->l_name != nullptr &&
            *pMap->l_name != '\0')
            path = pMap->l_name;
        dlclose(handle);
    }
    return path;
}

int DriverLibAccess::askParam(int32_t paramID, const ParamRecord* pIn, size_t inCount, int32_t* pValue) const
{
    ParamRecord out{};
    const int result = getParam(INVALID_ID, paramID, pIn, inCount, &out, 1);
    if (result == 0)
        *pValue = out.value.intRep;
    return result;
}

bool DriverLibAccess::guardsItsDevices() const
{
    int32_t value = 0;
    return askParam(QUANDOR_DRIVER_PARAM_GUARDS_DEVICES, nullptr, 0, &value) == 0 && value != 0;
}

DriverLibAccess::DriverLibAccess(const DriverTableEntry& row)
    : m_baseName(row.libraryBaseName), m_pLibrary(std::make_unique<CLibrary>(row.libraryBaseName, true))
{
    const std::string fileName = loadedFileName(*m_pLibrary);
    if (!m_pLibrary->isLoaded())
        throw ELibraryNotFound(fileName);
    const VersionInfo version = m_pLibrary->getVersion();
    if (std::tie(version.major, version.minor, version.subMinor) <
        std::tie(row.minimumMajor, row.minimumMinor, row.minimumSubMinor))
        throw ENewerDriverRequired(fileName);
    close = resolveEntry<TDriverClose>(*m_pLibrary, row.closeName, fileName);
    enumerate = resolveEntry<TDriverEnum>(*m_pLibrary, row.enumName, row.libraryBaseName);
    enumClose = resolveEntry<TDriverEnumClose>(*m_pLibrary, row.enumCloseName, fileName);
    init = resolveEntry<TDriverInit>(*m_pLibrary, row.initName, fileName);
    getParam = resolveEntry<TDriverGetParam>(*m_pLibrary, row.getParamName, fileName);
    setParam = resolveEntry<TDriverSetParam>(*m_pLibrary, row.setParamName, fileName);
}

} // namespace zv
