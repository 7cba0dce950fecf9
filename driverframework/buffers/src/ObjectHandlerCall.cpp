#include "driverframework/ObjectHandlerCall.h"

#include "base/LogMsgWriter.h"
#include "kelvane/kelvane.h"

#include <string>

namespace zv {

void* ObjectFromUserRecords(const ParamRecord* pUserRecords, size_t userRecordCount)
{
    if (!pUserRecords || userRecordCount < 1 || pUserRecords[0].type != prtPointer)
        return nullptr;
    return pUserRecords[0].value.ptrRep;
}

int ReportObjectHandlerError(const ILogMsgWriter& logWriter, int line, const Ezv& error)
{
    // The text is copied first: it is never used as a format.
    const std::string text = error.getErrorString();
    logWriter.writeError("%s(%d): %s.\n", "ObjectHandlerCall", line, text.c_str());
    kelvaneSetLastError(error.getErrorCode(), text.c_str());
    return error.getErrorCode();
}

} // namespace zv
