/*
 * Presents one USB3 Vision camera as a GenTL device module, from its discovery record to its open
 * control connection. Discovery data is mirrored into a local register block through
 * WithRegisters, while ReadRemote, WriteRemote and the ReadRegister family talk to the camera
 * itself. Open checks the access locks, opens the USB device and then walks from the fixed GenCP
 * addresses to the SBRM and on to the stream and event registers, so later steps depend on
 * addresses read by earlier ones. An exception during that walk ends in CleanUp, which Close uses
 * as well.
 */
#include "u3v/DeviceModuleU3V.h"

#include "praxen/DeviceAccessLock.h"
#include "praxen/DevicePort.h"
#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/eventHandles.h"
#include "praxen/userBufferHelpers.h"
#include "u3v/genCPPackets.h"
#include "u3v/ownCameras.h"
#include "u3v/u3vTexts.h"
#include "u3v/usbDescriptors.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

using namespace u3vBootstrap;
using namespace u3vDeviceRegisters;

namespace {

constexpr char kUnknownText[] = "UNKNOWN";
constexpr uint32_t kDeviceTypeU3V = 8;
constexpr uint64_t kTimestampFrequency_Hz = 1000000000;

// A manifest entry: file version, file format, schema version, register address, file size and SHA-1.
constexpr size_t kManifestEntrySize_bytes = 44;
// Entries lie 64 bytes apart although only the first 44 bytes of each are read, and the 64-bit
// entry count fills the first 8 bytes of the table. Counting from 0, entry 2 starts 8 + 2 * 64 =
// 136 bytes after the table address.
constexpr uint64_t kManifestEntryStride_bytes = 64;
constexpr uint64_t kManifestFirstEntryOffset = 8;
constexpr size_t kSHA1Size_bytes = 20;

// The text of a 32-bit USB3 Vision version number, major in the high half.
void splitVersion(const std::string& text, uint32_t& major, uint32_t& minor)
{
    // A text that parses to 0x00010002 gives major 1 and minor 2.
    uint32_t value = 0;
    zv::stringToUInt32(text, &value, false);
    major = value >> 16;
    minor = value & 0xFFFF;
}

std::string upperCase(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 0x7F can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

// The order of the steps matters. The log writer has to exist before SetDiscoveryInfo, which logs
// a missing serial number, and SetDiscoveryInfo has to run before the version registers are read
// for the log line, because it is what fills them.
DeviceModuleU3V::DeviceModuleU3V(const zv::USBDeviceRecord& discoveryRecord, uint32_t deviceIndex,
                                 InterfaceModule* pParent)
    : DeviceModule(pParent), discovery(discoveryRecord)
{
    m_pDeviceEvent = std::make_unique<GenTLDeviceEventU3V>();
    WithRegisters([](RegisterBlock& registers) { registers.Write32(kFeaturesImplemented, kImplementedFeatures); });
    CreateLogWriter(ownCameras::isArdex3Camera(discovery.vendorID, discovery.productID) ? "zvArdex3"
                                                                                        : "USB3VisionDevice",
                    deviceIndex);
    m_pDeviceEvent->SetLogWriter(GetLogWriter());
    Attach(m_pDeviceEvent.get());
    SetDiscoveryInfo();
    CreateControlChannelLock(GetDeviceID());
    SetRemotePort(std::make_unique<DevicePort>(this, false));
    GetLogWriter()->writeInformation(
        "%s: Device %s created at %s. This device claims to be compliant with version %u.%u of the GenCP spec. and "
        "with version %u.%u of the USB3 Vision spec.\n",
        "DeviceModuleU3V", GetDeviceID().c_str(),
        pParent != nullptr ? pParent->GetInfoString(INTERFACE_INFO_ID).c_str() : "",
        ReadVersionRegister(kGenCPVersionMajor), ReadVersionRegister(kGenCPVersionMinor),
        ReadVersionRegister(kU3vVersionMajor), ReadVersionRegister(kU3vVersionMinor));
    WithRegisters([](RegisterBlock& registers) { registers.Write32(deviceRegisters::kDeviceType, kDeviceTypeU3V); });
    // A record without a GUID falls back to the device ID. The result is upper case in both cases
    // and serves as the name of the device in the messages of Open and Close.
    const auto guid = discovery.strings.find(zv::usDeviceGUID);
    deviceGUID = upperCase(guid != discovery.strings.end() ? guid->second : GetDeviceID());
    Ardex3CheckForOutdatedBootProgrammer();
}

// The event object is a member and outlives this body, so it is detached, loses its log writer and
// gives up its slot while the module still exists.
DeviceModuleU3V::~DeviceModuleU3V()
{
    Detach(m_pDeviceEvent.get());
    m_pDeviceEvent->ClearLogWriter();
    ReleaseRemoteDeviceEventSlot(m_pDeviceEvent.get());
}

// The fallback replaces a missing key, not an empty value: a string that is present but empty is
// returned as it is.
std::string DeviceModuleU3V::DiscoveryString(uint32_t key, const std::string& fallback) const
{
    const auto found = discovery.strings.find(key);
    return found != discovery.strings.end() ? found->second : fallback;
}

void DeviceModuleU3V::SetDiscoveryInfo()
{
    // The serial number from the USB3 Vision descriptor wins and the plain USB one is used if that
    // key is missing. With neither text the module is still set up, but its ID then ends in the
    // underscore.
    serialNumber = DiscoveryString(zv::usU3VSerialNumber, DiscoveryString(zv::usSerialNumber));
    if (serialNumber.empty()) {
        GetLogWriter()->writeError("%s(%d): Failed to read serial number from device.\n", "SetDiscoveryInfo", __LINE__);
    }
    // This must match the format of makeDeviceIdentifier, which builds the keys of the
    // DeviceEnumerator table.
    const std::string deviceID =
        zv::sprintf("VID%04X_PID%04X_%s", discovery.vendorID, discovery.productID, serialNumber.c_str());
    const std::string vendor = DiscoveryString(zv::usVendorName, DiscoveryString(zv::usManufacturer, kUnknownText));
    const std::string model = DiscoveryString(zv::usModelName, DiscoveryString(zv::usProduct, kUnknownText));
    uint32_t genCPMajor = 0;
    uint32_t genCPMinor = 0;
    uint32_t u3vMajor = 0;
    uint32_t u3vMinor = 0;
    splitVersion(DiscoveryString(zv::usGenCPVersion), genCPMajor, genCPMinor);
    splitVersion(DiscoveryString(zv::usU3VVersion), u3vMajor, u3vMinor);
    WithRegisters([&](RegisterBlock& registers) {
        registers.WriteText(deviceRegisters::kDeviceID, deviceRegisters::kDeviceIDBytes, deviceID);
        registers.WriteText(deviceRegisters::kDeviceSerialNumber, deviceRegisters::kDeviceSerialNumberBytes,
                            DiscoveryString(zv::usU3VSerialNumber, kUnknownText));
        registers.WriteText(kDeviceUserID, kDeviceUserIDBytes, DiscoveryString(zv::usUserDefinedName, kUnknownText));
        registers.WriteText(deviceRegisters::kDeviceVendorName, deviceRegisters::kDeviceVendorNameBytes, vendor);
        registers.WriteText(deviceRegisters::kDeviceModelName, deviceRegisters::kDeviceModelNameBytes, model);
        registers.WriteText(kDeviceFamilyName, kDeviceFamilyNameBytes, DiscoveryString(zv::usFamilyName, kUnknownText));
        registers.WriteText(kDeviceVersion, kDeviceVersionBytes, DiscoveryString(zv::usDeviceVersion, kUnknownText));
        registers.WriteText(kU3VDeviceGUID, kU3VDeviceGUIDBytes, DiscoveryString(zv::usDeviceGUID, kUnknownText));
        registers.WriteText(kDeviceManufacturerInfo, kDeviceManufacturerInfoBytes,
                            DiscoveryString(zv::usManufacturerInfo, kUnknownText));
        registers.Write32(kGenCPVersionMajor, genCPMajor);
        registers.Write32(kGenCPVersionMinor, genCPMinor);
        registers.Write32(kU3vVersionMajor, u3vMajor);
        registers.Write32(kU3vVersionMinor, u3vMinor);
    });
    // The display name is requested after the new texts are stored and outside both register
    // callbacks, so it gets a block of its own.
    const std::string displayName = GetInfoString(DEVICE_INFO_DISPLAYNAME);
    WithRegisters([&](RegisterBlock& registers) {
        registers.WriteText(kDeviceDisplayName, kDeviceDisplayNameBytes, displayName);
    });
    Ardex3CheckForOutdatedBootProgrammer();
}

// SetDiscoveryInfo takes no device lock itself. It is held here so that replacing the record and
// rewriting the registers form one step for others that use the same lock.
void DeviceModuleU3V::UpdateDiscoveryInfo(const zv::USBDeviceRecord& record)
{
    std::scoped_lock lock(GetDeviceLock());
    discovery = record;
    SetDiscoveryInfo();
}

std::string DeviceModuleU3V::AccessLockName() const
{
    return GetDeviceID() + DeviceAccessLock::kBaseNameSuffix;
}

// Without a remote port there is no access, so this can be asked at any time, unlike ReadRemote
// and WriteRemote, which use the port unchecked.
bool DeviceModuleU3V::HasControlChannelAccess() const
{
    const DevicePort* pPort = GetRemotePort();
    return pPort != nullptr && pPort->HasReadAccess();
}

// The cases handled here are answered from the discovery record, the cached serial number or the
// parent interface, without asking the camera. They do not use the UNKNOWN text that
// SetDiscoveryInfo puts into registers for missing strings.
std::string DeviceModuleU3V::GetInfoString(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_USER_DEFINED_NAME:
        return DiscoveryString(zv::usUserDefinedName);
    case DEVICE_INFO_SERIAL_NUMBER:
        return serialNumber;
    case DEVICE_INFO_VERSION:
        return DiscoveryString(zv::usDeviceVersion);
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
        return DiscoveryString(zv::usManufacturerInfo);
    case DEVICE_INFO_ADAPTERNAME:
        if (GetParentInterface() == nullptr) {
            return "";
        }
        return GetParentInterface()->GetInfoString(INTERFACE_INFO_NAME);
    default:
        return DeviceModule::GetInfoString(iInfoCmd);
    }
}

// String commands go through GetInfoString, so both ways of asking yield the same text. Flags are
// delivered as a single byte, and features that are not offered answer 0 here instead of being
// passed to the base class.
void DeviceModuleU3V::GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_USER_DEFINED_NAME:
    case DEVICE_INFO_SERIAL_NUMBER:
    case DEVICE_INFO_VERSION:
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
    case DEVICE_INFO_ADAPTERNAME:
        zv::CopyStringToUserBuffer(GetInfoString(iInfoCmd), static_cast<char*>(pBuffer), piSize);
        return;
    case DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME:
        zv::CopyValueToUserBuffer<uint8_t>(1, pBuffer, piSize);
        return;
    case DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED:
        zv::CopyValueToUserBuffer<uint8_t>(bootProgrammerOutdated ? 1 : 0, pBuffer, piSize);
        return;
    case DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED:
    case DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER:
    case DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER:
        zv::CopyValueToUserBuffer<uint8_t>(0, pBuffer, piSize);
        return;
    default:
        DeviceModule::GetInfoValue(iInfoCmd, pBuffer, piSize);
    }
}

