#include "ProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The reaper looks at its stop flag at least this often, even without a wake-up.
constexpr int kReaperPollIntervalMs = 1000;

// glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage; the system call needs no wrapper.
int openPidFd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

PosixSpawnLauncher::PosixSpawnLauncher() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PosixSpawnLauncher::~PosixSpawnLauncher()
{
    {
        std::scoped_lock lock(m_mutex);
        m_isStopping = true;
    }
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
    }
    if (m_reaper.joinable())
        m_reaper.join();
    for (const auto& [pid, pidFd] : m_children)
        close(pidFd);
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

long PosixSpawnLauncher::launch(const std::vector<std::string>& argv, std::string& error)
{
    if (argv.empty() || argv.front().empty()) {
        error = "launch: no program given";
        return -1;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t pid = -1;
    const int result = posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (result != 0) {
        error = "launch: " + argv.front() + ": " + std::strerror(result);
        return -1;
    }
    const int pidFd = openPidFd(pid);
    std::scoped_lock lock(m_mutex);
    // Kernels before 5.3 have no pidfd; their children are reaped by init once the viewer ends.
    if (pidFd < 0)
        return pid;
    m_children.emplace_back(pid, pidFd);
    if (!m_reaper.joinable())
        m_reaper = std::thread([this] { reap(); });
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
    return pid;
}

void PosixSpawnLauncher::reap()
{
    pthread_setname_np(pthread_self(), "TL_Reaper");
    std::vector<pollfd> fds;
    std::vector<std::pair<int, int>> watched;
    for (;;) {
        {
            std::scoped_lock lock(m_mutex);
            if (m_isStopping)
                return;
            watched = m_children;
        }
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        for (const auto& [pid, pidFd] : watched)
            fds.push_back(pollfd{pidFd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), kReaperPollIntervalMs) < 0 && errno != EINTR)
            return;
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &count, sizeof(count));
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const auto [pid, pidFd] = watched[i - 1];
            waitpid(pid, nullptr, WNOHANG);
            close(pidFd);
            std::scoped_lock lock(m_mutex);
            std::erase(m_children, std::make_pair(pid, pidFd));
        }
    }
}
