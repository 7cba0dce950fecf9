/*
 * Shows the lookup tables of a device in a dialog, as a curve or as an editable grid, and moves
 * them between device and cache. Data passes through three places: the device, one cache entry per
 * LUT with a modified flag, and a working copy of the LUT chosen in the combo box, which feeds
 * both views. Grid edits go to the working copy and its cache entry and reach the device only
 * through Apply or Synchronize. Device access depends on the selector, so each transfer selects
 * its LUT first and the handlers afterwards select the shown one again.
 */
#include "WizardLUTControl.h"

#include "ConvertedString.h"
#include "DataGridTable.h"
#include "DataGridWithClipboardFeature.h"
#include "PropGridFrameBase.h"
#include "Seams.h"
#include "WizardLUTCanvas.h"
#include "valueFormat.h"
#include "wizardLUTData.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

namespace va = Vexlor::acquire;

constexpr int kWizardLUTWidthPx = 500;
constexpr int kWizardLUTHeightPx = 700;
constexpr int kWizardLUTComboWidthPx = 100;
// Has no abort button, so the transfer loops need not look at the result of Update.
constexpr long kWizardLUTProgressStyle =
    wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME;

// Text for the device, in the C library's encoding.
std::string wizardLUTLocalText(const wxString& text)
{
    const wxScopedCharBuffer local = text.mb_str(wxConvLibc);
    return local.data() != nullptr ? std::string(local.data(), local.length()) : std::string();
}

// Limits instead of cutting off bits: 5000000000 becomes 2147483647, where a plain cast could give
// a negative number.
int wizardLUTClampedInt(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Validity is asked first, so a feature the device does not have counts as not writeable and is
// not queried further.
bool isWizardLUTWriteable(const va::Component& component)
{
    return component.isValid() && component.isWriteable();
}

} // namespace

