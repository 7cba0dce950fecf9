#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Feeds one setting text to the import into a fresh property tree and throws nothing; traps when the export of
// what was imported does not import again. Inputs above kMaxSettingsFuzzInputBytes are ignored.
constexpr size_t kMaxSettingsFuzzInputBytes = 64 * 1024;
void fuzzSettingsImport(const uint8_t* pData, size_t size);

} // namespace zv
