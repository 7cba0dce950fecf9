/*
 * Formats a routine's name, its numeric error code and optional extra text into one message and
 * throws it as EImageProcessing; empty extra text is shown as "none".
 */
#include "driverframework/imageProcessingErrors.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

void ThrowImageProcessingExceptionWithCode(const std::string& functionName, int errorCode,
                                           const std::string& additionalInfo)
{
    throw EImageProcessing(sprintf("'%s' raised an internal exception (errorCode: %d, additional information: %s)",
                                   functionName.c_str(), errorCode,
                                   additionalInfo.empty() ? "none" : additionalInfo.c_str()));
}

} // namespace zv
