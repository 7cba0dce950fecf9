/*
 * Writes log messages of one process to a file, the system debug output and standard out, as a
 * debug flags file configures it. The constructor reads that file through processDebugData, which
 * sets bitmask, outputs and timestamp format and may open the log file by setOutputToFile. The
 * public write methods then pass their arguments to writeMessage, which stamps, formats and
 * distributes the text. writeMutex serialises messages and reconfiguration, and fileMutex guards
 * the file pointer; where both are needed, writeMutex is taken first.
 */
#include "base/LogMsgWriter.h"

#include "LogMsgWriterImpl.h"
#include "base/CDebugFileParser.h"
#include "base/CLogFileListParser.h"
#include "base/logTextHelpers.h"
#include "base/textHelpers.h"
#include "fileContent.h"
#include "osAbstraction/CExclusiveFileLock.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/systemDebugOutput.h"
#include "osAbstraction/systemQueries.h"
#include "xmlFileReading.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <date/date.h>

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr uint32_t kLogDirectoryBufferSize = 1024;
constexpr const char* kLogFileListName = "files.zvloglist";

// Time of the previous console message of any writer in the process (ms).
std::atomic<int64_t> g_previousConsoleTime{0};

// The buffer starts zeroed, so the result is an empty string if the call writes nothing into it.
std::string logDirectory()
{
    char buffer[kLogDirectoryBufferSize] = {};
    zv::getLogDirectory(buffer, sizeof(buffer));
    return buffer;
}

// Tests by opening, so a file that exists but may not be read counts as absent.
bool isReadableFile(const std::string& path)
{
    FILE* pFile = fopen(path.c_str(), "r");
    if (pFile == nullptr)
        return false;
    fclose(pFile);
    return true;
}

// Accepts both kinds of slash: "logs/a.zvlog" gives "a.zvlog". A name that ends in a slash has
// nothing behind it and comes back whole.
std::string baseName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos)
        return name;
    const std::string rest = name.substr(slash + 1);
    return rest.empty() ? name : rest;
}

// An unknown format counts as XML, the same fallback that setOutputToFile uses for the kind of
// file.
const char* extensionOf(uint32_t fileFormat)
{
    switch (fileFormat) {
    case LogMsgWriter::kFileFormatZvlog:
        return ".zvlog";
    case LogMsgWriter::kFileFormatText:
        return ".txt";
    default:
        return ".xml";
    }
}

// The number behind the last marker (followed by a double quote) of content; 0 when there is none.
int64_t lastTimestamp(const std::string& content, const char* marker)
{
    // Entries are appended, so the last match belongs to the newest one.
    const size_t pos = content.rfind(marker);
    if (pos == std::string::npos)
        return 0;
    // atoll skips the padding blanks and stops at the closing quote, so a field written as "
    // 5000" gives 5000.
    return std::atoll(content.c_str() + pos + std::strlen(marker));
}

} // namespace

// The correction is positive west of UTC: 60 minutes west become 3600000 ms, which writeMessage
// subtracts from UTC to get local time.
LogMsgWriter::LogMsgWriter(const char* loggerName, const char* debugFlagsFileName)
    : m_localTimeCorrectionMs(static_cast<int64_t>(zv::getMinutesWestOfUTC()) * 60000),
      m_pImpl(std::make_unique<LogMsgWriterImpl>())
{
    // Process id and logger name are set before processDebugData, because that call can already
    // write messages that carry them.
    m_pImpl->processId = static_cast<uint32_t>(getpid());
    if (loggerName != nullptr)
        m_pImpl->loggerName = loggerName;
    processDebugData(loggerName, debugFlagsFileName);
    logCurrentConfiguration();
}

LogMsgWriter::~LogMsgWriter()
{
    // Written in the destructor body, while m_pImpl and its open file still exist; the members are
    // destroyed only afterwards.
    writeLoggerStatus("%s: Process %d disconnected from logger %s.\n", "~LogMsgWriter",
                      static_cast<int>(m_pImpl->processId), m_pImpl->loggerName.c_str());
}

// Tests the level before the arguments are touched, so a disabled message costs no formatting. The
// macro expects a parameter called format, returns from the method that uses it and declares args
// in that method's scope, so it fits once per method.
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

// Does not test the level: the caller has decided that already. writeIfEnabled is the variant that
// checks.
void LogMsgWriter::writeLevel(int level, const char* format, va_list args) const
{
    writeMessage(level, m_outputs.load(std::memory_order_relaxed), format, args);
}

