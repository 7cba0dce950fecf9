#include "DeviceDriverFunctionInterface.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "objectHandles.h"
#include "propertyTreeAccess.h"
#include "quandor/quandor.h"
#include "quandorLibrary.h"

#include <algorithm>

namespace zv {

namespace {

constexpr std::array<const char*, dmMethodCount> kMethodNames = {
    "AcquisitionStart@i",      "AcquisitionStop@i",        "CreateRequestControl@iss",
    "CreateSetting@iss",       "ImageRequestConfigure@ii", "ImageRequestResultQueueElementCount@ii",
    "ImageRequestReset@iii",   "ImageRequestSingle@ii",    "ImageRequestUnlock@ii",
    "ImageRequestWaitFor@iii", "LoadSettings@isii",        "LoadSettingsFromDefault@i",
    "SaveSettings@isii",       "SaveSettingsToDefault@i",  "SaveSystemToDefault@i",
};

// "Within two levels below" the driver handle: its list and the lists it holds.
constexpr int kTwoLevelsDepth = 1;

ParamRecord intRecord(int32_t value)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.intRep = value;
    return record;
}

// The record points into text, which must outlive the call.
ParamRecord textRecord(const std::string& text)
{
    ParamRecord record{};
    record.type = prtString;
    record.value.pcRep = const_cast<char*>(text.c_str());
    return record;
}

int featureNotAvailable(const char* text)
{
    return setDeviceManagerLastError(DMR_FEATURE_NOT_AVAILABLE, text);
}

} // namespace

bool DeviceDriverFunctionInterface::isCallable(HOBJ hMethod)
{
    return hMethod != INVALID_ID && isMethod(hMethod);
}

int DeviceDriverFunctionInterface::notAvailable()
{
    return featureNotAvailable("Requested function is not available");
}

int DeviceDriverFunctionInterface::invokeMethodWithRecords(HOBJ hMethod, ParamRecord* pRecords, size_t recordCount)
{
    if (!isCallable(hMethod))
        return notAvailable();
    return callMethod(hMethod, pRecords, recordCount);
}

DeviceDriverFunctionInterface::DeviceDriverFunctionInterface(int32_t hDrv) : m_hDrv(hDrv)
{
    m_methods.fill(INVALID_ID);
    try {
        bind();
    } catch (const Ezv& e) {
        quandorLog().writeError("%s: exception: %s(%d)\n", "DeviceDriverFunctionInterface", e.getErrorString().c_str(),
                                e.getErrorCode());
        m_hCameraDescriptions = INVALID_ID;
    }
}

void DeviceDriverFunctionInterface::bind()
{
    const HOBJ hDrv = static_cast<HOBJ>(m_hDrv);
    const HOBJ hMethods = listByPath(hDrv, "Methods");
    for (size_t i = 0; i < kMethodNames.size(); ++i)
        m_methods[i] = findBelow(hMethods, kMethodNames[i]);
    m_hRequests = listByPath(hDrv, "ImagingSubsystem/Requests");
    const HOBJ hIOSubSystem = findBelow(hDrv, "IOSubSystem", kTwoLevelsDepth);
    if (hIOSubSystem != INVALID_ID) {
        m_hDigitalInputUpdate = findBelow(hIOSubSystem, "Update@v");
        const HOBJ hController = findBelow(hIOSubSystem, "HardwareRealTimeController");
        if (hController != INVALID_ID)
            for (HOBJ h = firstChild(hController); componentExists(h); h = nextSibling(h))
                m_rtcPrograms.push_back(h);
    }
    m_hDeviceSpecificData = findBelow(hDrv, "DeviceSpecificData", kTwoLevelsDepth);
    m_hCameraDescriptions = findBelow(hDrv, "CameraDescriptions", kTwoLevelsDepth);
}

int DeviceDriverFunctionInterface::invokeMethod(HOBJ hMethod)
{
    if (!isCallable(hMethod))
        return notAvailable();
    const int32_t result = callMethod(hMethod, nullptr, 0);
    if (result != 0)
        setDeviceManagerLastError(result,
                                  sprintf("Calling function '%s' returned %d", componentName(hMethod).c_str(), result));
    return result;
}

int DeviceDriverFunctionInterface::invokeMethodI(HOBJ hMethod, int32_t value)
{
    ParamRecord records[] = {intRecord(value)};
    return invokeMethodWithRecords(hMethod, records, std::size(records));
}

int DeviceDriverFunctionInterface::invokeMethodII(HOBJ hMethod, int32_t first, int32_t second) const
{
    ParamRecord records[] = {intRecord(first), intRecord(second)};
    return invokeMethodWithRecords(hMethod, records, std::size(records));
}

int DeviceDriverFunctionInterface::invokeMethodSII(HOBJ hMethod, const std::string& text, int32_t first,
                                                   int32_t second) const
{
    ParamRecord records[] = {textRecord(text), intRecord(first), intRecord(second)};
    return invokeMethodWithRecords(hMethod, records, std::size(records));
}

int DeviceDriverFunctionInterface::invokeMethodS(HOBJ hMethod, const std::string& text) const
{
    ParamRecord records[] = {textRecord(text)};
    return invokeMethodWithRecords(hMethod, records, std::size(records));
}

int DeviceDriverFunctionInterface::invokeCreateListMethod(HOBJ hMethod, const std::string& name,
                                                          const std::string& parentName, HOBJ* pHList) const
{
    ParamRecord handle{};
    handle.type = prtHandle;
    handle.value.hObj = INVALID_ID;
    ParamRecord records[] = {textRecord(name), textRecord(parentName), handle};
    const int result = callMethod(hMethod, records, std::size(records));
    if (pHList != nullptr)
        *pHList = records[2].value.hObj;
    return result;
}

int DeviceDriverFunctionInterface::invokeCameraDescriptionMethod(HOBJ hDescription, const char* name,
                                                                 const std::string* pText) const
{
    if (m_hCameraDescriptions == INVALID_ID || !componentExists(m_hCameraDescriptions))
        return featureNotAvailable("Camera descriptions are not supported by this device");
    const HOBJ hListID = firstChild(m_hCameraDescriptions) & ~kEntryIndexMask;
    const HOBJ hExpected = hListID | (hDescription & kEntryIndexMask);
    if (hDescription == INVALID_ID || !componentExists(hDescription) || !componentExists(hExpected) ||
        hDescription != hExpected)
        return setDeviceManagerLastError(
            DMR_CAMERA_DESCRIPTION_INVALID,
            sprintf("The provided handle(0x%08x) does NOT reference a camera description", hDescription));
    const HOBJ hMethod = findBelow(hDescription, name);
    return pText != nullptr ? invokeMethodS(hMethod, *pText) : invokeMethod(hMethod);
}

int DeviceDriverFunctionInterface::invokeRTCProgramMethod(HOBJ hProgram, const char* name) const
{
    if (std::find(m_rtcPrograms.begin(), m_rtcPrograms.end(), hProgram) == m_rtcPrograms.end())
        return setDeviceManagerLastError(DEV_INVALID_RTC_NUMBER, sprintf("Invalid RTC handle(0x%08x)", hProgram));
    return invokeMethod(findBelow(hProgram, name));
}

void DeviceDriverFunctionInterface::updateDigitalInputs() const
{
    if (isCallable(m_hDigitalInputUpdate))
        callMethod(m_hDigitalInputUpdate, nullptr, 0);
}

} // namespace zv
