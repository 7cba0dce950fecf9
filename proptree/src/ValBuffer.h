#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// Value type of a property; the property's component type is 0x10000 OR the code.
enum ValueType : int32_t
{
    vtInt = 1,    // 32-bit signed integer in the low four bytes of the slot
    vtFloat = 2,  // IEEE 754 double
    vtPtr = 3,    // 64-bit address
    vtString = 4, // address of a zero-terminated text
    vtInt64 = 5   // 64-bit signed integer
};

// One 8-byte value slot. A 32-bit integer lives in the low four bytes (little endian); the upper four bytes carry
// whatever the writer left there.
union ValSlot {
    int32_t intVal;
    int64_t int64Val;
    double doubleVal;
    void* ptrVal;
    const char* textVal;
    uint64_t raw;
};
static_assert(sizeof(ValSlot) == 8);

inline ValSlot slotFromInt(int32_t v)
{
    ValSlot s;
    s.int64Val = v;
    return s;
}
inline ValSlot slotFromInt64(int64_t v)
{
    ValSlot s;
    s.int64Val = v;
    return s;
}
inline ValSlot slotFromDouble(double v)
{
    ValSlot s;
    s.doubleVal = v;
    return s;
}
inline ValSlot slotFromPtr(void* v)
{
    ValSlot s;
    s.raw = 0;
    s.ptrVal = v;
    return s;
}
inline ValSlot slotFromText(const char* v)
{
    ValSlot s;
    s.raw = 0;
    s.textVal = v;
    return s;
}

// The plain record that crosses the C interface: `count` slots at `pVals` (null when count is 0). Whoever built
// it owns the slots; the value functions only borrow a view. Text slots point to texts the view does not own.
struct ValBufferView
{
    int32_t type;
    uint64_t count;
    ValSlot* pVals;
};

// Owner of a value view. A buffer of one value keeps its slot inline, so building, reading and writing single
// values allocates nothing; larger arrays are allocated with array new. Copies are deep for the slots only.
class ValBuffer
{
public:
    explicit ValBuffer(int32_t type = vtInt, uint64_t count = 1);
    virtual ~ValBuffer();
    ValBuffer(const ValBuffer& other);
    ValBuffer& operator=(const ValBuffer& other);

    int32_t type() const { return m_view.type; }
    uint64_t count() const { return m_view.count; }
    ValSlot* vals() { return m_view.pVals; }
    const ValSlot* vals() const { return m_view.pVals; }
    ValSlot& operator[](uint64_t index) { return m_view.pVals[index]; }
    const ValSlot& operator[](uint64_t index) const { return m_view.pVals[index]; }

    // The record handed to the value functions; valid while this buffer is unchanged.
    ValBufferView& view() { return m_view; }
    const ValBufferView& view() const { return m_view; }

    // Gives the buffer a new type and count; all slots become zero.
    void reset(int32_t type, uint64_t count);

private:
    void allocate(uint64_t count);
    void release();

    ValBufferView m_view;
    ValSlot m_inlineSlot;
};

// The printf format used when a property has none: "%d", "%f", "0x%p", "%s", "%ld"; "" for other codes.
const char* defaultFormatString(int32_t valueType);
// The ParamRecord type of a value type: 1, 2, 3, 4, 10; 1 for other codes.
int32_t valueTypeToParamType(int32_t valueType);
// 0x10001..0x10005 give 1..5, every other component type 1.
int32_t componentTypeToValueType(uint32_t componentType);
// True for the codes 1 to 5.
bool isKnownValueType(int32_t valueType);
// -1, 0 or 1 by the value type (type 1 by the low four bytes, 3 unsigned, doubles -1 only when a < b); for texts
// the strcmp result; 0x7fffffff for an unknown type.
int32_t compareValue(int32_t valueType, const ValSlot& a, const ValSlot& b);

} // namespace zv
