// Settings, request controls, device lists, stored settings, camera descriptions, controller programs and digital
// inputs.
#include "DeviceManager.h"
#include "base/propertyTreeErrors.h"
#include "base/settingNames.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "kelvane/kelvaneObjects.h"
#include "kelvane/kelvaneSettings.h"
#include "propertyTreeAccess.h"
#include "requestExportFrame.h"

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kCreateSetting = "DMR_CreateSetting";
constexpr const char* kCreateRequestControl = "DMR_CreateRequestControl";
constexpr const char* kDeleteList = "DMR_DeleteList";
constexpr const char* kFindList = "DMR_FindList";
constexpr const char* kLoadSetting = "DMR_LoadSetting";
constexpr const char* kSaveSetting = "DMR_SaveSetting";
constexpr const char* kLoadSettingFromDefault = "DMR_LoadSettingFromDefault";
constexpr const char* kSaveSettingToDefault = "DMR_SaveSettingToDefault";
constexpr const char* kIsSettingAvailable = "DMR_IsSettingAvailable";
constexpr const char* kDeleteSetting = "DMR_DeleteSetting";
constexpr const char* kExportCameraDescription = "DMR_ExportCameraDescription";
constexpr const char* kImportCameraDescription = "DMR_ImportCameraDescription";
constexpr const char* kCopyCameraDescription = "DMR_CopyCameraDescription";
constexpr const char* kLoadRTCtrProgram = "DMR_LoadRTCtrProgram";
constexpr const char* kSaveRTCtrProgram = "DMR_SaveRTCtrProgram";
constexpr const char* kUpdateDigitalInputs = "DMR_UpdateDigitalInputs";

constexpr const char* kSettingPath = "ImagingSubsystem/Setting";
constexpr const char* kRequestCtrlPath = "ImagingSubsystem/ImageRequestCtrl";
constexpr const char* kBaseName = "Base";
constexpr const char* kHierarchySuffix = "_SettingHierarchy";
// Lists found below the driver handle.
constexpr int kDriversSearchDepth = 1;
constexpr int kFullAccess = 1;

// body(const ActiveDeviceData&) on the open device of hDrv, inside dmrFrame: -2100 with the last error untouched
// when no device is open under hDrv. A missing method (ENotAMethod) gives -2126 and a missing component
// (EComponentNotFound) -2127, each with the exception's message as last error; other exceptions go on to dmrFrame.
template <typename TBody> int onOpenDevice(int32_t hDrv, TBody&& body)
{
    return zv::runOnOpenDevice(hDrv, [&](zv::ActiveDeviceData& device) -> int {
        return zv::mapDeviceMethodErrors([&]() -> int { return body(device); });
    });
}

// Whether the list behind hEntry holds an entry named name.
bool hasListEntry(HOBJ hEntry, const char* name)
{
    return zv::hasEntry(zv::listHandleOf(hEntry), name);
}

int listNotFound(const char* name, int32_t hDrv)
{
    return zv::setDeviceManagerLastError(
        DMR_FEATURE_NOT_AVAILABLE,
        zv::sprintf("'%s' list not found for driver handle 0x%08x", name, static_cast<uint32_t>(hDrv)));
}

// The path of list type below hDrv, empty after a failure whose code goes to *pResult.
std::string listPath(HOBJ hDrv, int32_t type, int32_t listIndex, int* pResult)
{
    switch (type) {
    case dltSetting:
        return kSettingPath;
    case dltRequest:
        return "ImagingSubsystem/Requests";
    case dltRequestCtrl:
        return kRequestCtrlPath;
    case dltInfo:
        return "Info";
    case dltStatistics:
        return "Statistics";
    case dltSystemSettings:
        return "System";
    case dltIOSubSystem:
        return "IOSubSystem";
    case dltRTCtr:
        return "IOSubSystem/HardwareRealTimeController/HRTCtrl_" + std::to_string(listIndex);
    case dltCameraDescriptions:
        if (!hasListEntry(hDrv, "CameraDescriptions"))
            *pResult = listNotFound("CameraDescriptions", static_cast<int32_t>(hDrv));
        return *pResult == 0 ? "CameraDescriptions" : "";
    case dltDeviceSpecificData:
        return "DeviceSpecificData";
    case dltImageMemoryManager:
        if (!hasListEntry(hDrv, "ImagingSubsystem"))
            *pResult = listNotFound("ImagingSubsystem", static_cast<int32_t>(hDrv));
        else if (!hasListEntry(zv::listByPath(hDrv, "ImagingSubsystem"), "ImageMemoryManager"))
            *pResult = listNotFound("ImageMemoryManager", static_cast<int32_t>(hDrv));
        return *pResult == 0 ? "ImagingSubsystem/ImageMemoryManager" : "";
    default:
        *pResult = zv::setDeviceManagerLastError(DMR_INVALID_PARAMETER,
                                                 zv::sprintf("Invalid list type (0x%08x) for driver handle 0x%08x",
                                                             static_cast<uint32_t>(type), static_cast<uint32_t>(hDrv)));
        return "";
    }
}

