#pragma once

// The exceptions of the C++ object API: one class per error code, grouped under branch classes per code family below
// VexlorRiruvurException. Every exception carries the C code, a message and an origin "<operation> (line: <n>)".

#include "quandor/quandor.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {

class VexlorRiruvurException : public std::runtime_error
{
public:
    VexlorRiruvurException(const std::string& message, const std::string& origin, int errorCode)
        : std::runtime_error(message), m_errorCode(errorCode), m_errorOrigin(origin)
    {
    }
    ~VexlorRiruvurException() override = default;

    std::string getErrorString() const { return what(); }
    int getErrorCode() const { return m_errorCode; }
    std::string getErrorOrigin() const { return m_errorOrigin; }
    // The symbolic name of the code as the device manager gives it ("DMR_INVALID_PARAMETER").
    std::string getErrorCodeAsString() const { return getErrorCodeAsString(m_errorCode); }
    static std::string getErrorCodeAsString(int errorCode)
    {
        const char* pName = DMR_ErrorCodeToString(errorCode);
        return pName != nullptr ? std::string(pName) : std::string();
    }

private:
    int m_errorCode;
    std::string m_errorOrigin;
};

// Device manager codes -2147 to -2100.
class EDeviceManager : public VexlorRiruvurException
{
public:
    EDeviceManager(const std::string& message, const std::string& origin, int errorCode)
        : VexlorRiruvurException(message, origin, errorCode)
    {
    }
};

// The branches below are never thrown themselves; they exist to be caught.
class EPropertyHandling : public VexlorRiruvurException
{
protected:
    EPropertyHandling(const std::string& message, const std::string& origin, int errorCode)
        : VexlorRiruvurException(message, origin, errorCode)
    {
    }
};

class EComponent : public EPropertyHandling
{
protected:
    EComponent(const std::string& message, const std::string& origin, int errorCode)
        : EPropertyHandling(message, origin, errorCode)
    {
    }
};

class EProperty : public EComponent
{
protected:
    EProperty(const std::string& message, const std::string& origin, int errorCode)
        : EComponent(message, origin, errorCode)
    {
    }
};

class EPropertyList : public EComponent
{
protected:
    EPropertyList(const std::string& message, const std::string& origin, int errorCode)
        : EComponent(message, origin, errorCode)
    {
    }
};

class EMethod : public EComponent
{
protected:
    EMethod(const std::string& message, const std::string& origin, int errorCode)
        : EComponent(message, origin, errorCode)
    {
    }
};

// A leaf whose message is given: (message, origin).
#define VEXLOR_RIRUVUR_PLAIN_EXCEPTION(NAME, BASE, CODE)                                                               \
    class NAME : public BASE                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int kErrorCode = CODE;                                                                        \
        NAME(const std::string& message, const std::string& origin) : BASE(message, origin, kErrorCode) {}             \
    };

// A leaf that also composes its message from a text between a fixed prefix and suffix: (text, origin, compose).
#define VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(NAME, BASE, CODE, PREFIX, SUFFIX)                                            \
    class NAME : public BASE                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int kErrorCode = CODE;                                                                        \
        NAME(const std::string& message, const std::string& origin) : BASE(message, origin, kErrorCode) {}             \
        NAME(const std::string& text, const std::string& origin, bool compose)                                         \
            : BASE(compose ? std::string(PREFIX) + text + SUFFIX : text, origin, kErrorCode)                           \
        {                                                                                                              \
        }                                                                                                              \
    };

// A leaf with a fixed message of its own: (origin) alone, or (message, origin).
#define VEXLOR_RIRUVUR_FIXED_EXCEPTION(NAME, BASE, CODE, MESSAGE)                                                      \
    class NAME : public BASE                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int kErrorCode = CODE;                                                                        \
        explicit NAME(const std::string& origin) : BASE(MESSAGE, origin, kErrorCode) {}                                \
        NAME(const std::string& message, const std::string& origin) : BASE(message, origin, kErrorCode) {}             \
    };

VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENotAList, EComponent, -2000, "Component '",
                                  "' is not a list. Unable to perform list operation")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENotAProperty, EComponent, -2001, "Component '",
                                  "' is not a property. Unable to perform property operation")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENotAMethod, EComponent, -2002, "Component '",
                                  "' is not a method. Unable to perform function call operation")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENoReadRights, EComponent, -2003, "No read rights for component '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENoWriteRights, EComponent, -2004, "No write rights for component '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ENoModifySizeRights, EComponent, -2005, "Component '",
                                  "'s size is fixed and therefore cannot be modified")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(
    EIncompatibleComponents, EComponent, -2006, "Component '",
    "' has been compared with an incompatible type (might differ in components, size, etc.)")
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EUnsupportedParameter, EPropertyHandling, -2008, "Unsupported parameter")
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(ESizeMismatch, EPropertyHandling, -2009)
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EImplementationMissing, EPropertyHandling, -2010)
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EInvalidValue, EProperty, -2012, "Invalid value for property '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ETranslationTableCorrupted, EProperty, -2013,
                                  "The translation dictionary of property '", "' is corrupted")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EValIDOutOfBounds, EProperty, -2014, "Value ID out of bounds for property '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ETranslationTableNotDefined, EProperty, -2015,
                                  "Translation dictionary has not been defined for property '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EInvalidValueType, EProperty, -2016, "Property '",
                                  "' does not support this value type")
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EValTooLarge, EProperty, -2017)
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EValTooSmall, EProperty, -2018)
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EComponentNotFound, EPropertyList, -2019)
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EInvalidListID, EPropertyList, -2020)
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EComponentIDInvalid, EPropertyList, -2021, "Invalid component ID")
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EListEntryOccupied, EPropertyList, -2022, "List entry occupied already")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ECantAccessData, EPropertyList, -2025, "Cannot access data from '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EMethodPtrInvalid, EMethod, -2026, "The function pointer for Method '",
                                  "' is invalid")
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EInvalidParameterList, EMethod, -2027, "The functions parameter list is invalid")
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EInvalidInputParameter, EPropertyHandling, -2029)
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EInputBufferTooSmall, EPropertyHandling, -2031,
                               "The user supplied input buffer was too small for the result")
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(EWrongParamCount, EPropertyHandling, -2032)
VEXLOR_RIRUVUR_FIXED_EXCEPTION(EUnsupportedOperation, EPropertyHandling, -2033,
                               "This component does not support this operation")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(ECantSerializeData, EPropertyHandling, -2034, "No serialize rights for list '", "'")
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EInvalidFileContent, EPropertyHandling, -2035, "The file '",
                                  "' does not contain valid data for this operation")
VEXLOR_RIRUVUR_FIXED_EXCEPTION(ECantAllocateNewList, EPropertyHandling, -2036,
                               "Cannot allocate a new list until an old one has been deleted")
VEXLOR_RIRUVUR_PLAIN_EXCEPTION(ECantRegisterComponent, EPropertyList, -2037)
VEXLOR_RIRUVUR_COMPOSED_EXCEPTION(EValidationFailed, EProperty, -2038,
                                  "The assigned value doesn't pass the validation test for property '", "'")

#undef VEXLOR_RIRUVUR_PLAIN_EXCEPTION
#undef VEXLOR_RIRUVUR_COMPOSED_EXCEPTION
#undef VEXLOR_RIRUVUR_FIXED_EXCEPTION

// Turns C codes into exceptions. Keeps no state; the C interface keeps the last error per thread, so each raising
// place calls the factory right after the failing call on the same thread.
class ExceptionFactory
{
public:
    // Throws the exception the code's row names, with the origin "<pFunction> (line: <line>)". hObj is the
    // component the failed call worked on (-1 for none); the rows that name a component read its name, and a
    // failure to read it raises in its place.
    [[noreturn]] static void raiseException(const char* pFunction, int line, int errorCode, int hObj);
    // Throws EDeviceManager with the message and the code, whatever the code is.
    [[noreturn]] static void raiseException(const char* pFunction, int line, TDMR_ERROR errorCode,
                                            const std::string& message)
    {
        throw EDeviceManager(message, buildOrigin(pFunction, line), errorCode);
    }
    // The C interface's last error text of this thread; empty when it cannot be read.
    static std::string getLastErrorString()
    {
        int32_t code = 0;
        size_t size = 0;
        if (DMR_GetLastError(&code, nullptr, &size) != 0 || size == 0)
            return std::string();
        std::vector<char> buffer(size, '\0');
        if (DMR_GetLastError(&code, buffer.data(), &size) != 0)
            return std::string();
        buffer.back() = '\0';
        return std::string(buffer.data());
    }
    // "<pFunction> (line: <line>)".
    static std::string buildOrigin(const char* pFunction, int line)
    {
        return std::string(pFunction != nullptr ? pFunction : "") + " (line: " + std::to_string(line) + ")";
    }
};

} // namespace acquire
} // namespace Vexlor
