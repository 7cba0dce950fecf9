#pragma once

#include "praxen/DeviceModule.h"
#include "u3v/GenCPControlChannel.h"
#include "u3v/GenTLDeviceEventU3V.h"
#include "u3v/U3VPipe.h"
#include "u3v/osAbstractionUSB.h"

#include "base/VersionInfo.h"
#include "gentlcommon/Observable.h"
#include "osAbstraction/CThread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DeviceAccessLock;

// The bootstrap registers of a USB3 Vision device (ABRM at address 0; SBRM and EIRM where the ABRM and SBRM say),
// all little-endian.
namespace u3vBootstrap {
constexpr uint64_t kDeviceCapability = 0x01C4;
constexpr uint64_t kMaximumDeviceResponseTime = 0x01CC;
constexpr uint64_t kManifestTableAddress = 0x01D0;
constexpr uint64_t kSBRMAddress = 0x01D8;
constexpr uint64_t kDeviceConfiguration = 0x01E0;
constexpr uint64_t kTimestampIncrement = 0x01FC;
// Below this the SBRM would overlap the ABRM.
constexpr uint64_t kMinimumSBRMAddress = 0xFFFF;
// Offsets from the SBRM address.
constexpr uint64_t kU3VCPCapability = 0x04;
constexpr uint64_t kMaximumCommandTransferLength = 0x14;
constexpr uint64_t kMaximumAcknowledgeTransferLength = 0x18;
constexpr uint64_t kNumberOfStreamChannels = 0x1C;
constexpr uint64_t kSIRMAddress = 0x20;
constexpr uint64_t kSIRMLength = 0x28;
constexpr uint64_t kEIRMAddress = 0x2C;
constexpr uint64_t kEIRMLength = 0x34;
// Bits of the ABRM Device Capability, the Device Configuration and the SBRM U3VCP Capability.
constexpr uint64_t kCapabilityTimestampSupported = 1u << 3;
constexpr uint64_t kCapabilityMultiEventSupported = 1u << 12;
constexpr uint32_t kConfigurationMultiEventEnable = 1u << 1;
constexpr uint64_t kSIRMAvailable = 1u << 0;
constexpr uint64_t kEIRMAvailable = 1u << 1;
// The largest transfer lengths accepted from the SBRM: pipe buffers are allocated of that size.
constexpr uint32_t kMaximumTransferLength_bytes = 1024 * 1024;
} // namespace u3vBootstrap

// Registers of the device module's register map that only USB3 Vision devices fill.
namespace u3vDeviceRegisters {
constexpr uint64_t kDeviceUserID = 0x20000C4;
constexpr size_t kDeviceUserIDBytes = 64;
constexpr uint64_t kDeviceFamilyName = 0x2000144;
constexpr size_t kDeviceFamilyNameBytes = 64;
constexpr uint64_t kDeviceVersion = 0x2000184;
constexpr size_t kDeviceVersionBytes = 64;
constexpr uint64_t kU3VDeviceGUID = 0x20001C4;
constexpr size_t kU3VDeviceGUIDBytes = 16;
constexpr uint64_t kDeviceManufacturerInfo = 0x20001D4;
constexpr size_t kDeviceManufacturerInfoBytes = 64;
constexpr uint64_t kDeviceDisplayName = 0x2000218;
constexpr size_t kDeviceDisplayNameBytes = 64;
constexpr uint64_t kGenCPVersionMajor = 0x200028C;
constexpr uint64_t kGenCPVersionMinor = 0x2000290;
constexpr uint64_t kU3vVersionMajor = 0x2000294;
constexpr uint64_t kU3vVersionMinor = 0x2000298;
// Implemented flags of the serial number, user ID, family name, version, GUID, manufacturer info (bits 0-5) and
// the four version features (bits 15-18).
constexpr uint64_t kFeaturesImplemented = 0x80000008;
constexpr uint32_t kImplementedFeatures = 0x3F | (0xF << 15);
} // namespace u3vDeviceRegisters

