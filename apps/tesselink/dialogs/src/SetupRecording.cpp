#include "SetupRecording.h"

#include "PropGridFrameBase.h"
#include "Seams.h"
#include "imageFileFormats.h"
#include "recordingSetup.h"
#include "setupHintText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kSetupRecordingGridGapPx = 20;
constexpr int kSetupRecordingSmallSpacerPx = 5;
constexpr int kSetupRecordingSpacerPx = 10;
constexpr int kSetupRecordingHintProportion = 3;
constexpr int kSetupRecordingBoxProportion = 8;
constexpr int kSetupRecordingPathLabelMinWidthPx = 200;
constexpr int kSetupRecordingListRowPaddingPx = 8;
const wxSize kHardDiskRecordingMinSize(650, 700);
const wxSize kSnapshotRecordingMinSize(600, 650);

wxTextAttr setupRecordingNormalText(const wxFont& font = wxNullFont)
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), wxNullColour, font);
}

} // namespace

SetupRecording::SetupRecording(PropGridFrameBase* pParent, const wxString& title, RecordingParameters& parameters)
    : OkAndCancelDlg(pParent, widDialog, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX, "OkAndCancelDlg"),
      m_pParent(pParent), m_parameters(parameters)
{
    CreateGUI();
    ReadOutputFileFormat();
    ReadMetaDataSavingEnabled();
    ReadRecordingStatusEnabled();
    Bind(wxEVT_CLOSE_WINDOW, &SetupRecording::OnClose, this);
    Bind(wxEVT_BUTTON, &SetupRecording::OnBtnDirPicker, this, widBtnDirPicker);
}

