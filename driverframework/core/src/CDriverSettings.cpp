#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/settingNames.h"
#include "base/textHelpers.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "kelvane/kelvaneSettings.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr int kScopeUser = 1;
constexpr int kScopeSystem = 0;
// Added to the caller's flags by every load.
constexpr uint32_t kLoadFlag = 0x8000;
// Doc files: sfNoValues | sfDocStrings.
constexpr uint32_t kDocFileFlags = 0xC0;
constexpr int kCantAccessData = -2025;
constexpr const char* kDefaultBase = "Default";
constexpr const char* kSystemSuffix = "_SYS";
constexpr const char* kNoSettingLoaded = "none";
// Entries of "Info" and of "ImageProcessingControl".
constexpr uint32_t kInfoLoadedSettings = 4;
constexpr uint32_t kImageProcessingOptimization = 0;
constexpr uint32_t kImageProcessingMaximumThreadCount = 1;
constexpr uint32_t kImageProcessingMode = 2;
// Call records of "SaveSettings@isii" and "LoadSettings@isii": name, storage flags, scope.
constexpr size_t kSettingsCallRecordCount = 3;

// Flags of an existence query or a deletion derived from the caller's flags.
uint32_t existenceFlags(uint32_t storageFlags)
{
    if ((storageFlags & sfNative) != 0)
        return sfNative | (storageFlags & sfNativeOption);
    return (storageFlags & sfRAM) != 0 ? sfRAM : sfFile;
}

struct SettingsCall
{
    std::string name;
    uint32_t storageFlags = 0;
    int scope = 0;
};

// The entry at index of the list behind a list component.
HOBJ entryAt(HOBJ hListComponent, uint32_t index)
{
    return entryOf(firstEntryOf(hListComponent), index);
}

} // namespace

// ---- Method entry points ----

namespace {

// Checks the call records of a settings method: 0 with call filled, else the code with its text.
int readSettingsCall(const ParamRecord* pRecords, size_t count, SettingsCall& call, std::string& text)
{
    if (pRecords == nullptr || count == 0) {
        text = "No parameters specified";
        return kDevInputParamInvalid;
    }
    if (count != kSettingsCallRecordCount) {
        text = sprintf("Invalid parameter count(got: %d, need: %d)", static_cast<int>(count),
                       static_cast<int>(kSettingsCallRecordCount));
        return kDevWrongInputParamCount;
    }
    // A setting stored without a name could not be loaded again.
    if (pRecords[0].type != prtString || pRecords[0].value.pcRep == nullptr || *pRecords[0].value.pcRep == '\0') {
        text = "Invalid setting name";
        return kDevInputParamInvalid;
    }
    call.name = pRecords[0].value.pcRep;
    call.storageFlags = static_cast<uint32_t>(pRecords[1].value.intRep);
    call.scope = pRecords[2].value.intRep;
    return 0;
}

// A doc-file method: the driver of the user record runs with the file name of the first caller record.
int runDocFileMethod(int (CDriver::*method)(const std::string&), ParamRecord* pUserRecords, size_t userRecordCount,
                     const ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pDriver)
        return kDevHandleInvalid;
    if (pCallerRecords == nullptr || callerRecordCount == 0 || pCallerRecords[0].type != prtString ||
        pCallerRecords[0].value.pcRep == nullptr)
        return kDevInputParamInvalid;
    return (pDriver->*method)(pCallerRecords[0].value.pcRep);
}

} // namespace

int CDriver::DriverSaveSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pDriver)
        return kDevHandleInvalid;
    SettingsCall call;
    std::string text;
    const int code = readSettingsCall(pCallerRecords, callerRecordCount, call, text);
    if (code != 0) {
        pDriver->ReportError("DriverSaveSettings", __LINE__, code, text);
        return code;
    }
    return pDriver->SaveSettings(call.name, call.storageFlags, call.scope);
}

int CDriver::DriverLoadSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    auto* pDriver = static_cast<CDriver*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pDriver)
        return kDevHandleInvalid;
    SettingsCall call;
    std::string text;
    const int code = readSettingsCall(pCallerRecords, callerRecordCount, call, text);
    if (code != 0) {
        pDriver->ReportError("DriverLoadSettings", __LINE__, code, text);
        return code;
    }
    return pDriver->LoadSettings(call.name, call.storageFlags, call.scope, true);
}

