#pragma once

#include "u3v/DeviceModuleU3V.h"
#include "u3v/libusbTypes.h"

#include <memory>
#include <string>
#include <vector>

class U3VImpl;
class U3VEventBuffer_libusbx;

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
    // enumerator: the interface module's, which outlives the device module. Registers with the hot-plug handler when
    // libusb offers hot-plug.
    DeviceModuleU3V_libusbx(const zv::USBDeviceRecord& discoveryRecord, uint32_t deviceIndex, InterfaceModule* pParent,
                            libusbx::DeviceEnumerator& enumerator);
    // ShutdownDevice first; the USB state goes last.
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

    // The USB serial number of the discovery record (string key 2).
    std::string GetUSBSerialNumber() const;
    // From the hot-plug handler's thread, under its lock (never inside libusb's event handling): the device is back
    // (access READONLY and an ARRIVAL line), or gone (a REMOVAL line, the event thread told to stop, its pipe reset
    // under the control channel lock, OnDeviceUnplugged). The handler reaches the device from its registration in
    // the constructor on, so no virtual function is dispatched here.
    void OnHotplugArrival(const std::string& serial);
    void OnHotplugRemoval(const std::string& serial);

protected:
    // Leaves the hot-plug handler, closes the streams and an open device and ends the event thread: afterwards no
    // thread of the device calls into it. A subclass calls it first in its own destructor, as its part goes before
    // this destructor runs. Later calls find nothing left to do.
    void ShutdownDevice();
    // Halts the endpoint, clears the halt and claims the pipe's interface again; the result of that claim.
    int AbortAndResetPipe(U3VPipe* pPipe) override;
    bool CleanUp() override;
    void OpenUSBDevice() override;
    void SetupEventChannel() override;
    void EnumerateDescriptors() override;
    int TransferOnControlPipe(U3VPipe& pipe, size_t length, size_t& transferred, uint32_t timeout_ms) override;
    std::string DescribeTransferResult(int result) const override;
    void EventThread() override;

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

    // The event thread's transfers.
    using EventBuffers = std::vector<std::shared_ptr<U3VEventBuffer_libusbx>>;
    // libusb_alloc_transfer(0); null after a line.
    libusb_transfer* AllocTransferHandle();
    // Fills the buffer's transfer for the event pipe and submits it; libusb's result (queued on 0).
    int SubmitEventBuffer(U3VEventBuffer_libusbx& buffer);
    // Cancels every queued transfer not cancelled yet.
    void CleanUpTransferHandle(const EventBuffers& buffers);
    // Sleeps up to pause_ms, less when the event thread is told to stop.
    void PauseWhileRunning(uint32_t pause_ms);
    // The end of the event thread: cancels, waits for libusb to report every queued transfer, resets the pipe and
    // frees the transfers.
    void FinishEventBuffers(EventBuffers& buffers);

    std::unique_ptr<U3VImpl> pU3VImpl_;
    libusbx::DeviceEnumerator& m_enumerator;
    // The identifier this module registered with the hot-plug handler under; empty when it did not.
    std::string m_hotplugIdentifier;
};
