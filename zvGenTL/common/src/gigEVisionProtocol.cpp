/*
 * Holds the naming and address arithmetic of the GigE Vision protocol: texts for commands,
 * statuses and payload types, bootstrap register addresses, reserved and write-only areas,
 * manifest entry headers and pixel format codes. The address getters lead from an interface or
 * channel index to an address, and the address decoders lead back from stream channel and action
 * group addresses. The range checks combine tables of blocks with those decoders and report the
 * part of the caller's range that was hit. Apart from the fallback text buffers, one per function
 * and thread, nothing is kept between calls.
 */
#include "gentlcommon/gigEVisionProtocol.h"

#include "textTables.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zv::GigEVision {

namespace {

// In the command tables an acknowledge directly follows its command, so its value is the command's
// value plus one.
constexpr const char* kDiscoveryCommands[] = {"cvDiscovery", "cvDiscoveryAck", "cvForceIP", "cvForceIPAck"};
constexpr const char* kResendCommands[] = {"cvPacketResend", "cvPacketResendAck"};
// The null at position 8 keeps cvPendingAck at kGVCPReadReg + 9. That acknowledge has no command
// of its own before it.
constexpr const char* kRegisterCommands[] = {"cvReadReg", "cvReadRegAck", "cvWriteReg", "cvWriteRegAck",
                                             "cvReadMem", "cvReadMemAck", "cvWriteMem", "cvWriteMemAck",
                                             nullptr,     "cvPendingAck"};
constexpr const char* kEventCommands[] = {"cvEvent", "cvEventAck", "cvEventData", "cvEventDataAck"};
constexpr const char* kActionCommands[] = {"cvAction", "cvActionAck"};

// Status codes lie in five separate runs, hence five tables, some with a single name;
// GEVStatusToString gives each its first value.
constexpr const char* kStatusSuccess[] = {"GEV_STATUS_SUCCESS"};
constexpr const char* kStatusPacketResend[] = {"GEV_STATUS_PACKET_RESEND"};
// From 0x8001 to 0x8017. GEV_STATUS_BUSY at position 6 is 0x8007.
constexpr const char* kStatusErrors[] = {"GEV_STATUS_NOT_IMPLEMENTED",
                                         "GEV_STATUS_INVALID_PARAMETER",
                                         "GEV_STATUS_INVALID_ADDRESS",
                                         "GEV_STATUS_WRITE_PROTECT",
                                         "GEV_STATUS_BAD_ALIGNMENT",
                                         "GEV_STATUS_ACCESS_DENIED",
                                         "GEV_STATUS_BUSY",
                                         "GEV_STATUS_LOCAL_PROBLEM",
                                         "GEV_STATUS_MSG_MISMATCH",
                                         "GEV_STATUS_INVALID_PROTOCOL",
                                         "GEV_STATUS_NO_MSG",
                                         "GEV_STATUS_PACKET_UNAVAILABLE",
                                         "GEV_STATUS_DATA_OVERRUN",
                                         "GEV_STATUS_INVALID_HEADER",
                                         "GEV_STATUS_WRONG_CONFIG",
                                         "GEV_STATUS_PACKET_NOT_YET_AVAILABLE",
                                         "GEV_STATUS_PACKET_AND_PREV_REMOVED_FROM_MEMORY",
                                         "GEV_STATUS_PACKET_REMOVED_FROM_MEMORY",
                                         "GEV_STATUS_NO_REF_TIME",
                                         "GEV_STATUS_PACKET_TEMPORARILY_UNAVAILABLE",
                                         "GEV_STATUS_OVERFLOW",
                                         "GEV_STATUS_ACTION_LATE",
                                         "GEV_STATUS_LEADER_TRAILER_OVERFLOW"};
constexpr const char* kStatusError[] = {"GEV_STATUS_ERROR"};
// From 0xC000 to 0xC00A, apart from the 0x8xxx errors.
constexpr const char* kStatusDevice[] = {"GEV_STATUS_SYSTEM_PARAMETER_FILE_NOT_FOUND",
                                         "GEV_STATUS_SYSTEM_PARAMETER_FILE_INCOMPLETE",
                                         "GEV_STATUS_XML_DESCRIPTION_FILE_NOT_FOUND",
                                         "GEV_STATUS_STREAMING_SERVER_NOT_RUNNING",
                                         "GEV_STATUS_CAMCTRL_INIT_FAILED",
                                         "GEV_STATUS_NEWER_FIRMWARE_REQUIRED",
                                         "GEV_STATUS_FFC_GET_IMAGES_FAILED",
                                         "GEV_STATUS_FFC_PARSE_DDR_FAILED",
                                         "GEV_STATUS_FFC_INIT_FAILED",
                                         "GEV_STATUS_FFC_SAVE_TO_FLASH_FAILED",
                                         "GEV_STATUS_FFC_AOI_NOT_FULL"};

// From 1, so position 5, JPEG, is payload type 6. The extended-chunk form of a type is its value
// plus 0x4000: JPEG becomes 0x4006. The null entries of the table below keep that relation for the
// types after them.
constexpr const char* kPayloadTypes[] = {
    "Image", "Raw Data",         "File",       "Chunk", "Extended Chunk", "JPEG", "JPEG2000",
    "H.264", "Multi-zone Image", "Multi-part", "GenDC"};
// From 0x4001; 0x4004 and 0x4005 have no extended-chunk form.
constexpr const char* kExtendedChunkPayloadTypes[] = {"Image(Extended chunk)",
                                                      "Raw Data(Extended chunk)",
                                                      "File(Extended chunk)",
                                                      nullptr,
                                                      nullptr,
                                                      "JPEG(Extended chunk)",
                                                      "JPEG2000(Extended chunk)",
                                                      "H.264(Extended chunk)",
                                                      "Multi-zone Image(Extended chunk)",
                                                      "Multi-part(Extended chunk)"};

// Interfaces repeat every 0x80 bytes, but the first registers of interface 0 sit at 0x0008 and not
// in the block at 0x0600. GetNetworkInterfaceRegister handles this split.
constexpr uint32_t kNetworkInterfaceStride = 0x80;
constexpr uint32_t kInterface0Base = 0x0008;
constexpr uint32_t kInterfaceBlockBase = 0x0600;

// 0x0D00 to 0x8CFF is 0x8000 bytes, which at 0x40 bytes each makes 512 channels.
constexpr uint32_t kStreamChannelStride = 0x40;
constexpr uint32_t kStreamChannelFirst = 0x0D00;
constexpr uint32_t kStreamChannelLast = 0x8CFF;
constexpr uint32_t kActionGroupFirst = 0x9800;
// The last byte of the mask of group 127: the group starts at 0x9800 + 127 * 0x10 = 0x9FF0 and its
// mask covers 0x9FF4 to 0x9FF7. The rest of that stride is outside the area.
constexpr uint32_t kActionGroupLast = 0x9FF7;
constexpr uint32_t kActionGroupStride = 0x10;
constexpr uint32_t kActionGroupMaskOffset = 4;
// Reserved and write-only areas end before this address.
constexpr uint32_t kBootstrapEnd = 0xA000;

// Start and length in bytes of one register or block. Addresses without an entry count as one
// 4-byte word, so only wider ones need to be listed.
struct RegisterSize
{
    uint32_t address;
    uint32_t size;
};

// The bootstrap registers and blocks wider than one word.
constexpr RegisterSize kRegisterSizes[] = {
    {0x0018, 12},  {0x0028, 12},  {0x0038, 12},  {0x0048, 32},  {0x0068, 32},   {0x0088, 32},   {0x00A8, 48},
    {0x00D8, 16},  {0x00E8, 16},  {0x00F8, 264}, {0x0200, 512}, {0x0400, 512},  {0x0604, 72},   {0x0650, 12},
    {0x0660, 12},  {0x0674, 12},  {0x0690, 12},  {0x06A0, 12},  {0x06B0, 12},   {0x06C0, 12},   {0x06D0, 12},
    {0x06E0, 12},  {0x06F4, 12},  {0x0710, 12},  {0x0720, 12},  {0x0730, 12},   {0x0740, 12},   {0x0750, 12},
    {0x0760, 12},  {0x0774, 12},  {0x0790, 12},  {0x07A0, 12},  {0x07B0, 12},   {0x07C0, 12},   {0x07D0, 12},
    {0x07E0, 12},  {0x07F4, 268}, {0x0914, 24},  {0x0980, 128}, {0x0A08, 12},   {0x0A2C, 212},  {0x0B04, 12},
    {0x0B24, 476}, {0x0D0C, 12},  {0x8CCC, 12},  {0x8D00, 768}, {0x9200, 1536}, {0x9808, 2040}, {0x9818, 32}};

// The reserved blocks, each an entry of the size table (the word 0x9FF8 has the default size).
constexpr uint32_t kReservedBlocks[] = {0x0018, 0x0028, 0x0038, 0x00F8, 0x0604, 0x0650, 0x0660, 0x0674, 0x0690, 0x06A0,
                                        0x06B0, 0x06C0, 0x06D0, 0x06E0, 0x06F4, 0x0710, 0x0720, 0x0730, 0x0740, 0x0750,
                                        0x0760, 0x0774, 0x0790, 0x07A0, 0x07B0, 0x07C0, 0x07D0, 0x07E0, 0x07F4, 0x0914,
                                        0x0980, 0x0A08, 0x0A2C, 0x0B04, 0x0B24, 0x8D00, 0x9200, 0x9FF8};

// Each is a single 4-byte word; IsWriteOnlyBootstrapRange relies on that and does not ask the size
// table.
constexpr uint32_t kWriteOnlyRegisters[] = {0x090C, 0x0944, 0x095C};

// Makes output pointers optional, which lets the range checks call the decoders just for their
// verdict.
void store(uint32_t* pOut, uint32_t value)
{
    if (pOut != nullptr)
        *pOut = value;
}

// The overlap of [start, start + length) with [first, last], in 64 bits so that no end wraps.
bool overlap(uint32_t start, uint32_t length, uint64_t first, uint64_t last, uint32_t* pFirst, uint32_t* pLast)
{
    // An empty range touches nothing. Without this test, start 0 would make the end below wrap to
    // the largest 64-bit value and overlap everything.
    if (length == 0)
        return false;
    // The inclusive end. For start 0xFFFFFFFC and length 8 it is 0x100000003, which 32 bits could
    // not hold.
    const uint64_t end = static_cast<uint64_t>(start) + length - 1;
    if (end < first || start > last)
        return false;
    // The outputs are written only when there is an overlap; on false they keep the caller's
    // values.
    store(pFirst, static_cast<uint32_t>(std::max<uint64_t>(start, first)));
    store(pLast, static_cast<uint32_t>(std::min(end, last)));
    return true;
}

// The first 4-byte word of [areaFirst, areaLast] that the range touches and isWordRefused(word) refuses.
template <typename Refuses>
bool touchesRefusedWord(uint32_t start, uint32_t length, uint32_t areaFirst, uint32_t areaLast, Refuses isWordRefused,
                        uint32_t* pFirst, uint32_t* pLast)
{
    if (length == 0)
        return false;
    const uint64_t end = static_cast<uint64_t>(start) + length - 1;
    // Rounds down to the word that contains the first byte, so a range starting in the middle of a
    // word still tests that word. The area starts are multiples of 4, so rounding cannot leave the
    // area. If range and area do not meet, first is beyond last and the loop does not run.
    const uint64_t first = std::max<uint64_t>(start, areaFirst) & ~uint64_t{3};
    const uint64_t last = std::min<uint64_t>(end, areaLast);
    for (uint64_t word = first; word <= last; word += 4) {
        // Stops at the first refused word and clips it to the caller's range: 16 bytes from 0x9800
        // report 0x9808 to 0x980B, although the next word is refused too. One byte at 0x0D0E
        // reports just 0x0D0E.
        if (isWordRefused(static_cast<uint32_t>(word)))
            return overlap(start, length, word, word + 3, pFirst, pLast);
    }
    return false;
}

} // namespace

