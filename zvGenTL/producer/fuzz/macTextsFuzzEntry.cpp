/*
 * Compares two text conversions with results worked out here: the client's MAC address parser and
 * the exported serial number conversion. The first check takes the whole text, the second its part
 * before the first NUL, and the second runs only if the first one held. Refusals are checked down
 * to their error text.
 */
#include "macTextsFuzzEntry.h"

#include "praxen/gentlFrame.h"

#include "base/deviceNetworkHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/GigEVisionClient.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

namespace zv {

namespace {

constexpr size_t kLargestMACTextBytes = 1024;
constexpr size_t kMACDigits = 12;

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool checkMACAddress(const std::string& text)
{
    const bool wellFormed = text.size() == kMACDigits && std::all_of(text.begin(), text.end(), isHexDigit);
    uint16_t high = 0;
    uint32_t low = 0;
    try {
        GigEVision::GigEVisionClient::ParseMACAddress(text, high, low);
    } catch (const EGigEInvalidInputData& e) {
        return !wellFormed && e.getErrorString() == text + " is not valid MAC address";
    }
    // The high part holds the first four digits, the low part the last eight: "0011223344FF" gives
    // 0x0011 and 0x223344FF.
    const uint64_t value = (uint64_t{high} << 32) | low;
    return wellFormed && value == std::stoull(text, nullptr, 16);
}

// The export as a consumer calls it, with the library initialised for the call.
bool checkSerial(const char* pSerial)
{
    ProducerLibraryState& library = producerLibrary();
    std::scoped_lock lock(library.globalLock);
    // The flag is shared state: it is changed under the global lock and put back after the call,
    // so that its earlier value outlives the input.
    const bool wasInitialised = library.initialised;
    library.initialised = true;
    char text[kMACDigits + 1] = {};
    size_t size = sizeof(text);
    const GC_ERROR code = TLIZV_MACFromSerial(pSerial, text, &size);
    library.initialised = wasInitialised;
    if (code == GC_ERR_SUCCESS) {
        const std::string mac(text);
        // The reported size counts the NUL, so 12 digits give 13.
        return size == sizeof(text) && mac.size() == kMACDigits &&
               std::all_of(mac.begin(), mac.end(), [](char c) { return isHexDigit(c) && !std::isupper(c); }) &&
               isVendorMACAddress(std::stoull(mac, nullptr, 16));
    }
    std::string upper(pSerial);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code == GC_ERR_INVALID_PARAMETER && GetThreadLastErrorText() == "Invalid serial number: " + upper;
}

} // namespace

bool checkMACTextsInput(const uint8_t* pData, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(pData), std::min(size, kLargestMACTextBytes));
    return checkMACAddress(text) && checkSerial(text.c_str());
}

} // namespace zv