// The GenTL device module of one USB3 Vision camera: its identity from the discovery record, open and close over the
// access locks and the bootstrap registers, the device information commands, the access status, the manifest URLs,
// register access over the GenCP control channel and the flash of the own cameras. The USB side (opening the
// device, the descriptors, one bulk transfer, pipe resets) is the back end's, through the pure operations below.
//
// Open, Close and the pipe bookkeeping run under the device lock; control traffic under controlChannelLock.
class DeviceModuleU3V : public DeviceModule,
                        public zv::Observable<std::pair<signed char*, unsigned long>>,
                        public GenCPControlChannel
{
public:
    // Bytes per second of the speed indices 0 to 5 of the discovery record; 6 and above are unknown (0).
    static constexpr uint64_t kLinkSpeeds_Bps[] = {192000, 1500000, 60000000, 625000000, 1250000000, 2500000000};
    // Manifest entries read at most.
    static constexpr uint64_t kMaxManifestEntries = 64;

    // The largest event transfer length taken from the EIRM; larger values are cut to it.
    static constexpr uint32_t kMaximumEventTransferLength_bytes = 64 * 1024;

    // Detaches the remote-device event object from the device's messages, clears its log writer and releases its
    // event slot; under the global producer lock.
    ~DeviceModuleU3V() override;

    std::string GetTLType() const override { return "U3V"; }
    // DEVICE_INFO_USER_DEFINED_NAME, _SERIAL_NUMBER, _VERSION, _MANUFACTURER_SPECIFIC_INFO and _ADAPTERNAME (the
    // parent interface's INTERFACE_INFO_NAME); the rest from the base.
    std::string GetInfoString(DEVICE_INFO_CMD iInfoCmd) override;
    // The texts above, and one byte for _SUPPORTS_USER_DEFINED_NAME (1), _PRIMARY_APP_SWITCHOVER_SUPPORTED (0), the
    // boot-programmer state and the two boot-programmer commands (0).
    void GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize) override;
    INFO_DATATYPE GetInfoDataType(DEVICE_INFO_CMD iInfoCmd) override;
    // ThrowIfNotOpen, ends a remote-device event registration (a wait on it ends), closes the streams, drops the
    // stream pipes, CleanUp; whether the control interface was released cleanly. Under the global producer lock
    // when a consumer may have registered.
    bool Close() override;
    // Open: NOACCESS, OPEN_READONLY or OPEN_READWRITE by the access mode. Closed: BUSY when another process holds
    // the exclusive lock, READONLY when it holds the control lock, else READWRITE (UNKNOWN without access lock).
    int32_t GetCurrentAccessStatus() override;
    // Bytes per second of the discovery record's speed index.
    uint64_t GetLinkSpeed() override;
    std::string GetModelName() override;
    bool IsOpen() const override { return isOpen.load(); }
    // Refusals by the access locks or the mode (-1005, -1009) come back without touching the device; failures once
    // the USB device is open call CleanUp and throw zv::ETLAccessDenied.
    GC_ERROR Open(uint32_t accessFlags) override;
    bool SupportsErrorEvents() const override { return true; }
    // An event endpoint and an EIRM.
    bool SupportsMessageChannel() const override;
    // "<producer vendor>_Device_<DeviceID>_Control_Port".
    std::string GetRemotePortID() const override;
    // One record per readable entry of the device's manifest (at most kMaxManifestEntries); nothing is thrown.
    void DeviceGetURLs(std::vector<zv::PortURLInfo>& urls) override;
    // zv::ETLAccessDenied without read (write) access, else the chunked transaction.
    void ReadRemote(uint64_t address, void* pBuffer, size_t* piSize) override;
    void WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize) override;

    // Takes a new discovery record of the same device (found again by the interface) and its texts.
    void UpdateDiscoveryInfo(const zv::USBDeviceRecord& record);
    // The discovery record; changed only by UpdateDiscoveryInfo, under the global producer lock like its readers.
    const zv::USBDeviceRecord& GetDiscoveryRecord() const { return discovery; }
    // Non-throwing register access: false without read (write) access or when the transaction fails (logged).
    bool ReadRegister(uint64_t address, void* pDestination, size_t* pSize);
    // Writes the 32-bit value at pSource.
    bool WriteRegister(uint64_t address, const void* pSource);
    // The version registers against major.minor.
    bool IsGenCPVersionAtLeast(uint32_t major, uint32_t minor) const;
    bool IsU3VVersionAtLeast(uint32_t major, uint32_t minor) const;
    // SBRM Number of Stream Channels; 0 when it cannot be read.
    uint32_t ReadStreamChannelCount();
    // size bytes at address up to the first zero byte; "" when they cannot be read.
    std::string ReadStringRegister(uint64_t address, size_t size);

    const std::vector<std::unique_ptr<U3VPipe>>& GetStreamPipes() const { return streamPipes; }
    // For the streams: the block of stream interface registers of stream index, the speed index of the discovery
    // record and its USB serial number.
    uint64_t GetStreamInterfaceAddress(uint32_t index) const { return sirmAddress + uint64_t{index} * sirmLength; }
    uint32_t GetSpeedIndex() const { return discovery.speedIndex; }
    std::string GetUSBSerialNumber() const
    {
        const auto found = discovery.strings.find(zv::usSerialNumber);
        return found != discovery.strings.end() ? found->second : std::string();
    }

    // Flash of the own cameras over the vendor registers. None throws: failures are logged and give false.
    // The sector size and the first sector of the boot programmer (the last MiB of the flash); either may be null.
    bool Ardex3ReadFlashInfo(uint32_t* pSectorSize, uint32_t* pBootProgrammerStartSector);
    // Starts erasing the sector and polls until the device reports the erase done; false when it stays busy.
    bool Ardex3EraseSPISector(uint32_t sector);
    // size bytes at the flash address, in page-sized transfers; size becomes the bytes transferred.
    bool Ardex3SPIRead(uint64_t flashAddress, uint8_t* pDestination, size_t& size);
    bool Ardex3SPIWrite(uint64_t flashAddress, const uint8_t* pSource, size_t& size);
    // Writes 1 to the reset register; throws like WriteMemoryChunked.
    void ResetDevice();
    // Test seam: the pause between two polls of the erase register (100 ms by default).
    void SetFlashErasePollIntervalForTesting(uint32_t interval_ms) { m_erasePollInterval_ms = interval_ms; }

    // A debug message of the own cameras: its P, T and M codes, the text length it reports and room for the text.
    struct Ardex3DebugMessage
    {
        static constexpr uint32_t kTextBytes = 56;
        uint8_t p = 0;
        uint8_t t = 0;
        uint16_t m = 0;
        uint32_t length = 0;
        char text[kTextBytes] = {};
    };
    // Writes the message to the device's log at information level. A reported length of kTextBytes - 1 or more is
    // logged as an error and cut to kTextBytes - 1 characters; the text is terminated in the record at the length
    // used.
    void WriteArdex3DebugMessage(Ardex3DebugMessage& message) const;

    // Boot programmer of the own cameras. The check sets IsBootProgrammerOutdated from the discovery record's
    // manufacturer information ("FV" item); the two updates write the embedded images to the flash (false on any
    // failure, logged; nothing is written when an image is missing or invalid).
    void Ardex3CheckForOutdatedBootProgrammer();
    bool Ardex3UpdateBootProgrammer();
    bool Ardex3WriteBootLoaderAndBootProgrammer();
    // Erases ceil(size / sectorSize) sectors from firstSector, writes bytes 2 to size - 1 of the image, reads them
    // back and compares, and only then writes the two signature bytes. false on any failure or a size that does not
    // fit the flash's 32-bit addresses.
    bool Ardex3WriteFlashFile(const uint8_t* pImage, size_t size, const zv::VersionInfo& version, const char* what,
                              uint32_t sectorSize, uint32_t firstSector);
    bool IsBootProgrammerOutdated() const { return bootProgrammerOutdated.load(); }
    // DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER and DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER run the updates
    // (a failed one throws zv::ETLGeneralError); others are refused as by the base.
    void SetParam(DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize) override;

    // Device events. SetupEventThread (during Open, for control) takes the event transfer length from the EIRM
    // (at least wMaxPacketSize, at most kMaximumEventTransferLength_bytes), resets the event pipe, enables events
    // and starts the event thread.
    void SetupEventThread(uint8_t endpointAddress, uint32_t wMaxPacketSize);
    // Checks one received packet of length bytes and hands its events to the observers (split when the device
    // sends several per packet). Nothing outside the length bytes is read. Event thread.
    void ProcessEvent(const uint8_t* pPacket, size_t length);
    // Resets the event pipe and sets the event enable bit; false when EI Control cannot be read.
    bool ResetEventPipeAndEnableEvents();
    // Clears the event thread's running flag and joins it.
    void StopEventThread();
    // With an error event registered: access NONE and one error record -1005 "Device <ID> has been unplugged.";
    // otherwise nothing. Hot-plug or event thread.
    void OnDeviceUnplugged();
    GenTLDeviceEvent* GetRemoteDeviceEvent() override { return m_pDeviceEvent.get(); }
    GenTLDeviceEventU3V& GetDeviceEvent() { return *m_pDeviceEvent; }
    // Bytes of one event buffer, as chosen by SetupEventThread.
    uint64_t GetMaxEventTransferLength() const { return maxEventTransferLength.load(); }
    bool IsEventThreadRunning() const { return eventThread.isRunning(); }
    // The event thread's entry; not for other callers.
    void RunEventThreadBody();

