#pragma once

#include "driverframework/DeviceBase.h"
#include "gentlcommon/GenTL.h"
#include "gentlconsumer/DetectedDeviceInfo.h"
#include "osAbstraction/CMutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zv {

class CEvent;
class GenTLProducerAdapter;
class PelkanDriverView;
class PelkanEnumeratorView;
struct PortURLInfo;

// One GenTL device that a producer reports on one of its interfaces, and its entry in the device list. The
// enumerator creates it when it first detects the device, refreshes it on every later device-list update, tells it
// when the device is gone and owns it for the life of the plug-in. The object opens the device for the driver and,
// for short accesses of its own (user data, descriptions, boot actions, manufacturing data), opens it itself when
// it is closed and closes it again afterwards.
//
// m_deviceMutex, a recursive mutex named after the device ID and shared between processes, serialises every open,
// close and device access of the object; it is taken without a time-out. Property-tree failures throw (the
// DeviceBase conventions); producer failures are logged to the device's log writer and returned as GenTL codes or
// driver codes. The method entries run on whatever thread calls them through the property tree.
class DevicePelkan : public DeviceBase
{
public:
    // Entries of the device-list entry behind those of DeviceBase.
    enum TPelkanEntryIndex : uint32_t
    {
        eiManufacturer = 24,
        eiManufacturerSpecificInformation = 25,
        eiDeviceIPAddress = 26,
        eiDeviceMACAddress = 27,
        eiDesiredAccess = 28,
        eiPrimaryApplicationSwitchoverEnable = 29,
        eiPrimaryApplicationSwitchoverKey = 30,
        eiGrantedAccess = 31,
        eiAutoNegotiatePacketSize = 32,
        eiAutoNegotiatePacketSizeMode = 33,
        eiRegisterErrorEvent = 34,
        eiReportLowLevelErrors = 35,
        eiInterfaceID = 36,
        eiInterfaceGUID = 37,
        eiInterfaceDisplayName = 38,
        eiDescriptionToUse = 39,
        eiCustomDescriptionFileName = 40,
        eiDescriptionFileLocations = 41,
        eiUpdateBootProgrammer = 42,
        eiUpdateFirmware = 43,
        eiFirmwareVersionLatest = 44,
        eiWriteBootLoaderAndBootProgrammer = 47,
        eiSetSerialAndType = 48,
        eiSetSensorTypeAndColor = 49,
        eiSetSensorRevisionAndCode = 50,
        eiSetManufacturerAndMAC = 51,
        eiSetFirmwareStorageLocation = 52,
        eiSetDeviceVersion = 53,
        eiUnlockZVCustomData = 54,
        eiSetIntData = 55,
        eiSetStrData = 56
    };

    // Entries of one "XMLLocation<n>" sub-list of "DescriptionFileLocations".
    enum TDescriptionLocationEntryIndex : uint32_t
    {
        eiFileLocation = 0,
        eiFileName = 1,
        eiFileAddress = 2,
        eiFileSize = 3,
        eiFileSchemaVersionMajor = 4,
        eiFileSchemaVersionMinor = 5,
        eiFileVersionMajor = 6,
        eiFileVersionMinor = 7,
        eiFileVersionSubMinor = 8,
        eiFileSHA1Hash = 9,
        eiDownload = 10,
        eiDestinationDirectory = 11
    };

    // "DescriptionToUse": 0 the custom file, kFirstDescriptionLocation + n the location n.
    static constexpr int32_t kCustomDescriptionFile = 0;
    static constexpr int32_t kFirstDescriptionLocation = 100;
    static constexpr int32_t kLastDescriptionLocation = 227;

    // Waits and pauses of the object; tests shorten them.
    struct Timings
    {
        // The longest wait for the driver to handle a posted device control.
        uint64_t driverAnswerTimeout_ms = 10000;
        // The pause after every lock or unlock of the "zvCustomData" section.
        uint32_t customDataSectionPause_ms = 1000;
    };

