#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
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

// Kernel scheduling state of a thread of this process ('S' while it sleeps in a wait), '?' when unknown.
inline char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = content.rfind(')');
    return close == std::string::npos || close + 2 >= content.size() ? '?' : content[close + 2];
}

// True when /proc/locks lists a flock request of pid that is waiting (an entry marked "->").
inline bool isWaitingForFileLock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string pidText = " " + std::to_string(pid) + " ";
    while (std::getline(locks, line)) {
        if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
            line.find(pidText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace zv::test
