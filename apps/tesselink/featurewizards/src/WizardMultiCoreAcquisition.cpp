/*
 * Builds and runs a dialog that edits the network stream's multi-core receive settings live and
 * draws which processor cores result. A change in a spin control goes through
 * ApplyCurrentSettings, which stops acquisition, writes the three values, starts it again and has
 * SetupDlgControls reread the limits and redraw the diagram. KeepStreamValues takes a snapshot at
 * construction and on each refresh, and CloseDlg puts it back on Cancel or the close box, while OK
 * keeps what was written. Driver failures arrive as exceptions; the event handlers catch them and
 * pass them to ReportError, which shows a message and brings acquisition into the state the
 * handler was meant to reach.
 */
#include "WizardMultiCoreAcquisition.h"

#include "ConvertedString.h"
#include "Seams.h"
#include "TesselinkFrame.h"
#include "WizardMultiCoreAcquisitionSymbols.h"
#include "wizardMultiCoreAcquisitionCores.h"

#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace va = Vexlor::acquire;

namespace {

// The two placeholders take the error text and then the error code as text, in the order
// ReportError passes them.
constexpr const char* kMultiCoreErrorFormat = "Failed to apply multi-core acquisition settings(Error: %s(%s))";
constexpr const char* kFirstCoreToolTip = "Specifies the offset to the base CPU core configured in the NIC driver "
                                          "configuration. Only physical cores will be included.";
constexpr const char* kFirstCoreFixedToolTip = "Based on the current settings the first CPU core can not be modified "
                                               "as ALL CPU cores are currently used to process the incoming data.";

// One symbol's PNG bytes for both appearances. The pointers refer to arrays compiled into the
// program, so nothing here owns or frees them.
struct SymbolData
{
    const uint8_t* pLight;
    size_t lightSize;
    const uint8_t* pDark;
    size_t darkSize;
};

// In the order of TCoreSymbol.
const SymbolData kSymbolData[] = {
    {zv::mca_base_png, zv::mca_base_pngSize, zv::mca_base_inv_png, zv::mca_base_inv_pngSize},
    {zv::mca_used_png, zv::mca_used_pngSize, zv::mca_used_inv_png, zv::mca_used_inv_pngSize},
    {zv::mca_not_used_png, zv::mca_not_used_pngSize, zv::mca_not_used_inv_png, zv::mca_not_used_inv_pngSize},
    {zv::mca_logical_png, zv::mca_logical_pngSize, zv::mca_logical_inv_png, zv::mca_logical_inv_pngSize},
    {zv::mca_base_used_png, zv::mca_base_used_pngSize, zv::mca_base_used_inv_png, zv::mca_base_used_inv_pngSize},
    {zv::mca_base_not_used_png, zv::mca_base_not_used_pngSize, zv::mca_base_not_used_inv_png,
     zv::mca_base_not_used_inv_pngSize},
};

// Decodes the PNG and scales it to a square of kSymbolPx, so that sources of 32 and 48 pixels come
// out equal in the buttons and the legend.
wxBitmap symbolBitmap(const uint8_t* pData, size_t size)
{
    const wxBitmap bitmap = wxBitmap::NewFromPNGData(pData, size);
    return wxBitmap(bitmap.ConvertToImage().Scale(WizardMultiCoreAcquisition::kSymbolPx,
                                                  WizardMultiCoreAcquisition::kSymbolPx, wxIMAGE_QUALITY_NORMAL));
}

// A 64-bit feature value as the spin controls hold it.
int spinValue(long long value)
{
    // Clamping before the cast keeps large limits usable: 4294967296 becomes INT_MAX, where a bare
    // cast to a 32-bit int would give 0.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// What a spin control starts with, read from its feature.
struct SpinStart
{
    wxString text;
    int minimum;
    int maximum;
    int value;
};

// In this property API read(-1) gives the maximum, read(-2) the minimum and read() the current
// value. The minimum is a parameter because the core count uses a fixed one, while the other two
// features supply their own.
SpinStart spinStart(const va::EnumPropertyI64<long long>& feature, int minimum)
{
    return {ConvertedString(feature.readS()), minimum, spinValue(feature.read(-1)), spinValue(feature.read())};
}

// The parent window owns the returned control, as wxWidgets does for child windows, so callers
// keep a plain pointer and do not delete it.
wxSpinCtrl* createSpin(wxWindow* pParent, int id, const SpinStart& start)
{
    return new wxSpinCtrl(pParent, id, start.text, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, start.minimum,
                          start.maximum, start.value, "wxSpinCtrl");
}

} // namespace

WizardMultiCoreAcquisition::WizardMultiCoreAcquisition(TesselinkFrame* pParent, const wxString& title,
                                                       va::Device* pDevice, va::FunctionInterface* pFunctionInterface)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      pDev(pDevice), pFI(pFunctionInterface), info(pDevice), dataStream(pDevice, 0, "Base"), pParentFrame(pParent)
{
    // Has to be read before the next line overwrites it. Cancel writes this value back unless
    // SetEnableValueBeforeWizard has replaced it by then.
    enableValueBeforeWizard = dataStream.zvMultiCoreAcquisitionEnable.read();
    dataStream.zvMultiCoreAcquisitionEnable.write(va::bTrue);
    KeepStreamValues();
    CreateGUI();
}

// Creates the controls with their start values, binds the handlers near the end and then
// synchronises once. Because of that order no event from a half-built dialog can reach
// ApplyCurrentSettings and write to the device.
void WizardMultiCoreAcquisition::CreateGUI()
{
    // Every read that can fail comes first: nothing owns the sizers until the panel takes them.
    const wxString baseCoreText = ConvertedString(dataStream.zvMultiCoreAcquisitionBaseCore.readS());
    const SpinStart firstCoreStart = spinStart(dataStream.zvMultiCoreAcquisitionFirstCoreIndex,
                                               spinValue(dataStream.zvMultiCoreAcquisitionFirstCoreIndex.read(-2)));
    // The minimum is a fixed 1, so the control cannot be turned down to zero cores.
    const SpinStart coreCountStart = spinStart(dataStream.zvMultiCoreAcquisitionCoreCount, 1);
    const SpinStart switchIntervalStart =
        spinStart(dataStream.zvMultiCoreAcquisitionCoreSwitchInterval,
                  spinValue(dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.read(-2)));
    const int logicalCount = info.systemLogicalProcessorCount.read();

    wxPanel* const pPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);