INFO_DATATYPE DeviceModuleU3V::GetInfoDataType(DEVICE_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO:
    case DEVICE_INFO_ADAPTERNAME:
        return INFO_DATATYPE_STRING;
    case DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME:
    case DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED:
    case DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER:
    case DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER:
        return INFO_DATATYPE_BOOL8;
    default:
        return DeviceModule::GetInfoDataType(iInfoCmd);
    }
}

// The index comes from the discovery record and may lie beyond the table; a speed of 0 then stands
// for unknown.
uint64_t DeviceModuleU3V::GetLinkSpeed()
{
    return discovery.speedIndex < std::size(kLinkSpeeds_Bps) ? kLinkSpeeds_Bps[discovery.speedIndex] : 0;
}

std::string DeviceModuleU3V::GetModelName()
{
    return DeviceModule::GetInfoString(DEVICE_INFO_MODEL);
}

// A pipe object alone proves nothing, because HandleInterfaceDescriptor can leave a placeholder
// with endpoint address 0. The EIRM values are checked too, since SetUpEvents may return before it
// has read them or may find them to be 0.
bool DeviceModuleU3V::SupportsMessageChannel() const
{
    return eventPipe && eventPipe->getEndpointAddress() != 0 && eirmAddress != 0 && eirmLength != 0;
}