// Builds the controls first, then reads each LUT from the device into the cache and finally shows
// the one selected in the combo box. The LUT control is kept for later device access. Messages,
// grid and canvas are used while the LUTs are read, so those controls must exist before that part
// starts.
WizardLUTControl::WizardLUTControl(wxWindow* pParent, const wxString& title, va::GenICam::LUTControl& lutControl,
                                   const wxArrayString& names)
    : OkAndCancelDlg(pParent, widWizard, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      m_errorStyle(*wxRED), m_LUTControl(lutControl), m_LUTNames(names), m_LUTCount(names.size())
{
    auto* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

    m_pLUTSelectionCombo =
        new wxComboBox(pPanel, widCOMLUTSelection, " LUT ", wxDefaultPosition, wxSize(kWizardLUTComboWidthPx, -1),
                       m_LUTNames, wxCB_DROPDOWN | wxCB_READONLY);
    // With a single LUT there is nothing to choose, so the box is only a display then.
    m_pLUTSelectionCombo->Enable(m_LUTControl.lutSelector.isValid() && m_LUTCount > 1);
    // Always: GTK's read-only box drops a text that is none of its items, and the shown LUT must be one.
    if (m_LUTCount > 0)
        m_pLUTSelectionCombo->SetSelection(0);
    m_pLUTSelectionCombo->SetToolTip("Contains a list of all LUTs currently supported by the device. If this list is "
                                     "read-only, the device does support a single LUT only");
    // Enabling or disabling all LUTs and copying between them needs the selector to move from one
    // LUT to the next, so these buttons stay grey without a writeable one.
    const bool isSelectorWriteable = isWizardLUTWriteable(m_LUTControl.lutSelector);

    const auto button = [pPanel](int id, const wxString& label, const wxString& toolTip, bool isEnabled) {
        auto* pButton = new wxButton(pPanel, id, label);
        pButton->SetToolTip(toolTip);
        pButton->Enable(isEnabled);
        return pButton;
    };
    m_pBtnSynchronize =
        button(widBtnSynchronize, "Synchronize", "Force the device and the internal cache to re-synchronize", true);
    m_pBtnEnableAll = button(widBtnEnableAll, "Enable All", "Enables all LUTs on the device", isSelectorWriteable);
    m_pBtnDisableAll = button(widBtnDisableAll, "Disable All", "Disables all LUTs on the device", isSelectorWriteable);
    m_pCBEnable = new wxCheckBox(pPanel, widCBEnable, "Enable");
    m_pCBEnable->SetToolTip("Enable/Disable the selected LUT");
    m_pBtnInvert = button(widBtnInvert, "Invert", "Invert the data of the selected LUT", true);
    m_pBtnGamma = button(widBtnGamma, "Gamma...",
                         "Create data for the selected LUT from a gamma value. The following formula is used for the "
                         "gamma LUT calculation: (1 + GammaAlpha)*inputValue^(Gamma) - GammaAlpha",
                         true);
    m_pBtnCopyTo = button(widBtnCopyTo, "Copy To...", "Copy data from the selected LUT into one or many others",
                          isSelectorWriteable && m_LUTCount > 1);
    m_pBtnImport = button(widBtnImport, "Import...", "Import data into the selected LUT from a *.csv file", true);
    m_pBtnExport = button(widBtnExport, "Export...", "Export data from the selected LUT into a *.csv file", true);

    m_pNBDisplayMethod = new wxNotebook(pPanel, widNBDisplayMethod);
    m_pLUTCanvas = new WizardLUTCanvas(m_pNBDisplayMethod, widLUTCanvas, wxDefaultPosition, wxDefaultSize,
                                       wxBORDER_NONE, "LUT", false);
    m_pNBDisplayMethod->AddPage(m_pLUTCanvas, "Graphical", true);
    m_pLUTGrid = new DataGridWithClipboardFeature(m_pNBDisplayMethod, widLUTGrid, wxDefaultPosition, wxDefaultSize,
                                                  wxWANTS_CHARS, wxASCII_STR(wxPanelNameStr));
    m_pLUTGrid->SetDataProvider(this);
    // The grid takes ownership of the table because of the true. The working copy is still empty
    // here, so the table starts with no rows and UpdateDisplay adds them later.
    m_pLUTGrid->SetTable(new DataGridTable(this, static_cast<long>(m_currentLUTData.size()), 1), true,
                         wxGrid::wxGridSelectCells);
    m_pNBDisplayMethod->AddPage(m_pLUTGrid, "Numerical", false);
    // Taken once both pages are in place; the graphical page was added as the selected one, so the
    // canvas is filled first.
    m_displayMethod = m_pNBDisplayMethod->GetSelection();

    m_pLogWindow = new wxTextCtrl(pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH | wxBORDER_NONE);

    auto* pSelectorText = new wxStaticText(pPanel, wxID_ANY, "LUT Selector: ");
    pSelectorText->SetToolTip("If the LUT selection list is read-only, the device does support a single LUT only");

    auto* pSelectionRow = new wxBoxSizer(wxHORIZONTAL);
    pSelectionRow->AddSpacer(5);
    pSelectionRow->Add(pSelectorText, wxSizerFlags().Center());
    pSelectionRow->Add(m_pLUTSelectionCombo);
    pSelectionRow->AddSpacer(20);
    pSelectionRow->Add(m_pBtnSynchronize);
    pSelectionRow->AddSpacer(4);
    pSelectionRow->Add(m_pBtnEnableAll);
    pSelectionRow->AddSpacer(4);
    pSelectionRow->Add(m_pBtnDisableAll);

    auto* pEditingColumn = new wxBoxSizer(wxVERTICAL);
    pEditingColumn->Add(m_pCBEnable);
    pEditingColumn->AddSpacer(20);
    pEditingColumn->Add(m_pBtnInvert, wxSizerFlags().Expand());
    pEditingColumn->AddSpacer(4);
    pEditingColumn->Add(m_pBtnGamma, wxSizerFlags().Expand());
    pEditingColumn->AddSpacer(4);
    pEditingColumn->Add(m_pBtnCopyTo, wxSizerFlags().Expand());
    pEditingColumn->AddSpacer(20);
    pEditingColumn->Add(m_pBtnImport, wxSizerFlags().Expand());
    pEditingColumn->AddSpacer(4);
    pEditingColumn->Add(m_pBtnExport, wxSizerFlags().Expand());

    auto* pMiddleRow = new wxBoxSizer(wxHORIZONTAL);
    pMiddleRow->AddSpacer(5);
    pMiddleRow->Add(pEditingColumn);
    pMiddleRow->AddSpacer(10);
    pMiddleRow->Add(m_pNBDisplayMethod, wxSizerFlags(1).Expand());

    auto* pMainSizer = new wxBoxSizer(wxVERTICAL);
    pMainSizer->AddSpacer(10);
    pMainSizer->Add(pSelectionRow);
    pMainSizer->AddSpacer(10);
    // Display and log share the spare height 7 to 1.
    pMainSizer->Add(pMiddleRow, wxSizerFlags(7).Expand());
    pMainSizer->AddSpacer(10);
    pMainSizer->Add(m_pLogWindow, wxSizerFlags(1).Expand());
    pMainSizer->AddSpacer(10);
    AddButtons(pPanel, pMainSizer, true);
    FinalizeDlgCreation(pPanel, pMainSizer);

    SetSize(kWizardLUTWidthPx, kWizardLUTHeightPx);
    pBtnApply_->SetToolTip("Write all changes back to the device");
    // Nothing is modified yet; UpdateApplyButton and SetGridValue turn it on.
    pBtnApply_->Enable(false);

    // Must come after the log, the grid and the canvas are created, because it writes a message
    // and updates the display.
    SetGridValueFormatString("%d");
    SetupLUTEnable();
    // The working copy serves as a buffer here: each pass resizes and overwrites it, and the
    // result is kept in the cache. After the loop it holds the last LUT that was read, not the
    // shown one.
    for (const wxString& name : m_LUTNames)
        ReadLUTFromDevice(name, m_currentLUTData);
    // Reading left the selector on the last LUT. This moves it back to the shown one, so the check
    // box tells that LUT's state.
    SetupLUTEnable();
    const wxString shown = m_pLUTSelectionCombo->GetValue();
    // A LUT whose reading failed has no entry. The dialog still opens then, with a message in the
    // log.
    const auto it = m_LUTCache.find(shown);
    if (it == m_LUTCache.end())
        WriteErrorMessage(wxString::Format("%s(%d): Internal error: LUT '%s' not found in cache.\n", "WizardLUTControl",
                                           __LINE__, shown));
    else
        m_currentLUTData = it->second.data;
    // From here on the selection and page events may act; before this the cache was not complete.
    m_isBuilt = true;
    UpdateDisplay(true);
}

// Appends the text and colours just that part: the last position before and after the append
// encloses the new characters, so earlier lines keep their own style. The view then moves to the
// end.
void WizardLUTControl::WriteLogMessage(const wxString& text, const wxTextAttr& style)
{
    // A message that arrives before the log exists is dropped.
    if (m_pLogWindow == nullptr)
        return;
    const long from = m_pLogWindow->GetLastPosition();
    m_pLogWindow->AppendText(text);
    const long to = m_pLogWindow->GetLastPosition();
    m_pLogWindow->SetStyle(from, to, style);
    m_pLogWindow->ScrollLines(1);
    m_pLogWindow->ShowPosition(to);
}

void WizardLUTControl::WriteInfoMessage(const wxString& text)
{
    WriteLogMessage(text, wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)));
}

