#pragma once

#include <cstdint>
#include <string>

namespace zv {

// Codes of the device controls the request worker hands to a device end.
enum TDeviceControl : int32_t
{
    dcUNDEFINED = 0,
    dcArrival = 1,
    dcRemoval = 2,
    dcUpdateSystemSetting = 3,
    dcAbort = 4
};

// The name of a device control code, or "UNKNOWN DEVICE CONTROL(0x%04x)" with the code for any other value
// (negative codes show all eight digits). Any thread; the text belongs to the caller.
std::string DeviceControlToString(int32_t code);

} // namespace zv
