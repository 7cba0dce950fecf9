/*
 * Checks the GigE Vision helpers: texts for commands, statuses and payload types, the arithmetic
 * of the bootstrap register map, manifest entry headers and pixel format codes. Most tests are
 * tables whose rows hold an input and the exact result, picked at the edges of a range and just
 * outside it. The address tests work in both directions, from an index to an address and from an
 * address back to channel or group. Output parameters are preset to a marker value, so the tables
 * also fix when a function must leave them alone. The range tests share one row type and treat the
 * last address as inclusive.
 */
#include "gentlcommon/gigEVisionProtocol.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstring>
#include <string>
#include <thread>

namespace {

namespace gev = zv::GigEVision;

// One row of the text table. Values are unsigned here, as commands and statuses are written in
// hexadecimal.
struct GevTextCase
{
    const char* name;
    // PayloadTypeToString takes an int32_t and doesn't fit this pointer type, so its rows go
    // through payloadTypeText.
    const char* (*function)(uint32_t);
    uint32_t value;
    const char* text;
};

class GigEVisionText : public ::testing::TestWithParam<GevTextCase>
{
};

TEST_P(GigEVisionText, NamesTheValue)
{
    // The fallback texts are compared exactly, including their number format: commands and
    // statuses use at least four lower-case hex digits (0xC00B gives "0xc00b", 1 gives "0x0001"),
    // while payload types use decimal (0x4004 gives 16388).
    EXPECT_STREQ(GetParam().function(GetParam().value), GetParam().text);
}

// Adapts PayloadTypeToString to the uint32_t signature of the table. The values used are far below
// 2^31, so the cast doesn't change them. An extended chunk type is the plain type plus 0x4000:
// 0x4001 is type 1, "Image", with the suffix "(Extended chunk)".
const char* payloadTypeText(uint32_t value)
{
    return gev::PayloadTypeToString(static_cast<int32_t>(value));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GigEVisionText,
    ::testing::Values(
        GevTextCase{"Discovery", gev::GVCPCommandToString, 0x0002, "cvDiscovery"},
        GevTextCase{"ForceIPAck", gev::GVCPCommandToString, 0x0005, "cvForceIPAck"},
        GevTextCase{"BelowDiscovery", gev::GVCPCommandToString, 0x0001, "UNKNOWN COMMAND(0x0001)"},
        GevTextCase{"AfterForceIPAck", gev::GVCPCommandToString, 0x0006, "UNKNOWN COMMAND(0x0006)"},
        GevTextCase{"PacketResendAck", gev::GVCPCommandToString, 0x0041, "cvPacketResendAck"},
        GevTextCase{"WriteMemAck", gev::GVCPCommandToString, 0x0087, "cvWriteMemAck"},
        GevTextCase{"GapBeforePendingAck", gev::GVCPCommandToString, 0x0088, "UNKNOWN COMMAND(0x0088)"},
        GevTextCase{"PendingAck", gev::GVCPCommandToString, 0x0089, "cvPendingAck"},
        GevTextCase{"EventDataAck", gev::GVCPCommandToString, 0x00C3, "cvEventDataAck"},
        GevTextCase{"ActionAck", gev::GVCPCommandToString, 0x0101, "cvActionAck"},
        GevTextCase{"AfterActionAck", gev::GVCPCommandToString, 0x0102, "UNKNOWN COMMAND(0x0102)"},
        GevTextCase{"Success", gev::GEVStatusToString, 0x0000, "GEV_STATUS_SUCCESS"},
        GevTextCase{"PacketResend", gev::GEVStatusToString, 0x0100, "GEV_STATUS_PACKET_RESEND"},
        GevTextCase{"BeforeErrors", gev::GEVStatusToString, 0x8000, "UNKNOWN STATUS(0x8000)"},
        GevTextCase{"NotImplemented", gev::GEVStatusToString, 0x8001, "GEV_STATUS_NOT_IMPLEMENTED"},
        GevTextCase{"InvalidHeader", gev::GEVStatusToString, 0x800E, "GEV_STATUS_INVALID_HEADER"},
        GevTextCase{"LastError", gev::GEVStatusToString, 0x8017, "GEV_STATUS_LEADER_TRAILER_OVERFLOW"},
        GevTextCase{"AfterErrors", gev::GEVStatusToString, 0x8018, "UNKNOWN STATUS(0x8018)"},
        GevTextCase{"Error", gev::GEVStatusToString, 0x8FFF, "GEV_STATUS_ERROR"},
        GevTextCase{"FirstDeviceStatus", gev::GEVStatusToString, 0xC000, "GEV_STATUS_SYSTEM_PARAMETER_FILE_NOT_FOUND"},
        GevTextCase{"LastDeviceStatus", gev::GEVStatusToString, 0xC00A, "GEV_STATUS_FFC_AOI_NOT_FULL"},
        GevTextCase{"AfterDeviceStatuses", gev::GEVStatusToString, 0xC00B, "UNKNOWN STATUS(0xc00b)"},
        GevTextCase{"Image", payloadTypeText, 1, "Image"}, GevTextCase{"GenDC", payloadTypeText, 11, "GenDC"},
        GevTextCase{"NoPayloadType", payloadTypeText, 0, "UNKNOWN OR CUSTOM payload type(0)"},
        GevTextCase{"ImageExtendedChunk", payloadTypeText, 0x4001, "Image(Extended chunk)"},
        GevTextCase{"ChunkHasNoExtendedForm", payloadTypeText, 0x4004, "UNKNOWN OR CUSTOM payload type(16388)"},
        GevTextCase{"MultiPartExtendedChunk", payloadTypeText, 0x400A, "Multi-part(Extended chunk)"}),
    [](const auto& info) { return std::string(info.param.name); });

// One shared fallback buffer per function would let one thread read the other's value.
TEST(GigEVisionText, FallbackTextsOfTwoThreadsStayApart)
{
    constexpr int kRounds = 20000;
    // Releases both threads together, after their expected texts are ready, so that the loops
    // really compete.
    std::barrier start(2);
    int mismatches[2] = {0, 0};
    auto formatLoop = [&](int index, uint32_t value) {
        // Large enough for the texts built here: "UNKNOWN COMMAND(0x7001)" takes 23 characters
        // plus the terminator.
        char command[64];
        char status[64];
        std::snprintf(command, sizeof(command), "UNKNOWN COMMAND(0x%04x)", value);
        std::snprintf(status, sizeof(status), "UNKNOWN STATUS(0x%04x)", value);
        // The payload text carries the same value in decimal, so 0x7001 is expected as 28673.
        const std::string payload = "UNKNOWN OR CUSTOM payload type(" + std::to_string(value) + ")";
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            // Three converters are checked in every round, but a round counts as one mismatch at
            // most, because the conditions are joined by || and stop at the first difference.
            if (std::strcmp(gev::GVCPCommandToString(value), command) != 0 ||
                std::strcmp(gev::GEVStatusToString(value), status) != 0 ||
                payload != gev::PayloadTypeToString(static_cast<int32_t>(value)))
                ++mismatches[index];
        }
    };
    // A value used here must be unknown to all three converters, otherwise a known name would be
    // returned and the fallback path would not be exercised. 0x7001 and 0x1234 both meet this.
    std::thread first(formatLoop, 0, 0x7001u);
    std::thread second(formatLoop, 1, 0x1234u);
    // Joining first makes the counters readable without a lock and keeps the captured locals alive
    // for as long as the threads use them.
    first.join();
    second.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

TEST(IsValidPayloadType, KnowsThePlainAndExtendedChunkTypes)
{
    // The streamed value identifies the failing element, since the loop shares one assertion. It
    // prints in decimal, so 0x4001 appears as 16385.
    for (uint32_t type : {1u, 6u, 10u, 0x4001u, 0x4003u, 0x4006u, 0x400Au})
        EXPECT_TRUE(gev::IsValidPayloadType(type)) << type;
    // Having a name is not the same as being valid here: 11 is named "GenDC" by
    // PayloadTypeToString yet must be refused. 0x4000 is the extended chunk bit without a type,
    // and 0x4004 and 0x4005 are types without an extended form.
    for (uint32_t type : {0u, 11u, 0x4000u, 0x4004u, 0x4005u, 0x400Bu, 0x8001u})
        EXPECT_FALSE(gev::IsValidPayloadType(type)) << type;
}

// One row of the address table: a function, the index of a network interface or stream channel,
// and the register address it must return.
struct GevAddressCase
{
    const char* name;
    uint32_t (*function)(uint32_t);
    uint32_t index;
    uint32_t address;
};

// Two layouts are covered. Registers of interface 1 and above repeat every 0x80 bytes: the high
// MAC word is at 0x0680 for interface 1 and 0x0680 + 2 * 0x80 = 0x0780 for interface 3. Interface
// 0 keeps some registers apart, with its high MAC word at 0x0008. Stream channels repeat every
// 0x40 bytes from 0x0D00, so the port of channel 511 is at 0x0D00 + 511 * 0x40 = 0x8CC0.
class BootstrapAddress : public ::testing::TestWithParam<GevAddressCase>
{
};

TEST_P(BootstrapAddress, IsWhereTheRegisterLies)
{
    // Index 0 matters for the interface functions, as a formula that fits interfaces 1 to 3 gives
    // the wrong address for it. The current IP address is at 0x0680 + 0x1C = 0x069C for interface
    // 1 but at 0x0008 + 0x1C = 0x0024 for interface 0.
    EXPECT_EQ(GetParam().function(GetParam().index), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootstrapAddress,
    ::testing::Values(GevAddressCase{"MACHigh0", gev::GetMACAddressHighRegister, 0, 0x0008},
                      GevAddressCase{"MACHigh1", gev::GetMACAddressHighRegister, 1, 0x0680},
                      GevAddressCase{"MACHigh3", gev::GetMACAddressHighRegister, 3, 0x0780},
                      GevAddressCase{"MACLow0", gev::GetMACAddressLowRegister, 0, 0x000C},
                      GevAddressCase{"MACLow1", gev::GetMACAddressLowRegister, 1, 0x0684},
                      GevAddressCase{"Capability0", gev::GetNetworkInterfaceCapabilityRegister, 0, 0x0010},
                      GevAddressCase{"Capability2", gev::GetNetworkInterfaceCapabilityRegister, 2, 0x0708},
                      GevAddressCase{"Configuration0", gev::GetNetworkInterfaceConfigurationRegister, 0, 0x0014},
                      GevAddressCase{"Configuration1", gev::GetNetworkInterfaceConfigurationRegister, 1, 0x068C},
                      GevAddressCase{"CurrentIP0", gev::GetCurrentIPAddressRegister, 0, 0x0024},
                      GevAddressCase{"CurrentIP1", gev::GetCurrentIPAddressRegister, 1, 0x069C},
                      GevAddressCase{"SubnetMask0", gev::GetCurrentSubnetMaskRegister, 0, 0x0034},
                      GevAddressCase{"SubnetMask1", gev::GetCurrentSubnetMaskRegister, 1, 0x06AC},
                      GevAddressCase{"Gateway0", gev::GetCurrentDefaultGatewayRegister, 0, 0x0044},
                      GevAddressCase{"Gateway1", gev::GetCurrentDefaultGatewayRegister, 1, 0x06BC},
                      GevAddressCase{"PersistentIP0", gev::GetPersistentIPAddressRegister, 0, 0x064C},
                      GevAddressCase{"PersistentIP1", gev::GetPersistentIPAddressRegister, 1, 0x06CC},
                      GevAddressCase{"PersistentMask0", gev::GetPersistentSubnetMaskRegister, 0, 0x065C},
                      GevAddressCase{"PersistentGateway0", gev::GetPersistentDefaultGatewayRegister, 0, 0x066C},
                      GevAddressCase{"LinkSpeed0", gev::GetLinkSpeedRegister, 0, 0x0670},
                      GevAddressCase{"LinkSpeed3", gev::GetLinkSpeedRegister, 3, 0x07F0},
                      GevAddressCase{"PortFirst", gev::GetStreamChannelPortRegister, 0, 0x0D00},
                      GevAddressCase{"PortLast", gev::GetStreamChannelPortRegister, 511, 0x8CC0},
                      GevAddressCase{"PacketSize", gev::GetStreamChannelPacketSizeRegister, 2, 0x0D84},
                      GevAddressCase{"PacketDelay", gev::GetStreamChannelPacketDelayRegister, 2, 0x0D88},
                      GevAddressCase{"DestinationAddress", gev::GetStreamChannelDestinationAddressRegister, 2, 0x0D98},
                      GevAddressCase{"SourcePort", gev::GetStreamChannelSourcePortRegister, 2, 0x0D9C},
                      GevAddressCase{"ChannelCapability", gev::GetStreamChannelCapabilityRegister, 2, 0x0DA0},
                      GevAddressCase{"ChannelConfiguration", gev::GetStreamChannelConfigurationRegister, 2, 0x0DA4},
                      GevAddressCase{"Zone", gev::GetStreamChannelZoneRegister, 2, 0x0DA8},
                      GevAddressCase{"ZoneDirection", gev::GetStreamChannelZoneDirectionRegister, 2, 0x0DAC},
                      GevAddressCase{"MaximumPacketCount", gev::GetStreamChannelMaximumPacketCountRegister, 2, 0x0DB0},
                      GevAddressCase{"MaximumBlockSize", gev::GetStreamChannelMaximumBlockSizeRegister, 2, 0x0DB4},
                      GevAddressCase{"MultiPart", gev::GetStreamChannelMultiPartConfigurationRegister, 2, 0x0DB8},
                      GevAddressCase{"ExtendedBootstrap", gev::GetStreamChannelExtendedBootstrapAddressRegister, 2,
                                     0x0DBC}),
    [](const auto& info) { return std::string(info.param.name); });

// Channels run from 0 to 511, so 512 is the first index to be refused.
TEST(GetStreamChannelRegister, RefusesAChannelBeyondTheMap)
{
    // A try block is used rather than EXPECT_THROW because the message and the error code are
    // checked too.
    try {
        gev::GetStreamChannelPortRegister(512);
        // Reached only if the call returns. Without this line a missing exception would let the
        // test go on and skip the checks in the handler unnoticed.
        FAIL() << "no exception";
    } catch (const zv::EGigEInvalidMemoryAddress& e) {
        EXPECT_EQ(e.getErrorString(), "Invalid channel index(512). This index is not defined in the GigE Vision "
                                      "standard(max. value: 512)");
        EXPECT_EQ(e.getErrorCode(), -1);
    }
    // The largest index guards against wrap-around: 0xFFFFFFFF * 0x40 + 0x0D00 is 0x0CC0 in 32
    // bits, which looks like an ordinary address, so the index itself has to be checked before the
    // multiplication.
    EXPECT_THROW(gev::GetStreamChannelRegister(0xFFFFFFFFu, 0x0D00), zv::EGigEInvalidMemoryAddress);
}

TEST(NetworkInterfaceRegister, GenericFormsAddTheOffset)
{
    // The offset counts from the start of the interface's registers, 0x0008 for interface 0 and
    // 0x0700 for interface 2, so the same 0x10 leads to 0x0018 and 0x0710.
    EXPECT_EQ(gev::GetNetworkInterfaceRegister(0, 0x10), 0x0018u);
    EXPECT_EQ(gev::GetNetworkInterfaceRegister(2, 0x10), 0x0710u);
    // This form takes the address the register has for interface 0 and adds 0x80 per interface:
    // 0x064C + 2 * 0x80 = 0x074C.
    EXPECT_EQ(gev::GetNetworkInterfaceBlockRegister(2, 0x064C), 0x074Cu);
}

// One row for decoding a stream channel address: the input, the return value, and both outputs as
// they must stand after the call, including after a failed one.
struct StreamDecodeCase
{
    const char* name;
    uint32_t address;
    bool valid;
    // The channel written, or kUntouched.
    uint32_t channel;
    // A running number of the channel's registers, not an offset. The three reserved words at
    // 0x0C, 0x10 and 0x14 are not counted, so offset 0x08 is 2, offset 0x18 is 3 and offset 0x3C
    // is 12. On failure it must be 0.
    uint32_t registerId;
};

// Preset for output parameters. No expected channel, group or range address equals it, so finding
// it after a call shows that the output was not written.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A failed decode has two forms. Inside the area, at a reserved or unaligned address, the channel
// is still reported: 0x0D4C gives channel 1 and false. Outside the area, from 0x8D00 up or below
// 0x0D00, the channel is not written at all.
class DecodeStreamChannelRegisterAddress : public ::testing::TestWithParam<StreamDecodeCase>
{
};

TEST_P(DecodeStreamChannelRegisterAddress, FindsChannelAndRegister)
{
    // Both outputs start with the marker, which tells a register number of 0 that was written from
    // one that was merely left over.
    uint32_t channel = kUntouched;
    uint32_t registerId = kUntouched;
    EXPECT_EQ(gev::DecodeStreamChannelRegisterAddress(GetParam().address, &channel, &registerId), GetParam().valid);
    EXPECT_EQ(channel, GetParam().channel);
    EXPECT_EQ(registerId, GetParam().registerId);
    // Both outputs are optional, and leaving them out must not change the return value.
    EXPECT_EQ(gev::DecodeStreamChannelRegisterAddress(GetParam().address, nullptr, nullptr), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeStreamChannelRegisterAddress,
                         ::testing::Values(StreamDecodeCase{"Port0", 0x0D00, true, 0, 0},
                                           StreamDecodeCase{"PacketDelay0", 0x0D08, true, 0, 2},
                                           StreamDecodeCase{"Reserved0", 0x0D0C, false, 0, 0},
                                           StreamDecodeCase{"LastReserved0", 0x0D14, false, 0, 0},
                                           StreamDecodeCase{"DestinationAddress0", 0x0D18, true, 0, 3},
                                           StreamDecodeCase{"ExtendedBootstrap0", 0x0D3C, true, 0, 12},
                                           StreamDecodeCase{"Unaligned", 0x0D02, false, 0, 0},
                                           StreamDecodeCase{"DestinationAddress1", 0x0D58, true, 1, 3},
                                           StreamDecodeCase{"Reserved1", 0x0D4C, false, 1, 0},
                                           StreamDecodeCase{"LastRegister", 0x8CFC, true, 511, 12},
                                           StreamDecodeCase{"LastByte", 0x8CFF, false, 511, 0},
                                           StreamDecodeCase{"AfterTheArea", 0x8D00, false, kUntouched, 0},
                                           StreamDecodeCase{"BeforeTheArea", 0x0CFC, false, kUntouched, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row for decoding an action group address. Groups lie 0x10 bytes apart from 0x9800, with the
// key at offset 0 and the mask at offset 4.
struct GroupDecodeCase
{
    const char* name;
    uint32_t address;
    bool valid;
    // Written for a reserved word inside the area too: 0x9808 is refused but reports group 0. It
    // stays kUntouched outside the area.
    uint32_t group;
    // Tells the mask word from the key word. For addresses outside the area the rows expect true,
    // which is the preset and not a result.
    bool isMask;
};

// The last valid address is the mask of group 127: 0x9800 + 127 * 0x10 + 4 = 0x9FF4. The area ends
// right there, so 0x9FF8 leaves the outputs alone, unlike the reserved word of group 0 at the same
// offset.
class DecodeActionGroupRegisterAddress : public ::testing::TestWithParam<GroupDecodeCase>
{
};

TEST_P(DecodeActionGroupRegisterAddress, FindsGroupAndWord)
{
    uint32_t group = kUntouched;
    // Starts as true so that the false expected for keys and reserved words has to be written by
    // the call.
    bool isMask = true;
    EXPECT_EQ(gev::DecodeActionGroupRegisterAddress(GetParam().address, &group, &isMask), GetParam().valid);
    EXPECT_EQ(group, GetParam().group);
    EXPECT_EQ(isMask, GetParam().isMask);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeActionGroupRegisterAddress,
                         ::testing::Values(GroupDecodeCase{"Key0", 0x9800, true, 0, false},
                                           GroupDecodeCase{"Mask0", 0x9804, true, 0, true},
                                           GroupDecodeCase{"Reserved0", 0x9808, false, 0, false},
                                           GroupDecodeCase{"Mask1", 0x9814, true, 1, true},
                                           GroupDecodeCase{"Mask127", 0x9FF4, true, 127, true},
                                           GroupDecodeCase{"AfterTheArea", 0x9FF8, false, kUntouched, true},
                                           GroupDecodeCase{"BeforeTheArea", 0x97FC, false, kUntouched, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GetBootstrapRegisterSize, GivesTheBlockSizes)
{
    // The size belongs to the start address of a block. 0x0204 lies inside the 512-byte block at
    // 0x0200 and gives the size of a single word, 4.
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x0200), 512u);
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x0204), 4u);
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x0048), 32u);
    // Gaps count as blocks that reach to the next register: 0x06F4 + 12 = 0x0700, where the
    // registers of interface 2 begin.
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x06F4), 12u);
    // The gap after the last interface is longer: 0x07F4 + 268 = 0x0900.
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x07F4), 268u);
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x9200), 1536u);
    EXPECT_EQ(gev::GetBootstrapRegisterSize(0x9818), 32u);
}

