#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Abstract sink of printf-style log messages. Every message text begins with the writing function's name, a colon
// and a blank, and ends with a newline; the writer adds only its entry decoration.
class ILogMsgWriter
{
public:
    virtual ~ILogMsgWriter() = default;
    virtual void writeDebug(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeImportantInformation(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeWarning(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeError(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeCriticalError(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeInformation(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
    virtual void writeLoggerStatus(const char* format, ...) const __attribute__((format(printf, 2, 3))) = 0;
};

// A writer that drops every message: the answer where no log is wanted.
class CDropAllLogWriter : public ILogMsgWriter
{
public:
    void writeDebug(const char*, ...) const override {}
    void writeImportantInformation(const char*, ...) const override {}
    void writeWarning(const char*, ...) const override {}
    void writeError(const char*, ...) const override {}
    void writeCriticalError(const char*, ...) const override {}
    void writeInformation(const char*, ...) const override {}
    void writeLoggerStatus(const char*, ...) const override {}
};

struct LogMsgWriterImpl;

// A named log writer configured from the debug-flags file. Levels 0..31 pass when their bit is set in the level
// mask (bit 31 is always set); passed messages go to a file, the system log and standard out, in that order.
// Any thread may write; each writer serialises its messages.
class LogMsgWriter : public ILogMsgWriter
{
public:
    // Name of the debug-flags file in the log directory that every library passes to the constructor.
    static constexpr const char* kDebugFlagsFileName = "zvDebugFlags.zvd";

    // Levels ("df" of the entries); level n passes when bit n of the mask is set.
    static constexpr int kLevelDebug = 0;
    static constexpr int kLevelImportantInformation = 1;
    static constexpr int kLevelWarning = 2;
    static constexpr int kLevelError = 3;
    static constexpr int kLevelCriticalError = 4;
    static constexpr int kLevelInformation = 5;
    static constexpr int kLevelLoggerStatus = 31;
    static constexpr uint32_t kLoggerStatusBit = 0x80000000u;

    // Output set bits.
    static constexpr uint32_t kOutputStandardOut = 0x1;
    static constexpr uint32_t kOutputSystemDebug = 0x2;
    static constexpr uint32_t kOutputFile = 0x4;

    // File formats.
    static constexpr uint32_t kFileFormatXml = 0;
    static constexpr uint32_t kFileFormatText = 1;
    static constexpr uint32_t kFileFormatZvlog = 2;

    // Time-stamp formats.
    static constexpr uint32_t kTimestampRelative = 0;
    static constexpr uint32_t kTimestampAbsolute = 1;

    // loggerName may be null (empty name); debugFlagsFileName names a file in the log directory, normally
    // kDebugFlagsFileName. Reads the debug-flags entry of the name and writes the configuration report.
    LogMsgWriter(const char* loggerName, const char* debugFlagsFileName);
    ~LogMsgWriter() override;
    LogMsgWriter(const LogMsgWriter&) = delete;
    LogMsgWriter& operator=(const LogMsgWriter&) = delete;

    void writeDebug(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeImportantInformation(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeWarning(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeCriticalError(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeInformation(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeLoggerStatus(const char* format, ...) const override __attribute__((format(printf, 2, 3)));
    void writeLevel16(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void writeLevel17(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void writeLevel18(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Writes at level to the output set without testing the mask.
    void writeLevel(int level, const char* format, va_list args) const __attribute__((format(printf, 3, 0)));
    // Writes when mask bit (level mod 32) is set.
    void writeIfEnabled(int level, const char* format, va_list args) const __attribute__((format(printf, 3, 0)));
    // Level 31 to the output set; to the system log alone when the set is empty.
    void writeAlways(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // True when messages of level (0..31) pass the mask; the single bit test every write starts with.
    bool isEnabled(int level) const
    {
        return (m_bitmask.load(std::memory_order_relaxed) & (1u << (static_cast<unsigned>(level) % 32u))) != 0;
    }

    void setBitmask(uint32_t mask) { m_bitmask.store(mask | kLoggerStatusBit, std::memory_order_relaxed); }
    uint32_t getBitmask() const { return m_bitmask.load(std::memory_order_relaxed); }
    void enableStandardOutput() { m_outputs.fetch_or(kOutputStandardOut, std::memory_order_relaxed); }
    void enableSystemDebugOutput() { m_outputs.fetch_or(kOutputSystemDebug, std::memory_order_relaxed); }
    void clearOutputs(uint32_t bits) { m_outputs.fetch_and(~bits, std::memory_order_relaxed); }
    uint32_t getOutputs() const { return m_outputs.load(std::memory_order_relaxed); }
    uint32_t getFileFormat() const { return m_fileFormat; }
    uint32_t getTimestampFormat() const { return m_timestampFormat; }

    const std::string& getName() const;
    // Empty while no file was set.
    const std::string& getOutputFileName() const;

    // Opens file output as one of the file's users in any process (LogFilePtr::open: clearing, backup and the rewrite
    // of a continued file only when no other writer has it open); sets output bit 0x4 when the file could be opened,
    // clears it otherwise (with a level-31 report). fileName is used as given (see resolveLogFileName); stylesheet may
    // be null or "none" (no stylesheet instruction in XML files).
    void setOutputToFile(const char* fileName, const char* stylesheet, uint32_t fileFormat, bool clearFile,
                         bool backupPreviousFile);
    // Reads the debug-flags file debugFlagsFileName of the log directory and applies the entry of writerName.
    void processDebugData(const char* writerName, const char* debugFlagsFileName);
    // Writes the connection note (level 1) and the output set and bit mask (level 31).
    void logCurrentConfiguration();

    // Replaces the first "STDLOGDIR" by logDirectory, appends the format's extension unless the name ends with it,
    // and turns backslashes into slashes.
    static std::string resolveLogFileName(const std::string& logDirectory, const std::string& name,
                                          uint32_t fileFormat);
    // Rewrites "files.zvloglist" in logDirectory from the base names of names, sorted and unique; with
    // onlyExisting only names of files that exist in logDirectory.
    void writeLogFileList(const std::string& logDirectory, const std::vector<std::string>& names,
                          bool onlyExisting) const;
    // Moves the output file to its ".bak" name when clearing and no writer (of any process) has it open. Returns the
    // failure texts, empty on success.
    std::string backupLogFile(bool clearing) const;

private:
    // Adds the zvlog file fileName to the log-file list of the log directory.
    void addToLogFileList(const std::string& fileName) const;
    void writeMessage(int level, uint32_t outputs, const char* format, va_list args) const
        __attribute__((format(printf, 4, 0)));

    std::atomic<uint32_t> m_bitmask{kLoggerStatusBit};
    bool m_decorateConsoleOutputs{true};
    std::atomic<uint32_t> m_outputs{kOutputSystemDebug};
    uint32_t m_fileFormat{kFileFormatXml};
    uint32_t m_timestampFormat{kTimestampAbsolute};
    // Time stamp of this writer's previous file entry (ms); changed only under the write mutex.
    mutable std::atomic<int64_t> m_previousFileTimestamp{0};
    // Milliseconds to subtract from UTC to get local time; taken once in the constructor.
    int64_t m_localTimeCorrectionMs{0};
    std::unique_ptr<LogMsgWriterImpl> m_pImpl;
};

namespace zv {
using ::ILogMsgWriter;
using ::LogMsgWriter;

// True when debugFlagsFileName exists in the log directory and holds a DebugWriter element named writerName
// (case ignored). XML errors are not reported.
bool isDebugWriterConfigured(const char* writerName, const char* debugFlagsFileName);
} // namespace zv