void WizardLUTControl::WriteErrorMessage(const wxString& text)
{
    WriteLogMessage(text, m_errorStyle);
}

// Formats a device exception for the log; line is the place of the catch block, and task completes
// the phrase "while trying to".
void WizardLUTControl::WriteInternalError(const char* pOperation, int line, const va::VexlorRiruvurException& e,
                                          const wxString& task)
{
    WriteErrorMessage(wxString::Format(
        "%s(%d): Internal error: %s(%s) while trying to %s.\n", wxString(ConvertedString(pOperation)), line,
        wxString(ConvertedString(e.getErrorString())), wxString(ConvertedString(e.getErrorCodeAsString())), task));
}

// Does nothing when the selector can not be written, so the transfer then works on whatever LUT
// the device has selected. Device errors are left to the caller, which needs its own try block.
void WizardLUTControl::SelectLUT(const wxString& name)
{
    if (isWizardLUTWriteable(m_LUTControl.lutSelector))
        m_LUTControl.lutSelector.writeS(wizardLUTLocalText(name));
}

// A false does not grey the button by itself: with two modified LUTs, writing the first passes
// false, but the entry of the second still keeps Apply enabled. A true saves the search through
// the cache.
void WizardLUTControl::UpdateApplyButton(bool modified)
{
    const bool isAnyModified = modified || std::any_of(m_LUTCache.begin(), m_LUTCache.end(),
                                                       [](const auto& entry) { return entry.second.boModified; });
    if (pBtnApply_ != nullptr)
        pBtnApply_->Enable(isAnyModified);
}