// One row for the three range tests below. The input is a start and a length in bytes, the
// expected result the first and last address of the overlap, both inclusive.
struct RangeCase
{
    const char* name;
    uint32_t start;
    uint32_t length;
    bool found;
    // Meaningful only if found is true. Rows without a match hold 0 here, which is not compared.
    uint32_t first;
    uint32_t last;
};

// The register at 0x0200 is 512 bytes long and so covers 0x0200 to 0x03FF. The overlap is clipped
// at both ends: 0x20 bytes from 0x01F0 end at 0x020F, which leaves 0x0200 to 0x020F.
class GetBootstrapRangeOverlap : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(GetBootstrapRangeOverlap, OverlapsTheURLRegister)
{
    const RangeCase& c = GetParam();
    uint32_t first = kUntouched;
    uint32_t last = kUntouched;
    // The end of the range must not be computed in 32 bits: 0x0300 + 0xFFFFFFFF would wrap to
    // 0x02FF, below the start, and the overlap up to 0x03FF would be lost. An empty range overlaps
    // nothing, even if it starts on the register.
    EXPECT_EQ(gev::GetBootstrapRangeOverlap(c.start, c.length, 0x0200, &first, &last), c.found);
    // Without an overlap the outputs must keep their preset value.
    EXPECT_EQ(first, c.found ? c.first : kUntouched);
    EXPECT_EQ(last, c.found ? c.last : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetBootstrapRangeOverlap,
                         ::testing::Values(RangeCase{"FirstWord", 0x0200, 4, true, 0x0200, 0x0203},
                                           RangeCase{"ReachingIn", 0x01F0, 0x20, true, 0x0200, 0x020F},
                                           RangeCase{"EndingBefore", 0x0100, 0x100, false, 0, 0},
                                           RangeCase{"StartingAfter", 0x0400, 4, false, 0, 0},
                                           RangeCase{"ReachingOut", 0x0300, 0x200, true, 0x0300, 0x03FF},
                                           RangeCase{"Enclosing", 0x0000, 0x1000, true, 0x0200, 0x03FF},
                                           RangeCase{"Empty", 0x0200, 0, false, 0, 0},
                                           RangeCase{"EndBeyond32Bits", 0x0300, 0xFFFFFFFF, true, 0x0300, 0x03FF}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers reserved blocks in the fixed part of the map as well as the reserved words that recur in
// every action group and stream channel. Only the first hit is reported, and the recurring ones
// word by word: all 0x40 bytes of channel 0 give 0x0D0C to 0x0D0F, although 0x0D10 and 0x0D14 are
// reserved too.
class IsReservedBootstrapRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(IsReservedBootstrapRange, FindsTheFirstReservedBytes)
{
    const RangeCase& c = GetParam();
    uint32_t first = kUntouched;
    uint32_t last = kUntouched;
    // The result is clipped to the requested range. 0x19 bytes from 0 touch only the first byte of
    // the block at 0x0018, so first and last are both 0x0018. Addresses beyond the map, such as
    // 0xA000, do not count as reserved.
    EXPECT_EQ(gev::IsReservedBootstrapRange(c.start, c.length, &first, &last), c.found);
    // The outputs are compared only after a match, so these cases do not fix their content when
    // nothing is found.
    if (c.found) {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsReservedBootstrapRange,
    ::testing::Values(RangeCase{"BeforeFirstBlock", 0x0000, 0x18, false, 0, 0},
                      RangeCase{"FirstByteOfFirstBlock", 0x0000, 0x19, true, 0x0018, 0x0018},
                      RangeCase{"InsideBlock", 0x0100, 4, true, 0x0100, 0x0103},
                      RangeCase{"URLRegisters", 0x0200, 0x400, false, 0, 0},
                      RangeCase{"ControlChannelPrivilege", 0x0A00, 4, false, 0, 0},
                      RangeCase{"Interface1Block", 0x0690, 4, true, 0x0690, 0x0693},
                      RangeCase{"Interface1CurrentIP", 0x069C, 4, false, 0, 0},
                      RangeCase{"ActionGroupKeyAndMask", 0x9800, 8, false, 0, 0},
                      RangeCase{"ActionGroupReservedWord", 0x9808, 4, true, 0x9808, 0x980B},
                      RangeCase{"ActionGroupWithItsReservedWords", 0x9810, 0x10, true, 0x9818, 0x981B},
                      RangeCase{"ActionGroupReservedByte", 0x980A, 1, true, 0x980A, 0x980A},
                      RangeCase{"LastWord", 0x9FF8, 4, true, 0x9FF8, 0x9FFB},
                      RangeCase{"StreamChannelRegisters", 0x0D00, 0x0C, false, 0, 0},
                      RangeCase{"StreamChannelReservedWord", 0x0D0C, 4, true, 0x0D0C, 0x0D0F},
                      RangeCase{"StreamChannelWithReservedWords", 0x0D00, 0x40, true, 0x0D0C, 0x0D0F},
                      RangeCase{"StreamChannel1ReservedWord", 0x0D4C, 4, true, 0x0D4C, 0x0D4F},
                      RangeCase{"StreamChannel511Reserved", 0x8CCC, 2, true, 0x8CCC, 0x8CCD},
                      RangeCase{"StreamChannel1Registers", 0x0D58, 0x28, false, 0, 0},
                      RangeCase{"AfterStreamChannels", 0x8D00, 4, true, 0x8D00, 0x8D03},
                      RangeCase{"ManifestTable", 0x9000, 0x100, false, 0, 0},
                      RangeCase{"BeyondTheMap", 0xA000, 0x100, false, 0, 0},
                      RangeCase{"Empty", 0x0018, 0, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows meet three write-only words, which end at 0x090F, 0x0947 and 0x095F. A range that
// starts within one is clipped: 8 bytes from 0x095E give 0x095E to 0x095F.
class IsWriteOnlyBootstrapRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(IsWriteOnlyBootstrapRange, FindsTheFirstWriteOnlyRegister)
{
    const RangeCase& c = GetParam();
    uint32_t first = kUntouched;
    uint32_t last = kUntouched;
    EXPECT_EQ(gev::IsWriteOnlyBootstrapRange(c.start, c.length, &first, &last), c.found);
    // Unlike the test for reserved ranges, this one also requires the outputs to stay unwritten
    // when nothing is found.
    EXPECT_EQ(first, c.found ? c.first : kUntouched);
    EXPECT_EQ(last, c.found ? c.last : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsWriteOnlyBootstrapRange,
                         ::testing::Values(RangeCase{"First", 0x0900, 0x20, true, 0x090C, 0x090F},
                                           RangeCase{"EndingBefore", 0x0900, 0x0C, false, 0, 0},
                                           RangeCase{"Second", 0x0910, 0x40, true, 0x0944, 0x0947},
                                           RangeCase{"Third", 0x095E, 8, true, 0x095E, 0x095F},
                                           RangeCase{"BeyondTheMap", 0xA000, 4, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestEntryHeader, EncodesAndDecodesTheVersions)
{
    // Starts with all bits set, so a field that is not cleared before the new value is put in
    // would show up in the result.
    uint32_t entry = 0xFFFFFFFF;
    const uint32_t fileMajor = 1;
    const uint32_t fileMinor = 2;
    const uint32_t fileSubminor = 3;
    const uint32_t schemaMajor = 1;
    const uint32_t schemaMinor = 1;
    gev::EncodeManifestEntryHeader(entry, &fileMajor, &fileMinor, &fileSubminor, &schemaMajor, &schemaMinor);
    // The fields are six bits wide and start at bits 26, 20, 14, 8 and 2: 1 << 26 is 0x04000000, 2
    // << 20 is 0x00200000, 3 << 14 is 0xC000, 1 << 8 is 0x100 and 1 << 2 is 0x04. The two lowest
    // bits come out as 0.
    EXPECT_EQ(entry, 0x0420C104u);
    uint32_t fields[5] = {};
    gev::DecodeManifestEntryHeader(entry, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4]);
    EXPECT_EQ(fields[0], 1u);
    EXPECT_EQ(fields[1], 2u);
    EXPECT_EQ(fields[2], 3u);
    EXPECT_EQ(fields[3], 1u);
    EXPECT_EQ(fields[4], 1u);
    // Every output is optional. The call has no result to compare and only has to return without
    // touching a null pointer.
    gev::DecodeManifestEntryHeader(entry, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(ManifestEntryHeader, ReplacesOnlyTheGivenFieldsModulo64)
{
    uint32_t entry = 0xFFFFFFFF;
    // One more than fits in six bits: 65 modulo 64 is 1, and the excess bit must not spill into
    // the schema major field next to it.
    const uint32_t schemaMinor = 65;
    gev::EncodeManifestEntryHeader(entry, nullptr, nullptr, nullptr, nullptr, &schemaMinor);
    // The four fields passed as null keep their ones. The last byte is 1 << 2 = 0x04, so the two
    // lowest bits are cleared even when a single field is replaced.
    EXPECT_EQ(entry, 0xFFFFFF04u);
    uint32_t fileMinor = 0;
    gev::DecodeManifestEntryHeader(entry, nullptr, &fileMinor, nullptr, nullptr, nullptr);
    EXPECT_EQ(fileMinor, 63u);
}

TEST(PixelSize, ReadsBitsPerPixel)
{
    // The size is held in bits 16 to 23 of the code: 0x010C0004 contains 0x0C, which is 12 bits.
    EXPECT_EQ(gev::GetPixelSizeInBits(0x010C0004), 12u);
    // Bytes are rounded up, so 12 bits need 2 bytes and a single bit needs 1. A code of 0 has no
    // size and gives 0.
    EXPECT_EQ(gev::GetPixelSizeInBytes(0x010C0004), 2u);
    EXPECT_EQ(gev::GetPixelSizeInBytes(0x01010037), 1u);
    EXPECT_EQ(gev::GetPixelSizeInBytes(0x02300018), 6u);
    EXPECT_EQ(gev::GetPixelSizeInBytes(0), 0u);
}

// One row for classifying a pixel format code. At most one of the three flags is set, and rows
// with a Bayer parity have none of them set.
struct PixelClassCase
{
    const char* name;
    uint32_t code;
    bool mono;
    bool rgb;
    bool yuv;
    // 0 for GR, 1 for RG, 2 for BG and 3 for GB, or -1 if the code is not a Bayer format. The
    // codes run in the order GR, RG, GB, BG, so the parity can't be taken from their sequence:
    // 0x0108000A is 3 and 0x0108000B is 2.
    int32_t parity;
};

// The classes are sets of known codes, not patterns in the bits. 0x010A0046 has the same leading
// byte as the mono formats, but must not count as one. The YCbCr code 0x02100045 does count as
// YUV.
class GigEVisionPixelFormat : public ::testing::TestWithParam<PixelClassCase>
{
};

TEST_P(GigEVisionPixelFormat, Classifies)
{
    const PixelClassCase& c = GetParam();
    // The expected Bayer flag is derived from the parity column, which also ties the two functions
    // together: a code is Bayer exactly if it has a parity.
    EXPECT_EQ(gev::IsBayerPixelFormat(c.code), c.parity >= 0);
    EXPECT_EQ(gev::GetBayerParity(c.code), c.parity);
    EXPECT_EQ(gev::IsMonoPixelFormat(c.code), c.mono);
    EXPECT_EQ(gev::IsRGBPixelFormat(c.code), c.rgb);
    EXPECT_EQ(gev::IsYUVPixelFormat(c.code), c.yuv);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GigEVisionPixelFormat,
    ::testing::Values(PixelClassCase{"BayerGR8", 0x01080008, false, false, false, 0},
                      PixelClassCase{"BayerRG8", 0x01080009, false, false, false, 1},
                      PixelClassCase{"BayerGB8", 0x0108000A, false, false, false, 3},
                      PixelClassCase{"BayerBG8", 0x0108000B, false, false, false, 2},
                      PixelClassCase{"BayerGR10", 0x0110000C, false, false, false, 0},
                      PixelClassCase{"BayerBG12", 0x01100013, false, false, false, 2},
                      PixelClassCase{"BayerGR10Packed", 0x010C0026, false, false, false, 0},
                      PixelClassCase{"BayerGB12Packed", 0x010C002C, false, false, false, 3},
                      PixelClassCase{"BayerGR16", 0x0110002E, false, false, false, 0},
                      PixelClassCase{"BayerBG16", 0x01100031, false, false, false, 2},
                      PixelClassCase{"BayerBG10pIsNotAGigEVisionCode", 0x010A0052, false, false, false, -1},
                      PixelClassCase{"BeforeBayerGR8", 0x01080007, false, false, false, -1},
                      PixelClassCase{"AfterBayerBG16", 0x01100032, false, false, false, -1},
                      PixelClassCase{"Mono1p", 0x01010037, true, false, false, -1},
                      PixelClassCase{"Mono12Packed", 0x010C0006, true, false, false, -1},
                      PixelClassCase{"Mono10pIsNotAGigEVisionCode", 0x010A0046, false, false, false, -1},
                      PixelClassCase{"RGB8", 0x02180014, false, true, false, -1},
                      PixelClassCase{"RGB16Planar", 0x02300024, false, true, false, -1},
                      PixelClassCase{"RGBa10IsNotAGigEVisionCode", 0x0240005F, false, false, false, -1},
                      PixelClassCase{"YUV411", 0x020C001E, false, false, true, -1},
                      PixelClassCase{"YCbCr709_422_8_CbYCrY", 0x02100045, false, false, true, -1},
                      PixelClassCase{"YCbCr422_10IsNotAGigEVisionCode", 0x02200065, false, false, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