const char* GVCPCommandToString(uint32_t command)
{
    // Belongs to this function and thread: the next unknown command formatted in the same thread
    // overwrites a returned fallback.
    thread_local char fallback[kFallbackTextSize];
    if (const char* name =
            findText({TextRange{kGVCPDiscovery, kDiscoveryCommands}, TextRange{kGVCPPacketResend, kResendCommands},
                      TextRange{kGVCPReadReg, kRegisterCommands}, TextRange{kGVCPEvent, kEventCommands},
                      TextRange{kGVCPAction, kActionCommands}},
                     command))
        return name;
    // Four hexadecimal digits are a minimum width, so a value above 0xFFFF is printed in full.
    std::snprintf(fallback, sizeof(fallback), "UNKNOWN COMMAND(0x%04x)", command);
    return fallback;
}

const char* GEVStatusToString(uint32_t status)
{
    thread_local char fallback[kFallbackTextSize];
    // Gaps between the runs, such as 0x8018 to 0x8FFE, have no name and reach the fallback.
    if (const char* name = findText({TextRange{0x0000, kStatusSuccess}, TextRange{0x0100, kStatusPacketResend},
                                     TextRange{0x8001, kStatusErrors}, TextRange{0x8FFF, kStatusError},
                                     TextRange{0xC000, kStatusDevice}},
                                    status))
        return name;
    std::snprintf(fallback, sizeof(fallback), "UNKNOWN STATUS(0x%04x)", status);
    return fallback;
}

