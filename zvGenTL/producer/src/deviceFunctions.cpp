// The GenTL device functions and their extensions: DevGetParentIF, DevGetPort, DevGetNumDataStreams,
// DevGetDataStreamID, DevOpenDataStream, DevGetInfo, DevClose, TLIZV_DevSetParam, TLIZV_DevGetInterfaceParam and
// TLIZV_DevSetInterfaceParam.
#include "praxen/DataStreamModule.h"
#include "praxen/DeviceModule.h"
#include "praxen/DevicePort.h"
#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"

#include <mutex>
#include <string>

namespace {

// The open device whose handle is hDevice; null for any other address. Under the global producer lock.
DeviceModule* findOpenDevice(const void* hDevice)
{
    if (hDevice == nullptr)
        return nullptr;
    for (DeviceModule* pDevice : zv::producerRegistries().openDevices) {
        if (HandleOf(*pDevice) == hDevice)
            return pDevice;
    }
    return nullptr;
}

// The handle check of the functions that hold the global lock throughout.
DeviceModule& resolveDeviceHandle(void* hDevice)
{
    DeviceModule* pDevice = findOpenDevice(hDevice);
    if (pDevice == nullptr)
        throw zv::ETLInvalidHandle(zv::sprintf("Invalid device handle(source pointer: 0x%p)", hDevice));
    return *pDevice;
}

// The frame of the device functions that run under the device's own lock: no initialisation check; the device is
// looked up in the open devices under the global producer lock, its device lock taken, then the global lock
// released for body (DeviceModule&). The failure handling of gentlFrame follows without the global lock.
//
// No lock is needed to keep the device alive: its destruction starts under the global lock, which the look-up
// holds, and waits for the device lock (Shutdown) before anything of the device is freed.
template <typename F> GC_ERROR deviceLockFrame(const char* function, void* hDevice, F&& body) noexcept
{
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string text;
    try {
        try {
            std::unique_lock<zv::CCriticalSection> globalLock(zv::producerLibrary().globalLock);
            DeviceModule* pDevice = findOpenDevice(hDevice);
            if (pDevice == nullptr) {
                globalLock.unlock();
                throw zv::ETLInvalidHandle("Invalid device handle(Operation is only permitted for an open device)");
            }
            std::scoped_lock deviceLock(pDevice->GetDeviceLock());
            globalLock.unlock();
            body(*pDevice);
            return GC_ERR_SUCCESS;
        } catch (const zv::ETransportLayer& e) {
            code = e.getErrorCode();
            text = e.getErrorString();
        } catch (const zv::Ezv& e) {
            code = GC_ERR_ERROR;
            text = e.getErrorString();
        } catch (const std::exception& e) {
            code = GC_ERR_INVALID_PARAMETER;
            text = e.what();
        } catch (...) {
            code = GC_ERR_ERROR;
            text = "Unknown exception";
        }
        return zv::detail::finishFrame(function, code, text.c_str(), true);
    } catch (...) {
        // Copying a text failed: the result stands without it.
        return zv::detail::finishFrame(function, code != GC_ERR_SUCCESS ? code : GC_ERR_ERROR, "", true);
    }
}

} // namespace

GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return zv::gentlFrame("DevGetParentIF", [&] {
        const DeviceModule& device = resolveDeviceHandle(hDevice);
        if (phIface == nullptr)
            throw zv::ETLInvalidParameter("Invalid phIface parameter");
        InterfaceModule* pInterface = device.GetParentInterface();
        *phIface = pInterface != nullptr ? HandleOf(*pInterface) : nullptr;
    });
}

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return deviceLockFrame("DevGetPort", hDevice, [&](DeviceModule& device) {
        if (phRemoteDevice == nullptr)
            throw zv::ETLInvalidParameter("Invalid hPort parameter(NULL)");
        DevicePort* pPort = device.GetRemotePort();
        *phRemoteDevice = pPort != nullptr ? HandleOf(*pPort) : nullptr;
    });
}

GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return deviceLockFrame("DevGetNumDataStreams", hDevice, [&](const DeviceModule& device) {
        if (piNumDataStreams == nullptr)
            throw zv::ETLInvalidParameter("Invalid piNumChannel parameter(NULL)");
        *piNumDataStreams = device.GetNumDataStreams();
    });
}

GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return deviceLockFrame("DevGetDataStreamID", hDevice, [&](const DeviceModule& device) {
        zv::CopyStringToUserBuffer(device.GetStreamID(iIndex), sDataStreamID, piSize);
    });
}

GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return deviceLockFrame("DevOpenDataStream", hDevice, [&](DeviceModule& device) {
        if (phDataStream == nullptr)
            throw zv::ETLInvalidParameter("invalid phDataStream parameter(NULL)");
        if (sDataStreamID == nullptr)
            throw zv::ETLInvalidParameter("invalid psDataStreamID parameter(NULL)");
        const uint32_t index = device.StreamIndexFromID(sDataStreamID);
        zv::DataStreamModule* pStream = device.CreateStream(index);
        // The System module outlives the call: its destruction waits for this device's lock.
        const SystemModule* pSystem = SystemModule::GetInstance();
        pStream->GetOutputQueue().setWakeUpAfterWaitOnly(pSystem != nullptr && pSystem->IsLegacyMode());
        *phDataStream = HandleOf(*pStream);
    });
}

GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return deviceLockFrame("DevGetInfo", hDevice,
                           [&](DeviceModule& device) { device.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DevClose(DEV_HANDLE hDevice)
{
    return zv::gentlFrame("DevClose", [&] {
        DeviceModule& device = resolveDeviceHandle(hDevice);
        if (!device.IsOpen())
            throw zv::ETLModuleNotInitialised(
                zv::sprintf("Device '%s' is currently not initialised", device.GetDeviceID().c_str()));
        DeviceModule::RemoveDeviceFromListOfOpenDevices(*zv::producerLogWriter(), &device);
        if (!device.Close())
            throw zv::ETLIOError(zv::sprintf("Failed to close device %s.", device.GetDeviceID().c_str()));
    });
}

GC_API TLIZV_DevSetParam(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize)
{
    return deviceLockFrame("TLIZV_DevSetParam", hDevice, [&](DeviceModule& device) {
        zv::CheckBufferPointer(pBuffer);
        device.SetParam(iInfoCmd, pBuffer, iSize);
    });
}

GC_API TLIZV_DevGetInterfaceParam(DEV_HANDLE hDevice, uint32_t iInterfaceIndex, DEVICE_INFO_CMD iInfoCmd,
                                  INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return deviceLockFrame("TLIZV_DevGetInterfaceParam", hDevice, [&](DeviceModule& device) {
        device.GetInterfaceParam(iInterfaceIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_API TLIZV_DevSetInterfaceParam(DEV_HANDLE hDevice, uint32_t iInterfaceIndex, DEVICE_INFO_CMD iInfoCmd,
                                  const void* pBuffer, size_t iSize)
{
    return deviceLockFrame("TLIZV_DevSetInterfaceParam", hDevice, [&](DeviceModule& device) {
        zv::CheckBufferPointer(pBuffer);
        device.SetInterfaceParam(iInterfaceIndex, iInfoCmd, pBuffer, iSize);
    });
}
