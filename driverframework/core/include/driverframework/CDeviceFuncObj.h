#pragma once

#include "driverframework/CFuncObj.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/deviceControl.h"
#include "driverframework/pixelFormats.h"
#include "kelvane/kelvaneObjects.h"
#include "proptree/kelvaneTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

// The first step of every processing chain: the function object that talks to the capture device and answers the
// driver core's device questions. The defaults answer for a device without the feature: -2127
// (DMR_FEATURE_NOT_AVAILABLE), -2126 (DMR_FUNCTION_NOT_IMPLEMENTED) for firmware, or do nothing. The base keeps no
// lock: it is called by the request worker, by application threads through the driver and by the property
// tree's method and callback dispatch; device ends that keep state across these paths lock it themselves.
class CDeviceFuncObj : public CFuncObj
{
public:
    // Per-request data of a device end; device ends derive their own.
    class CDeviceFuncData : public CFuncObjData
    {
    public:
        CImageLayout2D m_layout{ibpfMono8};
        CImageLayout2D m_secondLayout{ibpfMono8};
    };

    // The two property-tree callbacks a device end may hold.
    enum class TCallbackSlot
    {
        DigitalInputs = 0,
        Auxiliary = 1
    };

    // Sensor code of a sensor that has not been identified.
    static constexpr uint32_t kUnidentifiedSensor = 0x11000;
    // Value of the transfer "PixelFormat" property that lets the device end choose.
    static constexpr int32_t kTransferFormatAuto = -1;

    // pDriver: the owning driver, not owned (null in tests of the parts that need none).
    explicit CDeviceFuncObj(CDriver* pDriver);
    // Deletes the callbacks it created; a failure there is not reported.
    ~CDeviceFuncObj() override;

    // -2127: a device end that captures into request memory provides the capture buffer here.
    int PrepareBuffer(CProcHead& head) override;

    // A device control taken from the worker's queue with its argument words; 0.
    virtual int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount);
    // The format in which the device delivers images for the setting hSetting.
    virtual TImageBufferPixelFormat GetTransferFormat(HOBJ hSetting) = 0;
    // A request configured with the application's own buffer is unlocked: give back what is held for it.
    virtual void ReleaseRequest(CProcHead& /*head*/) {}
    // A request was taken back from the queue without being processed (reset, abort, shut-down).
    virtual void OnRequestDiscarded(CProcHead& /*head*/) {}
    // The request worker took a request back from the device end (processed, or refused by it), before it is
    // delivered.
    virtual void OnRequestFinished(CProcHead& /*head*/) {}
    virtual int QueryDeviceOption() { return 0; }
    // hComponent: the digital input property whose value is read.
    virtual int OnDigitalInputsRead(HOBJ /*hComponent*/) { return 0; }
    virtual void OnDigitalOutputsWrite(HOBJ /*hComponent*/) {}
    // Export the list hList to, or update it from, the stored setting name; 0. Property-tree errors throw.
    virtual int SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope);
    virtual int LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope);
    virtual int StartAcquisition();
    virtual int StopAcquisition();
    // Whether the device stores a defective-pixel list; *pIsWritable (when given) whether it can be written.
    virtual bool IsDefectivePixelDataSupported(bool* pIsWritable);
    virtual int ExecuteDefectivePixelDataCommand() { return 0; }
    virtual bool IsDefectivePixelDataWritable() { return false; }
    virtual int ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y);
    virtual int WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y);
    // The number of defective pixels the device can store: 1024.
    virtual int GetDefectivePixelMaxCount(uint32_t& count);
    virtual int GetDeviceSpecificDefectivePixelCount(uint32_t& count);
    virtual int UpdateFirmware();
    virtual int VerifyFirmwareChecksum();

    // Registers the int32 "ImageRequestTimeout_ms" (0 to 2147483647 ms, 0 never elapses) at index of hList's list;
    // the new entry's handle.
    static HOBJ RegisterImageRequestTimeoutProperty(HOBJ hList, uint32_t index);
    // Registers the transfer "PixelFormat" property at index of hList's list, starting with "Auto" (-1), and
    // returns it; when it exists already, returns it and registers nothing.
    HOBJ RegisterTransferPixelFormatProperty(HOBJ hList, uint32_t index);
    // Enters the format into the transfer "PixelFormat" dictionary under its name without "ibpf", once. A format
    // offered before the property exists is only recorded, and never entered.
    void AddTransferPixelFormat(TImageBufferPixelFormat format);
    HOBJ GetTransferFormatProperty() const { return m_hTransferFormat; }
    // Creates the callback of that slot once (callback type 1, one pointer record to this object) and returns its
    // handle; later calls return the same handle. The caller attaches it with zvCompAttachCallback.
    uint64_t CreateCallback(TCallbackSlot slot, ZvMethodFunction pFunction);

    // Creates the "FirmwareUpdate" list at entry 4 of the driver's "System" template: the methods
    // "UpdateDeviceFirmware@i" and "VerifyDeviceFirmwareChecksum@i" (bound to UpdateFirmware and
    // VerifyFirmwareChecksum), the listener addresses (null until the application stores its own),
    // "UpdateStatusMessage" ("Idle") and each Force switch whose flag is set. Property-tree errors throw and leave
    // the list as far as it was built; without a driver EInternalError.
    void CreateFirmwareUpdateList(bool withOverrideSameVersion, bool withDowngrade, bool withBreakingChange);

    // The driver's log writer; one that drops everything without a driver.
    const ILogMsgWriter& GetLogWriter() const;
    uint32_t GetSensorCode() const { return m_sensorCode; }
    void SetSensorCode(uint32_t sensorCode) { m_sensorCode = sensorCode; }

private:
    HOBJ m_hTransferFormat = INVALID_ID;
    // The formats already entered (or offered before the property existed).
    std::set<TImageBufferPixelFormat> m_transferFormats;
    std::array<std::optional<uint64_t>, 2> m_callbacks;
    uint32_t m_sensorCode = kUnidentifiedSensor;
};

// Trampolines of the device end's property-tree methods and callbacks: -2111 (DEV_HANDLE_INVALID) unless user
// record 0 is a pointer record holding the device end; else the bound operation's result (the digital-input
// callback with the handle of the property read). A Ezv becomes its code, the last error and one error line
// "ObjectHandlerCall(<line>): <text>." of the driver's log writer; other exceptions pass through.
int DeviceUpdateFirmwareCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                             ParamRecord* pCallerRecords, size_t callerRecordCount);
int DeviceVerifyFirmwareChecksumCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);
int DeviceDigitalInputsReadCall(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);

} // namespace zv
