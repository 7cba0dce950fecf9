#pragma once

#include "ProcessLauncher.h"

#include <map>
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

    // Records argv and answers with the output set for its program (empty by default) and exit status 0, or fails
    // as launch does when answer() made launches fail.
    int run(const std::vector<std::string>& argv, std::string& output, std::string& error) override
    {
        m_runs.push_back(argv);
        output.clear();
        if (m_result < 0) {
            error = m_error;
            return -1;
        }
        const auto found = argv.empty() ? m_outputs.end() : m_outputs.find(argv.front());
        if (found != m_outputs.end())
            output = found->second;
        return 0;
    }

    const std::vector<std::vector<std::string>>& launches() const { return m_launches; }
    const std::vector<std::vector<std::string>>& runs() const { return m_runs; }
    // What run() gives as standard output of the program.
    void output(const std::string& program, const std::string& text) { m_outputs[program] = text; }
    // The answer of later launches: -1 fails them with the error text.
    void answer(long result, const std::string& error = std::string())
    {
        m_result = result;
        m_error = error;
    }

private:
    std::vector<std::vector<std::string>> m_launches;
    std::vector<std::vector<std::string>> m_runs;
    std::map<std::string, std::string> m_outputs;
    long m_result = 4242;
    std::string m_error;
};
