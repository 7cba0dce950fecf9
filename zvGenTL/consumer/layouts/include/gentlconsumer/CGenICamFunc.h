#pragma once

#include "driverframework/CCameraDeviceFuncObj.h"
#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/CGenICamFirmwareUpdate.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/firmwareHashText.h"

#include <genapi/GenApi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zv {

class CStopWatch;
class GenICamAdapterTLI;
class GenTLPort;

// Compares a device's hash bytes with the hexadecimal text of an archive (two digits per byte, either case): 0 when
// they match, 1 for a length mismatch, 2 for a differing byte (a pair that is no hexadecimal number differs from
// every byte), with failure holding the status text of the last two.
// Reads the content descriptor of the stored setting name into descriptor: 0, or the property tree's code of the
// failing call (also for an empty or oversized answer) with descriptor unchanged.
int GetSettingContentDescriptor(const std::string& name, std::string& descriptor, unsigned int storageFlags,
                                int scope);

int CompareFirmwareHash(const uint8_t* pDeviceHash, size_t deviceLength, const char* pExpected, size_t expectedLength,
                        std::string& failure);

// The remote device's integer nodes the transport-layer lock and the image format read; each pointer is empty when
// the node is missing, not implemented or no integer.
struct TransportLayerParameterNodes
{
    explicit TransportLayerParameterNodes(const GenApi::CNodeMapRef& nodeMap);

    GenApi::CIntegerPtr m_pOffsetX;
    GenApi::CIntegerPtr m_pOffsetY;
    GenApi::CIntegerPtr m_pTLParamsLocked;
};

// The device end of a GenICam device opened with the interface layout "GenICam": the device's whole feature tree
// below the setting's "Camera" list, a "GenTL" list with the producer's Device module and the data streams, the
// hooks that hold acquisition-related features back until prepared requests reached the producer, the
// transport-layer lock with its image format snapshot, and the payload size cache.
//
// Threads: application threads reach it through property-tree methods and callbacks, the post-processing thread
// through the idle stop and the lock, GenApi through the PayloadSize callback. The acquisition lock
// (GetAcquisitionLock) guards the payload size cache, the pixel format hash table and the idle check.
class CGenICamFunc : public CGenTLFunc
{
public:
    // Per-request data of the layout. The base holds the image-format block (pixel format, Bayer parity, offsets,
    // size) and the request time-out; the gain completes the block.
    class CDataGenICam : public CGenTLFunc::CGenICamDeviceData
    {
    public:
        static constexpr int32_t kDefaultRequestTimeout_ms = 2000;

        CDataGenICam() { m_imageRequestTimeout_ms = kDefaultRequestTimeout_ms; }

        // Takes over the image-format block of source, the gain included.
        void CopyImageFormat(const CDataGenICam& source)
        {
            m_pixelFormat = source.m_pixelFormat;
            m_bayerParity = source.m_bayerParity;
            m_imageOffsetX = source.m_imageOffsetX;
            m_imageOffsetY = source.m_imageOffsetY;
            m_width = source.m_width;
            m_height = source.m_height;
            m_gain = source.m_gain;
        }

        double m_gain = 0.0;
        int32_t m_exposeTime_us = 0;
    };

    // Hooked features and their wait modes (1: wait whenever requests are pending).
    struct HookedFeature
    {
        const char* pName;
        int64_t waitMode;
    };
    static constexpr HookedFeature kHookedFeatures[] = {
        {"SoftwareSignalPulse", 0}, {"TriggerSoftware", 0}, {"UserOutputValue", 0},
        {"UserOutputValueAll", 0},  {"TransferStart", 1},   {"TransferResume", 1},
    };

    // Positions in the setting's lists.
    static constexpr uint32_t kSettingCameraIndex = 1;
    static constexpr uint32_t kCameraGenICamIndex = 0;
    static constexpr uint32_t kCameraGenTLIndex = 1;
    static constexpr uint32_t kCameraImageRequestTimeoutIndex = 2;
    static constexpr uint32_t kGenTLDeviceIndex = 0;
    static constexpr uint32_t kGenTLDataStreamsIndex = 1;
    // Entry of the request's information list that receives "ChunkData".
    static constexpr uint32_t kChunkDataInfoIndex = 10;
    static constexpr uint16_t kNoTimeoutProperty = 0xFFFF;
    // The stream information code of the pixel format a stream defines.
    static constexpr int32_t kStreamInfoPixelFormat = 1007;

    // Builds the GenTL part, the hooks, the PayloadSize callback and "Camera". Throws the property tree's
    // exceptions and EInternalError (-2124) for a GenICam exception; what was built is released again.
    explicit CGenICamFunc(CDriver* pDriver);
    ~CGenICamFunc() override;