std::string DeviceModuleU3V::GetRemotePortID() const
{
    return zv::sprintf("%s_%s_%s_Control_Port", kProducerVendorName, "Device", GetDeviceID().c_str());
}

// An open module reports its own access mode, a closed one what the access locks still permit. The
// exclusive lock is tested before the control lock, so a device that holds both is reported as
// BUSY and not as READONLY.
int32_t DeviceModuleU3V::GetCurrentAccessStatus()
{
    if (IsOpen()) {
        switch (GetAccessMode()) {
        case DEVICE_ACCESS_NONE:
            return DEVICE_ACCESS_STATUS_NOACCESS;
        case DEVICE_ACCESS_READONLY:
            return DEVICE_ACCESS_STATUS_OPEN_READONLY;
        case DEVICE_ACCESS_CONTROL:
        case DEVICE_ACCESS_EXCLUSIVE:
            return DEVICE_ACCESS_STATUS_OPEN_READWRITE;
        default:
            return DEVICE_ACCESS_STATUS_UNKNOWN;
        }
    }
    if (!accessLock) {
        return DEVICE_ACCESS_STATUS_UNKNOWN;
    }
    if (accessLock->IsExclusiveLocked()) {
        return DEVICE_ACCESS_STATUS_BUSY;
    }
    if (accessLock->IsControlLocked()) {
        return DEVICE_ACCESS_STATUS_READONLY;
    }
    return DEVICE_ACCESS_STATUS_READWRITE;
}

// This and WriteRemote report failures by exception. Code that wants to carry on after a failed
// access uses ReadRegister or WriteRegister instead, which turn the exception into false.
void DeviceModuleU3V::ReadRemote(uint64_t address, void* pBuffer, size_t* piSize)
{
    if (!GetRemotePort()->HasReadAccess()) {
        throw zv::ETLAccessDenied(zv::sprintf("No read access to device %s(current access %s)", GetDeviceID().c_str(),
                                              zv::DeviceAccessStatusToString(GetCurrentAccessStatus())));
    }
    ReadMemoryChunked(address, static_cast<uint8_t*>(pBuffer), *piSize);
}

void DeviceModuleU3V::WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize)
{
    if (!GetRemotePort()->HasWriteAccess()) {
        throw zv::ETLAccessDenied(zv::sprintf("No write access to device %s(current access %s)", GetDeviceID().c_str(),
                                              zv::DeviceAccessStatusToString(GetCurrentAccessStatus())));
    }
    WriteMemoryChunked(address, static_cast<const uint8_t*>(pBuffer), *piSize);
}

// Missing read access returns false without a log entry, whereas a failed transfer is logged. Only
// zv::Ezv and types derived from it are caught; other exceptions reach the caller.
bool DeviceModuleU3V::ReadRegister(uint64_t address, void* pDestination, size_t* pSize)
{
    if (!GetRemotePort()->HasReadAccess()) {
        return false;
    }
    try {
        ReadRemote(address, pDestination, pSize);
        return true;
    } catch (const zv::Ezv& e) {
        GetLogWriter()->writeError("%s.\n", e.getErrorString().c_str());
        return false;
    }
}