int findDriverList(const char* pName, int32_t* phList)
{
    zv::requireNotNull(pName, "pName");
    zv::DeviceManager& manager = zv::deviceManager();
    zv::CAccessLockScope lock(manager.m_lock, false);
    if (!manager.isInitialised())
        return DMR_NOT_INITIALIZED;
    *phList = static_cast<int32_t>(zv::findBelow(manager.m_hDrivers, pName, kDriversSearchDepth));
    return 0;
}

int createList(const char* exportName, zv::TDriverMethod method, int32_t hDrv, const char* pName,
               const char* pParentName, int32_t* phList)
{
    return zv::dmrFrame(exportName, [&]() -> int {
        zv::requireNotNull(pName, "pName");
        zv::requireNotNull(pParentName, "pParentName");
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            const zv::DeviceDriverFunctionInterface& dfi = device.functionInterface();
            HOBJ hList = INVALID_ID;
            const int result = dfi.invokeCreateListMethod(dfi.method(method), pName, pParentName, &hList);
            if (phList != nullptr)
                *phList = static_cast<int32_t>(hList);
            return result;
        });
    });
}

// The stored name of a setting: a native name without path separator is a device text and names the setting in the
// data directory's settings folder, where the driver's automatic load looks, whatever the working directory; other
// names are used as given.
std::string storedSettingName(const char* pName, int32_t storageFlags)
{
    const std::string name(pName);
    if ((storageFlags & sfNative) == 0 || (storageFlags & sfRAM) != 0 || name.empty() ||
        name.find_first_of("/\\") != std::string::npos)
        return name;
    return zv::deviceSettingName(name);
}

int transferSetting(const char* exportName, zv::TDriverMethod method, int32_t hDrv, const char* pName,
                    int32_t storageFlags, int32_t scope)
{
    return zv::dmrFrame(exportName, [&]() -> int {
        zv::requireNotNull(pName, "pName");
        const std::string name = storedSettingName(pName, storageFlags);
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            const zv::DeviceDriverFunctionInterface& dfi = device.functionInterface();
            return dfi.invokeMethodSII(dfi.method(method), name.c_str(), storageFlags, scope);
        });
    });
}

// Runs the method name, which takes no argument, of a camera description.
int callCameraDescription(const char* exportName, int32_t hDrv, int32_t hCameraDescription, const char* name)
{
    return zv::dmrFrame(exportName, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            return device.functionInterface().invokeCameraDescriptionMethod(static_cast<HOBJ>(hCameraDescription), name,
                                                                            nullptr);
        });
    });
}

int callRTCtrProgram(const char* exportName, int32_t hDrv, int32_t hRTCtrProgram, const char* name)
{
    return zv::dmrFrame(exportName, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            return device.functionInterface().invokeRTCProgramMethod(static_cast<HOBJ>(hRTCtrProgram), name);
        });
    });
}

// Request states of a request's "State" while the driver works on it.
constexpr int32_t kRequestWaiting = 1;
constexpr int32_t kRequestCapturing = 2;

// The entry named name of the list behind hEntry, INVALID_ID when there is none.
HOBJ entryOf(HOBJ hEntry, const char* name)
{
    const HOBJ hFirst = zv::firstChild(hEntry);
    return zv::hasEntry(hFirst, name) ? zv::entryByName(hFirst, name) : INVALID_ID;
}

struct SettingEntry
{
    std::string name;
    HOBJ hEntry;
};

