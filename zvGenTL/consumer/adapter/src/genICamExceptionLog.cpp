// The text and the error line of a caught GenICam exception.
#include "gentlconsumer/genICamExceptionLog.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

namespace zv {

// Joins the description and the context with one dot: "Timeout" and "Width" give "GenApi
// exception: Timeout.Width". An empty context leaves the dot at the end.
std::string FormatGenICamException(const GenICam::GenericException& exception, const std::string& context)
{
    return zv::sprintf("GenApi exception: %s.%s", exception.GetDescription(), context.c_str());
}

void LogGenICamException(const GenICam::GenericException& exception, const char* pName, int line,
                         const ILogMsgWriter& logWriter, const std::string& context)
{
    const std::string text = FormatGenICamException(exception, context);
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    logWriter.writeError("%s(%d): %s\n", pName, line, text.c_str());
}

} // namespace zv
