/*
 * Formats log messages in printf style and keeps them in memory, so that a test can look at what
 * was logged. The write functions come from one macro and end in capture, which puts the level
 * character before the text and appends it under a mutex. Readers get copies taken under the same
 * mutex, so threads may go on logging while a test examines its snapshot.
 */
#pragma once

#include "base/LogMsgWriter.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

// Keeps every message; the level of each is its first character ('E' error, 'I' information, 'W' warning).
class CCapturingLogger : public ILogMsgWriter
{
public:
// The implicit this is argument 1 for the format attribute, so the format string is argument 2 and
// the variadic ones start at 3.
#define ZV_CAPTURE_LEVEL(function, tag)                                                                                \
    void function(const char* format, ...) const override __attribute__((format(printf, 2, 3)))                        \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        capture(tag, format, args);                                                                                    \
        va_end(args);                                                                                                  \
    }
    ZV_CAPTURE_LEVEL(writeDebug, 'D')
    ZV_CAPTURE_LEVEL(writeImportantInformation, 'M')
    ZV_CAPTURE_LEVEL(writeWarning, 'W')
    ZV_CAPTURE_LEVEL(writeError, 'E')
    ZV_CAPTURE_LEVEL(writeCriticalError, 'C')
    ZV_CAPTURE_LEVEL(writeInformation, 'I')
    ZV_CAPTURE_LEVEL(writeLoggerStatus, 'S')
#undef ZV_CAPTURE_LEVEL

    // Forgets what was captured so far.
    void clear()
    {
        std::scoped_lock lock(m_mutex);
        m_messages.clear();
    }

    std::vector<std::string> messages() const
    {
        std::scoped_lock lock(m_mutex);
        return m_messages;
    }

    // The messages of one level, without the level character.
    std::vector<std::string> messagesOfLevel(char level) const
    {
        std::vector<std::string> found;
        // messages() takes the lock and returns a copy, so this method must not hold the
        // non-recursive mutex itself. message[0] exists even for an empty text, because capture
        // puts the tag first.
        for (const std::string& message : messages()) {
            if (message[0] == level) {
                found.push_back(message.substr(1));
            }
        }
        return found;
    }

private:
    void capture(char tag, const char* format, va_list args) const __attribute__((format(printf, 3, 0)))
    {
        // Text beyond 1023 characters is cut off.
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        std::scoped_lock lock(m_mutex);
        m_messages.push_back(std::string(1, tag) + text);
    }

    // Guards m_messages.
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_messages;
};

} // namespace zv::test
