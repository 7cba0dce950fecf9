/*
 * Formats the failing function's name and optional details into an EImageProcessing and throws it,
 * so neither public function returns.
 */
#include "driverframework/imageProcessingErrors.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

namespace {

const char* infoOrNone(const std::string& additionalInfo)
{
    // The result may point into the argument, so it must be used while that string lives
    // unchanged. Both callers format it within the same expression.
    return additionalInfo.empty() ? "none" : additionalInfo.c_str();
}

} // namespace

void ThrowImageProcessingException(const std::string& functionName, const std::string& additionalInfo)
{
    throw EImageProcessing(sprintf("'%s' raised an internal exception (additional information: %s)",
                                   functionName.c_str(), infoOrNone(additionalInfo)));
}

void ThrowImageProcessingExceptionWithCode(const std::string& functionName, int errorCode,
                                           const std::string& additionalInfo)
{
    throw EImageProcessing(sprintf("'%s' raised an internal exception (errorCode: %d, additional information: %s)",
                                   functionName.c_str(), errorCode, infoOrNone(additionalInfo)));
}

} // namespace zv
