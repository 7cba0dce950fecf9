// quandorTestSandbox <program> [arguments]: runs the program in a temporary directory that is removed afterwards. The
// device manager's logger reads the data directory when the library is loaded, and the loader reads its library
// path when the process starts, so both must be set before the test program starts. The lock directory lies in the
// sandbox too, for the program, the plug-ins it loads and the processes it starts: the tests neither leave lock files
// in the machine's lock directory nor meet the device mutexes of other processes there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kSandboxVariable = "ZV_QUANDOR_TEST_SANDBOX";
constexpr const char* kDebugFlags = R"(<DebugWriterList><DebugWriter name="quandor" flags="111111" outputmask="100" )"
                                    R"(outputfile="STDLOGDIR/quandor" fileFormat="text"/></DebugWriterList>)";

int runInSandbox(char** programArguments)
{
    char pattern[] = "/tmp/zvQuandorTest.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    for (const std::string& dir :
         {root + "/data", root + "/data/logs", root + "/work", root + "/plugins", root + "/locks"})
        mkdir(dir.c_str(), 0700);
    std::ofstream(root + "/data/logs/zvDebugFlags.zvd") << kDebugFlags;
    // The child starts in another working directory.
    char* program = realpath(programArguments[0], nullptr);
    if (program == nullptr) {
        std::perror(programArguments[0]);
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        setenv(kSandboxVariable, root.c_str(), 1);
        setenv("VEXLOR_RIRUVUR_DATA_DIR", (root + "/data").c_str(), 1);
        setenv("LD_LIBRARY_PATH", (root + "/plugins").c_str(), 1);
        setenv("ZV_TEST_LOCK_DIRECTORY_ROOT", (root + "/locks").c_str(), 1);
        if (chdir((root + "/work").c_str()) != 0)
            _exit(126);
        execv(program, programArguments);
        std::perror(program);
        _exit(127);
    }
    free(program);
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments]\n", argv[0]);
        return 2;
    }
    return runInSandbox(argv + 1);
}