void LogMsgWriter::writeIfEnabled(int level, const char* format, va_list args) const
{
    if (isEnabled(level))
        writeMessage(level, m_outputs.load(std::memory_order_relaxed), format, args);
}

// Falls back to the system debug output when no output is set or the status level is disabled, so
// the message is not lost to the configuration. Otherwise it takes the configured outputs like a
// normal status message.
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

// The name last accepted by setOutputToFile, even if that file could not be opened. The reference
// shows a later change of the file as well.
const std::string& LogMsgWriter::getOutputFileName() const
{
    return m_pImpl->outputFileName;
}

// Common end of the write methods; it does not check the level. One timestamp and one formatted
// text serve all outputs, so file and console agree on both.
void LogMsgWriter::writeMessage(int level, uint32_t outputs, const char* format, va_list args) const
{
    if (outputs == 0)
        return;
    // Held to the end of the method: the format buffer is shared, and message points into it until
    // the last output is written.
    std::scoped_lock lock(m_pImpl->writeMutex);

    const bool isRelative = m_timestampFormat == kTimestampRelative;
    int64_t t = 0;
    std::string timeText;
    if (isRelative) {
        t = zv::getMillisecondsSinceBoot();
    } else {
        using namespace std::chrono;
        const auto now = time_point_cast<microseconds>(system_clock::now());
        const int64_t usPerDay = kMillisecondsPerDay * 1000;
        int64_t sinceMidnightUs = now.time_since_epoch().count() % usPerDay;
        // The remainder keeps the sign of the dividend, so a clock set before 1970 gives a
        // negative value that is moved into the day here.
        if (sinceMidnightUs < 0)
            sinceMidnightUs += usPerDay;
        // Milliseconds since midnight UTC. This number serves only for differences; the time shown
        // in the entry is the local timeText.
        t = sinceMidnightUs / 1000;
        // %T prints microseconds as in "13:05:09.123456"; the first 12 characters keep
        // "13:05:09.123".
        timeText = date::format("%T", now - milliseconds(m_localTimeCorrectionMs)).substr(0, 12);
    }

    // The previous time is shared by all writers of the process, so the console difference also
    // spans messages of other loggers. Zero stands for no previous message.
    const int64_t previousConsole = g_previousConsoleTime.exchange(t);
    int64_t consoleDifference = previousConsole == 0 ? 0 : t - previousConsole;
    // The time of day restarts at midnight: after 86399900 a message at 200 gives -86399700, and
    // adding a day makes it 300 ms. Time since boot has no such wrap.
    if (!isRelative && consoleDifference < 0)
        consoleDifference += kMillisecondsPerDay;

    const char* message = m_pImpl->formatBuffer.format(format, args);
    const auto threadId = static_cast<unsigned long>(zv::getCurrentThreadId());
    const unsigned pid = m_pImpl->processId;

    if ((outputs & kOutputFile) != 0) {
        // Kept per writer, apart from the console time, so td measures the gap between entries
        // this writer sends to its file. setOutputToFile can preset it from an older file.
        const int64_t previousFile = m_previousFileTimestamp.exchange(t);
        int64_t fileDifference = previousFile == 0 ? 0 : t - previousFile;
        if (fileDifference < 0)
            fileDifference += kMillisecondsPerDay;
        const long difference = static_cast<long>(fileDifference);
        std::string entry;
        if (m_fileFormat == kFileFormatText) {
            if (isRelative)
                entry = zv::sprintf("ts=\"%10ld\" td=\"%6ld\" procId=\"%10u\" threadId=\"%10lu\" df=\"%2d\":",
                                    static_cast<long>(t), difference, pid, threadId, level);
            else
                entry = zv::sprintf("ts=\"%s\" td=\"%6ld\" procId=\"%10u\" threadId=\"%10lu\" df=\"%2d\":",
                                    timeText.c_str(), difference, pid, threadId, level);
            // No line end is added in the text format, so the message has to bring its own.
            entry += message;
        } else {
            if (isRelative)
                entry =
                    zv::sprintf("<logmsg ts=\"%10ld\" td=\"%6ld\" procId=\"%u\" threadId=\"%10lu\" df=\"%d\" msg=\"",
                                static_cast<long>(t), difference, pid, threadId, level);
            else
                entry = zv::sprintf("<logmsg ts=\"%s\" td=\"%6ld\" procId=\"%u\" threadId=\"%10lu\" df=\"%d\" msg=\"",
                                    timeText.c_str(), difference, pid, threadId, level);
            // Without escaping, a quote in the message would end the msg attribute and break the
            // entry.
            entry += zv::escapeXmlText(message);
            entry += "\" />\n";
        }
        // Taken after writeMutex, the same order as in setOutputToFile; the reverse order in one
        // place could deadlock two threads.
        std::scoped_lock fileLock(m_pImpl->fileMutex);
        FILE* pFile = m_pImpl->file ? m_pImpl->file->get() : nullptr;
        if (pFile != nullptr) {
            // Other processes append to the same file.
            zv::CExclusiveFileLock entryLock(pFile);
            std::scoped_lock entryGuard(entryLock);
            // The end is looked up under the lock, because another process may have appended since
            // the last entry.
            fseek(pFile, 0, SEEK_END);
            fputs(entry.c_str(), pFile);
            // Flushes before the lock is released. Text left in the stdio buffer would reach the
            // file later, outside the lock, and could mix with entries of other processes.
            fflush(pFile);
        }
    }

    if ((outputs & (kOutputSystemDebug | kOutputStandardOut)) == 0)
        return;
    std::string line;
    if (m_decorateConsoleOutputs) {
        const long difference = static_cast<long>(consoleDifference);
        if (isRelative)
            line = zv::sprintf("{%10ld, %10ld, %10u, %10lu}: %s", static_cast<long>(t), difference, pid, threadId,
                               message);
        else
            line = zv::sprintf("{%s, %10ld, %10u, %10lu}: %s", timeText.c_str(), difference, pid, threadId, message);
    } else {
        line = message;
    }
    if ((outputs & kOutputSystemDebug) != 0)
        zv::systemDebugOutput(line.c_str());
    if ((outputs & kOutputStandardOut) != 0) {
        fputs(line.c_str(), stdout);
        fflush(stdout);
    }
}

