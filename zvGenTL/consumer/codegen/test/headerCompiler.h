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
#include <utility>
#include <vector>

extern char** environ;

// The syntax check of generated headers, and programs built with them: the compiler of this build
// (ZV_CODEGEN_CXX_COMPILER) against the object API's headers (ZV_CODEGEN_INCLUDE_DIRS, separated by ':'), started
// without a shell.
namespace zv::test {

namespace detail {

// Appends "-I<dir>" for every ':'-separated directory of dirs.
inline void appendIncludeDirs(std::vector<std::string>& arguments, const std::string& dirs)
{
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        arguments.push_back("-I" + dirs.substr(start, end - start));
        start = end + 1;
    }
}

// Runs the compiler with arguments; its exit code, -1 when it could not be started or did not exit. Its messages
// land in dir/compiler.txt and in *pMessages.
inline int runCompiler(std::vector<std::string> arguments, const std::string& dir, std::string* pMessages)
{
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

} // namespace detail

// Compiles source with -fsyntax-only -Wall -Wextra -Werror and -I dir; the compiler's exit code, -1 when it could
// not be started or did not exit. Its messages land in dir/compiler.txt and in *pMessages.
inline int compileGeneratedCode(const std::string& source, const std::string& dir, std::string* pMessages)
{
    std::vector<std::string> arguments = {
        ZV_CODEGEN_CXX_COMPILER, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I" + dir};
    detail::appendIncludeDirs(arguments, ZV_CODEGEN_INCLUDE_DIRS);
    arguments.push_back(source);
    return detail::runCompiler(std::move(arguments), dir, pMessages);
}

#ifdef ZV_CODEGEN_PROGRAM_FLAGS
// Builds the program output from source with the options (macros, -include) before it, linked with the device
// manager library as the flags of this build say (ZV_CODEGEN_PROGRAM_FLAGS, ':'-separated); the compiler's exit
// code as compileGeneratedCode gives it.
inline int buildGeneratedCodeProgram(const std::string& source, const std::vector<std::string>& options,
                                     const std::string& output, const std::string& dir, std::string* pMessages)
{
    std::vector<std::string> arguments = {ZV_CODEGEN_CXX_COMPILER, "-std=c++20", "-Wall", "-Wextra", "-Werror"};
    detail::appendIncludeDirs(arguments, ZV_CODEGEN_INCLUDE_DIRS);
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(source);
    arguments.push_back("-o");
    arguments.push_back(output);
    const std::string flags = ZV_CODEGEN_PROGRAM_FLAGS;
    for (size_t start = 0; start < flags.size();) {
        const size_t end = std::min(flags.find(':', start), flags.size());
        if (end > start)
            arguments.push_back(flags.substr(start, end - start));
        start = end + 1;
    }
    return detail::runCompiler(std::move(arguments), dir, pMessages);
}
#endif

} // namespace zv::test
