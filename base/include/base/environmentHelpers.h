#pragma once

#include <string>

namespace zv {

// 1 when the variable is set in the process environment (also with an empty value), else 0.
// When it is set and value is given, *value receives the value; otherwise *value is left alone.
int GetEnvironmentVariable(const std::string& name, std::string* value = nullptr);

} // namespace zv