// Runs after processDebugData, so it reports the outputs that are really in use, including a file
// bit cleared by a failed open.
void LogMsgWriter::logCurrentConfiguration()
{
    writeImportantInformation("%s: Process %d connected to logger %s.\n", "logCurrentConfiguration",
                              static_cast<int>(m_pImpl->processId), m_pImpl->loggerName.c_str());
    const uint32_t outputs = getOutputs();
    std::string outputText;
    const auto add = [&outputText](const std::string& text) {
        if (!outputText.empty())
            outputText += ", ";
        outputText += text;
    };
    if ((outputs & kOutputStandardOut) != 0)
        add("standard out");
    if ((outputs & kOutputSystemDebug) != 0)
        add("system debug output");
    if ((outputs & kOutputFile) != 0) {
        add("file");
        // Appended directly and not through add, which would put a comma between "file" and its
        // name.
        if (!m_pImpl->outputFileName.empty())
            outputText += "(" + zv::replaceMarkupCharacters(m_pImpl->outputFileName) + ")";
    }
    writeLoggerStatus("%s: output set to %s, bitmask set to %s.\n", "logCurrentConfiguration", outputText.c_str(),
                      zv::bitMaskToString(getBitmask()).c_str());
}

// Applies the flags file to this writer. If the file is missing, the method leaves bitmask,
// outputs and formats as they were. After an XML error it goes on with the settings the parser
// holds at that point.
void LogMsgWriter::processDebugData(const char* writerName, const char* debugFlagsFileName)
{
    const std::string directory = logDirectory();
    const std::string path =
        zv::sprintf("%s/%s", directory.c_str(), debugFlagsFileName != nullptr ? debugFlagsFileName : "");
    CDebugFileParser parser(writerName);
    const zv::TXmlFileResult result = zv::parseXmlFile(parser, path);
    if (result == zv::TXmlFileResult::NotFound) {
        writeWarning("%s: WARNING!!! Debug file %s not found.\n", "processDebugData", path.c_str());
        return;
    }
    if (result == zv::TXmlFileResult::XmlError)
        writeLoggerStatus("%s: ERROR!!! XML error: %d(%s).\n", "processDebugData",
                          static_cast<int>(parser.getErrorCode()), parser.getErrorString());

    // Rebuilds the list from the names in the flags file and keeps only files that can be read
    // now, which drops entries of deleted logs.
    if (m_pImpl->maintainFileList) {
        std::vector<std::string> names;
        for (const std::string& name : parser.getZvlogFileNames())
            names.push_back(resolveLogFileName(directory, name, kFileFormatZvlog));
        writeLogFileList(directory, names, true);
    }

    // Bitmask, outputs and timestamp format come before setOutputToFile, because the messages it
    // writes depend on them and it reads old timestamps by that format. The file bit may be set
    // early: writeMessage skips the file while none is open.
    setBitmask(parser.getFlags());
    m_outputs.store(parser.getOutputMask(), std::memory_order_relaxed);
    m_timestampFormat = parser.getTimestampFormat();
    if ((parser.getOutputMask() & kOutputFile) == 0) {
        m_fileFormat = parser.getFileFormat();
        return;
    }
    // Without a configured name the file is, for example, defaultLog.txt, relative to the working
    // directory.
    const std::string fileName = parser.getOutputFile().empty()
                                     ? std::string("defaultLog") + extensionOf(parser.getFileFormat())
                                     : resolveLogFileName(directory, parser.getOutputFile(), parser.getFileFormat());
    setOutputToFile(fileName.c_str(), parser.getStylesheet().c_str(), parser.getFileFormat(), parser.isClearFile(),
                    parser.isBackupPreviousFile());
}

