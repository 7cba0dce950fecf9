#pragma once

#include "osAbstraction/CCriticalSection.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// The device manager's view of one detected device, keyed by its handle in "Devices".
class Device
{
public:
    explicit Device(HOBJ hDev);
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HOBJ handle() const { return m_hDev; }
    HOBJ deviceList() const { return m_hDeviceList; }

    // Serialises the per-device exports; taken after the detected-device map's lock.
    CCriticalSection m_lock;

private:
    HOBJ m_hDev;
    HOBJ m_hDeviceList;
};

} // namespace zv
