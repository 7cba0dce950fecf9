#pragma once

#include "driverframework/CDeviceFuncObj.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// The device end of a simulated camera. Its constructor builds the "Camera" list into the driver's setting template,
// from which every setting is derived: test mode or image directory, pixel format, AOI, gain, frame delay, tap
// geometry, user data and the "PseudoFeatures" that exercise user interfaces. Property-tree failures throw.
class CVirtualDeviceFunc : public CDeviceFuncObj
{
public:
    // Per-request copies of the setting values and what follows from them.
    class CData : public CDeviceFuncData
    {
    public:
        int32_t m_bufferPartCount = 1;
        int32_t m_offsetX = -1;
        int32_t m_offsetY = -1;
        int32_t m_width = -1;
        int32_t m_height = -1;
        int32_t m_aoiMode = 1;
        double m_gain_dB = -1.0;
        int32_t m_testMode = 3;
        bool m_isRaw = false;
        int32_t m_channelBitDepth = 8;
        int32_t m_paddingX = 0;
        int32_t m_bayerParity = -1;
        int32_t m_frameDelay_us = 20000;
        int32_t m_requestTimeout_ms = 0;
        int32_t m_barWidth = 32;
        std::string m_imageDirectory;
        std::string m_imageFilePath;
        bool m_isLastFile = false;
        std::vector<std::string> m_userData;
        int32_t m_imageType = 0;
        int64_t m_imageIndex = -1;
        int32_t m_tapsX = 0;
        int32_t m_tapsY = 0;
    };

    // Entries of the "Camera" list.
    enum TCameraEntry : uint32_t
    {
        ceBufferPartCount = 0,
        ceAoi = 1,
        ceAoiMode = 2,
        cePixelFormat = 3,
        ceGain_dB = 4,
        ceTestMode = 5,
        ceChannelBitDepth = 6,
        cePaddingX = 7,
        ceTapsXGeometry = 8,
        ceTapsYGeometry = 9,
        ceFrameDelay_us = 10,
        ceImageDirectory = 11,
        ceImageType = 12,
        ceBayerMosaicParity = 13,
        ceTestImageBarWidth = 14,
        ceUserData = 15,
        ceImageRequestTimeout_ms = 16,
        cePseudoFeatures = 17
    };
    // Entries of the "Aoi" list.
    enum TAoiEntry : uint32_t
    {
        aeX = 0,
        aeY = 1,
        aeW = 2,
        aeH = 3
    };
    // Entry of the "Setting" template that holds the "Camera" list.
    static constexpr uint32_t kCameraListIndex = 1;
    // Entries of "PseudoFeatures" that the methods use.
    static constexpr uint32_t kPseudoMethodStringBufferIndex = 14;
    static constexpr uint32_t kPseudoSleepTimeMs = 2000;

    // The ramp table that every device head shares: kRampTableRows rows holding 0, 1, ..., 255.
    static constexpr size_t kRampTableRowBytes = 256;
    static constexpr size_t kRampTableRows = 64;
    using RampTable = std::array<uint8_t, kRampTableRowBytes * kRampTableRows>;

    // pDriver: the owning driver, not null; its setting template receives the "Camera" list.
    explicit CVirtualDeviceFunc(CDriver* pDriver);
    ~CVirtualDeviceFunc() override;

    // TODO: hand the request to the image generator once the device head runs its threads; -2126 until then.
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;
    // TODO: the colour class of the delivered format once requests are prepared; Mono8 until then.
    TImageBufferPixelFormat GetTransferFormat(HOBJ hSetting) override;

    // Built by the first device head, kept until the library is unloaded.
    static const RampTable& GetRampTable();
    // Describes the request's buffer parts (BufferPartCount of its data: 0 none, 1 the image, 2 also the fixed JPEG,
    // 3 also the ramp table) from its primary layout (layoutSelector 0; the head copies parts 2 and 3) or its layout
    // for buffer layout updates (1; the parts refer to the fixed data). Property-tree failures throw.
    void FillBufferParts(CProcHead& request, int layoutSelector);

    // Builds the "Camera" list under name at kCameraListIndex of hTemplateList with its "PseudoFeatures", registers
    // the visibility callback in the driver's "Callbacks" and attaches it to "PixelFormat", "AoiMode", "TestMode"
    // and "ImageDirectory". A failure deletes the list again and throws the property tree's exception.
    void RegisterCameraFeatures(HOBJ hTemplateList, const std::string& name);
    // Shows and hides the features of the "Camera" list hList (any handle of that list) as its current selection
    // asks. 0, or the code of an Ezv, which is logged; changes made before the failure stay.
    int CameraPropChanged(int hList);
    // Body of "PseudoSleepMethod@i": blocks the calling thread for kPseudoSleepTimeMs; 0.
    int PseudoSleepMethod();

    // "VirtualDeviceCameraPropChangedStub@ii": caller record 0 is the changed component; -2108 without it, -2111
    // when user record 0 holds no device head; else CameraPropChanged on the list that holds the component.
    static int CameraPropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);
    // "PseudoMethod@iiIfs": writes its int32, int64, double and string parameters as "%d %ld %f %s" into
    // "PseudoMethodStringBuffer" of its own list; 0, -2111 without a device head in user record 0, -2108 for fewer
    // than four parameters, -2124 when the text cannot be written (logged).
    static int PseudoMethodStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);
    // "PseudoSleepMethod@i": PseudoSleepMethod, -2111 without a device head in user record 0.
    static int PseudoSleepMethodStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);

    // The "Camera" list of the setting template (its entry handle).
    HOBJ GetCameraList() const { return m_hCameraList; }

private:
    // The entries from ceBufferPartCount to ceUserData into hList, in their registration order.
    void RegisterCameraEntries(HOBJ hList);
    // "PseudoFeatures" into the "Camera" list hCameraEntry (its entry handle).
    void RegisterPseudoFeatures(HOBJ hCameraEntry);
    // The callback method and its attachment to the watched entries of hList.
    void RegisterCameraCallback(HOBJ hList);
    // CameraPropChanged on the list that holds the component hChanged.
    int OnCameraPropertyChanged(int hChanged);

    HOBJ m_hCameraList = INVALID_ID;
    // "VirtualDeviceCameraPropChangedStub@ii" in the driver's "Callbacks"; INVALID_ID until registered.
    HOBJ m_hCameraCallback = INVALID_ID;
    // Set while the callback is attached, which runs it once without a change.
    bool m_isAttachingCameraCallback = false;
};

} // namespace zv
