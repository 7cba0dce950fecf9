#pragma once

#include <string>
#include <vector>

namespace zv {

// Sets the variable, overwriting an old value, or removes it when pValue is null. True on success.
bool setEnvironmentVariable(const std::string& name, const char* pValue);

// Creates the directory with mode 01777 (the process umask does not reduce it): writable by all, but sticky, so that
// files are removed or renamed only by their owners. True on success or when a directory
// of that path already exists.
bool createDirectory(const std::string& path);

// True when the path exists and is a directory (a link to a directory counts).
bool isDirectory(const std::string& path);

// recursive: removes the directory with everything below it (symbolic links are removed, never followed); a
// missing path counts as success. Otherwise removes the empty directory only. True on success.
bool removeDirectory(const std::string& path, bool recursive);

// pathPattern is a directory, a "/" and a file-name pattern (fnmatch, letters match regardless of case, a leading
// period is matched like any other character). Returns the matching entry names in alphasort order; empty for an
// unreadable directory. Throws std::out_of_range when pathPattern holds no "/".
std::vector<std::string> scanDirectory(const std::string& pathPattern);
// Same as scanDirectory.
std::vector<std::string> getFilesMatchingPattern(const std::string& pathPattern);

} // namespace zv
