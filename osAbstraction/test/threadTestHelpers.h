#pragma once

#include <chrono>
#include <thread>

namespace zv::test {

// Generous bound for waits that should end at once; only reached when the code under test hangs.
constexpr std::chrono::seconds kGenerousDeadline{20};

// Polls pred until it holds or the deadline passes; returns its last value.
template <typename TPredicate> bool waitUntil(TPredicate pred, std::chrono::milliseconds deadline = kGenerousDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace zv::test
