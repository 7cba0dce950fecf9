#pragma once

#include "base/CExpatImpl.h"

#include <string>

namespace zv {

enum class TXmlFileResult
{
    NotFound, // the file cannot be opened for reading
    Empty,    // size 0: nothing parsed
    Parsed,
    XmlError, // parser's getErrorCode tells why; what was met before the error stays collected
};

// Reads the whole file at path into one expat buffer and parses it as the final buffer with a fresh parser.
TXmlFileResult parseXmlFile(CExpatImpl& parser, const std::string& path);

} // namespace zv
