#pragma once

#include "base/VersionInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace zv {

// A shared library loaded at run time (dlopen with RTLD_LAZY | RTLD_LOCAL), unloaded at destruction. Callers keep
// the object alive while they use anything resolved from it.
class CLibrary
{
public:
    // Version of a library without a "GetVersion" function.
    static constexpr int32_t kDefaultMajor = 3;
    static constexpr int32_t kDefaultMinor = 7;
    static constexpr int32_t kDefaultSubMinor = 1;
    static constexpr int32_t kDefaultBuild = 4476;

    // decorate turns a non-empty name into a library file name ("camera" -> "libcamera.so", "/opt/x/camera" ->
    // "/opt/x/libcamera.so"); otherwise the name goes to the loader as it is. A null name loads nothing.
    CLibrary(const char* name, bool decorate);
    ~CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    bool isLoaded() const;
    // The name passed to the loader (after decoration), also when loading failed.
    const char* getPath() const;
    // getPath() while loaded, else empty.
    std::string getLoadedPath() const;
    // Why loading failed, as the loader said it (the file missing, not a library, a dependency missing); empty while
    // loaded and for a null or empty name.
    std::string getLoadError() const;
    // The symbol's address; null when not loaded, for a null symbol or when the loader reports an error.
    void* resolve(const char* symbol) const;

    // From the library's "GetVersion" (const char* GetVersion(void), text like "2.5.1.4476"; missing parts keep
    // the default), the default version without it, all -1 when not loaded. Asked once, then remembered.
    VersionInfo getVersion();
    std::string getVersionString(const std::string& separator = ".");

private:
    struct Body;
    std::unique_ptr<Body> m_pBody;
    VersionInfo m_version;
};

// False for a null name; otherwise whether the (decorated) library loads.
bool isLibraryAvailable(const char* name, bool decorate);
// The version of the decorated library (all -1 when it does not load).
VersionInfo getLibraryVersion(const std::string& name);
// The version of the decorated library joined with ".", or "unknown" when it does not load or its major version is
// negative.
std::string getLibraryVersionString(const char* name);

// The full path of the loaded image (executable or shared library) that holds address, with links and "." or ".."
// resolved when the file still exists (else as the loader knows it); empty when no image holds it.
std::string getModulePath(const void* address);
// The file name, without directory, of getModulePath(address).
std::string getModuleFileName(const void* address);

// The places to try for the USB access library, in order: the loader's search by soname, the distribution's
// multiarch copy when present, and the toolkit copy of an installation (findInstalledLibrary) with ".so". Filled
// once per process.
const std::vector<std::string>& getLibUSBSearchPaths();

// Test seam: puts path in front of the list of getLibUSBSearchPaths, replacing a path put there before; an empty
// text takes it away again. Only while no other thread reads the list.
void setFirstLibUSBSearchPathForTesting(const std::string& path);

} // namespace zv