// Transfers four bytes whatever the register, so pSource must point to at least that many. No byte
// order is converted here: the caller supplies them in little endian, as genCP::putUInt32LE writes
// them.
bool DeviceModuleU3V::WriteRegister(uint64_t address, const void* pSource)
{
    if (!GetRemotePort()->HasWriteAccess()) {
        GetLogWriter()->writeError("%s: No write access to device %s(current access %s)\n", "WriteRegister",
                                   GetDeviceID().c_str(), zv::DeviceAccessStatusToString(GetCurrentAccessStatus()));
        return false;
    }
    try {
        size_t size = sizeof(uint32_t);
        WriteMemoryChunked(address, static_cast<const uint8_t*>(pSource), size);
        return true;
    } catch (const zv::Ezv& e) {
        GetLogWriter()->writeError("%s.\n", e.getErrorString().c_str());
        return false;
    }
}

// The bytes are decoded explicitly as little endian, which keeps the result independent of the
// host. An empty optional means that the read failed, so callers can tell this from a register
// that really holds 0. Those that use value_or(0) give up that difference on purpose.
std::optional<uint32_t> DeviceModuleU3V::ReadRegister32(uint64_t address)
{
    uint8_t bytes[sizeof(uint32_t)] = {};
    size_t size = sizeof(bytes);
    return ReadRegister(address, bytes, &size) ? std::optional(genCP::getUInt32LE(bytes)) : std::nullopt;
}

std::optional<uint64_t> DeviceModuleU3V::ReadRegister64(uint64_t address)
{
    uint8_t bytes[sizeof(uint64_t)] = {};
    size_t size = sizeof(bytes);
    return ReadRegister(address, bytes, &size) ? std::optional(genCP::getUInt64LE(bytes)) : std::nullopt;
}

// Reads the local register block and not the camera, so the versions that SetDiscoveryInfo stored
// are available while the device is closed.
uint32_t DeviceModuleU3V::ReadVersionRegister(uint64_t address) const
{
    return WithRegisters([address](const RegisterBlock& registers) { return registers.Read32(address); });
}

bool DeviceModuleU3V::IsGenCPVersionAtLeast(uint32_t major, uint32_t minor) const
{
    const uint32_t own = ReadVersionRegister(kGenCPVersionMajor);
    return own != major ? own > major : ReadVersionRegister(kGenCPVersionMinor) >= minor;
}

bool DeviceModuleU3V::IsU3VVersionAtLeast(uint32_t major, uint32_t minor) const
{
    const uint32_t own = ReadVersionRegister(kU3vVersionMajor);
    return own != major ? own > major : ReadVersionRegister(kU3vVersionMinor) >= minor;
}

// Needs sbrmAddress, so it gives a meaningful count only after OpenBootstrapRegisters has read
// that address. A failed read counts as no channels.
uint32_t DeviceModuleU3V::ReadStreamChannelCount()
{
    return ReadRegister32(sbrmAddress + kNumberOfStreamChannels).value_or(0);
}

std::string DeviceModuleU3V::ReadStringRegister(uint64_t address, size_t size)
{
    std::vector<char> text(size, '\0');
    size_t read = size;
    if (!ReadRegister(address, text.data(), &read)) {
        return "";
    }
    // A text that fills the whole register has no terminator, so the search for the end is limited
    // to the size of the buffer.
    return std::string(text.data(), strnlen(text.data(), size));
}

