#include "base/environmentHelpers.h"

#include <cstdlib>

namespace zv {

int GetEnvironmentVariable(const std::string& name, std::string* value)
{
    const char* text = std::getenv(name.c_str());
    if (text == nullptr)
        return 0;
    if (value != nullptr)
        value->assign(text);
    return 1;
}

} // namespace zv
