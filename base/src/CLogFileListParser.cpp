#include "base/CLogFileListParser.h"

#include "osAbstraction/systemDebugOutput.h"

#include <cstring>

CLogFileListParser::CLogFileListParser() = default;

CLogFileListParser::~CLogFileListParser() = default;

void CLogFileListParser::OnParserCreated()
{
    XML_SetStartElementHandler(getParser(), CExpatImpl::startElementHandler);
}

void CLogFileListParser::OnStartElement(const XML_Char* name, const XML_Char** attributes)
{
    if (std::strcmp(name, "logfiles") == 0)
        return;
    if (std::strcmp(name, "logfile") != 0) {
        zv::systemDebugOutputF("CLogFileListParser::OnStartElement: Unrecognized XML tag: %s\n", name);
        return;
    }
    for (size_t i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], "name") == 0) {
            m_names.emplace_back(attributes[i + 1]);
            return;
        }
    }
}
