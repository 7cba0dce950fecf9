#pragma once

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

protected:
    FILE* m_pFile;
};

// An XML or text log file that several processes may share. Each user holds a shared flock on the file's lock file
// in the lock directory; the XML header and the closing root element are decided under the exclusive flock on the
// log file itself, so that a process opening the file and one closing it never both believe they are alone.
class LogFilePtr : public CFilePtr
{
public:
    static constexpr const char* kRootEnd = "</Vexlor_riruvurLogFile>";

    LogFilePtr(FILE* pFile, bool isXml) : CFilePtr(pFile), m_isXml(isXml) {}
    // The last user of an XML file writes the closing root element.
    ~LogFilePtr() override;

    // Joins the users of the file name. An XML file that is empty gets the header of name and stylesheet (null or
    // "none": no stylesheet instruction); an XML file that nobody else uses and that ends with the closing root
    // element (a user closed it after this one chose to append) loses that element again. initialText, when not
    // null, follows.
    void open(const std::string& name, const char* initialText, const char* stylesheet);
    // Under the exclusive lock on the file: the header when writeXmlHeader, then text when not null.
    void writeHeader(const std::string& name, const char* text, const char* stylesheet, bool writeXmlHeader);

    bool isXml() const { return m_isXml; }

private:
    void writeHeaderLocked(const std::string& name, const char* text, const char* stylesheet, bool writeXmlHeader);

    bool m_isXml;
    int m_lockFd{-1}; // lock file, shared flock held while the log file is open
};

namespace zv {

// Name of the lock file of a log file in the lock directory: the path with '/' and '\' replaced by '#', followed by
// a fixed GUID.
std::string logFileLockName(const std::string& path);

// Path of the lock file of a log file.
std::string logFileLockPath(const std::string& path);

// True when a LogFilePtr of path is open in any process (this one included).
bool isLogFileInUseByOtherProcess(const std::string& path);

// XML declaration, stylesheet instruction (none for null or "none") and root element start naming name (escaped),
// each followed by a newline.
std::string makeLogFileHeader(const std::string& name, const char* stylesheet);

} // namespace zv
