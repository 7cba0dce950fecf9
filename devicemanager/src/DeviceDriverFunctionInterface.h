#pragma once

#include "proptree/kelvaneTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The methods of a driver's "Methods" list, in binding order.
enum TDriverMethod
{
    dmAcquisitionStart,
    dmAcquisitionStop,
    dmCreateRequestControl,
    dmCreateSetting,
    dmImageRequestConfigure,
    dmImageRequestResultQueueElementCount,
    dmImageRequestReset,
    dmImageRequestSingle,
    dmImageRequestUnlock,
    dmImageRequestWaitFor,
    dmLoadSettings,
    dmLoadSettingsFromDefault,
    dmSaveSettings,
    dmSaveSettingsToDefault,
    dmSaveSystemToDefault,
    dmMethodCount
};

// The methods and lists an open device's driver registered below its driver handle, bound by name once when the
// device is opened, and the invokers through which the exports call them. Every handle is INVALID_ID when it was
// not found. The invokers take no lock of their own; the exports serialise per device. Invokers return the
// method's int32 result or an error code, which they also store as last error; a failing zvMethCall throws the
// property tree's exception to the export's call front.
class DeviceDriverFunctionInterface
{
public:
    // Binds every handle; a property-tree error is logged and leaves the handles not found yet INVALID_ID.
    explicit DeviceDriverFunctionInterface(int32_t hDrv);
    DeviceDriverFunctionInterface(const DeviceDriverFunctionInterface&) = delete;
    DeviceDriverFunctionInterface& operator=(const DeviceDriverFunctionInterface&) = delete;

    int32_t driverHandle() const { return m_hDrv; }
    HOBJ method(TDriverMethod which) const { return m_methods[which]; }
    HOBJ cameraDescriptions() const { return m_hCameraDescriptions; }
    HOBJ deviceSpecificData() const { return m_hDeviceSpecificData; }
    HOBJ requests() const { return m_hRequests; }
    HOBJ digitalInputUpdate() const { return m_hDigitalInputUpdate; }
    const std::vector<HOBJ>& rtcPrograms() const { return m_rtcPrograms; }

    // -2127 "Requested function is not available" for an absent method (nothing called). A non-zero result of
    // invokeMethod is stored as last error "Calling function '<name>' returned <result>".
    static int invokeMethod(HOBJ hMethod);
    // The checked call with the caller's in/out records, without the last-error step of invokeMethod.
    static int invokeMethodWithRecords(HOBJ hMethod, ParamRecord* pRecords, size_t recordCount);
    // True when hMethod exists and is a method; otherwise notAvailable() gives the result of every invoker.
    static bool isCallable(HOBJ hMethod);
    static int notAvailable();
    static int invokeMethodI(HOBJ hMethod, int32_t value);
    int invokeMethodII(HOBJ hMethod, int32_t first, int32_t second) const;
    int invokeMethodSII(HOBJ hMethod, const std::string& text, int32_t first, int32_t second) const;
    int invokeMethodS(HOBJ hMethod, const std::string& text) const;
    // Passes name, parent name and an in/out handle record {prtHandle, -1}; *pHList (when not null) receives the
    // record's value after the call. An absent method reaches zvMethCall and throws.
    int invokeCreateListMethod(HOBJ hMethod, const std::string& name, const std::string& parentName,
                               HOBJ* pHList) const;
    // The method named name of the camera description hDescription, with pText as its argument when not null.
    // -2127 without camera descriptions, -2132 for a handle that is no camera description of this device.
    int invokeCameraDescriptionMethod(HOBJ hDescription, const char* name, const std::string* pText) const;
    // The method named name of the real-time controller program hProgram; -2121 for any other handle.
    int invokeRTCProgramMethod(HOBJ hProgram, const char* name) const;
    // Calls "Update@v" of "IOSubSystem" when the driver has it.
    void updateDigitalInputs() const;

private:
    void bind();

    HOBJ m_hCameraDescriptions = INVALID_ID;
    int32_t m_hDrv;
    HOBJ m_hDeviceSpecificData = INVALID_ID;
    std::array<HOBJ, dmMethodCount> m_methods;
    HOBJ m_hDigitalInputUpdate = INVALID_ID;
    HOBJ m_hRequests = INVALID_ID;
    std::vector<HOBJ> m_rtcPrograms;
};

} // namespace zv
