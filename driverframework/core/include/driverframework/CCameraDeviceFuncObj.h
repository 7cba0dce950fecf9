#pragma once

#include "driverframework/CAutoController.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/autoControlSteps.h"

#include <cstdint>
#include <memory>

class ILogMsgWriter;

namespace zv {

class CProcHead;

// The device end of real cameras: adds the software automatic gain and exposure control (AGC, AEC) and the lists
// that configure it ("AutoControlParameters", "AutoControlMode", "AutoGainControl", "AutoExposeControl") and the
// HDR list "HDRControl". After each image the mean of an area of interest becomes a brightness correction that is
// spread over exposure first and gain second, within limits copied from the camera. Never talks to a camera: the
// device-specific layer applies the gain and exposure members and serialises ApplyAutoControl (post-processing
// thread) against UpdateAutoControlState (settings change handler); this class takes no lock.
//
// The handles kept are those of the base setting; for a request the same entries are read in the request's own
// setting (same indexes in every derived setting).
class CCameraDeviceFuncObj : public CDeviceFuncObj
{
public:
    // Per-request data: the auto-control parameters of the setting the request is captured with.
    class CCameraDeviceData : public CDeviceFuncObj::CDeviceFuncData
    {
    public:
        int32_t m_autoControlMode = -1;
        int32_t m_autoGainControl = -1;
        int32_t m_autoExposeControl = -1;
        // Scaled to the bit depth of the request's pixel format.
        double m_desiredGreyValue = -1.0;
        int32_t m_aoiMode = 0;
        int32_t m_aoiStartX = 0;
        int32_t m_aoiStartY = 0;
        int32_t m_aoiWidth = 0;
        int32_t m_aoiHeight = 0;
        double m_controllerGain = 0.5;
        double m_integralTime = 850.0;
        double m_derivativeTime = 0.0;
        int32_t m_controllerDelay = 0;
        int32_t m_controllerSpeed = -1;
    };

    explicit CCameraDeviceFuncObj(CDriver* pDriver);
    ~CCameraDeviceFuncObj() override;

    // Device-specific hooks. The defaults: 0, nothing, 0.
    virtual int UpdateAutoControlAccess(HOBJ hAutoControlMode, HOBJ hAutoGainControl, HOBJ hAutoExposeControl);
    virtual void SetupDeviceHDRFeatures(HOBJ hHDRControl);
    virtual int UpdateDeviceAutoControlState(HOBJ hCameraSettings, HOBJ hGain, bool* pIsAGCOn, HOBJ hExposure,
                                             bool* pIsAECOn);
    // Whether "AutoControlMode" of the camera settings list that hCameraSettings lies in is not 0: the camera then
    // controls gain and exposure itself.
    virtual bool IsDeviceAutoControlSelected(HOBJ hCameraSettings);

    // The list component of the base setting that holds the camera settings; set before the lists are created.
    void SetCameraSettingsList(HOBJ hCameraSettings) { m_cameraSettings.setHObj(hCameraSettings); }
    HOBJ GetCameraSettingsList() const { return m_cameraSettings.hObj(); }

    // Builds "AutoControlParameters" and the three mode properties at the given indexes of the camera settings
    // list, "Aoi" derived from hAoiSource's list. Returns UpdateAutoControlAccess.
    int CreateAutoControlParameterList(uint16_t parametersIndex, uint16_t modeIndex, uint16_t gainIndex,
                                       uint16_t exposeIndex, HOBJ hAoiSource);
    // Copies the limits of the camera's gain (double, dB) and exposure (int32, µs) into the limit entries of the
    // setting that hCameraSettings lies in.
    void UpdateAutoControlLimits(HOBJ hCameraSettings, HOBJ hGain, HOBJ hExposure);
    // Binds the method hMethod as change handler of the three mode properties, "AoiMode" and "ControllerSpeed".
    void RegisterFeatureChangedCallback(HOBJ hMethod);
    // Fills the request's data from its setting before the capture; 0.
    int ConfigureAutoController(CProcHead& head, TImageBufferPixelFormat pixelFormat);
    // After each finished image: measures, and spreads the correction over exposure and gain (every
    // (delay + extraDelay)-th image).
    void ApplyAutoControl(CProcHead& head, int32_t extraDelay);
    // Exchanges gain and exposure with the camera's properties when AGC or AEC was switched, reports whether they
    // are on, and updates the visibility of the parameters; 0, or UpdateDeviceAutoControlState.
    int UpdateAutoControlState(HOBJ hCameraSettings, HOBJ hGain, bool* pIsAGCOn, HOBJ hExposure, bool* pIsAECOn);
    // The correction factor of the request's image. A failed measurement is logged and gives 1.0, which leaves gain
    // and exposure as they are.
    double GetAutoControllerValue(CProcHead& head);

    // Builds "HDRControl" at index of the camera settings list; failures are logged, the list removed, nothing
    // thrown.
    void RegisterHDRFeatures(uint16_t index, int32_t maxKneePoints, int32_t fixedModes, bool isUserModeAllowed);
    // Recomputes the visibility of the "HDRControl" list that hEntry lies in; 0.
    int OnHDRPropertyChanged(int hEntry);

    // The controller's gain (dB), exposure (µs) and the correction still to be applied.
    double GetGain() const { return m_values.gain_dB; }
    int32_t GetExposure() const { return m_values.exposure_us; }
    double GetCorrectionFactor() const { return m_values.factor; }
    CAutoController& GetAutoController() { return *m_pAutoController; }
    const ILogMsgWriter& GetLogWriter() const;

protected:
    void ApplyAutoExposure(CProcHead& head);
    void ApplyAutoGain(CProcHead& head);
    void ShiftGainToExposure(CProcHead& head);
    void SetAutoControlValues(const AutoControlValues& values) { m_values = values; }

private:
    // The same entries in the request's setting.
    HOBJ requestCameraSettingsList(const CProcHead& head) const;
    HOBJ requestParameters(const CProcHead& head) const;
    AutoControlLimits readLimits(HOBJ hParameters) const;
    CCameraDeviceData& dataOf(const CProcHead& head);
    bool isStepEnabled(const CProcHead& head, bool needsAGC, bool needsAEC) const;

    CComponentAccessor m_cameraSettings{0};
    CComponentAccessor m_autoControlMode{0};
    CComponentAccessor m_autoGainControl{0};
    CComponentAccessor m_autoExposeControl{0};
    CComponentAccessor m_aoiMode{0};
    CComponentAccessor m_controllerSpeed{0};
    uint16_t m_parametersIndex = 0;
    uint16_t m_autoControlModeIndex = 0;
    uint16_t m_autoGainControlIndex = 0;
    uint16_t m_autoExposeControlIndex = 0;
    std::unique_ptr<CAutoController> m_pAutoController;
    AutoControlValues m_values{1.0, 1.0, 20000};
    int32_t m_agcSeen = 0;
    int32_t m_aecSeen = 0;
};

} // namespace zv
