#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Starts other programs: the configuration tools, the desktop's file and web opener. Arguments go to the program as
// they are, one element each; no shell ever sees them. Tests replace the launcher (Seams) by one that records.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    // Starts argv[0], looked up on PATH unless it holds a '/', with argv[1...] as its arguments, and returns without
    // waiting: the process id, or -1 with the reason in error. Any thread.
    virtual long launch(const std::vector<std::string>& argv, std::string& error) = 0;
    // Runs argv as launch does, with standard input and error on /dev/null, and waits for it to end: its standard
    // output (at most kMaxRunOutputBytes, the rest read and dropped) and exit status, or -1 with the reason in error
    // when it could not be started or did not exit normally. Blocks the calling thread; any thread.
    virtual int run(const std::vector<std::string>& argv, std::string& output, std::string& error) = 0;

    static constexpr size_t kMaxRunOutputBytes = 16 * 1024 * 1024;
};

// posix_spawnp with the viewer's environment. A thread of its own ("TL_Reaper", started with the first launch) waits
// for the children to end, so that none is left a zombie.
class PosixSpawnLauncher : public ProcessLauncher
{
public:
    PosixSpawnLauncher();
    ~PosixSpawnLauncher() override;
    PosixSpawnLauncher(const PosixSpawnLauncher&) = delete;
    PosixSpawnLauncher& operator=(const PosixSpawnLauncher&) = delete;

    long launch(const std::vector<std::string>& argv, std::string& error) override;
    int run(const std::vector<std::string>& argv, std::string& output, std::string& error) override;

private:
    void reap();

    // Wakes the reaper for a new child or the stop.
    int m_wakeFd = -1;
    // Guards m_children, m_isStopping and the start of m_reaper.
    std::mutex m_mutex;
    // Children not reaped yet: process id and its pidfd.
    std::vector<std::pair<int, int>> m_children;
    bool m_isStopping = false;
    std::thread m_reaper;
};
