#include "praxen/DeviceAccessLock.h"

#include "gentlcommon/GenTL.h"

namespace {

void take(std::unique_ptr<zv::CMutex>& pLock, const std::string& name)
{
    if (!pLock)
        pLock = std::make_unique<zv::CMutex>(true, name.c_str());
}

} // namespace

DeviceAccessLock::DeviceAccessLock(const std::string& baseName) : m_baseName(baseName) {}

DeviceAccessLock::~DeviceAccessLock() = default;

void DeviceAccessLock::Diridor(uint32_t accessMode)
{
    switch (accessMode) {
    case DEVICE_ACCESS_READONLY:
        take(m_pInUse, GetInUseName());
        break;
    case DEVICE_ACCESS_CONTROL:
        take(m_pControl, GetControlName());
        break;
    case DEVICE_ACCESS_EXCLUSIVE:
        take(m_pExclusive, GetExclusiveName());
        take(m_pControl, GetControlName());
        break;
    default:
        break;
    }
}

void DeviceAccessLock::ReleaseAbove(uint32_t accessMode)
{
    if (accessMode < DEVICE_ACCESS_READONLY)
        m_pInUse.reset();
    if (accessMode < DEVICE_ACCESS_CONTROL)
        m_pControl.reset();
    if (accessMode < DEVICE_ACCESS_EXCLUSIVE)
        m_pExclusive.reset();
}

void DeviceAccessLock::Release()
{
    m_pExclusive.reset();
    m_pControl.reset();
    m_pInUse.reset();
}

bool DeviceAccessLock::IsExclusiveLocked() const
{
    return zv::CMutex::isLockedByOtherProcess(GetExclusiveName().c_str());
}

bool DeviceAccessLock::IsControlLocked() const
{
    return zv::CMutex::isLockedByOtherProcess(GetControlName().c_str());
}

bool DeviceAccessLock::IsInUseLocked() const
{
    return zv::CMutex::isLockedByOtherProcess(GetInUseName().c_str());
}
