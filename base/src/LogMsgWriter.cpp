#include "base/LogMsgWriter.h"

#include "LogMsgWriterImpl.h"
#include "base/textHelpers.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <syslog.h>
#include <unistd.h>

#include <date/date.h>

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

// Time of the previous console message of any writer in the process (ms).
std::atomic<int64_t> g_previousConsoleTime{0};

void sendToSystemLog(const char* text)
{
    syslog(LOG_INFO, "%s", text);
}

int64_t millisecondsSinceBoot()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

int64_t minutesWestOfUtc()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return -local.tm_gmtoff / 60;
}

} // namespace

LogMsgWriter::LogMsgWriter(const char* loggerName, const char* debugFlagsFileName)
    : m_localTimeCorrectionMs(minutesWestOfUtc() * 60000), m_pImpl(std::make_unique<LogMsgWriterImpl>())
{
    m_pImpl->processId = static_cast<uint32_t>(getpid());
    if (loggerName != nullptr)
        m_pImpl->loggerName = loggerName;
    processDebugData(loggerName, debugFlagsFileName);
    logCurrentConfiguration();
}

LogMsgWriter::~LogMsgWriter()
{
    writeLoggerStatus("%s: Process %d disconnected from logger %s.\n", "~LogMsgWriter",
                      static_cast<int>(m_pImpl->processId), m_pImpl->loggerName.c_str());
}

#define ZV_LOG_WRITE_AT(level)                                                                                         \
    if (!isEnabled(level))                                                                                             \
        return;                                                                                                        \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    writeMessage(level, m_outputs.load(std::memory_order_relaxed), format, args);                                      \
    va_end(args)

void LogMsgWriter::writeDebug(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelDebug);
}
void LogMsgWriter::writeImportantInformation(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelImportantInformation);
}
void LogMsgWriter::writeWarning(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelWarning);
}
void LogMsgWriter::writeError(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelError);
}
void LogMsgWriter::writeCriticalError(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelCriticalError);
}
void LogMsgWriter::writeInformation(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelInformation);
}
void LogMsgWriter::writeLoggerStatus(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(kLevelLoggerStatus);
}
void LogMsgWriter::writeLevel16(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(16);
}
void LogMsgWriter::writeLevel17(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(17);
}
void LogMsgWriter::writeLevel18(const char* format, ...) const
{
    ZV_LOG_WRITE_AT(18);
}

#undef ZV_LOG_WRITE_AT

void LogMsgWriter::writeLevel(int level, const char* format, va_list args) const
{
    writeMessage(level, m_outputs.load(std::memory_order_relaxed), format, args);
}

void LogMsgWriter::writeIfEnabled(int level, const char* format, va_list args) const
{
    if (isEnabled(level))
        writeMessage(level, m_outputs.load(std::memory_order_relaxed), format, args);
}

void LogMsgWriter::writeAlways(const char* format, ...) const
{
    const uint32_t outputs = m_outputs.load(std::memory_order_relaxed);
    va_list args;
    va_start(args, format);
    writeMessage(kLevelLoggerStatus, (outputs != 0 && isEnabled(kLevelLoggerStatus)) ? outputs : kOutputSystemDebug,
                 format, args);
    va_end(args);
}

const std::string& LogMsgWriter::getName() const
{
    return m_pImpl->loggerName;
}

const std::string& LogMsgWriter::getOutputFileName() const
{
    return m_pImpl->outputFileName;
}

void LogMsgWriter::writeMessage(int level, uint32_t outputs, const char* format, va_list args) const
{
    (void)level;
    if (outputs == 0)
        return;
    std::scoped_lock lock(m_pImpl->writeMutex);

    int64_t t = 0;
    std::string timeText;
    if (m_timestampFormat == kTimestampRelative) {
        t = millisecondsSinceBoot();
    } else {
        using namespace std::chrono;
        const auto now = time_point_cast<microseconds>(system_clock::now());
        const int64_t us = now.time_since_epoch().count();
        const int64_t usPerDay = kMillisecondsPerDay * 1000;
        int64_t sinceMidnight = us % usPerDay;
        if (sinceMidnight < 0)
            sinceMidnight += usPerDay;
        t = sinceMidnight / 1000;
        timeText = date::format("%T", now - milliseconds(m_localTimeCorrectionMs)).substr(0, 12);
    }

    const int64_t previousConsole = g_previousConsoleTime.exchange(t);
    int64_t consoleDifference = previousConsole == 0 ? 0 : t - previousConsole;
    if (m_timestampFormat != kTimestampRelative && consoleDifference < 0)
        consoleDifference += kMillisecondsPerDay;

    const char* message = m_pImpl->formatBuffer.format(format, args);
    const auto threadId = static_cast<unsigned long>(gettid());
    const unsigned pid = m_pImpl->processId;

    if ((outputs & (kOutputSystemDebug | kOutputStandardOut)) == 0)
        return;
    std::string line;
    if (m_decorateConsoleOutputs) {
        const long difference = static_cast<long>(consoleDifference);
        if (m_timestampFormat == kTimestampRelative)
            line = zv::sprintf("{%10ld, %10ld, %10u, %10lu}: %s", static_cast<long>(t), difference, pid, threadId,
                               message);
        else
            line = zv::sprintf("{%s, %10ld, %10u, %10lu}: %s", timeText.c_str(), difference, pid, threadId, message);
    } else {
        line = message;
    }
    if ((outputs & kOutputSystemDebug) != 0)
        sendToSystemLog(line.c_str());
    if ((outputs & kOutputStandardOut) != 0) {
        fputs(line.c_str(), stdout);
        fflush(stdout);
    }
}

void LogMsgWriter::setOutputToFile(const char*, const char*, uint32_t, bool, bool) {}

void LogMsgWriter::processDebugData(const char*, const char*) {}

void LogMsgWriter::logCurrentConfiguration()
{
    writeImportantInformation("%s: Process %d connected to logger %s.\n", "logCurrentConfiguration",
                              static_cast<int>(m_pImpl->processId), m_pImpl->loggerName.c_str());
    const uint32_t mask = getBitmask();
    std::string bits;
    for (int bit = 31; bit >= 0; --bit) {
        if (bits.empty() && (mask & (1u << bit)) == 0)
            continue;
        bits += (mask & (1u << bit)) != 0 ? '1' : '0';
    }
    std::string grouped;
    if (bits.size() > 8) {
        for (size_t i = 0; i < bits.size(); ++i) {
            const size_t fromRight = bits.size() - i;
            if (i != 0 && fromRight % 8 == 0)
                grouped += ' ';
            grouped += bits[i];
        }
    } else {
        grouped = bits;
    }
    const uint32_t outputs = getOutputs();
    std::string outputText;
    auto add = [&outputText](const std::string& text) {
        if (!outputText.empty())
            outputText += ", ";
        outputText += text;
    };
    if ((outputs & kOutputStandardOut) != 0)
        add("standard out");
    if ((outputs & kOutputSystemDebug) != 0)
        add("system debug output");
    if ((outputs & kOutputFile) != 0)
        add("file");
    writeLoggerStatus("%s: output set to %s, bitmask set to %s.\n", "logCurrentConfiguration", outputText.c_str(),
                      grouped.c_str());
}

std::string LogMsgWriter::resolveLogFileName(const std::string&, const std::string& name, uint32_t)
{
    return name;
}

void LogMsgWriter::writeLogFileList(const std::string&, const std::vector<std::string>&, bool) const {}

std::string LogMsgWriter::backupLogFile(bool) const
{
    return {};
}

namespace zv {
bool isDebugWriterConfigured(const char*, const char*)
{
    return false;
}
} // namespace zv
