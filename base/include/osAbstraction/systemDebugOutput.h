#pragma once

#include <functional>

namespace zv {

// Sends text to the system log (syslog, LOG_INFO). The text is never interpreted as a format; null is ignored.
// Safe from any thread and before any log writer exists.
void systemDebugOutput(const char* text);

// Formats like printf (no length limit) and sends the result through systemDebugOutput.
void systemDebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every system-log text in place of syslog while it is installed. It runs on the writing thread with no
// lock of this module held, so it may itself log or install another sink.
using SystemDebugOutputSink = std::function<void(const char* text)>;

// Installs sink (an empty function restores syslog) and returns the one it replaces. Meant for tests and for
// processes that collect their own system-log output.
SystemDebugOutputSink setSystemDebugOutputSink(SystemDebugOutputSink sink);

} // namespace zv
