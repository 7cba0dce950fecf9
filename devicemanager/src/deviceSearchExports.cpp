// DMR_GetDevice and DMR_GetDeviceWithStringID: finding a detected device by serial, family or product.
#include "DeviceManager.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "propertyTreeAccess.h"
#include "wildcardMatch.h"

#include <cstring>

namespace {

constexpr const char* kGetDevice = "DMR_GetDevice";
constexpr const char* kGetDeviceWithStringID = "DMR_GetDeviceWithStringID";
constexpr const char* kSearch = "getDevice";
constexpr int kInvalidModeLine = 607;
constexpr int kSearchErrorLine = 656;
// The low byte of a search mode selects the property; this bit adds the device-ID test.
constexpr int32_t kSearchModeByteMask = 0xFF;
constexpr int32_t kSearchByDeviceIDFlag = 0x8000;

struct SearchProperty
{
    const char* name;
    const char* secondChance; // searched anywhere below the device list when the first does not match; may be null
};

// By mode byte 1, 2, 3.
constexpr SearchProperty kSearchProperties[] = {
    {"Serial", nullptr},
    {"Family", "DeviceFamilyName"},
    {"Product", "DeviceModelName"},
};

// The device ID to look for: a number (DMR_GetDevice) or a text (DMR_GetDeviceWithStringID).
struct DeviceIDQuery
{
    int32_t number;
    const char* pText; // null: compare number
};

bool isMatchingEntry(HOBJ hDev, const SearchProperty& property, const char* pSearchString, char wildcard)
{
    if (zv::isWildcardMatch(zv::readValueAsString(zv::entryByName(zv::firstChild(hDev), property.name)), pSearchString,
                            wildcard))
        return true;
    if (property.secondChance == nullptr)
        return false;
    const HOBJ hSecond = zv::findBelow(hDev, property.secondChance);
    return hSecond != INVALID_ID && zv::isWildcardMatch(zv::readValueAsString(hSecond), pSearchString, wildcard);
}

bool hasDeviceID(HOBJ hDev, const DeviceIDQuery& query)
{
    const HOBJ hID = zv::entryByName(zv::firstChild(hDev), "DeviceID");
    if (query.pText != nullptr)
        return zv::readValueAsString(hID) == query.pText;
    return zv::readInt(hID) == query.number;
}

// The search behind both exports: the devNr-th matching device, or with kSearchByDeviceIDFlag the first matching
// device whose ID equals the query's. *pHDev is -1 after any failure past the pointer tests.
int getDevice(int32_t* pHDev, int32_t searchMode, const char* pSearchString, uint32_t devNr, const DeviceIDQuery& id,
              char wildcard)
{
    zv::requireNotNull(pHDev, "pHDev");
    zv::requireNotNull(pSearchString, "pSearchString");
    zv::DeviceManager& manager = zv::deviceManager();
    zv::CAccessLockScope lock(manager.m_lock, false);
    *pHDev = -1;
    if (!manager.isInitialised())
        return DMR_NOT_INITIALIZED;
    const int32_t modeByte = searchMode & kSearchModeByteMask;
    const bool isByDeviceID = (searchMode & kSearchByDeviceIDFlag) != 0;
    try {
        manager.updateDetectedDevicesMap();
        uint32_t matchCount = 0;
        for (HOBJ hDev = zv::firstChild(manager.m_hDevices); zv::componentExists(hDev); hDev = zv::nextSibling(hDev)) {
            if (modeByte < 1 || modeByte > static_cast<int32_t>(std::size(kSearchProperties))) {
                return zv::reportErrorAtLine(kSearch, kInvalidModeLine, DEV_INPUT_PARAM_INVALID,
                                             zv::sprintf("Invalid search mode(%08x)", static_cast<unsigned>(searchMode)));
            }
            if (!isMatchingEntry(hDev, kSearchProperties[modeByte - 1], pSearchString, wildcard))
                continue;
            const bool isFound = isByDeviceID ? hasDeviceID(hDev, id) : matchCount++ == devNr;
            if (isFound) {
                *pHDev = static_cast<int32_t>(hDev);
                return 0;
            }
        }
    } catch (const zv::Ezv& e) {
        return zv::reportErrorAtLine(
            kSearch, kSearchErrorLine, DMR_INTERNAL_ERROR,
            zv::sprintf("Internal error: %s(%d)", e.getErrorString().c_str(), e.getErrorCode()));
    }
    return DMR_DEV_NOT_FOUND;
}

} // namespace

extern "C" QUANDOR_API int DMR_GetDevice(int32_t* pHDev, int32_t searchMode, const char* pSearchString, uint32_t devNr,
                                         char wildcard)
{
    return zv::dmrFrame(kGetDevice, [&]() -> int {
        return getDevice(pHDev, searchMode, pSearchString, devNr, DeviceIDQuery{static_cast<int32_t>(devNr), nullptr},
                         wildcard);
    });
}

extern "C" QUANDOR_API int DMR_GetDeviceWithStringID(int32_t* pHDev, int32_t searchMode, const char* pSearchString,
                                                     const char* pDeviceID, char wildcard)
{
    return zv::dmrFrame(kGetDeviceWithStringID, [&]() -> int {
        if ((searchMode & kSearchByDeviceIDFlag) != 0 && pDeviceID == nullptr)
            return zv::setDeviceManagerLastError(DEV_INPUT_PARAM_INVALID, "Invalid value for 'pDeviceID'(NULL)");
        // Without the device-ID test there is no number: the first matching device.
        return getDevice(pHDev, searchMode, pSearchString, 0, DeviceIDQuery{0, pDeviceID != nullptr ? pDeviceID : ""},
                         wildcard);
    });
}