// Stores values under name and sets the modified flag. A new name gets a plain copy. For a known
// one the values are copied if length and value range match, and resampled if not. The selector is
// moved for the comparison and put back afterwards.
void WizardLUTControl::AddLUTToCache(const wxString& name, std::vector<int>& values, bool modified)
{
    const auto it = m_LUTCache.find(name);
    if (it == m_LUTCache.end()) {
        m_LUTCache.emplace(name, LUTEntry{values, modified});
    } else {
        LUTEntry& entry = it->second;
        const bool isSelectorWriteable = isWizardLUTWriteable(m_LUTControl.lutSelector);
        std::string selected;
        if (isSelectorWriteable)
            selected = m_LUTControl.lutSelector.readS();
        // The maximum belongs to the LUT that is selected at the moment. It must be read before
        // SelectLUT for the source and once more after it for the target; in another order both
        // numbers would describe the same LUT.
        const long long sourceMax = m_LUTControl.lutValue.getMaxValue();
        SelectLUT(name);
        const long long targetMax = m_LUTControl.lutValue.getMaxValue();
        // Callers go on with the LUT they had selected, so the selector is restored before the
        // data is touched.
        if (isSelectorWriteable)
            m_LUTControl.lutSelector.writeS(selected);
        if (entry.data.size() == values.size() && sourceMax == targetMax) {
            // Synchronize and Apply pass the entry's own vector, which needs no copy.
            if (&values != &entry.data)
                entry.data = values;
        } else {
            resampleLUTInto(entry.data, values, sourceMax, targetMax);
        }
        entry.boModified = modified;
    }
    UpdateApplyButton(modified);
}

// Fills values from the device and stores them in the cache as unmodified. An index range that is
// refused leaves values and cache as they were. A device exception ends the loop midway and is
// logged; the cache is then not updated through AddLUTToCache, so the modified flag keeps its
// state.
void WizardLUTControl::ReadLUTFromDevice(const wxString& name, std::vector<int>& values)
{
    // Bound to the scope, so it ends on each way out, the early return and an exception included.
    const PropGridUpdateTimerSuspendScope suspendGridUpdates(GetParent());
    try {
        SelectLUT(name);
        const long long indexMax = m_LUTControl.lutIndex.getMaxValue();
        // The largest index is inclusive: 255 means 256 elements. The check stands before the
        // resize and the cast to int, so an absurd number from the device neither allocates memory
        // nor gets cut.
        if (indexMax < 0 || !isValidLUTElementCount(indexMax + 1)) {
            WriteErrorMessage(wxString::Format("ReadLUTFromDevice: LUT '%s' reports %lld as its largest index, which "
                                               "is not within 0 to %lld. Nothing read.\n",
                                               name, indexMax, kMaxLUTElementCount - 1));
            return;
        }
        const int count = static_cast<int>(indexMax + 1);
        values.resize(static_cast<size_t>(count));
        const auto message = [&name, count](int done) {
            return wxString::Format("Reading LUT '%s' from device(%05d/%05d elements read)", name, done, count);
        };
        wxProgressDialog progress(wxString::Format("Reading LUT '%s' from device", name), message(0), count, this,
                                  kWizardLUTProgressStyle);
        for (int i = 0; i < count; ++i) {
            // The index has to be written first, as the value feature gives the element the index
            // points at.
            m_LUTControl.lutIndex.write(i);
            values[static_cast<size_t>(i)] = static_cast<int>(m_LUTControl.lutValue.read());
            // Updating the dialog for each element would slow the transfer, so only some steps do
            // it.
            if (isLUTProgressStep(static_cast<size_t>(i)))
                progress.Update(i, message(i));
        }
        AddLUTToCache(name, values, false);
        WriteInfoMessage(wxString::Format("LUT '%s' successfully read from device.\n", name));
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("ReadLUTFromDevice", __LINE__, e, "deal with LUT data");
    }
}

