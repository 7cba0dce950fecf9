#pragma once

#include <genapi/GenApi.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class ILogMsgWriter;

namespace zv {

// A device's integer value of each "PixelFormat" entry -> (the PFNC code of the entry's name, the name).
using PixelFormatHashTable = std::map<int64_t, std::pair<uint32_t, std::string>>;

// Adds pEntry under its value with the code of its name in pixelFormatNamespace (1 GigE Vision, 4 PFNC 32-bit); a
// value present already keeps its entry. A null entry logs an error; a name without a code logs an error for a
// Standard name space entry and nothing for a Custom one; neither is added. GenICam exceptions pass.
void AddPixelFormatHashTableEntry(PixelFormatHashTable& table, int64_t pixelFormatNamespace, GenApi::IEnumEntry* pEntry,
                                  const ILogMsgWriter& logWriter);
// One information line with the names in value order, each with "(declared as 0x<value>, PFNC value: 0x<code>)"
// when value and code differ; nothing for an empty table.
void LogPixelFormatHashTable(const PixelFormatHashTable& table, const ILogMsgWriter& logWriter);

} // namespace zv
