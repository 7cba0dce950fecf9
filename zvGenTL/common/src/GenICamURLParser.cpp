#include "gentlcommon/GenICamURLParser.h"

#include "gentlcommon/genICamStringHelpers.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

#include <cinttypes>

namespace zv {

namespace {

constexpr uint32_t kSchemeLocal = 0;
constexpr uint32_t kSchemeHttp = 1;
constexpr uint32_t kSchemeFile = 2;

struct Location
{
    const char* name;
    uint32_t scheme;
};
constexpr Location kLocations[] = {{"local", kSchemeLocal}, {"http", kSchemeHttp}, {"file", kSchemeFile}};
constexpr const char* kFileExtensions[] = {"xml", "zip"};

// ASCII only, so that every byte keeps its position and the lower-case copy splits like the original.
std::string toLowerASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

void GenICamURLParser::Parse(const std::string& input)
{
    m_fullInput = input;
    uint32_t index = 0;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string::npos)
            end = input.size();
        // The empty string that ends a string list.
        if (end == start)
            break;
        parseURL(input.substr(start, end - start), index);
        ++index;
        start = end + 1;
    }
}

void GenICamURLParser::parseURL(const std::string& url, uint32_t index)
{
    const std::string lower = toLowerASCII(url);
    const size_t colon = lower.find(':');
    if (colon == std::string::npos || colon + 1 == lower.size()) {
        OnErrorMessage(zv::sprintf("Invalid string format(string: %s, URL index: %u)", lower.c_str(), index));
        return;
    }
    const std::string location = lower.substr(0, colon);
    const Location* pLocation = nullptr;
    for (const Location& candidate : kLocations) {
        if (location == candidate.name)
            pLocation = &candidate;
    }
    if (pLocation == nullptr) {
        OnErrorMessage(zv::sprintf("Unrecognized location string(%s)(complete string: %s, URL index: %u)",
                                   location.c_str(), lower.c_str(), index));
        return;
    }
    SetURLScheme(index, pLocation->scheme);

    // The lower-case copy has the same length, so both split into pieces at the same places.
    const std::string rest = url.substr(colon + 1);
    const std::string lowerRest = lower.substr(colon + 1);
    std::vector<std::string> pieces;
    std::vector<std::string> lowerPieces;
    splitString(rest, "?", pieces);
    if (splitString(lowerRest, "?", lowerPieces) == 0) {
        OnErrorMessage(
            zv::sprintf("Invalid local location string format(string: %s, URL index: %u)", lowerRest.c_str(), index));
        return;
    }
    for (size_t i = 1; i < lowerPieces.size(); ++i) {
        if (startsWith(lowerPieces[i], "schemaversion=") || startsWith(lowerPieces[i], "fileversion="))
            parseTag(lowerPieces[i], index);
        else
            OnErrorMessage(
                zv::sprintf("Invalid tag string format(string: %s, URL index: %u)", lowerRest.c_str(), index));
    }

    if (pLocation->scheme == kSchemeLocal) {
        parseLocalLocation(pieces[0], lowerPieces[0], index);
        return;
    }
    std::string path = pieces[0];
    replaceBackslashes(path);
    if (pLocation->scheme == kSchemeHttp) {
        TrimLeft(path, "/");
    } else {
        while (startsWith(path, "//"))
            path.erase(0, 1);
    }
    SetFileName(index, path);
}

void GenICamURLParser::parseTag(const std::string& tag, uint32_t index)
{
    const bool schema = startsWith(tag, "schemaversion=");
    std::vector<std::string> parts;
    uint32_t numbers[3] = {0, 0, 0};
    if (splitString(tag, "=", parts) < 2 || !parseVersion(parts[1], schema ? 2 : 3, index, numbers)) {
        OnErrorMessage(schema
                           ? zv::sprintf("Invalid schema string(string: %s, URL index: %u)", tag.c_str(), index)
                           : zv::sprintf("Invalid file version string(string: %s, URL index: %u)", tag.c_str(), index));
        return;
    }
    if (schema)
        SetSchemaVersion(index, numbers[0], numbers[1]);
    else
        SetFileVersion(index, numbers[0], numbers[1], numbers[2]);
}

bool GenICamURLParser::parseVersion(const std::string& version, size_t count, uint32_t index, uint32_t (&numbers)[3])
{
    std::vector<std::string> parts;
    if (splitString(version, ".", parts) < count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const int result = StringToUInt32(parts[i], &numbers[i], false);
        if (result != 0)
            OnErrorMessage(zv::sprintf("Error during conversion of %s to integer(%d/%u), URL index: %u",
                                       parts[i].c_str(), result, numbers[i], index));
    }
    return true;
}