// Fits values to the device, writes them and marks the cache entry as unmodified. Length and range
// are corrected in values itself, so the caller's vector ends up with what was sent. The display
// is updated in any case, also after a refusal or an exception.
void WizardLUTControl::WriteLUTToDevice(const wxString& name, std::vector<int>& values)
{
    {
        // The extra block around this ends the suspension before UpdateDisplay is called.
        const PropGridUpdateTimerSuspendScope suspendGridUpdates(GetParent());
        try {
            SelectLUT(name);
            const long long indexMax = m_LUTControl.lutIndex.getMaxValue();
            if (indexMax < 0 || !isValidLUTElementCount(indexMax + 1)) {
                WriteErrorMessage(wxString::Format("WriteLUTToDevice: LUT '%s' reports %lld as its largest index, "
                                                   "which is not within 0 to %lld. Nothing written.\n",
                                                   name, indexMax, kMaxLUTElementCount - 1));
            } else {
                const int count = static_cast<int>(indexMax + 1);
                if (static_cast<size_t>(count) != values.size()) {
                    WriteInfoMessage(wxString::Format(
                        "LUT '%s' supports %d values, while the internal data structure contains %d entries. "
                        "Internal data structure will be resized.\n",
                        name, count, static_cast<int>(values.size())));
                    // Surplus elements are dropped from the end, missing ones are added as 0.
                    values.resize(static_cast<size_t>(count));
                }
                const long long valueMax = m_LUTControl.lutValue.getMaxValue();
                // Clipping is finished before the first element is written. With a maximum of
                // 4095, a value of 5000 is logged and becomes 4095. Only the upper limit is
                // checked.
                for (int i = 0; i < count; ++i) {
                    int& value = values[static_cast<size_t>(i)];
                    if (value > valueMax) {
                        const int clipped = wizardLUTClampedInt(valueMax);
                        WriteInfoMessage(
                            wxString::Format("Value %d of LUT '%s' is too large(%d). Clipping to maximum(%d).\n", i,
                                             name, value, clipped));
                        value = clipped;
                    }
                }
                const auto message = [&name, count](int done) {
                    return wxString::Format("Writing data to LUT '%s' of device(%05d/%05d elements written)", name,
                                            done, count);
                };
                wxProgressDialog progress(wxString::Format("Writing data to LUT '%s' of device", name), message(0),
                                          count, this, kWizardLUTProgressStyle);
                for (int i = 0; i < count; ++i) {
                    // Index and value are written in pairs; swapped, each value would land on the
                    // element chosen before.
                    m_LUTControl.lutIndex.write(i);
                    m_LUTControl.lutValue.write(values[static_cast<size_t>(i)]);
                    if (isLUTProgressStep(static_cast<size_t>(i)))
                        progress.Update(i, message(i));
                }
                // Reached only if no write failed. The false clears the modified flag, and Apply
                // turns grey once no other entry is modified.
                AddLUTToCache(name, values, false);
                WriteInfoMessage(wxString::Format("LUT '%s' successfully written to device.\n", name));
            }
        } catch (const va::VexlorRiruvurException& e) {
            WriteInternalError("WriteLUTToDevice", __LINE__, e, "deal with LUT data");
        }
    }
    UpdateDisplay(true);
}

// Runs one transfer in the given direction. values is normally the vector inside the cache entry,
// so name and values must belong together.
void WizardLUTControl::SynchronizeLUT(bool toDevice, const wxString& name, std::vector<int>& values)
{
    if (toDevice) {
        WriteLUTToDevice(name, values);
        return;
    }
    ReadLUTFromDevice(name, values);
    // Looks up the shown LUT, not name: the download may have gone into its cache entry, and the
    // working copy has to follow.
    const auto it = m_LUTCache.find(m_pLUTSelectionCombo->GetValue());
    if (it != m_LUTCache.end())
        m_currentLUTData = it->second.data;
}

// Steps through the selector's own list of names and numbers, selects each LUT by number and
// switches it. This acts on the device at once and leaves LUT data and modified flags alone.
void WizardLUTControl::ConfigureAllLUTs(bool enable)
{
    try {
        // Remembered to restore the device's selection after the loop.
        const long long selected = m_LUTControl.lutSelector.read();
        std::vector<std::pair<std::string, long long>> dictionary;
        m_LUTControl.lutSelector.getTranslationDict(dictionary);
        for (const auto& entry : dictionary) {
            m_LUTControl.lutSelector.write(entry.second);
            m_LUTControl.lutEnable.write(enable ? va::bTrue : va::bFalse);
        }
        m_LUTControl.lutSelector.write(selected);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("ConfigureAllLUTs", __LINE__, e, "copy LUT data");
    }
    // Also needed after an exception, which skips the restoring write: it selects the shown LUT
    // again and updates the check box.
    SetupLUTEnable();
}