int CDriver::DriverLoadDocFile(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                               ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return runDocFileMethod(&CDriver::LoadDocFile, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount);
}

int CDriver::DriverSaveDocFile(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                               ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return runDocFileMethod(&CDriver::SaveDocFile, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount);
}

int CDriver::DriverLoadSettingsFromDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                           size_t)
{
    return ObjectHandlerCall<CDriver>(&CDriver::LoadSettingsFromDefault, 0, pUserRecords, userRecordCount);
}

int CDriver::DriverSaveSettingsToDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                         size_t)
{
    return ObjectHandlerCall<CDriver>(&CDriver::SaveSettingsToDefault, 0, pUserRecords, userRecordCount);
}

int CDriver::DriverSaveSystemToDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                       size_t)
{
    return ObjectHandlerCall<CDriver>(&CDriver::SaveSystemToDefault, 0, pUserRecords, userRecordCount);
}

int CDriver::DriverUpdateSystemSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                        size_t)
{
    return ObjectHandlerCall<CDriver>(&CDriver::UpdateSystemSettings, 0, pUserRecords, userRecordCount);
}

// ---- Settings ----

std::string CDriver::DeviceText(uint32_t index) const
{
    return CComponentAccessor(DeviceEntry(index)).readString();
}

int CDriver::LoadSettingsFromDefault()
{
    return LoadSettings(deviceSettingName(DeviceText(DeviceBase::eiFamily)), sfNative, kScopeUser, true);
}

int CDriver::SaveSettingsToDefault()
{
    const std::string serialSetting = deviceSettingName(DeviceText(DeviceBase::eiSerial));
    // May fail without effect on the result: the device may have no setting of its own. The native store keeps its
    // settings as files, which only a deletion from the file store reaches.
    zvDeleteSetting(serialSetting.c_str(), sfFile, kScopeUser, kCallerFlag);
    SettingHierarchy(*m_pLogWriter).remove(serialSetting, sfNative, kScopeUser);
    return SaveSettings(deviceSettingName(DeviceText(DeviceBase::eiFamily)), sfNative, kScopeUser);
}

int CDriver::SaveSystemToDefault()
{
    return SaveSystem(DeviceText(DeviceBase::eiFamily));
}

SettingHierarchyMap CDriver::CollectSettingHierarchy() const
{
    SettingHierarchyMap hierarchy;
    // The walk ends at INVALID_ID, at the list's own handle (index 0xFFFF) or at an empty slot.
    for (HOBJ hEntry = firstEntryOf(m_hSettings);
         hEntry != INVALID_ID && (hEntry & kIndexMask) != kIndexMask && existsAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        const std::string name = CComponentAccessor(hEntry).getStringParam(pidName);
        hierarchy[name] = CComponentAccessor(entryAt(hEntry, 0)).readString();
    }
    return hierarchy;
}

void CDriver::DeleteDerivedSettings()
{
    std::vector<std::pair<HOBJ, std::string>> doomed;
    for (HOBJ hEntry = firstEntryOf(m_hSettings);
         hEntry != INVALID_ID && (hEntry & kIndexMask) != kIndexMask && existsAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        if (CComponentAccessor(entryAt(hEntry, 0)).readString() != kDefaultBase)
            doomed.emplace_back(hEntry, CComponentAccessor(hEntry).getStringParam(pidName));
    }
    for (const auto& [hEntry, name] : doomed) {
        // The selectors would otherwise keep the name, and creating the setting again would clash with it.
        zvPropRemoveTranslationEntry(m_hRequestCtrlSetting, name.c_str(), kCallerFlag);
        if (hasComponentAt(m_hSettingUsed))
            zvPropRemoveTranslationEntry(m_hSettingUsed, name.c_str(), kCallerFlag);
        // A setting goes together with the settings derived from it, which are then gone by their turn.
        if (!existsAt(hEntry))
            continue;
        check(hEntry, zvPropListDelete(getHandleParam(hEntry, pidListHandle), kCallerFlag));
    }
}

std::map<HOBJ, std::string> CDriver::CollectControlSettings() const
{
    std::map<HOBJ, std::string> selected;
    for (HOBJ hControl = firstEntryOf(m_hRequestControls);
         hControl != INVALID_ID && (hControl & kIndexMask) != kIndexMask && existsAt(hControl);
         hControl = getHandleParam(hControl, pidNextSibling)) {
        const auto hSetting = static_cast<HOBJ>(readInt32(entryAt(hControl, kRequestCtrlSetting)));
        if (existsAt(hSetting))
            selected[hControl] = CComponentAccessor(hSetting).getStringParam(pidName);
    }
    return selected;
}

