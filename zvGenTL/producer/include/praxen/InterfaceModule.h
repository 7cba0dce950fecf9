#pragma once

#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"

#include "base/CountedInstance.h"
#include "gentlcommon/GenTL.h"

#include <cstdint>
#include <string>

class SystemRegisters;

inline constexpr char kInterfaceModuleClassName[] = "InterfaceModule";

// Register addresses of the interface module that the System module and the technologies use.
namespace interfaceRegisters {
inline constexpr uint64_t kDeviceUpdateList = 0x100011C;
inline constexpr uint64_t kDeviceUpdateTimeoutMs = 0x1000120;
inline constexpr uint64_t kAutoDeleteLostDevicesEnable = 0x1000124;
inline constexpr uint64_t kInterfaceID = 0x2000010;
inline constexpr size_t kInterfaceIDBytes = 256;
inline constexpr uint64_t kInterfaceDisplayName = 0x2000110;
inline constexpr size_t kInterfaceDisplayNameBytes = 256;
inline constexpr uint64_t kInterfaceType = 0x2000210;
inline constexpr uint64_t kInterfaceTLVersionMajor = 0x2000214;
inline constexpr uint64_t kDeviceUpdateTimeoutMaximumMs = 0x200000C;
inline constexpr uint32_t kCommandIdle = 0xFFFFFFFF;
} // namespace interfaceRegisters

// Device-update-list behaviour of an interface (zvDeviceUpdateListBehaviour).
enum DeviceUpdateListBehaviour : uint32_t
{
    dulbNotConfigured = 0,
    dulbForceIgnore = 1,
    dulbForceEnumerate = 2
};

// The GenTL interface of one host-side interface of a technology (a network adapter, a USB host controller):
// its registers and description as a port, and its information queries. The technologies derive from it; their
// enumerator creates and deletes the modules.
class InterfaceModule : public TransportLayerLibInternalPort
{
public:
    ~InterfaceModule() override;

    std::string GetModuleName() const override { return "TLInterface"; }
    // "Kestrow_TLInterface_<InterfaceID>_Port".
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "InterfacePort"; }
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;

    virtual std::string GetDisplayName() const = 0;
    // INTERFACE_INFO_ID, _DISPLAYNAME and _TLTYPE; technologies answer their own commands first. Any other
    // command throws zv::ETLInvalidParameter "Unsupported value for iInfoCmd(%d(%s)) in value section".
    virtual std::string GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const;
    // The value of a command into pBuffer by the GenTL size rules (the three texts by zv::CopyStringToUserBuffer).
    virtual void GetInfoValue(INTERFACE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) const;
    // INFO_DATATYPE_STRING for the three texts; any other command throws zv::ETLInvalidParameter
    // "Unsupported value for iInfoCmd(%d(%s)) in type section".
    virtual INFO_DATATYPE GetInfoDataType(INTERFACE_INFO_CMD iInfoCmd) const;
    // Writes the technology's details of this interface into the System module's selected-interface registers.
    virtual void FillSystemInterfaceInfo(SystemRegisters& registers);

    // The interface info query: both pointers checked, then *piType and the value.
    void GetInfo(INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const;
    // The InterfaceID register text.
    std::string GetInterfaceID() const;
    uint32_t GetDeviceUpdateListBehaviour() const { return m_deviceUpdateListBehaviour; }
    void SetDeviceUpdateListBehaviour(uint32_t behaviour) { m_deviceUpdateListBehaviour = behaviour; }

protected:
    InterfaceModule();

    RegisterBlock& Registers() { return m_registers; }
    const RegisterBlock& Registers() const { return m_registers; }

private:
    // Guarded by the register lock of the port base.
    RegisterBlock m_registers;
    // Changed under the global producer lock.
    uint32_t m_deviceUpdateListBehaviour = dulbNotConfigured;
    [[no_unique_address]] zv::CountedInstance<InterfaceModule, kInterfaceModuleClassName> m_instanceCount;
};
