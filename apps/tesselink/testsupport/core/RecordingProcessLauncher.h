#pragma once

#include "ProcessLauncher.h"

#include <string>
#include <vector>

// Starts nothing: records the argument vector of every launch and answers as set (a process id, or -1 with error).
class RecordingProcessLauncher : public ProcessLauncher
{
public:
    long launch(const std::vector<std::string>& argv, std::string& error) override
    {
        m_launches.push_back(argv);
        if (m_result < 0)
            error = m_error;
        return m_result;
    }

    const std::vector<std::vector<std::string>>& launches() const { return m_launches; }
    // The answer of later launches: -1 fails them with the error text.
    void answer(long result, const std::string& error = std::string())
    {
        m_result = result;
        m_error = error;
    }

private:
    std::vector<std::vector<std::string>> m_launches;
    long m_result = 4242;
    std::string m_error;
};
