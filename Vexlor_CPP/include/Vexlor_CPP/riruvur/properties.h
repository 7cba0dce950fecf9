#pragma once

// Typed properties: values as text, as 32-bit, 64-bit and double numbers (of an enumeration T or a plain number
// type), as strings and binary data, and as pointers; their limits and translation dictionaries. A value index of
// 0 and up addresses a value; -1 is the maximum, -2 the minimum and -3 the step width where the property defines
// them (isConstantDefined).

#include "Vexlor_CPP/riruvur/components.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Generated feature headers wrap their scripting-language declarations in this; C++ leaves them out.
#ifndef PYTHON_OR_JAVA_ONLY
#define PYTHON_OR_JAVA_ONLY(X)
#endif

namespace Vexlor {
namespace acquire {

namespace detail {

// The C functions of one value width.
template <typename TRaw> struct ValueAccess;

template <> struct ValueAccess<int32_t>
{
    static int get(int hObj, int32_t* pValue, int index) { return OBJ_GetI(hObj, pValue, index); }
    static int set(int hObj, int32_t value, int index) { return OBJ_SetI(hObj, value, index); }
    static int setArray(int hObj, const int32_t* pValues, size_t count, int index)
    {
        return OBJ_SetIArray(hObj, pValues, count, index);
    }
    static int dictEntries(int hObj, char** pTexts, size_t textSize, int32_t* pValues, size_t count)
    {
        return OBJ_GetIDictEntries(hObj, pTexts, textSize, pValues, count);
    }
};

template <> struct ValueAccess<int64_t>
{
    static int get(int hObj, int64_t* pValue, int index) { return OBJ_GetI64(hObj, pValue, index); }
    static int set(int hObj, int64_t value, int index) { return OBJ_SetI64(hObj, value, index); }
    static int setArray(int hObj, const int64_t* pValues, size_t count, int index)
    {
        return OBJ_SetI64Array(hObj, pValues, count, index);
    }
    static int dictEntries(int hObj, char** pTexts, size_t textSize, int64_t* pValues, size_t count)
    {
        return OBJ_GetI64DictEntries(hObj, pTexts, textSize, pValues, count);
    }
};

template <> struct ValueAccess<double>
{
    static int get(int hObj, double* pValue, int index) { return OBJ_GetF(hObj, pValue, index); }
    static int set(int hObj, double value, int index) { return OBJ_SetF(hObj, value, index); }
    static int setArray(int hObj, const double* pValues, size_t count, int index)
    {
        return OBJ_SetFArray(hObj, pValues, count, index);
    }
    static int dictEntries(int hObj, char** pTexts, size_t textSize, double* pValues, size_t count)
    {
        return OBJ_GetFDictEntries(hObj, pTexts, textSize, pValues, count);
    }
};

// Reads the first count dictionary entries: the texts when pTexts is given, the values when pValues is given. The
// text buffers start at 8192 bytes each and grow six-fold while a text does not fit, all of them together up to
// the text buffer limit. Returns the C code, -2031 when a text does not fit then; the outputs are written only on
// success.
template <typename TRaw>
int readDictionary(int hObj, size_t count, std::vector<std::string>* pTexts, std::vector<TRaw>* pValues)
{
    size_t textSize = kTextBufferStartBytes;
    for (;;) {
        const size_t slotCount = pTexts != nullptr ? count : 0;
        if (slotCount != 0 && textSize > SIZE_MAX / slotCount)
            return kBufferTooSmall;
        std::vector<char> storage(slotCount * textSize, '\0');
        std::vector<char*> slots(slotCount);
        for (size_t i = 0; i < slotCount; ++i)
            slots[i] = storage.data() + i * textSize;
        std::vector<TRaw> values(pValues != nullptr ? count : 0);
        const int result = ValueAccess<TRaw>::dictEntries(hObj, slots.empty() ? nullptr : slots.data(), textSize,
                                                          values.empty() ? nullptr : values.data(), count);
        if (result == kBufferTooSmall) {
            textSize = nextTextBufferSize(textSize, 0, kTextBufferMaxBytes / std::max<size_t>(slotCount, 1));
            if (textSize == 0)
                return kBufferTooSmall;
            continue;
        }
        if (result != kNoError)
            return result;
        if (pTexts != nullptr) {
            pTexts->resize(count);
            for (size_t i = 0; i < count; ++i)
                (*pTexts)[i].assign(slots[i], strnlen(slots[i], textSize));
        }
        if (pValues != nullptr)
            *pValues = std::move(values);
        return kNoError;
    }
}

} // namespace detail

class Property : public Component
{
public:
    Property() = default;
    // Raises ENotAProperty for a component that is no property.
    explicit Property(int hProp) : Component(hProp)
    {
        if ((type() & ctProp) == 0)
            ExceptionFactory::raiseException("Property", __LINE__, ENotAProperty::kErrorCode, hProp);
    }