// Walks the manifest table of the camera and makes one URL per readable entry. urls is cleared
// first, so a failed read of the table address leaves it empty, and a failed read of the count is
// treated as a table without entries. An entry that can't be read is skipped and the others are
// still returned.
void DeviceModuleU3V::DeviceGetURLs(std::vector<zv::PortURLInfo>& urls)
{
    static constexpr char kOperation[] = "DeviceGetURLs";
    urls.clear();
    const std::optional<uint64_t> tableAddress = ReadRegister64(kManifestTableAddress);
    if (!tableAddress) {
        return;
    }
    const uint64_t count = ReadRegister64(*tableAddress).value_or(0);
    // The count comes from the device and is not trusted. Without the limit, a wrong value would
    // keep the loop below reading registers for a very long time.
    if (count > kMaxManifestEntries) {
        GetLogWriter()->writeError("%s: Device '%s' reports %lu manifest entries; only the first %lu are read.\n",
                                   kOperation, GetDeviceID().c_str(), static_cast<unsigned long>(count),
                                   static_cast<unsigned long>(kMaxManifestEntries));
    }
    const std::string deviceID = GetDeviceID();
    for (uint64_t i = 0; i < std::min(count, kMaxManifestEntries); ++i) {
        uint64_t entryAddress = 0;
        // The table address is also supplied by the device. If the sum wraps around 64 bits, later
        // entries would wrap too, so the loop ends instead of reading from an unrelated low
        // address.
        if (__builtin_add_overflow(*tableAddress, kManifestFirstEntryOffset + kManifestEntryStride_bytes * i,
                                   &entryAddress)) {
            break;
        }
        uint8_t bytes[kManifestEntrySize_bytes] = {};
        size_t size = sizeof(bytes);
        if (!ReadRegister(entryAddress, bytes, &size)) {
            continue;
        }
        // The file version is stored with its lowest part first: the bytes 05 00 02 01 mean
        // subminor 5, minor 2 and major 1, which is version 1.2.5. The third word holds the file
        // format and is used below to choose the file extension.
        uint16_t words[3] = {genCP::getUInt16LE(bytes), genCP::getUInt16LE(bytes + 2), genCP::getUInt16LE(bytes + 4)};
        zv::PortURLInfo info;
        info.scheme = 0;
        info.registerAddress = genCP::getUInt64LE(bytes + 8);
        info.fileSize = genCP::getUInt64LE(bytes + 16);
        info.fileVersionPresent = true;
        info.fileVersionSubminor = words[0];
        info.fileVersionMinor = bytes[2];
        info.fileVersionMajor = bytes[3];
        info.schemaVersionPresent = true;
        info.schemaVersionMinor = bytes[6];
        info.schemaVersionMajor = bytes[7];
        info.fileName = zv::sprintf("%s@XMLVersion_%d_%d_%d@SchemaVersion_%d_%d", deviceID.c_str(),
                                    info.fileVersionMajor, info.fileVersionMinor, info.fileVersionSubminor,
                                    info.schemaVersionMajor, info.schemaVersionMinor);
        // Address and size are written in hexadecimal without a prefix, as GenTL expects in local
        // URLs. An address of 0x10000, a size of 0x2000 and schema 1.1 end in
        // ";10000;2000?SchemaVersion=1.1.0".
        info.url =
            zv::sprintf("local:%s.%s;%lX;%lX?SchemaVersion=%d.%d.0", info.fileName.c_str(),
                        zv::ManifestFileTypeName(words), static_cast<unsigned long>(info.registerAddress),
                        static_cast<unsigned long>(info.fileSize), info.schemaVersionMajor, info.schemaVersionMinor);
        // The hash is copied as 20 raw bytes, not as hexadecimal text. The explicit length
        // matters, because a hash may contain zero bytes.
        info.sha1Hash.assign(reinterpret_cast<const char*>(bytes + 24), kSHA1Size_bytes);
        urls.push_back(std::move(info));
    }
}

// The first pipe for a slot wins, and a later call changes nothing, not even through reset. The
// guard covers the test, the creation and the reset, so nobody who holds the control channel sees
// a half-prepared pipe.
void DeviceModuleU3V::CreatePipe(std::unique_ptr<U3VPipe>& slot, uint8_t interfaceNumber, uint8_t endpointAddress,
                                 size_t size, bool reset)
{
    const ControlChannelGuard guard(*this);
    if (slot) {
        return;
    }
    slot = std::make_unique<U3VPipe>(interfaceNumber, endpointAddress, size, size);
    if (reset) {
        AbortAndResetPipe(slot.get());
    }
}

// Records the interface number before an endpoint is known, by means of a placeholder pipe with
// endpoint address and sizes of 0. Seeing the same interface again is fine, while a second one
// with another number is logged and ignored, so the first one found stays in use.
void DeviceModuleU3V::HandleInterfaceDescriptor(std::unique_ptr<U3VPipe>& slot, uint8_t interfaceNumber,
                                                const char* name)
{
    if (!slot) {
        slot = std::make_unique<U3VPipe>(interfaceNumber, 0, 0, 0);
        return;
    }
    if (slot->getInterfaceNumber() != interfaceNumber) {
        GetLogWriter()->writeError(
            "%s: Additional '%s' interface detected at index %d while another one has already been reported at "
            "index %d. Skipped.\n",
            "HandleInterfaceDescriptor", name, interfaceNumber, slot->getInterfaceNumber());
    }
}

void DeviceModuleU3V::DeleteControlPipes()
{
    controlOutPipe.reset();
    controlInPipe.reset();
}

// Adapts the buffer of a control pipe to the transfer length that the device announces at the
// given address. If the register can't be read, the pipe keeps its present buffer. A length
// outside the supported range throws and so ends the open, because either the smallest packet
// would not fit or the allocation would follow an arbitrary device value.
void DeviceModuleU3V::ValidatePipeBuffer(uint64_t address, U3VPipe* pPipe)
{
    static constexpr char kOperation[] = "ValidatePipeBuffer";
    const std::optional<uint32_t> value = ReadRegister32(address);
    if (!value) {
        return;
    }
    const uint32_t length = *value;
    // Commands and acknowledges have different minimum sizes, and the pipe itself tells which one
    // applies.
    const bool isCommand = pPipe == controlOutPipe.get();
    const size_t minimum = isCommand ? genCP::kMinCommandBufferSize_bytes : genCP::kMinAcknowledgeBufferSize_bytes;
    if (length < minimum || length > kMaximumTransferLength_bytes) {
        throw zv::ETLAccessDenied(zv::sprintf(
            "%s: Device %s reports a maximum transfer length of %u at address 0x%lx for endpoint 0x%02X, which is "
            "outside the range this driver supports(%zu to %u bytes).\n",
            kOperation, GetDeviceID().c_str(), length, static_cast<unsigned long>(address), pPipe->getEndpointAddress(),
            minimum, kMaximumTransferLength_bytes));
    }
    // This case is logged but not refused. The code below still shrinks the buffer, since the
    // announced length is the limit to be kept.
    if (pPipe->getBufferSize() > length) {
        GetLogWriter()->writeError(
            "%s: Device %s reports a maximum transfer length of %u at address 0x%lx for endpoint "
            "0x%02X, which is smaller than 'wMaxPacketSize'(%zd). This is a VIOLATION of the "
            "specification.\n",
            kOperation, GetDeviceID().c_str(), length, static_cast<unsigned long>(address), pPipe->getEndpointAddress(),
            static_cast<ssize_t>(pPipe->getBufferSize()));
    }
    // The guard is taken only now, after the register has been read through the control channel,
    // and it keeps transfers away while the buffer is replaced.
    if (pPipe->getBufferSize() != length) {
        const ControlChannelGuard guard(*this);
        pPipe->resizeBuffer(length);
    }
}

