#pragma once

#include "gentlcommon/GigEVisionClient.h"

#include "scriptedGVCPPeer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace zvtest {

inline constexpr const char* kFakeCamera = "arv-fake-gv-camera-0.8";

// aravis's fake GigE Vision camera on 127.0.0.1:3956 of this process's own network, started from an argument
// vector, ended by its process id.
class CFakeCamera
{
public:
    CFakeCamera()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char program[] = "arv-fake-gv-camera-0.8";
        char option[] = "-i";
        char address[] = "127.0.0.1";
        char* argv[] = {program, option, address, nullptr};
        m_started = posix_spawnp(&m_pid, kFakeCamera, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~CFakeCamera()
    {
        if (!m_started)
            return;
        ::kill(m_pid, SIGTERM);
        // A stopped camera takes the end only once it runs again.
        ::kill(m_pid, SIGCONT);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    CFakeCamera(const CFakeCamera&) = delete;
    CFakeCamera& operator=(const CFakeCamera&) = delete;

    bool isStarted() const { return m_started; }
    // Stops the camera's process as a hung device would, and lets it go on.
    bool stop() const { return m_started && ::kill(m_pid, SIGSTOP) == 0; }
    bool resume() const { return m_started && ::kill(m_pid, SIGCONT) == 0; }

    // Whether the camera answered a discovery before the deadline.
    bool waitUntilAnswering(zv::GigEVision::GigEVisionClient& client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<zv::GigEVision::GVCPDiscoveryACKData> results;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_started = false;
                return false;
            }
            if (client.Discover("127.0.0.1", 200, {{kLoopbackAddress, zv::GigEVision::kGVCPPort}}, results))
                return true;
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    bool m_started = false;
};

} // namespace zvtest
