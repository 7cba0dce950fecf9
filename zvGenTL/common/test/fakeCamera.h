#pragma once

#include "gentlcommon/GigEVisionClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace zvtest {

inline constexpr const char* kFakeCamera = "arv-fake-gv-camera-0.8";

// aravis's fake GigE Vision camera on <address>:3956 of this process's own network (127.0.0.1 unless given; another
// address must be one of an interface), with its own serial number when given (else "GV01"), started from an
// argument vector, ended by its process id.
class CFakeCamera
{
public:
    explicit CFakeCamera(std::string address = "127.0.0.1", std::string serial = std::string())
        : m_address(std::move(address))
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = kFakeCamera;
        std::string interfaceOption = "-i";
        std::string serialOption = "-s";
        std::vector<char*> argv{program.data(), interfaceOption.data(), m_address.data()};
        if (!serial.empty()) {
            argv.push_back(serialOption.data());
            argv.push_back(serial.data());
        }
        argv.push_back(nullptr);
        m_started = posix_spawnp(&m_pid, kFakeCamera, &actions, nullptr, argv.data(), environ) == 0;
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
        in_addr parsed{};
        inet_pton(AF_INET, m_address.c_str(), &parsed);
        const uint32_t destination = ntohl(parsed.s_addr);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_started = false;
                return false;
            }
            if (client.Discover("127.0.0.1", 200, {{destination, zv::GigEVision::kGVCPPort}}, results))
                return true;
        }
        return false;
    }

private:
    std::string m_address;
    pid_t m_pid = -1;
    bool m_started = false;
};

} // namespace zvtest