protected:
    // discovery: the interface scan's record of the device; deviceIndex names the log writer.
    DeviceModuleU3V(const zv::USBDeviceRecord& discoveryRecord, uint32_t deviceIndex, InterfaceModule* pParent);

    // The back end.
    // Releases the control interface and closes the USB device; clears isOpen, the access locks and the access
    // mode. True when the control interface was released cleanly.
    virtual bool CleanUp() = 0;
    // Opens the USB device; zv::ETLAccessDenied when it cannot.
    virtual void OpenUSBDevice() = 0;
    // Claims the event interface of a device opened for control.
    virtual void SetupEventChannel() = 0;
    // Walks the configuration descriptor into the pipes and claims the control interface.
    virtual void EnumerateDescriptors() = 0;
    // The body of the event thread: keeps transfers queued on the event pipe and hands packets to ProcessEvent
    // until the thread's running flag is cleared.
    virtual void EventThread() = 0;
    // Reads EI Control and writes it back with the enable bit; false when the read fails.
    bool EnableEvents();
    // From the event thread once its transfers are queued and events enabled: SetupEventThread returns then, so
    // that the thread's start-up traffic belongs to the open.
    void SignalEventThreadReady();

    // For the back end's descriptor walk, under controlChannelLock: a pipe in an empty slot (an occupied one is
    // kept), reset when asked.
    void CreatePipe(std::unique_ptr<U3VPipe>& slot, uint8_t interfaceNumber, uint8_t endpointAddress, size_t size,
                    bool reset);
    // The slot of an interface the device may have once (the event interface): a pipe without endpoint for the first
    // one, a line for another.
    void HandleInterfaceDescriptor(std::unique_ptr<U3VPipe>& slot, uint8_t interfaceNumber, const char* name);
    void DeleteControlPipes();
    // Resizes the pipe's buffer to the transfer length in the 4-byte register at address. A length outside the
    // transaction's bounds throws zv::ETLAccessDenied naming the register; a read failure changes nothing.
    void ValidatePipeBuffer(uint64_t address, U3VPipe* pPipe);
    // The name base of the access locks: the device ID and DeviceAccessLock::kBaseNameSuffix.
    std::string AccessLockName() const;

    // GenCPControlChannel
    bool HasControlChannelAccess() const override;
    std::string GetControlChannelDeviceID() const override { return GetDeviceID(); }
    const ILogMsgWriter& GetControlChannelLog() const override { return *GetLogWriter(); }

    std::unique_ptr<U3VPipe> eventPipe;
    // One per streaming interface, in descriptor order: the index is the stream index.
    std::vector<std::unique_ptr<U3VPipe>> streamPipes;
    // Read by any thread.
    std::atomic<bool> isOpen{false};
    // Created by the back end.
    std::unique_ptr<DeviceAccessLock> accessLock;
    zv::USBDeviceRecord discovery;
    // The control interface number; set by the descriptor walk, cleared at every open.
    std::optional<uint8_t> controlInterfaceIndex_;
    uint64_t sbrmAddress = 0;
    uint64_t sbrmCapability = 0;
    uint64_t sirmAddress = 0;
    uint32_t sirmLength = 0;
    uint64_t deviceCapability = 0;
    // Read by consumer threads while the discovery update sets it.
    std::atomic<bool> bootProgrammerOutdated{false};
    uint64_t eirmAddress = 0;
    uint32_t eirmLength = 0;
    std::string serialNumber;
    // Upper case; the device ID when the record has no GUID.
    std::string deviceGUID;
    zv::CThread eventThread;
    std::atomic<uint64_t> maxEventTransferLength{0};

