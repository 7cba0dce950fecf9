/*
 * Tests free functions that deal with network devices: recognising vendor and device family,
 * proposing an unused IP address, listing installation directories, hashing connection addresses,
 * sending buffers and looking up adapters. Tables of cases drive the classification, hashing and
 * comparison functions. The address proposals run against an injected probe, so they need no
 * network traffic. The sending and adapter tests, in contrast, use real UDP sockets and the host's
 * loopback adapter, and the directory tests change environment variables of the process and put
 * them back.
 */
#include "base/deviceNetworkHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Taken from the function under test, so the cases below build their addresses without spelling
// out a block; VendorOUI checks the properties they rely on.
const uint64_t kPrimary = zv::getVendorOUI(1);
const uint64_t kSecondary = zv::getVendorOUI(2);
// Lies outside both vendor blocks.
constexpr uint64_t kForeignMac = 0x001122334455ull;

TEST(VendorOUI, SelectsEachAddressBlock)
{
    EXPECT_NE(kPrimary, 0u);
    EXPECT_NE(kSecondary, 0u);
    // Selector 2 is the second block, not a copy of the first.
    EXPECT_NE(kPrimary, kSecondary);
    // A block is the upper three bytes of a 48-bit MAC address. The lower 24 bits must be clear,
    // because the tests OR a device part into them.
    EXPECT_EQ(kPrimary & 0xFFFFFF, 0u);
    EXPECT_EQ(kSecondary & 0xFFFFFF, 0u);
    // Only selectors 1 and 2 name a block; values on either side give 0.
    EXPECT_EQ(zv::getVendorOUI(0), 0u);
    EXPECT_EQ(zv::getVendorOUI(3), 0u);
    EXPECT_EQ(zv::getVendorOUI(0xFFFFFFFF), 0u);
}

TEST(VendorOUI, IndexFromMACMatchesBlocks)
{
    // The index is the inverse of the selector: 1 or 2 for an address within a block, 0 for no
    // match.
    EXPECT_EQ(zv::getVendorIndexFromMAC(0), 0u);
    EXPECT_EQ(zv::getVendorIndexFromMAC(kPrimary | 0x123456), 1u);
    EXPECT_EQ(zv::getVendorIndexFromMAC(kSecondary | 0xFFFFFF), 2u);
    EXPECT_EQ(zv::getVendorIndexFromMAC(kForeignMac), 0u);
    EXPECT_EQ(zv::getVendorOUI(zv::getVendorIndexFromMAC(kSecondary | 1)), kSecondary);
    EXPECT_TRUE(zv::isVendorMACAddress(kPrimary | 7));
    EXPECT_TRUE(zv::isVendorMACAddress(kSecondary));
    EXPECT_FALSE(zv::isVendorMACAddress(kForeignMac));
    // The upper three bytes are zero here, the same value getVendorOUI returns for an unknown
    // selector; that 0 must not pass as a matching block.
    EXPECT_FALSE(zv::isVendorMACAddress(0x123456));
}

struct FamilyCase
{
    const char* name;
    std::string model;
    // Either a bare product code or a text with semicolons, where the code is the last field, as
    // in "vendor;serial;K123".
    std::string product;
    // Rows with 0 leave the MAC stages without a match, so the texts alone decide.
    uint64_t mac;
    uint32_t expected;
};

class GetDeviceFamilyFromModelAndMAC : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(GetDeviceFamilyFromModelAndMAC, ClassifiesByFirstMatchingStage)
{
    const FamilyCase& c = GetParam();
    EXPECT_EQ(zv::getDeviceFamilyFromModelAndMAC(c.model, c.product, c.mac), c.expected);
}