// The setting name and every setting derived from it, directly or further down (by their "BasedOn"): what the
// deletion of name takes with it.
std::vector<SettingEntry> settingWithDerived(HOBJ hDrv, const std::string& name)
{
    std::vector<SettingEntry> all;
    std::map<std::string, std::string> basedOn;
    const HOBJ hSettings = zv::listByPath(hDrv, kSettingPath);
    for (HOBJ hSetting = zv::firstChild(hSettings); zv::componentExists(hSetting);
         hSetting = zv::nextSibling(hSetting)) {
        const std::string settingName = zv::componentName(hSetting);
        const HOBJ hBasedOn = entryOf(hSetting, "BasedOn");
        basedOn[settingName] = hBasedOn != INVALID_ID ? zv::readString(hBasedOn) : std::string();
        all.push_back({settingName, hSetting});
    }
    std::vector<SettingEntry> doomed;
    for (const SettingEntry& setting : all) {
        // The chain of bases ends at a name without setting ("Default") or after one pass over every setting.
        std::string current = setting.name;
        for (size_t step = 0; step <= all.size() && current != name; ++step) {
            const auto it = basedOn.find(current);
            if (it == basedOn.end())
                break;
            current = it->second;
        }
        if (current == name)
            doomed.push_back(setting);
    }
    return doomed;
}

// The number of a request that is queued or being captured with one of the settings (its "Info/SettingUsed"), and
// that setting's name; -1 when there is none.
int requestUsingSettings(HOBJ hDrv, const std::vector<SettingEntry>& settings, std::string& usedName)
{
    const HOBJ hRequests = zv::listByPath(hDrv, "ImagingSubsystem/Requests");
    int requestNr = 0;
    for (HOBJ hRequest = zv::firstChild(hRequests); zv::componentExists(hRequest);
         hRequest = zv::nextSibling(hRequest), ++requestNr) {
        const HOBJ hState = entryOf(hRequest, "State");
        const int32_t state = hState != INVALID_ID ? zv::readInt(hState) : 0;
        if (state != kRequestWaiting && state != kRequestCapturing)
            continue;
        const HOBJ hInfo = entryOf(hRequest, "Info");
        const HOBJ hUsed = hInfo != INVALID_ID ? entryOf(hInfo, "SettingUsed") : INVALID_ID;
        if (hUsed == INVALID_ID)
            continue;
        const int32_t used = zv::readInt(hUsed);
        for (const SettingEntry& setting : settings) {
            if (used == static_cast<int32_t>(setting.hEntry)) {
                usedName = setting.name;
                return requestNr;
            }
        }
    }
    return -1;
}

// After the deletion of settings: each name that is gone leaves the "Setting" selector of every request control and
// "SettingUsed" of the requests, and a control that selected it selects "Base".
void forgetDeletedSettings(HOBJ hDrv, const std::vector<SettingEntry>& settings)
{
    const auto hBase = static_cast<int32_t>(zv::listByPath(hDrv, std::string(kSettingPath) + "/" + kBaseName));
    const HOBJ hControls = zv::listByPath(hDrv, kRequestCtrlPath);
    const HOBJ hRequests = zv::listByPath(hDrv, "ImagingSubsystem/Requests");
    for (const SettingEntry& setting : settings) {
        if (zv::componentExists(setting.hEntry))
            continue;
        for (HOBJ hControl = zv::firstChild(hControls); zv::componentExists(hControl);
             hControl = zv::nextSibling(hControl)) {
            const HOBJ hSelector = entryOf(hControl, "Setting");
            if (hSelector == INVALID_ID)
                continue;
            if (zv::readInt(hSelector) == static_cast<int32_t>(setting.hEntry))
                zv::writeInt(hSelector, hBase);
            // The controls share the dictionary of the list they were all derived from, which alone may change it;
            // the second and later controls find the name gone already.
            const HOBJ hShared = entryOf(zv::originOf(hControl), "Setting");
            if (hShared != INVALID_ID)
                zvPropRemoveTranslationEntry(hShared, setting.name.c_str(), kFullAccess);
        }
        for (HOBJ hRequest = zv::firstChild(hRequests); zv::componentExists(hRequest);
             hRequest = zv::nextSibling(hRequest)) {
            const HOBJ hInfo = entryOf(hRequest, "Info");
            const HOBJ hUsed = hInfo != INVALID_ID ? entryOf(zv::originOf(hInfo), "SettingUsed") : INVALID_ID;
            if (hUsed != INVALID_ID)
                zvPropRemoveTranslationEntry(hUsed, setting.name.c_str(), kFullAccess);
        }
    }
}

