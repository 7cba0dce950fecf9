#pragma once

#include "osAbstraction/CCriticalSection.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace zv {

// File side of CallStatisticsCollector. openCallStatisticsFile returns a descriptor holding a shared flock on path
// (the file is created when missing and emptied when no other process holds it), or -1 after a system-log report.
int openCallStatisticsFile(const std::string& path);
// Appends lines in one write, so that lines of concurrent processes do not interleave. Failures are ignored.
void appendCallStatisticsLines(const std::string& path, const std::vector<std::string>& lines);
// Releases the lock and closes fd when it is not negative.
void closeCallStatisticsFile(int fd);
// The log directory, a slash and fileName.
std::string callStatisticsFilePath(const std::string& fileName);

} // namespace zv

// Counts calls per key for its own life and, when destroyed, appends one line "<key>: <count>" per key to a file in
// the log directory, lines sorted as texts; integer keys are written in lower-case hexadecimal. Several processes may
// hold collectors on one file; the first to open it while nobody else holds it starts it afresh. Counting never
// fails. Any thread may call registerCall.
template <typename TKey> class CallStatisticsCollector
{
public:
    explicit CallStatisticsCollector(const std::string& fileName)
        : m_filePath(zv::callStatisticsFilePath(fileName)), m_fd(zv::openCallStatisticsFile(m_filePath))
    {
    }

    ~CallStatisticsCollector()
    {
        writeStatistics();
        zv::closeCallStatisticsFile(m_fd);
        m_fd = -1;
    }

    CallStatisticsCollector(const CallStatisticsCollector&) = delete;
    CallStatisticsCollector& operator=(const CallStatisticsCollector&) = delete;

    void registerCall(const TKey& key)
    {
        std::scoped_lock lock(m_lock);
        ++m_counters[key];
    }

    // Sets the count of key to 0, creating the entry when it is missing.
    void resetCall(const TKey& key)
    {
        std::scoped_lock lock(m_lock);
        m_counters[key] = 0;
    }

private:
    void writeStatistics()
    {
        std::scoped_lock lock(m_lock);
        if (m_counters.empty())
            return;
        std::vector<std::string> lines;
        lines.reserve(m_counters.size());
        for (const auto& [key, count] : m_counters) {
            std::ostringstream line;
            line << std::hex << key << ": " << std::dec << count << '\n';
            lines.push_back(line.str());
        }
        zv::appendCallStatisticsLines(m_filePath, lines);
    }

    zv::CCriticalSection m_lock; // guards m_counters and the write-out
    std::map<TKey, uint64_t> m_counters;
    std::string m_filePath;
    int m_fd; // shared flock on the file; -1 when none
};
