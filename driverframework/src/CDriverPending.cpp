#include "driverframework/CDriver.h"

#include <string>

#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "kelvane/kelvane.h"

// Entry points whose bodies are not built yet. Each is one function: whoever builds a body deletes its stub here
// and defines the entry point in a file of its own.
namespace zv {

namespace {

// -2111 without a driver record, else -2126 with a last error naming the method.
int pendingMethod(const char* pFullName, const ParamRecord* pUserRecords, size_t userRecordCount)
{
    if (!ObjectFromUserRecords(pUserRecords, userRecordCount)) {
        return kDevHandleInvalid;
    }
    kelvaneSetLastError(kDmrFunctionNotImplemented, (std::string(pFullName) + ": not implemented yet").c_str());
    return kDmrFunctionNotImplemented;
}

} // namespace

int CDriver::DriverCreateSetting(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("CreateSetting@iss", pUserRecords, userRecordCount);
}

} // namespace zv