// Points the selector at the shown LUT and copies its enable state into the check box. Without a
// writeable selector the state of the currently selected LUT is shown and the box stays as usable
// as it was.
void WizardLUTControl::SetupLUTEnable()
{
    try {
        if (isWizardLUTWriteable(m_LUTControl.lutSelector)) {
            m_LUTControl.lutSelector.writeS(wizardLUTLocalText(m_pLUTSelectionCombo->GetValue()));
            // Asked after the selector is written, because the answer may differ from LUT to LUT.
            m_pCBEnable->Enable(isWizardLUTWriteable(m_LUTControl.lutEnable));
        }
        m_pCBEnable->SetValue(m_LUTControl.lutEnable.read() == va::bTrue);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("SetupLUTEnable", __LINE__, e, "deal with LUT data");
    }
}

// Reads the shown LUT again from the device, replacing the working copy, and then updates check
// box and display.
void WizardLUTControl::UpdateDialog()
{
    ReadLUTFromDevice(m_pLUTSelectionCombo->GetValue(), m_currentLUTData);
    try {
        // ReadLUTFromDevice has selected the shown LUT, so this state belongs to it.
        m_pCBEnable->SetValue(m_LUTControl.lutEnable.read() == va::bTrue);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("UpdateDialog", __LINE__, e, "deal with LUT data");
    }
    UpdateDisplay(true);
}

// Hands the canvas the curve to draw. An interpolated LUT stores only some points, so these are
// expanded to the input depth first; other LUTs are passed on as they are. Device exceptions go to
// UpdateDisplay, which logs them.
void WizardLUTControl::UpdateCanvas()
{
    const va::GenICam::LUTControl& lut = m_LUTControl;
    // The type is read only if the device has this feature; without it the LUT is treated as a
    // plain one.
    if (lut.zvLUTType.isValid() && lut.zvLUTType.readS() == "Interpolated") {
        const long long p = lut.lutIndex.getMaxValue();
        const long long depth = interpolatedLUTInputDepth(lut.zvLUTMapping.read());
        // Checked before the shift and the expansion, both of which depend on depth. The fallback
        // still draws the stored points against the device's maximum.
        if (!isExpandableInterpolatedLUT(p, depth)) {
            WriteErrorMessage(wxString::Format("UpdateDisplay: the interpolated LUT '%s' can not be expanded (largest "
                                               "index %lld, input depth %lld bits). Showing its points.\n",
                                               m_pLUTSelectionCombo->GetValue(), p, depth));
            m_pLUTCanvas->RefreshData(m_currentLUTData, wizardLUTClampedInt(lut.lutValue.getMaxValue()));
        } else {
            // A depth of 12 gives 4096 as the top of the Y scale.
            const int count = 1 << depth;
            m_pLUTCanvas->RefreshData(m_currentLUTData, count);
            // Without points there is nothing to expand, and the canvas keeps the empty data from
            // the call above.
            if (!m_currentLUTData.empty())
                m_pLUTCanvas->RefreshData(expandInterpolatedLUT(m_currentLUTData, p, depth), count);
        }
    } else {
        m_pLUTCanvas->RefreshData(m_currentLUTData, wizardLUTClampedInt(lut.lutValue.getMaxValue()));
    }
}

// Updates only the page in front, 1 for the grid and 0 for the canvas. The other one may be out of
// date until the page change handler calls this again.
void WizardLUTControl::UpdateDisplay(bool eraseBackground)
{
    try {
        if (m_displayMethod == 1) {
            const int count = static_cast<int>(m_currentLUTData.size());
            const int rows = m_pLUTGrid->GetNumberRows();
            // Fits the row count to the data before any cell is set. Going from 256 to 1024 values
            // appends 768 rows; the way back deletes 768 rows from row 256 on, so the leading rows
            // stay.
            if (rows < count)
                m_pLUTGrid->AppendRows(count - rows);
            else if (rows > count)
                m_pLUTGrid->DeleteRows(count, rows - count);
            for (int i = 0; i < count; ++i)
                m_pLUTGrid->SetCellValue(i, 0, formatValue(m_gridValueFormatString, m_currentLUTData[i]));
            m_pLUTGrid->Refresh(eraseBackground);
        } else if (m_displayMethod == 0) {
            UpdateCanvas();
            m_pLUTCanvas->Refresh(eraseBackground);
        }
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("UpdateDisplay", __LINE__, e, "update LUT display");
    }
}

// Formats straight from the working copy, so the grid keeps no values of its own here. A cell
// outside the single column or the data gives an empty text.
wxString WizardLUTControl::GetGridValue(int row, int column) const
{
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= m_currentLUTData.size())
        return wxString();
    return formatValue(m_gridValueFormatString, m_currentLUTData[static_cast<size_t>(row)]);
}

