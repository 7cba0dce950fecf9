#pragma once

#include "CComponent.h"
#include "base/Exceptions.h"
#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::capi {

inline constexpr const char* kInvalidInputText = "One or more of the input parameters are invalid (NULL-pointers?)";

// The entry index part of a handle.
inline uint16_t indexOf(HOBJ handle)
{
    return static_cast<uint16_t>(handle & 0xFFFFu);
}

// The list ID part of a handle.
inline uint16_t listIDOf(HOBJ handle)
{
    return static_cast<uint16_t>(handle >> 16);
}

// Throws EInvalidInputParameter with the default text for a null pointer argument.
inline void requirePointer(const void* pointer)
{
    if (!pointer)
        throw EInvalidInputParameter(kInvalidInputText);
}

// Record `position` of a caller's array of `count` records; EInvalidInputParameter when the caller gave fewer.
inline const ParamRecord& inputRecord(const ParamRecord* pRecords, size_t count, size_t position)
{
    if (!pRecords || position >= count)
        throw EInvalidInputParameter(kInvalidInputText);
    return pRecords[position];
}

// The text of a record that must carry one; EInvalidInputParameter for a null text.
inline const char* inputText(const ParamRecord* pRecords, size_t count, size_t position)
{
    const char* pText = inputRecord(pRecords, count, position).value.pcRep;
    requirePointer(pText);
    return pText;
}

// "No write rights for component '<name>'", the text every rights check of the C interface gives.
inline std::string noWriteRightsText(const CComponent& component)
{
    return "No write rights for component '" + component.name() + "'";
}

} // namespace zv::capi
