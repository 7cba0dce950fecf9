#pragma once

#include "gentlconsumer/CGenTLFuncData.h"
#include "gentlconsumer/CPelkanFunc.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace zv {

// The middle layer of the maker's GigE Vision camera layouts: the construction sequence, the "Connector" list, the
// camera property callbacks and the raw format of a setting. Abstract: the model layouts derive from it and call
// Construct from their constructors.
class CPelkanStandardFunc : public CPelkanFunc
{
public:
    // The camera parameters of a setting that this layer writes beside those of CData; a request's data holds
    // them for its setting, the layer one more copy for what the camera has.
    struct StandardCameraFields
    {
        // Image buffer pixel format the camera is to deliver, and its Bayer parity; -1: not decided, none.
        int32_t m_capturePixelFormat = -1;
        int32_t m_captureBayerParity = -1;
        double m_gainLowerLimit_dB = 0.0;
        double m_gainUpperLimit_dB = 0.0;
        int32_t m_exposeLowerLimit_us = 0;
        int32_t m_exposeUpperLimit_us = 0;
        int32_t m_partialScanMode = 0;
        double m_frameRate_Hz = 0.0;
        int32_t m_sharpness = 0;
        int32_t m_triggerInterface = 0;
        int32_t m_triggerMode = 0;
    };

    // The per-request data of the layer: CData and the fields above, and the trigger controls of the first
    // kTriggerSelectorSettingCount selectors (the applied copy of those is m_triggerSelectorSettings). The model
    // layouts may derive from it for fields of their own; their CreateData must create the derived class.
    class CStandardData : public CData, public StandardCameraFields
    {
    public:
        std::array<TriggerSelectorSetting, kTriggerSelectorSettingCount> m_triggerSelectorSettings{};
        // Trigger control lists snapshotted, at most kTriggerSelectorSettingCount.
        size_t m_triggerSelectorCount = 0;
    };

    // Entry of the setting that holds "Connector", and its entries.
    static constexpr uint32_t kSettingConnectorIndex = 2;
    static constexpr uint32_t kConnectorVideoChannel = 0;
    static constexpr uint32_t kConnectorPinDescription = 1;
    static constexpr uint32_t kConnectorCameraOutputUsed = 2;

    // Colour class of the data the camera transfers for the setting hSetting (an entry handle): 1 mono, 2 Bayer,
    // 4 RGB, 5 YUV, 0 when it cannot be told. Never throws; failures are logged.
    virtual uint32_t GetRawFormat(HOBJ hSetting);
    using CPelkanFunc::GetRawFormat;
    // The colour class of GetRawFormat, which the Bayer conversion stage asks for.
    TImageBufferPixelFormat GetTransferFormat(HOBJ hSetting) override
    {
        return static_cast<TImageBufferPixelFormat>(GetRawFormat(hSetting));
    }
    // Horizontal and vertical binning factors of a "BinningMode" value; (1, 1) for a value without factors.
    static std::pair<int32_t, int32_t> BinningFactorsFromMode(int32_t mode);

    // The "Connector" list at entry 2 of hParent's list: "VideoChannel" (0 .. videoChannelCount - 1),
    // "PinDescription" and "CameraOutputUsed". A failed registration of the list throws; a Ezv among the entries is
    // logged and what was built stays.
    void CreateConnector(HOBJ hParent, const std::string& name, int32_t videoChannelCount);
    // The camera property callback on the watched "Camera" entries that exist.
    void RegisterCameraPropertyCallbacks();
    HOBJ GetConnectorList() const { return m_hConnectorList; }

    // The layer's data of the request; EInternalError (-2124) when it has none of this class.
    CStandardData& StandardDataOf(const CProcHead& head);

    // Copies the request's setting into its data: capture format, area of interest, limits, gains, the camera
    // parameters, binning, trigger controls, and the auto controller's part. Models extend it by overriding and
    // calling this first. Tree errors on existing entries pass.
    virtual void SnapshotRequestSetting(CProcHead& head);
    // Whether data (the request's data, a CStandardData) needs nothing written beside the CData part the base
    // compares: the auto controller's fields, and the layer's own camera parameters. Models extend it by
    // overriding and calling this last.
    bool IsSettingUnchangedCustom(const CData& data, CProcHead& head) override;
    // Whether the layer's own camera parameters of data equal the applied ones; a frame rate that is not a
    // number counts as changed.
    bool AreStandardFieldsApplied(const CStandardData& data) const;
    const StandardCameraFields& GetAppliedStandardFields() const { return m_appliedStandard; }
    // The ExposureAutoAverageGrey value of a desired grey value (as the auto controller scales it to the capture
    // format's bit depth): grey / 2.56, scaled back to 8 bits; formats of 8 bits or fewer are not scaled. 0 for a
    // grey value that is not a number.
    static int64_t ExposureAutoAverageGreyValue(double grey, int32_t captureFormat);

protected:
    explicit CPelkanStandardFunc(CDriver* pDriver);

    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CStandardData>(); }
    void PrepareRequestImageFormat(CProcHead& head) override { SnapshotRequestSetting(head); }
    // Writes what differs between data (a CStandardData) and what the camera has: auto controllers, partial scan,
    // sharpness, exposure mode, pixel clock, pixel format, trigger selectors and frame rate; the applied copies
    // follow. Models extend it by overriding and calling this last. GenICam and tree errors pass.
    void UpdateSensorCustom(CData& data, CProcHead& head) override;
    // The shadow as before any setting, the auto controller's and the layer's part included.
    void InvalidateAppliedSetting() override;

    // Builds the whole property layout; the model constructors call it once. A GenICam error is logged and becomes
    // EInternalError (-2124); a Ezv passes.
    void Construct();

    // Copies the camera's GainAuto state into "AutoGainControl" of hSetting while "AutoControlMode" is 1; 0.
    int SyncAutoGainControlFromDevice(HOBJ hSetting) override;
    // Shows and hides what depends on the changed "Camera" entry hComponent and carries the legacy trigger entries
    // into the FrameStart trigger controls; 0. Tree errors on existing entries pass.
    int CamPropHandler(int hComponent) override;
    // Visibility of the auto controller's parameters while the camera controls gain and exposure itself, for the
    // "Camera" list that hCameraSettings lies in; reports whether gain and exposure time are to be hidden. 0.
    int UpdateDeviceAutoControlState(HOBJ hCameraSettings, HOBJ hGain, bool* pIsAGCOn, HOBJ hExposure,
                                     bool* pIsAECOn) override;
    // The model's reaction to a changed "Camera" entry; 0.
    virtual int OnCameraPropertyChangedCustom(HOBJ /*hComponent*/) { return 0; }
    // Writes the line of a digital input into the trigger source property hProperty.
    virtual void WriteTriggerSource(HOBJ hProperty, const LineRecord& line) = 0;
    // The digital I/O lists of the model.
    virtual void CreateIOSubSystem() = 0;

    // What the camera has of the layer's own camera parameters.
    StandardCameraFields m_appliedStandard;

private:
    HOBJ m_hConnectorList = INVALID_ID;
};

} // namespace zv
