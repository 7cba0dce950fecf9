// The function object's entries of the driver's system settings: polling, the GenDC parser, the stop behaviour,
// the standby heartbeat, the idle time and the code generation list, with their change handlers.
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcodegen/headerWriter.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"

#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

// Registers a fixed table of integer settings in the driver's system template, adds a code
// generation list next to them and hooks change callbacks onto some of them.
// RegisterSystemSettings runs each table row through registerSetting and keeps the returned
// handles by index, so the callbacks can only be attached once the whole table is registered. The
// device identity is worked out first because the default output file name is built from it.
// UpdateSystemSettings goes the other way: it reads the idle time back from a system list and
// stores it under the acquisition lock.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
// Serves as the step width of the idle time setting. With its minimum of 0 the setting's grid is
// 0, 150, 300 and so on, and its default of 150 is one step.
constexpr int32_t kIdleTimeStep_ms = 150;
constexpr uint32_t kListComponentType = 0x20000;

// One integer entry of the system settings.
struct SettingEntry
{
    // Position in the system list and also the key under which RegisterSystemSettings finds the
    // handle again, so two rows must not share it.
    uint32_t index;
    const char* pName;
    const char* pFormat;
    int32_t defaultValue;
    // Adds the texts On (1) and Off (0) to the property; its type stays a 32-bit integer.
    bool isOnOff;
    // Limits where hasLimits; step only where step is not 0.
    bool hasLimits;
    // Lower limit only; the upper limit is kInt32Max for each row that has limits.
    int32_t minimum;
    int32_t step;
    TComponentVisibility visibility;
    // 0: no representation set.
    uint32_t representation;
    const char* pDocString;
};

// In the order of their registration.
const SettingEntry kSettings[] = {
    {CGenTLFunc::kSettingFeaturePollingEnable, "FeaturePollingEnable", "", 1, true, false, 0, 0, cvGuru, crBoolean,
     "When this feature is active, features that define a recommended polling interval will automatically be "
     "updated with a period defined by 'FeaturePollingInterval_ms'."},
    {CGenTLFunc::kSettingFeaturePollingInterval, "FeaturePollingInterval_ms", "%d ms", 200, false, true, 5, 0, cvGuru,
     crLogarithmic,
     "This parameter defines the polling interval(in milliseconds) the application will use to update features that "
     "define a recommended polling interval."},
    {CGenTLFunc::kSettingMethodPollingInterval, "MethodPollingInterval_ms", "%d ms", 100, false, true, 5, 0, cvGuru,
     crLogarithmic,
     "When executing a command on the device, this parameter defines the polling interval(in milliseconds) the "
     "application will use to check if the command execution has finished."},
    {CGenTLFunc::kSettingMethodPollingMaxRetryCount, "MethodPollingMaxRetryCount", "", 5, false, true, 0, 0, cvGuru, 0,
     "When executing a command on the device, this parameter multiplied by 'MethodPollingInterval_ms' defines the "
     "max. command execution time. When this time elapses and the device does not inform the application, that the "
     "command execution takes additional time to complete, the command execution is assumed to have failed."},
    {CGenTLFunc::kSettingGenDCParserEnable, "GenDCParserEnable", "", 1, true, false, 0, 0, cvGuru, crBoolean,
     "When this feature is active, GenDC containers captured by this library will automatically be analyzed and the "
     "components within the container will be reported as individual buffer parts. This consumes time and therefore "
     "can be switched off, if not needed and the container content shall be analyzed later."},
    {CGenTLFunc::kSettingWaitForPendingRequestsOnStopEnable, "WaitForPendingRequestsOnStopEnable", "", 0, true, false,
     0, 0, cvInvisible, crBoolean,
     "If activated before stopping, all queued requests will be processed before the image acquisition actually "
     "stops."},
    {CGenTLFunc::kSettingStandbyHeartbeatEnable, "StandbyHeartbeatEnable", "", 1, true, false, 0, 0, cvInvisible,
     crBoolean,
     "When this feature is active heartbeat messages will automatically exchanged with the device preventing it to "
     "go into standby mode while an application maintains an open connection to it when the device defines the "
     "'zvDeviceStandbyTimeoutEnable' and 'zvDeviceStandbyTimeout' property."},
    {CGenTLFunc::kSettingAcquisitionIdleTimeMax, "AcquisitionIdleTimeMax_ms", "%d ms", 150, false, true, 0,
     kIdleTimeStep_ms, cvGuru, 0,
     "Defines the max. time in ms until the acquisition engine will stop the streaming automatically if no more "
     "buffer are available to capture data into."},
};

const char* const kCodeGenerationDoc =
    "This list contains features that can be used to create C++ wrapper code classes from the GenICam XML file used "
    "to open this device for the interface layout used for opening.";
