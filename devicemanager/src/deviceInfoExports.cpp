// DMR_GetDeviceInfoEx and DMR_GetDriverHandle.
#include "base/textHelpers.h"
#include "deviceExports.h"
#include "osAbstraction/CMutex.h"
#include "propertyTreeAccess.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kGetDeviceInfoEx = "DMR_GetDeviceInfoEx";
constexpr const char* kGetDriverHandle = "DMR_GetDriverHandle";

enum TDeviceInfoType
{
    ditRecord = 0,
    ditInUseByOtherProcess = 1,
    ditDriverList = 2,
};

// The information record: packed, 200 bytes.
constexpr size_t kTextFieldSize = 38;
constexpr size_t kSerialOffset = 0;
constexpr size_t kFamilyOffset = 38;
constexpr size_t kProductOffset = 76;
constexpr size_t kFirmwareVersionOffset = 114;
constexpr size_t kDeviceIDOffset = 118;
constexpr size_t kFamilyNameOffset = 122;
constexpr size_t kModelNameOffset = 160;
constexpr size_t kDeviceInfoRecordSize = 200;
constexpr size_t kInt32InfoSize = sizeof(int32_t);

using DeviceInfoRecord = std::array<char, kDeviceInfoRecordSize>;

// At most kTextFieldSize characters; a text of that length or more fills the field without a terminating zero.
void putText(DeviceInfoRecord& record, size_t offset, const std::string& text)
{
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), kTextFieldSize));
}

void putInt(DeviceInfoRecord& record, size_t offset, int32_t value)
{
    std::memcpy(record.data() + offset, &value, sizeof(value));
}

// The value of the property named name below the device list, else the device's own property fallback.
std::string preferredText(const zv::Device& device, const char* name, const char* fallback)
{
    const HOBJ hPreferred = zv::findBelow(device.handle(), name);
    return hPreferred != INVALID_ID ? zv::readValueAsString(hPreferred) : device.readText(fallback);
}

DeviceInfoRecord buildRecord(const zv::Device& device)
{
    DeviceInfoRecord record{};
    const HOBJ hList = device.deviceList();
    putText(record, kSerialOffset, device.readText("Serial"));
    putText(record, kFamilyOffset, device.readText("Family"));
    putText(record, kProductOffset, device.readText("Product"));
    putInt(record, kFirmwareVersionOffset, zv::readInt(zv::entryByName(hList, "FirmwareVersion")));
    putInt(record, kDeviceIDOffset, zv::readInt(zv::entryByName(hList, "DeviceID")));
    putText(record, kFamilyNameOffset, preferredText(device, "DeviceFamilyName", "Family"));
    putText(record, kModelNameOffset, preferredText(device, "DeviceModelName", "Product"));
    return record;
}

void putInt32Info(void* pInfo, int32_t value)
{
    std::memcpy(pInfo, &value, sizeof(value));
}

// Type 1: whether another process uses the device, by the plug-in's answer when it guards its devices itself.
int readInUse(const zv::Device& device, void* pInfo, size_t* pInfoSize)
{
    const std::shared_ptr<zv::DriverLibAccess> pDriver = zv::deviceManager().driverOf(device);
    *pInfoSize = kInt32InfoSize;
    if (pDriver == nullptr) {
        const std::string text = zv::sprintf("Can't find driver for %s", device.entryName().c_str());
        zv::quandorLog().writeError("%s: ERROR!!! %s\n", kGetDeviceInfoEx, text.c_str());
        return zv::setDeviceManagerLastError(DMR_INTERNAL_ERROR, text);
    }
    if (pDriver->guardsItsDevices()) {
        ParamRecord in{};
        in.type = prtHandle;
        in.value.hObj = device.handle();
        int32_t isInUse = 0;
        const int result = pDriver->askParam(QUANDOR_DRIVER_PARAM_DEVICE_IN_USE, &in, 1, &isInUse);
        if (result != 0)
            return result;
        putInt32Info(pInfo, isInUse);
        return 0;
    }
    putInt32Info(pInfo, zv::CMutex::isLockedByOtherProcess(device.mutexName().c_str()) ? 1 : 0);
    return 0;
}

int getDeviceInfo(const zv::Device& device, int32_t infoType, void* pInfo, size_t* pInfoSize)
{
    if (infoType != ditRecord && infoType != ditInUseByOtherProcess && infoType != ditDriverList)
        throw zv::EInvalidInputParameter(zv::sprintf("Invalid/unsupported value for 'infoType'(%d)", infoType));
    const size_t infoSize = infoType == ditRecord ? kDeviceInfoRecordSize : kInt32InfoSize;
    if (pInfo == nullptr) {
        *pInfoSize = infoSize;
        return 0;
    }
    if (infoType != ditRecord && *pInfoSize < kInt32InfoSize) {
        *pInfoSize = kInt32InfoSize;
        return DMR_INPUT_BUFFER_TOO_SMALL;
    }
    switch (infoType) {
    case ditRecord: {
        if (!zv::componentExists(device.handle()))
            return zv::setDeviceManagerLastError(DMR_DEV_NOT_FOUND, "Device not found");
        const DeviceInfoRecord record = buildRecord(device);
        const size_t callerSize = *pInfoSize;
        std::memcpy(pInfo, record.data(), std::min(callerSize, record.size()));
        if (callerSize > record.size())
            std::memset(static_cast<char*>(pInfo) + record.size(), 0, callerSize - record.size());
        *pInfoSize = kDeviceInfoRecordSize;
        return 0;
    }
    case ditInUseByOtherProcess:
        return readInUse(device, pInfo, pInfoSize);
    default: {
        const zv::DeviceManager& manager = zv::deviceManager();
        const HOBJ hDriverList = zv::entryByName(zv::listHandleOf(manager.m_hDrivers), device.readText("DriverLib"));
        putInt32Info(pInfo, static_cast<int32_t>(hDriverList));
        *pInfoSize = kInt32InfoSize;
        return 0;
    }
    }
}

} // namespace

extern "C" QUANDOR_API int DMR_GetDeviceInfoEx(int32_t hDev, int32_t infoType, void* pInfo, size_t* pInfoSize)
{
    return zv::dmrFrame(kGetDeviceInfoEx, [&]() -> int {
        zv::requireNotNull(pInfoSize, "pInfoSize");
        return zv::runOnDevice(
            hDev, [&](zv::Device& device) -> int { return getDeviceInfo(device, infoType, pInfo, pInfoSize); });
    });
}

extern "C" QUANDOR_API int DMR_GetDriverHandle(int32_t hDev, int32_t* pHDrv)
{
    return zv::dmrFrame(kGetDriverHandle, [&]() -> int {
        zv::requireNotNull(pHDrv, "pHDrv");
        return zv::runOnDevice(hDev, [&](zv::Device& device) -> int {
            *pHDrv = device.driverHandle();
            return 0;
        });
    });
}