const char* PayloadTypeToString(int32_t payloadType)
{
    thread_local char fallback[kFallbackTextSize];
    // A null entry counts as unnamed: 0x4004 gives "UNKNOWN OR CUSTOM payload type(16388)", in
    // decimal unlike the command and status texts.
    if (const char* name =
            findText({TextRange{1, kPayloadTypes}, TextRange{0x4001, kExtendedChunkPayloadTypes}}, payloadType))
        return name;
    std::snprintf(fallback, sizeof(fallback), "UNKNOWN OR CUSTOM payload type(%d)", payloadType);
    return fallback;
}

bool IsValidPayloadType(uint32_t payloadType)
{
    constexpr uint32_t kLastPlain = 10;
    if (payloadType >= 1 && payloadType <= kLastPlain)
        return true;
    // The name table doubles as the list of extended-chunk types: 0x4006 has a name and is valid,
    // while the null entries at 0x4004 and 0x4005 make those invalid.
    return findText({TextRange{0x4001, kExtendedChunkPayloadTypes}}, payloadType) != nullptr;
}

// The offset counts from the start of an interface's registers. Offset 0x1C gives 0x0024 for
// interface 0, but 0x0600 + 0x80 + 0x1C = 0x069C for interface 1. The index is not range-checked
// here.
uint32_t GetNetworkInterfaceRegister(uint32_t interfaceIndex, uint32_t offset)
{
    if (interfaceIndex == 0)
        return kInterface0Base + offset;
    return kInterfaceBlockBase + kNetworkInterfaceStride * interfaceIndex + offset;
}

