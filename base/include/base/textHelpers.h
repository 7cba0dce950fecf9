#pragma once

#include <string>

namespace zv {

// printf-style formatting into a std::string; every message of the system is built with these.
std::string sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Assigns the formatted text to out and returns its new length.
size_t sprintfAssign(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace zv