    // hDeviceList: the device list; info: the enumerator's record of the device; deviceIndex: the device's running
    // number ("DeviceID"); enumerator: the enumerator, which outlives the object. Registers the device-list entry
    // and its change callback in the enumerator's "Callbacks" list, refreshes the entry from info (reading the user
    // data) and registers the methods the device's family and the custom features file enable. Throws when a step
    // fails (the entry registered so far stays), also when there is no "Callbacks" list.
    DevicePelkan(HOBJ hDeviceList, const DetectedDeviceInfo& info, int32_t deviceIndex,
                 const PelkanEnumeratorView& enumerator);
    // Removes the change callback from "Callbacks" when that still exists; does not close the device.
    ~DevicePelkan() override;

    HOBJ GetCallbackListHandle(HOBJ hDefault) override;
    int WriteToHardware(const void* pData, size_t sizeBytes) override;
    std::string GetDriverLibraryName() const override;
    int GetUserDataMemorySize() override;
    int UpdateEntryFlags(int deviceOpen) override;

    // ---- Refresh ----

    // Brings the entry up to date from a newer record of the device and re-reads its user data.
    void UpdatePropsCustom(const DetectedDeviceInfo& info);
    // Whether the own producer reports the boot programmer of this Ardex3 device as outdated.
    bool IsArdex3BootProgrammerOutdated();
    // The firmware version the own producer carries for the device, or "Unknown".
    std::string GetFirmwareVersionLatest();

    // ---- Open, close and connection state ----

    // Opens the device with a GenTL access (2 read-only, 3 control, 4 exclusive; read-only falls back to control
    // when the producer does not implement it): 0, GC_ERR_RESOURCE_IN_USE when it is open already (nothing
    // changes), else the producer's error ("GrantedAccess" 1 after GC_ERR_ACCESS_DENIED, else 0).
    int Open(int access);
    // Closes the device; "GrantedAccess" becomes 0 also when it was closed.
    void Close();
    bool HasWriteAccess() const;
    int GetDesiredAccess() const;
    // Whether the device is open here or elsewhere: open here, or a trial exclusive open fails otherwise than with
    // GC_ERR_IO. The trial writes nothing to the device.
    bool IsInUse();
    // Marks the device absent; with postRemovalMessage and a driver, tells the driver first and waits for it (at
    // most Timings::driverAnswerTimeout_ms).
    void Disconnect(bool postRemovalMessage);
    void OnDeviceRemoved();
    // Called when the enumerator (again) finds the device: true when it is present; with a driver attached a lost
    // device is closed, reopened and announced to the driver. False when the device cannot be opened or the driver
    // does not take or answer the messages in time.
    bool ValidateConnection(const std::string& ipAddress);
    // Locks or unlocks the "zvCustomData" section with code, when "UnlockZVCustomData" is 1 and the device is open
    // with write access; pauses afterwards.
    void ConfigureCustomDataSection(bool lock, uint32_t code);
    // The handle of the interface that "InterfaceID" names; null without one.
    IF_HANDLE GetInterfaceHandle() const;
    // The driver that has the device open; null detaches it.
    void SetDriver(PelkanDriverView* pDriver);
    PelkanDriverView* GetDriver() const { return m_pDriver.load(); }
    // The change callback of the entries that others depend on: adjusts their visibility. 0.
    int PropChanged();

    // ---- Boot programmer and firmware actions ----

    // 0 when nothing was needed or the request was sent; -2140 when the device is open or cannot be opened with
    // control access; the mapped producer error when the request failed.
    int UpdateBootProgrammer();
    int WriteBootLoaderAndBootProgrammer();
    // Asks the own producer to update the firmware of a Sorvit device: the mapped producer result.
    int UpdateFirmwareKRV_CA_RG();

    // ---- Description files ----

    // Fills "DescriptionFileLocations" from the device's URL list the first time the device can be opened and sets
    // "State" (Present, or Unreachable when the device can be neither opened nor is in use).
    void UpdateDescriptionFileLocations();
    // Refreshes the device-memory locations in place.
    void UpdateXMLDescriptionSublists();
    // The description "DescriptionToUse" selects, from the cache when its SHA-1 matches the device's, else from
    // the device, a local directory or the custom file: true with the text (an XML text with one zero byte
    // appended) and whether it is zipped.
    bool GetSelectedDeviceDescription(std::string& description, bool& isZipped);
    // Body of "Download@i": writes the location's description from device memory into its "DestinationDirectory".
    // 0, or -2122.
    int DoDownload(HOBJ hMethod);
    // The directory that caches the device's descriptions.
    std::string GetGenICamCacheDirectory() const;
    // customDataDirectory + "/genicam" (one separator), or the data directory's GenICam directory for an empty one.
    static std::string BuildGenICamDirectory(const std::string& customDataDirectory);

