#include "xmlFileReading.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace zv {

TXmlFileResult parseXmlFile(CExpatImpl& parser, const std::string& path)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
    struct stat info = {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return TXmlFileResult::NotFound;
    if (fseek(file.get(), 0, SEEK_END) != 0)
        return TXmlFileResult::NotFound;
    const long size = ftell(file.get());
    if (size < 1)
        return TXmlFileResult::Empty;
    rewind(file.get());
    if (!parser.create() || size >= INT_MAX)
        return TXmlFileResult::XmlError;
    auto* buffer = static_cast<char*>(parser.getBuffer(static_cast<int>(size) + 1));
    if (buffer == nullptr)
        return TXmlFileResult::XmlError;
    const size_t bytesRead = fread(buffer, 1, static_cast<size_t>(size), file.get());
    buffer[bytesRead] = '\0';
    return parser.parseBuffer(static_cast<int>(bytesRead), true) != 0 ? TXmlFileResult::Parsed
                                                                      : TXmlFileResult::XmlError;
}

} // namespace zv
