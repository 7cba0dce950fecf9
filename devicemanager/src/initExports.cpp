// DMR_Init and DMR_Close.
#include "DeviceManager.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"

namespace {

constexpr int kInitFailureLine = 1226;
constexpr const char* kInit = "DMR_Init";
constexpr const char* kClose = "DMR_Close";

} // namespace

extern "C" QUANDOR_API int DMR_Init(int32_t* pHDevList)
{
    return zv::dmrFrame(kInit, [&] {
        zv::requireNotNull(pHDevList, "pHDevList");
        zv::DeviceManager& manager = zv::deviceManager();
        zv::CAccessLockScope lock(manager.m_lock, true);
        *pHDevList = -1;
        zv::LogMsgWriter& log = zv::quandorLog();
        log.writeInformation("+%s\n", kInit);
        if (manager.isInitialised()) {
            *pHDevList = static_cast<int32_t>(manager.m_hDevices);
            ++manager.m_initCount;
            log.writeInformation("-%s\n", kInit);
            return 0;
        }
        try {
            *pHDevList = static_cast<int32_t>(manager.initialise());
        } catch (const zv::Ezv& e) {
            const std::string text = zv::sprintf("Failed to initialise device manager(%s/%d).",
                                                 e.getErrorString().c_str(), e.getErrorCode());
            return zv::reportErrorAtLine(kInit, kInitFailureLine, DMR_INIT_FAILED, text);
        }
        log.writeInformation("-%s\n", kInit);
        return 0;
    });
}

extern "C" QUANDOR_API int DMR_Close(void)
{
    return zv::dmrFrame(kClose, [&] {
        zv::DeviceManager& manager = zv::deviceManager();
        zv::CAccessLockScope lock(manager.m_lock, true);
        zv::LogMsgWriter& log = zv::quandorLog();
        log.writeInformation("+%s\n", kClose);
        if (manager.m_initCount == 0) {
            log.writeInformation("-%s\n", kClose);
            return zv::setDeviceManagerLastError(DMR_NOT_INITIALIZED, "Device manager has not been initialised");
        }
        // The last close would wait for the very call that runs it.
        if (manager.m_initCount == 1 && zv::ActiveDeviceData::isThisThreadInAnyCall()) {
            log.writeInformation("-%s\n", kClose);
            return zv::setDeviceManagerLastError(DMR_EXECUTION_PROHIBITED,
                                                 "The device manager can't be closed from within a call on one of "
                                                 "its devices");
        }
        if (--manager.m_initCount == 0)
            manager.tearDown();
        log.writeInformation("-%s\n", kClose);
        return 0;
    });
}
