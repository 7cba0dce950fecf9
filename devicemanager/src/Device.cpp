#include "Device.h"

#include "DeviceDriverFunctionInterface.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "objectHandles.h"
#include "propertyTreeAccess.h"

namespace zv {

namespace {

// The entry of name in the list hInList lies in, INVALID_ID when there is none.
HOBJ entryIfPresent(HOBJ hInList, const char* name)
{
    return hasEntry(hInList, name) ? entryByName(hInList, name) : INVALID_ID;
}

bool isSameList(HOBJ hFirst, HOBJ hSecond)
{
    return (hFirst & ~kEntryIndexMask) == (hSecond & ~kEntryIndexMask);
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
        m_hUserDataEntries = entryIfPresent(hUserDataList, "Entries");
    }
}

std::string Device::readText(const char* name) const
{
    return readValueAsString(entryByName(m_hDeviceList, name));
}

int Device::setDeviceID(int32_t newID) const
{
    return DeviceDriverFunctionInterface::invokeMethodI(m_hSetDeviceID, newID);
}

int Device::updateFirmware() const
{
    return DeviceDriverFunctionInterface::invokeMethod(m_hUpdateFirmware);
}

int Device::writeUserDataToHardware() const
{
    return DeviceDriverFunctionInterface::invokeMethod(m_hWriteUserData);
}

int Device::createUserDataEntry(int32_t* phEntry) const
{
    if (!DeviceDriverFunctionInterface::isCallable(m_hCreateUserData))
        return DeviceDriverFunctionInterface::notAvailable();
    ParamRecord records[1]{};
    records[0].type = prtHandle;
    records[0].value.hObj = INVALID_ID;
    const int result =
        DeviceDriverFunctionInterface::invokeMethodWithRecords(m_hCreateUserData, records, std::size(records));
    if (phEntry != nullptr)
        *phEntry = static_cast<int32_t>(records[0].value.hObj);
    return result;
}

int Device::deleteUserDataEntry(HOBJ hEntry) const
{
    if (!DeviceDriverFunctionInterface::isCallable(m_hDeleteUserData))
        return DeviceDriverFunctionInterface::notAvailable();
    // Only the entry index travels to the plug-in, so a handle of any other list would delete an unrelated entry.
    HOBJ hIndexed = INVALID_ID;
    if (isListPresent(m_hUserDataEntries) && componentExists(hEntry)) {
        if (isSameList(hEntry, listHandleOf(m_hUserDataEntries)))
            hIndexed = hEntry;
        else
            for (HOBJ h = firstChild(m_hUserDataEntries); componentExists(h) && hIndexed == INVALID_ID;
                 h = nextSibling(h))
                if ((componentType(h) & ctList) != 0 && isSameList(hEntry, listHandleOf(h)))
                    hIndexed = h;
    }
    if (hIndexed == INVALID_ID)
        return setDeviceManagerLastError(
            DMR_INVALID_PARAMETER,
            sprintf("The provided handle(0x%08x) does NOT reference a user data entry of this device", hEntry));
    return DeviceDriverFunctionInterface::invokeMethodI(m_hDeleteUserData,
                                                        static_cast<int32_t>(hIndexed & kEntryIndexMask));
}

} // namespace zv
