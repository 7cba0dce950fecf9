#pragma once

#include <string>

namespace zv {

// Appends the whole content of path to content; false when the file cannot be opened or a read fails.
bool readWholeFile(const std::string& path, std::string& content);

// Writes all of text to fd, retrying after interruptions; true when every byte was written.
bool writeAll(int fd, const std::string& text);

// Replaces path by a file holding content: written to a temporary file next to it and renamed over it, so that a
// crash leaves either the old or the new file and a reader of the old file keeps seeing all of it. The new file gets
// the process umask. False (the old file untouched) on any failure.
bool replaceFileContent(const std::string& path, const std::string& content);

} // namespace zv
