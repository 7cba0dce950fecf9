#pragma once

#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"

#include "base/CountedInstance.h"
#include "base/LogMsgWriter.h"
#include "base/VersionInfo.h"
#include "gentlcommon/GenICamURLParser.h"
#include "gentlcommon/GenTL.h"
#include "osAbstraction/CCriticalSection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DevicePort;
class ErrorHandler;
class GenTLDeviceEvent;
class InterfaceModule;

namespace zv {
class DataStreamModule;
namespace GigEVision {
class GigEVisionClient;
}
} // namespace zv

inline constexpr char kDeviceModuleClassName[] = "DeviceModule";

// Register addresses of the device module that the base and the technologies use.
namespace deviceRegisters {
inline constexpr uint64_t kDeviceEndianessMechanism = 0x1000000;
inline constexpr uint64_t kStreamSelector = 0x107D054;
inline constexpr uint64_t kStreamSelectorMaximum = 0x2000000;
inline constexpr uint64_t kDeviceID = 0x2000004;
inline constexpr size_t kDeviceIDBytes = 128;
inline constexpr uint64_t kDeviceSerialNumber = 0x2000084;
inline constexpr size_t kDeviceSerialNumberBytes = 64;
inline constexpr uint64_t kDeviceVendorName = 0x2000104;
inline constexpr size_t kDeviceVendorNameBytes = 32;
inline constexpr uint64_t kDeviceModelName = 0x2000124;
inline constexpr size_t kDeviceModelNameBytes = 32;
inline constexpr uint64_t kDeviceType = 0x2000214;
inline constexpr uint64_t kDeviceTimestampFrequency = 0x2000258;
inline constexpr uint64_t kDeviceAccessStatus = 0x2000260;
inline constexpr uint64_t kStreamID = 0x20003A0;
inline constexpr size_t kStreamIDBytes = 128;
// Bit 0: StreamSelector, bit 1: StreamID.
inline constexpr uint64_t kStreamEnumerationImplemented = 0x8000000C;
} // namespace deviceRegisters

// Custom device information commands that the base answers or types.
inline constexpr DEVICE_INFO_CMD kDeviceInfoLogWriterName = 1002;
inline constexpr DEVICE_INFO_CMD kDeviceInfoInterfaceCount = 1010;
inline constexpr DEVICE_INFO_CMD kDeviceInfoPrimaryAppSwitchoverSupported = 1029;
inline constexpr DEVICE_INFO_CMD kDeviceInfoStreamChannelCount = 1044;

// Error events handed out carry 0x10000 plus the device's slot of the error-event table.
inline constexpr uint32_t kErrorEventHandleBase = 0x10000;

// The GenTL device of the producer (DEV_HANDLE): the generic half of a camera. It owns the device's registers and
// description as a port, its open data streams, its remote-device port, error handler and log writer, answers the
// device information queries and builds and parses stream IDs. The technologies derive from it and talk to the
// camera; their destructors call Shutdown first. The interface module that lists a device owns it.
//
// Locks: the device lock guards the stream map, the error handler and every device function; lock order: the global
// producer lock, the device lock, then a module's access lock.
class DeviceModule : public TransportLayerLibInternalPort
{
public:
    explicit DeviceModule(InterfaceModule* pParent);
    // Releases the error-event slot, deletes the error handler as UnregisterErrorEvent does and the log writer.
    // Shutdown has run.
    ~DeviceModule() override;