// A non-zero code of a stored-setting call is stored again with the property tree's own text.
int restatePropertyTreeError(int code)
{
    if (code == 0)
        return 0;
    int32_t ignored = 0;
    return zv::setDeviceManagerLastError(code, zv::getPropertyTreeLastErrorText(&ignored));
}

} // namespace

extern "C" QUANDOR_API int DMR_CreateSetting(int32_t hDrv, const char* pName, const char* pParentName, int32_t* phList)
{
    return createList(kCreateSetting, zv::dmCreateSetting, hDrv, pName, pParentName, phList);
}

extern "C" QUANDOR_API int DMR_CreateRequestControl(int32_t hDrv, const char* pName, const char* pParentName,
                                                    int32_t* phList)
{
    return createList(kCreateRequestControl, zv::dmCreateRequestControl, hDrv, pName, pParentName, phList);
}

extern "C" QUANDOR_API int DMR_DeleteList(int32_t hDrv, const char* pName, int32_t type)
{
    return zv::dmrFrame(kDeleteList, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData&) -> int {
            if (type != dltSetting && type != dltRequestCtrl)
                return DMR_INVALID_PARAMETER;
            // A path would reach past the guard: "Base/Camera" is a list the driver holds handles to.
            if (pName == nullptr || std::string(pName) == kBaseName ||
                std::string(pName).find('/') != std::string::npos)
                return DMR_INVALID_PARAMETER;
            const std::string path = std::string(type == dltSetting ? kSettingPath : kRequestCtrlPath) + "/" + pName;
            const HOBJ hEntry = zv::listByPath(static_cast<HOBJ>(hDrv), path);
            std::vector<SettingEntry> doomed;
            if (type == dltSetting) {
                // The stages of such a request would fail on it.
                doomed = settingWithDerived(static_cast<HOBJ>(hDrv), pName);
                std::string usedName;
                const int requestNr = requestUsingSettings(static_cast<HOBJ>(hDrv), doomed, usedName);
                if (requestNr >= 0)
                    return zv::setDeviceManagerLastError(
                        DMR_BUSY, zv::sprintf("Setting '%s' is in use by request %d, which is queued or being "
                                              "captured",
                                              usedName.c_str(), requestNr));
            }
            const HOBJ hList = zv::listHandleOf(hEntry);
            const int result = zvPropListDelete(hList, 0);
            if (result != 0)
                zv::throwPropertyTreeError(hList, result);
            forgetDeletedSettings(static_cast<HOBJ>(hDrv), doomed);
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_FindList(int32_t hDrv, const char* pName, int32_t type, int32_t listIndex,
                                        int32_t* phList)
{
    return zv::dmrFrame(kFindList, [&]() -> int {
        if (phList == nullptr)
            throw zv::EInvalidInputParameter("'pHList' is invalid(NULL)");
        if (type == dltDeviceDriver)
            return findDriverList(pName, phList);
        if (zv::deviceManager().findOpenDevice(hDrv) == nullptr)
            return zv::setDeviceManagerLastError(
                DMR_DEV_NOT_FOUND, zv::sprintf("Driver handle('hDrv') 0x%08x does not refer to a valid device",
                                               static_cast<uint32_t>(hDrv)));
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData&) -> int {
            int result = 0;
            std::string path = listPath(static_cast<HOBJ>(hDrv), type, listIndex, &result);
            if (result != 0)
                return result;
            if (pName != nullptr)
                path += std::string("/") + pName;
            *phList = static_cast<int32_t>(zv::listByPath(static_cast<HOBJ>(hDrv), path));
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    return transferSetting(kLoadSetting, zv::dmLoadSettings, hDrv, pName, storageFlags, scope);
}

extern "C" QUANDOR_API int DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    return transferSetting(kSaveSetting, zv::dmSaveSettings, hDrv, pName, storageFlags, scope);
}

extern "C" QUANDOR_API int DMR_LoadSettingFromDefault(int32_t hDrv, int32_t /*scope*/)
{
    return zv::dmrFrame(kLoadSettingFromDefault, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            const zv::DeviceDriverFunctionInterface& dfi = device.functionInterface();
            return dfi.invokeMethod(dfi.method(zv::dmLoadSettingsFromDefault));
        });
    });
}

