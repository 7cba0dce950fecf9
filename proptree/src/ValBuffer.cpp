/*
 * Stores value slots as one block described by a ValBufferView, and maps value types to formats,
 * parameter codes and an ordering. Construction, copying and resizing all obtain their slots
 * through allocate and give them up through release, which keep the count and the slot pointer in
 * step.
 */
#include "ValBuffer.h"

#include <cstring>
#include <limits>
#include <new>

namespace zv {

ValBuffer::ValBuffer(int32_t type, uint64_t count) : m_view{type, 0, nullptr}, m_inlineSlot{}
{
    allocate(count);
}

ValBuffer::~ValBuffer()
{
    release();
}

// The slot pointer is never copied: for one value it points into the other object itself.
ValBuffer::ValBuffer(const ValBuffer& other) : m_view{other.m_view.type, 0, nullptr}, m_inlineSlot{}
{
    allocate(other.m_view.count);
    if (m_view.count != 0)
        std::memcpy(m_view.pVals, other.m_view.pVals, m_view.count * sizeof(ValSlot));
}

ValBuffer& ValBuffer::operator=(const ValBuffer& other)
{
    // Without this test, self-assignment would let reset zero the slots before they are copied.
    if (this != &other) {
        reset(other.m_view.type, other.m_view.count);
        if (m_view.count != 0)
            std::memcpy(m_view.pVals, other.m_view.pVals, m_view.count * sizeof(ValSlot));
    }
    return *this;
}

void ValBuffer::reset(int32_t type, uint64_t count)
{
    if (count != m_view.count) {
        // Release leaves the buffer empty, so it stays consistent if allocate then throws.
        release();
        allocate(count);
    } else if (count != 0) {
        std::memset(static_cast<void*>(m_view.pVals), 0, count * sizeof(ValSlot));
    }
    m_view.type = type;
}

void ValBuffer::allocate(uint64_t count)
{
    // Keeps the byte counts of later copies from wrapping: with a 64-bit size_t, 2^61 slots of 8
    // bytes would give 0.
    if (count > std::numeric_limits<size_t>::max() / sizeof(ValSlot))
        throw std::bad_alloc();
    m_inlineSlot.raw = 0;
    if (count == 0)
        m_view.pVals = nullptr;
    else if (count == 1)
        m_view.pVals = &m_inlineSlot;
    else
        m_view.pVals = new ValSlot[count]();
    m_view.count = count;
}

void ValBuffer::release()
{
    // The inline slot is part of this object and must not reach delete[]; a null pointer may.
    if (m_view.pVals != &m_inlineSlot)
        delete[] m_view.pVals;
    m_view.pVals = nullptr;
    m_view.count = 0;
}

const char* defaultFormatString(int32_t valueType)
{
    switch (valueType) {
    case vtInt:
        return "%d";
    case vtFloat:
        return "%f";
    case vtPtr:
        return "0x%p";
    case vtString:
        return "%s";
    case vtInt64:
        return "%ld";
    default:
        return "";
    }
}

int32_t valueTypeToParamType(int32_t valueType)
{
    switch (valueType) {
    case vtFloat:
        return 2;
    case vtPtr:
        return 3;
    case vtString:
        return 4;
    case vtInt64:
        return 10;
    default:
        return 1;
    }
}

int32_t componentTypeToValueType(uint32_t componentType)
{
    // For example, 0x10004 gives 4 (vtString), while 0x10006 is out of range and gives vtInt.
    return (componentType >= 0x10001u && componentType <= 0x10005u) ? static_cast<int32_t>(componentType & 0xFu)
                                                                    : vtInt;
}

bool isKnownValueType(int32_t valueType)
{
    return valueType >= vtInt && valueType <= vtInt64;
}

int32_t compareValue(int32_t valueType, const ValSlot& a, const ValSlot& b)
{
    switch (valueType) {
    case vtInt:
        return a.intVal == b.intVal ? 0 : (a.intVal < b.intVal ? -1 : 1);
    case vtFloat:
        if (a.doubleVal == b.doubleVal)
            return 0;
        // A NaN on either side is neither equal nor less, so the result is 1.
        return a.doubleVal < b.doubleVal ? -1 : 1;
    case vtPtr:
        return a.raw == b.raw ? 0 : (a.raw < b.raw ? -1 : 1);
    case vtString:
        // A null text compares equal to an empty one.
        return std::strcmp(a.textVal ? a.textVal : "", b.textVal ? b.textVal : "");
    case vtInt64:
        return a.int64Val == b.int64Val ? 0 : (a.int64Val < b.int64Val ? -1 : 1);
    default:
        return 0x7fffffff;
    }
}

} // namespace zv
