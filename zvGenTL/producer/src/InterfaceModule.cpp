#include "praxen/InterfaceModule.h"

#include "praxen/SystemModule.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <mutex>

namespace {

constexpr uint32_t kDefaultDeviceUpdateTimeoutMs = 1100;
constexpr uint32_t kMaximumDeviceUpdateTimeoutMs = 5000;

} // namespace

InterfaceModule::InterfaceModule()
    : TransportLayerLibInternalPort(mtInterface, nullptr),
      m_registers({{0x1000000, 384, true}, {0x2000000, 1192, false}, {0x80000000, 12, false}})
{
    using namespace interfaceRegisters;
    m_registers.Write32(kDeviceUpdateList, kCommandIdle);
    m_registers.Write32(kDeviceUpdateTimeoutMs, kDefaultDeviceUpdateTimeoutMs);
    m_registers.Write32(kAutoDeleteLostDevicesEnable, 1);
    m_registers.Write32(kDeviceUpdateTimeoutMaximumMs, kMaximumDeviceUpdateTimeoutMs);
    m_registers.Write32(kInterfaceTLVersionMajor, 1);
}

InterfaceModule::~InterfaceModule() = default;

std::string InterfaceModule::GetPortID() const
{
    return zv::sprintf("%s_%s_%s_Port", kProducerVendorName, GetModuleName().c_str(), GetInterfaceID().c_str());
}

uint8_t* InterfaceModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize,
                                            size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

std::string InterfaceModule::GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
        return GetInterfaceID();
    case INTERFACE_INFO_DISPLAYNAME:
        return GetDisplayName();
    case INTERFACE_INFO_TLTYPE:
        return GetTLType();
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                                  zv::InterfaceInfoCmdToString(iInfoCmd)));
    }
}

void InterfaceModule::GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const
{
    zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
}

INFO_DATATYPE InterfaceModule::GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case INTERFACE_INFO_ID:
    case INTERFACE_INFO_DISPLAYNAME:
    case INTERFACE_INFO_TLTYPE:
        return INFO_DATATYPE_STRING;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", iInfoCmd,
                                                  zv::InterfaceInfoCmdToString(iInfoCmd)));
    }
}

void InterfaceModule::FillSystemInterfaceInfo(SystemRegisters&) {}

void InterfaceModule::GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    zv::CheckInfoQueryPointers(piType, piSize);
    *piType = GetInfoDataType(iInfoCmd);
    GetInfoValue(iInfoCmd, pBuffer, piSize);
}

std::string InterfaceModule::GetInterfaceID() const
{
    std::scoped_lock lock(GetRegisterLock());
    return m_registers.ReadText(interfaceRegisters::kInterfaceID, interfaceRegisters::kInterfaceIDBytes);
}
