#pragma once

#include "gentlconsumer/CPelkanFunc.h"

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
    // Entry of the setting that holds "Connector", and its entries.
    static constexpr uint32_t kSettingConnectorIndex = 2;
    static constexpr uint32_t kConnectorVideoChannel = 0;
    static constexpr uint32_t kConnectorPinDescription = 1;
    static constexpr uint32_t kConnectorCameraOutputUsed = 2;

    // Colour class of the data the camera transfers for the setting hSetting (an entry handle): 1 mono, 2 Bayer,
    // 4 RGB, 5 YUV, 0 when it cannot be told. Never throws; failures are logged.
    virtual uint32_t GetRawFormat(HOBJ hSetting);
    using CPelkanFunc::GetRawFormat;
    // Horizontal and vertical binning factors of a "BinningMode" value; (1, 1) for a value without factors.
    static std::pair<int32_t, int32_t> BinningFactorsFromMode(int32_t mode);

    // The "Connector" list at entry 2 of hParent's list: "VideoChannel" (0 .. videoChannelCount - 1),
    // "PinDescription" and "CameraOutputUsed". A failed registration of the list throws; a Ezv among the entries is
    // logged and what was built stays.
    void CreateConnector(HOBJ hParent, const std::string& name, int32_t videoChannelCount);
    // The camera property callback on the watched "Camera" entries that exist.
    void RegisterCameraPropertyCallbacks();
    HOBJ GetConnectorList() const { return m_hConnectorList; }

protected:
    explicit CPelkanStandardFunc(CDriver* pDriver);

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

private:
    HOBJ m_hConnectorList = INVALID_ID;
};

} // namespace zv
