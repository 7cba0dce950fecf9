// The LUT wizard's editing buttons: gamma, invert, copy, export and import. They change the working copy and the
// cache only.
#include "WizardLUTControl.h"

#include "Seams.h"
#include "WizardLUTGammaDlg.h"
#include "dialogHelpers.h"
#include "wizardLUTData.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>

namespace va = Vexlor::acquire;

// Replaces data by the gamma curve for the selected LUT's size and limits. The three limits are
// read before data is touched, so a failing access is logged and leaves the values as they were.
// The same holds for a refused element count.
void WizardLUTControl::CalculateGammaLUT(std::vector<int>& data, const GammaData& gammaData)
{
    long long inMax = 0;
    long long outMax = 0;
    long long lastIndex = 0;
    try {
        inMax = m_LUTControl.lutIndex.getMaxValue();
        outMax = m_LUTControl.lutValue.getMaxValue();
        lastIndex = m_LUTControl.lutIndex.getMaxValue();
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("CalculateGammaLUT", __LINE__, e, "calculate gamma LUT");
        return;
    }
    // The largest index is one less than the element count: 4095 stands for 4096 elements. The
    // sign is tested before the cast to size_t further down, where a negative number would turn
    // into a huge count.
    if (lastIndex < 0 || !isValidLUTElementCount(lastIndex + 1)) {
        WriteErrorMessage(wxString::Format("CalculateGammaLUT: the LUT reports %lld as its largest index, which is "
                                           "not within 0 to %lld. Nothing calculated.\n",
                                           lastIndex, kMaxLUTElementCount - 1));
        return;
    }
    calculateGammaLUT(data, gammaData, inMax, outMax, static_cast<size_t>(lastIndex + 1));
}

// While ShowModal runs its event loop, the dialog writes into m_gammaData through a reference and
// its queued events reach OnGammaParameterChanged, which overwrites m_currentLUTData as a preview.
void WizardLUTControl::OnBtnGamma(wxCommandEvent&)
{
    // The preview changes both members while the dialog is open, so Cancel can only be honoured
    // from copies taken before it.
    const std::vector<int> dataBefore = m_currentLUTData;
    const GammaData gammaBefore = m_gammaData;
    int result = wxID_CANCEL;
    {
        WizardLUTGammaDlg dialog(this, "LUT Control: Gamma Parameter Setup",
                                 gammaStartThresholdMax(m_currentLUTData.size()), m_gammaData);
        // The flag is true just for the modal loop; OnGammaParameterChanged ignores events that
        // are delivered outside it.
        m_isGammaDialogShown = true;
        result = dialog.ShowModal();
        m_isGammaDialogShown = false;
    }
    if (result == wxID_OK) {
        // Calculated again on OK because the last change may still be queued, and because no
        // preview has run at all if the user accepted the parameters unchanged.
        CalculateGammaLUT(m_currentLUTData, m_gammaData);
    } else {
        WriteInfoMessage("LUT gamma operation canceled by user.\n");
        m_gammaData = gammaBefore;
        m_currentLUTData = dataBefore;
    }
    try {
        AddLUTToCache(m_pLUTSelectionCombo->GetValue(), m_currentLUTData, true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("OnBtnGamma", __LINE__, e, "calculate gamma LUT");
    }
    UpdateDisplay(true);
}

void WizardLUTControl::OnGammaParameterChanged(wxCommandEvent&)
{
    // A change still queued when the dialog ended must not recompute what Cancel restored.
    if (!m_isGammaDialogShown)
        return;
    // A preview touches the working copy alone; the cache entry is stored by OnBtnGamma once the
    // dialog has ended.
    CalculateGammaLUT(m_currentLUTData, m_gammaData);
    UpdateDisplay(true);
}

void WizardLUTControl::OnBtnInvert(wxCommandEvent&)
{
    try {
        // Read before the values change, so a failed access leaves the working copy as it was.
        const long long outMax = m_LUTControl.lutValue.getMaxValue();
        invertLUT(m_currentLUTData, outMax);
        AddLUTToCache(m_pLUTSelectionCombo->GetValue(), m_currentLUTData, true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("OnBtnInvert", __LINE__, e, "invert LUT");
    }
    UpdateDisplay(true);
}

void WizardLUTControl::OnBtnCopyTo(wxCommandEvent&)
{
    const wxString selected = m_pLUTSelectionCombo->GetValue();
    const wxArrayString choices = lutCopyChoices(m_LUTNames, selected);
    if (choices.empty())
        return;
    const int answer = Seams::prompt().choice("Please select to which LUT(s) you want to copy the current one to",
                                              "LUT Control: Copy", choices, 0, this);
    // A negative answer selects nothing. It is tested before the cast, which would otherwise turn
    // it into a large index.
    if (answer < 0 || static_cast<size_t>(answer) >= choices.size())
        return;
    try {
        // Each target's cache entry is marked as modified, so the device has not received the copy
        // yet. An exception ends the loop, and targets handled before it keep their new values.
        for (const wxString& target : lutCopyTargets(m_LUTNames, selected, choices[static_cast<size_t>(answer)]))
            AddLUTToCache(target, m_currentLUTData, true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("OnBtnCopyTo", __LINE__, e, "copy LUT data");
    }
}

// Exports the working copy, so edits that were not applied to the device are part of the file.
void WizardLUTControl::OnBtnExport(wxCommandEvent&)
{
    const wxString path =
        Seams::prompt().file("Select a filename to store the current LUT to", wxEmptyString, wxEmptyString,
                             "CSV Files (*.csv)|*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (path.empty()) {
        WriteInfoMessage("LUT Export operation canceled by user.\n");
        return;
    }
    const std::string text = lutExportText(m_currentLUTData);
    WriteFile(text.data(), text.size(), path, m_pLogWindow);
}

void WizardLUTControl::OnBtnImport(wxCommandEvent&)
{
    const wxString path =
        Seams::prompt().file("Select a file to load the current LUT from", wxEmptyString, wxEmptyString,
                             "CSV Files (*.csv)|*.csv", wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    if (path.empty()) {
        WriteInfoMessage("LUT Import operation canceled by user.\n");
        return;
    }
    // The current length is the number of values the file has to supply. The result goes into a
    // separate object, so a refused file leaves the working copy alone.
    const LUTImport import = lutImportFromFile(path, m_currentLUTData.size());
    // The meaning of count depends on the result: bytes for TooLarge, lines read for TooFewLines.
    switch (import.result) {
    case LUTImport::NotOpened:
        WriteErrorMessage(wxString::Format("Failed to open file %s.\n", path));
        return;
    case LUTImport::TooLarge:
        WriteErrorMessage(wxString::Format("Error detected during LUT import: file too large(%llu bytes).\n",
                                           static_cast<unsigned long long>(import.count)));
        return;
    case LUTImport::TooFewLines:
        WriteErrorMessage(wxString::Format("Error detected during LUT import: lines read: %llu, expected at least: "
                                           "%llu.\n",
                                           static_cast<unsigned long long>(import.count),
                                           static_cast<unsigned long long>(m_currentLUTData.size())));
        return;
    case LUTImport::Imported:
        break;
    }
    m_currentLUTData = import.values;
    try {
        AddLUTToCache(m_pLUTSelectionCombo->GetValue(), m_currentLUTData, true);
    } catch (const va::VexlorRiruvurException& e) {
        WriteInternalError("OnBtnImport", __LINE__, e, "import LUT data");
    }
    UpdateDisplay(true);
}
