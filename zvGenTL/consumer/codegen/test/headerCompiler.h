#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The syntax check of generated headers: the compiler of this build (ZV_CODEGEN_CXX_COMPILER) against the object
// API's headers (ZV_CODEGEN_INCLUDE_DIRS, separated by ':'), started without a shell.
namespace zv::test {

// Compiles source with -fsyntax-only -Wall -Wextra -Werror and -I dir; the compiler's exit code, -1 when it could
// not be started or did not exit. Its messages land in dir/compiler.txt and in *pMessages.
inline int compileGeneratedCode(const std::string& source, const std::string& dir, std::string* pMessages)
{
    std::vector<std::string> arguments = {
        ZV_CODEGEN_CXX_COMPILER, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I" + dir};
    const std::string includeDirs = ZV_CODEGEN_INCLUDE_DIRS;
    for (size_t start = 0; start <= includeDirs.size();) {
        const size_t end = std::min(includeDirs.find(':', start), includeDirs.size());
        arguments.push_back("-I" + includeDirs.substr(start, end - start));
        start = end + 1;
    }
    arguments.push_back(source);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string messagesFile = dir + "/compiler.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messagesFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    std::ifstream in(messagesFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *pMessages = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace zv::test
