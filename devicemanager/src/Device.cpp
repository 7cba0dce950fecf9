#include "Device.h"

#include "propertyTreeAccess.h"

namespace zv {

namespace {

// The entry of name in the list hInList lies in, INVALID_ID when there is none.
HOBJ entryIfPresent(HOBJ hInList, const char* name)
{
    return hasEntry(hInList, name) ? entryByName(hInList, name) : INVALID_ID;
}

} // namespace

Device::Device(HOBJ hDev) : m_hDev(hDev), m_hDeviceList(firstChild(hDev)), m_entryName(componentName(hDev))
{
    m_hSetDeviceID = entryIfPresent(m_hDeviceList, "SetDeviceID@ii");
    m_hUpdateFirmware = entryIfPresent(m_hDeviceList, "UpdateFirmware@i");
    const HOBJ hUserData = entryIfPresent(m_hDeviceList, "UserData");
    if (hUserData != INVALID_ID && (componentType(hUserData) & ctList) != 0) {
        const HOBJ hUserDataList = firstChild(hUserData);
        m_hCreateUserData = entryIfPresent(hUserDataList, "CreateUserDataEntry@i");
        m_hDeleteUserData = entryIfPresent(hUserDataList, "DeleteUserDataEntry@ii");
        m_hWriteUserData = entryIfPresent(hUserDataList, "WriteUserDataToHardware@i");
    }
}

std::string Device::readText(const char* name) const
{
    return readValueAsString(entryByName(m_hDeviceList, name));
}

} // namespace zv
