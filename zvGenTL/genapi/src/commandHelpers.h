#pragma once

#include <genapi/Interfaces.h>

namespace zv::GenApi {

// The longest a device may take to finish a command of the persistence and file access code.
constexpr int64_t kCommandDoneTimeoutMs = 10000;

// Executes the command and waits until the device reports it done; false when it is not done by the deadline.
// GenICam exceptions of the command pass.
bool executeAndWait(ICommand& command, int64_t timeoutMs = kCommandDoneTimeoutMs);

} // namespace zv::GenApi
