#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>

#include "base/Exceptions.h"
#include "driverframework/propertyTreeCalls.h"

class ILogMsgWriter;

namespace zv {

// Result of a property-tree method whose user records hold no object.
constexpr int kObjectHandlerInvalidHandle = -2111;

// The object in user record 0 (a pointer record), or null when the records are missing, record 0 is no
// pointer record or holds a null pointer.
void* ObjectFromUserRecords(const ParamRecord* pUserRecords, size_t userRecordCount);

// Writes "ObjectHandlerCall(<line>): <text>.\n" as an error, stores the exception's code and text as the calling
// thread's last error of the property tree and returns the code.
int ReportObjectHandlerError(const ILogMsgWriter& logWriter, int line, const Ezv& error);

// Trampoline of property-tree methods: calls pMember with argument on the object that user record 0 points to
// and returns its result. kObjectHandlerInvalidHandle when the records name no object. A Ezv thrown by the
// member is written to the object's log writer (TObject::GetLogWriter()) and becomes the last error; its code
// is returned. Other exceptions pass through.
template <typename TObject>
int ObjectHandlerCall(int (TObject::*pMember)(int), int argument, const ParamRecord* pUserRecords,
                      size_t userRecordCount)
{
    auto* pObject = static_cast<TObject*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pObject)
        return kObjectHandlerInvalidHandle;
    try {
        return (pObject->*pMember)(argument);
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pObject->GetLogWriter(), __LINE__, error);
    }
}

// The same for members without a parameter: argument is not used.
template <typename TObject>
int ObjectHandlerCall(int (TObject::*pMember)(), int /*argument*/, const ParamRecord* pUserRecords,
                      size_t userRecordCount)
{
    auto* pObject = static_cast<TObject*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pObject)
        return kObjectHandlerInvalidHandle;
    try {
        return (pObject->*pMember)();
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pObject->GetLogWriter(), __LINE__, error);
    }
}

// Change-handler method of the property tree for pMember (int (TObject::*)(int)): calls it with the changed
// component, the first caller record (0 without one), as ObjectHandlerCall does.
template <auto pMember>
int ChangeHandlerTrampoline(HOBJ /*hMethod*/, HOBJ /*hList*/, ParamRecord* pUserRecords, size_t userRecordCount,
                            ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return ObjectHandlerCall(pMember, treecalls::callerInt(pCallerRecords, callerRecordCount), pUserRecords,
                             userRecordCount);
}

} // namespace zv
