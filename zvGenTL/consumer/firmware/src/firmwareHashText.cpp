// A device's hash bytes against the hexadecimal hash text of an archive.
#include "gentlconsumer/firmwareHashText.h"

#include "base/textHelpers.h"

namespace zv {
namespace {

constexpr const char* kCompanyName = "Kestrow";

// A hex digit's value, or -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int CompareFirmwareHash(const uint8_t* pDeviceHash, size_t deviceLength, const char* pExpected, size_t expectedLength,
                        std::string& failure)
{
    failure.clear();
    if (expectedLength % 2 != 0 || deviceLength != expectedLength / 2) {
        // Both sizes are bounded by their callers; the doubled length is only printed.
        failure = sprintf("Firmware hash verification did fail(Length mismatch: %u/%u)! The calculated hash and the "
                          "expected hash did not match. If this problem persists, the correct archive has been "
                          "selected for verification and the device doesn't work properly please contact %s support",
                          static_cast<unsigned>(deviceLength * 2), static_cast<unsigned>(expectedLength),
                          kCompanyName);
        return 1;
    }
    for (size_t i = 0; i < deviceLength; ++i) {
        const int high = hexValue(pExpected[2 * i]);
        const int low = hexValue(pExpected[2 * i + 1]);
        // A pair that is no hexadecimal number never matches, not even a 0 byte.
        const int expected = (high < 0 || low < 0) ? -1 : high * 16 + low;
        if (expected != pDeviceHash[i]) {
            failure = sprintf("Firmware hash verification did fail (Data mismatch at index %u: %x/%x)! The calculated "
                              "hash and the expected hash did not match. If this problem persists, the correct "
                              "archive has been selected for verification and the device doesn't work properly, "
                              "please contact %s support",
                              static_cast<unsigned>(i), static_cast<unsigned>(pDeviceHash[i]),
                              static_cast<unsigned>(expected < 0 ? 0 : expected), kCompanyName);
            return 2;
        }
    }
    return 0;
}

} // namespace zv