    // The appearance is looked at once, here. A later switch between light and dark keeps the
    // bitmaps chosen now.
    const bool isDark = wxSystemSettings::GetAppearance().IsDark();
    // The vector is later indexed by the numeric value of TCoreSymbol, both by the lambda below
    // and in SetupDlgControls, so the table, the enum and the push order must agree.
    for (const SymbolData& data : kSymbolData)
        symbols.push_back(isDark ? symbolBitmap(data.pDark, data.darkSize) : symbolBitmap(data.pLight, data.lightSize));
    const auto symbol = [this](TCoreSymbol s) { return symbols[static_cast<size_t>(s)]; };

    wxStaticBoxSizer* const pControls = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Controls:");
    wxFlexGridSizer* const pControlsGrid = new wxFlexGridSizer(2);
    pControlsGrid->AddGrowableCol(1, 3);
    const auto addLabel = [&](const wxString& text) {
        pControlsGrid->Add(new wxStaticText(pPanel, wxID_ANY, text), wxSizerFlags().CenterVertical());
    };
    addLabel("Base Core: ");
    pTCBaseCore = new wxTextCtrl(pPanel, wxID_ANY, baseCoreText, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    pTCBaseCore->SetToolTip("The base core configured in the NIC driver. No core with an index less the base core "
                            "will be usable for receive operations.");
    pControlsGrid->Add(pTCBaseCore, wxSizerFlags().Expand());
    addLabel("First Core Index:");
    pSCFirstCoreIndex = createSpin(pPanel, widSCFirstCoreIndex, firstCoreStart);
    pControlsGrid->Add(pSCFirstCoreIndex, wxSizerFlags().Expand());
    addLabel("Core Count:");
    pSCCoreCount = createSpin(pPanel, widSCCoreCount, coreCountStart);
    pSCCoreCount->SetToolTip(
        "Specifies the number of physical cores which should be used to process received packets of the network "
        "stream.");
    pControlsGrid->Add(pSCCoreCount, wxSizerFlags().Expand());
    addLabel("Core Switch Interval:");
    pSCCoreSwitchInterval = createSpin(pPanel, widSCCoreSwitchInterval, switchIntervalStart);
    pSCCoreSwitchInterval->SetToolTip(
        "The number of received network packets after which the CPU core should be changed.");
    pControlsGrid->Add(pSCCoreSwitchInterval, wxSizerFlags().Expand());
    pControls->Add(pControlsGrid, wxSizerFlags().Expand());

    wxStaticBoxSizer* const pCores =
        new wxStaticBoxSizer(wxVERTICAL, pPanel, "Resulting CPU Cores Used In The Current Configuration:");
    wxFlexGridSizer* const pCoresGrid = new wxFlexGridSizer(4);
    for (int column = 0; column < 4; ++column)
        pCoresGrid->AddGrowableCol(static_cast<size_t>(column), 1);
    // One button per logical core, four to a row: 8 logical cores fill two rows.
    for (int i = 0; i < logicalCount; ++i) {
        wxBitmapToggleButton* const pButton =
            new wxBitmapToggleButton(pCores->GetStaticBox(), wxID_ANY, symbol(TCoreSymbol::Base), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, wxString::Format("CPU %d", i));
        // The buttons only display a state. Being disabled they take no clicks and draw their
        // disabled bitmap, which is why SetupDlgControls replaces just that bitmap.
        pButton->Disable();
        pButton->SetBitmapDisabled(symbol(TCoreSymbol::Base));
        // This is the visible text; the "CPU %d" string given to the constructor is the window
        // name.
        pButton->SetLabel(wxString::Format("Core %d", i));
        cpuButtons.push_back(pButton);
        pCoresGrid->Add(pButton);
    }
    pCores->Add(pCoresGrid, wxSizerFlags().Expand());

    wxStaticBoxSizer* const pSymbols = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Symbols:");
    wxFlexGridSizer* const pSymbolsGrid = new wxFlexGridSizer(2, 3, 12);
    const auto addLegend = [&](TCoreSymbol s, const wxString& text) {
        pSymbolsGrid->Add(new wxStaticBitmap(pSymbols->GetStaticBox(), wxID_ANY, symbol(s)));
        pSymbolsGrid->Add(new wxStaticText(pSymbols->GetStaticBox(), wxID_ANY, text));
    };
    addLegend(TCoreSymbol::Used, "Currently used to process received image data network packets");
    addLegend(TCoreSymbol::NotUsed,
              "Currently NOT used to process received image data network packets due to current settings");
    addLegend(TCoreSymbol::Base, "Base CPU core as defined by the settings of the NIC driver");
    addLegend(TCoreSymbol::Logical,
              "Logical CPU core (e.g. Hyper-Threading core, not usable to receive image data network packets)");
    pSymbols->Add(pSymbolsGrid);

    wxBoxSizer* const pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(10);
    pTopDownSizer->Add(pControls, wxSizerFlags(2).Expand().Border(wxALL, 10));
    pTopDownSizer->AddSpacer(10);
    pTopDownSizer->Add(pCores, wxSizerFlags(2).Expand().Border(wxALL, 10));
    pTopDownSizer->AddSpacer(10);
    pTopDownSizer->Add(pSymbols, wxSizerFlags(2).Expand().Border(wxALL, 10));
    pTopDownSizer->AddSpacer(10);
    AddButtons(pPanel, pTopDownSizer, false);
    FinalizeDlgCreation(pPanel, pTopDownSizer);

    // The three spin controls share one handler because ApplyCurrentSettings writes all three
    // values whichever of them changed.
    Bind(wxEVT_SPINCTRL, &WizardMultiCoreAcquisition::OnSCChanged, this, widSCCoreCount);
    Bind(wxEVT_SPINCTRL, &WizardMultiCoreAcquisition::OnSCChanged, this, widSCCoreSwitchInterval);
    Bind(wxEVT_SPINCTRL, &WizardMultiCoreAcquisition::OnSCChanged, this, widSCFirstCoreIndex);
    Bind(wxEVT_CLOSE_WINDOW, &WizardMultiCoreAcquisition::OnClose, this);

    // Replaces the base symbol each button was created with by its real one, and sets the first
    // core's tool tip, which was left out above.
    SetupDlgControls();
}

// The snapshot moves forward here, so a later Cancel returns to the values found now and not to
// those from construction.
void WizardMultiCoreAcquisition::RefreshControls()
{
    KeepStreamValues();
    SetupDlgControls();
}

// The values are kept in 64 bits and unclamped, so one beyond the int range of the spin controls
// still goes back to the driver unchanged.
void WizardMultiCoreAcquisition::KeepStreamValues()
{
    coreCountBeforeShowing = dataStream.zvMultiCoreAcquisitionCoreCount.read();
    firstCoreIndexBeforeShowing = dataStream.zvMultiCoreAcquisitionFirstCoreIndex.read();
    switchIntervalBeforeShowing = dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.read();
}

void WizardMultiCoreAcquisition::RestoreStreamValues()
{
    // Each maximum may depend on the other value: the count at its minimum lets any first index in, and the first
    // index from before lets the count from before in.
    dataStream.zvMultiCoreAcquisitionCoreCount.write(dataStream.zvMultiCoreAcquisitionCoreCount.read(-2));
    // Say the driver limits first index plus count to 8, the old pair was 2 and 6, and the current
    // pair is 0 and 8. Writing 2 at once would exceed the maximum of 0; with the count at 1 the
    // index may go up to 7, so 2 fits and then 6 does.
    dataStream.zvMultiCoreAcquisitionFirstCoreIndex.write(firstCoreIndexBeforeShowing);
    dataStream.zvMultiCoreAcquisitionCoreCount.write(coreCountBeforeShowing);
    if (dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.isWriteable())
        dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.write(switchIntervalBeforeShowing);
    // wxSpinCtrl::SetValue sends no wxEVT_SPINCTRL, so putting the old numbers back does not start
    // another ApplyCurrentSettings.
    pSCCoreCount->SetValue(spinValue(coreCountBeforeShowing));
    pSCFirstCoreIndex->SetValue(spinValue(firstCoreIndexBeforeShowing));
    pSCCoreSwitchInterval->SetValue(spinValue(switchIntervalBeforeShowing));
}

void WizardMultiCoreAcquisition::SetupDlgControls()
{
    // Each call switches the feature on again. CloseDlg therefore must not call this method after
    // it has written the earlier enable value back.
    dataStream.zvMultiCoreAcquisitionEnable.write(va::bTrue);
    const long long base = dataStream.zvMultiCoreAcquisitionBaseCore.read();
    const int firstIndex = pSCFirstCoreIndex->GetValue();
    const int count = pSCCoreCount->GetValue();
    const int logical = info.systemLogicalProcessorCount.read();
    const int physical = info.systemPhysicalProcessorCount.read();

    pTCBaseCore->SetValue(wxString::Format("%u", static_cast<unsigned int>(base)));
    // Only the maxima are read again, since they can move with the other values; the minima stay
    // as set at construction.
    pSCCoreCount->SetRange(pSCCoreCount->GetMin(), spinValue(dataStream.zvMultiCoreAcquisitionCoreCount.read(-1)));
    pSCFirstCoreIndex->SetRange(pSCFirstCoreIndex->GetMin(),
                                spinValue(dataStream.zvMultiCoreAcquisitionFirstCoreIndex.read(-1)));
    // The test uses the largest possible count, not the chosen one: with a maximum of 4 and a
    // count of 1 the interval stays editable, with a maximum of 1 there is no core to switch to.
    pSCCoreSwitchInterval->Enable(pSCCoreCount->GetMax() > 1);
    pSCFirstCoreIndex->SetToolTip(pSCFirstCoreIndex->GetMax() != 0 ? kFirstCoreToolTip : kFirstCoreFixedToolTip);

    // Without logical processors there is nothing to classify, and the diagram stays as it is.
    if (logical == 0)
        return;
    // The diagram has the buttons made at construction; a count that changed since shows no more of them.
    const CoreClassification cores = classifyCores(
        static_cast<std::uint32_t>(logical), static_cast<std::uint32_t>(physical), static_cast<std::uint32_t>(base),
        static_cast<std::uint32_t>(firstIndex), static_cast<std::uint32_t>(count));
    const size_t shown = std::min(cores.symbols.size(), cpuButtons.size());
    for (size_t i = 0; i < shown; ++i)
        cpuButtons[i]->SetBitmapDisabled(symbols[static_cast<size_t>(cores.symbols[i])]);
}

// Stops acquisition, writes, restarts, then synchronises the dialog. If a write throws, the
// restart below is skipped and OnSCChanged makes up for it through ReportError.
void WizardMultiCoreAcquisition::ApplyCurrentSettings()
{
    pParentFrame->EnsureAcquisitionState(false);
    dataStream.zvMultiCoreAcquisitionCoreCount.write(pSCCoreCount->GetValue());
    dataStream.zvMultiCoreAcquisitionFirstCoreIndex.write(pSCFirstCoreIndex->GetValue());
    if (dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.isWriteable())
        dataStream.zvMultiCoreAcquisitionCoreSwitchInterval.write(pSCCoreSwitchInterval->GetValue());
    pParentFrame->EnsureAcquisitionState(true);
    // The new values can shift the limits of the other controls and change the diagram, so both
    // are worked out again after the writes.
    SetupDlgControls();
}

void WizardMultiCoreAcquisition::CloseDlg(int result)
{
    // Any result other than wxID_OK counts as a cancel.
    const bool isCancel = result != wxID_OK;
    if (isCancel)
        pParentFrame->EnsureAcquisitionState(false);
    // The pushed setting holds the enable value 1 the wizard wrote, so the earlier value goes in after it.
    pParentFrame->RemoveCaptureSettingFromStack(pDev, pFI, isCancel);
    if (isCancel) {
        // The stream values go back while the feature is still on; its own earlier value follows
        // last.
        RestoreStreamValues();
        dataStream.zvMultiCoreAcquisitionEnable.write(enableValueBeforeWizard != 0 ? va::bTrue : va::bFalse);
    }
    // A cancel returns to the earlier state, so a stream that was stopped before the wizard stays
    // stopped; otherwise acquisition ends up running.
    pParentFrame->EnsureAcquisitionState(!isCancel || acquisitionStateBeforeWizard);
}

void WizardMultiCoreAcquisition::ReportError(const va::VexlorRiruvurException& e, bool acquisitionRunning)
{
    Seams::prompt().message(wxString::Format(kMultiCoreErrorFormat, wxString(ConvertedString(e.getErrorString())),
                                             wxString(ConvertedString(e.getErrorCodeAsString()))),
                            "Error", wxOK | wxICON_INFORMATION, this);
    // The exception may have struck between stopping and restarting acquisition, so the wanted
    // state is requested again. That request can fail too, and its exception must not leave the
    // event handler.
    try {
        pParentFrame->EnsureAcquisitionState(acquisitionRunning);
    } catch (const va::VexlorRiruvurException&) {
        // The device is gone: the frame's own checks report it.
    }
}

void WizardMultiCoreAcquisition::OnSCChanged(wxSpinEvent&)
{
    try {
        ApplyCurrentSettings();
    } catch (const va::VexlorRiruvurException& e) {
        ReportError(e, true);
    }
}

void WizardMultiCoreAcquisition::OnBtnOk(wxCommandEvent&)
{
    try {
        // False drops the pushed setting without returning to it, whereas CloseDlg passes true for
        // a cancel.
        pParentFrame->RemoveCaptureSettingFromStack(pDev, pFI, false);
        pParentFrame->EnsureAcquisitionState(true);
    } catch (const va::VexlorRiruvurException& e) {
        ReportError(e, true);
    }
    Show(false);
}

void WizardMultiCoreAcquisition::OnBtnCancel(wxCommandEvent&)
{
    try {
        CloseDlg(wxID_CANCEL);
    } catch (const va::VexlorRiruvurException& e) {
        // A failed cancel still aims for the state from before the wizard, unlike a failed change
        // or OK, which aim for running acquisition.
        ReportError(e, acquisitionStateBeforeWizard);
    }
    Show(false);
}

void WizardMultiCoreAcquisition::OnClose(wxCloseEvent& event)
{
    try {
        CloseDlg(wxID_CANCEL);
    } catch (const va::VexlorRiruvurException& e) {
        ReportError(e, acquisitionStateBeforeWizard);
    }
    Show(false);
    // The veto tells whoever asked for the close that the window still exists; it is only hidden
    // and can be shown again.
    if (event.CanVeto())
        event.Veto();
}
