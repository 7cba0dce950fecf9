#pragma once

#include "OkAndCancelDlg.h"
#include "RecordingParameters.h"

#include <wx/textctrl.h>

class PropGridFrameBase;
class wxBoxSizer;
class wxCheckBox;
class wxCloseEvent;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// The modeless set-up of one image recording of the main frame: hard-disk recording or snapshot mode, as the
// record's recordMode says. The dialog edits the record in place: the directory as soon as it is chosen, the rest at
// Apply and OK; Cancel and the close box only hide it. GUI thread.
class SetupRecording : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = 100,
        widCBEnableRecording = 101,
        widCBEnableMetaData = 102,
        widLBOutputFileFormat = 103,
        widBtnDirPicker = 104
    };
    // The entries of the format list, in the order of the image file filters; the last one is raw.
    static constexpr int kRawFormatIndex = 4;

    // parameters must outlive the dialog.
    SetupRecording(PropGridFrameBase* pParent, const wxString& title, RecordingParameters& parameters);

    void OnBtnApply(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

private:
    void CreateGUI();
    void ReadOutputFileFormat();
    void ReadMetaDataSavingEnabled();
    void ReadRecordingStatusEnabled();
    void WriteRecordingStatusEnabled();
    void WriteMetaDataSavingEnabled();
    void WriteOutputFileFormat();
    void CheckRecordingDirNotEmpty();
    void ApplyRecordingSettings();
    void SelectOutputDirectory();
    void SwitchRecordingOff();
    void WriteSnapshotInfoMessage(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr attr);
    void WriteHardDiskInfoMessage(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr attr);
    void WriteEnabledState(bool isEnabled);
    void OnClose(wxCloseEvent& event);
    void OnBtnDirPicker(wxCommandEvent& event);

    PropGridFrameBase* m_pParent;
    RecordingParameters& m_parameters;
    // Owned by the window hierarchy.
    wxTextCtrl* m_pTCHints = nullptr;
    wxCheckBox* m_pCBEnableRecording = nullptr;
    wxCheckBox* m_pCBEnableMetaData = nullptr;
    wxListBox* m_pLBOutputFileFormat = nullptr;
    wxButton* m_pBtnDirPicker = nullptr;
    wxStaticText* m_pSTDirectory = nullptr;
    wxBoxSizer* m_pTopDownSizer = nullptr;
    wxTextAttr m_redBold;
    wxTextAttr m_greenBold;
    bool m_boGUICreated = false;
};
