/*
 * Starts programs with posix_spawnp, either detached through launch or waited for through run. A
 * launched child is recorded with a pidfd, and the reaper thread polls these descriptors together
 * with an eventfd that announces new children and the stop. run collects its own child and never
 * enters it in the shared list, so the two paths do not compete for an exit status. The mutex
 * guards the list and the stop flag, and is not held while polling.
 */
#include "ProcessLauncher.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// Close-on-exec keeps the descriptor out of spawned programs; non-blocking keeps a read of an
// empty counter from hanging the reaper.
PosixSpawnLauncher::PosixSpawnLauncher() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PosixSpawnLauncher::~PosixSpawnLauncher()
{
    {
        std::scoped_lock lock(m_mutex);
        // The flag is set before the wake-up, so the reaper finds it when it comes round its loop.
        m_isStopping = true;
    }
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
    }
    // The reaper uses the descriptors closed below, so it has to end first. Children still running
    // are not killed; only their pidfds are closed.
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
    // posix_spawnp takes char* for historical reasons but does not change the strings. The
    // pointers refer into argv, which outlives the call.
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    pid_t pid = -1;
    const int result = posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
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
    // Started under the lock, so two threads launching at once cannot both create the reaper.
    if (!m_reaper.joinable())
        m_reaper = std::thread([this] { reap(); });
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof(one));
    return pid;
}

int PosixSpawnLauncher::run(const std::vector<std::string>& argv, std::string& output, std::string& error)
{
    output.clear();
    if (argv.empty() || argv.front().empty()) {
        error = "run: no program given";
        return -1;
    }
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps a program launched at the same moment from inheriting the write end,
    // which would hold back end-of-file here. The dup2 below gives the child a standard output
    // without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("run: pipe: ") + std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading, or read would never report
    // end-of-file.
    close(pipeFds[1]);
    if (result != 0) {
        close(pipeFds[0]);
        error = "run: " + argv.front() + ": " + std::strerror(result);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        // Once 16 MiB are stored, room is 0 and further bytes are dropped, but reading goes on so
        // that the child does not block on a full pipe.
        const size_t room = kMaxRunOutputBytes - std::min(output.size(), kMaxRunOutputBytes);
        output.append(buffer, std::min(static_cast<size_t>(read), room));
    }
    close(pipeFds[0]);
    int status = 0;
    // Only an interrupted wait is repeated; another failure leaves no status to report.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "run: " + argv.front() + ": waitpid: " + std::strerror(errno);
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        error = "run: " + argv.front() + " ended by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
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
            // Polling works on a copy, so launch can add children meanwhile; they are picked up in
            // the next round.
            watched = m_children;
        }
        // The wake descriptor takes index 0, so watched[i - 1] belongs to fds[i]. poll ignores a
        // negative descriptor; if the eventfd could not be created, the timeout still brings new
        // children in within about a second.
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        for (const auto& [pid, pidFd] : watched)
            fds.push_back(pollfd{pidFd, POLLIN, 0});
        // After an interrupted poll the revents are still the zeros set above, so the rest of the
        // round does nothing.
        if (poll(fds.data(), fds.size(), kReaperPollIntervalMs) < 0 && errno != EINTR)
            return;
        // Reading resets the counter; otherwise poll would return at once in every round.
        if ((fds[0].revents & POLLIN) != 0) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(m_wakeFd, &count, sizeof(count));
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const auto [pid, pidFd] = watched[i - 1];
            // A readable pidfd means the process has ended, so WNOHANG collects it without
            // waiting.
            waitpid(pid, nullptr, WNOHANG);
            close(pidFd);
            std::scoped_lock lock(m_mutex);
            std::erase(m_children, std::make_pair(pid, pidFd));
        }
    }
}