private:
    void SetDiscoveryInfo();
    // Steps of Open once the USB device is open; throw on failure.
    void OpenBootstrapRegisters(uint32_t accessFlags);
    void ReadTimestampIncrement();
    void ReadStreamInterfaceRegisters();
    void SetUpEvents();
    void CheckStreamChannelCount();
    void TakeAccessLocks(uint32_t accessFlags);
    // A string of the discovery record, or fallback when it has no key.
    std::string DiscoveryString(uint32_t key, const std::string& fallback = "") const;
    uint32_t ReadVersionRegister(uint64_t address) const;
    // The little-endian register at address through ReadRegister; empty when that fails.
    std::optional<uint32_t> ReadRegister32(uint64_t address);
    std::optional<uint64_t> ReadRegister64(uint64_t address);
    // The flash information bytes, read and checked; false after a line naming operation.
    bool ReadFlashInfoBytes(const char* operation, uint8_t (&info)[8]);
    // One page-sized (or shorter last) transfer of chunk bytes at address, offset bytes into the caller's data.
    using FlashTransfer = std::function<void(uint64_t address, size_t offset, size_t& chunk)>;
    bool TransferFlash(bool isWrite, uint64_t flashAddress, size_t& size, const FlashTransfer& transfer);

    uint32_t m_erasePollInterval_ms = 100;
    std::unique_ptr<GenTLDeviceEventU3V> m_pDeviceEvent;
    // Guards m_isEventThreadReady.
    std::mutex m_eventThreadReadyLock;
    std::condition_variable m_eventThreadReadyChanged;
    bool m_isEventThreadReady = false;
};
