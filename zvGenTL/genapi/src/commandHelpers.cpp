#include "commandHelpers.h"

#include <chrono>
#include <thread>

namespace zv::GenApi {

bool executeAndWait(ICommand& command, int64_t timeoutMs)
{
    command.Execute(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (command.IsDone(true))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Each poll is a register read on the device: leave it time to work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace zv::GenApi
