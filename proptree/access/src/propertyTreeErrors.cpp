/*
 * Turns a property-tree error code into the matching C++ exception. throwPropertyTreeError selects
 * the class and fetches its message either from the component's name or from the calling thread's
 * last-error text. Fetching the name can itself fail, and then componentName calls back into
 * throwPropertyTreeError; a thread-local flag ends that mutual recursion after one level.
 */
#include "base/propertyTreeErrors.h"

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <vector>

namespace zv {

namespace {

constexpr int32_t kNameParam = 11;

// Set while a failed name query throws its own error, so that this error is never named by a further query: a
// query that keeps failing cannot recurse.
thread_local bool t_isReportingNameQueryFailure = false;

// The component's name, copied while the component access lock keeps the tree's text valid. A failing query
// throws its own error; inside that report the name is empty.
std::string componentName(HOBJ hComponent)
{
    // Reached when the error of a failed name query is itself of a kind that wants the name; its
    // message then goes without one.
    if (t_isReportingNameQueryFailure)
        return std::string();
    ParamRecord out{};
    std::string name;
    int code = 0;
    {
        // The lock ends with this block: the text is copied into name before that, and a failure
        // is thrown only after the lock is released.
        CCompAccessLockScope lock;
        code = zvCompGetParam(hComponent, kNameParam, nullptr, 0, &out, 1, 1);
        if (code == 0 && out.value.pcRep)
            name = out.value.pcRep;
    }
    if (code != 0) {
        // The query's error replaces the one being reported. If -2000 is to be thrown and the name
        // query returns -2013, the caller gets ETranslationTableCorrupted with an empty name, and
        // ENotAList is never constructed.
        t_isReportingNameQueryFailure = true;
        try {
            throwPropertyTreeError(hComponent, code);
        } catch (...) {
            // throwPropertyTreeError leaves only by an exception, so this handler is the one place
            // where the flag is cleared; left set, later errors on this thread would lose their
            // component names.
            t_isReportingNameQueryFailure = false;
            throw;
        }
    }
    return name;
}

} // namespace

std::string getPropertyTreeLastErrorText(int32_t* pErrorCode)
{
    *pErrorCode = 0;
    size_t size = 0;
    // The first call passes no buffer and only learns the size. Returning on 0 also guarantees
    // that buffer.back() below has an element to write to.
    if (kelvaneGetLastError(pErrorCode, nullptr, &size) != 0 || size == 0)
        return std::string();
    std::vector<char> buffer(size);
    if (kelvaneGetLastError(pErrorCode, buffer.data(), &size) != 0)
        return std::string();
    // Ends the text within the buffer whatever the second call wrote, since the string is built up
    // to the first null.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

void throwPropertyTreeError(HOBJ hComponent, int32_t errorCode)
{
    // Both sources are lambdas so that only the selected case makes its query; a failing name
    // query thus cannot disturb the errors that use the last-error text.
    const auto name = [&] { return componentName(hComponent); };
    const auto lastText = [] {
        int32_t code = 0;
        return getPropertyTreeLastErrorText(&code);
    };
    // Cases are grouped by message source: first the component's name, then the last-error text,
    // then classes that take no text.
    switch (errorCode) {
    case -2000:
        throw ENotAList(name());
    case -2001:
        throw ENotAProperty(name());
    case -2002:
        throw ENotAMethod(name());
    case -2003:
        throw ENoReadRights(name());
    case -2005:
        throw ENoModifySizeRights(name());
    case -2013:
        throw ETranslationTableCorrupted(name());
    case -2015:
        throw ETranslationTableNotDefined(name());
    case -2016:
        throw EInvalidValueType(name());
    case -2026:
        throw EMethodPtrInvalid(name());
    case -2031:
        throw EInputBufferTooSmall(name());
    case -2033:
        throw EUnsupportedOperation(name());
    case -2034:
        throw ECantSerializeData(name(), true);
    case -2038:
        throw EValidationFailed(name());
    case -2004:
        throw ENoWriteRights(lastText());
    case -2006:
        throw EIncompatibleComponents(lastText());
    case -2009:
        throw ESizeMismatch(lastText());
    case -2010:
        throw EImplementationMissing(lastText());
    case -2012:
        throw EInvalidValue(lastText());
    case -2014:
        throw EValIDOutOfBounds(lastText());
    case -2017:
        throw EValTooLarge(lastText());
    case -2018:
        throw EValTooSmall(lastText());
    case -2019:
        throw EComponentNotFound(lastText());
    case -2020:
        throw EInvalidListID(lastText());
    case -2021:
        throw EComponentIDInvalid(lastText());
    case -2023:
        throw EComponentHasOwnerAlready(lastText());
    case -2024:
        throw EComponentAlreadyRegistered(lastText());
    case -2025:
        throw ECantAccessData(lastText());
    case -2027:
        throw EInvalidParameterList(lastText());
    case -2029:
        throw EInvalidInputParameter(lastText());
    case -2032:
        throw EWrongParamCount(lastText());
    case -2035:
        throw EInvalidFileContent(lastText());
    case -2037:
        throw ECantRegisterComponent(lastText());
    case -2008:
        throw EUnsupportedParameter();
    case -2022:
        throw EListEntryOccupied();
    case -2036:
        throw ECantAllocateNewList();
    default:
        // A code without a case of its own keeps its number in the exception, next to the
        // component's name.
        throw Ezv("unknown errorCode occurred during processing of component " + name(), errorCode);
    }
}

} // namespace zv
