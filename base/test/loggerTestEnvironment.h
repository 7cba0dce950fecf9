#pragma once

#include "base/CExpatImpl.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zvtest {

// Restores an environment variable on destruction.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = getenv(name))
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline size_t countOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++count;
    return count;
}

// Whether expat reads text as one whole, well-formed document.
inline bool parsesWithExpat(const std::string& text)
{
    CExpatImpl parser;
    return parser.create() && parser.parse(text.c_str(), static_cast<int>(text.size()), true) != 0;
}

// A temporary HOME with its data and log directory, a private lock directory and a capturing system-log sink.
class LoggerTestEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvLoggerTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_logDirectory = m_root + "/home/VexlorRiruvur_Data/logs";
        std::filesystem::create_directories(m_logDirectory);
        for (const std::string& dir : {m_root + "/home", m_root + "/home/VexlorRiruvur_Data", m_logDirectory})
            chmod(dir.c_str(), 0700);
        std::filesystem::create_directories(m_root + "/locks");
        m_home.emplace("HOME", (m_root + "/home").c_str());
        m_dataDir.emplace("VEXLOR_RIRUVUR_DATA_DIR", nullptr);
        zv::setDataDirectoryRootsForTesting(m_root + "/tmp", m_root + "/opt");
        zv::setLockDirectoryRootForTesting(m_root + "/locks");
        m_previousSink = zv::setSystemDebugOutputSink([this](const char* text) {
            std::scoped_lock lock(m_sinkMutex);
            m_systemLog.emplace_back(text);
        });
    }

    void TearDown() override
    {
        zv::setSystemDebugOutputSink(m_previousSink);
        zv::setLockDirectoryRootForTesting("");
        zv::setDataDirectoryRootsForTesting("", "");
        m_dataDir.reset();
        m_home.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::vector<std::string> systemLog()
    {
        std::scoped_lock lock(m_sinkMutex);
        return m_systemLog;
    }

    void clearSystemLog()
    {
        std::scoped_lock lock(m_sinkMutex);
        m_systemLog.clear();
    }

    void writeDebugFlags(const std::string& content) { writeFile(m_logDirectory + "/zvDebugFlags.zvd", content); }

    std::string logPath(const std::string& name) const { return m_logDirectory + "/" + name; }

    std::string m_root;
    std::string m_logDirectory;

private:
    std::optional<ScopedEnvironmentVariable> m_home;
    std::optional<ScopedEnvironmentVariable> m_dataDir;
    zv::SystemDebugOutputSink m_previousSink;
    std::mutex m_sinkMutex; // guards m_systemLog
    std::vector<std::string> m_systemLog;
};

// One-way signal between processes through a pipe: the reader waits, with a deadline, for a byte or for the
// writer's end to close (process exit).
class ProcessSignal
{
public:
    static constexpr int kDeadlineMs = 60000;

    ProcessSignal()
    {
        if (pipe(m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~ProcessSignal()
    {
        closeReadEnd();
        closeWriteEnd();
    }
    ProcessSignal(const ProcessSignal&) = delete;
    ProcessSignal& operator=(const ProcessSignal&) = delete;

    void notify()
    {
        const char byte = 1;
        (void)!write(m_fds[1], &byte, 1);
    }
    // True when a byte arrived; false on end of file or at the deadline.
    bool wait()
    {
        pollfd entry{m_fds[0], POLLIN, 0};
        if (poll(&entry, 1, kDeadlineMs) != 1)
            return false;
        char byte = 0;
        return read(m_fds[0], &byte, 1) == 1;
    }
    void closeReadEnd()
    {
        if (m_fds[0] >= 0)
            close(m_fds[0]);
        m_fds[0] = -1;
    }
    void closeWriteEnd()
    {
        if (m_fds[1] >= 0)
            close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    int m_fds[2];
};

// Runs body in a child process that ends with _exit(0), or _exit(1) when body returns false.
inline pid_t runInChild(const std::function<bool()>& body)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    return pid;
}

// The bytes of the calling process's address space (ofResident false) or of its resident pages (true), from
// /proc/self/statm; 0 when it cannot be read.
inline uint64_t processMemoryBytes(bool ofResident)
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return (ofResident ? resident : size) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs body in a child process bounded to cpuSeconds of processor time and to extraBytes of memory beyond what this
// process holds when it forks: its address space is limited to that, except under AddressSanitizer, whose shadow
// memory takes the address space, where the child's peak resident memory is checked instead. True when body
// returned true within both bounds; a child that runs out of either is ended or fails. A guard against work that
// grows without bound, not a measurement: the bounds are generous.
inline bool succeedsWithin(const std::function<bool()>& body, unsigned cpuSeconds, uint64_t extraBytes)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kLimitsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool kLimitsAddressSpace = false;
#else
    constexpr bool kLimitsAddressSpace = true;
#endif
#else
    constexpr bool kLimitsAddressSpace = true;
#endif
    const uint64_t mapped = processMemoryBytes(false);
    const uint64_t resident = processMemoryBytes(true);
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        if (kLimitsAddressSpace) {
            const rlimit space{mapped + extraBytes, mapped + extraBytes};
            setrlimit(RLIMIT_AS, &space);
        }
        _exit(body() ? 0 : 1);
    }
    if (pid < 0)
        return false;
    int status = 0;
    rusage usage{};
    pid_t result = 0;
    while ((result = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    const uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    return result == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           (kLimitsAddressSpace || peak <= resident + extraBytes);
}

// Waits for a child that has already signalled its end (or is about to exit) and returns whether it exited with 0.
inline bool childSucceeded(pid_t pid)
{
    int status = 0;
    pid_t result = 0;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return result == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace zvtest
