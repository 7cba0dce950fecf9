#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// Operating-system code of Linux. The other POSIX platform of the system reports 16; bit 0x8, which other libraries
// test, stays clear as there.
constexpr int kOperatingSystemTypeLinux = 32;

// Platform constants.
std::string getSharedLibraryExtension(); // ".so"
std::string getSharedLibraryPrefix();    // "lib"
std::string getPathSeparator();          // "/"
std::string getTempDirectory();          // "/tmp"
std::string getTemporaryDirectoryPath(); // "/tmp/"
int getOperatingSystemType();            // kOperatingSystemTypeLinux
int getOperatingSystemBitness();         // 64

// The kernel's id of the calling thread (gettid).
uint64_t getCurrentThreadId();
// Whether the calling thread may run on another processor than the one it runs on: a thread that waits for another
// by watching memory only keeps it from running where there is just one. The affinity is asked of the kernel once
// in 256 calls of a thread.
bool mayRunOnAnotherProcessor();
// Milliseconds since boot, time asleep included, truncated to 32 bits (wraps after about 49.7 days).
uint32_t getMillisecondsSinceBoot();
// Minutes west of UTC of the local time zone now: a zone 2 hours east of UTC gives -120.
int32_t getMinutesWestOfUTC();
// The directory of the running executable with symbolic links resolved, ending in "/"; empty when unknown.
std::string getExecutableDirectory();

// Runs a fixed command line through the shell ("sh -c") and returns its standard output without trailing line
// feeds; empty when it cannot be started. Never pass a command that carries outside values: use executeProgram.
std::string executeCommand(const std::string& command);
// As executeCommand but returns the output unchanged; when closing the pipe fails and pError is given, stores errno
// there.
std::string executeCommandWithStatus(const std::string& command, int* pError = nullptr);
// Runs arguments[0], looked up on PATH, with the arguments as they are (no shell) and returns its standard output
// unchanged. *pExitStatus receives the exit status, or -1 when the program could not be run or did not exit normally.
std::string executeProgram(const std::vector<std::string>& arguments, int* pExitStatus = nullptr);
// True when name is an executable file on the command search path (a name with a "/" is checked as it is).
bool isProgramAvailable(const std::string& name);

// Online processors; at least 1.
int getProcessorCount();
// Kernel name, release and version, separated by blanks (as "uname -srv").
std::string getOperatingSystemDescription();
// Parses "<major>.<minor>" from the kernel release into the non-null pointers (both 0 when that fails) and returns
// getOperatingSystemType().
int getKernelVersion(unsigned* pMajor, unsigned* pMinor);
// Stores "<user>(<shell>(<marker>login shell))" in *pDescription ("NO " as marker for a non-login shell) and
// returns true; false for a null pointer.
bool getProcessUserDescription(std::string* pDescription);
// Returns errno and, when pText is given, stores the system's text for it.
int getLastErrorString(std::string* pText = nullptr);
std::string errnoToString(int error);

} // namespace zv
