// The quick setup wizard's life cycle: start-up, capability flags, the first reading of the device, the messages, the
// logged writes and the shut-down.
#include "WizardQuickSetup.h"

#include "OptionsDlg.h"
#include "TesselinkFrame.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>

namespace va = Vexlor::acquire;

namespace {
constexpr const char* kQuickSetupMessagePrefix = "Quick Setup Wizard: ";
constexpr const char* kQuickSetupThreeLevelToolTip =
    "Configures the pixel format of the device.\n'Best Quality' will set 12 Bit.\nThe center position will set 10 "
    "Bit.\n'Highest Speed' will set 8 Bit.";
constexpr const char* kQuickSetupTwoLevelToolTip =
    "Configures the pixel format of the device.\n'Best Quality' will set 12 Bit.\n'Highest Speed' will set 8 Bit.";

// UTF-8 text of the object API as a format argument.
wxString quickSetupText(const std::string& utf8)
{
    return ConvertedString(utf8);
}
} // namespace

// The frame pointer is all the lock keeps, so its destructor still works when the wizard that
// created the lock has already been told to destroy itself.
SuspendAcquisitionScopeLock::SuspendAcquisitionScopeLock(TesselinkFrame* pFrame) : m_pFrame(pFrame)
{
    m_pFrame->EnsureAcquisitionState(false);
}

SuspendAcquisitionScopeLock::~SuspendAcquisitionScopeLock()
{
    m_pFrame->EnsureAcquisitionState(true);
}