    // ---- Manufacturing data ----
    // 0; -2126 for a family without the function; -2140 when the device cannot be opened with control access;
    // -2122 when a write fails; -2108 for a text longer than its register; -2113 for a malformed text.

    int SetSerialAndType(const std::string& serial, const std::string& type);
    int SetSensorTypeAndColor(int32_t sensorType, int32_t colorOption);
    int SetDeviceVersionAndPartNumber(const std::string& version);
    int SetFirmwareStorageLocation(int32_t location);
    int SetManufacturerAndMAC(const std::string& manufacturer, const std::string& mac);
    int SetSensorRevisionAndCode(const std::string& revision, const std::string& code);
    int SetIntData(int32_t key, int32_t value);
    int SetStrData(int32_t key, const std::string& text);

    // ---- Accessors ----

    // 1 (GigE Vision) until the first flag update of a "U3V" or "PCI" device, 4 (PFNC 32-bit) afterwards.
    int64_t GetPixelFormatNamespace() const { return m_pixelFormatNamespace; }
    GenTLProducerAdapter* GetProducer() const { return m_pProducer; }
    // The family code of the detected device (0: no known family).
    uint32_t GetFamilyCode() const { return m_familyCode; }
    const std::string& GetDeviceID() const { return m_deviceID; }
    DEV_HANDLE GetDeviceHandle() const { return m_hDev.load(); }
    PORT_HANDLE GetPortHandle() const { return m_hPort; }
    HOBJ GetEntryHandle(uint32_t index) const { return GetEntry(index); }
    void SetTimings(const Timings& timings) { m_timings = timings; }

    // The C entries of the methods; user record 0 points at the object.
    static int PropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                               ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int UpdateBootProgrammerStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int UpdateFirmwareStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int WriteBootLoaderAndBootProgrammerStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                    size_t userRecordCount, ParamRecord* pCallerRecords,
                                                    size_t callerRecordCount);
    static int DownloadStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                            ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetSerialAndTypeStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetSensorTypeAndColorStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetDeviceVersionAndPartNumberStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                 size_t userRecordCount, ParamRecord* pCallerRecords,
                                                 size_t callerRecordCount);
    static int SetManufacturerAndMACStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetFirmwareStorageLocationStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                              size_t userRecordCount, ParamRecord* pCallerRecords,
                                              size_t callerRecordCount);
    static int SetSensorRevisionAndCodeStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                            ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetIntDataStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                              ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int SetStrDataStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                              ParamRecord* pCallerRecords, size_t callerRecordCount);

