/*
 * Decodes an entry count and a text from the raw bytes, runs the LUT import on them and aborts
 * when result, values and line count contradict each other.
 */
#include "lutImportFuzzEntry.h"

#include "wizardLUTEditing.h"

#include <cstdlib>

namespace {

// Long enough for long lines and every kind of line end; the size limit is tested apart.
constexpr size_t kMaxLUTImportFuzzBytes = 65536;
constexpr size_t kMaxLUTImportFuzzEntries = 4095;

void requireLUTImport(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int lutImportFuzzEntry(const uint8_t* data, size_t size)
{
    if (size < 2 || size > kMaxLUTImportFuzzBytes)
        return 0;
    // The modulo folds the 16-bit number into 0 to 4095: bytes 0x01 0x10 give 4097, which becomes
    // 1.
    const size_t count =
        (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (kMaxLUTImportFuzzEntries + 1);
    const LUTImport import = lutImportFromText(reinterpret_cast<const char*>(data + 2), size - 2, count);
    switch (import.result) {
    case LUTImport::Imported:
        requireLUTImport(import.values.size() == count);
        // Greater is fine, as the text may hold more lines than entries.
        requireLUTImport(import.count >= count);
        break;
    case LUTImport::TooFewLines:
        requireLUTImport(import.values.empty());
        requireLUTImport(import.count < count);
        break;
    case LUTImport::NotOpened:
    case LUTImport::TooLarge:
        std::abort();
    }
    // Reads each value, and the volatile store keeps the optimizer from dropping the loop.
    long long sum = 0;
    for (const int value : import.values)
        sum += value;
    volatile long long sink = sum;
    (void)sink;
    return 0;
}
