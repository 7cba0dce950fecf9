#include "osAbstraction/systemQueries.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zv {

namespace {

constexpr int kOperatingSystemBitness = 64;
constexpr char kProcSelfExe[] = "/proc/self/exe";
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr char kShellNameCommand[] = "echo $0";
constexpr size_t kReadBlockSize = 4096;
constexpr size_t kPasswordBufferSize = 16384;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;
constexpr int32_t kSecondsPerMinute = 60;

// Reads a stream to its end or to the first read error.
std::string readAll(FILE* pStream)
{
    std::string output;
    char block[kReadBlockSize];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof(block), pStream)) > 0) {
        output.append(block, count);
    }
    return output;
}

void removeTrailingLineFeeds(std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

bool isExecutableFile(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Owns a pipe's two descriptors.
class CPipe
{
public:
    CPipe()
    {
        if (pipe2(m_fds, O_CLOEXEC) != 0) {
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~CPipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    bool isOpen() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeEnd(int end)
    {
        if (m_fds[end] >= 0) {
            close(m_fds[end]);
            m_fds[end] = -1;
        }
    }

private:
    int m_fds[2];
};

} // namespace

std::string getSharedLibraryExtension()
{
    return ".so";
}

std::string getSharedLibraryPrefix()
{
    return "lib";
}

std::string getPathSeparator()
{
    return "/";
}

std::string getTempDirectory()
{
    return "/tmp";
}

std::string getTemporaryDirectoryPath()
{
    return "/tmp/";
}

int getOperatingSystemType()
{
    return kOperatingSystemTypeLinux;
}

int getOperatingSystemBitness()
{
    return kOperatingSystemBitness;
}

uint64_t getCurrentThreadId()
{
    return static_cast<uint64_t>(gettid());
}

bool mayRunOnAnotherProcessor()
{
    // Calls between two looks at the affinity: asking costs a system call.
    constexpr uint32_t kCallsPerLook = 256;
    thread_local uint32_t callsUntilLook = 0;
    thread_local bool isAllowed = false;
    if (callsUntilLook == 0) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        isAllowed = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 1;
        callsUntilLook = kCallsPerLook;
    }
    --callsUntilLook;
    return isAllowed;
}

uint32_t getMillisecondsSinceBoot()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const int64_t milliseconds =
        static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_nsec) / kNanosecondsPerMillisecond;
    return static_cast<uint32_t>(static_cast<uint64_t>(milliseconds));
}

int32_t getMinutesWestOfUTC()
{
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return static_cast<int32_t>(-local.tm_gmtoff / kSecondsPerMinute);
}

std::string getExecutableDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(kProcSelfExe, nullptr), &std::free);
    if (!resolved) {
        return {};
    }
    std::string path(resolved.get());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string executeCommand(const std::string& command)
{
    std::string output = executeCommandWithStatus(command);
    removeTrailingLineFeeds(output);
    return output;
}

std::string executeCommandWithStatus(const std::string& command, int* pError)
{
    FILE* pStream = popen(command.c_str(), "re");
    if (pStream == nullptr) {
        return {};
    }
    std::string output = readAll(pStream);
    if (pclose(pStream) == -1 && pError != nullptr) {
        *pError = errno;
    }
    return output;
}

std::string executeProgram(const std::vector<std::string>& arguments, int* pExitStatus)
{
    if (pExitStatus != nullptr) {
        *pExitStatus = -1;
    }
    if (arguments.empty()) {
        return {};
    }
    CPipe output;
    if (!output.isOpen()) {
        return {};
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd(), STDOUT_FILENO);
    pid_t child = 0;
    const int result = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    output.closeEnd(1);
    if (result != 0) {
        return {};
    }

    std::string text;
    char block[kReadBlockSize];
    for (;;) {
        const ssize_t count = read(output.readEnd(), block, sizeof(block));
        if (count > 0) {
            text.append(block, static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == child && WIFEXITED(status) && pExitStatus != nullptr) {
        *pExitStatus = WEXITSTATUS(status);
    }
    return text;
}

bool isProgramAvailable(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    if (name.find('/') != std::string::npos) {
        return isExecutableFile(name);
    }
    const char* pSearchPath = std::getenv("PATH");
    const std::string searchPath = pSearchPath != nullptr ? pSearchPath : kDefaultSearchPath;
    size_t begin = 0;
    for (;;) {
        const size_t end = searchPath.find(':', begin);
        const std::string directory =
            searchPath.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // An empty entry names the current directory.
        const std::filesystem::path candidate = std::filesystem::path(directory.empty() ? "." : directory) / name;
        if (isExecutableFile(candidate.string())) {
            return true;
        }
        if (end == std::string::npos) {
            return false;
        }
        begin = end + 1;
    }
}

int getProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

std::string getOperatingSystemDescription()
{
    utsname system{};
    if (uname(&system) != 0) {
        return {};
    }
    return std::string(system.sysname) + " " + system.release + " " + system.version;
}

int getKernelVersion(unsigned* pMajor, unsigned* pMinor)
{
    unsigned major = 0;
    unsigned minor = 0;
    utsname system{};
    if (uname(&system) != 0 || std::sscanf(system.release, "%u.%u", &major, &minor) != 2) {
        major = 0;
        minor = 0;
    }
    if (pMajor != nullptr) {
        *pMajor = major;
    }
    if (pMinor != nullptr) {
        *pMinor = minor;
    }
    return getOperatingSystemType();
}

bool getProcessUserDescription(std::string* pDescription)
{
    if (pDescription == nullptr) {
        return false;
    }
    const uid_t user = geteuid();
    std::string userName = std::to_string(user);
    passwd entry{};
    passwd* pEntry = nullptr;
    std::unique_ptr<char[]> buffer(new char[kPasswordBufferSize]);
    if (getpwuid_r(user, &entry, buffer.get(), kPasswordBufferSize, &pEntry) == 0 && pEntry != nullptr &&
        pEntry->pw_name != nullptr) {
        userName = pEntry->pw_name;
    }
    const std::string shell = executeCommand(kShellNameCommand);
    const char* pLoginMarker = shell.rfind('-', 0) == 0 ? "" : "NO ";
    *pDescription = userName + "(" + shell + "(" + pLoginMarker + "login shell))";
    return true;
}

int getLastErrorString(std::string* pText)
{
    const int error = errno;
    if (pText != nullptr) {
        *pText = errnoToString(error);
    }
    return error;
}

std::string errnoToString(int error)
{
    char buffer[256];
    // GNU strerror_r: returns either buffer or a static text.
    return strerror_r(error, buffer, sizeof(buffer));
}

} // namespace zv