    std::string GetModuleName() const override { return "TLDevice"; }
    // "<DeviceVendorName>_<DeviceID>_Port".
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "DevicePort"; }
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;
    // RefreshInfoRegisters; a selector beyond the stream count fails the write, the value stays.
    void OnWrite(uint64_t address, size_t size) override;

    // Undoes on the camera what the stream set up; CloseStream calls it before the stream is shut down.
    virtual void OnStreamClosing(uint32_t index, zv::DataStreamModule* pStream) = 0;
    // DEVICE_INFO_ID, _VENDOR, _MODEL (registers), _TLTYPE, _DISPLAYNAME ("<vendor> <ID>") and the log writer name;
    // any other command throws ETLInvalidParameter "Unsupported value for iInfoCmd(%d(%s)) in value section".
    virtual std::string GetInfoString(DEVICE_INFO_CMD iInfoCmd);
    // The value of a command by the GenTL size rules; technologies answer the user-defined name, serial number,
    // version and their own commands first.
    virtual void GetInfoValue(DEVICE_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize);
    // The data type; any other command throws ETLInvalidParameter "Unsupported value for iInfoCmd(%d(%s)) in type
    // section".
    virtual INFO_DATATYPE GetInfoDataType(DEVICE_INFO_CMD iInfoCmd);
    // TLIZV_DevSetParam; the base refuses every command.
    virtual void SetParam(DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize);
    // TLIZV_DevSetInterfaceParam; the base refuses every command.
    virtual void SetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer,
                                   size_t iSize);
    // DeviceAccessStatus from the camera, StreamID of the selected stream (empty without streams).
    virtual void RefreshInfoRegisters();
    // ThrowIfNotOpen, CloseAllStreams, releases the camera; true on success.
    virtual bool Close() = 0;
    // ValidateStreamChannelIndex, the technology's stream with the ID of GetStreamID, entered with AddStream.
    virtual zv::DataStreamModule* CreateStream(uint32_t index) = 0;
    // A DEVICE_ACCESS_STATUS value.
    virtual int32_t GetCurrentAccessStatus() = 0;
    // TLIZV_DevGetInterfaceParam; the base refuses every command.
    virtual void GetInterfaceParam(uint32_t interfaceIndex, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                   void* pBuffer, size_t* piSize);
    virtual uint64_t GetLinkSpeed() = 0;
    virtual std::string GetModelName() = 0;
    virtual bool IsOpen() const = 0;
    // ThrowIfOpen, opens the camera in the DEVICE_ACCESS_FLAGS mode and sets the access mode; a refusal is the
    // returned GC_ERROR, not an exception, its reason (where the technology gives one) for TakeOpenRefusalText.
    virtual GC_ERROR Open(uint32_t accessFlags) = 0;
    virtual bool SupportsErrorEvents() const { return false; }
    virtual bool SupportsMessageChannel() const { return false; }
    // The device's remote-device event object, which the technology holds; none in the base.
    virtual GenTLDeviceEvent* GetRemoteDeviceEvent() { return nullptr; }
    // PORT_INFO_ID of the remote-device port.
    virtual std::string GetRemotePortID() const = 0;
    // Replaces urls by one record per description file of the camera's manifest.
    virtual void DeviceGetURLs(std::vector<zv::PortURLInfo>& urls) = 0;
    // The camera's registers and memory behind the remote-device port.
    virtual void ReadRemote(uint64_t address, void* pBuffer, size_t* piSize) = 0;
    virtual void WriteRemote(uint64_t address, const void* pBuffer, size_t* piSize) = 0;
    // What TLIZV_ForceIP needs to reconnect a GigE Vision device: its GVCP client (null for other technologies)
    // and the dotted address of the adapter through which it is reached (empty for other technologies).
    virtual zv::GigEVision::GigEVisionClient* GetGVCPClient() const { return nullptr; }
    virtual std::string GetParentInterfaceIPAddress() const { return {}; }

    // The device info query of DevGetInfo and IFGetDeviceInfo: both pointers checked, *piType, then the value.
    void GetInfo(DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
    // The text of a string command through the info query (GetInfo), as the interface and the streams read it.
    std::string GetInfoText(DEVICE_INFO_CMD iInfoCmd);
    std::string GetDeviceID() const;
    uint64_t GetTimestampFrequency() const;
    // DeviceEndianessMechanism holds 0 (Legacy).
    bool IsLegacyEndianessMechanism() const;
    // The device's own log writer "<baseName>-<index, 3 digits at least>" when the debug-flags file configures
    // that name, else "<baseName><index>"; nothing when the device has one.
    void CreateLogWriter(const std::string& baseName, size_t index);
    // The device's log writer; the producer's until CreateLogWriter made one.
    ILogMsgWriter* GetLogWriter() const;

    // StreamSelector 0 and its maximum count - 1 (0 for none); a count above 0 sets the implemented bits, which
    // stay.
    void SetStreamChannelCount(uint32_t count);
    uint32_t GetNumDataStreams() const;
    // ETLInvalidIndex naming the device and its stream count unless index < GetNumDataStreams().
    void ValidateStreamIndex(uint32_t index) const;
    // "<DeviceID>_Stream_<index>" after ValidateStreamIndex.
    std::string GetStreamID(uint32_t index) const;
    // The number after the last underscore of id, validated; the text before it is not compared.
    uint32_t StreamIndexFromID(const std::string& id) const;

    // The check before a stream is created: ETLInvalidIndex "Invalid index(%u) for stream channel creation" beyond
    // the stream channels, ETLInvalidParameter "Device is not open", ETLResourceAlreadyInUse when the index has an
    // open stream.
    void ValidateStreamChannelIndex(uint32_t index) const;
    // Under the device lock: enters the technology's new stream (parent and Init done) as the open stream of index
    // and as a live data stream; the stream. An index with an open stream refuses it (the new one is destroyed).
    zv::DataStreamModule* AddStream(uint32_t index, std::unique_ptr<zv::DataStreamModule> pStream);
    // Under the device lock: the stream leaves the live data streams and its new-buffer event slot, OnStreamClosing,
    // Shutdown (acquisition stopped, waiters woken), then it is deleted once nothing is inside it. A failure of
    // OnStreamClosing is thrown after the stream is gone. ETLInvalidParameter "Invalid stream handle(not
    // registered)" for a stream that is not this device's.
    void CloseStream(zv::DataStreamModule* pStream);
    // CloseStream of every stream, lowest index first; failures of the camera are dropped.
    void CloseAllStreams();
    // The open stream of index; null when none.
    zv::DataStreamModule* GetStream(uint32_t index) const;

    // ETLResourceAlreadyInUse "Device '%s' is open already" when open.
    void ThrowIfOpen() const;
    // ETLInvalidParameter "Device '%s' is not open" unless open.
    void ThrowIfNotOpen() const;
    // ETLInvalidIndex naming the device and its interface count unless index < the network interface count.
    void ValidateNetworkInterfaceIndex(uint32_t index) const;

    // The error handler and a slot of the error-event table; the event handle (0x10000 + slot). ETLNotImplemented
    // without error events, ETLResourceAlreadyInUse when registered; the table's EContainerFull when full. Under
    // the global producer lock.
    uint32_t RegisterErrorEvent();
    // Ends the handler's waits (EndWaits), waits for them to leave (its access lock as writer), frees the slot,
    // deletes the handler; ETLModuleNotInitialised when none is registered. Under the global producer lock.
    void UnregisterErrorEvent();
    // The registered handler or null; valid under the global producer lock.
    ErrorHandler* GetErrorHandler() const;
    // Whether an error event is registered now; any thread.
    bool HasErrorHandler() const;
    // Queues an error record when an error event is registered; any thread (the technology's heartbeat or
    // hot-plug thread).
    void PostErrorEvent(GC_ERROR code, const std::string& text);

    // Removes pDevice from the open devices; when it was not there, logs so through log. Under the global lock.
    static void RemoveDeviceFromListOfOpenDevices(const ILogMsgWriter& log, DeviceModule* pDevice);

    InterfaceModule* GetParentInterface() const { return m_pParentInterface; }
    DevicePort* GetRemotePort() const { return m_pRemotePort.get(); }
    // The DEVICE_ACCESS_FLAGS mode in which the device is open; DEVICE_ACCESS_NONE while closed or lost.
    uint32_t GetAccessMode() const { return m_accessMode.load(); }
    // The reason the last refused Open gave (RefuseOpen), which is cleared; empty when it gave none. Under the
    // global lock, as Open.
    std::string TakeOpenRefusalText() { return std::exchange(m_openRefusalText, std::string()); }
    // Set by the technology's device-list update while an open device does not answer.
    bool IsLost() const { return m_lost.load(); }
    void SetLost(bool lost) { m_lost.store(lost); }
    zv::CCriticalSection& GetDeviceLock() const { return m_deviceLock; }

protected:
    // The first step of the technologies' destructors, under the device lock: closes every stream, leaves the open
    // devices and closes an open device, then deletes the remote-device port once no transfer is inside it.
    void Shutdown();

    void SetAccessMode(uint32_t accessFlags) { m_accessMode.store(accessFlags); }
    // A refusal of Open: code, with text as its reason.
    GC_ERROR RefuseOpen(GC_ERROR code, std::string text)
    {
        m_openRefusalText = std::move(text);
        return code;
    }
    void SetNetworkInterfaceCount(uint32_t count) { m_networkInterfaceCount = count; }
    void SetRemotePort(std::unique_ptr<DevicePort> pPort);
    // Register access for the technologies, under the register lock.
    template <typename F> auto WithRegisters(F&& access)
    {
        std::scoped_lock lock(GetRegisterLock());
        return access(m_registers);
    }
    template <typename F> auto WithRegisters(F&& access) const
    {
        std::scoped_lock lock(GetRegisterLock());
        return access(m_registers);
    }

private:
    InterfaceModule* const m_pParentInterface;
    // Guarded by the register lock of the port base.
    RegisterBlock m_registers;
    std::unique_ptr<DevicePort> m_pRemotePort;
    std::unique_ptr<LogMsgWriter> m_pLogWriter;
    // Guards m_pErrorHandler against posters on technology threads; a leaf lock.
    mutable std::mutex m_errorHandlerLock;
    std::unique_ptr<ErrorHandler> m_pErrorHandler;
    std::optional<uint16_t> m_errorEventSlot;
    // The open streams by index, owned; guarded by the device lock.
    std::map<uint32_t, std::unique_ptr<zv::DataStreamModule>> m_streams;
    std::atomic<uint32_t> m_accessMode;
    uint32_t m_networkInterfaceCount = 1;
    std::atomic<bool> m_lost{false};
    std::string m_openRefusalText;
    // Recursive, so that CloseAllStreams can call CloseStream and Shutdown both.
    mutable zv::CCriticalSection m_deviceLock;
    [[no_unique_address]] zv::CountedInstance<DeviceModule, kDeviceModuleClassName> m_instanceCount;
};

// The number that a stream ID ends with, as StreamIndexFromID reads it before validating: the leading decimal
// digits of the text after the last underscore (saturated at 0xFFFFFFFF). ETLInvalidParameter "'<id>' is not a
// valid stream identifier(not enough tokens)" for an ID of underscores only, "...(last token must start with a
// digit)" when that text does not start with a digit.
uint32_t ParseStreamIndex(const std::string& id);

// The firmware version of a key list "KEY=value;...": the four dotted numbers of the last "FV" entry; all -1 when
// there is none or the last has not exactly four fields. Tokens with more than one '=' are ignored.
zv::VersionInfo ExtractFirmwareVersion(const std::string& text);