void CDriver::RebindControlSettings(const std::map<HOBJ, std::string>& selected)
{
    std::map<std::string, HOBJ> settings;
    std::set<HOBJ> handles;
    for (HOBJ hEntry = firstEntryOf(m_hSettings);
         hEntry != INVALID_ID && (hEntry & kIndexMask) != kIndexMask && existsAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        settings[CComponentAccessor(hEntry).getStringParam(pidName)] = hEntry;
        handles.insert(hEntry);
    }
    for (const auto& [hControl, name] : selected) {
        const auto setting = settings.find(name);
        if (!existsAt(hControl) || setting == settings.end())
            continue;
        const HOBJ hSelector = entryAt(hControl, kRequestCtrlSetting);
        // A selection of a setting that exists stays, also one that the load has just made.
        if (handles.count(static_cast<HOBJ>(readInt32(hSelector))) == 0)
            writeInt32(hSelector, static_cast<int32_t>(setting->second));
    }
}

void CDriver::CreateDerivedSettings(const SettingHierarchyMap& hierarchy, const std::string& parentName)
{
    SettingHierarchyMap existing = CollectSettingHierarchy();
    walkSettingHierarchy(
        hierarchy, parentName,
        [&](const std::string& name, const std::string& base) {
            if (name == kRootSetting || existing.count(name) != 0)
                return;
            CreateSetting(name, base);
            existing[name] = base;
        },
        [](const std::string&) {});
}

