#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// The progress record a firmware update hands to the application's progress listener: packed, 20 bytes.
#pragma pack(push, 1)
struct FirmwareUpdateInfo
{
    // Always sizeof(FirmwareUpdateInfo).
    uint32_t size;
    uint32_t firstValue;
    uint32_t secondValue;
    double elapsed_s;
};
#pragma pack(pop)
static_assert(sizeof(FirmwareUpdateInfo) == 20 && offsetof(FirmwareUpdateInfo, elapsed_s) == 12);

// The application's progress listener (stored in "ProgressListenerAddress"): called with the user data of
// "ProgressListenerUserDataAddress", the record and its size; 0 lets the update go on, any other answer ends it.
using FirmwareUpdateCallback = int (*)(void* pUserData, const FirmwareUpdateInfo* pInfo, uint32_t infoSize);

} // namespace zv
