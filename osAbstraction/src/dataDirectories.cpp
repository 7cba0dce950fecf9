/*
 * Picks the directory for this user's logs, GenICam files and camera files, and copies it or a
 * subdirectory of it into a caller's buffer. Nothing is cached: each of these getters makes the
 * whole choice again, so a changed environment or file system can change the answer between calls.
 * Candidates are tried in order: the environment variable, the home directory, then a per-user
 * tree below the temporary root, which is created and given a debug-flags file when it is not
 * usable yet. The only shared state is the pair of roots behind a mutex. The library lookup does
 * not depend on this choice.
 */
#include "osAbstraction/dataDirectories.h"

#include "base/environmentHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kDataDirectoryVariable[] = "VEXLOR_RIRUVUR_DATA_DIR";
constexpr char kProductName[] = "VexlorRiruvur";
constexpr char kDataDirectoryName[] = "VexlorRiruvur_Data";
constexpr char kHomeVariable[] = "HOME";
constexpr char kUnexpandedHome[] = "~";
constexpr char kDebugFlagsFileName[] = "zvDebugFlags.zvd";
constexpr char kLogsSubdirectory[] = "/logs";
constexpr char kGenICamSubdirectory[] = "/genicam";
constexpr char kCameraFilesSubdirectory[] = "/camerafiles";
constexpr char kDefaultTempRoot[] = "/tmp";
constexpr char kDefaultInstallRoot[] = "/opt/VexlorRiruvur";
// The log viewer's template debug-flags file, below the installation root.
constexpr char kLogViewerDebugFlagsFile[] = "/apps/zvLogViewer/zvDebugFlags.zvd";
constexpr char kSysParameterToolPath[] = "/usr/sbin/zvSysParameter";
constexpr char kSourceDirectoryVariable[] = "VEXLOR_RIRUVUR_SOURCE_DIR";
constexpr char kInstallDirectoryVariable[] = "VEXLOR_RIRUVUR_DIR";
constexpr char kLibraryProbeExtension[] = ".so";
constexpr mode_t kFallbackDirectoryMode = 0700;

struct Roots
{
    std::string temp = kDefaultTempRoot;
    std::string install = kDefaultInstallRoot;
};

struct RootSlot
{
    std::mutex mutex; // guards roots
    Roots roots;
};

// The function-local static is built on the first call, so it is ready even for callers that run
// during static initialisation.
RootSlot& rootSlot()
{
    static RootSlot slot;
    return slot;
}

// Hands out a copy made under the mutex, so that the slow file system work of the choice runs
// without holding it.
Roots currentRoots()
{
    RootSlot& slot = rootSlot();
    std::scoped_lock lock(slot.mutex);
    return slot.roots;
}

// Set and not empty.
bool readVariable(const char* name, std::string& value)
{
    return GetEnvironmentVariable(name, &value) != 0 && !value.empty();
}