// Takes an edited cell into the working copy and the cache entry of the shown LUT. The device is
// not touched, and a value above its maximum is clipped only when it is written.
void WizardLUTControl::SetGridValue(int row, int, const wxString& value)
{
    if (row < 0 || static_cast<size_t>(row) >= m_currentLUTData.size())
        return;
    const size_t element = static_cast<size_t>(row);
    // A text that is no valid number leaves the old value, so the comparison below finds nothing
    // new to store.
    if (const std::optional<int> parsed = parseLUTGridCell(value, m_gridValueFormatString))
        m_currentLUTData[element] = *parsed;
    const wxString shown = m_pLUTSelectionCombo->GetValue();
    const auto it = m_LUTCache.find(shown);
    if (it == m_LUTCache.end()) {
        WriteErrorMessage(wxString::Format("%s(%d): Internal error: LUT '%s' not found in cache.\n", "SetGridValue",
                                           __LINE__, shown));
        return;
    }
    // A working copy longer than the entry (after a re-read) changes only itself beyond the entry's end.
    LUTEntry& entry = it->second;
    // Entering the same number again does not count as a change, so Apply stays grey.
    if (element < entry.data.size() && entry.data[element] != m_currentLUTData[element]) {
        entry.data[element] = m_currentLUTData[element];
        entry.boModified = true;
        pBtnApply_->Enable(true);
    }
}

// Accepts a new format only if it suits an int, since formatValue applies it to each LUT value. A
// refused one is logged and the former format stays in use.
void WizardLUTControl::SetGridValueFormatString(const wxString& format)
{
    if (!isSafeValueFormat(format, ValueKind::Int)) {
        WriteErrorMessage(wxString::Format("Invalid grid value format string '%s'.\n", format));
        return;
    }
    if (&format != &m_gridValueFormatString)
        m_gridValueFormatString = format;
    WriteInfoMessage(wxString::Format("Grid value format string set to '%s'.\n", m_gridValueFormatString));
    // Cells already filled still show the old format and are written again.
    UpdateDisplay(true);
}

// Switches the LUT the selector points at, which SetupLUTEnable keeps on the shown one. The change
// goes to the device at once and does not wait for Apply.
void WizardLUTControl::OnCBEnable(wxCommandEvent& event)
{
    const bool enable = event.IsChecked();
    try {
        m_LUTControl.lutEnable.write(enable ? va::bTrue : va::bFalse);
        WriteInfoMessage(
            wxString::Format("'%s' LUT %s.\n", m_pLUTSelectionCombo->GetValue(), enable ? "enabled" : "disabled"));
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("OnCBEnable", __LINE__, e,
                           wxString::Format("%s LUT Control", enable ? "enable" : "disable"));
    }
}

void WizardLUTControl::OnCBLUTSelectionChanged(wxCommandEvent&)
{
    // Text events of the combo box can come while the constructor is still filling it and the
    // cache.
    if (m_isBuilt)
        OnLUTSelectionChanged();
}

// Brings selector, check box, working copy and display to the LUT in the combo box. The cache is
// preferred to the device, so edits not yet applied survive switching to another LUT and back.
void WizardLUTControl::OnLUTSelectionChanged()
{
    SetupLUTEnable();
    const wxString shown = m_pLUTSelectionCombo->GetValue();
    const auto it = m_LUTCache.find(shown);
    if (it != m_LUTCache.end())
        m_currentLUTData = it->second.data;
    else
        ReadLUTFromDevice(shown, m_currentLUTData);
    UpdateDisplay(true);
}

void WizardLUTControl::OnBtnEnableAll(wxCommandEvent&)
{
    ConfigureAllLUTs(true);
}

void WizardLUTControl::OnBtnDisableAll(wxCommandEvent&)
{
    ConfigureAllLUTs(false);
}

