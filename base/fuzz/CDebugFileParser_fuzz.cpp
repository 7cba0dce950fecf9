#include "base/CDebugFileParser.h"

#include "osAbstraction/systemDebugOutput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;

} // namespace

// Feeds one debug-flags document to the parser of the writer "mylib" and reads every collected value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    // Unknown elements are reported to the system log; keep them out of it.
    static const bool isSinkInstalled = [] {
        zv::setSystemDebugOutputSink([](const char*) {});
        return true;
    }();
    (void)isSinkInstalled;

    CDebugFileParser parser("mylib");
    if (!parser.create())
        return 0;
    parser.parse(reinterpret_cast<const char*>(data), static_cast<int>(size), true);

    uint64_t sum = parser.isFound() + parser.getFlags() + parser.getOutputMask() + parser.getFileFormat() +
                   parser.getTimestampFormat() + parser.isClearFile() + parser.isBackupPreviousFile();
    for (const char c : parser.getOutputFile())
        sum += static_cast<unsigned char>(c);
    for (const char c : parser.getStylesheet())
        sum += static_cast<unsigned char>(c);
    for (const auto& name : parser.getZvlogFileNames()) {
        for (const char c : name)
            sum += static_cast<unsigned char>(c);
    }
    volatile uint64_t sink = sum;
    (void)sink;
    return 0;
}