bool isReadable(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

bool isWritable(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0;
}

// A directory of the effective user that nobody else may write to, so nobody else can plant or swap files in it.
// followLinks is false where another user could have planted a symbolic link (shared parents such as /tmp).
bool isPrivateDirectory(const std::string& path, bool followLinks)
{
    struct stat info = {};
    const int result = followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    // With lstat a symbolic link is seen as a link, so S_ISDIR refuses it whatever it points to.
    // Mode 0755 passes; 0775 fails because of its group write bit.
    return result == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A directory whose files nobody but root and the effective user could have planted: owned by one of them and
// writable by neither group nor others. Files of any other directory are never read.
bool isTrustedForReading(const std::string& path)
{
    struct stat info = {};
    // Links are followed, so owner and mode are those of the target. A directory of root with mode
    // 0755 passes, one with mode 01777 does not.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_uid == geteuid() || info.st_uid == 0) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && isReadable(path);
}

// Neither test is enough alone: another user's world-writable directory passes the first, and an
// own directory of mode 0500 passes the second.
bool isUsableDirectory(const std::string& path, bool followLinks)
{
    return isWritable(path) && isPrivateDirectory(path, followLinks);
}

// The parent is shared with other users, so links are refused at every level. One missing
// subdirectory makes the whole tree unusable, which sends the caller on to create it.
bool isUsableFallbackTree(const std::string& root)
{
    return isUsableDirectory(root, false) && isUsableDirectory(root + kLogsSubdirectory, false) &&
           isUsableDirectory(root + kGenICamSubdirectory, false);
}

void copyDebugFlagsFile(const std::string& source, const std::string& destination)
{
    FILE* pSource = std::fopen(source.c_str(), "rb");
    // Opened only once the source is open, because "wb" empties the file: a missing source leaves
    // an existing destination as it was.
    FILE* pDestination = pSource != nullptr ? std::fopen(destination.c_str(), "wb") : nullptr;
    if (pSource == nullptr || pDestination == nullptr) {
        std::fprintf(stderr,
                     "Could not copy debug flags file from '%s' to '%s'! Configurable file logging will not be "
                     "possible!\n",
                     source.c_str(), destination.c_str());
    } else {
        char block[4096];
        size_t count = 0;
        while ((count = std::fread(block, 1, sizeof(block), pSource)) > 0) {
            if (std::fwrite(block, 1, count, pDestination) != count) {
                break;
            }
        }
    }
    if (pDestination != nullptr) {
        std::fclose(pDestination);
    }
    if (pSource != nullptr) {
        std::fclose(pSource);
    }
}

// Returns the first candidate that passes its checks. A rejected candidate may still supply the
// debug-flags file for the fallback tree. The result is never empty, even when no candidate is
// usable.
std::string chooseDataDirectory()
{
    std::string variableValue;
    bool isVariableReadableOnly = false;
    if (readVariable(kDataDirectoryVariable, variableValue)) {
        if (isWritable(variableValue)) {
            if (!isPrivateDirectory(variableValue, true)) {
                std::fprintf(stderr,
                             "'%s' is set to '%s' but this location is not a directory owned by the user of the "
                             "current process (PID %u), or others may write to it; it is ignored!\n",
                             kDataDirectoryVariable, variableValue.c_str(), static_cast<unsigned>(getpid()));
            } else if (isReadable(variableValue + kLogsSubdirectory + "/" + kDebugFlagsFileName)) {
                // The variable decides only when the logs subdirectory already holds a readable
                // debug-flags file; otherwise the search goes on to the home directory.
                return variableValue;
            }
        } else if (isReadable(variableValue)) {
            std::fprintf(stderr,
                         "'%s' is set to '%s' but the current process (PID %u) has no write access to this "
                         "location!\n",
                         kDataDirectoryVariable, variableValue.c_str(), static_cast<unsigned>(getpid()));
            // Only a location nobody else could have planted a file in seeds the fallback tree.
            isVariableReadableOnly = isTrustedForReading(variableValue);
        } else {
            std::fprintf(stderr,
                         "'%s' is set to '%s' but the location is neither readable nor writable by the current "
                         "process (PID %u)!\n",
                         kDataDirectoryVariable, variableValue.c_str(), static_cast<unsigned>(getpid()));
        }
    }

    std::string home;
    const std::string homeCandidate =
        (readVariable(kHomeVariable, home) ? home : std::string(kUnexpandedHome)) + "/" + kDataDirectoryName;
    // The entry in the home directory may be a link to a directory elsewhere; owner and mode are
    // then checked on the target.
    if (isUsableDirectory(homeCandidate, true)) {
        return homeCandidate;
    }
    struct stat homeInfo = {};
    // Separates a candidate that exists but was refused from one that is simply absent; the latter
    // gives no message.
    if (stat(homeCandidate.c_str(), &homeInfo) == 0) {
        std::fprintf(stderr,
                     "'%s' exists but is not a writable directory owned by the user of the current process (PID %u) "
                     "that only this user may write to; it is ignored!\n",
                     homeCandidate.c_str(), static_cast<unsigned>(getpid()));
    }
    // An ignored home candidate is ignored for every file in it: only one nobody else may write to seeds the
    // fallback tree (one this user may read but not write, for example).
    const bool isHomeCandidateReadable = isTrustedForReading(homeCandidate);

    const Roots roots = currentRoots();
    // Per user: a shared name could be planted by another user.
    const std::string fallback = roots.temp + "/" + kDataDirectoryName + "-" + std::to_string(geteuid());
    // A complete tree from an earlier call is returned as it is. Its debug-flags file is therefore
    // not overwritten, and changes made to it survive.
    if (isUsableFallbackTree(fallback)) {
        return fallback;
    }
    // mkdir of an existing directory fails harmlessly; the test below decides.
    mkdir(fallback.c_str(), kFallbackDirectoryMode);
    mkdir((fallback + kLogsSubdirectory).c_str(), kFallbackDirectoryMode);
    mkdir((fallback + kGenICamSubdirectory).c_str(), kFallbackDirectoryMode);
    // The results of mkdir cannot decide this: it fails with EEXIST for this user's own directory
    // and for a foreign directory or a link alike.
    if (!isUsableFallbackTree(fallback)) {
        std::fprintf(stderr,
                     "Fatal error: Cannot use a valid %s data directory structure! Please create an environment "
                     "variable '%s'\n",
                     kProductName, kDataDirectoryVariable);
        std::fprintf(stderr, "  pointing to a writable location which has writable subdirectories 'logs' and "
                             "'genicam' and restart.\n");
        std::fprintf(stderr, "  With the current configuration, neither file-based logging nor GenICam configuration "
                             "will work correctly.\n");
        // Callers still get a path to put into their buffers, although this one failed the checks
        // above and may not exist.
        return homeCandidate;
    }

    std::string source;
    // The order is that of the candidates, with the installed template last. Only one source is
    // tried: when its file cannot be opened, the copy reports that and the directory is returned
    // all the same.
    if (isVariableReadableOnly) {
        source = variableValue + "/" + kDebugFlagsFileName;
    } else if (isHomeCandidateReadable) {
        source = homeCandidate + "/" + kDebugFlagsFileName;
    } else {
        source = roots.install + kLogViewerDebugFlagsFile;
    }
    copyDebugFlagsFile(source, fallback + kLogsSubdirectory + "/" + kDebugFlagsFileName);
    return fallback;
}

// Cuts the text to fit and terminates it. The result counts the bytes written with the terminator:
// "abc" into 3 bytes stores "ab" and returns 3.
uint32_t copyToBuffer(const std::string& text, char* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<uint32_t>(count + 1);
}

// Returns the size the full path needs, terminator included, whether or not it fitted. On a short
// buffer the data directory alone is stored, so the caller must compare the result with its size
// before using the text. For "/data" and "/genicam" the need is 14: a buffer of 10 receives
// "/data", and 14 is returned.
uint32_t getSubdirectory(const char* subdirectory, char* buffer, uint32_t size)
{
    const std::string dataDirectory = chooseDataDirectory();
    const std::string path = dataDirectory + subdirectory;
    const uint32_t need = static_cast<uint32_t>(path.size() + 1);
    if (need <= size && buffer != nullptr) {
        copyToBuffer(path, buffer, size);
    } else {
        copyToBuffer(dataDirectory, buffer, size);
    }
    return need;
}

} // namespace

uint32_t getDataDirectory(char* buffer, uint32_t size)
{
    // Tested before the choice is made, since choosing may create directories and write to stderr.
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    return copyToBuffer(chooseDataDirectory(), buffer, size);
}

// The result is the number of bytes written, not the size needed: a result equal to size means an
// exact fit or a cut path.
uint32_t getLogDirectory(char* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    return copyToBuffer(chooseDataDirectory() + kLogsSubdirectory, buffer, size);
}

// A null buffer or a size of 0 asks for the needed size only, but the choice still runs with its
// side effects.
uint32_t getGenICamDirectory(char* buffer, uint32_t size)
{
    return getSubdirectory(kGenICamSubdirectory, buffer, size);
}

uint32_t getCameraFilesDirectory(char* buffer, uint32_t size)
{
    return getSubdirectory(kCameraFilesSubdirectory, buffer, size);
}

std::string getSysParameterToolPath()
{
    return kSysParameterToolPath;
}

// Returns the path without its extension, or an empty string when no readable library is found.
// The prefix must bring its own slashes: "/bin/" on an x86_64 machine with the name "Foo" and the
// directory "/opt/x" gives "/opt/x/bin/x86_64/libFoo", accepted when "libFoo.so" is readable
// there.
std::string findInstalledLibrary(const std::string& prefix, const std::string& name)
{
    utsname system{};
    const std::string architecture = uname(&system) == 0 ? system.machine : "";
    const std::string suffix = prefix + architecture + "/lib" + name;
    // The order matters: when both directories hold the library, the one from the source variable
    // wins.
    for (const char* variable : {kSourceDirectoryVariable, kInstallDirectoryVariable}) {
        std::string directory;
        if (GetEnvironmentVariable(variable, &directory) == 0) {
            continue;
        }
        const std::string candidate = directory + suffix;
        if (isReadable(candidate + kLibraryProbeExtension)) {
            return candidate;
        }
    }
    return {};
}

// An empty argument restores that default root. The change counts from the next choice on; paths
// already handed out stay as they are.
void setDataDirectoryRootsForTesting(const std::string& tempRoot, const std::string& installRoot)
{
    RootSlot& slot = rootSlot();
    std::scoped_lock lock(slot.mutex);
    slot.roots.temp = tempRoot.empty() ? std::string(kDefaultTempRoot) : tempRoot;
    slot.roots.install = installRoot.empty() ? std::string(kDefaultInstallRoot) : installRoot;
}

} // namespace zv
