/*
 * Loads shared libraries at run time, looks up their symbols and asks them for their version, and
 * also finds the file of a loaded module and lists the places to look for libusb. A CLibrary opens
 * its file in the constructor and closes it in the destructor, so resolved addresses must not be
 * used after the object is gone. A failed load does not throw: it leaves a null handle and an
 * error text. The free functions load a library just for the length of one question.
 */
#include "osAbstraction/CLibrary.h"

#include "base/textHelpers.h"
#include "osAbstraction/dataDirectories.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr char kVersionFunctionName[] = "GetVersion";
constexpr char kUnknownVersion[] = "unknown";
constexpr char kLibUSBSoname[] = "libusb-1.0.so.0";
constexpr char kLibUSBToolkitPrefix[] = "/Toolkits/libusb-1.0.27/bin/";
constexpr char kLibUSBToolkitName[] = "/libusb-1.0";
constexpr char kLibraryExtension[] = ".so";

using GetVersionFunction = const char* (*)();

} // namespace

struct CLibrary::Body
{
    void* handle = nullptr; // dlopen handle, null when not loaded
    std::string fileName;
    std::string loadError;
    bool isVersionQueried = false;
};

CLibrary::CLibrary(const char* name, bool decorate) : m_pBody(std::make_unique<Body>())
{
    if (name == nullptr) {
        return;
    }
    // An undecorated name goes to dlopen as given. An empty name is never opened, because dlopen
    // would take it for the main program.
    m_pBody->fileName = decorate && *name != '\0' ? makeLibraryFileName(name) : std::string(name);
    if (!m_pBody->fileName.empty()) {
        // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
        // later.
        m_pBody->handle = dlopen(m_pBody->fileName.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (m_pBody->handle == nullptr) {
            const char* error = dlerror();
            m_pBody->loadError = error != nullptr ? error : "";
        }
    }
}

CLibrary::~CLibrary()
{
    if (m_pBody->handle != nullptr) {
        dlclose(m_pBody->handle);
    }
}

bool CLibrary::isLoaded() const
{
    return m_pBody->handle != nullptr;
}

const char* CLibrary::getPath() const
{
    return m_pBody->fileName.c_str();
}

std::string CLibrary::getLoadedPath() const
{
    return isLoaded() ? m_pBody->fileName : std::string();
}

std::string CLibrary::getLoadError() const
{
    return m_pBody->loadError;
}

void* CLibrary::resolve(const char* symbol) const
{
    if (!isLoaded() || symbol == nullptr) {
        return nullptr;
    }
    // Clears any older error, so that the dlerror call after dlsym reports on this lookup alone.
    dlerror();
    void* address = dlsym(m_pBody->handle, symbol);
    return dlerror() != nullptr ? nullptr : address;
}

VersionInfo CLibrary::getVersion()
{
    if (!isLoaded() || m_pBody->isVersionQueried) {
        return m_version;
    }
    // Set before the outcome is known, so a library without a usable version function is not asked
    // again either.
    m_pBody->isVersionQueried = true;
    int fields[4] = {kDefaultMajor, kDefaultMinor, kDefaultSubMinor, kDefaultBuild};
    const auto getVersionFunction = reinterpret_cast<GetVersionFunction>(resolve(kVersionFunctionName));
    const char* text = getVersionFunction != nullptr ? getVersionFunction() : nullptr;
    if (text != nullptr) {
        std::string numbers(text);
        std::replace(numbers.begin(), numbers.end(), '.', ' ');
        // Fields that are not in the text keep their defaults: "1.0.27" sets the first three and
        // leaves the build number alone.
        std::sscanf(numbers.c_str(), "%d %d %d %d", &fields[0], &fields[1], &fields[2], &fields[3]);
    }
    m_version.set(fields[0], fields[1], fields[2], fields[3]);
    return m_version;
}

std::string CLibrary::getVersionString(const std::string& separator)
{
    return getVersion().toString(separator);
}

bool isLibraryAvailable(const char* name, bool decorate)
{
    if (name == nullptr) {
        return false;
    }
    return CLibrary(name, decorate).isLoaded();
}

VersionInfo getLibraryVersion(const std::string& name)
{
    // The temporary library is unloaded at the end of this statement; the version is returned by
    // value and outlives it.
    return CLibrary(name.c_str(), true).getVersion();
}

std::string getLibraryVersionString(const char* name)
{
    if (name == nullptr) {
        return kUnknownVersion;
    }
    CLibrary library(name, true);
    if (!library.isLoaded()) {
        return kUnknownVersion;
    }
    const VersionInfo version = library.getVersion();
    // A negative major number is taken to mean that no version was obtained.
    return version.major < 0 ? std::string(kUnknownVersion) : version.toString(".");
}

std::string getModulePath(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) != nullptr) {
        return resolved;
    }
    // When the path cannot be resolved, the name recorded by the dynamic loader is returned as it
    // is.
    return info.dli_fname;
}

std::string getModuleFileName(const void* address)
{
    const std::string path = getModulePath(address);
    const size_t slash = path.rfind('/');
    // Without a slash the whole path is the file name; an empty path stays empty.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

struct LibUSBSearchPaths
{
    std::vector<std::string> paths;
    bool hasPathForTesting = false; // paths.front() came from setFirstLibUSBSearchPathForTesting
};

LibUSBSearchPaths& libUSBSearchPaths()
{
    // A function-local static: filled once, thread-safe.
    static LibUSBSearchPaths list = [] {
        LibUSBSearchPaths fixed;
        // The bare soname comes first and leaves the search to the dynamic loader. The multiarch
        // path, such as /usr/lib/x86_64-linux-gnu/libusb-1.0.so.0, is added only when readable,
        // the toolkit path without a check.
        fixed.paths.push_back(kLibUSBSoname);
        utsname system{};
        if (uname(&system) == 0) {
            const std::string multiarch = std::string("/usr/lib/") + system.machine + "-linux-gnu/" + kLibUSBSoname;
            if (access(multiarch.c_str(), R_OK) == 0) {
                fixed.paths.push_back(multiarch);
            }
        }
        fixed.paths.push_back(findInstalledLibrary(kLibUSBToolkitPrefix, kLibUSBToolkitName) + kLibraryExtension);
        return fixed;
    }();
    return list;
}

} // namespace

const std::vector<std::string>& getLibUSBSearchPaths()
{
    return libUSBSearchPaths().paths;
}

void setFirstLibUSBSearchPathForTesting(const std::string& path)
{
    LibUSBSearchPaths& list = libUSBSearchPaths();
    // The earlier test path goes first, so at most one is in the list: with A and B fixed, setting
    // X gives X, A, B, then setting Y gives Y, A, B, and an empty path restores A, B.
    if (list.hasPathForTesting) {
        list.paths.erase(list.paths.begin());
    }
    list.hasPathForTesting = !path.empty();
    if (list.hasPathForTesting) {
        list.paths.insert(list.paths.begin(), path);
    }
}

} // namespace zv
