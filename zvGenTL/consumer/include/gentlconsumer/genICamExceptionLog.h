#pragma once

#include <genapi/GCException.h>

#include <string>

class ILogMsgWriter;

namespace zv {

// Writes "<name>(<line>): GenApi exception: <description>.<context>\n" as an error.
void LogGenICamException(const GenICam::GenericException& exception, const char* pName, int line,
                         const ILogMsgWriter& logWriter, const std::string& context = std::string());

} // namespace zv