// Asks for the direction and, with more than one LUT, for the target, then transfers through the
// cache entries. Cancelling either question leaves device and cache unchanged.
void WizardLUTControl::OnBtnSynchronize(wxCommandEvent&)
{
    wxArrayString directions;
    directions.Add("Cache -> Device (uploads LUT data to the device)");
    directions.Add("Device -> Cache (downloads LUT data from the device)");
    const int direction = Seams::prompt().choice(
        "Please select the direction of the synchronization.\n\nAs reading a LUT from a device as well as writing a "
        "LUT to a device\ntakes some time this is not always done automatically but must be explicitly\ntriggered "
        "from this dialog. When a LUT has been configured using this wizard\nthe 'Cache -> Device' option must be "
        "selected for transferring the new LUT\ndata to the device. To read back the current LUT settings that are "
        "effective\non the device the 'Device -> Cache' option must be selected.",
        "LUT Control: Synchronize", directions, 0, this);
    if (direction < 0) {
        WriteInfoMessage("LUT synchronization canceled by user.\n");
        return;
    }
    const bool toDevice = direction == 0;

    // The answer for a device with one LUT, where the second question is left out.
    wxString chosen = m_LUTCount > 0 ? m_LUTNames[0] : wxString();
    bool isAll = false;
    if (m_LUTCount > 1) {
        wxArrayString choices;
        // With two LUTs the list holds only their names; from three on, "All" comes first and
        // moves the names up by one.
        const bool offersAll = m_LUTCount > 2;
        if (offersAll)
            choices.Add("All");
        for (const wxString& name : m_LUTNames)
            choices.Add(name);
        const int answer = Seams::prompt().choice("Please select which LUT(s) you want to synchronize",
                                                  "LUT Control: Synchronize", choices, 0, this);
        if (answer < 0) {
            WriteInfoMessage("LUT synchronization canceled by user.\n");
            return;
        }
        // Decided by position, not by text, so a LUT that is itself named "All" is still handled
        // as a single one.
        isAll = offersAll && answer == 0;
        chosen = choices[static_cast<size_t>(answer)];
    }
    if (isAll) {
        // The names come from the cache itself, so AddLUTToCache finds each of them and adds no
        // entry while the loop runs.
        for (auto& entry : m_LUTCache)
            SynchronizeLUT(toDevice, entry.first, entry.second.data);
    } else {
        const auto it = m_LUTCache.find(chosen);
        if (it == m_LUTCache.end())
            WriteErrorMessage(wxString::Format("%s(%d): Internal error: LUT '%s' not found in cache.\n",
                                               "OnBtnSynchronize", __LINE__, chosen));
        else
            SynchronizeLUT(toDevice, it->first, it->second.data);
    }
    // The transfers moved the selector and may have changed the shown LUT, so both are set up
    // again.
    OnLUTSelectionChanged();
}

// Writes just the modified entries. Each successful write clears its flag; an entry whose write
// failed stays modified and can be applied again.
void WizardLUTControl::OnBtnApply(wxCommandEvent&)
{
    for (auto& entry : m_LUTCache)
        if (entry.second.boModified)
            WriteLUTToDevice(entry.first, entry.second.data);
    // The selector now stands on the last LUT written and has to return to the shown one.
    SetupLUTEnable();
}

// Hides the dialog without destroying it: cache, modified flags and working copy are still there
// when it is shown again.
void WizardLUTControl::OnBtnCancel(wxCommandEvent&)
{
    Show(false);
}

void WizardLUTControl::OnBtnOk(wxCommandEvent&)
{
    Show(false);
}

// Closing only hides the dialog, and the veto keeps the window alive. When a veto is not allowed,
// the event is passed on to the default handling.
void WizardLUTControl::OnClose(wxCloseEvent& event)
{
    Show(false);
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}

void WizardLUTControl::OnNBDisplayMethodPageChanged(wxBookCtrlEvent& event)
{
    // Stored even during construction, so that the first update already fills the right page.
    m_displayMethod = event.GetSelection();
    if (m_isBuilt)
        UpdateDisplay(true);
}

// clang-format off
wxBEGIN_EVENT_TABLE(WizardLUTControl, OkAndCancelDlg)
    EVT_CHECKBOX(WizardLUTControl::widCBEnable, WizardLUTControl::OnCBEnable)
    EVT_TEXT(WizardLUTControl::widCOMLUTSelection, WizardLUTControl::OnCBLUTSelectionChanged)
    EVT_BUTTON(WizardLUTControl::widBtnEnableAll, WizardLUTControl::OnBtnEnableAll)
    EVT_BUTTON(WizardLUTControl::widBtnDisableAll, WizardLUTControl::OnBtnDisableAll)
    EVT_BUTTON(WizardLUTControl::widBtnSynchronize, WizardLUTControl::OnBtnSynchronize)
    EVT_CLOSE(WizardLUTControl::OnClose)
    EVT_NOTEBOOK_PAGE_CHANGED(WizardLUTControl::widNBDisplayMethod, WizardLUTControl::OnNBDisplayMethodPageChanged)
wxEND_EVENT_TABLE()
    // clang-format on