void SetupRecording::CreateGUI()
{
    auto* pPanel = new wxPanel(this, wxID_ANY);
    const wxFont headingFont = SetupHintHeadingFont();
    const wxTextAttr heading = TextAttrOfFont(headingFont);
    m_redBold.SetTextColour(*wxRED);
    m_redBold.SetFontWeight(wxFONTWEIGHT_BOLD);
    m_greenBold.SetTextColour(*wxGREEN);
    m_greenBold.SetFontWeight(wxFONTWEIGHT_BOLD);

    m_pTCHints = new wxTextCtrl(pPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_READONLY | wxTE_MULTILINE | wxTE_RICH | wxBORDER_NONE);
    const int mode = m_parameters.recordMode;
    if (mode == rmHardDisk) {
        WriteHardDiskInfoMessage(m_pTCHints, headingFont, heading);
    } else if (mode == rmSnapshot) {
        WriteSnapshotInfoMessage(m_pTCHints, headingFont, heading);
    } else {
        Seams::prompt().message(wxString::Format("INVALID/UNHANDLED record mode: %d", mode), "INTERNAL ERROR",
                                wxOK | wxCENTRE, nullptr);
        WriteSetupHints(m_pTCHints, headingFont, heading,
                        {"This dialog got some weird parameters for it's creation.\n Any changes would most likely end "
                         "up in an uncertain behavior.\n"});
    }
    m_pTCHints->ScrollLines(-65536);

    m_pBtnDirPicker = new wxButton(pPanel, widBtnDirPicker, "Select Directory");
    m_pSTDirectory = new wxStaticText(pPanel, wxID_ANY,
                                      m_parameters.recordingDir.empty() ? wxString("Directory not selected")
                                                                        : m_parameters.recordingDir,
                                      wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    // A long path is shortened in its middle instead of widening the dialog beyond the screen.
    m_pSTDirectory->SetMinSize(wxSize(kSetupRecordingPathLabelMinWidthPx, -1));
    const wxString formats[] = {"*.bmp", "*.tif", "*.png", "*.jpg(slowest)", "*.raw(fastest)"};
    m_pLBOutputFileFormat = new wxListBox(pPanel, widLBOutputFileFormat, wxDefaultPosition, wxDefaultSize,
                                          WXSIZEOF(formats), formats, wxLB_SINGLE);
    // GTK's rows are taller than the list's own estimate: every entry shows without scrolling.
    m_pLBOutputFileFormat->SetMinSize(
        wxSize(-1, static_cast<int>(WXSIZEOF(formats)) *
                       (m_pLBOutputFileFormat->GetCharHeight() + kSetupRecordingListRowPaddingPx)));
    m_pCBEnableMetaData = new wxCheckBox(pPanel, widCBEnableMetaData, "Enable saving of image meta data");
    m_pCBEnableRecording = new wxCheckBox(pPanel, widCBEnableRecording,
                                          mode == rmHardDisk ? "Enable hard disk recording" : "Enable snapshot mode");

    auto* pGrid = new wxFlexGridSizer(2, kSetupRecordingGridGapPx, kSetupRecordingGridGapPx);
    pGrid->AddGrowableCol(1);
    pGrid->Add(m_pBtnDirPicker);
    pGrid->Add(m_pSTDirectory, wxSizerFlags().CenterVertical());
    pGrid->Add(m_pLBOutputFileFormat);
    pGrid->Add(new wxStaticText(pPanel, wxID_ANY, "Please select the output \nfile format for the images"),
               wxSizerFlags().CenterVertical());

    auto* pBox = new wxStaticBoxSizer(
        wxVERTICAL, pPanel, mode == rmHardDisk ? "Hard Disk Recording Settings" : "Snapshot Recording Settings: ");
    pBox->AddSpacer(kSetupRecordingSmallSpacerPx);
    pBox->Add(m_pTCHints, wxSizerFlags(kSetupRecordingHintProportion).Expand());
    pBox->AddSpacer(kSetupRecordingSpacerPx);
    pBox->Add(m_pCBEnableRecording);
    pBox->AddSpacer(kSetupRecordingSpacerPx);
    pBox->Add(m_pCBEnableMetaData);
    pBox->AddSpacer(kSetupRecordingSpacerPx);
    pBox->Add(pGrid, wxSizerFlags().Expand());

    m_pTopDownSizer = new wxBoxSizer(wxVERTICAL);
    m_pTopDownSizer->AddSpacer(kSetupRecordingSpacerPx);
    m_pTopDownSizer->Add(pBox, wxSizerFlags(kSetupRecordingBoxProportion).Expand());
    m_pTopDownSizer->AddSpacer(kSetupRecordingSpacerPx);
    AddButtons(pPanel, m_pTopDownSizer, true);
    m_pTopDownSizer->SetMinSize(mode == rmSnapshot ? kSnapshotRecordingMinSize : kHardDiskRecordingMinSize);
    FinalizeDlgCreation(pPanel, m_pTopDownSizer);
    m_boGUICreated = true;
}

void SetupRecording::WriteSnapshotInfoMessage(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr attr)
{
    WriteSetupHints(pTextCtrl, font, attr,
                    {"Setup Hints:\n", "The 'Snapshot mode' will allow you to capture the current image\n",
                     "of the currently selected display window into a pre-selected folder\n",
                     "on the systems hard disk every time you hit the space bar.\n",
                     "When working with multiple display windows you can select the\n",
                     "display window you want to take snapshots from by simply\n",
                     "clicking on it. Images will be stored with the current frame\n",
                     "number in the file name, so each image can only be captured\n",
                     "once, but different images will NOT override each other!\n", "\n",
                     "In this setup dialog you should set a destination folder for\n",
                     "the images to get stored to. If you choose to save the image meta\n",
                     "data as well, these will be stored in a .xml file beside the images.\n",
                     "Make sure, the ChunkMode is active, to get all available data.\n", "\n",
                     "All changes will apply if you press the OK or the Apply button.\n",
                     "Cancel will end the dialog but wont change any settings.\n"});
}

void SetupRecording::WriteHardDiskInfoMessage(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr attr)
{
    WriteSetupHints(pTextCtrl, font, attr,
                    {"Setup Hints:\n", "The 'Hard Disk Recording' mode will allow you to capture all displayed\n",
                     "images into a pre-selected folder on the systems hard disk.\n\n",
                     "Note that this will most likely NOT store every image captured,\n",
                     "but every image that actually is sent to the display only. When a still\n",
                     "image is constantly redrawn ( e.g. because of paint events caused by\n",
                     "moving around an AOI ) this will also store the image to disk multiple \n",
                     "times, thus this option can NOT be used as a reliable \n",
                     "'capture data to disk' function but as a simple 'try to record\n",
                     "what I see as individual images' option only.\n\n",
                     "In this setup dialog you should set a destination folder for\n",
                     "the images to get stored to. If you choose to save the image meta\n",
                     "data as well, these will be stored in a .xml file beside the images.\n",
                     "Make sure, the ChunkMode is active, to get all available data.\n", "\n",
                     "All changes will apply if you press the OK or the Apply button.\n",
                     "Cancel will end the dialog but wont change any settings.\n"});
}

void SetupRecording::ReadOutputFileFormat()
{
    const int index = m_parameters.outputFileFormat == -1
                          ? kRawFormatIndex
                          : GetImageFileFormatIndexFromFileFormat(m_parameters.outputFileFormat);
    if (index >= 0)
        m_pLBOutputFileFormat->SetSelection(index);
}

void SetupRecording::ReadMetaDataSavingEnabled()
{
    m_pCBEnableMetaData->SetValue(m_parameters.metaDataSavingEnabled);
}

void SetupRecording::ReadRecordingStatusEnabled()
{
    m_pCBEnableRecording->SetValue(m_parameters.recordingStatusEnabled);
}

void SetupRecording::WriteRecordingStatusEnabled()
{
    m_parameters.recordingStatusEnabled = m_pCBEnableRecording->GetValue();
}

void SetupRecording::WriteMetaDataSavingEnabled()
{
    m_parameters.metaDataSavingEnabled = m_pCBEnableMetaData->GetValue();
}

void SetupRecording::SwitchRecordingOff()
{
    m_parameters.recordingStatusEnabled = false;
    m_pCBEnableRecording->SetValue(false);
}

void SetupRecording::WriteOutputFileFormat()
{
    const int selection = m_pLBOutputFileFormat->GetSelection();
    if (selection == wxNOT_FOUND) {
        m_pParent->WriteLogMessage("Output file format not selected, recording mode canceled.",
                                   setupRecordingNormalText());
        SwitchRecordingOff();
        return;
    }
    m_parameters.outputFileFormat = GetImageFileFormatFromFileFilterIndex(selection);
}

// Also refuses a directory that cannot take the images (gone since it was chosen, not a directory, not writable):
// the frame builds every image's path from it.
void SetupRecording::CheckRecordingDirNotEmpty()
{
    const wxString problem = recordingDirectoryProblem(m_parameters.recordingDir);
    if (problem.empty())
        return;
    m_pParent->WriteErrorMessage(problem);
    SwitchRecordingOff();
}

void SetupRecording::WriteEnabledState(bool isEnabled)
{
    if (isEnabled)
        m_pParent->WriteLogMessage("ENABLED", m_greenBold);
    else
        m_pParent->WriteLogMessage("DISABLED", m_redBold);
}

void SetupRecording::ApplyRecordingSettings()
{
    WriteRecordingStatusEnabled();
    WriteOutputFileFormat();
    WriteMetaDataSavingEnabled();
    CheckRecordingDirNotEmpty();
    m_pParent->WriteLogMessage(wxString::Format("Current recording settings: Mode: %s (",
                                                m_parameters.recordMode == rmHardDisk ? "Hard disk" : "Snapshot"),
                               setupRecordingNormalText());
    WriteEnabledState(m_parameters.recordingStatusEnabled);
    m_pParent->WriteLogMessage(
        wxString::Format("), Format: %s, Directory : %s, metadata : ",
                         GetStringRepresentationFromImageFileFormat(m_parameters.outputFileFormat),
                         m_parameters.recordingDir),
        setupRecordingNormalText(*wxNORMAL_FONT));
    WriteEnabledState(m_parameters.metaDataSavingEnabled);
    m_pParent->WriteLogMessage("\n", setupRecordingNormalText(*wxNORMAL_FONT));
}

void SetupRecording::SelectOutputDirectory()
{
    m_parameters.recordingDir = Seams::prompt().directory("Choose a target directory for the images", wxEmptyString,
                                                          wxDD_DEFAULT_STYLE, nullptr);
    m_pSTDirectory->SetLabel(wxString::Format("%s", m_parameters.recordingDir));
    m_pSTDirectory->GetParent()->Layout();
}

void SetupRecording::OnBtnApply(wxCommandEvent&)
{
    ApplyRecordingSettings();
}

void SetupRecording::OnBtnCancel(wxCommandEvent&)
{
    Show(false);
}

void SetupRecording::OnBtnOk(wxCommandEvent&)
{
    ApplyRecordingSettings();
    Show(false);
}

void SetupRecording::OnClose(wxCloseEvent& event)
{
    Show(false);
    if (event.CanVeto())
        event.Veto();
}

void SetupRecording::OnBtnDirPicker(wxCommandEvent&)
{
    SelectOutputDirectory();
}
