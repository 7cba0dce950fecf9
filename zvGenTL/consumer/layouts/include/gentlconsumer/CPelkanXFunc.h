#pragma once

#include "gentlconsumer/CPelkanStandardFunc.h"

#include <genapi/GenApi.h>

#include <cstdint>
#include <functional>
#include <string>

namespace zv {

// The camera's HDR features in the generic and in the dual knee point dialect; a pointer is null when the feature
// is not implemented or of another interface type.
struct HDRFeatures
{
    explicit HDRFeatures(const GenApi::CNodeMapRef& nodeMap);

    GenApi::CBooleanPtr HDREnable;
    GenApi::CEnumerationPtr HDRMode;
    GenApi::CIntegerPtr HDRParameterIndex;
    GenApi::CIntegerPtr HDRVoltage_mV;
    GenApi::CIntegerPtr HDRExposure_ppm;
    bool HDRFeaturesComplete = false;

    GenApi::CBooleanPtr zvHDREnable;
    GenApi::CEnumerationPtr zvHDRPreset;
    GenApi::CEnumerationPtr zvHDRSelector;
    GenApi::CIntegerPtr zvHDRVoltage1;
    GenApi::CIntegerPtr zvHDRVoltage2;
    GenApi::CIntegerPtr zvHDRExposure1;
    GenApi::CIntegerPtr zvHDRExposure2;
    bool DualKneeFeaturesComplete = false;
};

// The camera's look-up-table features and the number of LUT selector entries (0 without a readable selector).
struct LUTFeatures
{
    explicit LUTFeatures(const GenApi::CNodeMapRef& nodeMap);

    GenApi::CEnumerationPtr LUTSelector;
    GenApi::CBooleanPtr LUTEnable;
    GenApi::CIntegerPtr LUTIndex;
    GenApi::CIntegerPtr LUTValue;
    GenApi::CRegisterPtr LUTValueAll;
    bool LUTFeaturesComplete = false;
    uint64_t LUTSelectorEntryCount = 0;
};

// "HDRMode" text of a dual knee preset name ("zvDualKneePoint2" -> "Fixed2", "zvDualKneePointUser" -> "User");
// empty when the name does not start with the preset prefix.
std::string HDRModeFromDualKneePreset(const std::string& preset);

// The classic layout of the X models: HDR in both dialects, hardware look-up tables, GP-IN/GP-OUT lines from the
// line features, and file upload and firmware update through the camera's file access.
class CPelkanXFunc : public CPelkanStandardFunc
{
public:
    // "Camera" entries of this layout.
    static constexpr uint32_t kCameraPixelClockIndex = 11;
    static constexpr uint32_t kCameraFrameRateIndex = 13;
    static constexpr uint32_t kCameraTriggerModeIndex = 17;
    static constexpr uint32_t kCameraBurstFrameCountIndex = 21;
    static constexpr uint32_t kCameraHDRControlIndex = 22;
    // Device file and store operation of the uploads.
    static constexpr const char* kDeviceFileName = "DeviceFirmware";
    static constexpr const char* kFlashWriteOperation = "ZvFlashWrite";
    static constexpr uint32_t kFlashWriteRetries = 30;
    static constexpr uint32_t kFlashWriteInterval_ms = 3000;
    static constexpr uint32_t kResetRetries = 5;
    static constexpr uint32_t kResetInterval_ms = 100;

    // Builds the whole layout (throws what the construction throws) and logs where the firmware was loaded from.
    explicit CPelkanXFunc(CDriver* pDriver);
    ~CPelkanXFunc() override;

    // Streams length bytes into the camera's device file, stores it and, for firmware, resets the camera and waits
    // for it on the network. 0 or a negative driver code; writes "LastResult" of hFileExchange's list on every
    // outcome it handles itself.
    int UpdateFirmwareDeviceSpecific(HOBJ hFileExchange, const uint8_t* pData, uint64_t length, bool isFirmware);

    // Offers the camera's look-up tables to the LUT stage ("Hardware" and the mapping of the table size);
    // nothing without the LUT features. A missing LUT stage property throws the property tree's error.
    void CreateFeatureLists(HOBJ hList);

    // Inspects line i of the digital I/O block: false when there is no such line, else true with record filled
    // for an input or output (kind 0 for another mode). userOutput: the number of the output's "UserOutput" source.
    static bool GetLineInfo(const DigitalIOFeatures& block, size_t i, int64_t blockIndex, LineRecord& record,
                            int64_t userOutput);
    // Read callback of the input properties: refreshes hProperty from the camera.
    static int DigitalInputReadCall(HOBJ hProperty, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);

    // The standard snapshot, then the burst count, HDR and the hardware tables of the request.
    void SnapshotRequestSetting(CProcHead& head) override;
    // The hardware tables and their enable against what the camera has, then the standard comparison.
    bool IsSettingUnchangedCustom(const CData& data, CProcHead& head) override;

    const HDRFeatures& GetHDRFeatures() const { return m_hdrFeatures; }
    const LUTFeatures& GetLUTFeatures() const { return m_lutFeatures; }

protected:
    void SetupDeviceHDRFeatures(HOBJ hHDRControl) override;
    void CreateBaseCustom(HOBJ hList) override;
    void UpdateSensorCustom(CData& data, CProcHead& head) override;
    bool UseBlackLevelRangeForOffset() override { return true; }
    int OnDoFileUpload(int hMethod) override;
    int OnDoFirmwareUpdate(int hMethod) override;
    int OnCameraPropertyChangedCustom(HOBJ hComponent) override;
    void WriteTriggerSource(HOBJ hProperty, const LineRecord& line) override;
    void CreateIOSubSystem() override;

    // The layout's part of a request's snapshot: the burst count and the HDR settings of the request's "Camera"
    // list into its data object.
    void SnapshotRequestSettingX(CData& data, HOBJ hCamera);
    // The HDR part of the snapshot and the sensor update.
    void SnapshotHDR(CData& data, HOBJ hCamera);
    void UpdateSensorHDR(const CData& data);
    void UpdateSensorBurstCount(const CData& data);
    // The look-up-table part: the request's hardware tables into its data, their comparison with what the camera
    // has, and the writes of changed tables and the enable. At most four tables of at most 16 KiB each are used.
    void SnapshotLUT(CData& data, const CProcHead& head);
    bool IsLUTUnchanged(const CData& data, const CProcHead& head) const;
    void UpdateSensorLUT(const CData& data, const CProcHead& head);
    void CreateLayoutLists() override;
    // Tables used: the selector's entries, at most four.
    size_t LUTTableCount() const;
    // Bytes of table i that the request carries, at most one table of the data object.
    static size_t LUTTableBytes(const CProcHead& head, size_t i);

    // The waits between the completion polls of the store and reset commands (tests make them instant).
    std::function<void(uint32_t)> m_commandSleep;

    HDRFeatures m_hdrFeatures;
    LUTFeatures m_lutFeatures;

private:
    // The writes of UpdateFirmwareDeviceSpecific once the polling is suspended.
    int UploadAndStore(HOBJ hFileExchange, const uint8_t* pData, uint64_t length, bool isFirmware);
    int ResetAndAwait(HOBJ hFileExchange);
    void LogFirmwareSource();
    // "PelkanXDigitalOutputsChangedStub@i" as the change callback of every output list.
    void RegisterOutputMethod();
};

} // namespace zv
