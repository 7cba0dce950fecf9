#include "base/deviceNetworkHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "base/environmentHelpers.h"
#include "base/textHelpers.h"
#include "osAbstraction/networkInterfaces.h"

namespace zv {

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Product data of the maker. The values below are placeholders of this code base, not any real maker's data: both
// address blocks are locally administered (bit 1 of the first octet set), so they can never collide with an
// assigned vendor block, and the model markers and product codes name no real product. A product release replaces
// the contents of this section; the shape and the order of the rules stay.
// ---------------------------------------------------------------------------------------------------------------

constexpr uint64_t kPrimaryVendorPrefix = 0x02A5C0000000ull;
constexpr uint64_t kSecondaryVendorPrefix = 0x06A5C1000000ull;

struct VendorPrefixRow
{
    uint64_t prefix;
    uint32_t kind;
};

// Row 0 primary, row 1 secondary, row 2 none.
constexpr VendorPrefixRow kVendorPrefixes[] = {{kPrimaryVendorPrefix, 1}, {kSecondaryVendorPrefix, 2}, {0, 0}};
// Row of kVendorPrefixes for each vendor index; index 2 is the secondary block.
constexpr size_t kVendorIndexRows[] = {2, 0, 1};

struct FamilyGUIDRow
{
    uint32_t family;
    const char* guid;
};

constexpr FamilyGUIDRow kFamilyGUIDs[] = {{0x40000, "20FB9BF7-85BD-47C6-8E19-741B26715C50"},
                                          {0x50000, "99F35F34-D026-4E34-83D5-90677E0DD9A3"},
                                          {0x30004, "5E0D3C57-13C7-4A46-B20A-2CE150F06CAE"}};

// Stage 1: a maker MAC and this case-sensitive marker in the model name.
constexpr const char* kStage1Marker = "VR-Edge";
constexpr uint32_t kStage1Family = 0x10002;

struct LetterFamily
{
    char letter;
    uint32_t family;
};

struct PrefixFamily
{
    const char* prefix;
    uint32_t family;
};

// Stage 2.1: a letter followed by three digits.
constexpr LetterFamily kDigitCodeRows[] = {{'K', 0x10005}, {'M', 0x10006}};
// Stage 2.2: a two-letter prefix.
constexpr PrefixFamily kStage22Row = {"XG", 0x10007};
// Stage 2.3: two exact three-letter codes of one family.
constexpr const char* kStage23Codes[] = {"QLN", "QLS"};
constexpr uint32_t kStage23Family = 0x10009;
// Stage 2.4: an exact three-letter code and a two-letter prefix of one family.
constexpr const char* kStage24Code = "TRX";
constexpr const char* kStage24Prefix = "TZ";
constexpr uint32_t kStage24Family = 0x1000A;
// Then six two-letter prefixes, the sixth only with a digit as third character.
constexpr PrefixFamily kStage24Prefixes[] = {{"PA", 0x1000B}, {"PB", 0x1000C}, {"PC", 0x1000D},
                                             {"PD", 0x1000E}, {"PE", 0x20000}, {"PF", 0x30001}};
// And a seventh two-letter prefix.
constexpr PrefixFamily kStage24LastPrefix = {"PG", 0x30002};

// Stage 3: lower-case markers in the model name.
constexpr PrefixFamily kModelMarker1 = {"orbis", 0x30003};
constexpr PrefixFamily kModelMarker2 = {"lumen", 0x10003};
constexpr PrefixFamily kModelMarker3 = {"sable", 0x40000};
constexpr const char* kModelMarker4 = "halo";
constexpr const char* kModelMarker5 = "halcyon";
constexpr uint32_t kModelMarker45Family = 0x50000;
constexpr const char* kModelMarker6 = "vega";
constexpr const char* kModelMarker7 = "vesta";
constexpr uint32_t kModelMarker67Family = 0x1000B;
constexpr PrefixFamily kModelMarker8 = {"nimbus", 0x1000C};
constexpr PrefixFamily kModelMarker9 = {"cirrus", 0x1000D};

// Serial blocks: the low 24 bits of a maker MAC, per vendor kind. A range row matches start <= serial <
// start + length; a mask row matches (serial & mask) == value.
struct SerialBlockRow
{
    uint32_t vendorKind;
    bool isRange;
    uint32_t startOrValue;
    uint32_t lengthOrMask;
    uint32_t family;
};

constexpr SerialBlockRow kSerialBlocks[] = {
    {1, true, 0x000000, 0x010000, 0x10002},  {1, true, 0x010000, 0x008000, 0x10003},
    {1, false, 0x200000, 0xF00000, 0x30004}, {2, true, 0x000000, 0x100000, 0x50000},
    {2, false, 0x800000, 0x800000, 0x40000},
};

// ---------------------------------------------------------------------------------------------------------------

constexpr uint64_t kMacPrefixMask = 0xFFFFFF000000ull;
constexpr uint32_t kSerialMask = 0xFFFFFF;

std::string toLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Stage 2 of getDeviceFamilyFromModelAndMAC; 0 when the product code decides nothing.
uint32_t familyFromProductCode(const std::string& productText)
{
    std::vector<std::string> fields;
    if (splitString(productText, ";", fields) == 0)
        return 0;
    std::vector<std::string> parts;
    if (splitString(fields.back(), "=", parts) != 1 || parts.front().size() < 3)
        return 0;
    const std::string& code = parts.front();

    if (code.size() >= 4 && isDigit(code[1]) && isDigit(code[2]) && isDigit(code[3])) {
        for (const auto& row : kDigitCodeRows)
            if (code[0] == row.letter)
                return row.family;
    }
    const std::string prefix = code.substr(0, 3);
    if (prefix.starts_with(kStage22Row.prefix))
        return kStage22Row.family;
    for (const char* exact : kStage23Codes)
        if (prefix == exact)
            return kStage23Family;
    if (prefix == kStage24Code || prefix.starts_with(kStage24Prefix))
        return kStage24Family;
    constexpr size_t kPrefixRowCount = std::size(kStage24Prefixes);
    for (size_t i = 0; i < kPrefixRowCount; ++i) {
        const bool needsDigit = i + 1 == kPrefixRowCount;
        if (prefix.starts_with(kStage24Prefixes[i].prefix) && (!needsDigit || isDigit(prefix[2])))
            return kStage24Prefixes[i].family;
    }
    if (prefix.starts_with(kStage24LastPrefix.prefix))
        return kStage24LastPrefix.family;
    return 0;
}

uint32_t readBigEndianWord(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Entries of a zero-separated list up to its first empty entry.
std::vector<std::string> splitZeroSeparated(const std::string& list)
{
    std::vector<std::string> entries;
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = std::min(list.find('\0', start), list.size());
        if (end == start)
            break;
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// A free candidate in the network of address/netMask, or empty when none was found or the network has no room.
std::string findFreeCandidate(const std::string& address, const std::string& netMask, const IPAddressProbe& probe)
{
    uint32_t hostAddress = 0;
    uint32_t mask = 0;
    if (!probe || stringToIPv4(address) == 0 || (stringToIPv4(netMask) == 0 && netMask != "0.0.0.0"))
        return std::string();
    hostAddress = ipv4TextToHostOrder(address);
    mask = ipv4TextToHostOrder(netMask);
    // A contiguous mask has a host part of the form 2^n - 1; at least two host bits leave room for candidates
    // between network + 1 and broadcast - 2.
    const uint32_t hostPart = ~mask;
    if ((hostPart & (hostPart + 1)) != 0 || hostPart < 3)
        return std::string();
    const uint32_t base = hostAddress & mask;
    const uint32_t range = 0xFFFFFFFDu - mask;
    for (int i = 0; i < kFreeAddressProbeCount; ++i) {
        const uint32_t candidate = base + 1 + static_cast<uint32_t>(std::rand()) % range;
        const std::string text = ipv4ToString(candidate);
        if (probe(address, text))
            return text;
    }
    return std::string();
}

} // namespace

uint32_t getVendorIndexFromMAC(uint64_t mac)
{
    const uint64_t prefix = mac & kMacPrefixMask;
    if (prefix == 0)
        return 0;
    if (prefix == kPrimaryVendorPrefix)
        return 1;
    if (prefix == kSecondaryVendorPrefix)
        return 2;
    return 0;
}

bool isVendorMACAddress(uint64_t mac)
{
    return getVendorIndexFromMAC(mac) != 0;
}

uint64_t getVendorOUI(uint32_t vendorIndex)
{
    if (vendorIndex >= std::size(kVendorIndexRows))
        return 0;
    return kVendorPrefixes[kVendorIndexRows[vendorIndex]].prefix;
}

uint32_t getDeviceFamilyFromModelAndMAC(const std::string& modelName, const std::string& productText, uint64_t mac)
{
    if (isVendorMACAddress(mac) && contains(modelName, kStage1Marker))
        return kStage1Family;
    if (const uint32_t family = familyFromProductCode(productText); family != 0)
        return family;

    const std::string model = toLower(modelName);
    if (contains(model, kModelMarker1.prefix))
        return kModelMarker1.family;
    if (mac != 0) {
        if (const uint32_t family = getDeviceFamilyFromMACRange(mac); family != 0)
            return family;
    }
    if (contains(model, kModelMarker2.prefix))
        return kModelMarker2.family;
    if (contains(model, kModelMarker3.prefix))
        return kModelMarker3.family;
    if (contains(model, kModelMarker4) || contains(model, kModelMarker5))
        return kModelMarker45Family;
    if (contains(model, kModelMarker6) || contains(model, kModelMarker7))
        return kModelMarker67Family;
    if (contains(model, kModelMarker8.prefix))
        return kModelMarker8.family;
    if (contains(model, kModelMarker9.prefix))
        return kModelMarker9.family;
    return 0;
}

uint32_t getDeviceFamilyFromMACRange(uint64_t mac)
{
    const uint32_t vendorIndex = getVendorIndexFromMAC(mac);
    if (vendorIndex == 0)
        return 0;
    const uint32_t kind = kVendorPrefixes[kVendorIndexRows[vendorIndex]].kind;
    const uint32_t serial = static_cast<uint32_t>(mac) & kSerialMask;
    for (const auto& row : kSerialBlocks) {
        if (row.vendorKind != kind)
            continue;
        const bool matches = row.isRange ? serial >= row.startOrValue && serial - row.startOrValue < row.lengthOrMask
                                         : (serial & row.lengthOrMask) == row.startOrValue;
        if (matches)
            return row.family;
    }
    return 0;
}

uint32_t getDeviceFamilyFromGUID(const std::string& text)
{
    const std::string lower = toLower(text);
    for (const auto& row : kFamilyGUIDs)
        if (contains(lower, toLower(row.guid).c_str()))
            return row.family;
    return 0;
}

std::string getGUIDForFamily(uint32_t family)
{
    for (const auto& row : kFamilyGUIDs)
        if (row.family == family)
            return row.guid;
    return std::string();
}

bool isMulticastAddress(uint32_t hostOrderAddress)
{
    return (hostOrderAddress >> 28) == 0xE;
}

std::string proposeFreeIPAddress(const std::string& addresses, const std::string& netMasks)
{
    return proposeFreeIPAddress(addresses, netMasks, isIPAddressFree);
}

std::string proposeFreeIPAddress(const std::string& addresses, const std::string& netMasks, const IPAddressProbe& probe)
{
    if (std::count(addresses.begin(), addresses.end(), '\0') < 2) {
        // Single texts: everything up to a first zero byte.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        const std::string candidate = findFreeCandidate(addresses.c_str(), netMasks.c_str(), probe);
        return candidate.empty() ? kFallbackIPAddress : candidate;
    }
    const std::vector<std::string> addressEntries = splitZeroSeparated(addresses);
    const std::vector<std::string> maskEntries = splitZeroSeparated(netMasks);
    std::string result;
    for (size_t i = 0; i < addressEntries.size() && i < maskEntries.size(); ++i) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        const std::string candidate = findFreeCandidate(addressEntries[i], maskEntries[i], probe);
        if (candidate.empty())
            return kFallbackIPAddress;
        result += candidate;
        result += '\0';
    }
    result += '\0';
    return result;
}

size_t getInstallationSearchPaths(std::vector<std::string>& directories)
{
    directories.clear();
    for (const char* variable : {"VEXLOR_RIRUVUR_SOURCE_DIR", "VEXLOR_RIRUVUR_DIR"}) {
        std::string value;
        if (GetEnvironmentVariable(variable, &value) == 0 || value.empty())
            continue;
        if (value.back() != '/' && value.back() != '\\')
            value += '/';
        directories.push_back(value);
    }
    return directories.size();
}

uint32_t calculateToeplitzHash(const uint32_t* input, size_t wordCount, const uint8_t* key)
{
    uint32_t result = 0;
    for (size_t i = 0; i < wordCount; ++i) {
        const uint32_t keyWord = readBigEndianWord(key + 4 * i);
        const uint32_t nextKeyWord = readBigEndianWord(key + 4 * (i + 1));
        for (unsigned b = 0; b < 32; ++b) {
            if ((input[i] & (0x80000000u >> b)) == 0)
                continue;
            result ^= b == 0 ? keyWord : (keyWord << b) | (nextKeyWord >> (32 - b));
        }
    }
    return result;
}

uint32_t calculateRSSHash(const std::string& sourceAddress, uint16_t sourcePort, const std::string& destinationAddress,
                          uint16_t destinationPort, const uint8_t* key)
{
    const uint32_t input[3] = {ipv4TextToHostOrder(sourceAddress), ipv4TextToHostOrder(destinationAddress),
                               (static_cast<uint32_t>(sourcePort) << 16) | destinationPort};
    return calculateToeplitzHash(input, 3, key);
}

bool sendBuffers(Socket& socket, const std::vector<SocketBuffer>& buffers, uint32_t* result)
{
    for (const auto& buffer : buffers) {
        int sendResult = 0;
        if (!socket.send(buffer.pData, buffer.length, &sendResult)) {
            *result = static_cast<uint32_t>(sendResult);
            return false;
        }
    }
    *result = static_cast<uint32_t>(buffers.size());
    return true;
}

uint32_t ipv4TextToHostOrder(const std::string& text)
{
    return networkToHostLong(stringToIPv4(text));
}

std::pair<bool, NetworkInterfaceInfo> findNetworkInterfaceByAddress(uint32_t hostOrderAddress)
{
    std::vector<NetworkInterfaceInfo> interfaces;
    getNetworkInterfaces(interfaces);
    for (const auto& record : interfaces)
        for (const auto& address : record.addresses)
            if (ipv4TextToHostOrder(address) == hostOrderAddress)
                return {true, record};
    return {false, NetworkInterfaceInfo(0, "", "", "", 0, 0, 0, 0, 0, "", "")};
}

bool hasSameAddressConfiguration(const NetworkInterfaceInfo& a, const NetworkInterfaceInfo& b)
{
    const auto first = [](const std::vector<std::string>& texts) {
        return texts.empty() ? std::string() : texts.front();
    };
    return (a.flag != 0) == (b.flag != 0) && first(a.addresses) == first(b.addresses) &&
           first(a.gateways) == first(b.gateways) &&
           ((static_cast<uint64_t>(a.macHigh) << 32) | a.macLow) ==
               ((static_cast<uint64_t>(b.macHigh) << 32) | b.macLow);
}

} // namespace zv
