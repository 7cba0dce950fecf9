#pragma once

#include "base/LogMsgWriter.h"

namespace zv {

// The library's log writer "quandor"; exists from the library's load to its unload.
LogMsgWriter& quandorLog();
// Counts one call of an export; name is the export's own constant name text (counted by its address).
void registerExportCall(const char* name) noexcept;

} // namespace zv