// Here the offset is the full address for interface 0, since these registers lie in the 0x0600
// block for interface 0 as well and need no special case: 0x064C becomes 0x06CC for interface 1.
uint32_t GetNetworkInterfaceBlockRegister(uint32_t interfaceIndex, uint32_t offset)
{
    return offset + kNetworkInterfaceStride * interfaceIndex;
}

// The address is split over two words, the high part first: 0x0008 and 0x000C for interface 0,
// 0x0680 and 0x0684 for interface 1.
uint32_t GetMACAddressHighRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x00);
}

uint32_t GetMACAddressLowRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x04);
}

uint32_t GetNetworkInterfaceCapabilityRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x08);
}

uint32_t GetNetworkInterfaceConfigurationRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x0C);
}

// Current IP address, subnet mask and gateway are 16 bytes apart, at offsets 0x1C, 0x2C and 0x3C.
// The 12 bytes before each are reserved blocks.
uint32_t GetCurrentIPAddressRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x1C);
}

uint32_t GetCurrentSubnetMaskRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x2C);
}

uint32_t GetCurrentDefaultGatewayRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceRegister(interfaceIndex, 0x3C);
}

// The persistent settings use absolute interface 0 addresses and so must go through the block
// variant; GetNetworkInterfaceRegister would add a base a second time.
uint32_t GetPersistentIPAddressRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceBlockRegister(interfaceIndex, 0x064C);
}

uint32_t GetPersistentSubnetMaskRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceBlockRegister(interfaceIndex, 0x065C);
}

uint32_t GetPersistentDefaultGatewayRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceBlockRegister(interfaceIndex, 0x066C);
}

// Follows the gateway word directly for interface 0; interface 1 has it at 0x06F0.
uint32_t GetLinkSpeedRegister(uint32_t interfaceIndex)
{
    return GetNetworkInterfaceBlockRegister(interfaceIndex, 0x0670);
}

