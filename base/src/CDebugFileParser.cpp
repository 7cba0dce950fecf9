/*
 * Reads the settings of one named debug writer from XML and, on the way, gathers the output files
 * of the zvlog writers. Expat calls OnStartElement for each opening tag; everything is taken from
 * attributes, so no end or text handler is set here. Results stay in members, and m_found tells
 * whether an element with the wanted name was seen. When several elements match, later values
 * overwrite earlier ones.
 */
#include "base/CDebugFileParser.h"

#include "base/logTextHelpers.h"
#include "osAbstraction/systemDebugOutput.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

std::string toLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isSameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

CDebugFileParser::CDebugFileParser(const char* writerName) : m_writerName(writerName != nullptr ? writerName : "") {}

CDebugFileParser::~CDebugFileParser() = default;

void CDebugFileParser::OnParserCreated()
{
    XML_SetStartElementHandler(getParser(), CExpatImpl::startElementHandler);
}

void CDebugFileParser::OnStartElement(const XML_Char* name, const XML_Char** attributes)
{
    if (std::strcmp(name, "DebugWriterList") == 0)
        return;
    if (std::strcmp(name, "DebugWriter") != 0) {
        zv::systemDebugOutputF("CDebugFileParser::OnStartElement: Unrecognized XML tag: %s\n", name);
        return;
    }

    std::map<std::string, std::string> values;
    // Expat passes names and values alternately, ended by a null pointer, hence the step of two.
    for (size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        values[attributes[i]] = attributes[i + 1];
    const auto find = [&values](const char* key) -> const std::string* {
        const auto it = values.find(key);
        return it != values.end() ? &it->second : nullptr;
    };

    uint32_t fileFormat = 0;
    bool isZvlogElement = false;
    if (const std::string* value = find("fileFormat")) {
        const std::string format = toLower(*value);
        if (format == "text") {
            fileFormat = 1;
        } else if (format == "zvlog") {
            fileFormat = 2;
            isZvlogElement = true;
        }
    }
    // Stays 1 unless the attribute says relative_ms in any letter case.
    uint32_t timestampFormat = 1;
    if (const std::string* value = find("timestampFormat"); value != nullptr && toLower(*value) == "relative_ms")
        timestampFormat = 0;

    // Runs before the name check, so the list takes in zvlog files of other writers too.
    const std::string* outputFile = find("outputfile");
    if (isZvlogElement && outputFile != nullptr)
        m_zvlogFileNames.push_back(*outputFile);

    const std::string* writerName = find("name");
    if (writerName == nullptr || !isSameNameIgnoringCase(*writerName, m_writerName))
        return;
    m_found = true;
    // Without flags the writer counts as found, but its remaining settings keep their previous
    // values.
    const std::string* flags = find("flags");
    if (flags == nullptr)
        return;

    m_flags = zv::bitMaskFromString(*flags);
    if (const std::string* outputMask = find("outputmask")) {
        m_outputMask = zv::bitMaskFromString(*outputMask);
        // Bit 0x4 is dropped when no output file is named: a mask of 0x6 becomes 0x2.
        if (outputFile == nullptr)
            m_outputMask &= ~0x4u;
    } else {
        m_outputMask = 0x2;
    }
    if (outputFile != nullptr)
        m_outputFile = *outputFile;
    const std::string* clearFile = find("clearFile");
    // A missing attribute means true. The text is read as a decimal number, so "0" gives false and
    // "1" true; text that does not start with a number counts as 0.
    m_clearFile = clearFile == nullptr || std::strtol(clearFile->c_str(), nullptr, 10) != 0;
    const std::string* backup = find("backupPreviousFile");
    m_backupPreviousFile = backup == nullptr || std::strtol(backup->c_str(), nullptr, 10) != 0;
    m_fileFormat = fileFormat;
    m_timestampFormat = timestampFormat;
    if (const std::string* stylesheet = find("stylesheet"))
        m_stylesheet = *stylesheet;
}
