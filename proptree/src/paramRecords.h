#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

constexpr int32_t kFirstParamRecordType = prtInt;
constexpr int32_t kLastParamRecordType = prtRepresentation;

constexpr bool isValidParamRecordType(int32_t type)
{
    return type >= kFirstParamRecordType && type <= kLastParamRecordType;
}

inline ParamRecord makeIntRecord(int32_t value)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.intRep = value;
    return record;
}

inline ParamRecord makeHandleRecord(HOBJ handle)
{
    ParamRecord record{};
    record.type = prtHandle;
    record.value.hObj = handle;
    return record;
}

} // namespace zv
