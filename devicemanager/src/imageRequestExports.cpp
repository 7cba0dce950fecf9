// Acquisition start and stop and the image request functions: each invokes one method of the driver function
// interface.
#include "requestExportFrame.h"

namespace {

constexpr const char* kAcquisitionStart = "DMR_AcquisitionStart";
constexpr const char* kAcquisitionStop = "DMR_AcquisitionStop";
constexpr const char* kSingle = "DMR_ImageRequestSingle";
constexpr const char* kWaitFor = "DMR_ImageRequestWaitFor";
constexpr const char* kUnlock = "DMR_ImageRequestUnlock";
constexpr const char* kReset = "DMR_ImageRequestReset";
constexpr const char* kConfigure = "DMR_ImageRequestConfigure";
constexpr const char* kElementCount = "DMR_ImageRequestResultQueueElementCount";

// body(interface) on the open device of hDrv.
template <typename TBody> int runOnInterface(int32_t hDrv, TBody&& body)
{
    return zv::runOnOpenDevice(hDrv,
                               [&](zv::ActiveDeviceData& device) -> int { return body(device.functionInterface()); });
}

} // namespace

extern "C" QUANDOR_API int DMR_AcquisitionStart(int32_t hDrv)
{
    return zv::openDeviceFrame(kAcquisitionStart, [&]() -> int {
        return runOnInterface(hDrv, [](const zv::DeviceDriverFunctionInterface& functions) {
            return functions.invokeMethod(functions.method(zv::dmAcquisitionStart));
        });
    });
}

extern "C" QUANDOR_API int DMR_AcquisitionStop(int32_t hDrv)
{
    return zv::openDeviceFrame(kAcquisitionStop, [&]() -> int {
        return runOnInterface(hDrv, [](const zv::DeviceDriverFunctionInterface& functions) {
            return functions.invokeMethod(functions.method(zv::dmAcquisitionStop));
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestSingle(int32_t hDrv, int requestCtrlNr, int* pRequestUsed)
{
    return zv::openDeviceFrame(kSingle, [&]() -> int {
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            const int result = functions.invokeMethodI(functions.method(zv::dmImageRequestSingle), requestCtrlNr);
            if (result < 0)
                return result;
            if (pRequestUsed != nullptr)
                *pRequestUsed = result;
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestWaitFor(int32_t hDrv, int timeout_ms, int queueNr, int* pRequestNr)
{
    return zv::openDeviceFrame(kWaitFor, [&]() -> int {
        zv::requireNotNull(pRequestNr, "pRequestNr");
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            const int result =
                functions.invokeMethodII(functions.method(zv::dmImageRequestWaitFor), timeout_ms, queueNr);
            if (result < 0)
                return zv::setDeviceManagerLastError(result, "Failed to wait on buffer");
            *pRequestNr = result;
            return 0;
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestUnlock(int32_t hDrv, int requestNr)
{
    return zv::openDeviceFrame(kUnlock, [&]() -> int {
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            return functions.invokeMethodI(functions.method(zv::dmImageRequestUnlock), requestNr);
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestReset(int32_t hDrv, int requestCtrlNr, int mode)
{
    return zv::openDeviceFrame(kReset, [&]() -> int {
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            return functions.invokeMethodII(functions.method(zv::dmImageRequestReset), requestCtrlNr, mode);
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestConfigure(int32_t hDrv, int requestNr, int reserved, void* pReserved)
{
    return zv::openDeviceFrame(kConfigure, [&]() -> int {
        if (reserved != 0)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'reserved' must be 0");
        if (pReserved != nullptr)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "'pReserved' must be 0");
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            return functions.invokeMethodI(functions.method(zv::dmImageRequestConfigure), requestNr);
        });
    });
}

extern "C" QUANDOR_API int DMR_ImageRequestResultQueueElementCount(int32_t hDrv, int queueNr, int* pElementCount)
{
    return zv::openDeviceFrame(kElementCount, [&]() -> int {
        zv::requireNotNull(pElementCount, "pElementCount");
        return runOnInterface(hDrv, [&](const zv::DeviceDriverFunctionInterface& functions) {
            const int result =
                functions.invokeMethodI(functions.method(zv::dmImageRequestResultQueueElementCount), queueNr);
            if (result < 0)
                return zv::setDeviceManagerLastError(result, "Failed to query the result queue element count");
            *pElementCount = result;
            return 0;
        });
    });
}
