// The boot request and boot loader writes of the maker's USB3 cameras.
#include "gentlconsumer/DevicePelkan.h"

#include "devicePelkanCodes.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

namespace zv {

int DevicePelkan::SendBootRequest(int32_t command, const char* pFunction, const char* pArguments)
{
    if (m_hDev.load() != nullptr)
        return kDevAccessDenied;
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const uint8_t doIt = 1;
    const GC_ERROR result = m_pProducer->pTLIZV_DevSetParam_ != nullptr
                                ? m_pProducer->pTLIZV_DevSetParam_(m_hDev.load(), command, &doIt, sizeof(doIt))
                                : GC_ERR_NOT_IMPLEMENTED;
    if (result != GC_ERR_SUCCESS) {
        m_pProducer->LogCallFailure(GetLogWriter(), pFunction, "pTLIZV_DevSetParam_", pArguments, result);
        // A request the producer refused is reported, not taken for done.
        return GCErrorToDriverErrorCode(result);
    }
    return 0;
}

int DevicePelkan::UpdateBootProgrammer()
{
    if (!IsArdex3BootProgrammerOutdated())
        return 0;
    return SendBootRequest(DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER, "UpdateBootProgrammer",
                           "( m_hDev, GenTL::DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER, &doIt, sizeof( doIt ) )");
}

int DevicePelkan::WriteBootLoaderAndBootProgrammer()
{
    return SendBootRequest(
        DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER, "WriteBootLoaderAndBootProgrammer",
        "( m_hDev, GenTL::DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER, &doIt, sizeof( doIt ) )");
}

int DevicePelkan::UpdateFirmwareKRV_CA_RG()
{
    INFO_DATATYPE dataType = INFO_DATATYPE_BOOL8;
    const uint8_t doUpdate = 1;
    size_t bufSize = sizeof(doUpdate);
    const GC_ERROR result = m_pProducer->pTLIZV_IFSetDeviceInfo_ != nullptr
                                ? m_pProducer->pTLIZV_IFSetDeviceInfo_(GetInterfaceHandle(), m_deviceID.c_str(),
                                                                       DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_RG,
                                                                       &dataType, &doUpdate, &bufSize)
                                : GC_ERR_NOT_IMPLEMENTED;
    if (result != GC_ERR_SUCCESS)
        m_pProducer->LogCallFailure(GetLogWriter(), "UpdateFirmwareKRV_CA_RG", "pTLIZV_IFSetDeviceInfo_",
                                    "( GetInterfaceHandle(), m_deviceID.c_str(), "
                                    "GenTL::DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_RG, &dataType, &doUpdate, &bufSize )",
                                    result);
    return GCErrorToDriverErrorCode(result);
}

} // namespace zv
