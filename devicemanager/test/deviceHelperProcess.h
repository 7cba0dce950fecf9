#pragma once

// The device helper program (helpers/quandorDeviceHelper.c) as a second process, driven line by line through pipes.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

extern char** environ;

namespace quandortest {

inline constexpr int kAnswerTimeoutMs = 30000;

// The helper ZV_DEVICE_HELPER names; closed and waited for at destruction.
class CDeviceHelper
{
public:
    CDeviceHelper()
    {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(ZV_DEVICE_HELPER), nullptr};
        if (posix_spawn(&m_pid, ZV_DEVICE_HELPER, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        m_toChild = toChild[1];
        m_fromChild = fromChild[0];
    }
    ~CDeviceHelper()
    {
        if (m_toChild >= 0)
            close(m_toChild);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        if (m_fromChild >= 0)
            close(m_fromChild);
    }
    CDeviceHelper(const CDeviceHelper&) = delete;
    CDeviceHelper& operator=(const CDeviceHelper&) = delete;

    void send(const std::string& command)
    {
        const std::string line = command + "\n";
        ASSERT_EQ(write(m_toChild, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // The next answer line, "<timeout>" when none comes in time.
    std::string receive()
    {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                const std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd entry{m_fromChild, POLLIN, 0};
            char chunk[256];
            if (poll(&entry, 1, kAnswerTimeoutMs) != 1)
                return "<timeout>";
            const ssize_t count = read(m_fromChild, chunk, sizeof(chunk));
            if (count <= 0)
                return "<closed>";
            m_buffer.append(chunk, static_cast<size_t>(count));
        }
    }
    std::string ask(const std::string& command)
    {
        send(command);
        return receive();
    }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_buffer;
};

} // namespace quandortest
