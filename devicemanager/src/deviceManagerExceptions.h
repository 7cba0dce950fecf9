#pragma once

#include "base/Exceptions.h"

#include <cstdint>
#include <string>
#include <utility>

namespace zv {

// The device manager's own failures, with a TDMR_ERROR code.
class EDeviceManagerError : public EDeviceManager
{
public:
    EDeviceManagerError(std::string text, int32_t code) : EDeviceManager(std::move(text), code) {}
};

} // namespace zv