    int Execute(CProcHead& head) override;
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override;
    TImageBufferPixelFormat GetTransferFormat(HOBJ hSetting) override;
    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override;

    // The raw format class of the current pixel format (1 mono, 2 Bayer, 4 RGB, 5 YUV, 0 other), worked out once.
    uint32_t GetRawFormat() override;

    // "GenICam", "GenTL" with "Device" and "DataStreams" below hCameraList (an entry handle of "Camera").
    void CreateFeatureLists(HOBJ hCameraList);

    // ---- Acquisition support ----

    // The method function of the hooked features: records {pointer to this object, int64 wait mode}.
    static int AcquisitionSyncHook(HOBJ hMethod, HOBJ hCaller, ParamRecord* pParams, size_t paramCount,
                                   ParamRecord* pResults, size_t resultCount);
    // Write access of "RequestCount", the snapshot, and the device's TLParamsLocked; the value read back, or -1
    // where the device has no readable TLParamsLocked. GenICam and property-tree errors pass.
    int SetTLParamsLocked(bool locked);
    bool IsTLParamsLocked() const { return m_boTLParamsLocked; }
    // Fills data's format block and exposure time from the device. GenICam and property-tree errors pass.
    void UpdateImageFormatInfo(CDataGenICam& data, uint32_t streamIndex = 0);
    void UpdateImageFormatInfoFallback(CDataGenICam& data);
    // The request's format, exposure time, gain and time-out (the snapshot while locked).
    void SnapshotRequestSetting(CProcHead& head);
    // The cached payload size of streamIndex, refreshed on a miss.
    uint64_t GetCachedPayloadSize(uint32_t streamIndex);
    // Refreshes the entry of the selected source; never throws.
    int64_t UpdatePayloadSizeCache();
    void OnPayloadSizeChanged(GenApi::INode* pNode);
    void DeregisterPayloadSizeCallback();
    // Stops an acquisition that has been idle for idleTime_ms (at least the idle limit); idleTime_ms becomes 0
    // unless it was below the limit.
    void CheckAcquisitionIdleTime(uint32_t& idleTime_ms) override;
    // Wakes a hooked feature waiting for pending requests.
    void ReleasePendingCommandWaiters();
    void InvalidateDeviceModuleNodes();

    HOBJ GetCameraList() const { return m_hCameraList; }
    uint16_t GetTimeoutPropertyIndex() const { return m_timeoutPropertyIndex; }
    const CDataGenICam& GetLayoutSnapshot() const { return m_layoutSnapshot; }
    GenICamAdapterTLI* GetDeviceModuleAdapter() const { return m_pDeviceModuleAdapter.get(); }
    HOBJ GetDeviceModuleMethod() const { return m_hDeviceModuleMethod; }

    // ---- Settings ----

    // The text property that replaces "GenICam" in a stored setting.
    static const std::string FeatureBagPropertyName;

    // Stores the setting hList with the device's features as a feature bag (flags 0x80000/0x40000: the bagger
    // with user sets/sequencer sets) in place of "GenICam": 0, -2128 while the device's TLParamsLocked is set
    // (nothing stored), -2127 without a copy; property-tree errors throw, GenApi errors as ECantSerializeData.
    int SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override;
    // Loads a setting stored so, or one stored before feature bags (another content descriptor) through the
    // unrolled feature lists: 0, -2127 for the list "Setting", -2128 while locked; a bag with rejected entries is
    // applied as far as it goes and ends as ECantSerializeData (-2034) listing them.
    int LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override;
    // The copies of hSettingList below the driver's hidden list without "GenICam": the feature-bag property (its
    // handle is returned), or "GenICamUnrolled" with the unrolled feature lists. hCopy receives the copy, which
    // the caller deletes.
    HOBJ PrepareFeatureBagSetting(HOBJ hSettingList, HOBJ& hCopy);
    void PrepareUnrolledSetting(HOBJ hSettingList, HOBJ& hCopy);
    // Writes the values of the unrolled entries from hFirst on into the classic lists below hDestination, every
    // selector value walked; the selector gets its value back.
    void UpdateSettingFromUnrolledRepresentation(HOBJ hDestination, HOBJ hFirst);
    // Nothing for no errors; else logs them and throws ECantSerializeData (-2034) with all of them.
    void LogFeatureBagErrors(const GenApi::gcstring_vector& errors);
    // The camera list of the "Base" setting below a setting list (the driver's data list or a copy of it).
    static HOBJ FindSettingCameraList(HOBJ hSettingList);

    // ---- Firmware ----

