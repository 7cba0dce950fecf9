#pragma once

#include "gentlcommon/gigEVisionProtocol.h"

#include <cstdint>
#include <string>

namespace zv {

// The name of a GigE Vision status code, for log messages.
inline std::string statusText(uint16_t status)
{
    return GigEVision::GEVStatusToString(status);
}

} // namespace zv
