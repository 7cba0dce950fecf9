#include "osAbstraction/fileSystemHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

// Everybody may create files, only their owners remove or rename them.
constexpr mode_t kDirectoryMode = 01777;

// Owns the entry list of scandir.
class CDirectoryEntries
{
public:
    explicit CDirectoryEntries(const std::string& directory)
        : m_count(scandir(directory.c_str(), &m_pEntries, nullptr, alphasort))
    {
    }
    ~CDirectoryEntries()
    {
        for (int i = 0; i < m_count; ++i) {
            std::free(m_pEntries[i]);
        }
        std::free(m_pEntries);
    }
    CDirectoryEntries(const CDirectoryEntries&) = delete;
    CDirectoryEntries& operator=(const CDirectoryEntries&) = delete;

    int count() const { return m_count; }
    const char* name(int index) const { return m_pEntries[index]->d_name; }

private:
    dirent** m_pEntries = nullptr;
    int m_count; // -1 when the directory could not be read
};

} // namespace

bool setEnvironmentVariable(const std::string& name, const char* pValue)
{
    if (pValue == nullptr) {
        return unsetenv(name.c_str()) == 0;
    }
    return setenv(name.c_str(), pValue, 1) == 0;
}

bool createDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), kDirectoryMode) != 0) {
        return errno == EEXIST && isDirectory(path);
    }
    // Exact mode without changing the process-wide umask, which other threads' file creation depends on.
    return chmod(path.c_str(), kDirectoryMode) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool removeDirectory(const std::string& path, bool recursive)
{
    if (!recursive) {
        return rmdir(path.c_str()) == 0;
    }
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

std::vector<std::string> scanDirectory(const std::string& pathPattern)
{
    const size_t slash = pathPattern.rfind('/');
    if (slash == std::string::npos) {
        throw std::out_of_range("scanDirectory: no '/' in '" + pathPattern + "'");
    }
    const std::string directory = slash == 0 ? std::string("/") : pathPattern.substr(0, slash);
    const std::string pattern = pathPattern.substr(slash + 1);
    std::vector<std::string> names;
    const CDirectoryEntries entries(directory);
    for (int i = 0; i < entries.count(); ++i) {
        if (fnmatch(pattern.c_str(), entries.name(i), FNM_CASEFOLD) == 0) {
            names.emplace_back(entries.name(i));
        }
    }
    return names;
}

std::vector<std::string> getFilesMatchingPattern(const std::string& pathPattern)
{
    return scanDirectory(pathPattern);
}

} // namespace zv