void GenICamURLParser::parseLocalLocation(const std::string& location, const std::string& lowerLocation, uint32_t index)
{
    std::vector<std::string> fields;
    std::vector<std::string> lowerFields;
    splitString(location, ";", fields);
    if (splitString(lowerLocation, ";", lowerFields) < 3) {
        OnErrorMessage(zv::sprintf("Invalid local location string format(string: %s, URL index: %u)",
                                   lowerLocation.c_str(), index));
        return;
    }
    std::vector<std::string> nameParts;
    if (SplitString(lowerFields[0], ".", nameParts) < 2) {
        OnErrorMessage(zv::sprintf("Invalid filename(string: %s, URL index: %u)", lowerFields[0].c_str(), index));
        return;
    }
    const std::string& extension = nameParts.back();
    bool knownExtension = false;
    for (const char* candidate : kFileExtensions)
        knownExtension = knownExtension || extension == candidate;
    if (!knownExtension) {
        OnErrorMessage(zv::sprintf("Invalid file extension(%s, URL index: %u)", extension.c_str(), index));
        return;
    }
    SetFileName(index, fields[0]);

    std::string addressText = lowerFields[1];
    TrimString(addressText, " ");
    int64_t address = 0;
    int result = StringToInt64(addressText, &address, true);
    if (result != 0)
        OnErrorMessage(zv::sprintf("Error during conversion of %s to integer(%d/%" PRId64 "), URL index: %u",
                                   addressText.c_str(), result, address, index));
    SetRegisterAddress(index, static_cast<uint64_t>(address));

    std::string sizeText = lowerFields[2];
    TrimString(sizeText, " ");
    uint64_t size = 0;
    result = StringToUInt64(sizeText, &size, true);
    if (result != 0)
        OnErrorMessage(zv::sprintf("Error during conversion of %s to integer(%d/%" PRId64 "), URL index: %u",
                                   sizeText.c_str(), result, static_cast<int64_t>(size), index));
    SetFileSize(index, size);
}

void GenICamURLParser::SetURLScheme(uint32_t index, uint32_t scheme)
{
    URLIndexValid(index);
    m_results[index].scheme = scheme;
}

void GenICamURLParser::SetFileName(uint32_t index, const std::string& fileName)
{
    URLIndexValid(index);
    m_results[index].fileName = fileName;
}

void GenICamURLParser::SetRegisterAddress(uint32_t index, uint64_t address)
{
    URLIndexValid(index);
    m_results[index].registerAddress = address;
}

void GenICamURLParser::SetFileSize(uint32_t index, uint64_t size)
{
    URLIndexValid(index);
    m_results[index].fileSize = size;
}

void GenICamURLParser::SetSchemaVersion(uint32_t index, uint32_t major, uint32_t minor)
{
    URLIndexValid(index);
    PortURLInfo& record = m_results[index];
    record.schemaVersionPresent = true;
    record.schemaVersionMajor = major;
    record.schemaVersionMinor = minor;
}

void GenICamURLParser::SetFileVersion(uint32_t index, uint32_t major, uint32_t minor, uint32_t subminor)
{
    URLIndexValid(index);
    PortURLInfo& record = m_results[index];
    record.fileVersionPresent = true;
    record.fileVersionMajor = major;
    record.fileVersionMinor = minor;
    record.fileVersionSubminor = subminor;
}

void GenICamURLParser::OnErrorMessage(const std::string& text)
{
    if (m_pLogWriter != nullptr)
        m_pLogWriter->writeError("%s: %s.\n", "OnErrorMessage", text.c_str());
}

GenICamURLParserDevice::GenICamURLParserDevice(const ILogMsgWriter* pLogWriter) : GenICamURLParser(pLogWriter)
{
    m_results.resize(kInitialRecordCount);
}

void GenICamURLParserDevice::URLIndexValid(uint32_t index)
{
    if (index < m_results.size())
        return;
    if (m_pLogWriter != nullptr)
        m_pLogWriter->writeWarning(
            "%s: Invalid URL index(%u)! Full parser input: %s. Resizing internal container from %zu to %zu.\n",
            "URLIndexValid", index, m_fullInput.c_str(), m_results.size(), static_cast<size_t>(index) + 1);
    m_results.resize(static_cast<size_t>(index) + 1);
}

void GenICamURLParserGenTL::URLIndexValid(uint32_t index)
{
    if (index >= m_results.size())
        m_results.resize(static_cast<size_t>(index) + 1);
}

} // namespace zv
