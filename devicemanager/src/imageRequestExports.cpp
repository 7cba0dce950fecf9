// Acquisition start and stop and the image request functions: each invokes one method of the driver function
// interface.
#include "requestExportFrame.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr const char* kAcquisitionStart = "DMR_AcquisitionStart";
constexpr const char* kAcquisitionStop = "DMR_AcquisitionStop";
constexpr const char* kSingle = "DMR_ImageRequestSingle";
constexpr const char* kWaitFor = "DMR_ImageRequestWaitFor";
constexpr const char* kUnlock = "DMR_ImageRequestUnlock";
constexpr const char* kReset = "DMR_ImageRequestReset";
constexpr const char* kConfigure = "DMR_ImageRequestConfigure";
constexpr const char* kElementCount = "DMR_ImageRequestResultQueueElementCount";

// A longer wait, or one without limit, goes to the driver in waits of at most this long, so that a close of the
// device waits at most this long for it.
constexpr int kWaitSliceMs = 100;

// body(interface) on the open device of hDrv.
template <typename TBody> int runOnInterface(int32_t hDrv, TBody&& body)
{
    return zv::runOnOpenDevice(hDrv,
                               [&](zv::ActiveDeviceData& device) -> int { return body(device.functionInterface()); });
}

// The driver's "ImageRequestWaitFor@iii" for up to timeout_ms (negative: no limit), in slices. A slice that times
// out is followed by the next until the time is up; one that fails sooner ends the wait with its result. A close
// that begins meanwhile ends the wait after the current slice with -2135 (DMR_WAIT_ABANDONED).
int waitInSlices(const zv::ActiveDeviceData& device, int timeout_ms, int queueNr)
{
    using Clock = std::chrono::steady_clock;
    const zv::DeviceDriverFunctionInterface& functions = device.functionInterface();
    const HOBJ hMethod = functions.method(zv::dmImageRequestWaitFor);
    if (timeout_ms >= 0 && timeout_ms <= kWaitSliceMs)
        return functions.invokeMethodII(hMethod, timeout_ms, queueNr);
    const bool isLimited = timeout_ms >= 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    for (;;) {
        int slice_ms = kWaitSliceMs;
        if (isLimited) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            slice_ms = static_cast<int>(std::clamp<decltype(left)>(left, 0, kWaitSliceMs));
        }
        const Clock::time_point start = Clock::now();
        const int result = functions.invokeMethodII(hMethod, slice_ms, queueNr);
        if (result != DEV_WAIT_FOR_REQUEST_FAILED)
            return result;
        // A time-out comes after the slice; the same code sooner is a failure of the wait.
        if (Clock::now() - start < std::chrono::milliseconds(slice_ms / 2))
            return result;
        if (device.isClosing())
            return DMR_WAIT_ABANDONED;
        if (isLimited && Clock::now() >= deadline)
            return result;
    }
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
        return zv::runOnOpenDevice(hDrv, [&](zv::ActiveDeviceData& device) -> int {
            const int result = waitInSlices(device, timeout_ms, queueNr);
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
