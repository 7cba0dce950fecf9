#pragma once

#include "base/CExpatImpl.h"

#include <string>
#include <vector>

// Reads the log-file list "files.zvloglist": a logfiles element of logfile elements with a name each.
class CLogFileListParser : public CExpatImpl
{
public:
    CLogFileListParser();
    ~CLogFileListParser() override;

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnParserCreated() override;

    // In document order.
    const std::vector<std::string>& getNames() const { return m_names; }

private:
    std::vector<std::string> m_names;
};