// The base is the register's address for channel 0, so channel 2 has its port at 0x0D00 + 2 * 0x40
// = 0x0D80. The check comes first because a channel beyond the last would give an address in a
// different register area.
uint32_t GetStreamChannelRegister(uint32_t channel, uint32_t base)
{
    if (channel >= kStreamChannelCount)
        throw EGigEInvalidMemoryAddress(zv::sprintf(
            "Invalid channel index(%u). This index is not defined in the GigE Vision standard(max. value: %u)", channel,
            kStreamChannelCount));
    return base + kStreamChannelStride * channel;
}

uint32_t GetStreamChannelPortRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D00);
}

uint32_t GetStreamChannelPacketSizeRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D04);
}

uint32_t GetStreamChannelPacketDelayRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D08);
}

// Starts again at 0x18 within the channel, after the reserved bytes 0x0C to 0x17 that follow the
// packet delay.
uint32_t GetStreamChannelDestinationAddressRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D18);
}

uint32_t GetStreamChannelSourcePortRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D1C);
}

uint32_t GetStreamChannelCapabilityRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D20);
}

uint32_t GetStreamChannelConfigurationRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D24);
}

uint32_t GetStreamChannelZoneRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D28);
}

uint32_t GetStreamChannelZoneDirectionRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D2C);
}

uint32_t GetStreamChannelMaximumPacketCountRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D30);
}

uint32_t GetStreamChannelMaximumBlockSizeRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D34);
}

uint32_t GetStreamChannelMultiPartConfigurationRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D38);
}

// The last word of a channel's 0x40 bytes; the next channel's port register follows it.
uint32_t GetStreamChannelExtendedBootstrapAddressRegister(uint32_t channel)
{
    return GetStreamChannelRegister(channel, 0x0D3C);
}

// Reverses the stream channel getters. The register id numbers the 13 usable words of a channel
// from 0 to 12, in address order and without the reserved ones. For 0x0D58 the distance from
// 0x0D00 is 0x58, which gives channel 1, offset 0x18 and id 3, the destination address.
bool DecodeStreamChannelRegisterAddress(uint32_t address, uint32_t* pChannel, uint32_t* pRegisterId)
{
    // Id 0 is also the id of the port register, so only the return value tells a failure. The
    // channel is left unwritten here, but it is written for a reserved or unaligned address inside
    // the area.
    if (address < kStreamChannelFirst || address > kStreamChannelLast) {
        store(pRegisterId, 0);
        return false;
    }
    const uint32_t offset = (address - kStreamChannelFirst) % kStreamChannelStride;
    store(pChannel, (address - kStreamChannelFirst) / kStreamChannelStride);
    constexpr uint32_t kReservedFirst = 0x0C;
    constexpr uint32_t kReservedLast = 0x17;
    if (offset % 4 != 0 || (offset >= kReservedFirst && offset <= kReservedLast)) {
        store(pRegisterId, 0);
        return false;
    }
    // The three reserved words are skipped in the numbering: offset 0x08 has id 2 and offset 0x18
    // has id 6 - 3 = 3.
    store(pRegisterId, offset < kReservedFirst ? offset / 4 : offset / 4 - 3);
    return true;
}

// Each 16-byte group has two usable words, at offsets 0 and 4. 0x9814 gives group 1 with the mask
// flag set and returns true.
bool DecodeActionGroupRegisterAddress(uint32_t address, uint32_t* pGroup, bool* pIsMask)
{
    if (address < kActionGroupFirst || address > kActionGroupLast)
        return false;
    const uint32_t offset = (address - kActionGroupFirst) % kActionGroupStride;
    // Written before the verdict, so for the reserved word 0x9818 the group is 1 even though the
    // result is false. Outside the area nothing is written.
    store(pGroup, (address - kActionGroupFirst) / kActionGroupStride);
    if (pIsMask != nullptr)
        *pIsMask = offset == kActionGroupMaskOffset;
    return offset == 0 || offset == kActionGroupMaskOffset;
}

// Only the exact start address of an entry gives its size; an address inside a wide block returns
// 4.
uint32_t GetBootstrapRegisterSize(uint32_t address)
{
    for (const RegisterSize& entry : kRegisterSizes) {
        if (entry.address == address)
            return entry.size;
    }
    return 4;
}

