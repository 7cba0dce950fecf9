#pragma once

#include "driverframework/CComponentAccessor.h"
#include "base/LogMsgWriter.h"
#include "driverframework/SecretString.h"
#include "driverframework/userDataImage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// A device that a driver plug-in can reach, before and while it is open. The constructor appends the device's
// entry to the device manager's device list: a list named after the serial holding the fixed entries below, which
// tell what the device is and hold the settings that must be chosen before it is opened. Derived devices may
// append entries of their own from index 24 on. The entry list stays in the device list when the object is
// destroyed; the device manager owns it. The object owns a log writer named after the device.
//
// Every property-tree call that fails throws through throwPropertyTreeError. Nothing here takes a lock of its own:
// each property-tree call holds the tree's component access lock for its own duration only.
class DeviceBase
{
public:
    // Indexes of the device-list entry. Index 22 is left free for the non-volatile user data list.
    enum TEntryIndex : uint32_t
    {
        eiDeviceClass = 0,
        eiFamily = 1,
        eiDeviceFamilyName = 2,
        eiProduct = 3,
        eiDeviceModelName = 4,
        eiCapabilities = 5,
        eiSerial = 6,
        eiState = 7,
        eiDeviceID = 8,
        eiDeviceVersion = 9,
        eiFirmwareVersion = 10,
        eiLoadSettings = 11,
        eiAutoLoadSettingOrder = 12,
        eiInterfaceLayout = 13,
        eiCustomDataDirectory = 14,
        eiDriverLib = 15,
        eiDefaultRequestCount = 16,
        eiStreamChannelCount = 17,
        eiResultQueueCount = 18,
        eiAllowUnrecommendedFeatures = 19,
        eiAcquisitionStartStopBehaviour = 20,
        eiUserControlledImageProcessingEnable = 21,
        eiUserData = 22,
        eiHWUpdateResult = 23
    };

    // hDeviceList: the device list as an entry of its owner. state is a "State" value, deviceClass a "DeviceClass"
    // value. An empty deviceVersion is published as "Unknown". With a non-empty firmwareVersionText
    // "FirmwareVersion" translates firmwareVersion to that text. An empty logWriterName names the writer
    // "<family>-<ID, at least three digits>" when the debug-flags file holds a writer of that name, else
    // "<family><ID>". Throws when the entry cannot be built; the entries registered so far then stay in the device
    // list.
    DeviceBase(HOBJ hDeviceList, const std::string& product, const std::string& modelName, const std::string& family,
               const std::string& familyName, const std::string& serial, const std::string& driverLibName,
               const std::string& deviceVersion, int32_t firmwareVersion, int32_t deviceID, int32_t state,
               int32_t deviceClass, const std::string& firmwareVersionText, const std::string& logWriterName,
               int16_t defaultRequestCount);
    DeviceBase(const DeviceBase&) = delete;
    DeviceBase& operator=(const DeviceBase&) = delete;

    // Raw user data image read from the device; does nothing here.
    virtual void OnUserDataReceived(const void* pData, size_t sizeBytes);
    // The list that holds the device's callback handlers; hDefault here.
    virtual HOBJ GetCallbackListHandle(HOBJ hDefault);
    // -2127 (DMR_FEATURE_NOT_AVAILABLE).
    virtual int ReservedOperation();
    // Writes a user data image to the device's non-volatile memory: 0 or a negative code; -2127 here.
    virtual int WriteToHardware(const void* pData, size_t sizeBytes);
    // Removes the user data list with its handler and callback and deletes the log writer; the rest of the
    // device-list entry stays.
    virtual ~DeviceBase();
    // Base name of the library that serves the device ("virelo", "trevant").
    virtual std::string GetDriverLibraryName() const = 0;
    // Size in bytes of the device's user data memory; 0 here (none).
    virtual int GetUserDataMemorySize();
    // deviceOpen 1 makes the pre-open settings (entries 11, 13, 14, 16, 18, 19, 20, 21) read-only, 0 writable;
    // "AutoLoadSettingOrder", "DriverLib" and "StreamChannelCount" stay read-only. Stops at the first entry that
    // cannot be changed (the exception propagates). Returns 0.
    virtual int UpdateEntryFlags(int deviceOpen);

