#pragma once

#include "u3v/libusbTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "osAbstraction/CCriticalSection.h"

class ILogMsgWriter;

namespace libusbx {

// One device of libusb's device list.
struct DeviceInfo
{
    libusb_device_descriptor descriptor{};
    // Not owned: valid while the enumerator that listed it holds its list (until its next enumerate or its end).
    libusb_device* pDevice_ = nullptr;
};

// "VID%04X_PID%04X_%s" of the vendor ID, the product ID and the serial number text (empty when unreadable): the
// identifier of a USB device throughout the libusb back end.
std::string makeDeviceIdentifier(uint16_t vendorID, uint16_t productID, const std::string& serialNumber);

// The USB devices that libusb reports, by identifier, through the process-wide LibraryAdapter. Every call runs
// under the enumerator's lock, libusb calls included; any thread may call.
class DeviceEnumerator
{
public:
    // Vendor and product ID of enumerate that together select the USB3 Vision device class.
    static constexpr uint32_t kAnyID = 0xFFFFFFFF;

    DeviceEnumerator();
    // Gives the held device list back to libusb (which the adapter must still have bound).
    virtual ~DeviceEnumerator();
    DeviceEnumerator(const DeviceEnumerator&) = delete;
    DeviceEnumerator& operator=(const DeviceEnumerator&) = delete;

    // Rebuilds the list, giving the previous libusb list back first. vendorID and productID both kAnyID keep every
    // device of class 0xEF/0x02/0x01; otherwise both must equal the device's IDs (compared in 16 bits). Failures are
    // logged per device on logger and skip that device. Returns whether the list is empty afterwards. An adapter
    // without libusb context lists nothing.
    bool enumerate(const ILogMsgWriter& logger, uint32_t vendorID, uint32_t productID);
    // Copies the entry of identifier into info; a miss is logged with every identifier listed.
    bool getDeviceInfo(const std::string& identifier, DeviceInfo& info, const ILogMsgWriter& logger);
    // The result of openDevice for an identifier that is not listed.
    static constexpr int kNotListed = 1;
    // Copies the entry of identifier into info and opens its device into *pHandle, both under the enumerator's lock,
    // so that a rescan on another thread cannot free the device in between (the handle keeps it). libusb_open's
    // result, or kNotListed after the miss is logged as by getDeviceInfo.
    int openDevice(const std::string& identifier, DeviceInfo& info, libusb_device_handle** pHandle,
                   const ILogMsgWriter& logger);
    // Appends the entries with these IDs (compared in 16 bits) in identifier order; returns the size of infos.
    size_t getDeviceInfosByVidPid(std::vector<DeviceInfo>& infos, uint32_t vendorID, uint32_t productID);

private:
    void releaseDeviceList();
    // The entry of identifier, or null after the miss is logged; with m_lock held.
    const DeviceInfo* findEntry(const std::string& identifier, const ILogMsgWriter& logger) const;

    // Guarded by m_lock.
    std::map<std::string, DeviceInfo> m_deviceList;
    // Guards the whole object.
    zv::CCriticalSection m_lock;
    // The list of the last successful libusb_get_device_list, holding one reference per device; null when none.
    libusb_device** ppDeviceList_ = nullptr;
};

} // namespace libusbx
