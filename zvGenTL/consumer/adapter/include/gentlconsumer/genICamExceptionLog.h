#pragma once

#include <genapi/GCException.h>

#include <string>

class ILogMsgWriter;

namespace zv {

// "GenApi exception: <description>.<context>".
std::string FormatGenICamException(const GenICam::GenericException& exception, const std::string& context);

// Writes "<name>(<line>): " and FormatGenICamException as an error line.
void LogGenICamException(const GenICam::GenericException& exception, const char* pName, int line,
                         const ILogMsgWriter& logWriter, const std::string& context = std::string());

} // namespace zv
