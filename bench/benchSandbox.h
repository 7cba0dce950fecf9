#pragma once

// The restart of a benchmark in a sandbox of its own, and the window benchmarks' X server.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Sets the loader's library path (pluginFolder), a fresh data directory named after name and a lock directory in
// it, names the data directory in restartedVariable, then runs the program again; false when that failed.
inline bool restartInBenchSandbox(char** argv, const char* name, const char* restartedVariable,
                                  const char* pluginFolder)
{
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    const char* dataDir = mkdtemp(pattern.data());
    if (dataDir == nullptr)
        return false;
    const std::string locks = std::string(dataDir) + "/locks";
    std::error_code ignored;
    std::filesystem::create_directories(std::string(dataDir) + "/logs", ignored);
    std::filesystem::create_directories(locks, ignored);
    setenv(restartedVariable, dataDir, 1);
    setenv("VEXLOR_RIRUVUR_DATA_DIR", dataDir, 1);
    setenv("ZV_TEST_LOCK_DIRECTORY_ROOT", locks.c_str(), 1);
    setenv("LD_LIBRARY_PATH", pluginFolder, 1);
    unsetenv("GENICAM_ROOT");
    execv("/proc/self/exe", argv);
    return false;
}

// Runs the window tests' X server fixture with the action; whether it succeeded.
inline bool runXvfbFixture(const char* fixture, const char* action, const std::string& folder)
{
    std::vector<std::string> arguments{fixture, action, folder};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Points DISPLAY and XAUTHORITY at the server the fixture started in folder.
inline bool useXvfbDisplayOf(const std::string& folder)
{
    std::ifstream file(folder + "/display");
    int display = -1;
    if (!(file >> display) || display < 0)
        return false;
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    setenv("XAUTHORITY", (folder + "/Xauthority").c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}
