// The GenTL interface functions and their extensions: IFClose, IFGetInfo, IFGetNumDevices, IFGetParentTL,
// IFGetDeviceID, IFUpdateDeviceList, IFGetDeviceInfo, IFOpenDevice, TLIZV_IFSetDeviceInfo,
// TLIZV_IFGetDeviceInterfaceInfo and TLIZV_IFSetInterfaceParam.
#include "praxen/DeviceModule.h"
#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <string>

namespace {

// The handle as an open interface: ToInterfaceModule, then zv::ETLInvalidHandle "Invalid handle(0x%p)" for an
// interface that is not open.
InterfaceModule& openInterfaceFrom(IF_HANDLE hIface)
{
    InterfaceModule* pInterface = ToInterfaceModule(hIface);
    if (pInterface->GetOpenCount() == 0)
        throw zv::ETLInvalidHandle(zv::sprintf("Invalid handle(0x%p)", hIface));
    return *pInterface;
}

void requireDeviceID(const char* sDeviceID)
{
    if (sDeviceID == nullptr)
        throw zv::ETLInvalidParameter("Invalid sDeviceID parameter(NULL)");
}

// The listed device with that ID, lost ones included; zv::ETLInvalidID otherwise.
DeviceModule& listedDevice(const InterfaceModule& interface, const char* sDeviceID)
{
    DeviceModule* pDevice = interface.FindDevice(sDeviceID);
    if (pDevice == nullptr)
        throw zv::ETLInvalidID(std::string("Invalid sDeviceID parameter(") + sDeviceID + ")");
    return *pDevice;
}

} // namespace

GC_API IFClose(IF_HANDLE hIface)
{
    return zv::gentlFrame("IFClose", [&] { openInterfaceFrom(hIface).Close(); });
}

GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("IFGetInfo", [&] { openInterfaceFrom(hIface).GetInfo(iInfoCmd, piType, pBuffer, piSize); });
}

GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return zv::gentlFrame("IFGetNumDevices", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        if (piNumDevices == nullptr)
            throw zv::ETLInvalidParameter("Invalid piNumDevices parameter");
        *piNumDevices = interface.GetAccessibleDeviceCount();
    });
}

GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return zv::gentlFrame("IFGetParentTL", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        if (phSystem == nullptr)
            throw zv::ETLInvalidParameter("Invalid phSystem parameter");
        TransportLayerLibInternalPort* pParent = interface.GetParent();
        if (pParent == nullptr)
            pParent = SystemModule::GetInstance();
        *phSystem = pParent != nullptr ? HandleOf(*pParent) : nullptr;
    });
}

GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return zv::gentlFrame("IFGetDeviceID", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        const uint32_t count = interface.GetAccessibleDeviceCount();
        if (count == 0)
            throw zv::ETLInvalidIndex(
                zv::sprintf("Invalid value for iIndex parameter(%d). No devices have been detected at this interface",
                            static_cast<int>(iIndex)));
        if (iIndex >= count)
            throw zv::ETLInvalidIndex(zv::sprintf("Invalid value for iIndex parameter(%d, max.: %d)",
                                                  static_cast<int>(iIndex), static_cast<int>(count - 1)));
        const DeviceModule* pDevice = interface.GetAccessibleDevice(iIndex);
        if (pDevice == nullptr)
            throw zv::ETLGeneralError(zv::sprintf("Internal error(Accessible device count: %d, index: %d, pDev: %p)",
                                                  static_cast<int>(count), static_cast<int>(iIndex),
                                                  static_cast<const void*>(pDevice)));
        zv::CopyStringToUserBuffer(pDevice->GetDeviceID(), sIDeviceID, piSize);
    });
}

GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    return zv::gentlFrame("IFUpdateDeviceList", [&] {
        const bool changed = openInterfaceFrom(hIface).UpdateDeviceList(iTimeout);
        if (pbChanged != nullptr)
            *pbChanged = changed ? 1 : 0;
    });
}

GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("IFGetDeviceInfo", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        requireDeviceID(sDeviceID);
        listedDevice(interface, sDeviceID).GetInfo(iInfoCmd, piType, pBuffer, piSize);
    });
}

GC_API TLIZV_IFSetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE*,
                             const void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLIZV_IFSetDeviceInfo", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        requireDeviceID(sDeviceID);
        if (piSize == nullptr)
            throw zv::ETLInvalidParameter("Invalid piSize parameter(NULL)");
        DeviceModule& device = listedDevice(interface, sDeviceID);
        zv::CheckBufferPointer(pBuffer);
        device.SetParam(iInfoCmd, pBuffer, *piSize);
    });
}

GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlag, DEV_HANDLE* phDevice)
{
    return zv::gentlFrame("IFOpenDevice", [&]() -> GC_ERROR {
        InterfaceModule& interface = openInterfaceFrom(hIface);
        requireDeviceID(sDeviceID);
        if (phDevice == nullptr)
            throw zv::ETLInvalidParameter("Invalid phDevice parameter(NULL)");
        *phDevice = nullptr;
        DeviceModule* pDevice = interface.FindDevice(sDeviceID);
        if (pDevice == nullptr) {
            interface.UpdateDeviceList(interface.GetDeviceUpdateTimeout());
            pDevice = &listedDevice(interface, sDeviceID);
        }
        const GC_ERROR result = pDevice->Open(static_cast<uint32_t>(iOpenFlag));
        if (result != GC_ERR_SUCCESS) {
            std::string reason = pDevice->TakeOpenRefusalText();
            if (result == GC_ERR_NOT_INITIALIZED)
                return result;
            // A refusal says why: the technology's reason, else what was refused.
            if (reason.empty())
                reason = zv::sprintf("Device %s refused to open with %s access(%s)", pDevice->GetDeviceID().c_str(),
                                     zv::DeviceAccessFlagsToString(static_cast<int32_t>(iOpenFlag)),
                                     zv::GCErrorToString(result));
            zv::ThrowTransportLayerException(reason, result);
        }
        if (!zv::producerRegistries().openDevices.insert(pDevice).second)
            zv::producerLogWriter()->writeError("%s(%d): Device %s is already listed in the table of open devices.\n",
                                                "IFOpenDevice", __LINE__, pDevice->GetDeviceID().c_str());
        *phDevice = HandleOf(*pDevice);
        return GC_ERR_SUCCESS;
    });
}

GC_API TLIZV_IFGetDeviceInterfaceInfo(IF_HANDLE hIface, const char* sDeviceID, uint32_t iInterfaceIndex,
                                      uint32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLIZV_IFGetDeviceInterfaceInfo", [&] {
        const InterfaceModule& interface = openInterfaceFrom(hIface);
        requireDeviceID(sDeviceID);
        listedDevice(interface, sDeviceID)
            .GetInterfaceParam(iInterfaceIndex, static_cast<DEVICE_INFO_CMD>(iInfoCmd), piType, pBuffer, piSize);
    });
}

GC_API TLIZV_IFSetInterfaceParam(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 const void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("TLIZV_IFSetInterfaceParam",
                          [&] { openInterfaceFrom(hIface).SetInfo(iInfoCmd, piType, pBuffer, piSize); });
}