// Refusals that callers must expect, such as a device in use elsewhere or an unsuitable mode, come
// back as error codes. Failures while talking to the device are thrown. The lock tests come before
// any USB access, so a refused open does not touch the device.
GC_ERROR DeviceModuleU3V::Open(uint32_t accessFlags)
{
    std::scoped_lock lock(GetDeviceLock());
    ThrowIfOpen();
    if (accessLock->IsExclusiveLocked()) {
        return GC_ERR_ACCESS_DENIED;
    }
    // Relies on the order of the GenTL access constants, in which the unknown and none modes lie
    // below READONLY.
    if (accessFlags < DEVICE_ACCESS_READONLY) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // Exclusive access is refused if anyone uses the device at all, even just for reading. Control
    // access fails only if somebody else has control, so it can be combined with readers.
    if (accessFlags == DEVICE_ACCESS_EXCLUSIVE && accessLock->IsInUseLocked()) {
        return GC_ERR_ACCESS_DENIED;
    }
    if ((accessFlags == DEVICE_ACCESS_CONTROL || accessFlags == DEVICE_ACCESS_EXCLUSIVE) &&
        accessLock->IsControlLocked()) {
        return GC_ERR_ACCESS_DENIED;
    }
    OpenUSBDevice();
    try {
        OpenBootstrapRegisters(accessFlags);
    } catch (...) {
        CleanUp();
        throw;
    }
    GetLogWriter()->writeInformation("%s: Opening USB device with GUID %s\n", "Open", deviceGUID.c_str());
    return GC_ERR_SUCCESS;
}

// Brings up the control channel in a fixed order: endpoints, response time, SBRM address, buffer
// sizes, capabilities, streams, events and finally the locks. Without the endpoints, the response
// time or the SBRM address nothing else can work, so those failures throw. Later reads that fail
// are mostly logged and replaced by 0.
void DeviceModuleU3V::OpenBootstrapRegisters(uint32_t accessFlags)
{
    static constexpr char kOperation[] = "Open";
    const ILogMsgWriter& log = *GetLogWriter();
    const std::string deviceID = GetDeviceID();
    // ReadRegister refuses to work without read access, so the module counts as read-only during
    // the open. The mode that was asked for is set at the end.
    SetAccessMode(DEVICE_ACCESS_READONLY);
    controlInterfaceIndex_.reset();
    eventPipe.reset();
    streamPipes.clear();
    EnumerateDescriptors();
    {
        const ControlChannelGuard guard(*this);
        if (!controlOutPipe || !controlInPipe) {
            throw zv::ETLAccessDenied(zv::sprintf(
                "Failed to open device '%s'. Could not locate control endpoints(OUT: %p, IN: %p)", deviceID.c_str(),
                static_cast<void*>(controlOutPipe.get()), static_cast<void*>(controlInPipe.get())));
        }
    }
    {
        const ControlChannelGuard guard(*this);
        // The response time of the device has to be read over the very channel that it applies to,
        // so the default must be in force for this first read.
        maxDeviceResponseTime_ms = kDefaultMaxDeviceResponseTime_ms;
    }
    const std::optional<uint32_t> responseTime = ReadRegister32(kMaximumDeviceResponseTime);
    if (!responseTime) {
        throw zv::ETLAccessDenied(
            zv::sprintf("%s: Failed to read GenCP MaxDeviceResponseTime register from device '%s'.\n", kOperation,
                        deviceID.c_str()));
    }
    uint32_t responseTime_ms = *responseTime;
    // A value of 0 would leave no time for an answer, and a huge one would let a dead device block
    // its callers, so the first is replaced by the default and the second is cut to the limit.
    if (responseTime_ms == 0) {
        responseTime_ms = kDefaultMaxDeviceResponseTime_ms;
        log.writeError("%s: Device '%s' did report an invalid value (0) for the GenCP MaxDeviceResponseTime "
                       "register. Assuming %u ms for now.\n",
                       kOperation, deviceID.c_str(), responseTime_ms);
    } else if (responseTime_ms > kMaxAcceptedDeviceResponseTime_ms) {
        log.writeWarning("%s: Device '%s' did report %u ms for the GenCP MaxDeviceResponseTime register. Waiting at "
                         "most %u ms for an answer.\n",
                         kOperation, deviceID.c_str(), responseTime_ms, kMaxAcceptedDeviceResponseTime_ms);
        responseTime_ms = kMaxAcceptedDeviceResponseTime_ms;
    }
    {
        const ControlChannelGuard guard(*this);
        maxDeviceResponseTime_ms = responseTime_ms;
    }
    const std::optional<uint64_t> sbrm = ReadRegister64(kSBRMAddress);
    if (!sbrm) {
        throw zv::ETLAccessDenied(zv::sprintf("%s: Failed to read GenCP SBRM address register from device '%s'.\n",
                                              kOperation, deviceID.c_str()));
    }
    sbrmAddress = *sbrm;
    // The address is the base of many of the reads below, so an impossible value ends the open
    // here, before offsets are added to it.
    if (sbrmAddress < kMinimumSBRMAddress) {
        throw zv::ETLAccessDenied(
            zv::sprintf("%s: Device '%s' did report an invalid value (%ld) for the GenCP SBRM address.\n", kOperation,
                        deviceID.c_str(), static_cast<long>(sbrmAddress)));
    }
    ValidatePipeBuffer(sbrmAddress + kMaximumCommandTransferLength, controlOutPipe.get());
    ValidatePipeBuffer(sbrmAddress + kMaximumAcknowledgeTransferLength, controlInPipe.get());
    const std::optional<uint64_t> capability = ReadRegister64(kDeviceCapability);
    if (!capability) {
        log.writeError("%s: Failed to read GenCP capability register from device '%s'.\n", kOperation,
                       deviceID.c_str());
    }
    // After a failed read no capability bit is set, so the optional features that depend on one
    // are left off and the open goes on.
    deviceCapability = capability.value_or(0);
    isOpen = true;
    WithRegisters([](RegisterBlock& registers) {
        registers.Write64(deviceRegisters::kDeviceTimestampFrequency, kTimestampFrequency_Hz);
    });
    ReadTimestampIncrement();
    ReadStreamInterfaceRegisters();
    // Setting up events may write to the configuration register of the device, so it is left out
    // for read-only access.
    if (accessFlags == DEVICE_ACCESS_CONTROL || accessFlags == DEVICE_ACCESS_EXCLUSIVE) {
        SetUpEvents();
    }
    CheckStreamChannelCount();
    // The locks are taken after the steps above that throw on bad register values, so such a
    // failure leaves before this module has claimed the device.
    TakeAccessLocks(accessFlags);
    SetAccessMode(accessFlags);
    RefreshInfoRegisters();
}

