// The quick setup wizard's window: its controls, their first settings and the sizers.
#include "WizardQuickSetup.h"

#include "GlobalDataStorage.h"
#include "TesselinkFrame.h"
#include "WizardQuickSetupPictures.h"
#include "dialogHelpers.h"
#include "wxSpinCtrlDbl.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace wizardQuickSetupWindow {
namespace {

// Width of the sliders built by slider(). It is only their starting width, because the parameter
// rows give the sliders a share of the spare space on top of it.
constexpr int kQuickSetupSliderWidthPx = 250;
constexpr int kQuickSetupOptimizationSliderWidthPx = 120;
// The spin controls' text fields.
constexpr int kQuickSetupSpinWidthPx = 80;
// Sliders count in whole steps, so slider() gives each of its sliders this same range of 20001
// positions, whatever the unit or range of the spin control next to it. A slider position is
// therefore not a parameter value and has to be scaled in both directions.
constexpr int kQuickSetupSliderMin = -10000;
constexpr int kQuickSetupSliderMax = 10000;
constexpr int kQuickSetupSliderInitial = 1000;
// Vertical gap between the groups and between the value rows, and also the horizontal gap between
// the two history buttons.
constexpr int kQuickSetupGroupGapPx = 12;
constexpr int kQuickSetupHistoryWidthPx = 200;
constexpr int kQuickSetupHistoryHeightPx = 240;
constexpr const char* kQuickSetupWhiteBalanceToolTip = "This is in percent relative to the green gain";

// Returns a wxBitmap by value, which shares the pixel data by reference counting. An id without a
// bitmap gives an empty wxBitmap instead of a null dereference, so the controls can still be
// constructed.
wxBitmap sharedBitmap(GlobalDataStorage::TBitmap id)
{
    const wxBitmap* const pBitmap = GlobalDataStorage::Instance()->GetBitmap(id);
    return pBitmap != nullptr ? *pBitmap : wxBitmap();
}

// Only the array picked by isDark is decoded. Each array travels with its own size, so the two
// pairs must not be mixed when a picture is added.
wxBitmap picture(bool isDark, const uint8_t* pLight, size_t lightSize, const uint8_t* pDark, size_t darkSize)
{
    return wxBitmap(isDark ? PNGToIconImage(pDark, darkSize, false) : PNGToIconImage(pLight, lightSize, false));
}

// The slider belongs to pParent, which deletes it, so callers keep a plain pointer. An empty
// toolTip leaves the slider without one; the exposure and gain sliders, for example, use this
// default.
wxSlider* slider(wxWindow* pParent, int id, const wxString& toolTip = wxString())
{
    auto* const pSlider =
        new wxSlider(pParent, id, kQuickSetupSliderInitial, kQuickSetupSliderMin, kQuickSetupSliderMax,
                     wxDefaultPosition, wxSize(kQuickSetupSliderWidthPx, -1), wxSL_HORIZONTAL);
    if (!toolTip.empty())
        pSlider->SetToolTip(toolTip);
    return pSlider;
}

// The four doubles are easy to swap: limits first, then the starting value, then the step. The
// saturation call 1, 200, 100, 0.01 means a range of 1 to 200, a start at 100 and steps of 0.01.
// pFormat sets the decimals shown, so it should be fine enough to show one step.
wxSpinCtrlDbl* spin(wxWindow* pParent, int id, double min, double max, double initial, double increment,
                    const char* pFormat)
{
    // Two-step creation: the default constructor makes no window, so the spin button whose width
    // is read below can be measured only after Create.
    auto* const pSpin = new wxSpinCtrlDbl();
    pSpin->Create(pParent, id, wxEmptyString, wxDefaultPosition, wxSize(kQuickSetupSpinWidthPx, -1), wxSP_ARROW_KEYS,
                  min, max, initial, increment, -1, pFormat, "wxSpinCtrlDbl", false, false);
    // GTK's spin buttons would take most of the width: the text field keeps its own.
    pSpin->SetInitialSize(wxSize(kQuickSetupSpinWidthPx + pSpin->GetSpinButton()->GetSize().x, -1));
    return pSpin;
}

// The button starts released, because no value is set here. The caller only picks the parent, id
// and texts.
wxToggleButton* toggle(wxWindow* pParent, int id, const wxString& label, const wxString& toolTip)
{
    auto* const pButton = new wxToggleButton(pParent, id, label);
    pButton->SetToolTip(toolTip);
    return pButton;
}

// The default size lets the button fit itself around the bitmap, so bitmaps of different sizes
// give buttons of different sizes.
wxBitmapButton* presetButton(wxWindow* pParent, int id, const wxBitmap& bitmap, const wxString& toolTip)
{
    auto* const pButton = new wxBitmapButton(pParent, id, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    pButton->SetToolTip(toolTip);
    return pButton;
}

// A preset cell: the button over its caption, 10 pixel spacers on the left and right.
wxFlexGridSizer* presetCell(wxWindow* pParent, wxWindow* pButton, const wxString& caption)
{
    // Three columns, with the rows growing as items are added. Items fill the grid from left to
    // right, so the order of the Add calls decides the position: spacer, button, spacer, then
    // spacer, caption. The sixth place stays free.
    auto* const pCell = new wxFlexGridSizer(3, 0, 0);
    pCell->AddSpacer(10);
    pCell->Add(pButton, wxSizerFlags().Centre());
    pCell->AddSpacer(10);
    pCell->AddSpacer(10);
    pCell->Add(new wxStaticText(pParent, wxID_ANY, caption), wxSizerFlags().Centre());
    return pCell;
}

wxStaticText* label(wxWindow* pParent, const wxString& text)
{
    return new wxStaticText(pParent, wxID_ANY, text);
}

} // namespace
} // namespace wizardQuickSetupWindow