const char* const kOutputFileNameDoc =
    "This property must contain a valid file name when starting the code generation process. After a successful "
    "code generation this file will contain all the generated wrapper code. Please note that the default path and "
    "file name used here might need adjustment on some systems as you might not have write rights at this location.";
const char* const kGenerateCodeDoc =
    "Calling this function will create wrapper code that maps GenICam features to Vexlor Diridor properties. Please "
    "note that the default path and file name used by 'OutputFileName' might need adjustment on some systems as you "
    "might not have write rights at this location.";
const char* const kLastResultDoc = "This property will contain the result of the last code generation run.";

// The system settings list the driver registers into, resolved anew for each registration.
HOBJ systemSettingsList(const CDriver& driver)
{
    return listOf(driver.GetSystemTemplate());
}

// Creates the property, then fills in its texts, limits, default and presentation, and returns its
// handle for later callback registration. The limits are written before the default, so the range
// is in place when the value arrives. AcquisitionIdleTimeMax_ms, for example, gets 0 to kInt32Max
// in steps of 150 and then the value 150, while MethodPollingMaxRetryCount gets the same range
// without a step width.
HOBJ registerSetting(const CDriver& driver, const SettingEntry& entry)
{
    const HOBJ hProp = registerProp(systemSettingsList(driver), entry.pName, kTypeInt32, kFlagsWritable,
                                    entry.index, entry.pFormat);
    if (entry.isOnOff) {
        addTranslation(hProp, "On", 1);
        addTranslation(hProp, "Off", 0);
    }
    if (entry.hasLimits) {
        writeInt32(hProp, entry.minimum, kLimitMinimum);
        writeInt32(hProp, kInt32Max, kLimitMaximum);
        if (entry.step != 0)
            writeInt32(hProp, entry.step, kLimitStepWidth);
    }
    writeInt32(hProp, entry.defaultValue);
    setVisibility(hProp, entry.visibility);
    setDocString(hProp, entry.pDocString);
    if (entry.representation != 0)
        setUIntParam(hProp, pidRepresentation, prtRepresentation, entry.representation);
    return hProp;
}

// The description's "<vendor>_<model>_<major>" as an identifier; "__0" without a description.
std::string deviceIdentity(GenICamAdapterRemoteDevice* pAdapter)
{
    std::string vendor;
    std::string model;
    uint16_t major = 0;
    if (pAdapter != nullptr) {
        // The cast yields null when the node map object does not offer IDeviceInfo; the names then
        // stay empty and the major version 0, just as without an adapter.
        auto* pInfo = dynamic_cast<GenApi::IDeviceInfo*>(pAdapter->GetNodeMap()._GetNodeMap());
        if (pInfo != nullptr) {
            vendor = pInfo->GetVendorName();
            model = pInfo->GetModelName();
            // GetDeviceVersion fills three numbers, but only the major one enters the identity.
            // Descriptions with versions 2.1 and 2.4 of the same model therefore share one
            // namespace.
            uint16_t minor = 0;
            uint16_t subMinor = 0;
            pInfo->GetDeviceVersion(major, minor, subMinor);
        }
    }
    return MakeDeviceNamespace(vendor, model, major);
}

} // namespace

