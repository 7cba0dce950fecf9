#pragma once

#include <cstddef>
#include <cstdint>

// The register map of the maker's cameras as the GenTL device object writes it: addresses in the remote device's
// register space and the codes the firmware expects. 32-bit values travel in device byte order (network byte order
// on the transport layer "GEV", unchanged on every other) unless the name says "Network".
namespace zv::pelkanregisters {

// Non-volatile user data block (512 bytes).
constexpr uint64_t kUserDataAddress = 0x10800F0;
constexpr uint64_t kUserDataAddressArdex3 = 0x1080064;

// The "zvCustomData" flash section: Open writes the unlock code, Close the lock code.
constexpr uint64_t kCustomDataLockRegister = 0x10800E0;
constexpr uint32_t kCustomDataUnlockCode = 0x554E4C4B;
constexpr uint32_t kCustomDataLockCode = 0x4C4F434B;

// The newer register block (families 0x10003, 0x10005-0x10007, 0x10009, 0x1000A-0x1000D, 0x30004, 0x50000); serial,
// model and commit also serve family 0x20000.
constexpr uint64_t kSerialNumber = 0x1080000;
constexpr uint64_t kDeviceVersion = 0x1080010;
constexpr uint64_t kModelName = 0x1080030;
constexpr uint64_t kSensorType = 0x108005C;
constexpr uint64_t kSensorColorOption = 0x1080060;
constexpr uint64_t kKeyedIntData = 0x1080064;
constexpr uint64_t kKeyedStringData = 0x1080068;
constexpr size_t kKeyedStringDataBytes = 64;
constexpr uint64_t kDataKey = 0x10800A8;
constexpr uint64_t kCommit = 0x10800AC;
constexpr uint64_t kFirmwareStorageLocationNetwork = 0x10800DC;
constexpr uint64_t kMACOffsetHighNetwork = 0x10802F4;
constexpr uint64_t kMACOffsetLowNetwork = 0x10802F8;
// Written to kCommit: stores serial, model, version and MAC data, or sensor type and colour option.
constexpr uint32_t kModelDataCommitCode = 0x4D4F444C;
constexpr uint32_t kSensorDataCommitCode = 0x53454E53;

// The Ardex3 line (family 0x20000).
constexpr uint64_t kArdex3SensorType = 0x1080264;
constexpr uint64_t kArdex3SensorColorOption = 0x1080268;
constexpr uint64_t kArdex3KeyedIntData = 0x108026C;
constexpr uint64_t kArdex3KeyedStringData = 0x1080270;
constexpr size_t kArdex3KeyedStringDataBytes = 32;
constexpr uint64_t kArdex3DataKey = 0x1080290;

// The oldest Pelkan variant (family 0x10002); writes need its manufacturer mode.
constexpr uint64_t kOldestManufacturerName = 0xB0001000;
constexpr uint64_t kOldestModelName = 0xB0001020;
constexpr uint64_t kOldestSerialNumber = 0xB00010B0;
constexpr uint64_t kOldestMACHighNetwork = 0xB0001100;
constexpr uint64_t kOldestMACLowNetwork = 0xB0001104;
constexpr uint64_t kOldestCommitNetwork = 0xB0001200;
constexpr uint64_t kOldestManufacturerModeNetwork = 0xB0001204;
constexpr uint32_t kOldestFlashCommitCode = 0x464C5348;
constexpr uint32_t kOldestManufacturerModeEnterCode = 0x4D414E55;
constexpr uint32_t kOldestManufacturerModeLeaveCode = 0x55534552;

// Keys of the keyed data items.
constexpr int32_t kKeySensorRevisionMajor = 0x13;
constexpr int32_t kKeySensorRevisionMinor = 0x14;
constexpr int32_t kKeySensorCode = 0x15;
constexpr int32_t kKeyDeviceRevision = 0x23;
constexpr int32_t kKeyDevicePartNumber = 0x24;
constexpr int32_t kKeyArdex3Serial = 0x63;
// The version of this library, packed 0xAABBBBCC (major, minor, release).
constexpr int32_t kKeyLibraryVersion = 0x81;

} // namespace zv::pelkanregisters