    // The longest hash register read (a description could declare any length).
    static constexpr uint64_t kMaxFirmwareHashBytes = 4096;
    // Entry of the "FirmwareUpdate" list in the driver's system settings.
    static constexpr uint32_t kSystemFirmwareUpdateIndex = 4;

    // The GenTL system settings, then (but for family 0x50000) "FirmwareUpdate" with "FileName" and
    // "KeepUserSets". Property-tree errors throw.
    void RegisterSystemSettings() override;
    // -2128 unless the device was opened with control or exclusive access; then the archive's image for the
    // device goes to the flow of its family (-2126 for a family without one), polling stopped meanwhile; -2122
    // when no image could be selected.
    int UpdateFirmware() override;
    // 0 when the device's hash of its running firmware equals the archive's text, else -2136 (also when no hash
    // could be compared), the selection's code, or the code of a caught exception.
    int VerifyFirmwareChecksum() override;
    // The pauses and boot-programmer calls of the firmware steps.
    void SetFirmwareUpdateHooks(FirmwareUpdateHooks hooks);
    CGenICamFirmwareUpdate& GetFirmwareUpdate();

protected:
    void RegisterAdditionalRequestProperties(HOBJ hInfoList, RequestInfoItems& items) override;
    // One "dltSetting" class per list below "GenICam" and "GenTL" of the base setting's "Camera"; of "DataStreams"
    // the first entry of its first stream list, addressed by the prefix "Stream" and an index.
    void WriteSettingListCode(CodeGenerationData& output) override;
    void AbortWaitForPendingRequests() override { ReleasePendingCommandWaiters(); }
    void CreateLayoutLists() override;
    void PrepareRequestImageFormat(CProcHead& head) override { SnapshotRequestSetting(head); }
    uint64_t GetStreamPayloadSize(uint32_t streamIndex) override { return GetCachedPayloadSize(streamIndex); }
    void ResetLayoutState() override { InvalidateDeviceModuleNodes(); }
    bool IsLayoutAcquisitionActive() override { return IsTLParamsLocked(); }
    void SetLayoutAcquisitionActive(bool active) override { SetTLParamsLocked(active); }

    virtual int DoFirmwareUpdatePelkan(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                       const CStopWatch& updateTimer);
    virtual int DoFirmwareUpdateArdex3(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                       const CStopWatch& updateTimer);
    virtual int DoFirmwareUpdateHalvet(uint8_t** ppContent, uint64_t size);
    // text to "UpdateStatusMessage", the log ("<function>(<line>): <text>.") and the last error with code.
    void ReportFirmwareFailure(const char* pFunction, int line, int code, const std::string& text);

    // Waits as the hooks do: mode 1 whenever prepared requests are not queued yet, mode 0 only while, in addition,
    // no stream channel has buffers in use.
    void WaitForPendingRequests(int64_t waitMode);

    bool m_boTLParamsLocked = false;
    GenApi::CallbackHandleType m_hPayloadSizeCallback = 0;
    std::map<int64_t, int64_t> m_payloadSizeCache;
    std::unique_ptr<TransportLayerParameterNodes> m_pTLParamNodes;
    uint16_t m_timeoutPropertyIndex = kNoTimeoutProperty;
    CDataGenICam m_layoutSnapshot;
    std::unique_ptr<GenTLPort> m_pDeviceModulePort;
    std::unique_ptr<GenICamAdapterTLI> m_pDeviceModuleAdapter;
    HOBJ m_hCameraList = INVALID_ID;
    // The change method of the Device module's properties; removed before its adapter goes.
    HOBJ m_hDeviceModuleMethod = INVALID_ID;
    FirmwareUpdateHooks m_firmwareHooks;
    // Built on first use, again when the device module's node map changed.
    std::unique_ptr<CGenICamFirmwareUpdate> m_pFirmwareUpdate;
    GenApi::CNodeMapRef* m_pFirmwareModuleMap = nullptr;

private:
    bool AreTLParamsLockedOnDevice() const;
    HOBJ CloneSettingWithoutGenICam(HOBJ hSettingList, HOBJ& hCopy);
    int LoadFeatureBagSetting(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope);
    int LoadLegacySetting(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope);
    void BuildLayout();
    void CreateCameraList();
    void ReleaseLayoutMembers();
    void ReleaseDeviceModuleMethod();
    HOBJ CreateRegisteredList(HOBJ hParentList, const char* pName, uint32_t flags, uint32_t index,
                              const char* pDocString);
    // The PFNC value of the device value, from the hash table (value itself when missing). Under the acquisition
    // lock.
    uint64_t LookUpPixelFormat(int64_t value, const GenApi::CEnumerationPtr& pPixelFormat);
};

} // namespace zv