// Checks and reports only: the increment is not stored, and the timestamp frequency register keeps
// its 1 GHz. An increment of 8 means that timestamps count in nanoseconds but advance in steps of
// 8.
void DeviceModuleU3V::ReadTimestampIncrement()
{
    static constexpr char kOperation[] = "Open";
    const ILogMsgWriter& log = *GetLogWriter();
    if ((deviceCapability & kCapabilityTimestampSupported) == 0) {
        log.writeError("%s: GenCP Timestamp Increment register is reported as 'not supported' by device '%s'. This "
                       "is a VIOLATION of the spec.!\n",
                       kOperation, GetDeviceID().c_str());
        return;
    }
    const std::optional<uint64_t> increment = ReadRegister64(kTimestampIncrement);
    if (!increment) {
        log.writeError("%s: Failed to read GenCP Timestamp Increment register from device '%s'.\n", kOperation,
                       GetDeviceID().c_str());
        return;
    }
    const uint64_t increment_ns = *increment;
    if (increment_ns == 0) {
        log.writeError("%s: Device '%s' did report an invalid value for the GenCP Timestamp Increment register: "
                       "%ld.\n",
                       kOperation, GetDeviceID().c_str(), static_cast<long>(increment_ns));
    } else if (increment_ns > 1) {
        log.writeInformation("%s: Device '%s' can not deliver precise timestamps in ns. With each device tick the "
                             "time stamp will increment by %ld ns.\n",
                             kOperation, GetDeviceID().c_str(), static_cast<long>(increment_ns));
    }
}

// Reads where the stream registers lie and compares this with the capability bit. Contradictions
// are only logged and the values are kept as read, so a camera that leaves the bit clear but
// reports an address can still be opened.
void DeviceModuleU3V::ReadStreamInterfaceRegisters()
{
    static constexpr char kOperation[] = "Open";
    const ILogMsgWriter& log = *GetLogWriter();
    const std::optional<uint64_t> capability = ReadRegister64(sbrmAddress + kU3VCPCapability);
    if (!capability) {
        log.writeError("%s: Failed to read SBRM capability register from device '%s'.\n", kOperation,
                       GetDeviceID().c_str());
    }
    sbrmCapability = capability.value_or(0);
    sirmAddress = ReadRegister64(sbrmAddress + kSIRMAddress).value_or(0);
    sirmLength = ReadRegister32(sbrmAddress + kSIRMLength).value_or(0);
    const bool isAvailable = (sbrmCapability & kSIRMAvailable) != 0;
    if (!isAvailable && (sirmAddress != 0 || sirmLength != 0)) {
        log.writeError("%s: Device '%s' reports the 'SIRM Available' bit as NOT set, but at least one of the following "
                       "registers is reported as non-zero which is a VIOLATION of the spec.: SIRMAddress: 0x%lx, "
                       "SIRMLength: %u bytes.\n",
                       kOperation, GetDeviceID().c_str(), static_cast<unsigned long>(sirmAddress), sirmLength);
    } else if (isAvailable && (sirmAddress == 0 || sirmLength == 0)) {
        log.writeError("%s: Device '%s' reports the 'SIRM Available' bit as set, but at least one of the following "
                       "registers is reported as zero which is a VIOLATION of the spec.: SIRMAddress: 0x%lx, "
                       "SIRMLength: %u bytes.\n",
                       kOperation, GetDeviceID().c_str(), static_cast<unsigned long>(sirmAddress), sirmLength);
    }
}

