#include "kelvane/kelvaneObjects.h"

#include "CMethod.h"
#include "CPropList.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "exportHelpers.h"
#include "kelvaneFrame.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zv {
namespace {

using capi::kInvalidInputText;

constexpr const char* kForbiddenDelimiters = ",._";

CMethod& methodOf(HOBJ hMethod)
{
    return decodeMethod(decodeList(hMethod), capi::indexOf(hMethod), true);
}

// Number of parameters the signature names (its letters after the result letter).
size_t parameterCountOf(const CMethod& method)
{
    const std::string& signature = method.parameterList();
    return signature.empty() ? 0 : signature.size() - 1;
}

bool isIntegerRecord(int32_t type)
{
    switch (type) {
    case prtInt:
    case prtUInt:
    case prtHandle:
    case prtComponentType:
    case prtFlags:
    case prtUserData:
    case prtInt64:
    case prtVisibility:
    case prtRepresentation:
        return true;
    default:
        return false;
    }
}

// Whether a record of type may carry a parameter of signature letter: integers of either width for 'i' and 'I',
// doubles for 'f', addresses for 'p' and texts for 's'. A number is never passed where an address is due.
bool recordFitsLetter(int32_t type, char letter)
{
    switch (letter) {
    case 'i':
    case 'I':
        return isIntegerRecord(type);
    case 'f':
        return type == prtDouble;
    case 'p':
        return type == prtPointer || type == prtString;
    case 's':
        return type == prtString;
    default:
        return false;
    }
}

// The method may run only with a record of the right type for every parameter of its signature. Records
// behind those are the caller's business with the method (an output record, for example) and pass unchecked.
void checkRecords(const CMethod& method, const ParamRecord* pParams, size_t paramCount)
{
    const size_t expected = parameterCountOf(method);
    if (paramCount < expected)
        throw EWrongParamCount(zv::sprintf("Wrong parameter count for calling method '%s'. Expected: %d, got: %d.",
                                           method.name().c_str(), static_cast<int>(expected),
                                           static_cast<int>(paramCount)));
    if (paramCount > 0)
        capi::requirePointer(pParams);
    const std::string& signature = method.parameterList();
    for (size_t i = 0; i < expected; ++i) {
        const char letter = signature[i + 1];
        if (!recordFitsLetter(pParams[i].type, letter))
            throw EInvalidInputParameter(zv::sprintf("Parameter %d of method '%s' has the wrong type. Expected: "
                                                     "'%c', got record type %d.",
                                                     static_cast<int>(i), method.name().c_str(), letter,
                                                     static_cast<int>(pParams[i].type)));
    }
}

// Removes every occurrence of pattern from text.
void eraseAll(std::string& text, const char* pattern)
{
    const size_t length = std::strlen(pattern);
    for (size_t position = text.find(pattern); position != std::string::npos; position = text.find(pattern, position))
        text.erase(position, length);
}

// The record of token for signature letter; token may be changed in place (string records point into it).
ParamRecord convertToken(std::string& token, char letter)
{
    ParamRecord record{};
    const char* pBegin = token.c_str();
    char* pEnd = nullptr;
    switch (letter) {
    case 'i': {
        // Decimal, "0x" hexadecimal and leading-zero octal, as "%i" reads them.
        const long long value = std::strtoll(pBegin, &pEnd, 0);
        if (pEnd == pBegin)
            throw EInvalidInputParameter(kInvalidInputText);
        record.type = prtInt;
        record.value.intRep = static_cast<int32_t>(value);
        break;
    }
    case 'I': {
        const long long value = std::strtoll(pBegin, &pEnd, 10);
        if (pEnd == pBegin)
            throw EInvalidInputParameter(kInvalidInputText);
        record.type = prtInt64;
        record.value.int64Rep = static_cast<int64_t>(value);
        break;
    }
    case 'f': {
        const size_t comma = token.find(',');
        if (comma != std::string::npos)
            token[comma] = '.';
        record.type = prtDouble;
        record.value.doubleRep = std::strtod(token.c_str(), nullptr);
        break;
    }
    case 'p': {
        eraseAll(token, "0x");
        eraseAll(token, "0X");
        pBegin = token.c_str();
        const unsigned long long value = std::strtoull(pBegin, &pEnd, 16);
        if (pEnd == pBegin)
            throw EInvalidInputParameter(kInvalidInputText);
        record.type = prtPointer;
        record.value.int64Rep = static_cast<int64_t>(value);
        break;
    }
    case 's':
        if (token == "_")
            token.clear();
        record.type = prtString;
        record.value.pcRep = token.data();
        break;
    default:
        throw EInvalidParameterList("The functions parameter list is invalid");
    }
    return record;
}

void callWithText(HOBJ hMethod, const char* pParams, const char* pDelimiters, int64_t* pResult)
{
    CMethod& method = methodOf(hMethod);
    if (!pParams) {
        // Without a text the method gets no records: only one that takes none may run.
        if (parameterCountOf(method) != 0)
            throw EWrongParamCount(zv::sprintf("Wrong parameter count for calling method '%s'. Expected: %d, got: "
                                               "0. No parameter string passed.",
                                               method.name().c_str(), static_cast<int>(parameterCountOf(method))));
        method.call(hMethod, nullptr, 0, pResult);
        return;
    }
    if (!pDelimiters)
        throw EInvalidInputParameter(kInvalidInputText);
    if (std::strpbrk(pDelimiters, kForbiddenDelimiters))
        throw EInvalidInputParameter(
            zv::sprintf("At least one character of the passed delimiter string for calling function '%s' is "
                        "invalid. Invalid characters are: '%s', got: '%s'",
                        method.name().c_str(), kForbiddenDelimiters, pDelimiters));
    std::vector<std::string> tokens;
    zv::splitString(pParams, pDelimiters, tokens);
    const size_t expected = parameterCountOf(method);
    if (tokens.size() != expected)
        throw EWrongParamCount(zv::sprintf("Wrong parameter count for calling method '%s'. Expected: %d, got: %d. "
                                           "Passed parameter string: '%s', passed delimiter string: '%s'",
                                           method.name().c_str(), static_cast<int>(expected),
                                           static_cast<int>(tokens.size()), pParams, pDelimiters));
    const std::string& signature = method.parameterList();
    std::vector<ParamRecord> records;
    records.reserve(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        records.push_back(convertToken(tokens[i], signature[i + 1]));
    method.call(hMethod, records.data(), records.size(), pResult);
}

} // namespace
} // namespace zv

extern "C" KELVANE_API int zvMethCall(HOBJ hMethod, ParamRecord* pParams, size_t paramCount, int64_t* pResult, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CMethod& method = zv::methodOf(hMethod);
        zv::checkRecords(method, pParams, paramCount);
        method.call(hMethod, pParams, paramCount, pResult);
    });
}

extern "C" KELVANE_API int zvMethCallS(HOBJ hMethod, const char* pParams, const char* pDelimiters, int64_t* pResult,
                                       int)
{
    return zv::cFrame(__func__, [&] { zv::callWithText(hMethod, pParams, pDelimiters, pResult); });
}
