// Recording to RAM, to hard disk, snapshots and video streams.
#include "TesselinkFrame.h"

#include "Seams.h"
#include "SetupRecording.h"
#include "SetupVideoStreamRecording.h"

#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace {

wxString videoStreamLibrariesMissingText()
{
    return wxString("Video recording is not available. This functionality requires libraries from the FFmpeg project, "
                    "coming with various licenses. These must be installed separately.\n\n") +
           "On Windows, the FFmpeg-share package matching the platform the application shall run with (32- or "
           "64-bit) is needed. " +
           wxString::Format("This can either be extracted into the installation folder of %s e.g. into "
                            "Toolkits/ffmpeg-4.2.2-win64-shared or ",
                            "Vexlor Diridor") +
           "Toolkits/ffmpeg-4.2.2-win32-shared (Works only for this versions) OR at the location pointed to by "
           "VEXLOR_RIRUVUR_FFMPEG_DIR " +
           "OR anywhere into the systems search path.\n\n" +
           "On Linux the package ffmpeg must be installed and if e.g. H.264 support is needed the libavcodec-extra "
           "package as well.\n\n" +
           wxString::Format("%s is capable of communicating with FFmpeg 4.x right now. In order to load the FFmpeg "
                            "libraries ",
                            "Vexlor Diridor") +
           wxString::Format("from a custom location the environment variable VEXLOR_RIRUVUR_FFMPEG_DIR can be defined "
                            "before opening %s. ",
                            TesselinkFrame::s_appName) +
           "Without this environment variable only the systems default search path will be used to locate it and "
           "\n(Windows only) the Toolkits " +
           wxString::Format("folder of the %s installation directory.\n\n", "Vexlor Diridor") +
           "For this implementation the FFmpeg Dev-builds from version 4.2.2 (licensed under LGPLv2.1) were used.\n" +
           "Please obtain a copy of the FFmpeg libraries matching your requirements from any official FFmpeg "
           "download website.";
}

} // namespace

void TesselinkFrame::OnSaveImageSequenceToFiles(wxCommandEvent&) {}

void TesselinkFrame::OnSaveImageSequenceToStream(wxCommandEvent&) {}

void TesselinkFrame::OnBtnRecord(wxCommandEvent&) {}

void TesselinkFrame::OnIncDecRecordDisplay(wxCommandEvent&) {}

void TesselinkFrame::OnContinuousRecording(wxCommandEvent&) {}

void TesselinkFrame::OnSetupRecordSequenceSize(wxCommandEvent&) {}

void TesselinkFrame::OnSLRecordDisplay(wxScrollEvent&) {}

void TesselinkFrame::OnSetupHardDiskRecording(wxCommandEvent&)
{
    SettingsSetupRecording(rmHardDisk);
}

void TesselinkFrame::OnSetupSnapshotRecording(wxCommandEvent&)
{
    SettingsSetupRecording(rmSnapshot);
}

void TesselinkFrame::SettingsSetupRecording(TRecordMode mode)
{
    try {
        SetupRecording** ppDialog = nullptr;
        if (mode == rmSnapshot) {
            m_snapshotRecordingParameters.recordMode = rmSnapshot;
            if (m_pSetupSnapshotRecording == nullptr)
                m_pSetupSnapshotRecording =
                    new SetupRecording(this, "Snapshot Recording", m_snapshotRecordingParameters);
            ppDialog = &m_pSetupSnapshotRecording;
        } else if (mode == rmHardDisk) {
            if (m_pSetupHardDiskRecording == nullptr)
                m_pSetupHardDiskRecording =
                    new SetupRecording(this, "Hard Disk Recording", m_hardDiskRecordingParameters);
            ppDialog = &m_pSetupHardDiskRecording;
        } else {
            return;
        }
        (*ppDialog)->Show(true);
    } catch (const Vexlor::acquire::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format(
            "%s(%d): Internal error: %s(%s) while trying to open recording setup window.\n", "SettingsSetupRecording",
            __LINE__, wxString::FromUTF8(e.getErrorString()), wxString::FromUTF8(e.getErrorCodeAsString())));
    }
}

void TesselinkFrame::DestroyAdditionalDialogs()
{
    for (SetupRecording** ppDialog : {&m_pSetupSnapshotRecording, &m_pSetupHardDiskRecording}) {
        if (*ppDialog != nullptr)
            (*ppDialog)->Destroy();
        *ppDialog = nullptr;
    }
    if (m_pSetupVideoStreamRecording != nullptr)
        m_pSetupVideoStreamRecording->Destroy();
    m_pSetupVideoStreamRecording = nullptr;
}

void TesselinkFrame::OnSaveSnapshot(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Setup(wxCommandEvent&)
{
    try {
        if (DMR_InitVideoStreamAPI(nullptr, 0) != DMR_NO_ERROR) {
            Seams::prompt().message(videoStreamLibrariesMissingText(), "FFmpeg not found", wxOK | wxCENTRE, nullptr);
            return;
        }
        if (m_pSetupVideoStreamRecording == nullptr) {
            m_videoStreamRecordingParameters.targetFile.clear();
            m_pSetupVideoStreamRecording =
                new SetupVideoStreamRecording(this, "Video Stream Recording Setup", m_videoStreamRecordingParameters);
        }
        m_pSetupVideoStreamRecording->Show(true);
    } catch (const Vexlor::acquire::VexlorRiruvurException& e) {
        WriteErrorMessage(wxString::Format(
            "%s(%d): Internal error: %s(%s) while trying to open video stream recording setup window.\n",
            "OnCapture_VideoStreamRecording_Setup", __LINE__, wxString::FromUTF8(e.getErrorString()),
            wxString::FromUTF8(e.getErrorCodeAsString())));
    }
}

void TesselinkFrame::OnCapture_VideoStreamRecording_Start(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Pause(wxCommandEvent&) {}

void TesselinkFrame::OnCapture_VideoStreamRecording_Stop(wxCommandEvent&) {}
