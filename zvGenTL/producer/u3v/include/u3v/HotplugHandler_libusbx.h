#pragma once

#include "u3v/libusbTypes.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "base/BlockingQueue.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CThread.h"

class DeviceModuleU3V_libusbx;

// The process-wide hot-plug handling on libusb (exists when libusb reports the capability): one callback for every
// USB device, registered while at least one device module is registered, maps arriving and leaving libusb devices
// onto the registered device modules; its thread opens arrived devices and pumps libusb events in 100 ms slices.
// Created on first use and never destroyed.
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
    void OnHotPlug(libusb_device* pDevice, libusb_hotplug_event event);

    // For the tests.
    size_t GetRegisteredDeviceCount() const;
    bool IsThreadRunning() const;

private:
    HotplugHandler_libusbx() = default;

    static void* HandleHotplugThreadStub(void* pArgument);
    void HandleHotplugThread(zv::CThread& thread);
    void HandleArrival(libusb_device* pDevice);
    // With a device list that holds the device.
    void HandlePresentArrival(libusb_device* pDevice);

    // Guards m_hHotPlug, both maps and m_pThread (the pointer, not the thread's work). Taken by the callback inside
    // libusb's event handling; never held while the thread is joined.
    mutable zv::CCriticalSection m_lock;
    libusb_hotplug_callback_handle m_hHotPlug = 0;
    std::map<std::string, DeviceModuleU3V_libusbx*> m_identifierToDevice;
    std::map<libusb_device*, DeviceModuleU3V_libusbx*> m_libusbDeviceToDevice;
    std::unique_ptr<zv::CThread> m_pThread;
    zv::BlockingQueue<libusb_device*> m_arrivals;
};