// Leaves quietly if the camera has no event interface or does not announce usable event registers,
// as events are optional and must not make the open fail. Reaching the last line requires an event
// pipe, the capability bit and a non-zero EIRM address and length.
void DeviceModuleU3V::SetUpEvents()
{
    static constexpr char kOperation[] = "Open";
    const ILogMsgWriter& log = *GetLogWriter();
    if (!eventPipe) {
        log.writeInformation("%s: No event interface has been detected for device '%s'.\n", kOperation,
                             GetDeviceID().c_str());
        return;
    }
    if (IsGenCPVersionAtLeast(1, 1) && (deviceCapability & kCapabilityMultiEventSupported) != 0) {
        if (const std::optional<uint32_t> configuration = ReadRegister32(kDeviceConfiguration)) {
            uint8_t bytes[sizeof(uint32_t)] = {};
            // The bit is added to the value just read, so the other configuration bits of the
            // device survive. If that read fails, nothing is written.
            genCP::putUInt32LE(bytes, *configuration | kConfigurationMultiEventEnable);
            // The device is read-only until the open ends, so WriteRegister would refuse; the mode asked for
            // allows the write.
            try {
                size_t size = sizeof(bytes);
                WriteMemoryChunked(kDeviceConfiguration, bytes, size);
            } catch (const zv::Ezv& e) {
                log.writeError("%s.\n", e.getErrorString().c_str());
            }
        }
    }
    if ((sbrmCapability & kEIRMAvailable) == 0) {
        log.writeInformation("%s: Device '%s' reports the 'EIRM Available' bit as not set thus the driver will not "
                             "open a thread to listen for events.\n",
                             kOperation, GetDeviceID().c_str());
        return;
    }
    eirmAddress = ReadRegister64(sbrmAddress + kEIRMAddress).value_or(0);
    eirmLength = ReadRegister32(sbrmAddress + kEIRMLength).value_or(0);
    if (eirmAddress == 0 || eirmLength == 0) {
        log.writeInformation("%s: Either the EIRMAddress(0x%lx) or the EIRMLength(%u bytes) register of device '%s' "
                             "reported 0. Event support disabled even though an event interface is reported by the "
                             "device.\n",
                             kOperation, static_cast<unsigned long>(eirmAddress), eirmLength, GetDeviceID().c_str());
        return;
    }
    SetupEventChannel();
}

// The count from the register is the one that is stored, even if the USB descriptors showed
// another number of streaming interfaces. With a count of 1 and two interfaces, the module works
// with 1 and logs the difference.
void DeviceModuleU3V::CheckStreamChannelCount()
{
    const uint32_t count = ReadStreamChannelCount();
    SetStreamChannelCount(count);
    if (count != streamPipes.size()) {
        const size_t interfaces = streamPipes.size();
        GetLogWriter()->writeError("%s: The SBRM register of device '%s' reported %u stream channel%s but during USB "
                                   "interface enumeration %u streaming interface%s been detected.\n",
                                   "Open", GetDeviceID().c_str(), count, count == 1 ? "" : "s",
                                   static_cast<unsigned>(interfaces), interfaces == 1 ? " has" : "s have");
    }
}

void DeviceModuleU3V::TakeAccessLocks(uint32_t accessFlags)
{
    accessLock->Diridor(accessFlags);
    const bool isEstablished =
        accessLock->IsExclusiveLocked() || (accessFlags == DEVICE_ACCESS_CONTROL && accessLock->IsControlLocked()) ||
        (accessFlags == DEVICE_ACCESS_EXCLUSIVE && (accessLock->IsInUseLocked() || accessLock->IsControlLocked()));
    if (!isEstablished) {
        GetLogWriter()->writeWarning("%s: Device Access Control (%s) for %s could not be established!\n", "Open",
                                     accessFlags == DEVICE_ACCESS_CONTROL ? "Control" : "Exclusive",
                                     GetDeviceID().c_str());
    }
}

// Throws if the device is not open. The order runs from users to resources: first the event
// registration, then the streams, then their pipes and finally the rest in CleanUp, whose result
// is returned.
bool DeviceModuleU3V::Close()
{
    std::scoped_lock lock(GetDeviceLock());
    ThrowIfNotOpen();
    // A closed device can be neither unregistered nor registered again, and no event reaches it any more.
    if (m_pDeviceEvent->IsRegistered()) {
        m_pDeviceEvent->UnregisterEvent();
        ReleaseRemoteDeviceEventSlot(m_pDeviceEvent.get());
    }
    // The streams are closed while their pipes still exist; clearing the pipes first would take
    // them away from streams that are still open.
    CloseAllStreams();
    streamPipes.clear();
    GetLogWriter()->writeInformation("%s: Closing USB device with GUID %s\n", "Close", deviceGUID.c_str());
    return CleanUp();
}
