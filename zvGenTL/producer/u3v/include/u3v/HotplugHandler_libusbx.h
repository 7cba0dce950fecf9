#pragma once

#include "u3v/libusbTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/BlockingQueue.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CThread.h"

class DeviceModuleU3V_libusbx;

// The process-wide hot-plug handling on libusb (exists when libusb reports the capability): one callback for every
// USB device, registered while at least one device module is registered, maps arriving and leaving libusb devices
// onto the registered device modules. The callback runs inside libusb's event handling, where libusb allows nothing
// but libusb_get_device_descriptor: it only queues the event. Its thread handles arrivals (opening the device for its
// serial number) and removals (the device module's pipe reset and unplug report) and pumps libusb events in 100 ms
// slices. Created on first use and never destroyed.
class HotplugHandler_libusbx
{
public:
    static HotplugHandler_libusbx& instance();

    HotplugHandler_libusbx(const HotplugHandler_libusbx&) = delete;
    HotplugHandler_libusbx& operator=(const HotplugHandler_libusbx&) = delete;

    // From the device module's constructor: the first registration registers the callback (which reports the devices
    // present as arrived) and starts the thread. Not registered when the callback cannot be registered.
    void Register(const std::string& identifier, DeviceModuleU3V_libusbx* pDevice);
    // From the device module's destructor: afterwards neither the callback nor the thread touches the device. The
    // last one stops the thread (waiting for it without the handler lock) and deregisters the callback.
    void Unregister(const std::string& identifier, DeviceModuleU3V_libusbx* pDevice);

    // The libusb callback; user data is the handler. Always 0 (stay registered).
    static int OnHotPlugStub(libusb_context* pContext, libusb_device* pDevice, libusb_hotplug_event event,
                             void* pUserData);
    // Queues an arrival or removal of a USB3 Vision device with a serial number for the thread; takes no lock but
    // the queue's.
    void OnHotPlug(libusb_device* pDevice, libusb_hotplug_event event);

    // For the tests.
    size_t GetRegisteredDeviceCount() const;
    bool IsThreadRunning() const;

private:
    // What the callback saw; the libusb device is only compared once it has left.
    struct HotplugEvent
    {
        libusb_device* pDevice = nullptr;
        libusb_hotplug_event event = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
        uint16_t vendorID = 0;
        uint16_t productID = 0;
    };

    HotplugHandler_libusbx() = default;

    static void* HandleHotplugThreadStub(void* pArgument);
    void HandleHotplugThread(zv::CThread& thread);
    void HandleArrival(libusb_device* pDevice);
    // With a device list that holds the device.
    void HandlePresentArrival(libusb_device* pDevice);
    // The registered device the libusb device belonged to is told of its removal, under m_lock.
    void HandleRemoval(const HotplugEvent& removal);

    // Guards m_hHotPlug, both maps and m_pThread (the pointer, not the thread's work), and is held while a device
    // module is told of an arrival or removal, so that it cannot unregister and go meanwhile. Never taken inside
    // libusb's event handling (the callback), as its holder makes synchronous libusb calls; never held while the
    // thread is joined.
    mutable zv::CCriticalSection m_lock;
    libusb_hotplug_callback_handle m_hHotPlug = 0;
    std::map<std::string, DeviceModuleU3V_libusbx*> m_identifierToDevice;
    std::map<libusb_device*, DeviceModuleU3V_libusbx*> m_libusbDeviceToDevice;
    std::unique_ptr<zv::CThread> m_pThread;
    // Filled by the callback, emptied by the thread.
    zv::BlockingQueue<HotplugEvent> m_events;
};
