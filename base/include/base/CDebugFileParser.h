#pragma once

#include "base/CExpatImpl.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads the debug-flags file: a DebugWriterList of DebugWriter elements, and collects the settings of the element(s)
// named like the writer (case ignored; later elements override what they set) and the files of every zvlog element.
class CDebugFileParser : public CExpatImpl
{
public:
    static constexpr const char* kDefaultStylesheet = "Vexlor_riruvurLogFile.xsl";

    explicit CDebugFileParser(const char* writerName);
    ~CDebugFileParser() override;

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnParserCreated() override;

    // True once an element carried the writer's name.
    bool isFound() const { return m_found; }
    const std::string& getOutputFile() const { return m_outputFile; }
    const std::string& getStylesheet() const { return m_stylesheet; }
    uint32_t getFileFormat() const { return m_fileFormat; }
    uint32_t getTimestampFormat() const { return m_timestampFormat; }
    uint32_t getFlags() const { return m_flags; }
    uint32_t getOutputMask() const { return m_outputMask; }
    bool isClearFile() const { return m_clearFile; }
    bool isBackupPreviousFile() const { return m_backupPreviousFile; }
    // outputfile values of all zvlog elements, whatever their name, in document order.
    const std::vector<std::string>& getZvlogFileNames() const { return m_zvlogFileNames; }

private:
    bool m_found{false};
    std::string m_writerName;
    std::string m_outputFile;
    std::string m_stylesheet{kDefaultStylesheet};
    uint32_t m_fileFormat{2};
    uint32_t m_timestampFormat{1};
    uint32_t m_flags{0};
    uint32_t m_outputMask{0};
    bool m_clearFile{false};
    bool m_backupPreviousFile{true};
    std::vector<std::string> m_zvlogFileNames;
};
