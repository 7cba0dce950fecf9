#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

// The scheme of a record that no URL has filled.
constexpr uint32_t kURLSchemeUnset = 1000;

// One GenICam description file of a port.
struct PortURLInfo
{
    // 0 local (the port's own register space), 1 http, 2 file; kURLSchemeUnset while no URL filled the record.
    uint32_t scheme = kURLSchemeUnset;
    // Local files: where the file starts in the register space, and its size in bytes.
    uint64_t registerAddress = 0;
    uint64_t fileSize = 0;
    std::string fileName;
    std::string url;
    // 20 bytes when present.
    std::string sha1Hash;
    bool fileVersionPresent = false;
    uint32_t fileVersionMajor = 0;
    uint32_t fileVersionMinor = 0;
    uint32_t fileVersionSubminor = 0;
    bool schemaVersionPresent = false;
    uint32_t schemaVersionMajor = 0;
    uint32_t schemaVersionMinor = 0;

    bool operator==(const PortURLInfo&) const = default;
};

// Turns the GenICam description URL text of a device or module into one PortURLInfo per URL: "Local:<file>.<xml
// or zip>;<hex address>;<hex size>", "file:<path>" or "http:<location>", each optionally followed by
// "?SchemaVersion=<major>.<minor>" and "?FileVersion=<major>.<minor>.<subminor>". The text is one URL or a GenTL
// string list (URLs separated by NUL, ended by an empty string or by the end of the text). Parse never throws and
// reads nothing past the text; every problem is reported through OnErrorMessage and parsing goes on with the next
// tag or URL, so a record keeps what was set before its URL's problem. A parser serves one thread at a time.
class GenICamURLParser
{
public:
    virtual ~GenICamURLParser() = default;
    GenICamURLParser(const GenICamURLParser&) = delete;
    GenICamURLParser& operator=(const GenICamURLParser&) = delete;

    // Records of the URLs of input, indexed by URL index (0 for the first); a second Parse writes over the
    // records of the same indexes.
    void Parse(const std::string& input);
    // The records, one per URL index at least; a record whose scheme is kURLSchemeUnset belongs to a URL that was
    // missing or failed early.
    const std::vector<PortURLInfo>& GetResults() const { return m_results; }

protected:
    // pLogWriter (may be null) is borrowed and must outlive the parser.
    explicit GenICamURLParser(const ILogMsgWriter* pLogWriter) : m_pLogWriter(pLogWriter) {}

    virtual void SetURLScheme(uint32_t index, uint32_t scheme);
    virtual void SetFileName(uint32_t index, const std::string& fileName);
    virtual void SetRegisterAddress(uint32_t index, uint64_t address);
    virtual void SetFileSize(uint32_t index, uint64_t size);
    virtual void SetSchemaVersion(uint32_t index, uint32_t major, uint32_t minor);
    virtual void SetFileVersion(uint32_t index, uint32_t major, uint32_t minor, uint32_t subminor);
    // Logs text as an error ("OnErrorMessage: <text>.").
    virtual void OnErrorMessage(const std::string& text);
    // Makes sure that the record of index exists before a setter stores into it.
    virtual void URLIndexValid(uint32_t index) = 0;

    std::vector<PortURLInfo> m_results;
    // The input of the last Parse, for messages.
    std::string m_fullInput;
    const ILogMsgWriter* m_pLogWriter;

private:
    void parseURL(const std::string& url, uint32_t index);
    void parseTag(const std::string& tag, uint32_t index);
    void parseLocalLocation(const std::string& location, const std::string& lowerLocation, uint32_t index);
    // The first count numbers of the '.'-separated version text, decimal unless "0x"; false when it has fewer.
    bool parseVersion(const std::string& version, size_t count, uint32_t index, uint32_t (&numbers)[3]);
};

// For the URLs a device publishes: starts with 128 empty records and logs a warning when a URL index needs more.
class GenICamURLParserDevice : public GenICamURLParser
{
public:
    static constexpr size_t kInitialRecordCount = 128;

    explicit GenICamURLParserDevice(const ILogMsgWriter* pLogWriter);

protected:
    void URLIndexValid(uint32_t index) override;
};

// For the URLs a GenTL producer returns for a port: grows silently, one record per URL.
class GenICamURLParserGenTL : public GenICamURLParser
{
public:
    explicit GenICamURLParserGenTL(const ILogMsgWriter* pLogWriter) : GenICamURLParser(pLogWriter) {}

protected:
    void URLIndexValid(uint32_t index) override;
};

} // namespace zv
