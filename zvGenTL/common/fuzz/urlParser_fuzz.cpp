/*
 * Parses one input with both the device and the GenTL parser, then checks the number of records
 * against the number of NUL-separated pieces. The records are read in full, and a log writer
 * formats each message, so that bad strings or arguments surface while the input runs. Both
 * parsers share that one writer.
 */
#include "gentlcommon/GenICamURLParser.h"

#include "base/LogMsgWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Device URL registers hold 2 x 512 bytes; lists from producers are of the same order.
constexpr size_t kMaxURLInputBytes = 16 * 1024;

// Formats every message, so that each argument the parser passes is read, and counts them.
class FormattingLogWriter : public ILogMsgWriter
{
public:
// The format attribute counts the implicit this as argument 1, hence 2 and 3. Text beyond 255
// characters is cut off, but vsnprintf still works through the remaining arguments to compute the
// full length.
#define ZV_FORMAT_LEVEL(function)                                                                                      \
    void function(const char* format, ...) const override __attribute__((format(printf, 2, 3)))                        \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        char text[256];                                                                                                \
        std::vsnprintf(text, sizeof(text), format, args);                                                              \
        va_end(args);                                                                                                  \
        ++m_messages;                                                                                                  \
    }
    ZV_FORMAT_LEVEL(writeDebug)
    ZV_FORMAT_LEVEL(writeImportantInformation)
    ZV_FORMAT_LEVEL(writeWarning)
    ZV_FORMAT_LEVEL(writeError)
    ZV_FORMAT_LEVEL(writeCriticalError)
    ZV_FORMAT_LEVEL(writeInformation)
    ZV_FORMAT_LEVEL(writeLoggerStatus)
#undef ZV_FORMAT_LEVEL

    size_t messages() const
    {
        return m_messages;
    }

private:
    // Mutable because the overridden write functions are const.
    mutable size_t m_messages = 0;
};

// Every byte of every record, summed so that none is skipped; a record can hold no more text than the input.
uint64_t readRecords(const zv::GenICamURLParser& parser, size_t inputSize)
{
    uint64_t sum = 0;
    for (const zv::PortURLInfo& info : parser.GetResults()) {
        // A url or hash that is not empty also aborts: neither parser is expected to fill those
        // two fields.
        if (info.fileName.size() > inputSize || !info.url.empty() || !info.sha1Hash.empty())
            std::abort();
        for (const char c : info.fileName)
            sum += static_cast<unsigned char>(c);
        sum += info.scheme + info.registerAddress + info.fileSize + info.fileVersionPresent + info.fileVersionMajor +
               info.fileVersionMinor + info.fileVersionSubminor + info.schemaVersionPresent + info.schemaVersionMajor +
               info.schemaVersionMinor;
    }
    return sum;
}

} // namespace

// Feeds one URL text (NULs included) to both parsers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxURLInputBytes)
        return 0;
    // Built with an explicit size, so embedded NULs stay in the text as separators.
    const std::string input(reinterpret_cast<const char*>(data), size);
    // At most one URL per NUL-separated piece.
    size_t pieces = 1;
    // An upper bound: "a", NUL, "b" counts 2 pieces, and a trailing NUL adds an empty third.
    for (const char c : input)
        pieces += c == '\0' ? 1 : 0;

    // Declared before the parsers, which borrow its address, so it is destroyed after them.
    FormattingLogWriter log;
    zv::GenICamURLParserDevice device(&log);
    device.Parse(input);
    zv::GenICamURLParserGenTL genTL(&log);
    genTL.Parse(input);
    // The device parser starts with 128 records: 3 pieces must leave exactly 128, while 200 pieces
    // allow 128 to 200. The GenTL parser has no such minimum.
    if (device.GetResults().size() < zv::GenICamURLParserDevice::kInitialRecordCount ||
        device.GetResults().size() > std::max(zv::GenICamURLParserDevice::kInitialRecordCount, pieces) ||
        genTL.GetResults().size() > pieces)
        std::abort();
    volatile uint64_t sink = readRecords(device, size) + readRecords(genTL, size) + log.messages();
    (void)sink;
    return 0;
}
