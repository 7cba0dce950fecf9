#pragma once

#include <cstddef>
#include <cstdint>

// GigE Vision protocol tables: GVCP command and status codes with their texts, GVSP payload types, the address
// arithmetic of the bootstrap register map (network interfaces, stream channels, action groups, manifest table)
// with register sizes and reserved areas, and the classes of GigE Vision pixel format codes. Addresses are byte
// addresses of the device's register space. Text functions return constants, or for a value outside their table a
// text in a 64-byte buffer of the calling thread that the function's next such value there overwrites. Every
// output pointer may be null (the output is skipped). Pure; callable from any thread.
namespace zv::GigEVision {

constexpr uint16_t kGVCPPort = 3956;
// Largest GVCP packet built or received: the 8-byte header and at most 540 payload bytes.
constexpr size_t kGVCPMaxPacketSize_bytes = 548;
constexpr size_t kGVCPHeaderSize_bytes = 8;
constexpr size_t kGVCPMaxPayloadSize_bytes = kGVCPMaxPacketSize_bytes - kGVCPHeaderSize_bytes;
constexpr uint8_t kGVCPKey = 0x42;
// Command flag: the device is to acknowledge.
constexpr uint8_t kGVCPFlagAcknowledge = 0x01;

// Command codes; the acknowledge of a command is its code + 1.
constexpr uint16_t kGVCPDiscovery = 0x0002;
constexpr uint16_t kGVCPForceIP = 0x0004;
constexpr uint16_t kGVCPPacketResend = 0x0040;
constexpr uint16_t kGVCPReadReg = 0x0080;
constexpr uint16_t kGVCPWriteReg = 0x0082;
constexpr uint16_t kGVCPReadMem = 0x0084;
constexpr uint16_t kGVCPWriteMem = 0x0086;
constexpr uint16_t kGVCPPendingAck = 0x0089;
constexpr uint16_t kGVCPEvent = 0x00C0;
constexpr uint16_t kGVCPEventData = 0x00C2;
constexpr uint16_t kGVCPAction = 0x0100;

constexpr uint16_t kGEVStatusSuccess = 0x0000;
constexpr uint16_t kGEVStatusNotImplemented = 0x8001;
constexpr uint16_t kGEVStatusInvalidHeader = 0x800E;

// "cvDiscovery", "cvReadRegAck", ...; others "UNKNOWN COMMAND(0x%04x)".
const char* GVCPCommandToString(uint32_t command);
// "GEV_STATUS_SUCCESS", ... (0xC000 up: statuses of the system's own cameras); others "UNKNOWN STATUS(0x%04x)".
const char* GEVStatusToString(uint32_t status);
// "Image", "Raw Data", ..., "Image(Extended chunk)", ...; others "UNKNOWN OR CUSTOM payload type(%d)".
const char* PayloadTypeToString(int32_t payloadType);
// 1..10 and their extended-chunk forms 0x4001, 0x4002, 0x4003, 0x4006 .. 0x400A (GenDC, 11, is not valid).
bool IsValidPayloadType(uint32_t payloadType);

// Network-interface registers of interface index (0..3); interface 0 has its own map below 0x0600.
uint32_t GetNetworkInterfaceRegister(uint32_t interfaceIndex, uint32_t offset);
uint32_t GetNetworkInterfaceBlockRegister(uint32_t interfaceIndex, uint32_t offset);
uint32_t GetMACAddressHighRegister(uint32_t interfaceIndex);
uint32_t GetMACAddressLowRegister(uint32_t interfaceIndex);
uint32_t GetNetworkInterfaceCapabilityRegister(uint32_t interfaceIndex);
uint32_t GetNetworkInterfaceConfigurationRegister(uint32_t interfaceIndex);
uint32_t GetCurrentIPAddressRegister(uint32_t interfaceIndex);
uint32_t GetCurrentSubnetMaskRegister(uint32_t interfaceIndex);
uint32_t GetCurrentDefaultGatewayRegister(uint32_t interfaceIndex);
uint32_t GetPersistentIPAddressRegister(uint32_t interfaceIndex);
uint32_t GetPersistentSubnetMaskRegister(uint32_t interfaceIndex);
uint32_t GetPersistentDefaultGatewayRegister(uint32_t interfaceIndex);
uint32_t GetLinkSpeedRegister(uint32_t interfaceIndex);

// Number of stream channels the register map has room for.
constexpr uint32_t kStreamChannelCount = 512;
// base + 0x40 * channel; a channel of kStreamChannelCount or above throws EGigEInvalidMemoryAddress.
uint32_t GetStreamChannelRegister(uint32_t channel, uint32_t base);
uint32_t GetStreamChannelPortRegister(uint32_t channel);
uint32_t GetStreamChannelPacketSizeRegister(uint32_t channel);
uint32_t GetStreamChannelPacketDelayRegister(uint32_t channel);
uint32_t GetStreamChannelDestinationAddressRegister(uint32_t channel);
uint32_t GetStreamChannelSourcePortRegister(uint32_t channel);
uint32_t GetStreamChannelCapabilityRegister(uint32_t channel);
uint32_t GetStreamChannelConfigurationRegister(uint32_t channel);
uint32_t GetStreamChannelZoneRegister(uint32_t channel);
uint32_t GetStreamChannelZoneDirectionRegister(uint32_t channel);
uint32_t GetStreamChannelMaximumPacketCountRegister(uint32_t channel);
uint32_t GetStreamChannelMaximumBlockSizeRegister(uint32_t channel);
uint32_t GetStreamChannelMultiPartConfigurationRegister(uint32_t channel);
uint32_t GetStreamChannelExtendedBootstrapAddressRegister(uint32_t channel);

// For an address of the stream-channel area (0x0D00 .. 0x8CFF): *pChannel = its channel, and true with *pRegisterId
// (0 .. 12, the registers in address order without the reserved words at offsets 0x0C .. 0x17) for an aligned
// register; false with *pRegisterId = 0 for a reserved or unaligned address. Outside the area false, *pChannel
// untouched.
bool DecodeStreamChannelRegisterAddress(uint32_t address, uint32_t* pChannel, uint32_t* pRegisterId);
// For an address of the action-group area (0x9800 .. 0x9FF7): *pGroup and *pIsMask, and true for a group's key
// (offset 0) and mask (offset 4) words. Outside the area false with the outputs untouched.
bool DecodeActionGroupRegisterAddress(uint32_t address, uint32_t* pGroup, bool* pIsMask);

// Bytes of the bootstrap register or block at address (4 for every address without an entry of its own).
uint32_t GetBootstrapRegisterSize(uint32_t address);
// Whether the bytes [start, start + length) overlap the register at registerAddress; on overlap *pFirst and *pLast
// receive the overlapping bytes' first and last address. An empty range overlaps nothing.
bool GetBootstrapRangeOverlap(uint32_t start, uint32_t length, uint32_t registerAddress, uint32_t* pFirst,
                              uint32_t* pLast);
// Whether the range touches a reserved area of the bootstrap map (below 0xA000): the reserved blocks, the words of
// the action-group area other than keys and masks, and the reserved words of the stream channels. *pFirst and
// *pLast receive the first such overlap.
bool IsReservedBootstrapRange(uint32_t start, uint32_t length, uint32_t* pFirst, uint32_t* pLast);
// Whether the range touches a write-only register of the bootstrap map, with the first such overlap.
bool IsWriteOnlyBootstrapRange(uint32_t start, uint32_t length, uint32_t* pFirst, uint32_t* pLast);

// The first word of a manifest table entry: bits 31-26 file version major, 25-20 minor, 19-14 subminor, 13-8
// schema version major, 7-2 minor, 1-0 reserved.
void DecodeManifestEntryHeader(uint32_t entry, uint32_t* pFileMajor, uint32_t* pFileMinor, uint32_t* pFileSubminor,
                               uint32_t* pSchemaMajor, uint32_t* pSchemaMinor);
// Replaces each field of entry whose value is given (modulo 64) and clears the reserved bits.
void EncodeManifestEntryHeader(uint32_t& entry, const uint32_t* pFileMajor, const uint32_t* pFileMinor,
                               const uint32_t* pFileSubminor, const uint32_t* pSchemaMajor,
                               const uint32_t* pSchemaMinor);

// Bits 16-23 of a pixel format code, and the whole bytes that hold them.
uint32_t GetPixelSizeInBits(uint32_t pixelFormat);
uint32_t GetPixelSizeInBytes(uint32_t pixelFormat);
// The classes of the GigE Vision pixel format codes.
bool IsBayerPixelFormat(uint32_t pixelFormat);
bool IsMonoPixelFormat(uint32_t pixelFormat);
bool IsRGBPixelFormat(uint32_t pixelFormat);
bool IsYUVPixelFormat(uint32_t pixelFormat);
// The Bayer mosaic parity of a Bayer code (0 GR, 1 RG, 2 BG, 3 GB), -1 for any other code.
int32_t GetBayerParity(uint32_t pixelFormat);

} // namespace zv::GigEVision