// registerAddress must be the start of a register. For 0x0018, 12 bytes wide, a range of 8 bytes
// from 0x0020 overlaps in 0x0020 to 0x0023.
bool GetBootstrapRangeOverlap(uint32_t start, uint32_t length, uint32_t registerAddress, uint32_t* pFirst,
                              uint32_t* pLast)
{
    const uint64_t last = static_cast<uint64_t>(registerAddress) + GetBootstrapRegisterSize(registerAddress) - 1;
    return overlap(start, length, registerAddress, last, pFirst, pLast);
}

bool IsReservedBootstrapRange(uint32_t start, uint32_t length, uint32_t* pFirst, uint32_t* pLast)
{
    // Only the start is compared: a range that begins below the end and runs past it is still
    // examined.
    if (start >= kBootstrapEnd)
        return false;
    // The listed blocks are tested before the two repeating areas, so the reported overlap is the
    // first in this order and not always the lowest. A range from 0x0D00 to 0x8DFF reports the
    // block at 0x8D00 before the reserved word at 0x0D0C.
    for (const uint32_t block : kReservedBlocks) {
        if (GetBootstrapRangeOverlap(start, length, block, pFirst, pLast))
            return true;
    }
    // The decoder returns false for each word that is neither key nor mask, which within the area
    // means reserved.
    const auto isReservedActionGroupWord = [](uint32_t word) {
        return !DecodeActionGroupRegisterAddress(word, nullptr, nullptr);
    };
    if (touchesRefusedWord(start, length, kActionGroupFirst, kActionGroupLast, isReservedActionGroupWord, pFirst,
                           pLast))
        return true;
    const auto isReservedStreamChannelWord = [](uint32_t word) {
        return !DecodeStreamChannelRegisterAddress(word, nullptr, nullptr);
    };
    return touchesRefusedWord(start, length, kStreamChannelFirst, kStreamChannelLast, isReservedStreamChannelWord,
                              pFirst, pLast);
}

bool IsWriteOnlyBootstrapRange(uint32_t start, uint32_t length, uint32_t* pFirst, uint32_t* pLast)
{
    if (start >= kBootstrapEnd)
        return false;
    for (const uint32_t address : kWriteOnlyRegisters) {
        // The first match in table order ends the search, so a range over several of these
        // registers reports one.
        if (overlap(start, length, address, address + 3, pFirst, pLast))
            return true;
    }
    return false;
}

namespace {

// Five 6-bit fields and two reserved bits fill the word: file major from bit 26, minor from 20,
// subminor from 14, schema major from 8 and schema minor from 2.
constexpr uint32_t kVersionFieldMask = 0x3F;
constexpr uint32_t kFileMajorShift = 26;
constexpr uint32_t kFileMinorShift = 20;
constexpr uint32_t kFileSubminorShift = 14;
constexpr uint32_t kSchemaMajorShift = 8;
constexpr uint32_t kSchemaMinorShift = 2;
constexpr uint32_t kManifestReservedBits = 0x3;

// Clears the field before setting it, since or-ing alone would mix old and new bits. A value above
// 63 loses its upper bits and cannot spill into the neighbouring field: 64 is stored as 0. Null
// keeps the field.
void replaceField(uint32_t& entry, const uint32_t* pValue, uint32_t shift)
{
    if (pValue == nullptr)
        return;
    entry = (entry & ~(kVersionFieldMask << shift)) | ((*pValue & kVersionFieldMask) << shift);
}

} // namespace

// 0x0420C104 decodes to file version 1.2.3 and schema version 1.1. The two reserved bits are
// ignored.
void DecodeManifestEntryHeader(uint32_t entry, uint32_t* pFileMajor, uint32_t* pFileMinor, uint32_t* pFileSubminor,
                               uint32_t* pSchemaMajor, uint32_t* pSchemaMinor)
{
    store(pFileMajor, (entry >> kFileMajorShift) & kVersionFieldMask);
    store(pFileMinor, (entry >> kFileMinorShift) & kVersionFieldMask);
    store(pFileSubminor, (entry >> kFileSubminorShift) & kVersionFieldMask);
    store(pSchemaMajor, (entry >> kSchemaMajorShift) & kVersionFieldMask);
    store(pSchemaMinor, (entry >> kSchemaMinorShift) & kVersionFieldMask);
}

