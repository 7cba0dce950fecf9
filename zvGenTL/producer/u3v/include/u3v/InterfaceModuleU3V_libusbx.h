#pragma once

#include "u3v/InterfaceModuleU3V.h"

#include <memory>

namespace libusbx {
class DeviceEnumerator;
}

// The USB3 Vision interface on libusb: owns the libusb device list of its controller, which its device modules use.
class InterfaceModuleU3V_libusbx : public InterfaceModuleU3V
{
public:
    explicit InterfaceModuleU3V_libusbx(const zv::USBHostControllerRecord& controller);
    // The devices go before the enumerator they borrow.
    ~InterfaceModuleU3V_libusbx() override;

protected:
    std::unique_ptr<DeviceModuleU3V> CreateDeviceModule(const zv::USBDeviceRecord& record, const std::string& serial,
                                                        uint32_t deviceIndex) override;
    void UpdateUSBDeviceList(const ILogMsgWriter& log) override;

private:
    std::unique_ptr<libusbx::DeviceEnumerator> m_pEnumerator;
};
