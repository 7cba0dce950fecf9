#pragma once

#include "base/CHandleManager.h"

#include <cstdint>

namespace zv {

class CCallback;

using CCallbackHandleManager = CHandleManager<CCallback>;

// The process-wide manager of 16-bit callback handles. Used with the component access lock held.
CCallbackHandleManager& callbackHandles();

// The callback of handle (only bits 0-15 count); EInvalidInputParameter "Invalid callback handle" for a free or
// unknown slot.
CCallback& callbackOf(const CCallbackHandleManager& manager, uint64_t handle);

} // namespace zv
