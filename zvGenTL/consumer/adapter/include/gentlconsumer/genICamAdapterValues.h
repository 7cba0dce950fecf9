#pragma once

#include "driverframework/propertyTreeCalls.h"

#include <cstdint>
#include <vector>

// Binary values of the register properties of the GenICam adapter.
namespace zv::adaptervalues {

// Stores bytes as value 0 of the binary property hProp.
inline void writeBinary(HOBJ hProp, const std::vector<uint8_t>& bytes)
{
    ZvValSlot slot{};
    slot.ptrVal = const_cast<uint8_t*>(bytes.data());
    const ZvValBufferView view{treecalls::kTypeString, 1, &slot};
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    treecalls::check(hProp, zvPropSetVal(hProp, &view, 0, 2, &size, 1, treecalls::kCallerFlag));
}

// Value 0 of the binary property hProp; empty when it holds none.
inline std::vector<uint8_t> readBinary(HOBJ hProp)
{
    ParamRecord valueIndex{};
    valueIndex.type = prtUInt;
    valueIndex.value.uintRep = 0;
    ParamRecord sizeRecord{};
    treecalls::check(hProp, zvCompGetParam(hProp, pidBinaryDataSize, &valueIndex, 1, &sizeRecord, 1,
                                           treecalls::kCallerFlag));
    uint32_t size = sizeRecord.value.uintRep;
    std::vector<uint8_t> bytes(size);
    if (size == 0)
        return bytes;
    treecalls::check(hProp, zvPropGetValAsBinaryDataEx(hProp, bytes.data(), &size, 0, treecalls::kCallerFlag));
    bytes.resize(size);
    return bytes;
}

} // namespace zv::adaptervalues