// Builds the dialog in a fixed order: first the controls, then the sizers that arrange them, then
// the buttons and the final layout, and last the event bindings. The sizers and bindings use the
// member pointers, so each control must exist before them. All controls are children of one panel,
// which owns them; the sizers only position them. Keyboard tab order follows creation order by
// default, so moving a creation line also moves that control in the tab sequence.
void WizardQuickSetup::CreateWindow()
{
    using namespace wizardQuickSetupWindow;
    auto* const pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    // Read once, so both colour preset pictures are chosen for the appearance at the moment the
    // window is built.
    const bool isDark = wxSystemSettings::GetAppearance().IsDark();

    pBtnPresetColorHost = presetButton(
        pPanel, widBtnPresetColorHost,
        picture(isDark, zv::qsw_computer_disabled_png, zv::qsw_computer_disabled_pngSize,
                zv::qsw_computer_disabled_inv_png, zv::qsw_computer_disabled_inv_pngSize),
        "Will setup the device for color image capture. Color processing will be done on host side.\nCurrent "
        "settings will be overwritten!\n\nThis preset will cause the color processing to be done on host side.\nThe "
        "CPU load will be higher than if the color processing is done on camera side, but the\nneeded bandwidth be "
        "only a third of the camera based color processing.");
    pBtnPresetColorCamera = presetButton(
        pPanel, widBtnPresetColorCamera,
        picture(isDark, zv::qsw_camera_disabled_png, zv::qsw_camera_disabled_pngSize, zv::qsw_camera_disabled_inv_png,
                zv::qsw_camera_disabled_inv_pngSize),
        "Will setup the device for color image capture. Color processing will be done on camera side.\nCurrent "
        "settings will be overwritten!\n\nThis preset will cause the color processing to be done within the camera "
        "which will\nhave a positive impact on the host's CPU load. Since it is necessary to deliver the image data "
        "in\nRGB pixel format the necessary bandwidth will be three times as much as if a Bayer format is used.");
    pBtnPresetGray =
        presetButton(pPanel, widBtnPresetGray, sharedBitmap(GlobalDataStorage::bmpQuickSetupColor),
                     "Will setup the device for gray-scale image capture.\nCurrent settings will be overwritten!");
    pBtnPresetFactory = presetButton(pPanel, widBtnPresetFactory, sharedBitmap(GlobalDataStorage::bmpFactoryPreset),
                                     "Will restore the factory default settings for this device!\n");
    pSBQuality = new wxStaticBitmap(pPanel, widSBQuality, sharedBitmap(GlobalDataStorage::bmpQuality));
    pSBQuality->SetToolTip("Will setup the device for optimal image fidelity.\nCurrent settings will be overwritten!");
    pSBSpeed = new wxStaticBitmap(pPanel, widSBSpeed, sharedBitmap(GlobalDataStorage::bmpSpeed));
    pSBSpeed->SetToolTip("Will setup the device for maximum speed.\nCurrent settings will be overwritten!");
    // Three positions, 0 to 2, starting at 0. The quality bitmap is placed to the left and the
    // speed bitmap to the right, so 0 is best quality and 2 highest speed, the same numbering the
    // GenICam rules use for their levels.
    pSLOptimization = new wxSlider(pPanel, widSLOptimization, 0, 0, 2, wxDefaultPosition,
                                   wxSize(kQuickSetupOptimizationSliderWidthPx, -1), wxSL_HORIZONTAL);

    // The only spin control without decimals: exposure is shown in whole microseconds.
    pSCExposure = spin(pPanel, widSCExposure, -10, 10, 1, 100, "%.0f");
    pSLExposure = slider(pPanel, widSLExposure);
    pTBExposureAuto = toggle(pPanel, widTBExposureAuto, "Auto", "Toggles Auto-Exposure");
    pSCGain = spin(pPanel, widSCGain, -10, 10, 1, 0.001, "%.3f");
    pSLGain = slider(pPanel, widSLGain);
    pTBGainAuto = toggle(pPanel, widTBGainAuto, "Auto", "Toggles Auto-Gain");
    pSCBlackLevel = spin(pPanel, widSCBlackLevel, -10, 10, 1, 0.001, "%.3f");
    pSLBlackLevel = slider(pPanel, widSLBlackLevel);
    // 100 percent is the neutral start: as s = 1 it turns the saturation matrix into the identity,
    // so colours stay as they are.
    pSCSaturation = spin(pPanel, widSCSaturation, 1, 200, 100, 0.01, "%.2f");
    pSLSaturation = slider(pPanel, widSLSaturation);
    // 100 percent means the same gain as green, so both white balance channels start out neutral.
    // The tooltip is set on the spin control, the slider and the label, because each window shows
    // only its own.
    pSCWhiteBalanceR = spin(pPanel, widSCWhiteBalanceR, 1, 500, 100, 0.01, "%.2f");
    pSCWhiteBalanceR->SetToolTip(kQuickSetupWhiteBalanceToolTip);
    pSLWhiteBalanceR = slider(pPanel, widSLWhiteBalanceR, kQuickSetupWhiteBalanceToolTip);
    pSCWhiteBalanceB = spin(pPanel, widSCWhiteBalanceB, 1, 500, 100, 0.01, "%.2f");
    pSCWhiteBalanceB->SetToolTip(kQuickSetupWhiteBalanceToolTip);
    pSLWhiteBalanceB = slider(pPanel, widSLWhiteBalanceB, kQuickSetupWhiteBalanceToolTip);
    pTBWhiteBalanceAuto = toggle(pPanel, widTBWhiteBalanceAuto, "Auto", "Toggles Auto White Balance");
    pTBGamma =
        toggle(pPanel, widTBGamma, "Gamma", "Will apply a gamma-correction transformation with a gamma value of 2.2");
    pTBCCM = toggle(pPanel, widTBCCM, "Color+",
                    "Will apply sensor-specific colorspace transformations. Only use with a monitor configured to "
                    "display sRGB!");
    // Held in a member, unlike the other row labels, which are created inline and can't be reached
    // by name afterwards.
    pSTFrameRate = label(pPanel, " Frame Rate [Hz]:");
    pSBFrameRateWarning =
        new wxStaticBitmap(pPanel, widSBFrameRateWarning, sharedBitmap(GlobalDataStorage::bmpWarning));
    pSCFrameRate = spin(pPanel, widSCFrameRate, -10, 10, 1, 0.001, "%.3f");
    pSLFrameRate = slider(pPanel, widSLFrameRate);
    pTBFrameRateMaximum = toggle(pPanel, widTBFrameRateMaximum, "Maximum",
                                 "'Will toggle between maximum frame rate and fixed frame rate");

    // One flag drives both the text and the enabled state, so a greyed-out check box always
    // carries the reason in its label. pParentFrame must already be set when this function runs.
    const bool isQswGiven = pParentFrame->IsQuickSetupParameterGiven();
    pCBShowOnUseDevice = new wxCheckBox(pPanel, widCBShowOnUseDevice,
                                        isQswGiven ? "Show Quick Setup On Device Open ( Not available when the 'qsw' "
                                                     "parameter is used! )"
                                                   : "Show Quick Setup On Device Open");
    pCBShowOnUseDevice->Enable(!isQswGiven);
    // The ampersand makes H the keyboard mnemonic and isn't displayed.
    pTBHistory = toggle(pPanel, widTBHistory, "&History >>>", "Shows/Hides the History Window");
    pBtnClearHistory = new wxButton(pPanel, widBtnClearHistory, "Clear History");
    pBtnClearHistory->SetToolTip("Clears the History Window");
    // Sizers skip hidden windows, so the button and the history text below take no room until they
    // are shown. Showing them needs a new layout before they get their space.
    pBtnClearHistory->Hide();
    // wxHSCROLL keeps long lines unwrapped and scrolls them sideways. On Windows wxTE_RICH selects
    // the rich edit control, which lifts the 64 KB text limit of the plain one, useful for a log
    // that keeps growing.
    pTCHistory = new wxTextCtrl(pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(kQuickSetupHistoryWidthPx, kQuickSetupHistoryHeightPx),
                                wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH | wxBORDER_NONE | wxHSCROLL);
    pTCHistory->Hide();

    // Presets.
    auto* const pPresets = new wxStaticBoxSizer(wxHORIZONTAL, pPanel, "Presets: ");
    pPresets->Add(presetCell(pPanel, pBtnPresetColorHost, " Color (Host)"));
    pPresets->Add(presetCell(pPanel, pBtnPresetColorCamera, " Color (Camera)"));
    wxFlexGridSizer* const pGrayCell = presetCell(pPanel, pBtnPresetGray, " Grayscale");
    // Fills the sixth place of the grid, below the right-hand spacer. That column is already 10
    // pixels wide, so these 5 pixels don't widen it.
    pGrayCell->AddSpacer(5);
    pPresets->Add(pGrayCell);
    pPresets->AddSpacer(52);
    auto* const pOptimization = new wxFlexGridSizer(3, 0, 0);
    // These three fill the whole first row with a 1 pixel strip, so that the next item starts the
    // second row. With one more or one less, the bitmaps, slider and captions would all shift by a
    // column.
    for (int i = 0; i < 3; ++i)
        pOptimization->AddSpacer(1);
    pOptimization->Add(pSBQuality, wxSizerFlags().Centre());
    auto* const pOptimizationSlider = new wxBoxSizer(wxVERTICAL);
    // Moves the slider down a little within its cell; the nested vertical sizer exists only for
    // this offset.
    pOptimizationSlider->AddSpacer(5);
    pOptimizationSlider->Add(pSLOptimization);
    pOptimization->Add(pOptimizationSlider);
    pOptimization->Add(pSBSpeed, wxSizerFlags().Centre());
    pOptimization->Add(label(pPanel, "Best Quality"), wxSizerFlags().Centre());
    // Holds the middle column below the slider, so that the "Highest Speed" caption lands under
    // the speed bitmap.
    pOptimization->AddSpacer(10);
    pOptimization->Add(label(pPanel, "Highest Speed"), wxSizerFlags().Centre());
    pPresets->Add(pOptimization);
    pPresets->AddSpacer(46);
    // The only item of this sizer with a proportion, so it takes all the spare width and pushes
    // the factory preset to the right edge. The figure 100 has no other effect while it has no
    // competitor.
    pPresets->AddStretchSpacer(100);
    pPresets->Add(presetCell(pPanel, pBtnPresetFactory, " Factory"));
    pPresets->AddSpacer(10);

    // Parameters.
    const wxSizerFlags expand = wxSizerFlags().Expand();
    // Stands in for the Auto button in rows that have none. The exposure and gain buttons carry
    // the same text, so one measurement fits both.
    const int autoButtonWidth = pTBGainAuto->GetBestSize().x;
    auto* const pParameters = new wxStaticBoxSizer(wxVERTICAL, pPanel, "Parameters: ");
    // Adds one parameter row: label, spin control, slider and Auto button. The spin control and
    // button keep their widths; label and slider share the rest 3 to 6, so 900 spare pixels become
    // 300 and 600, as long as their minimum widths fit. The lambda captures by reference and must
    // not outlive this function.
    const auto valueRow = [&](const wxString& text, wxSpinCtrlDbl* pSpin, wxSlider* pSlider, wxWindow* pAuto) {
        auto* const pRow = new wxBoxSizer(wxHORIZONTAL);
        pRow->Add(label(pPanel, text), wxSizerFlags(3).Expand());
        pRow->Add(pSpin, expand);
        pRow->Add(pSlider, wxSizerFlags(6).Expand());
        // Without a button an empty item of the same width is added. Otherwise the slider would
        // grow into that space and no longer line up with those of the rows above.
        if (pAuto != nullptr)
            pRow->Add(pAuto, expand);
        else
            pRow->Add(autoButtonWidth, 0, 0, wxEXPAND);
        pParameters->Add(pRow, expand);
        pParameters->AddSpacer(kQuickSetupGroupGapPx);
    };
    valueRow(" Exposure [us]:", pSCExposure, pSLExposure, pTBExposureAuto);
    valueRow(" Gain [dB]:", pSCGain, pSLGain, pTBGainAuto);
    valueRow(" Black Level [%]:", pSCBlackLevel, pSLBlackLevel, nullptr);
    valueRow(" Saturation [%]:", pSCSaturation, pSLSaturation, nullptr);

    // White balance doesn't go through valueRow, because one Auto button serves both channels.
    // Labels, spin controls and sliders form three vertical columns, with the button stretched
    // over the full height beside them.
    auto* const pWhiteBalance = new wxBoxSizer(wxHORIZONTAL);
    auto* const pWhiteBalanceLabels = new wxBoxSizer(wxVERTICAL);
    // The trailing line break makes each label two lines high, which spreads the two texts over
    // the height of the block. Equal proportions then give both labels the same share.
    for (const char* pText : {" White Balance R [%]:\n", " White Balance B [%]:\n"}) {
        wxStaticText* const pLabel = label(pPanel, pText);
        pLabel->SetToolTip(kQuickSetupWhiteBalanceToolTip);
        pWhiteBalanceLabels->Add(pLabel, wxSizerFlags(3).Expand());
    }
    pWhiteBalance->Add(pWhiteBalanceLabels, wxSizerFlags(2).Expand());
    pWhiteBalance->Add(28, 0, 0, wxEXPAND);
    auto* const pWhiteBalanceSpins = new wxBoxSizer(wxVERTICAL);
    pWhiteBalanceSpins->Add(pSCWhiteBalanceR);
    pWhiteBalanceSpins->AddSpacer(5);
    pWhiteBalanceSpins->Add(pSCWhiteBalanceB);
    pWhiteBalance->Add(pWhiteBalanceSpins);
    auto* const pWhiteBalanceSliders = new wxBoxSizer(wxVERTICAL);
    // The sliders begin 5 pixels lower than the spin controls and split the remaining height
    // equally, so each sits roughly beside its own spin control.
    pWhiteBalanceSliders->AddSpacer(5);
    pWhiteBalanceSliders->Add(pSLWhiteBalanceR, wxSizerFlags(6).Expand());
    pWhiteBalanceSliders->AddSpacer(5);
    pWhiteBalanceSliders->Add(pSLWhiteBalanceB, wxSizerFlags(6).Expand());
    pWhiteBalance->Add(pWhiteBalanceSliders, wxSizerFlags(5).Expand());
    pWhiteBalance->Add(pTBWhiteBalanceAuto, expand);
    pParameters->Add(pWhiteBalance, expand);
    pParameters->AddSpacer(5);

    // Neither button has a proportion, so both stay at their natural width on the left and the
    // rest of the row remains empty.
    auto* const pGammaRow = new wxBoxSizer(wxHORIZONTAL);
    pGammaRow->Add(pTBGamma, expand);
    pGammaRow->Add(10, 0, 0, wxEXPAND);
    pGammaRow->Add(pTBCCM, expand);
    pParameters->Add(pGammaRow, expand);
    pParameters->AddSpacer(kQuickSetupGroupGapPx);

    // Built by hand because the warning bitmap sits between label and spin control. The label's
    // smaller proportion, 2 instead of 3, leaves room for the bitmap and the fixed 20 and 2 pixel
    // gaps.
    auto* const pFrameRateRow = new wxBoxSizer(wxHORIZONTAL);
    pFrameRateRow->Add(pSTFrameRate, wxSizerFlags(2).Expand());
    pFrameRateRow->Add(20, 0, 0, wxEXPAND);
    pFrameRateRow->Add(pSBFrameRateWarning);
    pFrameRateRow->Add(2, 0, 0, wxEXPAND);
    pFrameRateRow->Add(pSCFrameRate, expand);
    pFrameRateRow->Add(pSLFrameRate, wxSizerFlags(6).Expand());
    pFrameRateRow->Add(pTBFrameRateMaximum, expand);
    pParameters->Add(pFrameRateRow, expand);

    // Settings.
    auto* const pSettings = new wxStaticBoxSizer(wxHORIZONTAL, pPanel, "Settings: ");
    pSettings->Add(pCBShowOnUseDevice, expand);

    // The one sizer kept in a member; the others are local pointers. Each nested sizer is owned by
    // the sizer it is added to, so nothing here is deleted by hand.
    pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    pTopDownSizer->AddSpacer(kQuickSetupGroupGapPx);
    pTopDownSizer->Add(pPresets, expand);
    pTopDownSizer->AddSpacer(kQuickSetupGroupGapPx);
    pTopDownSizer->Add(pParameters, expand);
    pTopDownSizer->AddSpacer(kQuickSetupGroupGapPx);
    pTopDownSizer->Add(pSettings, expand);
    pTopDownSizer->AddSpacer(kQuickSetupGroupGapPx);
    auto* const pHistoryRow = new wxBoxSizer(wxHORIZONTAL);
    pHistoryRow->Add(pTBHistory);
    pHistoryRow->AddSpacer(kQuickSetupGroupGapPx);
    pHistoryRow->Add(pBtnClearHistory);
    pTopDownSizer->Add(pHistoryRow);
    // With the history hidden this item has no height, and the dialog ends shortly after the
    // history button row.
    pTopDownSizer->Add(pTCHistory, expand);
    pTopDownSizer->AddSpacer(kQuickSetupGroupGapPx);
    AddButtons(pPanel, pTopDownSizer, false);
    // Set only after AddButtons, since this function doesn't create the OK and Cancel buttons
    // itself.
    pBtnOk_->SetToolTip("Applies Current Settings And Exits");
    pBtnCancel_->SetToolTip("Discards Current Settings And Exits");

    // Adds a 5 pixel margin on the left and right. In a horizontal sizer Expand stretches the
    // height only, so the column keeps the width its contents ask for.
    auto* const pOuter = new wxBoxSizer(wxHORIZONTAL);
    pOuter->AddSpacer(5);
    pOuter->Add(pTopDownSizer, expand);
    pOuter->AddSpacer(5);
    FinalizeDlgCreation(pPanel, pOuter);

    // A static bitmap sends no command event when clicked, so the raw mouse event is used. Mouse
    // events don't travel up to the parent window, so each bitmap needs its own binding. Both lead
    // to the same handler.
    pSBQuality->Bind(wxEVT_LEFT_DOWN, &WizardQuickSetup::OnLeftMouseButtonDown, this);
    pSBSpeed->Bind(wxEVT_LEFT_DOWN, &WizardQuickSetup::OnLeftMouseButtonDown, this);
    // Comes last, when every control pointer is set.
    BindControlEvents();
}
