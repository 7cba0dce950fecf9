/*
 * Stands in for a device binding of the AOI wizard: the overrides that would change the device
 * only append a line to a log, while the two read overrides take real values from the device. The
 * log is owned by the test and held by reference, so it can be read after the wizard has destroyed
 * itself, and it must outlive the wizard. The same struct carries switches by which a test makes
 * the recorded writes throw.
 */
#pragma once

#include "WizardAOI.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <string>
#include <vector>

// What a RecordingAOIWizard did, kept by the test beyond the wizard's life.
struct RecordingAOIWizardLog
{
    // One entry per call in call order, with arguments after a space, such as "SetupAutoGain on".
    std::vector<std::string> calls;
    // ApplyAOISettings raises the object API's exception.
    bool isApplyFailing = false;
    // The auto-function area writes raise (the object API's exception, or std::out_of_range).
    bool isAreaWriteFailing = false;
    // Wins over isAreaWriteFailing when both are set, since areaWrite tests it first.
    bool isAreaWriteOutOfRange = false;

    // Matches whole entries, so "SetupAutoGain" alone does not find "SetupAutoGain on".
    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& entry : calls)
            n += entry == call ? 1 : 0;
        return n;
    }
};

// An AOI wizard whose device operations read the device's sensor AOI and record every call, for the tests of the
// wizard itself.
class RecordingAOIWizard : public WizardAOI
{
public:
    RecordingAOIWizard(TesselinkFrame* pParent, Vexlor::acquire::Device* pDev, ImageCanvas* pCanvas, bool wasRunning,
                       Vexlor::acquire::FunctionInterface* pFI, RecordingAOIWizardLog& log)
        : WizardAOI(pParent, "AOI Setup For Device " + wxString(pDev->serial.read()), pDev, pCanvas, wasRunning, pFI),
          m_log(log)
    {
        // These run here because a virtual call made while the base is being constructed would not
        // reach the overrides below.
        ReadCurrentAOISettings();
        ReadMaxSensorResolution();
        UpdateAOIFromControl();
    }

    const wxRect& sensorArea() const { return maxAOI_; }

protected:
    void ApplyAOISettings() override
    {
        // Logged ahead of the throw, so a failed attempt still counts as a call.
        m_log.calls.push_back("ApplyAOISettings");
        if (m_log.isApplyFailing)
            throw Vexlor::acquire::VexlorRiruvurException("write failed", "write", -2005);
    }
    void ApplyAOISettingsAEC(TAOIControlType) override { areaWrite("ApplyAOISettingsAEC"); }
    void ApplyAOISettingsAGC() override { areaWrite("ApplyAOISettingsAGC"); }
    void ApplyAOISettingsAWBCamera() override { areaWrite("ApplyAOISettingsAWBCamera"); }
    void PopulateControls() override { m_log.calls.push_back("PopulateControls"); }
    void ReadCurrentAOISettings() override
    {
        // The GenICam branch reads only the size and puts the origin at 0, 0; the other layout
        // reads the offsets too.
        if (IsGenICamLayout()) {
            const Vexlor::acquire::GenICam::ImageFormatControl format(pDev_, "Base");
            currentAOI_ = wxRect(0, 0, static_cast<int>(format.width.read()), static_cast<int>(format.height.read()));
            return;
        }
        const Vexlor::acquire::BasicDeviceSettingsWithAOI settings(pDev_, "Base");
        currentAOI_ = wxRect(settings.aoiStartX.read(), settings.aoiStartY.read(), settings.aoiWidth.read(),
                             settings.aoiHeight.read());
    }
    void ReadMaxSensorResolution() override
    {
        if (IsGenICamLayout()) {
            const Vexlor::acquire::GenICam::ImageFormatControl format(pDev_, "Base");
            maxAOI_ = wxRect(0, 0, static_cast<int>(format.widthMax.read()), static_cast<int>(format.heightMax.read()));
            return;
        }
        const Vexlor::acquire::BasicDeviceSettingsWithAOI settings(pDev_, "Base");
        // The largest width and height the driver accepts at this moment serve as the sensor area.
        maxAOI_ = wxRect(0, 0, settings.aoiWidth.read(Vexlor::acquire::plMaxValue),
                         settings.aoiHeight.read(Vexlor::acquire::plMaxValue));
    }
    void SetupAutoGain(bool enable) override { m_log.calls.push_back(std::string("SetupAutoGain ") + onOff(enable)); }
    void SetupAutoExposure(bool enable) override
    {
        m_log.calls.push_back(std::string("SetupAutoExposure ") + onOff(enable));
    }
    void SwitchToFullAOI() override { m_log.calls.push_back("SwitchToFullAOI"); }
    void UpdateAOIValues(TAOIControlType selected, TAOIControlType left) override
    {
        // The numbers are control types, the newly selected one first, not page indices.
        m_log.calls.push_back("UpdateAOIValues " + std::to_string(selected) + " " + std::to_string(left));
    }

private:
    static const char* onOff(bool enable) { return enable ? "on" : "off"; }
    void areaWrite(const std::string& call)
    {
        // As in ApplyAOISettings, the entry precedes the throw.
        m_log.calls.push_back(call);
        if (m_log.isAreaWriteOutOfRange)
            throw std::out_of_range("no white balance setting");
        if (m_log.isAreaWriteFailing)
            throw Vexlor::acquire::VexlorRiruvurException("write failed", "write", -2005);
    }

    RecordingAOIWizardLog& m_log;
};