// CreateWindow runs while updatingControls is still true, so events raised by filling the controls
// reach no device. The device itself is not set up here: that needs the layout's virtual
// operations, which cannot be dispatched to the subclass from a base constructor.
WizardQuickSetup::WizardQuickSetup(TesselinkFrame* pParent, const wxString& title, va::Device* pDevice,
                                   va::FunctionInterface* pFunctions, bool autoConfigure)
    : OkAndCancelDlg(pParent, widQuickSetupDlg, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      updatingControls(true), autoConfigureOnStart(autoConfigure), pDev(pDevice), pFI(pFunctions),
      pImageProcessing(new va::ImageProcessing(pDevice, "Base")), readBlueFirst(false), pParentFrame(pParent)
{
    CreateWindow();
    Bind(wxEVT_CLOSE_WINDOW, &WizardQuickSetup::OnClose, this);
    updatingControls = false;
}

// CleanUp cannot stand in for the two deletes: it calls a pure virtual operation, and the subclass
// part no longer exists when this destructor runs.
WizardQuickSetup::~WizardQuickSetup()
{
    // Only a wizard whose start-up failed still holds them; ShutdownDlg released them otherwise.
    delete pImageDestination;
    delete pImageProcessing;
}

void WizardQuickSetup::OnBtnCancel(wxCommandEvent&)
{
    ShutdownDlg(wxID_CANCEL);
}

void WizardQuickSetup::OnBtnOk(wxCommandEvent&)
{
    ShutdownDlg(wxID_OK);
}

// The event is not skipped, so the default close handling does not run and ShutdownDlg alone
// decides how the window goes.
void WizardQuickSetup::OnClose(wxCloseEvent&)
{
    ShutdownDlg(wxID_CANCEL);
}

void WizardQuickSetup::InitializeWizardForSelectedDevice(va::Device* pDevice)
{
    deviceSerial = pDevice->serial.readS();
    deviceProduct = pDevice->product.readS();
    deviceFirmwareVersion = pDevice->firmwareVersion.read();
    const OptionsDlg* const pOptions = pParentFrame->GetOptionsDlg();
    if (pOptions != nullptr)
        pCBShowOnUseDevice->SetValue(pOptions->GetCBShowQuickSetupOnDeviceOpen()->GetValue());
    // The layout's own objects come first because the virtual operations called below belong to
    // the same subclass and may rely on them.
    CreateInterfaceLayoutSpecificControls(pDevice);
    pImageDestination = new va::ImageDestination(pDevice, "Base");
    SetupUnifiedGainData();
    SetupUnifiedBlackLevelData();
    // QueryInitialDeviceSettings writes this copy back into the record after the layout has filled
    // it, so the copy has to be taken before that call.
    unifiedLimits = settings.unifiedLimits;
    QueryInitialDeviceSettings();
    InitializeGammaParameters();
    settings.optimizationLevel = olBestQuality;
    AnalyzeDeviceAndGatherInformation();
    SetupDriverSettings();
    // Needs isColorDevice, which AnalyzeDeviceAndGatherInformation has just determined; called
    // earlier, it would see the initial false and choose the gray preset on a colour device.
    ApplyPreset(isColorDevice, olBestQuality);
    SetupControls();
    SetTitle(wxString::Format("Quick Setup [%s - %s] (%s)", quickSetupText(deviceProduct), quickSetupText(deviceSerial),
                              quickSetupText(pDevice->interfaceLayout.readS())));
}

// One try block covers all probes, so the first exception ends the probing. If HasAEC raises, for
// example, hasGain and hasUnifiedGain are already set, while hasAEC and every flag after it keep
// their earlier value, which is false at start-up. The slider's range and tooltip then stay
// untouched too.
void WizardQuickSetup::AnalyzeDeviceAndGatherInformation()
{
    try {
        pBtnPresetFactory->Enable(HasFactoryDefault());
        isColorDevice = HasColorFormat();
        settings.color = isColorDevice;
        hasBlackLevel = HasBlackLevel();
        hasGain = HasGain();
        hasUnifiedGain = HasUnifiedGain();
        hasAEC = HasAEC();
        hasAGC = HasAGC();
        hasAWB = HasAWB();
        hasMaximumFrameRate = HasMaximumFrameRate();
        hasFrameRateEnable = HasFrameRateEnable();
        hasDriverColorTwist = pImageProcessing->colorTwistEnable.isValid();
        hasNativeGamma = HasNativeGamma();
        hasNativeColorCorrection = HasNativeColorCorrection();
        if (Supports12BitPixelFormats()) {
            pSLOptimization->SetToolTip(kQuickSetupThreeLevelToolTip);
        } else {
            // With the upper end at 1, position 2, the value of olHighestSpeed, cannot be reached
            // on the slider.
            pSLOptimization->SetRange(pSLOptimization->GetMin(), 1);
            pSLOptimization->SetToolTip(kQuickSetupTwoLevelToolTip);
        }
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to analyze device (Error: %s(%s))", e);
    }
    // Outside the try block: an exception raised here is not reported by this method but goes to
    // the caller.
    DisableCCM();
}

// The record is first reset to neutral values, then the layout fills in what it knows, and the
// general queries follow and overwrite their fields. A feature the device lacks therefore keeps
// the reset value or the layout's.
void WizardQuickSetup::QueryInitialDeviceSettings()
{
    settings.autoExposure = false;
    settings.autoGain = false;
    settings.gamma = false;
    settings.frameRateMaximum = false;
    settings.color = false;
    settings.exposureOverlapped = false;
    settings.colorCorrection = false;
    settings.pixelFormat = "NotInitialised";
    QueryInterfaceLayoutSpecificSettings(settings);
    // The Has operations are asked directly because start-up sets the matching flags, such as
    // hasUnifiedGain, only after this method.
    if (HasUnifiedGain())
        settings.gain_dB = ReadUnifiedGainData();
    if (HasColorFormat())
        settings.color = true;
    settings.colorCorrection = GetCCMState();
    TryToReadFrameRate(settings.frameRate_Hz);
    // The meaning is inverted: an enabled frame rate limit (true) gives frameRateMaximum false,
    // and a disabled one gives true.
    if (HasFrameRateEnable())
        settings.frameRateMaximum = !GetFrameRateEnable();
    settings.gamma = IsGammaActive();
    settings.unifiedLimits = unifiedLimits;
    settings.pixelFormat = GetPixelFormat();
    settings.autoExposureUpperLimit_us = GetAutoExposureUpperLimit();
    settings.pixelClock = GetPixelClock();
    settings.exposureOverlapped = GetExposureOverlapped();
    settings.maxFrameRate_Hz = DetermineMaxFrameRateAtCurrentAOI(true);
    settings.hqFrameRate_Hz = DetermineOptimalHQFrameRateAtCurrentAOI(true);
    settings.destinationPixelFormat = 0;
}

void WizardQuickSetup::SetupUnifiedData()
{
    SetupUnifiedGainData();
    SetupUnifiedBlackLevelData();
    unifiedLimits = settings.unifiedLimits;
}

void WizardQuickSetup::ShutdownDlg(wxStandardID id)
{
    // A second end (the close box while the window waits for its deletion) finds the wizard already gone.
    if (pImageProcessing == nullptr)
        return;
    // Declared first so that it is released last: the saved setting is handled with acquisition
    // stopped, and streaming resumes only after the clean-up.
    const SuspendAcquisitionScopeLock suspend(pParentFrame);
    // The last argument is true only for Cancel and the close box, which put the saved setting
    // back; OK passes false.
    pParentFrame->RemoveCaptureSettingFromStack(pDev, pFI, id == wxID_CANCEL);
    pParentFrame->RestoreGUIStateAfterQuickSetupWizard(true);
    pParentFrame->RestoreSelectorStateAfterQuickSetupWizard();
    // The frame's pointer is cleared only if it still refers to this wizard, so another one
    // registered meanwhile stays known.
    if (pParentFrame->GetQuickSetupWizard() == this)
        pParentFrame->SetQuickSetupWizard(nullptr);
    CleanUp();
    // wxWidgets defers deleting a top-level window, so this object outlives the call and the rest
    // of the scope can finish.
    Destroy();
}

// Setting the pointers to null makes the destructor's deletes harmless, and the null
// pImageProcessing is also the mark by which ShutdownDlg recognises a second call.
void WizardQuickSetup::CleanUp()
{
    DeleteInterfaceLayoutSpecificControls();
    delete pImageDestination;
    pImageDestination = nullptr;
    delete pImageProcessing;
    pImageProcessing = nullptr;
}

void WizardQuickSetup::WriteQuickSetupWizardLogMessage(const wxString& text) const
{
    const wxTextAttr style(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    pParentFrame->WriteLogMessage(wxString(kQuickSetupMessagePrefix) + text + "\n", style);
}

void WizardQuickSetup::WriteQuickSetupWizardErrorMessage(const wxString& text) const
{
    pParentFrame->WriteErrorMessage(wxString(kQuickSetupMessagePrefix) + text + "\n");
}

// pFormat must hold exactly two %s: the first takes the error string, the second the error code's
// name.
void WizardQuickSetup::WriteQuickSetupWizardErrorMessage(const char* pFormat, const va::VexlorRiruvurException& e) const
{
    WriteQuickSetupWizardErrorMessage(
        wxString::Format(pFormat, quickSetupText(e.getErrorString()), quickSetupText(e.getErrorCodeAsString())));
}

std::string WizardQuickSetup::GetFullPropertyName(const va::Component& property) const
{
    const va::DeviceComponentLocator locator(pDev, va::dmltSetting, "");
    return quickSetupPropertyPath(property, locator.searchBase());
}

void WizardQuickSetup::recordWrite(const va::Property& property) const
{
    std::ostringstream line;
    line << "Property " << GetFullPropertyName(property) << " set to " << property.readS() << "\n";
    // Appended in one piece after readS has succeeded, so a failed read-back leaves no partial
    // line in the history, although the property has been written by then.
    propertyChangeHistory += line.str();
}

double WizardQuickSetup::ReadUnifiedGainData()
{
    try {
        return DoReadUnifiedGain();
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to read combined analog and digital gain values:\n%s(%s)", e);
    }
    // Also a legitimate gain of 0 dB; code that must tell a failure apart has to call
    // DoReadUnifiedGain and handle its exception.
    return 0.0;
}

// The caller gets no sign of a failure beyond the log message, and the gain in the settings record
// is not touched here.
void WizardQuickSetup::WriteUnifiedGainData(double gain_dB)
{
    try {
        DoWriteUnifiedGain(gain_dB);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write combined analog and digital gain values:\n%s(%s)", e);
    }
}

double WizardQuickSetup::ReadUnifiedBlackLevelData()
{
    try {
        return DoReadUnifiedBlackLevel();
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to read combined analog and digital blackLevel values:\n%s(%s)", e);
    }
    return 0.0;
}

void WizardQuickSetup::WriteUnifiedBlackLevelData(double blackLevel)
{
    try {
        DoWriteUnifiedBlackLevelData(blackLevel);
    } catch (const va::VexlorRiruvurException& e) {
        WriteQuickSetupWizardErrorMessage("Failed to write combined analog and digital blackLevel values:\n%s(%s)", e);
    }
}

void WizardQuickSetup::RestoreCollectionDefault(const va::ComponentCollection& collection)
{
    // The C call reports failure through its return code; any non-zero code becomes the object
    // API's exception, carrying the collection's handle, so callers handle it like other failures.
    const int result = OBJ_RestoreDefault(collection.hObj());
    if (result != 0)
        va::ExceptionFactory::raiseException("restoreDefault", __LINE__, result, collection.hObj());
}
