#pragma once

#include "u3v/DeviceModuleU3V.h"
#include "u3v/libusbTypes.h"

#include <memory>
#include <string>

class U3VImpl;

namespace libusbx {
class DeviceEnumerator;
}

namespace zv {
class DataStreamModuleU3V_libusbx;
}

// The USB3 Vision device module on libusb (through the process-wide libusbx::LibraryAdapter): opens the device
// through its interface's enumerator, walks the descriptors into pipes, claims the control interface, runs the
// control exchange as synchronous bulk transfers, halts and resets pipes, and closes the device.
class DeviceModuleU3V_libusbx : public DeviceModuleU3V
{
public:
    // enumerator: the interface module's, which outlives the device module.
    DeviceModuleU3V_libusbx(const zv::USBDeviceRecord& discoveryRecord, uint32_t deviceIndex, InterfaceModule* pParent,
                            libusbx::DeviceEnumerator& enumerator);
    // Closes an open device; the USB state goes last.
    ~DeviceModuleU3V_libusbx() override;

    // The stream's interface leaves the claimed set (CloseStreamChannel).
    void OnStreamClosing(uint32_t index, zv::DataStreamModule* pStream) override;
    // An index without streaming pipe throws zv::ETLInvalidIndex, a device not opened for control
    // zv::ETLGeneralError, a libusb without libusb_handle_events_timeout_completed zv::ETLNotImplemented, all before
    // any libusb call; a failed claim of the streaming interface zv::ETLGeneralError.
    zv::DataStreamModule* CreateStream(uint32_t index) override;

    // Copies the device's entry of the enumerator's list; a miss is logged and changes nothing.
    void SetDeviceInfoFromEnumerator();
    void CloseStreamChannel(uint32_t index);

    // The libusb state, for the tests.
    const U3VImpl& GetImpl() const { return *pU3VImpl_; }

protected:
    // Halts the endpoint, clears the halt and claims the pipe's interface again; the result of that claim.
    int AbortAndResetPipe(U3VPipe* pPipe) override;
    bool CleanUp() override;
    void OpenUSBDevice() override;
    void SetupEventChannel() override;
    void EnumerateDescriptors() override;
    int TransferOnControlPipe(U3VPipe& pipe, size_t length, size_t& transferred, uint32_t timeout_ms) override;
    std::string DescribeTransferResult(int result) const override;

private:
    // The stream resets its pipe.
    friend class zv::DataStreamModuleU3V_libusbx;

    // "VID%04X_PID%04X_%s" with the USB serial number of the discovery record.
    std::string Identifier() const;
    // One interface descriptor (an alternate setting) of the configuration.
    void ParseDescriptor(const libusb_interface_descriptor& descriptor);
    // Creates the control and event pipes from the endpoints of the claimed control interface and the event
    // interface.
    void CreatePipes(const libusb_config_descriptor& configuration);
    void HaltEndpoint(uint8_t endpointAddress);

    std::unique_ptr<U3VImpl> pU3VImpl_;
    libusbx::DeviceEnumerator& m_enumerator;
};
