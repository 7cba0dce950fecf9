/*
 * Looks up kernel parameters in two ways, from a file below the proc root or from the text of a
 * sysctl listing. Both paths end in the same number parser, which never returns a negative value,
 * so -1 remains free to mean "not found".
 */
#include "KernelParameterReader.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

namespace {

constexpr size_t kKernelParameterMaxFileBytes = 256;

// The leading decimal digits of text after blanks, as atoi reads them, clamped to 0..INT32_MAX.
int32_t kernelParameterValueOf(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return 0;
    bool isNegative = false;
    if (text[at] == '-' || text[at] == '+') {
        isNegative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        value = value * 10 + (text[at] - '0');
        // Clamping after each digit keeps the next multiplication far inside int64_t, however many
        // digits follow.
        if (value > std::numeric_limits<int32_t>::max())
            value = std::numeric_limits<int32_t>::max();
    }
    return isNegative ? 0 : static_cast<int32_t>(value);
}

} // namespace

int32_t parseKernelParameterLines(const std::string& text, const std::string& name)
{
    int32_t result = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, name.size(), name) != 0)
            continue;
        const std::string rest = line.substr(name.size());
        // The separator must follow the name directly, so a longer name that merely starts with
        // the wanted one does not match. For "a.b = 12" and the name "a.b", the rest is " = 12"
        // and the value 12.
        for (const char* separator : {": ", " = "}) {
            const std::string prefix(separator);
            if (rest.compare(0, prefix.size(), prefix) == 0) {
                result = kernelParameterValueOf(rest.substr(prefix.size()));
                break;
            }
        }
    }
    return result;
}

ProcSysKernelParameterReader::ProcSysKernelParameterReader(std::string root) : m_root(std::move(root)) {}

int32_t ProcSysKernelParameterReader::read(const std::string& name) const
{
    if (name != "net.inet.udp.recvspace" && name != "net.inet.raw.recvspace")
        return -1;
    std::ifstream file(m_root + "/net/core/rmem_max");
    std::string content(kKernelParameterMaxFileBytes, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    // gcount is the number of bytes really read: less than the buffer for a short file, and 0 when
    // the file could not be opened, which ends in -1 below.
    content.resize(static_cast<size_t>(file.gcount()));
    if (content.empty() || std::isdigit(static_cast<unsigned char>(content.front())) == 0)
        return -1;
    return kernelParameterValueOf(content);
}