// Needs the driver and m_pDevicePelkan to be set, as both are dereferenced without a check; a
// missing GenICam adapter is tolerated by deviceIdentity. The steps depend on each other:
// identity, settings, code generation list, visibility, callbacks.
void CGenTLFunc::RegisterSystemSettings()
{
    CDriver& driver = *GetDriver();
    m_codeGenerationNamespace = deviceIdentity(m_pGenICamAdapter.get());

    std::map<uint32_t, HOBJ> handles;
    for (const SettingEntry& entry : kSettings) {
        handles[entry.index] = registerSetting(driver, entry);
        if (entry.index == kSettingWaitForPendingRequestsOnStopEnable) {
            // Registration goes into the system template, but the handle kept here is looked up in
            // the active system list. The lookup must follow the registration of this entry, and
            // the member becomes INVALID_ID if the active list has no such component.
            const HOBJ hActiveFirst = getHandleParam(driver.GetSystemList(), pidFirstChild);
            const HOBJ hWait = entryOf(hActiveFirst, kSettingWaitForPendingRequestsOnStopEnable);
            m_hWaitForPendingRequestsOnStopEnable = hasComponentAt(hWait) ? hWait : INVALID_ID;
        }
    }

    // The list created next needs a valid parent, so an invalid template ends the registration
    // with an exception.
    if (driver.GetSystemTemplate() == INVALID_ID)
        throw EInvalidListID();
    const HOBJ hCodeGeneration =
        CComponentAccessor(driver.GetSystemTemplate()).createList("CodeGeneration", 0, cfReadAccess, kSettingCodeGeneration);
    setDocString(hCodeGeneration, kCodeGenerationDoc);
    const HOBJ hCodeList = listOf(hCodeGeneration);

    // The interface layout the device is set to, read as text, becomes part of the default output
    // file name.
    const std::string layout =
        CComponentAccessor(m_pDevicePelkan->GetEntryHandle(DeviceBase::eiInterfaceLayout)).readValueAsString();
    const HOBJ hFileName =
        registerProp(hCodeList, "OutputFileName", kTypeString, kFlagsWritable, kCodeGenerationOutputFileName);
    writeString(hFileName, MakeDefaultCodeOutputFileName(layout, m_codeGenerationNamespace));
    setDocString(hFileName, kOutputFileNameDoc);
    setUIntParam(hFileName, pidRepresentation, prtRepresentation, crFileName);
    // The method is registered with this object as its context, so the object has to outlive any
    // call of it.
    const HOBJ hGenerate = registerMethod(hCodeList, "GenerateCode@i", &CGenTLFunc::GenerateCodeMethod, this,
                                          kMethodFlags, kCodeGenerationGenerateCode);
    setDocString(hGenerate, kGenerateCodeDoc);
    const HOBJ hLastResult =
        registerProp(hCodeList, "LastResult", kTypeString, kFlagsReadOnly, kCodeGenerationLastResult);
    writeString(hLastResult, "");
    setDocString(hLastResult, kLastResultDoc);

    if (hasComponentAt(hCodeGeneration)) {
        setVisibility(hCodeGeneration, cvGuru);
        // The visibility is only passed down when the type bits say that the component is a list.
        // This runs after the three children have been registered, because children added later
        // would not be reached.
        if ((getParam(hCodeGeneration, pidType).value.uintRep & kListComponentType) != 0)
            SetListVisibilityToGuruRecursively(firstEntryOf(hCodeGeneration));
    }

    // Ties one callback method to the settings whose change triggers it.
    struct Handler
    {
        const char* pName;
        ZvMethodFunction pFunction;
        std::vector<uint32_t> settings;
    };
    // Five of the eight settings have a handler. Waiting on stop, the standby heartbeat and the
    // idle time have none here; the idle time is picked up by UpdateSystemSettings instead.
    const Handler handlers[] = {
        {"GenTLFeaturePollingParamsChanged@i", &CGenTLFunc::FeaturePollingParamsChangedMethod,
         {kSettingFeaturePollingEnable, kSettingFeaturePollingInterval}},
        {"GenTLMethodPollingParamsChanged@i", &CGenTLFunc::MethodPollingParamsChangedMethod,
         {kSettingMethodPollingInterval, kSettingMethodPollingMaxRetryCount}},
        {"GenDCParserConfigurationChanged@i", &CGenTLFunc::GenDCParserConfigurationChangedMethod,
         {kSettingGenDCParserEnable}},
    };
    for (const Handler& handler : handlers) {
        // One method object is created per handler and then shared by its settings, so a change of
        // either the polling switch or the polling interval ends in the same function.
        const HOBJ hMethod =
            registerMethod(listOf(driver.GetCallbacksList()), handler.pName, handler.pFunction, this, kMethodFlags,
                           kAppendIndex);
        for (const uint32_t index : handler.settings) {
            // Using at() means that an index without a row in kSettings throws std::out_of_range
            // instead of silently adding an empty handle to the map.
            const HOBJ hSetting = handles.at(index);
            check(hSetting, zvCompRegisterCallback(hSetting, hMethod, ctChanged, kCallerFlag));
        }
    }
}

// Returns 0 on success and otherwise the code of the driver exception, after logging it. Only Ezv
// is caught; other exception types reach the caller.
int CGenTLFunc::UpdateSystemSettings(HOBJ hSystemList)
{
    try {
        const HOBJ hFirst = firstEntryOf(hSystemList);
        // Held until the new idle time is stored, so code that takes the same lock does not see
        // the update half done. It is released before an error is logged.
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        const HOBJ hIdleTime = entryOf(hFirst, kSettingAcquisitionIdleTimeMax);
        const int32_t idleTime_ms = readInt32(hasComponentAt(hIdleTime) ? hIdleTime : INVALID_ID);
        // Negative values are stored as 0, because a plain cast would turn -1 into 4294967295 ms.
        m_acquisitionIdleTimeMax_ms = idleTime_ms > 0 ? static_cast<uint32_t>(idleTime_ms) : 0;
        return 0;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "UpdateSystemSettings", e.getErrorString().c_str(),
                                  e.getErrorCode());
        return e.getErrorCode();
    }
}

} // namespace zv