extern "C" QUANDOR_API int DMR_SaveSettingToDefault(int32_t hDrv, int32_t scope)
{
    return zv::dmrFrame(kSaveSettingToDefault, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            if (scope != sUser)
                return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID,
                                                     "Only 'sUser' is supported for the 'scope' parameter");
            const zv::DeviceDriverFunctionInterface& dfi = device.functionInterface();
            return dfi.invokeMethod(dfi.method(zv::dmSaveSettingsToDefault));
        });
    });
}

extern "C" QUANDOR_API int DMR_IsSettingAvailable(const char* pName, int32_t storageFlags, int32_t scope)
{
    return zv::dmrFrame(kIsSettingAvailable, [&]() -> int {
        const std::string name = pName != nullptr ? storedSettingName(pName, storageFlags) : std::string();
        return restatePropertyTreeError(zvDoesSettingExist(pName != nullptr ? name.c_str() : nullptr,
                                                           static_cast<unsigned>(storageFlags), scope, 0));
    });
}

extern "C" QUANDOR_API int DMR_DeleteSetting(const char* pName, int32_t storageFlags, int32_t scope)
{
    return zv::dmrFrame(kDeleteSetting, [&]() -> int {
        if (pName == nullptr)
            return restatePropertyTreeError(zvDeleteSetting(pName, static_cast<unsigned>(storageFlags), scope, 0));
        // A native setting lives in the file store, under its stored name.
        const bool isNative = (storageFlags & sfNative) != 0 && (storageFlags & sfRAM) == 0;
        const std::string name = storedSettingName(pName, storageFlags);
        const auto flags = static_cast<unsigned>(isNative ? sfFile : storageFlags);
        // The companion usually does not exist; its failure must not replace the caller's last error.
        int32_t previousCode = 0;
        const std::string previousText = zv::getPropertyTreeLastErrorText(&previousCode);
        const std::string companion = name + kHierarchySuffix;
        if (zvDeleteSetting(companion.c_str(), flags, scope, 0) != 0)
            kelvaneSetLastError(previousCode, previousText.c_str());
        return restatePropertyTreeError(zvDeleteSetting(name.c_str(), flags, scope, 0));
    });
}

extern "C" QUANDOR_API int DMR_ExportCameraDescription(int32_t hDrv, int32_t hCameraDescription)
{
    return callCameraDescription(kExportCameraDescription, hDrv, hCameraDescription, "Export@i");
}

extern "C" QUANDOR_API int DMR_ImportCameraDescription(int32_t hDrv, int32_t hCameraDescription)
{
    return callCameraDescription(kImportCameraDescription, hDrv, hCameraDescription, "Import@i");
}

extern "C" QUANDOR_API int DMR_CopyCameraDescription(int32_t hDrv, int32_t hCameraDescription, const char* pNewName)
{
    return zv::dmrFrame(kCopyCameraDescription, [&]() -> int {
        zv::requireNotNull(pNewName, "pNewName");
        const std::string newName = pNewName;
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            return device.functionInterface().invokeCameraDescriptionMethod(static_cast<HOBJ>(hCameraDescription),
                                                                            "Copy@is", &newName);
        });
    });
}

extern "C" QUANDOR_API int DMR_LoadRTCtrProgram(int32_t hDrv, int32_t hRTCtrProgram)
{
    return callRTCtrProgram(kLoadRTCtrProgram, hDrv, hRTCtrProgram, "Load@i");
}

extern "C" QUANDOR_API int DMR_SaveRTCtrProgram(int32_t hDrv, int32_t hRTCtrProgram)
{
    return callRTCtrProgram(kSaveRTCtrProgram, hDrv, hRTCtrProgram, "Save@i");
}

extern "C" QUANDOR_API int DMR_UpdateDigitalInputs(int32_t hDrv)
{
    return zv::dmrFrame(kUpdateDigitalInputs, [&]() -> int {
        return onOpenDevice(hDrv, [&](const zv::ActiveDeviceData& device) -> int {
            device.functionInterface().updateDigitalInputs();
            return 0;
        });
    });
}
