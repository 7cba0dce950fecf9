// The quick setup wizard of the GenICam layout: pixel format and clock of an optimisation level, the automatic
// exposure limit, the frame rates at the current area, the frame rate limit, the colour correction, the saturation
// and the polarisation data.
#include "WizardQuickSetupGenICam.h"

#include "WizardQuickSetupGenICamRules.h"
#include "WizardQuickSetupRules.h"

#include <wx/bmpbuttn.h>

#include <algorithm>
#include <optional>

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

namespace {
// Exact, case-sensitive comparison. DoWriteDeviceBasedSaturationData uses it to test a selector
// entry before selecting it, so an entry that is not in the list is reported by name instead of
// being written.
bool genICamQSOptimizationOffers(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

// ---- Pixel format and clock -----------------------------------------------------------------------------------------

void WizardQuickSetupGenICam::WriteChosenPixelFormat(const std::string& pixelFormat)
{
    // The format rules answer with an empty string when no entry suits the level. Device and
    // settings then keep the current format.
    if (pixelFormat.empty())
        return;
    // The device is written first. If that write throws, settings.pixelFormat still names the
    // format that was set before.
    LoggedWriteProperty(pImageFormatControl->pixelFormat, pixelFormat);
    settings.pixelFormat = pixelFormat;
}

// Reads settings.colorOnCamera, so a caller that changes where colour is processed must set that
// flag before calling. SetupDriverSettings_CCM does so before it applies the preset.
void WizardQuickSetupGenICam::SetOptimalPixelFormatColor(TOptimizationLevel level)
{
    // Left without a value when the device has no colour filter feature, which lets the rule tell
    // "feature absent" from whatever text the feature reports.
    std::optional<std::string> filter;
    if (pImageFormatControl->pixelColorFilter.isValid())
        filter = pImageFormatControl->pixelColorFilter.readS();
    WriteChosenPixelFormat(quickSetupGenICamColorFormat(
        PixelFormatDictionary(), settings.colorOnCamera && hasNativeColorCorrection, filter, level));
}

void WizardQuickSetupGenICam::SetOptimalPixelFormatGray(TOptimizationLevel level)
{
    const std::string chosen = quickSetupGenICamGrayFormat(PixelFormatDictionary(), level);
    // A device without a suitable grey format gets the colour choice for the same level. That call
    // writes the format itself, so nothing may be written here afterwards.
    if (chosen.empty())
        SetOptimalPixelFormatColor(level);
    else
        WriteChosenPixelFormat(chosen);
}

void WizardQuickSetupGenICam::SelectOptimalPixelClock(TOptimizationLevel level)
{
    const va::EnumPropertyI64<long long>& clock = pDeviceControl->zvDeviceClockFrequency;
    if (!clock.isValid())
        return;
    std::vector<long long> clocks;
    clock.getTranslationDictValues(clocks);
    // With no entry or a single one there is nothing to choose, and the clock is left alone.
    if (clocks.size() < 2)
        return;
    const std::vector<int64_t> values(clocks.begin(), clocks.end());
    // The sensor name is read from the device for the levels other than highest speed; for highest
    // speed the rule decides from the clock values and the level.
    const std::string sensor = level == olHighestSpeed ? std::string() : pImageFormatControl->sensorName.readS();
    LoggedWriteProperty(clock, static_cast<long long>(quickSetupGenICamPixelClock(values, level, sensor)));
}

void WizardQuickSetupGenICam::SelectOptimalAutoExposureSettings(bool quality)
{
    // For quality the limit is 200000 us, which is 200 ms and so allows about 5 frames per second
    // at full exposure. For speed it follows from settings.maxFrameRate_Hz, so SetupDevice must
    // have measured that rate before this is called.
    SetAutoExposureUpperLimit(quality ? 200000.0 : quickSetupSpeedExposureLimit(settings.maxFrameRate_Hz));
}

// ---- Frame rates ----------------------------------------------------------------------------------------------------

double WizardQuickSetupGenICam::DetermineMaxFrameRateAtCurrentAOI(bool adjustPixelFormat)
{
    // Measures by trying: the device is put into a fast state, its own resulting frame rate is
    // read, and then pixel format, clock, exposure time and automatic exposure are put back. The
    // device is therefore really reconfigured for a moment. ApplyPreset holds the acquisition
    // suspended while this runs.
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    const va::EnumPropertyI64<long long>& clock = pDeviceControl->zvDeviceClockFrequency;
    std::optional<double> result;
    try {
        // The value is dropped; the read is a probe. If it throws, the function ends with the
        // default rate before any setting has been touched.
        acquisition.zvResultingFrameRate.read();
        const std::string pixelFormat = pImageFormatControl->pixelFormat.readS();
        // A device without a clock choice has no clock to put back.
        const std::optional<std::string> pixelClock =
            clock.isValid() ? std::optional<std::string>(clock.readS()) : std::nullopt;
        // Taken before automatic exposure is switched off and the test exposure is written,
        // because it is the value that is written back at the end.
        const double exposure_us = acquisition.exposureTime.read();
        // Nothing to switch off on a device without automatic exposure.
        if (acquisition.exposureAuto.isValid())
            SetAutoExposure(false);
        if (adjustPixelFormat) {
            if (HasColorFormat())
                SetOptimalPixelFormatColor(olBestQuality);
            else
                SetOptimalPixelFormatGray(olBestQuality);
        }
        // The clock affects the result, so it is chosen before the rate is read, and after the
        // optional format change.
        SelectOptimalPixelClock(olBestQuality);
        // A short exposure keeps the exposure time from being what bounds the rate: 1000 us alone
        // would still permit up to 1000 frames per second. Automatic exposure has to be off by
        // now, or it could replace this value.
        LoggedWriteProperty(acquisition.exposureTime, 1000.0);
        // Must stay between the test settings above and the restoring writes below. Once it is
        // assigned, an exception during the restoring no longer changes the returned rate.
        result = acquisition.zvResultingFrameRate.read();
        LoggedWriteProperty(pImageFormatControl->pixelFormat, pixelFormat);
        // The clock is written back just when it really differs, which spares the device a clock
        // change that has no effect.
        if (pixelClock && clock.readS() != *pixelClock)
            LoggedWriteProperty(clock, *pixelClock);
        LoggedWriteProperty(acquisition.exposureTime, exposure_us);
        // Relies on settings.autoExposure holding the wanted state. SetupDevice assigns it from
        // InitializeExposureParameters before it calls this function.
        if (settings.autoExposure)
            SetAutoExposure(true);
        // The optional format choice above goes through WriteChosenPixelFormat, which also changes
        // the setting, so the setting is restored along with the device.
        settings.pixelFormat = pixelFormat;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Error while determining the maximum frame rate! (Error: %s(%s))", e);
    }
    // 5 frames per second stands in when no rate could be read, so callers get a usable number
    // after a reported error.
    return result.value_or(5.0);
}

// Calculates the rate from the link's bandwidth and the size of one frame instead of reading it
// from the device. With adjustPixelFormat the best quality format is active during the calculation
// and the former one is restored afterwards.
double WizardQuickSetupGenICam::DetermineOptimalHQFrameRateAtCurrentAOI(bool adjustPixelFormat)
{
    std::optional<double> result;
    try {
        const std::string pixelFormat = pImageFormatControl->pixelFormat.readS();
        if (adjustPixelFormat) {
            if (HasColorFormat())
                SetOptimalPixelFormatColor(olBestQuality);
            else
                SetOptimalPixelFormatGray(olBestQuality);
        }
        const gc::TransportLayerControl transport(pDev, "Base");
        const gc::DeviceControl& device = *pDeviceControl;
        const bool hasType = device.deviceTLType.isValid();
        // The transport type is read just when the device has it. The rule then names the source
        // of the bandwidth and a factor for it; for a source other than the two handled below the
        // bandwidth stays 0.
        const QuickSetupBandwidthRule rule = quickSetupBandwidthRule(
            hasType, hasType ? device.deviceTLType.readS() : std::string(), transport.zvGevSCBWControl.isValid());
        double bandwidth_Bps = 0.0;
        if (rule.source == QuickSetupBandwidthSource::linkSpeed) {
            bandwidth_Bps = static_cast<double>(device.deviceLinkSpeed.read());
        } else if (rule.source == QuickSetupBandwidthSource::streamChannelBandwidth) {
            transport.zvGevSCBWControl.writeS("zvGevSCBW");
            // The feature's value is scaled by 1000 to bytes per second, the unit of the link
            // speed branch: a reading of 100000 becomes 100000000.
            bandwidth_Bps = static_cast<double>(transport.zvGevSCBW.read()) * 1000.0;
        }
        // The payload depends on the pixel format, so it has to be read before the former format
        // is written back.
        const long long payload = transport.payloadSize.read();
        result = quickSetupLinkFrameRate(rule.factor, bandwidth_Bps, static_cast<double>(payload));
        // A payload of 0 would give no rate at all: reported like a failed read.
        if (!result)
            throw va::EInvalidValue("PayloadSize", "read", true);
        LoggedWriteProperty(pImageFormatControl->pixelFormat, pixelFormat);
        settings.pixelFormat = pixelFormat;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Error while determining the optimal HQ frame rate! (Error: %s(%s))", e);
    }
    return result.value_or(5.0);
}

void WizardQuickSetupGenICam::SetFrameRate(double frameRate_Hz)
{
    const va::EnumPropertyF<double>& rate = pAcquisitionControl->acquisitionFrameRate;
    if (!rate.isValid() || !rate.isConstantDefined(va::plMaxValue))
        return;
    // Limits the request to what the device allows at the moment. PresetHiddenAdjustments counts
    // on this when it asks for 10000: with a current maximum of 120 the device gets 120.
    LoggedWriteProperty(rate, std::min(frameRate_Hz, rate.read(va::plMaxValue)));
}

void WizardQuickSetupGenICam::DoConfigureFrameRateMaximum(bool maximum, double frameRate_Hz)
{
    const va::EnumPropertyF<double>& rate = pAcquisitionControl->acquisitionFrameRate;
    if (maximum) {
        // The rate shown in the control is kept as the one to return to. When the maximum is
        // switched off later, the branch below starts from this value and not from its own
        // argument.
        settings.frameRate_Hz = frameRate_Hz;
        // The limit is raised to its maximum before it is disabled, so the value left in the
        // device is not a low one from earlier.
        if (rate.isConstantDefined(va::plMaxValue))
            LoggedWriteProperty(rate, rate.read(va::plMaxValue));
        SetFrameRateEnable(false);
        return;
    }
    // Enabled before the range is read and the rate is written, so both steps work on an active
    // limit.
    SetFrameRateEnable(true);
    if (rate.isConstantDefined(va::plMaxValue)) {
        const double min = rate.read(va::plMinValue);
        const double max = rate.read(va::plMaxValue);
        // The remembered rate may date from another exposure time or format, so it is fitted to
        // the limits read just now. The fitted value goes to the device and to the settings, which
        // keeps the two equal.
        const double within = quickSetupFrameRateWithin(settings.frameRate_Hz, min, max);
        LoggedWriteProperty(rate, within);
        settings.frameRate_Hz = within;
    }
    // Runs last because the controls are to show the range and rate that result from the writes
    // above.
    SetupFrameRateControls();
}

void WizardQuickSetupGenICam::DoSetAcquisitionFrameRateLimitMode()
{
    const gc::AcquisitionControl& acquisition = *pAcquisitionControl;
    if (acquisition.zvAcquisitionFrameRateLimitMode.isValid())
        LoggedWriteProperty(acquisition.zvAcquisitionFrameRateLimitMode, std::string("zvDeviceLinkThroughput"));
    SetFrameRateEnable(true);
    // The rate is written between enabling and disabling the limit. Afterwards the limit is off
    // and its stored value is the maximum, the same end state as in the maximum branch of
    // DoConfigureFrameRateMaximum.
    if (acquisition.acquisitionFrameRate.isConstantDefined(va::plMaxValue))
        LoggedWriteProperty(acquisition.acquisitionFrameRate, acquisition.acquisitionFrameRate.read(va::plMaxValue));
    SetFrameRateEnable(false);
    settings.frameRateMaximum = true;
}

// ---- Colour correction ----------------------------------------------------------------------------------------------

bool WizardQuickSetupGenICam::GetCCMState() const
{
    if (!HasNativeColorCorrection())
        return GetDriverCCMState();
    return static_cast<int>(pColorTransformationControl->colorTransformationEnable.read()) == 1;
}

void WizardQuickSetupGenICam::DoConfigureColorCorrection(bool on)
{
    const va::EnumPropertyI<va::TBoolean>& enable = pColorTransformationControl->colorTransformationEnable;
    const va::TBoolean value = on ? va::bTrue : va::bFalse;
    // The camera corrects colour when it is able to, the user chose it and the current format
    // holds RGB data. The format is read from the device here, so it has to be set before this is
    // called, as ApplyPreset does.
    const bool onCamera = hasNativeColorCorrection && settings.colorOnCamera &&
                          pImageFormatControl->pixelFormat.readS().find("RGB") != std::string::npos;
    if (onCamera)
        LoggedWriteProperty(enable, value);
    else if (enable.isValid())
        LoggedWriteProperty(enable, va::bTrue);
    if (!hasDriverColorTwist)
        return;
    // Host correction is off whenever the camera corrects, or the colours would be corrected
    // twice. With on true, an RGB format and colour on camera, the host gets false; if the camera
    // does not qualify, the host gets the requested value itself.
    const va::TBoolean hostValue = onCamera ? va::bFalse : value;
    LoggedWriteProperty(pImageProcessing->colorTwistInputCorrectionMatrixEnable, hostValue);
    LoggedWriteProperty(pImageProcessing->colorTwistEnable, hostValue);
    LoggedWriteProperty(pImageProcessing->colorTwistInputCorrectionMatrixMode, va::cticmmDeviceSpecific);
    LoggedWriteProperty(pImageProcessing->colorTwistOutputCorrectionMatrixEnable, hostValue);
}

std::vector<std::vector<double>> WizardQuickSetupGenICam::GetInitialDeviceColorCorrectionMatrix() const
{
    std::vector<std::vector<double>> rows;
    if (!pImageProcessing->colorTwistInputCorrectionMatrixEnable.isValid())
        return rows;
    // The resulting rows are wanted with both matrices taking part, so both are switched on just
    // for the reading. They are switched off afterwards whatever their state was before, so a
    // caller that needs them on must enable them again.
    pImageProcessing->colorTwistInputCorrectionMatrixEnable.write(va::bTrue);
    pImageProcessing->colorTwistOutputCorrectionMatrixEnable.write(va::bTrue);
    for (const va::EnumPropertyF<double>* pRow :
         {&pImageProcessing->colorTwistResultingMatrixRow0, &pImageProcessing->colorTwistResultingMatrixRow1,
          &pImageProcessing->colorTwistResultingMatrixRow2}) {
        std::vector<double> row;
        pRow->read(row);
        rows.push_back(row);
    }
    pImageProcessing->colorTwistInputCorrectionMatrixEnable.write(va::bFalse);
    pImageProcessing->colorTwistOutputCorrectionMatrixEnable.write(va::bFalse);
    return rows;
}

void WizardQuickSetupGenICam::DisableCCM()
{
    try {
        // Builds its own access object instead of using pColorTransformationControl, which is null
        // until the layout's controls are created. The function therefore does not depend on that
        // call having been made.
        const gc::ColorTransformationControl colorTransformation(pDev, "Base");
        if (colorTransformation.colorTransformationEnable.isValid())
            colorTransformation.colorTransformationEnable.write(va::bFalse);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to disable CCM on camera (Error: %s(%s))", e);
    }
}

void WizardQuickSetupGenICam::SetupDriverSettings_CCM()
{
    try {
        const gc::ColorTransformationControl colorTransformation(pDev, "Base");
        if (colorTransformation.colorTransformationEnable.isValid()) {
            // Both flags are set before ApplyPreset, since the choice of the colour format reads
            // settings.colorOnCamera.
            settings.color = true;
            settings.colorOnCamera = true;
            pBtnPresetColorCamera->Enable();
            pBtnPresetColorCamera->SetFocus();
            // The first argument stands for the host button and the second for the camera button;
            // exactly one of them is true in both branches.
            SetupPresetButtons(false, true);
        } else if (isColorDevice && hasDriverColorTwist) {
            settings.color = true;
            settings.colorOnCamera = false;
            pBtnPresetColorHost->SetFocus();
            SetupPresetButtons(true, false);
        } else {
            // Neither the camera nor the driver can correct colour: settings, buttons and preset
            // stay as they are.
            return;
        }
        ApplyPreset(settings.color, settings.optimizationLevel);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to enable CCM (Error: %s(%s))", e);
    }
}

// ---- Saturation -----------------------------------------------------------------------------------------------------

double WizardQuickSetupGenICam::DoReadSaturationData() const
{
    // With correction on the camera the answer is a fixed 100; no saturation is worked out from
    // the matrix in the device.
    return hasNativeColorCorrection ? 100.0 : DoReadDriverBasedSaturationData();
}

std::string WizardQuickSetupGenICam::DoWriteSaturationData(double saturation_pc)
{
    if (hasNativeColorCorrection && hasDriverColorTwist) {
        const std::string format = pImageFormatControl->pixelFormat.readS();
        // The device's matrix is used for formats that carry RGB or BGR pixels. "RGB8" takes this
        // way, while "BayerRG8" and "Mono8" contain neither text and go to the driver.
        if (format.find("RGB") != std::string::npos || format.find("BGR") != std::string::npos)
            return DoWriteDeviceBasedSaturationData(saturation_pc);
    }
    return DoWriteDriverBasedSaturationData(saturation_pc);
}

std::string WizardQuickSetupGenICam::DoWriteDeviceBasedSaturationData(double saturation_pc)
{
    // Percent to factor: 100 becomes exactly 1.0, which the comparisons further down rely on, and
    // 50 becomes 0.5. The product is built from the start-up matrix and not from the current one,
    // so repeated changes do not add up.
    const double s = saturation_pc / 100.0;
    // Exactly three rows of at least three values, or nothing is written.
    const std::optional<QuickSetupMatrix3> product = quickSetupSaturatedMatrix(initialDeviceColorCorrectionMatrix, s);
    // Happens when the start-up matrix has not been queried or has the wrong shape. The empty text
    // returned adds nothing to the history.
    if (!product) {
        WriteQuickSetupWizardErrorMessage("Failed to write saturation value as the initial device color correction "
                                          "matrix could not be read from the device!");
        return std::string();
    }
    const gc::ColorTransformationControl& colorTransformation = *pColorTransformationControl;
    std::string text;
    try {
        LoggedWriteProperty(colorTransformation.colorTransformationEnable, va::bTrue);
        std::vector<std::string> cells;
        colorTransformation.colorTransformationValueSelector.getTranslationDictStrings(cells);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const std::string cell = quickSetupColorTransformationCell(i, j);
                // A cell the device does not offer is reported and left out; the remaining cells
                // are still written.
                if (!genICamQSOptimizationOffers(cells, cell)) {
                    WriteQuickSetupWizardErrorMessage(wxString::Format(
                        "Failed to write saturation value: 'ColorTransformationValueSelector' does not offer '%s'!",
                        cell));
                    continue;
                }
                // The nine coefficients share one value feature, so the selector has to point to
                // the cell before its value is written.
                SelectAndRefresh(colorTransformation.colorTransformationValueSelector, cell,
                                 colorTransformation.colorTransformationValue, true);
                LoggedWriteProperty(colorTransformation.colorTransformationValue, (*product)[i][j]);
            }
        }
        // Set after the loop, so an exception while the cells are written leaves the text empty
        // and the history gets no saturation entry.
        text = quickSetupSaturationText(saturation_pc);
        const va::EnumPropertyI<va::TBoolean>& enable = colorTransformation.colorTransformationEnable;
        if (static_cast<int>(enable.read()) == 1) {
            // At 100 percent the transformation is switched off again after its cells were
            // written; at 50 percent, for example, it stays on.
            if (s == 1.0)
                LoggedWriteProperty(enable, va::bFalse);
        } else {
            LoggedWriteProperty(enable, s != 1.0 ? va::bTrue : va::bFalse);
        }
        // Read back from the device, so the setting shows the state that was really reached.
        settings.colorCorrection = static_cast<int>(enable.read()) == 1;
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write saturation value(Error: %s(%s))!", e);
    }
    return text;
}