// The rows pin down the order of stages. "VR-Edge" with a vendor MAC beats product code PA1, but
// with a foreign MAC the code decides (0x1000B). Next comes the first model marker, which wins
// over the MAC range (0x30003, not 0x10002); then the range, which wins over the "Lumen" marker;
// then the remaining markers. "VR-Edge" is case sensitive, while "Orbis" and "ORBIS" both match. A
// code that is too short, such as "PA", or a field with an equals sign is passed over and the
// model decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetDeviceFamilyFromModelAndMAC,
    ::testing::Values(
        FamilyCase{"MarkerWithMakerMac", "VR-Edge 200", "PA1", kPrimary | 0x900000, 0x10002},
        FamilyCase{"MarkerIsCaseSensitive", "vr-edge 200", "", kPrimary | 0x900000, 0},
        FamilyCase{"MarkerWithForeignMacFallsThrough", "VR-Edge 200", "PA1", kForeignMac, 0x1000B},
        FamilyCase{"LetterAndThreeDigits", "", "vendor;serial;K123", 0, 0x10005},
        FamilyCase{"SecondLetterRow", "", "M900x", 0, 0x10006},
        FamilyCase{"LetterRowNeedsFourCharacters", "", "K12", 0, 0},
        FamilyCase{"TwoLetterPrefix", "", "XG5", 0, 0x10007}, FamilyCase{"ExactThreeLetterCode", "", "QLN", 0, 0x10009},
        FamilyCase{"ThreeLetterCodeAsPrefix", "", "QLSX", 0, 0x10009}, FamilyCase{"SharedCode", "", "TRX1", 0, 0x1000A},
        FamilyCase{"SharedPrefix", "", "TZ9", 0, 0x1000A}, FamilyCase{"SixPrefixesFirst", "", "PA1", 0, 0x1000B},
        FamilyCase{"SixPrefixesFifth", "", "PEZ", 0, 0x20000},
        FamilyCase{"SixthPrefixWithDigit", "", "PF7", 0, 0x30001},
        FamilyCase{"SixthPrefixWithoutDigit", "", "PFX", 0, 0}, FamilyCase{"SeventhPrefix", "", "PG1", 0, 0x30002},
        FamilyCase{"ShortCodeGoesToModel", "Nimbus", "PA", 0, 0x1000C},
        FamilyCase{"EqualsSignSkipsProductCode", "Orbis 5", "vendor;code=PA1", 0, 0x30003},
        FamilyCase{"FirstModelMarkerBeforeMacRange", "ORBIS", "", kPrimary | 0x000010, 0x30003},
        FamilyCase{"MacRangeBeforeSecondMarker", "Lumen", "", kPrimary | 0x000010, 0x10002},
        FamilyCase{"SecondMarkerWhenMacOutsideBlocks", "Lumen", "", kPrimary | 0x500000, 0x10003},
        FamilyCase{"ThirdMarker", "Sable X", "", 0, 0x40000},
        FamilyCase{"FourthMarkerWinsOverSixth", "Halo Vega", "", 0, 0x50000},
        FamilyCase{"FifthMarker", "Halcyon", "", 0, 0x50000}, FamilyCase{"SeventhMarker", "Vesta", "", 0, 0x1000B},
        FamilyCase{"NinthMarker", "cirrus-2", "", 0, 0x1000D},
        FamilyCase{"NothingKnown", "Generic camera", "x;y", kForeignMac, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RangeCase
{
    const char* name;
    uint64_t mac;
    uint32_t expected;
};

class GetDeviceFamilyFromMACRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(GetDeviceFamilyFromMACRange, MatchesSerialBlocksOfVendorKind)
{
    EXPECT_EQ(zv::getDeviceFamilyFromMACRange(GetParam().mac), GetParam().expected);
}

// Ranges include both ends: in the first block 0x000000 to 0x00FFFF give 0x10002, 0x010000 to
// 0x017FFF give 0x10003, and 0x018000 gives nothing. The blocks have separate rows, so 0x2ABCDE
// matches in the first and not in the second. The foreign address has its device part cleared to
// 0, a value that would match in the first block, which shows that the upper bytes count too.
INSTANTIATE_TEST_SUITE_P(Cases, GetDeviceFamilyFromMACRange,
                         ::testing::Values(RangeCase{"RangeStart", kPrimary | 0x000000, 0x10002},
                                           RangeCase{"RangeEnd", kPrimary | 0x00FFFF, 0x10002},
                                           RangeCase{"NextRange", kPrimary | 0x010000, 0x10003},
                                           RangeCase{"NextRangeEnd", kPrimary | 0x017FFF, 0x10003},
                                           RangeCase{"BehindRanges", kPrimary | 0x018000, 0},
                                           RangeCase{"MaskedValue", kPrimary | 0x2ABCDE, 0x30004},
                                           RangeCase{"SecondaryRange", kSecondary | 0x0FFFFF, 0x50000},
                                           RangeCase{"SecondaryMask", kSecondary | 0x800001, 0x40000},
                                           RangeCase{"SecondaryRowsOnly", kSecondary | 0x2ABCDE, 0},
                                           RangeCase{"ForeignMac", kForeignMac & ~0xFFFFFFull, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceFamilyGUID, FoundInAnyCaseInsideLongerText)
{
    // Letter case, braces and surrounding text do not matter; the identifier is found anywhere in
    // the text.
    EXPECT_EQ(zv::getDeviceFamilyFromGUID("{20fb9bf7-85bd-47c6-8e19-741b26715c50}"), 0x40000u);
    EXPECT_EQ(zv::getDeviceFamilyFromGUID("Adapter {99F35F34-D026-4E34-83D5-90677E0DD9A3} #2"), 0x50000u);
    EXPECT_EQ(zv::getDeviceFamilyFromGUID("5e0d3c57-13C7-4a46-B20A-2ce150f06cae"), 0x30004u);
    EXPECT_EQ(zv::getDeviceFamilyFromGUID("00000000-0000-0000-0000-000000000000"), 0u);
    EXPECT_EQ(zv::getDeviceFamilyFromGUID(""), 0u);
}

TEST(DeviceFamilyGUID, TextForFamily)
{
    // The text comes back in upper case without braces. A family without an identifier, such as
    // 0x10003, gives an empty text.
    EXPECT_EQ(zv::getGUIDForFamily(0x30004), "5E0D3C57-13C7-4A46-B20A-2CE150F06CAE");
    EXPECT_EQ(zv::getGUIDForFamily(0x40000), "20FB9BF7-85BD-47C6-8E19-741B26715C50");
    EXPECT_EQ(zv::getGUIDForFamily(0x10003), "");
    EXPECT_EQ(zv::getDeviceFamilyFromGUID(zv::getGUIDForFamily(0x50000)), 0x50000u);
}

TEST(IsMulticastAddress, CoversClassDOnly)
{
    EXPECT_TRUE(zv::isMulticastAddress(zv::ipv4TextToHostOrder("224.0.0.1")));
    EXPECT_TRUE(zv::isMulticastAddress(zv::ipv4TextToHostOrder("239.255.255.255")));
    EXPECT_FALSE(zv::isMulticastAddress(zv::ipv4TextToHostOrder("223.255.255.255")));
    EXPECT_FALSE(zv::isMulticastAddress(zv::ipv4TextToHostOrder("240.0.0.0")));
}

// A probe that answers "in use" until its free call, and records every candidate.
struct RecordingProbe
{
    // Counts from 1; while it is empty, no candidate is ever reported as free.
    std::optional<size_t> freeAtCall;
    std::vector<std::string> candidates;

    zv::IPAddressProbe function()
    {
        // The returned function holds a pointer to this object, so the RecordingProbe has to
        // outlive it and stay in place.
        return [this](const std::string&, const std::string& candidate) {
            candidates.push_back(candidate);
            // The candidate has already been added, so size() is the number of the current call:
            // with freeAtCall 3, calls 1 and 2 answer false and call 3 answers true.
            return freeAtCall && candidates.size() == *freeAtCall;
        };
    }
};

bool isInside(const std::string& candidate, const char* low, const char* high)
{
    // Addresses in host order compare like plain numbers, so one range test works across octets.
    // Both bounds are included.
    const uint32_t value = zv::ipv4TextToHostOrder(candidate);
    return value >= zv::ipv4TextToHostOrder(low) && value <= zv::ipv4TextToHostOrder(high);
}

TEST(ProposeFreeIPAddress, GivesFallbackAfterExactlyHundredBusyProbes)
{
    RecordingProbe probe;
    // The probe is never free here, so after 100 attempts the function gives up and returns its
    // fixed fallback address.
    EXPECT_EQ(zv::proposeFreeIPAddress("169.254.10.20", "255.255.0.0", probe.function()), "169.254.42.42");
    ASSERT_EQ(probe.candidates.size(), 100u);
    for (const auto& candidate : probe.candidates)
        EXPECT_TRUE(isInside(candidate, "169.254.0.1", "169.254.255.253")) << candidate;
}

TEST(ProposeFreeIPAddress, ReturnsFirstFreeCandidate)
{
    RecordingProbe probe;
    probe.freeAtCall = 3;
    const std::string proposal = zv::proposeFreeIPAddress("192.168.7.20", "255.255.255.0", probe.function());
    ASSERT_EQ(probe.candidates.size(), 3u);
    // The proposal has to be the candidate that was accepted, not one drawn afterwards.
    EXPECT_EQ(proposal, probe.candidates.back());
    EXPECT_TRUE(isInside(proposal, "192.168.7.1", "192.168.7.253")) << proposal;
}

TEST(ProposeFreeIPAddress, SmallestNetworkOffersOnlyFirstHost)
{
    RecordingProbe probe;
    probe.freeAtCall = 1;
    EXPECT_EQ(zv::proposeFreeIPAddress("10.0.0.2", "255.255.255.252", probe.function()), "10.0.0.1");
}

struct NoRoomCase
{
    const char* name;
    const char* address;
    const char* netMask;
};

class ProposeFreeIPAddressNoRoom : public ::testing::TestWithParam<NoRoomCase>
{
};

// These masks used to divide by zero or draw candidates outside the adapter's network.
TEST_P(ProposeFreeIPAddressNoRoom, GivesFallbackWithoutProbing)
{
    RecordingProbe probe;
    // This probe would accept the very first candidate. Getting the fallback with no candidate
    // recorded therefore proves that the input was rejected before any probing.
    probe.freeAtCall = 1;
    EXPECT_EQ(zv::proposeFreeIPAddress(GetParam().address, GetParam().netMask, probe.function()), "169.254.42.42");
    EXPECT_TRUE(probe.candidates.empty());
}

// A network of two addresses or one leaves no host to offer. The other rows have masks whose set
// bits are not contiguous, texts with three octets, or no address at all.
INSTANTIATE_TEST_SUITE_P(Cases, ProposeFreeIPAddressNoRoom,
                         ::testing::Values(NoRoomCase{"Slash31", "10.0.0.2", "255.255.255.254"},
                                           NoRoomCase{"Slash32", "10.0.0.2", "255.255.255.255"},
                                           NoRoomCase{"MaskOfThree", "10.0.0.2", "255.255.255.253"},
                                           NoRoomCase{"NonContiguousMask", "10.1.2.3", "255.0.255.0"},
                                           NoRoomCase{"MalformedMask", "10.1.2.3", "255.255.0"},
                                           NoRoomCase{"MalformedAddress", "10.1.2", "255.255.0.0"},
                                           NoRoomCase{"EmptyAddress", "", "255.255.0.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProposeFreeIPAddress, ProposesOnePerListedAddress)
{
    using namespace std::string_literals;
    RecordingProbe probe;
    // Records the local address together with the candidate, so the checks below can tell which
    // adapter address a probe belonged to.
    zv::IPAddressProbe alwaysFree = [&probe](const std::string& local, const std::string& candidate) {
        probe.candidates.push_back(local + ">" + candidate);
        return true;
    };
    // Lists are texts that each end in a null character, with one more null closing the list. The
    // s suffix keeps the embedded nulls, which a plain const char* conversion would cut at. The
    // pieces stay separate literals because "\0192" in a single one would be read as the octal
    // escape \01 followed by "92".
    const std::string proposal = zv::proposeFreeIPAddress("169.254.1.1\0"s
                                                          "192.168.3.4\0"s
                                                          "10.0.0.1\0\0"s,
                                                          "255.255.0.0\0"s
                                                          "255.255.255.0\0\0"s,
                                                          alwaysFree);
    // The third address has no net mask and is skipped.
    ASSERT_EQ(probe.candidates.size(), 2u);
    // Two proposals with a terminator each, plus the closing null, make three.
    ASSERT_EQ(std::count(proposal.begin(), proposal.end(), '\0'), 3);
    ASSERT_EQ(proposal.back(), '\0');
    const std::string first = proposal.c_str();
    // Steps over the first text and its terminator to reach the second.
    const std::string second = proposal.c_str() + first.size() + 1;
    EXPECT_TRUE(isInside(first, "169.254.0.1", "169.254.255.253")) << first;
    EXPECT_TRUE(isInside(second, "192.168.3.1", "192.168.3.253")) << second;
    // rfind with position 0 matches at the start only, so this is a prefix test.
    EXPECT_EQ(probe.candidates[0].rfind("169.254.1.1>", 0), 0u);
    EXPECT_EQ(probe.candidates[1].rfind("192.168.3.4>", 0), 0u);
}

TEST(ProposeFreeIPAddress, BusyListEntryDropsEarlierProposals)
{
    using namespace std::string_literals;
    size_t calls = 0;
    zv::IPAddressProbe firstNetworkFree = [&calls](const std::string& local, const std::string&) {
        ++calls;
        // Accepts candidates for the first network alone, so the second one runs through all its
        // attempts.
        return local == "169.254.1.1";
    };
    // One network without a free address turns the whole result into the single fallback, a plain
    // text and no longer a list; the proposal already found for the first is dropped.
    EXPECT_EQ(zv::proposeFreeIPAddress("169.254.1.1\0"s
                                       "192.168.3.4\0\0"s,
                                       "255.255.0.0\0"s
                                       "255.255.255.0\0\0"s,
                                       firstNetworkFree),
              "169.254.42.42");
    // One successful probe for the first network plus 100 busy ones for the second.
    EXPECT_EQ(calls, 101u);
}

// Sets or clears one environment variable for the lifetime of the object.
class ScopedEnvironment
{
public:
    // A null value removes the variable, while an empty text sets it to empty; the search path
    // cases need both.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // Copied before the change below, since setenv and unsetenv may invalidate the pointer
        // getenv returned.
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restores the old value, or removes the variable if it did not exist before.
        if (m_previous)
            ::setenv(m_name.c_str(), m_previous->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    // A copy would restore the variable a second time, possibly while the original is still in
    // use.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    // Empty means the variable was not set, which differs from being set to an empty text.
    std::optional<std::string> m_previous;
};

struct SearchPathCase
{
    const char* name;
    const char* sourceDir; // null: unset
    const char* installDir;
    std::vector<std::string> expected;
};

class GetInstallationSearchPaths : public ::testing::TestWithParam<SearchPathCase>
{
};

TEST_P(GetInstallationSearchPaths, ListsSetDirectoriesWithSeparator)
{
    // Both variables are controlled in every case, so values from the surrounding environment
    // cannot leak in; the destructors put them back when the test ends.
    const ScopedEnvironment source("VEXLOR_RIRUVUR_SOURCE_DIR", GetParam().sourceDir);
    const ScopedEnvironment install("VEXLOR_RIRUVUR_DIR", GetParam().installDir);
    // The old entry must be gone afterwards: the function replaces the list and does not append to
    // it.
    std::vector<std::string> directories{"stale"};
    EXPECT_EQ(zv::getInstallationSearchPaths(directories), GetParam().expected.size());
    EXPECT_EQ(directories, GetParam().expected);
}

// A separator is added unless the value already ends in one, and a backslash counts: "/opt/vr"
// becomes "/opt/vr/", while "/src/vr\" stays as it is. The source directory comes before the
// install directory, and an empty value is treated like an unset one.
INSTANTIATE_TEST_SUITE_P(Cases, GetInstallationSearchPaths,
                         ::testing::Values(SearchPathCase{"NoneSet", nullptr, nullptr, {}},
                                           SearchPathCase{"OnlyInstallDir", nullptr, "/opt/vr", {"/opt/vr/"}},
                                           SearchPathCase{"EmptyValueSkipped", "", "/opt/vr/", {"/opt/vr/"}},
                                           SearchPathCase{
                                               "BothInOrder", "/src/vr\\", "/opt/vr", {"/src/vr\\", "/opt/vr/"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample key of the published receive-side-scaling verification suite.
constexpr uint8_t kRssKey[40] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
                                 0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
                                 0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa};

struct RssCase
{
    const char* name;
    const char* source;
    uint16_t sourcePort;
    const char* destination;
    uint16_t destinationPort;
    uint32_t withPorts;
    // The expected hash for the same row when the ports are left out.
    uint32_t addressesOnly;
};

class CalculateRSSHash : public ::testing::TestWithParam<RssCase>
{
};

TEST_P(CalculateRSSHash, MatchesVerificationSuite)
{
    const RssCase& c = GetParam();
    EXPECT_EQ(zv::calculateRSSHash(c.source, c.sourcePort, c.destination, c.destinationPort, kRssKey), c.withPorts);
    // The general function takes 32-bit words in host order, source before destination, and their
    // count. Swapping the two would change the hash.
    const uint32_t addresses[2] = {zv::ipv4TextToHostOrder(c.source), zv::ipv4TextToHostOrder(c.destination)};
    EXPECT_EQ(zv::calculateToeplitzHash(addresses, 2, kRssKey), c.addressesOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateRSSHash,
    ::testing::Values(RssCase{"Row1", "66.9.149.187", 2794, "161.142.100.80", 1766, 0x51ccc178, 0x323e8fc2},
                      RssCase{"Row2", "199.92.111.2", 14230, "65.69.140.83", 4739, 0xc626b0ea, 0xd718262a},
                      RssCase{"Row3", "24.19.198.95", 12898, "12.22.207.184", 38024, 0x5c2b394a, 0xd2d0a5de},
                      RssCase{"Row4", "38.27.205.30", 48228, "209.142.163.6", 2217, 0xafc7327f, 0x82989176},
                      RssCase{"Row5", "153.39.163.191", 44251, "202.188.127.2", 1303, 0x10e828a2, 0x5d1809c5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalculateToeplitzHash, NoInputGivesZero)
{
    // The hash is an XOR over the set input bits, so no input leaves the starting value 0. With a
    // count of 0 the null pointer is acceptable.
    EXPECT_EQ(zv::calculateToeplitzHash(nullptr, 0, kRssKey), 0u);
}

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kArrivalTimeoutMs = 10000;

TEST(SendBuffers, SendsEveryBufferInOrder)
{
    zv::Socket receiver(zv::Socket::kTypeUDP);
    // Port 0 lets the system choose a free port. The bind must come first, because the sender
    // connects to the port it produced.
    ASSERT_EQ(receiver.bind(0, "127.0.0.1"), 0);
    zv::Socket sender(zv::Socket::kTypeUDP);
    ASSERT_EQ(sender.connect(receiver.getLocalPort(), kLoopback), 0);

    const std::vector<zv::SocketBuffer> buffers = {{"one", 3}, {"two!", 4}, {"three", 5}};
    uint32_t result = 0;
    ASSERT_TRUE(zv::sendBuffers(sender, buffers, &result));
    // On success the result holds the number of buffers sent, not the number of bytes, which would
    // be 12 here.
    EXPECT_EQ(result, 3u);
    for (const char* expected : {"one", "two!", "three"}) {
        char buffer[16] = {};
        int count = 0;
        // UDP keeps message boundaries, so one receive returns exactly one buffer.
        ASSERT_TRUE(receiver.receive(buffer, sizeof(buffer), kArrivalTimeoutMs, &count, true));
        // The datagrams carry no terminating null, so the text is built from the received length.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), expected);
    }
}

TEST(SendBuffers, EmptyListSucceedsWithZero)
{
    zv::Socket sender(zv::Socket::kTypeUDP);
    // Starts at a value other than 0 to show that an empty list really writes the result. The
    // socket is not connected, as nothing is sent.
    uint32_t result = 99;
    EXPECT_TRUE(zv::sendBuffers(sender, {}, &result));
    EXPECT_EQ(result, 0u);
}

TEST(SendBuffers, StopsAtFirstFailureWithItsError)
{
    zv::Socket receiver(zv::Socket::kTypeUDP);
    ASSERT_EQ(receiver.bind(0, "127.0.0.1"), 0);
    zv::Socket sender(zv::Socket::kTypeUDP);
    ASSERT_EQ(sender.connect(receiver.getLocalPort(), kLoopback), 0);

    // Larger than any UDP datagram.
    const std::vector<char> oversize(70000, 'x');
    // The failing buffer sits in the middle, so the test sees both that the one before it was
    // delivered and that the one after it was not attempted.
    const std::vector<zv::SocketBuffer> buffers = {
        {"first", 5}, {oversize.data(), static_cast<int32_t>(oversize.size())}, {"never", 5}};
    uint32_t result = 0;
    EXPECT_FALSE(zv::sendBuffers(sender, buffers, &result));
    // On failure the result carries the socket error and no longer a count.
    EXPECT_EQ(result, static_cast<uint32_t>(EMSGSIZE));

    char buffer[16] = {};
    int count = 0;
    ASSERT_TRUE(receiver.receive(buffer, sizeof(buffer), kArrivalTimeoutMs, &count, true));
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "first");
    // With a timeout of 0 this only looks for a datagram that is already waiting; "never" must not
    // be there.
    EXPECT_FALSE(receiver.receive(buffer, sizeof(buffer), 0, &count, true));
}

TEST(FindNetworkInterfaceByAddress, FindsLoopbackAdapter)
{
    // Depends on the host having a loopback adapter that carries 127.0.0.1.
    const auto [found, record] = zv::findNetworkInterfaceByAddress(kLoopback);
    ASSERT_TRUE(found);
    EXPECT_NE(std::find(record.addresses.begin(), record.addresses.end(), "127.0.0.1"), record.addresses.end());
}

TEST(FindNetworkInterfaceByAddress, UnknownAddressGivesDefaultRecord)
{
    // No adapter can carry the address below the limited broadcast address.
    const auto [found, record] = zv::findNetworkInterfaceByAddress(zv::ipv4TextToHostOrder("255.255.255.254"));
    EXPECT_FALSE(found);
    // The lists of a default record hold one empty text each and are not empty, so a first element
    // exists even when no adapter was found.
    EXPECT_EQ(record.addresses, std::vector<std::string>{""});
    EXPECT_EQ(record.gateways, std::vector<std::string>{""});
    EXPECT_EQ(record.netMasks, std::vector<std::string>{""});
    EXPECT_EQ(record.flag, 0);
    // The OR is 0 only if every one of the fields is 0.
    EXPECT_EQ(record.macHigh | record.macLow | record.mtu | record.linkSpeed | record.interfaceIndex, 0u);
    EXPECT_TRUE(record.interfaceName.empty());
}

struct SameConfigurationCase
{
    const char* name;
    zv::NetworkInterfaceInfo b;
    bool expected;
};

using Texts = std::vector<std::string>;

// Has two addresses but one gateway, so the cases can show that entries after the first address do
// not count.
const zv::NetworkInterfaceInfo kReference(1, Texts{"10.0.0.2", "10.1.0.2"}, Texts{"10.0.0.1"},
                                          Texts{"255.255.0.0", "255.255.0.0"}, 0x0211, 0x22334455, 1500, 1000, 2,
                                          "eth0", "");

class HasSameAddressConfiguration : public ::testing::TestWithParam<SameConfigurationCase>
{
};

TEST_P(HasSameAddressConfiguration, ComparesFlagFirstAddressGatewayAndMac)
{
    EXPECT_EQ(zv::hasSameAddressConfiguration(kReference, GetParam().b), GetParam().expected);
}

// The first row differs in the second address, the masks, the link data and the names, and still
// counts as the same. Its flag is 7 against 1, so the flag is compared as zero or non-zero. The
// other rows each change one deciding value: flag, first address, first gateway, or the high or
// low part of the MAC address.
INSTANTIATE_TEST_SUITE_P(
    Cases, HasSameAddressConfiguration,
    ::testing::Values(
        SameConfigurationCase{"OtherFieldsIgnored",
                              zv::NetworkInterfaceInfo(7, Texts{"10.0.0.2"}, Texts{"10.0.0.1", "x"}, Texts{"255.0.0.0"},
                                                       0x0211, 0x22334455, 9000, 10, 5, "eth1", "name"),
                              true},
        SameConfigurationCase{
            "FlagCleared", zv::NetworkInterfaceInfo(0, "10.0.0.2", "10.0.0.1", "", 0x0211, 0x22334455, 0, 0, 0, "", ""),
            false},
        SameConfigurationCase{
            "OtherAddress",
            zv::NetworkInterfaceInfo(1, "10.0.0.3", "10.0.0.1", "", 0x0211, 0x22334455, 0, 0, 0, "", ""), false},
        SameConfigurationCase{
            "OtherGateway",
            zv::NetworkInterfaceInfo(1, "10.0.0.2", "10.0.0.9", "", 0x0211, 0x22334455, 0, 0, 0, "", ""), false},
        SameConfigurationCase{
            "OtherMacHigh",
            zv::NetworkInterfaceInfo(1, "10.0.0.2", "10.0.0.1", "", 0x0212, 0x22334455, 0, 0, 0, "", ""), false},
        SameConfigurationCase{
            "OtherMacLow", zv::NetworkInterfaceInfo(1, "10.0.0.2", "10.0.0.1", "", 0x0211, 0x22334456, 0, 0, 0, "", ""),
            false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