int CDriver::SaveSettings(const std::string& name, uint32_t storageFlags, int scope)
{
    try {
        // Setting and hierarchy are one store: another process's save must not come between them.
        const CGlobalSettingLockScope lock("SaveSettings");
        // Without a chain (a driver still being built) the device end's default: the plain export.
        int result = 0;
        if (m_pDeviceFuncObj)
            result = m_pDeviceFuncObj->SaveSettings(m_hDriverData, name, storageFlags, scope);
        else
            CComponentAccessor(m_hDriverData).exportToFile(name, storageFlags, scope);
        SettingHierarchyMap hierarchy;
        if (getParam(m_hSettings, pidEntryCount).value.uintRep > 1)
            hierarchy = CollectSettingHierarchy();
        SettingHierarchy(*m_pLogWriter).store(name, hierarchy, storageFlags, scope);
        return result;
    } catch (const Ezv& error) {
        ReportError("SaveSettings", __LINE__, error.getErrorCode(),
                    sprintf("Failed to save settings to '%s'. Storage flags: 0x%08x, scope: 0x%08x. Message: %s(%d)",
                            name.c_str(), storageFlags, static_cast<unsigned>(scope), error.getErrorString().c_str(),
                            error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::LoadSettings(const std::string& name, uint32_t storageFlags, int scope, bool updateFuncObjs)
{
    const int exists = zvDoesSettingExist(name.c_str(), existenceFlags(storageFlags), scope, kCallerFlag);
    if (exists != 0)
        return exists;
    // Through the device end; without a chain its default, the plain update.
    const auto load = [&](HOBJ hList) {
        int result = 0;
        if (m_pDeviceFuncObj)
            result = m_pDeviceFuncObj->LoadSettings(hList, name, storageFlags | kLoadFlag, scope);
        else
            CComponentAccessor(hList).updateFromFile(name, storageFlags | kLoadFlag, scope);
        if (updateFuncObjs) {
            UpdateFuncObjs();
        }
        return result;
    };
    const auto failureText = [&](const Ezv& error) {
        return sprintf("Failed to load settings from '%s'. Storage flags: 0x%08x, scope: 0x%08x. Message: %s(%d)",
                       name.c_str(), storageFlags, static_cast<unsigned>(scope), error.getErrorString().c_str(),
                       error.getErrorCode());
    };
    try {
        SettingHierarchyMap hierarchy;
        SettingHierarchy(*m_pLogWriter).query(name, hierarchy, storageFlags, scope);
        if (hierarchy.size() < 2)
            return load(m_hDriverData);
        // The re-created settings have new handles: a control that selected one selects it again by name.
        const std::map<HOBJ, std::string> selected = CollectControlSettings();
        if (getParam(m_hSettings, pidEntryCount).value.uintRep >= 2)
            DeleteDerivedSettings();
        CreateDerivedSettings(hierarchy, kRootSetting);
        RebindControlSettings(selected);
        const int result = load(m_hDriverData);
        RebindControlSettings(selected);
        return result;
    } catch (const Ezv& error) {
        if (error.getErrorCode() != kCantAccessData) {
            kelvaneSetLastError(error.getErrorCode(), failureText(error).c_str());
            return error.getErrorCode();
        }
    }
    // A setting stored in the old layout: the acquisition settings alone.
    try {
        const int again = zvDoesSettingExist(name.c_str(), existenceFlags(storageFlags), scope, kCallerFlag);
        return again != 0 ? again : load(m_hSettings);
    } catch (const Ezv& error) {
        if (error.getErrorCode() == kCantAccessData)
            kelvaneSetLastError(error.getErrorCode(), failureText(error).c_str());
        else
            ReportError("LoadSettings", __LINE__, error.getErrorCode(), failureText(error));
        return error.getErrorCode();
    }
}

int CDriver::LoadDocFile(const std::string& fileName)
{
    try {
        CComponentAccessor(m_hHidden).updateFromFile(fileName, kDocFileFlags, kScopeSystem);
        return 0;
    } catch (const Ezv& error) {
        const std::string text = sprintf("Failed to load doc file to '%s'(%s/%d)", fileName.c_str(),
                                         error.getErrorString().c_str(), error.getErrorCode());
        if (error.getErrorCode() == kCantAccessData)
            kelvaneSetLastError(error.getErrorCode(), text.c_str());
        else
            ReportError("LoadDocFile", __LINE__, error.getErrorCode(), text);
        return error.getErrorCode();
    }
}

int CDriver::SaveDocFile(const std::string& fileName)
{
    try {
        CComponentAccessor(m_hHidden).exportToFile(fileName, kDocFileFlags, kScopeSystem);
        return 0;
    } catch (const Ezv& error) {
        ReportError("SaveDocFile", __LINE__, error.getErrorCode(),
                    sprintf("Failed to store doc file to '%s'(%s/%d)", fileName.c_str(), error.getErrorString().c_str(),
                            error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::SaveSystem(const std::string& familyName)
{
    const std::string name = deviceSettingName(familyName + kSystemSuffix);
    try {
        CComponentAccessor(m_hSystem).exportToFile(name, sfNative, kScopeUser);
        return 0;
    } catch (const Ezv& error) {
        ReportError("SaveSystem", __LINE__, error.getErrorCode(),
                    sprintf("Failed to save system settings to '%s'(%s/%d)", name.c_str(),
                            error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::LoadSystem(const std::string& familyName)
{
    try {
        const std::string name = deviceSettingName(familyName + kSystemSuffix);
        const int exists = zvDoesSettingExist(name.c_str(), sfNative, kScopeUser, kCallerFlag);
        if (exists != 0)
            return exists;
        CComponentAccessor(m_hSystem).updateFromFile(name, sfNative, kScopeUser);
        return 0;
    } catch (const Ezv& error) {
        if (error.getErrorCode() != kCantAccessData)
            ReportError("LoadSystem", __LINE__, error.getErrorCode(),
                        sprintf("Failed to load system settings from '%s'(%s/%d)", familyName.c_str(),
                                error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

int CDriver::UpdateSystemSettings()
{
    try {
        UpdateRequestArray();
        m_workerThread.setPriority(static_cast<uint32_t>(readInt32(entryAt(m_hSystem, kSystemWorkerPriority))));
        const HOBJ hControl = entryAt(m_hSystem, kSystemImageProcessingControl);
        m_imageProcessingOptimization = readInt32(entryAt(hControl, kImageProcessingOptimization));
        m_imageProcessingMaximumThreadCount = readInt32(entryAt(hControl, kImageProcessingMaximumThreadCount));
        if (m_device.IsUserControlledImageProcessingEnabled())
            m_imageProcessingMode = readInt32(entryAt(hControl, kImageProcessingMode));
        OnSystemSettingsUpdated();
        return 0;
    } catch (const Ezv& error) {
        ReportError(
            "UpdateSystemSettings", __LINE__, error.getErrorCode(),
            sprintf("Failed to update system settings(%s/%d)", error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

bool CDriver::AutoLoadSettingsStage(const std::string& name, const std::string& label)
{
    const std::string setting = deviceSettingName(name);
    if (LoadSettings(setting, sfNative, kScopeUser, false) == 0) {
        m_pLogWriter->writeLoggerStatus("%s: %s specific setting with user scope restored(%s).\n",
                                        "AutoLoadSettingsStage", label.c_str(), name.c_str());
        return true;
    }
    if (LoadSettings(setting, sfNative, kScopeSystem, false) == 0) {
        m_pLogWriter->writeLoggerStatus("%s: %s specific setting with system wide scope restored(%s).\n",
                                        "AutoLoadSettingsStage", label.c_str(), name.c_str());
        return true;
    }
    return false;
}

void CDriver::AutoLoadSettings()
{
    std::string loaded = kNoSettingLoaded;
    if (readInt32(DeviceEntry(DeviceBase::eiLoadSettings)) != 0) {
        m_pLogWriter->writeLoggerStatus("%s: No settings restored. Using Driver default.\n", "AutoLoadSettings");
    } else if (AutoLoadSettingsStage(DeviceText(DeviceBase::eiSerial), "Device")) {
        loaded = DeviceText(DeviceBase::eiSerial);
    } else if (AutoLoadSettingsStage(DeviceText(DeviceBase::eiProduct), "Product")) {
        loaded = DeviceText(DeviceBase::eiProduct);
    } else if (AutoLoadSettingsStage(DeviceText(DeviceBase::eiFamily), "Product family")) {
        loaded = DeviceText(DeviceBase::eiFamily);
    } else if (AutoLoadSettingsStage(kDefaultBase, kDefaultBase)) {
        loaded = kDefaultBase;
    } else {
        m_pLogWriter->writeLoggerStatus("%s: No settings found. Using Driver default.\n", "AutoLoadSettings");
    }
    writeString(entryAt(m_hInfo, kInfoLoadedSettings), loaded);
}

// ---- Device-specific data ----

HOBJ CDriver::FilterParameterEntry(uint16_t index) const
{
    const HOBJ hEntry = entryAt(m_hDeviceSpecificData, index);
    if (!existsAt(hEntry))
        throw EComponentNotFound(sprintf("Entry %u of 'DeviceSpecificData' does not exist", index));
    return hEntry;
}

int CDriver::WriteFilterParameterData(uint16_t index, const void* pData, uint32_t size)
{
    const HOBJ hEntry = FilterParameterEntry(index);
    ZvValSlot slot{};
    slot.textVal = static_cast<const char*>(pData);
    const ZvValBufferView view{kTypeString, 1, &slot};
    ParamRecord sizeRecord{};
    sizeRecord.type = prtUInt;
    sizeRecord.value.uintRep = size;
    check(hEntry, zvPropSetVal(hEntry, &view, 0, 2, &sizeRecord, 1, kCallerFlag));
    return 0;
}

int CDriver::ReadFilterParameterData(uint16_t index, void* pBuffer, uint32_t bufferSize)
{
    const HOBJ hEntry = FilterParameterEntry(index);
    check(hEntry, zvPropGetValAsBinaryData(hEntry, pBuffer, bufferSize, 0, kCallerFlag));
    return 0;
}

uint32_t CDriver::GetFilterParameterDataSize(uint16_t index)
{
    const HOBJ hEntry = FilterParameterEntry(index);
    ParamRecord valueIndex{};
    valueIndex.type = prtUInt;
    ParamRecord out{};
    check(hEntry, zvCompGetParam(hEntry, pidBinaryDataSize, &valueIndex, 1, &out, 1, kCallerFlag));
    return out.value.uintRep;
}

void CDriver::CreateDeviceSpecificDataListForLayout()
{
    SetDeviceSpecificDataListDescriptor(
        sprintf("%s data(interface layout: %s)", DeviceText(DeviceBase::eiProduct).c_str(),
                CComponentAccessor(DeviceEntry(DeviceBase::eiInterfaceLayout)).readValueAsString().c_str()));
}

void CDriver::SetDeviceSpecificDataListDescriptor(const std::string& text)
{
    setTextParam(m_hDeviceSpecificData, pidContentDescriptor, text.c_str());
    setTextParam(m_hDeviceSpecificData, pidTypeDescriptor, text.c_str());
}

} // namespace zv
