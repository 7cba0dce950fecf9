#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Owner of a C file handle; closes it on destruction.
class CFilePtr
{
public:
    // Takes ownership of pFile, which may be null.
    explicit CFilePtr(FILE* pFile) : m_pFile(pFile) {}
    virtual ~CFilePtr();
    CFilePtr(const CFilePtr&) = delete;
    CFilePtr& operator=(const CFilePtr&) = delete;

    FILE* get() const { return m_pFile; }
    bool isOpen() const { return m_pFile != nullptr; }
    // Bytes in the open file, -1 without file or when the position cannot be told; the position is kept.
    int64_t GetSize() const;

protected:
    FILE* m_pFile;
};

// A log file (XML, text or zvlog) that several processes and writers may share. Every opener and closer of a file
// name first takes the name's open guard, an exclusive flock on a guard file in the lock directory
// (zv::usableLockDirectory), so that the decision whether other users exist, the backup, the clearing, the rewrite
// of a continued file, the XML header and the closing element are one step among all processes: a file is
// truncated, moved or replaced only by its sole user. An opener that cannot get the guard only appends. Each user
// holds a shared flock on the name's lock file while the file is open; the last one removes the lock and guard
// files. Entries are appended under the exclusive flock on the log file itself (zv::CExclusiveFileLock).
class LogFilePtr : public CFilePtr
{
public:
    static constexpr const char* kRootEnd = "</Vexlor_riruvurLogFile>";

    enum TKind
    {
        lfkXml,   // header, entries, closing root element
        lfkText,  // entry lines only
        lfkZvlog, // entries only; never rewritten when continued
    };

    // What open found and did.
    struct Opening
    {
        // No other user had the file open (also when the file cannot be shared, see open).
        bool isOnlyUser = false;
        // Texts of a failed backup; empty when none.
        std::string backupFailures;
        // The old content of a continued XML or text file, without its headers and closing elements.
        std::string previousEntries;
    };

    explicit LogFilePtr(TKind kind) : CFilePtr(nullptr), m_kind(kind) {}
    // The last user of an XML file writes the closing root element.
    ~LogFilePtr() override;

    // Opens name for appending as one of its users, once; isOpen() tells whether the file could be opened.
    // With clearFile the sole user moves the old file to name + ".bak" (backupPreviousFile) and starts it empty;
    // without, the sole user rewrites an existing XML or text file as header (of name and stylesheet, null or "none":
    // no stylesheet instruction), old entries; any other user appends. An empty XML file gets the header. An opener
    // without the guard (it timed out or cannot be opened; reported on the system log) only appends, as a user among
    // others, and never writes the closing element. Without a lock directory or the lock file (reported too) the file
    // is not shared: the opener acts as sole user and never writes the closing element.
    Opening open(const std::string& name, const char* stylesheet, bool clearFile, bool backupPreviousFile);

    bool isXml() const { return m_kind == lfkXml; }

private:
    TKind m_kind;
    int m_lockFd{-1};        // lock file, shared flock held while the log file is open
    std::string m_lockPath;  // lock file of the name
    std::string m_guardPath; // open guard of the name
};

namespace zv {

// Name of the lock file of a log file in the lock directory: the path with '/' and '\' replaced by '#' (shortened with
// its digest when too long for a file name), followed by a fixed GUID.
std::string logFileLockName(const std::string& path);

// Path of the lock file of a log file in a lock directory.
std::string logFileLockPath(const std::string& lockDirectory, const std::string& path);

// Path of the open guard of a log file: its lock file path followed by "_g".
std::string logFileGuardPath(const std::string& lockDirectory, const std::string& path);

// True when a LogFilePtr of path is open in any process (this one included), and when the open guard of path cannot
// be taken (the answer is then unknown, and "in use" is the safe one). Takes the open guard of path. False without
// a lock directory.
bool isLogFileInUseByOtherProcess(const std::string& path);

// Under the open guard of path, when no LogFilePtr of it is open: deletes path + ".bak" and renames path to it.
// Returns the failure texts, empty on success, when the file is in use or when the guard cannot be taken.
std::string backupUnusedLogFile(const std::string& path);

// XML declaration, stylesheet instruction (none for null or "none") and root element start naming name, each
// followed by a newline. Name and stylesheet are escaped, so that neither ends its markup early ("?>" in a
// stylesheet becomes "?&gt;").
std::string makeLogFileHeader(const std::string& name, const char* stylesheet);

} // namespace zv
