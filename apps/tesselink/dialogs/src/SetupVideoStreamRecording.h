#pragma once

#include "OkAndCancelDlg.h"
#include "VideoStreamRecordingParameters.h"

#include <wx/textctrl.h>

class PropGridFrameBase;
class wxBoxSizer;
class wxCheckBox;
class wxCloseEvent;
class wxListBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// The modeless set-up of the main frame's video stream recording: the mode, the output file, the pixel format the
// driver delivers, the codec with its quality or bit rate, and two options. The record takes the controls at Apply
// and OK (the chosen file at once, as the selected file); Cancel puts the applied state back. While the frame records,
// it locks the dialog (EnableSetupDialog). GUI thread.
class SetupVideoStreamRecording : public OkAndCancelDlg
{
public:
    enum TWindowId
    {
        widDialog = 100,
        widCBEnableRecording = 101,
        widBtnFilePicker = 102,
        widLBPixelFormat = 103,
        widLBCodec = 104,
        widSCCompression = 105,
        widSCBitrate = 106,
        widCBStopAcquisition = 107,
        widCBDoNotOverwrite = 108
    };
    static constexpr int kCompressionMin = 0;
    static constexpr int kCompressionMax = 100;
    static constexpr int kCompressionInitial = 60;
    static constexpr int kBitrateMin_kbps = 500;
    static constexpr int kBitrateMax_kbps = 50000;
    static constexpr int kBitrateInitial_kbps = 6000;

    // parameters must outlive the dialog.
    SetupVideoStreamRecording(PropGridFrameBase* pParent, const wxString& title,
                              VideoStreamRecordingParameters& parameters);

    // false while the frame records: every control and the buttons disabled, the applied state shown; true after the
    // recording: the controls enabled as they were at the last apply.
    void EnableSetupDialog(bool enable);

    void OnBtnApply(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;
    void OnBtnOk(wxCommandEvent& event) override;

private:
    void CreateGUI();
    void WriteInfoMessage(wxTextCtrl* pTextCtrl, wxFont font, wxTextAttr attr);
    void ChangeRecordingMode();
    void DeactivateVideoStreamRecording();
    void SelectOutputFile();
    void ActivateVideoStreamRecording();
    void ApplyRecordingSettings();
    void WriteTargetFile();
    void WritePixelFormat();
    void WriteCodec();
    void WriteCompression();
    void WriteBitrate();
    void CheckStopRiruvur();
    void CheckOverwriteFile();
    void DiscardSettings();
    // Gives each control that was enabled at the last apply its applied value, enabled as isEnabled says.
    void ShowAppliedValues(bool isEnabled);
    void ResetControls();
    void SetFileLabel(const wxString& text);
    void WriteLog(const wxString& text);
    void OnClose(wxCloseEvent& event);
    void OnCBEnableRecording(wxCommandEvent& event);
    void OnBtnFilePicker(wxCommandEvent& event);

    PropGridFrameBase* m_pParent;
    VideoStreamRecordingParameters& m_parameters;
    // Owned by the window hierarchy.
    wxTextCtrl* m_pTCHints = nullptr;
    wxCheckBox* m_pCBEnableRecording = nullptr;
    wxButton* m_pBtnFilePicker = nullptr;
    wxStaticText* m_pSTFile = nullptr;
    wxListBox* m_pLBPixelFormat = nullptr;
    wxListBox* m_pLBCodec = nullptr;
    wxSpinCtrl* m_pSCCompression = nullptr;
    wxSpinCtrl* m_pSCBitrate = nullptr;
    wxCheckBox* m_pCBStopAcquisition = nullptr;
    wxCheckBox* m_pCBDoNotOverwrite = nullptr;
    wxBoxSizer* m_pTopDownSizer = nullptr;
    // The list selections at the last apply.
    int m_appliedPixelFormatSelection = wxNOT_FOUND;
    int m_appliedCodecSelection = wxNOT_FOUND;
    // Which controls were enabled at the last apply.
    bool m_wasPixelFormatEnabled = false;
    bool m_wasCodecEnabled = false;
    bool m_wasCompressionEnabled = false;
    bool m_wasBitrateEnabled = false;
    bool m_wasStopAcquisitionEnabled = false;
    bool m_wasDoNotOverwriteEnabled = false;
    bool m_boGUICreated = false;
};
