#pragma once

#include <string>

namespace zv {

// Throws EImageProcessing (-4002) with "'<functionName>' raised an internal exception (additional information:
// <additionalInfo>)"; an empty additionalInfo reads "none".
[[noreturn]] void ThrowImageProcessingException(const std::string& functionName, const std::string& additionalInfo);

// Throws EImageProcessing (-4002) with "'<functionName>' raised an internal exception (errorCode: <errorCode>,
// additional information: <additionalInfo>)"; an empty additionalInfo reads "none". errorCode is usually the
// status of a failed image primitive.
[[noreturn]] void ThrowImageProcessingExceptionWithCode(const std::string& functionName, int errorCode,
                                                        const std::string& additionalInfo);

} // namespace zv
