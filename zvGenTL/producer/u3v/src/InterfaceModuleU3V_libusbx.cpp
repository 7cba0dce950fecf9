#include "u3v/InterfaceModuleU3V_libusbx.h"

#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"

InterfaceModuleU3V_libusbx::InterfaceModuleU3V_libusbx(const zv::USBHostControllerRecord& controller)
    : InterfaceModuleU3V(controller), m_pEnumerator(std::make_unique<libusbx::DeviceEnumerator>())
{
}

InterfaceModuleU3V_libusbx::~InterfaceModuleU3V_libusbx()
{
    while (!GetDevices().empty()) {
        DeleteDevice(GetDevices().size() - 1);
    }
}

std::unique_ptr<DeviceModuleU3V> InterfaceModuleU3V_libusbx::CreateDeviceModule(const zv::USBDeviceRecord& record,
                                                                                const std::string&,
                                                                                uint32_t deviceIndex)
{
    return std::make_unique<DeviceModuleU3V_libusbx>(record, deviceIndex, this, *m_pEnumerator);
}

void InterfaceModuleU3V_libusbx::UpdateUSBDeviceList(const ILogMsgWriter& log)
{
    m_pEnumerator->enumerate(log, libusbx::DeviceEnumerator::kAnyID, libusbx::DeviceEnumerator::kAnyID);
}
