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

// -2111 without a driver record, else 0: a non-zero answer would fail the write that fired the callback.
int pendingCallback(const ParamRecord* pUserRecords, size_t userRecordCount)
{
    return ObjectFromUserRecords(pUserRecords, userRecordCount) ? 0 : kDevHandleInvalid;
}

} // namespace

int CDriver::DriverCreateRequestControl(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                        size_t)
{
    return pendingMethod("CreateRequestControl@iss", pUserRecords, userRecordCount);
}

int CDriver::DriverCreateSetting(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("CreateSetting@iss", pUserRecords, userRecordCount);
}

int CDriver::DriverGetInstance(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("GetInstance@p", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestConfigure(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                         size_t)
{
    return pendingMethod("ImageRequestConfigure@ii", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestResultQueueElementCount(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                       ParamRecord*, size_t)
{
    return pendingMethod("ImageRequestResultQueueElementCount@ii", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestReset(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                     size_t)
{
    return pendingMethod("ImageRequestReset@iii", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestSingle(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                      size_t)
{
    return pendingMethod("ImageRequestSingle@ii", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestUnlock(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                      size_t)
{
    return pendingMethod("ImageRequestUnlock@ii", pUserRecords, userRecordCount);
}

int CDriver::DriverImageRequestWaitFor(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                       size_t)
{
    return pendingMethod("ImageRequestWaitFor@iii", pUserRecords, userRecordCount);
}

int CDriver::DriverLoadDocFile(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("LoadDocFile@is", pUserRecords, userRecordCount);
}

int CDriver::DriverLoadSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("LoadSettings@isii", pUserRecords, userRecordCount);
}

int CDriver::DriverLoadSettingsFromDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                           size_t)
{
    return pendingMethod("LoadSettingsFromDefault@i", pUserRecords, userRecordCount);
}

int CDriver::DriverSaveDocFile(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("SaveDocFile@is", pUserRecords, userRecordCount);
}

int CDriver::DriverSaveSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return pendingMethod("SaveSettings@isii", pUserRecords, userRecordCount);
}

int CDriver::DriverSaveSettingsToDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                         size_t)
{
    return pendingMethod("SaveSettingsToDefault@i", pUserRecords, userRecordCount);
}

int CDriver::DriverSaveSystemToDefault(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                       size_t)
{
    return pendingMethod("SaveSystemToDefault@i", pUserRecords, userRecordCount);
}

int CDriver::MemoryInitPatternLoadStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                       size_t)
{
    return pendingMethod("MemoryInitPatternLoad@i", pUserRecords, userRecordCount);
}

int CDriver::DriverUpdateSystemSettings(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                        size_t)
{
    return pendingCallback(pUserRecords, userRecordCount);
}

int CDriver::MemoryInitFeatureChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                          size_t)
{
    return pendingCallback(pUserRecords, userRecordCount);
}

} // namespace zv