// ---- Polarisation ---------------------------------------------------------------------------------------------------

void WizardQuickSetupGenICam::ConfigurePolarizationDataExtraction()
{
    const gc::ImageFormatControl& format = *pImageFormatControl;
    if (!format.sensorName.isValid())
        return;
    const std::string sensor = format.sensorName.readS();
    constexpr const char* kPolarizationSuffix = "_POL";
    // The size test has to come first: for a three-letter name the unsigned subtraction of 4 would
    // wrap round to a huge position.
    if (sensor.size() < 4 || sensor.compare(sensor.size() - 4, 4, kPolarizationSuffix) != 0)
        return;
    va::ImageProcessing& processing = *pImageProcessing;
    if (!processing.polarizedDataExtractionEnable.isValid() || !processing.polarizedDataExtractionMode.isValid())
        return;
    std::vector<va::TPolarizedDataExtractionMode> modes;
    processing.polarizedDataExtractionMode.getTranslationDictValues(modes);
    const auto twoByTwo = static_cast<va::TPolarizedDataExtractionMode>(5);
    // The mode is looked up in the driver's own list first. If it is missing, extraction is not
    // switched on at all.
    if (std::find(modes.begin(), modes.end(), twoByTwo) == modes.end())
        return;
    processing.polarizedDataExtractionEnable.write(va::bTrue);
    processing.polarizedDataExtractionMode.write(twoByTwo);
    if (!format.pixelColorFilter.isValid() || !processing.formatReinterpreterBayerMosaicParity.isValid())
        return;
    const std::string pixelFormat = format.pixelFormat.readS();
    const std::string filter = format.pixelColorFilter.readS();
    // The remaining steps are for a sensor with a Bayer filter that delivers its data as mono.
    // "Mono8" with a "BayerRG" filter goes on, "BayerRG8" stops here. Extraction stays enabled in
    // either case.
    if (pixelFormat.find("Mono") == std::string::npos || filter.find("Bayer") == std::string::npos)
        return;
    processing.formatReinterpreterEnable.write(va::bTrue);
    // A pixel format or filter without a counterpart gives no value, and the driver's present mode
    // or parity then stays.
    if (const std::optional<int32_t> mode = quickSetupPolarizationReinterpreterMode(pixelFormat))
        processing.formatReinterpreterMode.write(static_cast<va::TImageBufferFormatReinterpreterMode>(*mode));
    if (const std::optional<int32_t> parity = quickSetupBayerParity(filter))
        processing.formatReinterpreterBayerMosaicParity.write(static_cast<va::TBayerMosaicParity>(*parity));
    processing.colorProcessing.write(static_cast<va::TColorProcessingMode>(2));
}
