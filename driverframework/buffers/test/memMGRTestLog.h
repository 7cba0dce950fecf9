/*
 * Formats error messages and appends them to a public list that a test can inspect, while the
 * other levels have empty bodies.
 */
#pragma once

#include "base/LogMsgWriter.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace zv::test {

// Keeps the error messages of the image memory manager's tests; drops everything else.
class CRecordingLogWriter : public ILogMsgWriter
{
public:
    void writeDebug(const char*, ...) const override {}
    void writeImportantInformation(const char*, ...) const override {}
    void writeWarning(const char*, ...) const override {}
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        // Text beyond 511 characters is cut off.
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        errors.emplace_back(text);
    }
    void writeCriticalError(const char*, ...) const override {}
    void writeInformation(const char*, ...) const override {}
    void writeLoggerStatus(const char*, ...) const override {}

    // Mutable because writeError is const; filled without a lock, in the order of the calls.
    mutable std::vector<std::string> errors;
};

} // namespace zv::test