// Changes the entry in place, so a caller can replace one part and pass null for the others. The
// reserved bits are cleared even when all pointers are null.
void EncodeManifestEntryHeader(uint32_t& entry, const uint32_t* pFileMajor, const uint32_t* pFileMinor,
                               const uint32_t* pFileSubminor, const uint32_t* pSchemaMajor,
                               const uint32_t* pSchemaMinor)
{
    replaceField(entry, pFileMajor, kFileMajorShift);
    replaceField(entry, pFileMinor, kFileMinorShift);
    replaceField(entry, pFileSubminor, kFileSubminorShift);
    replaceField(entry, pSchemaMajor, kSchemaMajorShift);
    replaceField(entry, pSchemaMinor, kSchemaMinorShift);
    entry &= ~kManifestReservedBits;
}

// The size is part of the code itself, in bits 16 to 23: 0x010C0026 holds 0x0C and gives 12. No
// check is made that the code is a known format.
uint32_t GetPixelSizeInBits(uint32_t pixelFormat)
{
    return (pixelFormat >> 16) & 0xFF;
}

uint32_t GetPixelSizeInBytes(uint32_t pixelFormat)
{
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2. For packed formats, an image size
    // must therefore be computed from the bits.
    return (GetPixelSizeInBits(pixelFormat) + 7) / 8;
}

namespace {

// Both ends belong to the range.
struct CodeRange
{
    uint32_t first;
    uint32_t last;
};

// Each Bayer range holds the patterns in the order GR, RG, GB, BG, repeated.
constexpr CodeRange kBayerCodes[] = {
    {0x01080008, 0x0108000B}, {0x0110000C, 0x01100013}, {0x010C0026, 0x010C002D}, {0x0110002E, 0x01100031}};
// Listed one by one because the upper bits do not separate the families: 0x01080001 is mono and
// 0x01080008 is Bayer, with the same upper half. RGB and YUV codes share their top byte in the
// same way.
constexpr uint32_t kMonoCodes[] = {0x01010037, 0x01020038, 0x01040039, 0x01080001, 0x01080002, 0x01100003,
                                   0x010C0004, 0x01100005, 0x010C0006, 0x01100025, 0x01100007};
constexpr uint32_t kRGBCodes[] = {0x02180014, 0x02180015, 0x02200016, 0x02200017, 0x02300018, 0x02300019,
                                  0x0230001A, 0x0230001B, 0x02300033, 0x0220001C, 0x0220001D, 0x02240034,
                                  0x02100035, 0x02100036, 0x02180021, 0x02300022, 0x02300023, 0x02300024};
constexpr uint32_t kYUVCodes[] = {0x020C001E, 0x0210001F, 0x02180020, 0x02100032, 0x0218003A, 0x0210003B,
                                  0x020C003C, 0x0218003D, 0x0210003E, 0x020C003F, 0x02180040, 0x02100041,
                                  0x020C0042, 0x02100043, 0x02100044, 0x02100045};

template <size_t N> bool contains(const uint32_t (&codes)[N], uint32_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

} // namespace

// Derived from the parity lookup, so the two functions cannot disagree about which codes are
// Bayer.
bool IsBayerPixelFormat(uint32_t pixelFormat)
{
    return GetBayerParity(pixelFormat) >= 0;
}

// Matches the whole code exactly; a code missing from the list is not mono, whatever its upper
// bits say.
bool IsMonoPixelFormat(uint32_t pixelFormat)
{
    return contains(kMonoCodes, pixelFormat);
}

bool IsRGBPixelFormat(uint32_t pixelFormat)
{
    return contains(kRGBCodes, pixelFormat);
}

bool IsYUVPixelFormat(uint32_t pixelFormat)
{
    return contains(kYUVCodes, pixelFormat);
}

int32_t GetBayerParity(uint32_t pixelFormat)
{
    // Parity of GR, RG, GB, BG.
    constexpr std::array<int32_t, 4> kParities{0, 1, 3, 2};
    // Each range starts with GR and spans a multiple of four codes, which is what makes the
    // remainder by 4 select the pattern. 0x0110000E is 2 after its range start, so it is GB with
    // parity 3; 0x010C002D is 7 after, remainder 3, so it is BG with parity 2.
    for (const CodeRange& range : kBayerCodes) {
        if (pixelFormat >= range.first && pixelFormat <= range.last)
            return kParities[(pixelFormat - range.first) % 4];
    }
    // Negative because 0 is the parity of GR; IsBayerPixelFormat depends on this.
    return -1;
}

} // namespace zv::GigEVision
