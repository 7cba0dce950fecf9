// The table of a device's pixel format values with the PFNC codes of their names.
#include "gentlconsumer/pixelFormatHashTable.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/pixelFormatHelpers.h"

#include <limits>

namespace zv {

// Fills the table one enum entry at a time, with the device's own value as key and the PFNC code
// and name as content, and prints the result as one log line. An entry whose name gives no code is
// left out. That is logged as an error only for names in the standard namespace, since a vendor's
// own name need not be in the specification.
void AddPixelFormatHashTableEntry(PixelFormatHashTable& table, int64_t pixelFormatNamespace, GenApi::IEnumEntry* pEntry,
                                  const ILogMsgWriter& logWriter)
{
    if (pEntry == nullptr) {
        logWriter.writeError("%s: ERROR: NULL-pointer as 'pEnumEntry' passed to this function. This might be due to a "
                             "value currently set in the device register that has no corresponding enum entry. This "
                             "might be a BUG in the devices firmware.\n",
                             "AddPixelFormatHashTableEntry");
        return;
    }
    const std::string name = pEntry->GetSymbolic();
    // A namespace beyond 32 bits is none the conversion knows.
    const bool isKnownRange = pixelFormatNamespace >= std::numeric_limits<int32_t>::min() &&
                              pixelFormatNamespace <= std::numeric_limits<int32_t>::max();
    // The range is tested before the cast, which would cut 4294967297 to 1 and pass it off as
    // another namespace.
    const uint32_t code =
        isKnownRange ? PixelFormatFromString(static_cast<int32_t>(pixelFormatNamespace), name) : kUnknownPixelFormat;
    if (code == kUnknownPixelFormat) {
        if (pEntry->GetNode()->GetNameSpace() == GenApi::Standard)
            logWriter.writeError(
                "%s: ERROR: Could not convert pixel format '%s' to a numerical value matching the specification.\n",
                "AddPixelFormatHashTableEntry", name.c_str());
        return;
    }
    table.emplace(pEntry->GetValue(), std::make_pair(code, name));
}

// An empty table writes no line.
void LogPixelFormatHashTable(const PixelFormatHashTable& table, const ILogMsgWriter& logWriter)
{
    std::string text;
    for (const auto& [value, entry] : table) {
        if (!text.empty())
            text += ", ";
        text += entry.second;
        // The numbers appear only where the device departs from the PFNC: Mono8 declared as 1
        // prints "Mono8(declared as 0x1, PFNC value: 0x01080001)".
        if (value != static_cast<int64_t>(entry.first))
            text += sprintf("(declared as 0x%lx, PFNC value: 0x%08x)", static_cast<unsigned long>(value), entry.first);
    }
    if (!text.empty())
        logWriter.writeInformation("%s: Current pixel format hash table content: %s.\n", "LogPixelFormatHashTable",
                                   text.c_str());
}

} // namespace zv
