#pragma once

#include <string>

class ILogMsgWriter;

namespace zv {

std::string toLowerText(std::string text);
// The message at the level that is always written: LogMsgWriter::writeAlways for the driver's writers, important
// information for any other writer. A null pLog writes nothing.
void writeAlwaysTo(const ILogMsgWriter* pLog, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace zv
