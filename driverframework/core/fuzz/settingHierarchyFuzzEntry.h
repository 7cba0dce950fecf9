#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Inputs above this size are ignored: stored settings with a hierarchy are far smaller.
constexpr size_t kMaxSettingHierarchyFuzzInputBytes = 65536;

// The input, up to its first zero byte, becomes the text of a setting in the property tree's RAM store. Its
// hierarchy is read, the map read is stored into the same setting, and the result is read once more. Every
// byte of both maps is read. Exceptions other than the missing setting are failures: false.
bool fuzzSettingHierarchy(const uint8_t* pData, size_t size);

} // namespace zv