    // The current number of values.
    unsigned int valCount() const
    {
        uint32_t count = 0;
        const int result = OBJ_GetValCount(m_hObj, &count);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("valCount", __LINE__, result, m_hObj);
        return count;
    }
    // The largest number of values the property may hold.
    unsigned int maxValCount() const
    {
        uint32_t count = 0;
        const int result = OBJ_GetMaxValCount(m_hObj, &count);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("maxValCount", __LINE__, result, m_hObj);
        return count;
    }
    // The number of translation dictionary entries; 0 without a dictionary.
    unsigned int dictSize() const
    {
        int32_t size = 0;
        const int result = OBJ_GetDictSize(m_hObj, &size);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("dictSize", __LINE__, result, m_hObj);
        return static_cast<unsigned int>(std::max(size, 0));
    }
    // Whether the property defines the limit (plMaxValue, plMinValue, plStepWidth).
    bool isConstantDefined(TPropertyLimits constant) const
    {
        int32_t isDefined = 0;
        const int result = OBJ_IsConstantDefined(m_hObj, constant, &isDefined);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("isConstDefinedInternal", __LINE__, result, m_hObj);
        return isDefined != 0;
    }
    // Value index as text, in the printf-style format (empty: the property's own); an enumerated value gives the
    // name of its dictionary entry.
    std::string readS(int index = 0, const std::string& format = std::string()) const
    {
        std::string text;
        const char* pFormat = format.empty() ? nullptr : format.c_str();
        const int result = detail::readGrowingText(
            [&](char* pBuffer, size_t& size) { return OBJ_GetSFormattedEx(m_hObj, pBuffer, &size, pFormat, index); },
            text);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("readS", __LINE__, result, m_hObj);
        return text;
    }
    // The values from startIndex to endIndex (INT_MAX: the last) as one text, delimiter between the values (empty:
    // a blank); mode 1 formats every value with its dictionary text.
    std::string readSArray(const std::string& format = std::string(), const std::string& delimiter = std::string(),
                           int startIndex = 0, int endIndex = INT_MAX, int mode = 0) const
    {
        std::string text;
        const char* pFormat = format.empty() ? nullptr : format.c_str();
        const char* pDelimiter = delimiter.empty() ? nullptr : delimiter.c_str();
        const int result = detail::readGrowingText(
            [&](char* pBuffer, size_t& size) {
                return OBJ_GetSArrayFormattedEx(m_hObj, pBuffer, &size, pFormat, pDelimiter, startIndex, endIndex,
                                                mode);
            },
            text);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("readSArray", __LINE__, result, m_hObj);
        return text;
    }
    // Writes value index from a text; an enumerated property takes the name of a dictionary entry.
    const Property& writeS(const std::string& value, int index = 0) const
    {
        const int result = OBJ_SetS(m_hObj, value.c_str(), index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("writeS", __LINE__, result, m_hObj);
        return *this;
    }

protected:
    // values = values start to end (-1: the last) read one by one with readOne(index). Raises
    // EInvalidInputParameter (origin "valuesToRead"), the vector unchanged, for a range that does not lie within
    // the values: a negative start, an end more than one below the start, a start or end beyond the last value.
    template <typename TValue, typename TReadOne>
    void readRange(std::vector<TValue>& values, int start, int end, TReadOne readOne) const
    {
        if (start < 0 || (end != -1 && end < start - 1))
            detail::raiseInvalidInput("valuesToRead", __LINE__, invalidRangeText(start, end));
        const unsigned int count = valCount();
        const int64_t last = end == -1 ? static_cast<int64_t>(count) - 1 : end;
        if (static_cast<int64_t>(start) > static_cast<int64_t>(count) || last >= static_cast<int64_t>(count))
            detail::raiseInvalidInput("valuesToRead", __LINE__, invalidRangeText(start, end, count));
        values.resize(static_cast<size_t>(last - start + 1));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = readOne(start + static_cast<int>(i));
    }
    // The values and dictionary of a numeric template.
    template <typename TRaw> TRaw readRaw(int index) const
    {
        TRaw value{};
        const int result = detail::ValueAccess<TRaw>::get(m_hObj, &value, index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("read", __LINE__, result, m_hObj);
        return value;
    }
    template <typename TRaw> void writeRaw(TRaw value, int index) const
    {
        const int result = detail::ValueAccess<TRaw>::set(m_hObj, value, index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("write", __LINE__, result, m_hObj);
    }
    template <typename TRaw> void writeRawArray(const std::vector<TRaw>& values, int index) const
    {
        const int result = detail::ValueAccess<TRaw>::setArray(m_hObj, values.data(), values.size(), index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("write", __LINE__, result, m_hObj);
    }
    template <typename TRaw, typename T>
    void readDictionary(std::vector<std::pair<std::string, T>>& dict, const char* pOrigin) const
    {
        std::vector<std::string> texts;
        std::vector<TRaw> values;
        const int result = detail::readDictionary<TRaw>(m_hObj, dictSize(), &texts, &values);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException(pOrigin, __LINE__, result, m_hObj);
        dict.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            dict[i] = std::make_pair(std::move(texts[i]), static_cast<T>(values[i]));
    }
    template <typename TRaw> void readDictionaryStrings(std::vector<std::string>& strings) const
    {
        std::vector<std::string> texts;
        const int result = detail::readDictionary<TRaw>(m_hObj, dictSize(), &texts, nullptr);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("getTranslationDictStrings", __LINE__, result, m_hObj);
        strings = std::move(texts);
    }
    template <typename TRaw, typename T> void readDictionaryValues(std::vector<T>& dictValues) const
    {
        const unsigned int size = dictSize();
        std::vector<TRaw> values;
        if (size != 0) {
            const int result = detail::readDictionary<TRaw>(m_hObj, size, nullptr, &values);
            if (result != detail::kNoError)
                ExceptionFactory::raiseException("getTranslationDictValues", __LINE__, result, m_hObj);
        }
        dictValues.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            dictValues[i] = static_cast<T>(values[i]);
    }
    // Raises EInvalidValueType unless the type masked equals expected.
    void requireType(int mask, int expected, const char* pOrigin) const
    {
        if ((type() & mask) != expected)
            ExceptionFactory::raiseException(pOrigin, __LINE__, EInvalidValueType::kErrorCode, m_hObj);
    }

private:
    static std::string invalidRangeText(int start, int end)
    {
        return "Invalid range of values to read: start " + std::to_string(start) + ", end " + std::to_string(end);
    }
    static std::string invalidRangeText(int start, int end, unsigned int count)
    {
        return invalidRangeText(start, end) + " of " + std::to_string(count) + " values";
    }
};

// Declares the read, write and dictionary members of a numeric property template over value type T stored as TRaw.
#define VEXLOR_RIRUVUR_NUMERIC_PROPERTY_MEMBERS(CLASS, TRAW)                                                           \
public:                                                                                                                \
    typedef T value_type;                                                                                              \
    T read(int index = 0) const                                                                                        \
    {                                                                                                                  \
        return static_cast<T>(readRaw<TRAW>(index));                                                                   \
    }                                                                                                                  \
    /* Values start to end (-1: up to the last). */                                                                    \
    void read(std::vector<T>& values, int start = 0, int end = -1) const                                               \
    {                                                                                                                  \
        readRange(values, start, end, [this](int index) { return read(index); });                                      \
    }                                                                                                                  \
    T getMaxValue() const                                                                                              \
    {                                                                                                                  \
        return read(plMaxValue);                                                                                       \
    }                                                                                                                  \
    const CLASS& write(T value, int index = 0) const                                                                   \
    {                                                                                                                  \
        writeRaw(static_cast<TRAW>(value), index);                                                                     \
        return *this;                                                                                                  \
    }                                                                                                                  \
    /* All values from index on in one call. */                                                                        \
    const CLASS& write(const std::vector<T>& values, int index = 0) const                                              \
    {                                                                                                                  \
        writeRawArray(std::vector<TRAW>(values.begin(), values.end()), index);                                         \
        return *this;                                                                                                  \
    }                                                                                                                  \
    /* The dictionary as (text, value) pairs in the driver's order; the vector is resized to it. */                    \
    const CLASS& getTranslationDict(std::vector<std::pair<std::string, T>>& dict) const                                \
    {                                                                                                                  \
        readDictionary<TRAW>(dict, "getTranslationDict");                                                              \
        return *this;                                                                                                  \
    }                                                                                                                  \
    const CLASS& getTranslationDictStrings(std::vector<std::string>& strings) const                                    \
    {                                                                                                                  \
        readDictionaryStrings<TRAW>(strings);                                                                          \
        return *this;                                                                                                  \
    }                                                                                                                  \
    const CLASS& getTranslationDictValues(std::vector<T>& values) const                                                \
    {                                                                                                                  \
        readDictionaryValues<TRAW>(values);                                                                            \
        return *this;                                                                                                  \
    }

// A 32-bit integer property, its values as T (an enumeration or int). Also accepts a 64-bit integer property.
template <typename T> class EnumPropertyI : public Property
{
public:
    EnumPropertyI() = default;
    explicit EnumPropertyI(int hProp) : Property(hProp) { requireType(~0x4, ctPropInt, "EnumPropertyI"); }
    ~EnumPropertyI() override = default;
    VEXLOR_RIRUVUR_NUMERIC_PROPERTY_MEMBERS(EnumPropertyI, int32_t)
};

// A 64-bit integer property, its values as T. Also accepts a 32-bit integer property.
template <typename T> class EnumPropertyI64 : public Property
{
public:
    EnumPropertyI64() = default;
    explicit EnumPropertyI64(int hProp) : Property(hProp) { requireType(~0x4, ctPropInt, "EnumPropertyI64"); }
    ~EnumPropertyI64() override = default;
    VEXLOR_RIRUVUR_NUMERIC_PROPERTY_MEMBERS(EnumPropertyI64, int64_t)
};

// A double property, its values as T.
template <typename T> class EnumPropertyF : public Property
{
public:
    EnumPropertyF() = default;
    explicit EnumPropertyF(int hProp) : Property(hProp) { requireType(~0, ctPropFloat, "EnumPropertyF"); }
    ~EnumPropertyF() override = default;
    VEXLOR_RIRUVUR_NUMERIC_PROPERTY_MEMBERS(EnumPropertyF, double)
};

#undef VEXLOR_RIRUVUR_NUMERIC_PROPERTY_MEMBERS

typedef EnumPropertyI<int> PropertyI;
typedef EnumPropertyI64<long long> PropertyI64;
typedef EnumPropertyF<double> PropertyF;

// A string property; a value may hold binary data.
class PropertyS : public Property
{
public:
    PropertyS() = default;
    explicit PropertyS(int hProp) : Property(hProp) {}

    std::string read(int index = 0) const { return compGetStringParam(sqPropVal, 0, index); }
    // Values start to end (-1: up to the last).
    void read(std::vector<std::string>& values, int start = 0, int end = -1) const
    {
        readRange(values, start, end, [this](int index) { return read(index); });
    }
    const PropertyS& write(const std::string& value, int index = 0) const
    {
        const int result = OBJ_SetS(m_hObj, value.c_str(), index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("write", __LINE__, result, m_hObj);
        return *this;
    }
    // The bytes of value index (zero bytes kept). exactSize true: as many as the value holds; false: up to the
    // property's maximum binary size, as many as the driver delivers.
    std::string readBinary(int index = 0, bool exactSize = false) const
    {
        unsigned int length = exactSize ? binaryDataBufferSize(index) : binaryDataBufferMaxSize();
        if (length == 0)
            return std::string();
        std::string bytes(length, '\0');
        const int result = exactSize ? OBJ_GetBinary(m_hObj, bytes.data(), length, index)
                                     : OBJ_GetBinaryEx(m_hObj, bytes.data(), &length, index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("readBinary", __LINE__, result, m_hObj);
        bytes.resize(std::min<size_t>(length, bytes.size()));
        return bytes;
    }
    // Stores the bytes (zero bytes included) as binary data of value index.
    const PropertyS& writeBinary(const std::string& bytes, int index = 0) const
    {
        if (bytes.size() > static_cast<size_t>(INT32_MAX))
            detail::raiseInvalidInput("writeBinary", __LINE__,
                                      "Binary data of " + std::to_string(bytes.size()) + " bytes is too large");
        const int result = OBJ_SetBinary(m_hObj, bytes.data(), static_cast<int32_t>(bytes.size()), index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("writeBinary", __LINE__, result, m_hObj);
        return *this;
    }
    // Bytes of binary data of value index.
    unsigned int binaryDataBufferSize(int index = 0) const
    {
        uint32_t size = 0;
        const int result = OBJ_GetBinaryBufferSize(m_hObj, &size, index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("binaryDataBufferSize", __LINE__, result, m_hObj);
        return size;
    }
    // The largest binary size a value may hold.
    unsigned int binaryDataBufferMaxSize() const
    {
        uint32_t size = 0;
        const int result = OBJ_GetBinaryBufferMaxSize(m_hObj, &size);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("binaryDataBufferMaxSize", __LINE__, result, m_hObj);
        return size;
    }
};

// A pointer property.
class PropertyPtr : public Property
{
public:
    PropertyPtr() = default;
    explicit PropertyPtr(int hProp) : Property(hProp) {}

    void* read(int index = 0) const
    {
        void* pValue = nullptr;
        const int result = OBJ_GetP(m_hObj, &pValue, index);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("read", __LINE__, result, m_hObj);
        return pValue;
    }
    // Values start to end (-1: up to the last).
    void read(std::vector<void*>& values, int start = 0, int end = -1) const
    {
        readRange(values, start, end, [this](int index) { return read(index); });
    }
};

} // namespace acquire
} // namespace Vexlor