// Replaces the first placeholder, appends the extension if it is missing and unifies the slashes.
// With log directory /var/log and text format, STDLOGDIR\app becomes /var/log/app.txt. The
// extension check is case-sensitive, so app.TXT becomes app.TXT.txt.
std::string LogMsgWriter::resolveLogFileName(const std::string& logDirectory, const std::string& name,
                                             uint32_t fileFormat)
{
    std::string resolved = name;
    static const std::string kPlaceholder = "STDLOGDIR";
    if (const size_t pos = resolved.find(kPlaceholder); pos != std::string::npos)
        resolved.replace(pos, kPlaceholder.size(), logDirectory);
    const std::string extension = extensionOf(fileFormat);
    if (resolved.size() < extension.size() ||
        resolved.compare(resolved.size() - extension.size(), extension.size(), extension) != 0)
        resolved += extension;
    std::replace(resolved.begin(), resolved.end(), '\\', '/');
    return resolved;
}

void LogMsgWriter::writeLogFileList(const std::string& logDirectory, const std::vector<std::string>& names,
                                    bool onlyExisting) const
{
    const std::string listPath = logDirectory + "/" + kLogFileListName;
    // setOutputToFile gets here through addToLogFileList with writeMutex already held by the same
    // thread, so this mutex must stay recursive.
    std::scoped_lock lock(m_pImpl->writeMutex);
    std::vector<std::string> baseNames;
    baseNames.reserve(names.size());
    for (const std::string& name : names)
        baseNames.push_back(baseName(name));
    std::sort(baseNames.begin(), baseNames.end());
    // unique removes only neighbouring duplicates and therefore needs the sort before it. Two
    // paths with the same base name become one entry.
    baseNames.erase(std::unique(baseNames.begin(), baseNames.end()), baseNames.end());

    std::string content = "<logfiles>\n";
    for (const std::string& name : baseNames) {
        // A reader of the list takes each name as a file of the log directory.
        if (!onlyExisting || isReadableFile(logDirectory + "/" + name))
            content += zv::sprintf("  <logfile name=\"%s\" />\n", zv::escapeXmlText(name).c_str());
    }
    content += "</logfiles>";
    zv::replaceFileContent(listPath, content);
}

// An empty result means no failure was reported, not that a backup exists: it also comes back
// without clearing, or when the file is in use and stays untouched.
std::string LogMsgWriter::backupLogFile(bool clearing) const
{
    if (!clearing)
        return {};
    return zv::backupUnusedLogFile(m_pImpl->outputFileName);
}

