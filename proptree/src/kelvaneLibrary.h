#pragma once

namespace zv {

// Name of the library's named cross-process lock (zvGlobalLock).
const char* kelvaneGlobalLockName();

} // namespace zv
