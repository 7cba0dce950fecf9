// The maker MAC address of a serial number, and its export TLIZV_MACFromSerial.
#include "praxen/gentlFrame.h"
#include "praxen/vendorGigEVision.h"

#include "base/Exceptions.h"
#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"

#include <cctype>

namespace {

constexpr size_t kSerialNumberLength = 8;
// Addresses of a block: its base plus a 24-bit number.
constexpr uint64_t kBlockAddressMask = 0xFFFFFF;

} // namespace

const std::vector<SerialPrefixRow>& SerialPrefixTable()
{
    // Fictitious series of this build: the maker's own table replaces it. Each series' range stays inside its
    // block; three-character prefixes stand before the two-character prefix that begins them.
    static const std::vector<SerialPrefixRow> s_rows = {
        {"KAX", 3, 1, 0xF00000, 0},       {"KA", 2, 1, 0x000000, 0},  {"KB", 2, 1, 0x100000, 0},
        {"KC", 2, 1, 0x200000, 0},        {"KD", 2, 1, 0x300000, 0},  {"KE", 2, 1, 0x400000, 0},
        {"KF", 2, 1, 0x500000, 0},        {"KG", 2, 1, 0x600000, 0},  {"KH", 2, 1, 0x700000, 0},
        {"KJ", 2, 1, 0x800000, 0},        {"KK", 2, 1, 0x900000, 0},  {"KL", 2, 1, 0xA00000, 0},
        {"KM", 2, 1, 0xB00000, 0},        {"KN", 2, 1, 0xC00000, 0},  {"KP", 2, 1, 0xD00000, 0},
        {"KR", 2, 1, 0xE00000, 0},        {"KSA", 3, 1, 0xF20000, 0}, {"KSB", 3, 1, 0xF40000, 0},
        {"LA3", 2, 2, 0x000000, -300000}, {"LA", 2, 2, 0x100000, 0},  {"LB", 2, 2, 0x200000, 0},
        {"LC", 2, 2, 0x300000, -100000},  {"LDQ", 3, 2, 0x400000, 0}, {"LD", 2, 2, 0x500000, 0},
        {"LE", 2, 2, 0x600000, 0},
    };
    return s_rows;
}

std::string MACFromSerialNumber(const std::string& serial)
{
    std::string upper = serial;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto invalid = [&] { return zv::ETLInvalidParameter("Invalid serial number: " + upper); };
    if (upper.empty())
        throw invalid();
    const SerialPrefixRow* pRow = nullptr;
    for (const SerialPrefixRow& row : SerialPrefixTable()) {
        if (upper.rfind(row.prefix, 0) == 0) {
            pRow = &row;
            break;
        }
    }
    if (pRow == nullptr || upper.size() != kSerialNumberLength)
        throw invalid();
    int64_t number = 0;
    for (size_t i = pRow->numberStart; i < upper.size(); ++i) {
        if (upper[i] < '0' || upper[i] > '9')
            throw invalid();
        number = number * 10 + (upper[i] - '0');
    }
    // At most 6 digits and a 24-bit series base: no overflow, but the address must stay in the block.
    const int64_t position = static_cast<int64_t>(pRow->seriesBase) + pRow->numberOffset + number;
    if (position < 0 || static_cast<uint64_t>(position) > kBlockAddressMask)
        throw invalid();
    const uint64_t mac = zv::getVendorOUI(pRow->blockSelector) + static_cast<uint64_t>(position);
    return zv::sprintf("%012llx", static_cast<unsigned long long>(mac));
}

GC_API TLIZV_MACFromSerial(const char* pSerial, char* pBuf, size_t* pBufSize)
{
    return zv::gentlFrame("TLIZV_MACFromSerial", [&] {
        if (pBufSize == nullptr)
            throw zv::ETLInvalidParameter("Invalid pBufSize parameter(NULL)");
        if (pSerial == nullptr)
            throw zv::ETLInvalidParameter("Invalid pSerial parameter(NULL)");
        zv::CopyStringToUserBuffer(MACFromSerialNumber(pSerial), pBuf, pBufSize);
    });
}
