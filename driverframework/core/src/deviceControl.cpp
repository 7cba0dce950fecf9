#include "driverframework/deviceControl.h"

#include <array>

#include "base/textHelpers.h"

namespace zv {

std::string DeviceControlToString(int32_t code)
{
    static constexpr std::array<const char*, 5> kNames = {"dcUNDEFINED", "dcArrival", "dcRemoval",
                                                          "dcUpdateSystemSetting", "dcAbort"};
    if (code >= 0 && static_cast<size_t>(code) < kNames.size()) {
        return kNames[static_cast<size_t>(code)];
    }
    // Formed per call, so that threads never share the text.
    return sprintf("UNKNOWN DEVICE CONTROL(0x%04x)", static_cast<unsigned int>(code));
}

} // namespace zv