// Reads the list, adds the one name and writes the whole list back. A missing list is reported and
// then created with this entry.
void LogMsgWriter::addToLogFileList(const std::string& fileName) const
{
    const std::string directory = logDirectory();
    const std::string listPath = directory + "/" + kLogFileListName;
    CLogFileListParser parser;
    const zv::TXmlFileResult result = zv::parseXmlFile(parser, listPath);
    if (result == zv::TXmlFileResult::NotFound)
        writeWarning("%s: WARNING!!! log file list(%s) not found.\n", "setOutputToFile", listPath.c_str());
    else if (result == zv::TXmlFileResult::XmlError)
        writeLoggerStatus("%s: ERROR!!! XML error: %d(%s).\n", "setOutputToFile",
                          static_cast<int>(parser.getErrorCode()), parser.getErrorString());
    std::vector<std::string> names = parser.getNames();
    // Resolved the same way as the configured names, so the comparison sees the same extension and
    // no directory part.
    const std::string own = baseName(resolveLogFileName(directory, fileName, kFileFormatZvlog));
    if (std::find(names.begin(), names.end(), own) == names.end())
        names.push_back(own);
    // Lists the names without testing that the files can be read, unlike the rebuild in
    // processDebugData.
    writeLogFileList(directory, names, false);
}

void LogMsgWriter::setOutputToFile(const char* fileName, const char* stylesheet, uint32_t fileFormat, bool clearFile,
                                   bool backupPreviousFile)
{
    // A bad name is reported and the current file output stays as it is.
    if (fileName == nullptr || *fileName == '\0') {
        writeLoggerStatus("%s: ERROR!!! Invalid fileName(%s).\n", "setOutputToFile",
                          fileName == nullptr ? "null" : "empty");
        return;
    }
    // A copy, so the name survives the assignment to outputFileName below even if fileName points
    // into that string.
    const std::string name = fileName;
    // Messages of other threads wait until the file is set: they read the file format and the file.
    std::scoped_lock writeLock(m_pImpl->writeMutex);
    LogFilePtr::Opening opening;
    {
        // Covers only the exchange of the file. It is released before the status messages below,
        // since writeMessage locks it again.
        std::scoped_lock fileLock(m_pImpl->fileMutex);
        // The old file is finished first: its closing decision belongs to it, and a reopened name counts it no more.
        m_pImpl->file.reset();
        m_pImpl->outputFileName = name;
        m_fileFormat = fileFormat;
        const LogFilePtr::TKind kind = fileFormat == kFileFormatZvlog  ? LogFilePtr::lfkZvlog
                                       : fileFormat == kFileFormatText ? LogFilePtr::lfkText
                                                                       : LogFilePtr::lfkXml;
        m_pImpl->file = std::make_unique<LogFilePtr>(kind);
        opening = m_pImpl->file->open(name, stylesheet, clearFile, backupPreviousFile);
        // A file that failed to open is dropped, so a null pointer alone means that there is no
        // file; the check of isOpen below relies on it.
        if (!m_pImpl->file->isOpen())
            m_pImpl->file.reset();
    }
    // A process that joins a file already in use leaves the list alone.
    if (fileFormat == kFileFormatZvlog && opening.isOnlyUser)
        addToLogFileList(name);
    if (!opening.previousEntries.empty()) {
        const int64_t previous =
            lastTimestamp(opening.previousEntries, m_timestampFormat == kTimestampRelative ? "ts=\"" : "t=\"");
        if (previous != 0)
            m_previousFileTimestamp.store(previous);
    }
    // Passed as an argument and not as the format, because a percent sign in a file name would
    // otherwise be read as a conversion.
    if (!opening.backupFailures.empty())
        writeLoggerStatus("%s", opening.backupFailures.c_str());

    bool isOpen = false;
    {
        std::scoped_lock fileLock(m_pImpl->fileMutex);
        isOpen = m_pImpl->file != nullptr;
    }
    if (isOpen) {
        // Only the file bit changes, by an atomic operation, so the other outputs stay as
        // configured.
        m_outputs.fetch_or(kOutputFile, std::memory_order_relaxed);
    } else {
        // Cleared before the error is written, so the message goes to the remaining outputs; with
        // none left, writeMessage drops it.
        m_outputs.fetch_and(~kOutputFile, std::memory_order_relaxed);
        writeLoggerStatus("%s: ERROR!!! Can't create file '%s'. Stopping file output\n", "setOutputToFile",
                          name.c_str());
    }
}

namespace zv {

// Parses the flags file without creating a writer or applying any setting. The parse result is not
// examined: the answer rests on whether the parser found the named writer.
bool isDebugWriterConfigured(const char* writerName, const char* debugFlagsFileName)
{
    if (writerName == nullptr || debugFlagsFileName == nullptr)
        return false;
    CDebugFileParser parser(writerName);
    const std::string path = sprintf("%s/%s", logDirectory().c_str(), debugFlagsFileName);
    parseXmlFile(parser, path);
    return parser.isFound();
}

} // namespace zv
