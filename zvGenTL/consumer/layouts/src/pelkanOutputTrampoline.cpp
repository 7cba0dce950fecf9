// The change method of the classic layouts' digital output lists.
#include "gentlconsumer/pelkanOutputTrampoline.h"

#include "base/Exceptions.h"
#include "driverframework/ObjectHandlerCall.h"
#include "gentlconsumer/CPelkanFunc.h"

namespace zv {

// The caller's records are tested before the owner lookup, so a call without arguments gets
// kOutputTrampolineNoCallRecord even when the user records are unusable too. An Ezv from the
// handler is answered with the code ReportObjectHandlerError returns and does not leave this
// function.
int ObjectHandlerCall(HOBJ /*hMethod*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount,
                      ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    if (pCallerRecords == nullptr || callerRecordCount == 0)
        return kOutputTrampolineNoCallRecord;
    auto* pFunc = static_cast<CPelkanFunc*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pFunc == nullptr)
        return kObjectHandlerInvalidHandle;
    try {
        return pFunc->OnDigitalOutputsChanged(pCallerRecords[0].value.intRep);
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pFunc->GetLogWriter(), __LINE__, error);
    }
}

} // namespace zv
