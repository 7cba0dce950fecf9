/*
 * Turns one fuzz input into a detected-device record, classifies that record and runs the text
 * helpers on the same fields. The input is cut into lines, each line fills one text of the record,
 * and the classification logs through a writer that formats its messages into a local buffer. The
 * results and the writer's running length total then go into one sum, on which the return value
 * depends.
 */
#include "manufacturerInfoFuzzEntry.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlconsumer/DetectedDeviceInfo.h"
#include "gentlconsumer/manufacturerInfo.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The texts a producer reports about one device are a few hundred bytes.
constexpr size_t kMaxManufacturerInfoInputBytes = 4 * 1024;

// Formats every message, as the driver's writer does, and keeps their total length.
class FormattingWriter : public ILogMsgWriter
{
public:
// The format attribute counts the implicit this as argument 1, hence 2 and 3. vsnprintf returns
// the length of the whole text even when it cuts it: a 3000-character message leaves 2047
// characters in the buffer but adds 3000 to m_total.
#define ZV_FUZZ_LEVEL(name)                                                                                            \
    void name(const char* format, ...) const override __attribute__((format(printf, 2, 3)))                            \
    {                                                                                                                  \
        char text[2048];                                                                                               \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        const int length = std::vsnprintf(text, sizeof(text), format, args);                                           \
        va_end(args);                                                                                                  \
        if (length < 0)                                                                                                \
            std::abort();                                                                                              \
        m_total += static_cast<size_t>(length);                                                                        \
    }
    ZV_FUZZ_LEVEL(writeDebug)
    ZV_FUZZ_LEVEL(writeImportantInformation)
    ZV_FUZZ_LEVEL(writeWarning)
    ZV_FUZZ_LEVEL(writeError)
    ZV_FUZZ_LEVEL(writeCriticalError)
    ZV_FUZZ_LEVEL(writeInformation)
    ZV_FUZZ_LEVEL(writeLoggerStatus)
#undef ZV_FUZZ_LEVEL

    mutable size_t m_total = 0;
};

} // namespace

// The input is the record's texts separated by '\n': TL type, device ID, model, vendor, manufacturer-specific
// information, version, the MAC as hexadecimal text; further lines feed the number helpers. Nothing may throw or
// abort; every output is read.
int manufacturerInfoFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxManufacturerInfoInputBytes)
        return 0;
    // Built with an explicit size, so zero bytes inside the input are kept.
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    size_t start = 0;
    // start may equal the size: "a\n" gives "a" and then an empty field, and an empty input gives
    // one empty field.
    while (start <= input.size()) {
        const size_t end = input.find('\n', start);
        fields.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Pads short inputs with empty texts and drops lines past the eighth, so indices 0 to 7 below
    // are valid.
    fields.resize(8);

    zv::DetectedDeviceInfo device;
    device.tlType = fields[0];
    device.deviceID = fields[1];
    device.model = fields[2];
    device.vendor = fields[3];
    device.manufacturerSpecificInfo = fields[4];
    device.version = fields[5];
    // Text without leading hexadecimal digits gives 0; the mask keeps 48 bits, so "1FFFFFFFFFFFF"
    // becomes FFFFFFFFFFFF.
    device.macAddress = std::strtoull(fields[6].c_str(), nullptr, 16) & 0xFFFFFFFFFFFFull;
    device.serial = "FUZZ";
    device.interfaces[fields[7]] = {fields[7], fields[7]};
    FormattingWriter writer;
    // Needs macAddress set first, since the list holds the device's own address as text.
    zv::ClassifyDetectedDevice(device, {zv::macToString(device.macAddress)}, &writer);

    uint64_t sum =
        device.deviceFamily + device.deviceClass + device.defaultRequestCount + device.firmwareVersion + writer.m_total;
    // Without the cast, a byte 0xFF would add 2^64 - 1 instead of 255 where char is signed.
    for (const char c : device.firmwareVersionText)
        sum += static_cast<unsigned char>(c);
    sum += zv::ParseFirmwareVersion(fields[7]);
    sum += zv::PackVersionFields(fields[7], {8, 8, 12, 4});
    sum += zv::PackVersionFields(fields[7], {40, 3});
    std::string trimmed = fields[7];
    sum += zv::TrimLeft(trimmed, "v0") + trimmed.size();
    sum += zv::MatchesPartNumberPattern(fields[4]) ? 1 : 0;
    sum += zv::MatchesDashedPartNumber(fields[7], fields[3]) ? 1 : 0;
    sum += zv::IsBootDeviceID(fields[1]) ? 1 : 0;
    return sum == UINT64_MAX ? 1 : 0;
}
