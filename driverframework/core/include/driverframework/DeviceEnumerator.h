#pragma once

#include "driverframework/DeviceBase.h"

#include "base/LogMsgWriter.h"
#include "proptree/kelvaneTypes.h"

#include <map>
#include <memory>
#include <string>

namespace zv {

// The device enumerator of a driver plug-in: one per plug-in and process, created by its first DriverEnum call and
// deleted by DriverEnumClose. Owns the plug-in's device objects and offers the plug-in-wide "Callbacks" list. Not
// locked: only Enumerate and the destructor change the device map.
class DeviceEnumerator
{
public:
    // hDeviceList: the device manager's device list. pLogWriter: the plug-in's writer, not null, not owned; it
    // outlives the enumerator. Reports the processor's features to it (information level, error level when the
    // query fails) and switches on dynamic adjustment of the OpenMP thread count for the whole process.
    DeviceEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter);
    // Deletes every device object; their entries stay in the device list.
    virtual ~DeviceEnumerator();
    DeviceEnumerator(const DeviceEnumerator&) = delete;
    DeviceEnumerator& operator=(const DeviceEnumerator&) = delete;

    // Detects the reachable devices, adds a device object for every new serial and returns the number of devices.
    virtual int Enumerate() = 0;
    // Creates the "Callbacks" list below the library-wide feature list: 0. Without a usable library-wide feature list
    // it writes an information line to pLogWriter and returns -2133 (DMR_NEWER_LIBRARY_REQUIRED), creating nothing.
    // Other property-tree failures throw. Derived enumerators that extend the list call this first.
    virtual int RegisterLibWideFeatures(const ILogMsgWriter* pLogWriter);

protected:
    // Keyed by the serial that names the device's entry list. Owns the device objects.
    std::map<std::string, std::unique_ptr<DeviceBase>> m_devices;
    HOBJ m_hDeviceList;
    const ILogMsgWriter* m_pLogWriter;
    // The "Callbacks" list; INVALID_ID until RegisterLibWideFeatures has created it.
    HOBJ m_hCallbacks;
};

} // namespace zv
