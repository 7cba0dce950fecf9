#pragma once

#include "driverframework/propertyTreeCalls.h"

#include <cstdint>
#include <optional>
#include <span>

// Registration of the entries that the GenTL device object adds to its device-list entry and its sub-lists.
namespace zv::pelkanentries {

constexpr int kNoParam = -1;

struct Translation
{
    const char* pText;
    int64_t value;
};

// One entry the GenTL device adds to the device-list entry.
struct EntrySpec
{
    uint32_t index;
    const char* pName;
    int32_t valueType;
    uint32_t flags;
    const char* pFormat = nullptr;
    int visibility = kNoParam;
    int representation = kNoParam;
    const char* pDocString = nullptr;
    std::span<const Translation> translations = {};
    std::optional<int64_t> initialValue = std::nullopt;
    std::optional<int64_t> minimum = std::nullopt;
    std::optional<int64_t> maximum = std::nullopt;
};

constexpr uint32_t kFlagsRF = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlagsRWF = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kFlagsRWFI = cfReadAccess | cfWriteAccess | cfFixedSize | cfInvisible;

inline void writeEntryValue(HOBJ hEntry, int32_t valueType, int64_t value, int index = 0)
{
    if (valueType == treecalls::kTypeInt64)
        treecalls::writeInt64(hEntry, value, index);
    else
        treecalls::writeInt32(hEntry, static_cast<int32_t>(value), index);
}

// Registers the entry: the property, its visibility, representation and documentation, its translations, its
// limits and last its initial value.
inline HOBJ registerEntry(HOBJ hList, const EntrySpec& spec)
{
    const HOBJ hEntry =
        treecalls::registerProp(hList, spec.pName, spec.valueType, spec.flags, spec.index, spec.pFormat);
    if (spec.visibility != kNoParam)
        treecalls::setVisibility(hEntry, static_cast<TComponentVisibility>(spec.visibility));
    if (spec.representation != kNoParam)
        treecalls::setUIntParam(hEntry, pidRepresentation, prtRepresentation,
                                static_cast<uint32_t>(spec.representation));
    if (spec.pDocString != nullptr)
        treecalls::setDocString(hEntry, spec.pDocString);
    for (const Translation& translation : spec.translations)
        treecalls::addTranslation(hEntry, translation.pText, translation.value);
    if (spec.minimum)
        writeEntryValue(hEntry, spec.valueType, *spec.minimum, treecalls::kLimitMinimum);
    if (spec.maximum)
        writeEntryValue(hEntry, spec.valueType, *spec.maximum, treecalls::kLimitMaximum);
    if (spec.initialValue)
        writeEntryValue(hEntry, spec.valueType, *spec.initialValue);
    return hEntry;
}

} // namespace zv::pelkanentries