private:
    // Holds m_deviceMutex for its life.
    class DeviceLock
    {
    public:
        explicit DeviceLock(CMutex& mutex);
        ~DeviceLock();
        DeviceLock(const DeviceLock&) = delete;
        DeviceLock& operator=(const DeviceLock&) = delete;

    private:
        CMutex& m_mutex;
        bool m_boLocked;
    };

    // Holds m_deviceMutex and opens the device with access when it is closed; closes it again at its end exactly
    // when it opened it.
    class OpenScope
    {
    public:
        OpenScope(DevicePelkan& device, int access);
        ~OpenScope();
        OpenScope(const OpenScope&) = delete;
        OpenScope& operator=(const OpenScope&) = delete;

        bool IsDeviceOpen() const { return m_device.m_hDev.load() != nullptr; }

    private:
        DeviceLock m_lock;
        DevicePelkan& m_device;
        int m_result;
    };

    // The open and close sequences; a trial (IsInUse) writes nothing to the device.
    int OpenDevice(int access, bool isTrial);
    void CloseDevice(bool isTrial);

    void RegisterEntries(const DetectedDeviceInfo& info);
    void RegisterChangeCallback();
    void RegisterProductionMethods();
    HOBJ RegisterMethod(uint32_t index, const char* pFullName, ZvMethodFunction pFunction);
    HOBJ EntryList() const;
    bool HasEntry(uint32_t index) const;
    int32_t ReadEntryInt(uint32_t index) const;
    void WriteEntryInt(uint32_t index, int32_t value) const;
    void SetState(int32_t state) const;
    void SetGrantedAccess(int32_t access) const;
    bool IsOwnProducer() const;
    // A 32-bit value in the byte order the device's registers take.
    uint32_t ToDeviceByteOrder(uint32_t value) const;

    void ReadUserData(uint32_t family);
    // Posts code to the driver and waits at most Timings::driverAnswerTimeout_ms: 1 handled, 0 not queued, -1 not
    // answered in time (logged for pFunction).
    int PostAndWait(int32_t code, const char* pFunction, const char* pMessageName);
    int SendBootRequest(int32_t command, const char* pFunction, const char* pArguments);

    // Description files.
    // "DescriptionFileLocations" as an entry of the entry list.
    HOBJ DescriptionLocations() const;
    uint32_t DescriptionLocationSlots() const;
    // The entry index of sub-list n, or INVALID_ID when the sub-list or the entry is not there.
    HOBJ LocationEntry(uint32_t n, uint32_t index) const;
    void AddDescriptionFileLocation(HOBJ hLocations, uint32_t n, const PortURLInfo& entry, const std::string& hash);
    HOBJ RegisterFileLocationProperty(HOBJ hList);
    // The SHA-1 the own producer reports for URL n; empty with other producers.
    std::string ReadURLHash(uint32_t n) const;
    // Reads the cached copy of fileName into data; clears data when it does not match the 20-byte hash.
    void TryToUseLocalDeviceDescription(const std::string& fileName, std::vector<char>& data, const std::string& hash);
    bool GetDescriptionData(uint32_t n, std::vector<char>& data);
    bool ReadDescriptionDataFromDevice(uint32_t n, std::vector<char>& data);
    // The 20-byte hash the location expects, or an empty text.
    std::string ExpectedDescriptionHash(uint32_t n, const std::string& fileName) const;

    // Manufacturing data.
    int DoSetSerialAndType(const std::string& serial, const std::string& type);
    void DoSetModel_zvEmbedded(const std::string& type, uint32_t& status, int& result);
    int DoSetSensorTypeAndColor(int32_t sensorType, int32_t colorOption, uint64_t typeRegister, uint64_t colorRegister);
    int DoSetIntData(int32_t key, int32_t value, uint64_t valueRegister, uint64_t keyRegister);
    int DoSetStrData(int32_t key, const std::string& text, uint64_t dataRegister, uint64_t keyRegister,
                     size_t registerBytes);
    int WriteStringRegister(uint64_t address, size_t registerBytes, const std::string& text);
    // GCWritePort of a 32-bit value as it is: the GenTL result.
    int WriteRegister(uint64_t address, uint32_t value);
    int EnterManufacturerMode(const char* pFunction);

    std::atomic<PelkanDriverView*> m_pDriver{nullptr};
    // Written under m_deviceMutex; read without it only to test whether the device is open.
    std::atomic<DEV_HANDLE> m_hDev{nullptr};
    HOBJ m_hPropChangedStub = INVALID_ID;
    std::string m_TLType;
    int64_t m_pixelFormatNamespace = 1;
    std::string m_deviceID;
    HOBJ m_hUnlockCustomData = INVALID_ID;
    GenTLProducerAdapter* m_pProducer;
    CMutex m_deviceMutex;
    // Guarded by m_deviceMutex.
    PORT_HANDLE m_hPort = nullptr;
    uint32_t m_familyCode;
    // Guards m_interfaces, which the refresh writes while the change callback reads it; never held while calling
    // out.
    std::mutex m_interfacesLock;
    std::map<std::string, std::pair<std::string, std::string>> m_interfaces;
    bool m_boAutoNegotiationSupported = true;
    const PelkanEnumeratorView& m_enumerator;
    Timings m_timings;
    // Guards m_unansweredEvents.
    std::mutex m_unansweredEventsLock;
    // The events of device controls the driver did not handle in time: its worker may still set them.
    std::vector<std::unique_ptr<CEvent>> m_unansweredEvents;
};

} // namespace zv