    // Value of "Serial".
    std::string GetSerial() const;
    // True when "UserControlledImageProcessingEnable" holds 1.
    bool IsUserControlledImageProcessingEnabled() const;
    // True when the features file for this device's "CustomDataDirectory" (VEXLOR_RIRUVUR_FEATURES_FILE_DIR taking
    // precedence) is a regular file that can be opened for reading.
    bool HasCustomFeaturesFile() const;
    // "CustomDataDirectory" + "/camerafiles" (no second separator), or the data directory's camera-files
    // directory when "CustomDataDirectory" is empty.
    std::string GetCameraFilesDirectory() const;
    // The first user data entry whose "Name" equals name exactly, or INVALID_ID when there is none, when the device
    // has no user data or when an entry disappears during the walk.
    HOBJ FindUserDataEntry(const std::string& name) const;

    const LogMsgWriter& GetLogWriter() const { return *m_pLogWriter; }
    // The device's entry in the device list (the entry handle of its list).
    HOBJ GetDeviceListEntry() const { return m_hDeviceListEntry.hObj(); }

    // Non-volatile user data, published as the list "UserData" at entry 22. The methods and handlers run on the
    // thread that calls or writes through the property tree; they take no lock of their own.

    // Builds "UserData" from the image of sizeBytes bytes read from the device, replacing any previous list.
    // Throws when the property tree refuses a step.
    void CreateUserDataList(const void* pImage, size_t sizeBytes);
    // Removes the list, its change handler and the name validation callback. Never throws.
    void DeleteUserDataList() noexcept;
    // Creates the entry list "Entry<slot>" in "Entries" (slot 0xFFFE: first free slot) and returns its handle.
    HOBJ RegisterUserDataEntry(const std::string& name, const std::string& data, const SecretString& password,
                               int32_t access, bool validated, uint32_t slot);
    // Applies a freshly read image to the existing entries when "ReconnectBehaviour" is "UpdateFromDeviceData".
    void RefreshUserData(const void* pImage, size_t sizeBytes);
    // Reads the records of the image (see readUserDataImage), then recomputes "MemoryConsumed_bytes".
    void InterpretUserData(const void* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records);

    // Bodies of the list's methods and handlers: 0 or a negative device-manager code.
    int CreateUserDataEntry(HOBJ* phEntry);
    int DeleteUserDataEntry(int index);
    int WriteUserDataToHardware();
    int UpdateUserData();
    int ValidateUserData(HOBJ hProp, const ParamRecord* pValues, size_t valueCount);
    void UpdateMemoryConsumed();

    // C entries of the methods and callbacks; user record 0 is a pointer record holding the device.
    static int CreateUserDataEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int DeleteUserDataEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int WriteUserDataToHardwareStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                           ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int UpdateUserDataStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int ValidateUserDataStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);

protected:
    // The entry at index of the device-list entry, or INVALID_ID when none is there.
    HOBJ GetEntry(uint32_t index) const;

    HOBJ m_hUserData;
    HOBJ m_hUserDataEntries;
    HOBJ m_hUpdateUserDataHandler;
    // Stored password of every user data entry, by the handle of its entry list.
    std::map<HOBJ, SecretString> m_userDataPasswords;
    // The password last typed into each entry's "Password"; the property itself is emptied at once.
    std::map<HOBJ, SecretString> m_typedUserDataPasswords;
    CComponentAccessor m_hMemoryConsumed;
    CComponentAccessor m_hState;
    CComponentAccessor m_hHWUpdateResult;
    // Handle of the callback that validates user data writes; null while there is none.
    std::unique_ptr<uint64_t> m_pUserDataValidationCallback;
    CComponentAccessor m_hEntries;
    CComponentAccessor m_hDeviceListEntry;
    std::unique_ptr<LogMsgWriter> m_pLogWriter;

private:
    void RegisterEntries(const std::string& product, const std::string& modelName, const std::string& family,
                         const std::string& familyName, const std::string& serial, const std::string& driverLibName,
                         const std::string& deviceVersion, int32_t firmwareVersion, int32_t deviceID, int32_t state,
                         int32_t deviceClass, const std::string& firmwareVersionText, int16_t defaultRequestCount);
    void CreateLogWriter(const std::string& logWriterName, const std::string& family, int32_t deviceID);
    // Moves a text typed into the entry's "Password" into m_typedUserDataPasswords; the typed password.
    const SecretString& TakeTypedPassword(HOBJ hEntry);
    // The "Entries" component; throws EInvalidListID while there is none.
    HOBJ UserDataEntries() const;
    void RegisterUserDataHandler();
    void LogAndSetLastError(const char* pFunction, int line, int code, const std::string& text) const;
};

} // namespace zv
