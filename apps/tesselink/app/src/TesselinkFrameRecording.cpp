// Recording to RAM, to hard disk, snapshots and video streams.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "MonitorDisplay.h"
#include "Seams.h"
#include "SetupRecording.h"
#include "SetupVideoStreamRecording.h"
#include "WizardLensControl.h"
#include "WizardMultiCoreAcquisition.h"
#include "displayUpdate.h"
#include "imageFileFormats.h"
#include "recordingFiles.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menuitem.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <memory>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace va = Vexlor::acquire;

namespace {

// The stream handler replaces whatever extension the user typed with rawstream, so this single
// pattern matches the names it produces.
constexpr const char* kRawStreamFileFilter = "RAW Stream (*.rawstream)|*.rawstream";

// The colour is read from the system settings on each call instead of being kept in a constant, so
// log text written after a change of desktop theme picks up the new button text colour.
wxTextAttr recordingNormalStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

wxTextAttr recordingColouredStyle(const wxColour& colour)
{
    return wxTextAttr(colour);
}

// Keeps the text colour of recordingNormalStyle and changes only the font. The stream start
// handler prints the target path in italics with it and then writes the line break in the normal
// font, so the italics end with the path.
wxTextAttr recordingFontStyle(const wxFont& font)
{
    wxTextAttr style(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    style.SetFont(font);
    return style;
}

// "<error text>(<code name>(<code>))" of the object API's exception.
wxString videoStreamErrorOf(const va::VexlorRiruvurException& e)
{
    return wxString::Format("%s(%s(%d))", wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())), e.getErrorCode());
}

// The same for a device manager result and its last error text.
wxString videoStreamErrorOf(int result)
{
    // The text is the device manager's last error and does not depend on result, so this has to be
    // called directly after the failing call. Another failure in between could replace the text
    // while the code name and number still describe result.
    return wxString::Format("%s(%s(%d))", wxString(ConvertedString(va::ExceptionFactory::getLastErrorString())),
                            wxString(ConvertedString(va::VexlorRiruvurException::getErrorCodeAsString(result))),
                            result);
}

// Shown when DMR_InitVideoStreamAPI reports an error. The text is joined from plain literals and
// separately formatted parts: a percent sign added to a part that goes through wxString::Format
// has to be doubled, while one in a plain literal must not be.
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

// Gives null both without a property handler and when the handler yields no capture thread,
// because the pointer starts as null. Callers therefore need just one check before they use the
// result.
CaptureThread* TesselinkFrame::GetActiveCaptureThread() const
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler != nullptr)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    return pCaptureThread;
}

// Makes recorded frame index the current display data. Both sequence save loops depend on this:
// they call it first and then save whatever the frame currently shows, so the request and the data
// update have to be finished before the file is written.
void TesselinkFrame::ShowRecordedImageForSaving(CaptureThread* pCaptureThread, size_t index)
{
    // The in-progress flags are cleared before the new image is requested, because the save loops
    // ask for one frame after another from inside a single event handler.
    for (ImageCanvas* pCanvas : m_displays)
        pCanvas->ResetRequestInProgressFlag();
    ImageCanvas* const pMonitor = m_pMonitorDisplay != nullptr ? m_pMonitorDisplay->GetDisplayCanvas() : nullptr;
    // The monitor canvas is not taken from m_displays, so it is handled separately, and only if
    // the selected display is currently linked to it.
    if (pMonitor != nullptr && m_pSelectedDisplay != nullptr && m_pSelectedDisplay->GetMonitorDisplay() == pMonitor)
        pMonitor->ResetRequestInProgressFlag();
    // The request selects the frame in the capture thread and UpdateData then takes it over into
    // the display data. In the reverse order the frame shown before would be saved under the new
    // index.
    pCaptureThread->DisplaySequenceRequest(index);
    UpdateData(idrmRecordedSequence, false, true, false);
}

// Writes the recorded sequence as one image file per frame by showing each frame in turn and
// saving the displayed image. An empty sequence passes through the loop without writing a file.
void TesselinkFrame::OnSaveImageSequenceToFiles(wxCommandEvent&)
{
    CaptureThread* const pCaptureThread = GetActiveCaptureThread();
    if (pCaptureThread == nullptr)
        return;
    // The prompt works on a local copy. The member is updated after a path has been chosen, so
    // cancelling the dialog leaves the stored preference as it was.
    bool isMetaDataWanted = m_isMetaDataSavingWanted;
    int filterIndex = 0;
    const wxString path = Seams::prompt().imageFile("Select a filename", kImageFileFilter, wxFD_SAVE, isMetaDataWanted,
                                                    filterIndex, this);
    if (path.empty())
        return;
    wxFileName file = sequenceBaseFile(path);
    // The plain name is kept apart from the wxFileName because the loop changes that object on
    // each pass. Building from the original name keeps the suffixes of earlier frames from piling
    // up.
    const wxString baseName = file.GetName();
    const size_t count = pCaptureThread->GetSequenceState().size;
    // The digit count is derived once from the sequence length and not from the running index, so
    // each frame is named with the same width setting.
    const size_t digits = decimalDigitCount(count);
    m_isMetaDataSavingWanted = isMetaDataWanted;
    m_isImageFromFile = false;
    const TImageFileFormat format = GetImageFileFormatFromFileFilterIndex(filterIndex);
    for (size_t i = 0; i < count; ++i) {
        ShowRecordedImageForSaving(pCaptureThread, i);
        GenerateSequenceFileNameSuffix(file, baseName, digits, i);
        SaveImage(file.GetFullPath(), format, isMetaDataWanted);
    }
}

// Appends the raw pixel buffers of the recorded frames back to back to one file. No header or
// separator is written between frames, so a reader has to know the frame size and format from
// elsewhere, for example from the optional meta data files.
void TesselinkFrame::OnSaveImageSequenceToStream(wxCommandEvent&)
{
    CaptureThread* const pCaptureThread = GetActiveCaptureThread();
    if (pCaptureThread == nullptr)
        return;
    bool isMetaDataWanted = m_isMetaDataSavingWanted;
    int filterIndex = 0;
    const wxString path = Seams::prompt().imageFile("Select a filename", kRawStreamFileFilter, wxFD_SAVE,
                                                    isMetaDataWanted, filterIndex, this);
    if (path.empty())
        return;
    m_isMetaDataSavingWanted = isMetaDataWanted;
    const size_t count = pCaptureThread->GetSequenceState().size;
    m_isImageFromFile = false;
    wxFileName streamFile(path);
    // SetExt replaces an existing extension and does not append to it: a chosen name of run.bin
    // becomes run.rawstream. The meta data names further down are still derived from the path as
    // the user chose it.
    streamFile.SetExt("rawstream");
    const wxString streamPath = streamFile.GetFullPath();
    RawStreamFile out;
    if (!out.open(streamPath)) {
        WriteErrorMessage(wxString::Format("Storing of %s failed. Could not open file.\n", streamPath));
        return;
    }
    const size_t digits = decimalDigitCount(count);
    for (size_t i = 0; i < count; ++i) {
        ShowRecordedImageForSaving(pCaptureThread, i);
        const RequestData* const pData = GetCurrentDisplayData();
        const ImageBuffer* const pBuffer = pData != nullptr ? pData->image.getBuffer() : nullptr;
        // A missing buffer, a null data pointer or a negative size all give a frame size of 0.
        // Such a frame writes nothing, and since 0 < 0 is false it does not count as a write error
        // either, so the loop goes on. Clamping before the cast matters, because a negative int
        // would turn into a huge size_t.
        const size_t frameSize =
            pBuffer != nullptr && pBuffer->vpData != nullptr ? static_cast<size_t>(std::max(pBuffer->iSize, 0)) : 0;
        const size_t written = frameSize > 0 ? out.write(pBuffer->vpData, frameSize) : 0;
        // A short write ends the whole export, since later frames would no longer start at a
        // multiple of the frame size. The file is closed first, and the handler does not remove
        // what was written up to then.
        if (written < frameSize) {
            out.close();
            WriteErrorMessage(wxString::Format("Storing of frame %zu into %s failed. Could not write all data(bytes "
                                               "written: %zu, frame size: %zu).\n",
                                               i, streamPath, written, frameSize));
            return;
        }
        if (isMetaDataWanted) {
            // The name is rebuilt from the chosen path on each pass, so the suffix is added to the
            // plain base name and not to the name of the previous frame.
            wxFileName metaDataFile = sequenceBaseFile(path);
            GenerateSequenceFileNameSuffix(metaDataFile, metaDataFile.GetName(), digits, i);
            SaveImageMetaData(metaDataFile);
        }
    }
    out.close();
    WriteLogMessage(wxString::Format("Successfully wrote %zu frames into %s.\n", count, streamPath),
                    recordingNormalStyle());
}

// The command can reach this handler from the menu or the toolbar, so the state is copied to both.
// Check and ToggleTool send no command event of their own in wxWidgets, so this does not call the
// handler again.
void TesselinkFrame::OnBtnRecord(wxCommandEvent& event)
{
    CaptureThread* const pCaptureThread = GetActiveCaptureThread();
    if (pCaptureThread != nullptr) {
        const bool isOn = event.IsChecked();
        pCaptureThread->SetRecordMode(isOn);
        if (m_pMICaptureRecord != nullptr)
            m_pMICaptureRecord->Check(isOn);
        if (m_pUpperToolBar != nullptr)
            m_pUpperToolBar->ToggleTool(miRecordToRAM, isOn);
        SetupUpdateFrequencies(true);
    }
    // Runs without a capture thread as well, so that the controls are refreshed even when the
    // click had no effect on recording.
    SetupDlgControls();
}

// Steps one image forward or back in the recorded sequence. From position 5 the forward command
// asks for 6 and any other command id asks for 4.
void TesselinkFrame::OnIncDecRecordDisplay(wxCommandEvent& event)
{
    CaptureThread* const pCaptureThread = GetActiveCaptureThread();
    if (pCaptureThread != nullptr) {
        SetupUpdateFrequencies(false);
        const size_t position = pCaptureThread->GetSequenceState().position;
        // Going back from position 0 stays at 0. The check is needed because size_t is unsigned
        // and 0 - 1 would wrap to the largest value. There is no upper limit here, so a forward
        // step may ask for an index past the end.
        const size_t wanted =
            event.GetId() == miRecordForward ? position + 1 : (position > 0 ? position - 1 : size_t{0});
        // The capture thread returns the index it really selected, which may differ from the
        // wanted one. The log line and the slider use the returned index so that they agree with
        // the image shown.
        const size_t selected = pCaptureThread->DisplaySequenceRequest(wanted);
        WriteLogMessage(wxString::Format("Recorded image %lu: ", static_cast<unsigned long>(selected)),
                        recordingNormalStyle());
        if (m_pSLRecordDisplay != nullptr)
            m_pSLRecordDisplay->SetValue(static_cast<int>(selected));
        m_isImageFromFile = false;
        UpdateData(idrmRecordedSequence, true, true, false);
    }
    SetupDlgControls();
}

void TesselinkFrame::OnContinuousRecording(wxCommandEvent& event)
{
    CaptureThread* const pCaptureThread = GetActiveCaptureThread();
    if (pCaptureThread != nullptr)
        pCaptureThread->SetContinuousRecording(event.IsChecked());
}

// Asks for the record length of the active device. The prompt allows 0, which its own text
// describes as a return to the default behaviour, so 0 is passed on like other values and just a
// negative answer counts as cancelled.
void TesselinkFrame::OnSetupRecordSequenceSize(wxCommandEvent&)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctionInterface = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDevice =
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, &pCaptureThread);
    if (pDevice == nullptr || pFunctionInterface == nullptr || pCaptureThread == nullptr)
        return;
    const wxString message = wxString::Format(
        "Enter the new record sequence length for device %s.\n\nNOTE:\nIf this value is larger than the number of "
        "request buffers currently allocated\n(see 'SystemSettings/RequestCount' in the device property tree) each "
        "buffer will\nbe stored by the application. This might result in reduced overall system performance.\nHowever "
        "some hardware drivers due to internal limitations might not allow to create a\nbig number of requests so "
        "here a copy of each buffer might be acceptable.\n\nNOTE:\nWhen recording into RAM on a 32-bit platform up "
        "to %d MB of data can be recorded,\non 64-bit platforms recording will stop when there is less than 1 GB of "
        "free RAM.\nIn continuous recording mode the oldest image will be freed automatically\nwhen these limits "
        "apply.\n\n'0' will restore the internal default behaviour.",
        wxString(ConvertedString(pDevice->serial.read())), 768);
    // The prompt's entry holds an int: a larger bound would leave no positive length to enter.
    const long current =
        static_cast<long>(std::min<size_t>(pCaptureThread->GetRecordSequenceSize(), kRecordSequenceSizeMaximum));
    const long answer = Seams::prompt().number(message, "New record sequence length", "Setup Record Sequence Length",
                                               current, 0, kRecordSequenceSizeMaximum, this);
    if (answer < 0) {
        WriteLogMessage("Operation canceled by the user.\n", recordingNormalStyle());
        return;
    }
    pCaptureThread->SetRecordSequenceSize(static_cast<size_t>(answer));
}

void TesselinkFrame::OnSLRecordDisplay(wxScrollEvent& event)
{
    // The position is a signed int, so it is raised to at least 0 before the cast. Without that a
    // value of -1 would become a huge unsigned index.
    UpdateRecordedImage(static_cast<unsigned long>(std::max(event.GetPosition(), 0)));
}

void TesselinkFrame::OnSetupHardDiskRecording(wxCommandEvent&)
{
    SettingsSetupRecording(rmHardDisk);
}

void TesselinkFrame::OnSetupSnapshotRecording(wxCommandEvent&)
{
    SettingsSetupRecording(rmSnapshot);
}

// Creates the dialog for the given mode at first use and shows the same window again later, so its
// state survives between calls. Both dialogs have the frame as parent and are given up in
// DestroyAdditionalDialogs. Modes other than snapshot and hard disk are ignored.
void TesselinkFrame::SettingsSetupRecording(TRecordMode mode)
{
    try {
        // Points at the member that holds the dialog, so both branches can share the one Show call
        // at the end.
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

// Closes the helper windows for good. wxWidgets top-level windows are ended with Destroy and not
// with delete, because events for them may still be pending. Each pointer is reset afterwards, so
// a second call does nothing and the set-up commands create new dialogs when they are used again.
void TesselinkFrame::DestroyAdditionalDialogs()
{
    // The loop runs over the addresses of the members and not over their values, because it also
    // has to set the members to null.
    for (SetupRecording** ppDialog : {&m_pSetupSnapshotRecording, &m_pSetupHardDiskRecording}) {
        if (*ppDialog != nullptr)
            (*ppDialog)->Destroy();
        *ppDialog = nullptr;
    }
    if (m_pSetupVideoStreamRecording != nullptr)
        m_pSetupVideoStreamRecording->Destroy();
    m_pSetupVideoStreamRecording = nullptr;
    if (m_pWizardLensControl != nullptr)
        m_pWizardLensControl->Destroy();
    m_pWizardLensControl = nullptr;
    if (m_pWizardMultiCoreAcquisition != nullptr)
        m_pWizardMultiCoreAcquisition->Destroy();
    m_pWizardMultiCoreAcquisition = nullptr;
}

void TesselinkFrame::OnSaveSnapshot(wxCommandEvent&)
{
    // Leaves silently unless snapshots are enabled and a directory is set, so the command can be
    // triggered at any time without raising a message.
    if (!m_snapshotRecordingParameters.recordingStatusEnabled || m_snapshotRecordingParameters.recordingDir.empty())
        return;
    const RequestData* const pData = GetCurrentDisplayData();
    if (pData == nullptr)
        return;
    // The file name is built from the directory and the frame number of the request, so the same
    // displayed frame saved twice is given the same path.
    SaveImage(recordingImagePath(m_snapshotRecordingParameters.recordingDir, pData->requestInfo.frameNr),
              m_snapshotRecordingParameters.outputFileFormat, m_snapshotRecordingParameters.metaDataSavingEnabled);
}

void TesselinkFrame::OnCapture_VideoStreamRecording_Setup(wxCommandEvent&)
{
    try {
        // The video library is initialised on each call and not just when the dialog is created,
        // so a set-up that failed for want of FFmpeg can be tried again later.
        if (DMR_InitVideoStreamAPI(nullptr, 0) != DMR_NO_ERROR) {
            Seams::prompt().message(videoStreamLibrariesMissingText(), "FFmpeg not found", wxOK | wxCENTRE, nullptr);
            return;
        }
        if (m_pSetupVideoStreamRecording == nullptr) {
            // The target file is cleared only together with the creation of the dialog. Opening an
            // existing dialog again keeps the file chosen before.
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

// Starts a recording in a fixed order: set the pixel format, read the buffer layout, settle the
// target file, create the stream, hand it to the property handler, and then make sure that the
// acquisition runs. The early returns before the stream is created leave the start, pause and stop
// flags unchanged.
void TesselinkFrame::OnCapture_VideoStreamRecording_Start(wxCommandEvent&)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    va::FunctionInterface* pFunctionInterface = nullptr;
    CaptureThread* pCaptureThread = nullptr;
    va::Device* const pDevice =
        m_pDevicePropertyHandler->GetActiveDevice(&pFunctionInterface, nullptr, &pCaptureThread);
    // The set-up dialog is locked only once a stream exists: nothing else would unlock it.
    if (pDevice == nullptr || pFunctionInterface == nullptr || pCaptureThread == nullptr)
        return;
    VideoStreamRecordingParameters& record = m_videoStreamRecordingParameters;
    try {
        const va::ImageRequestControl requestControl(pDevice, "Base");
        const va::ImageDestination destination(pDevice, "Base");
        // Has to come before the layout query below, because the stream is created from that
        // layout and would otherwise be set up for the old pixel format. The property is written
        // only if the value differs.
        if (destination.pixelFormat.isValid() && destination.pixelFormat.read() != record.destinationPixelFormat)
            destination.pixelFormat.write(record.destinationPixelFormat);
        va::Request* pLayout = nullptr;
        pFunctionInterface->getCurrentCaptureBufferLayout(requestControl, &pLayout);
        if (pLayout == nullptr)
            return;
        // The check compares the target with the file of the last recording started here. It does
        // not look at the disk, so another file that already exists is not noticed at this point.
        if (record.doNotOverwrite && record.targetFile == record.previousTargetFile) {
            WriteLogMessage("\nThe same output file name as last time. Please create a new output file, so that the "
                            "previously recorded video stream will not be overwritten.\n",
                            recordingColouredStyle(*wxRED));
            // The extension of the previous target decides which file type is offered, so the
            // replacement file stays with the same kind of container.
            const bool isMP4 = record.targetFile.EndsWith(".mp4");
            record.selectedFile = Seams::prompt().file(
                "Please create a new file for recording the video stream", wxEmptyString, wxEmptyString,
                isMP4 ? "H.264 / H.265 files (*.mp4)|*.mp4" : "MPEG-2 Video files (*.m2v)|*.m2v", wxFD_SAVE, nullptr);
            if (record.selectedFile.empty()) {
                WriteLogMessage("No output file has been chosen. The recording will thus not start.\n",
                                recordingNormalStyle());
                return;
            }
            // Choosing the old name again counts as a refusal and not as permission to overwrite.
            // The target is replaced only after both checks, so giving up here keeps the earlier
            // settings.
            if (record.selectedFile == record.previousTargetFile) {
                WriteLogMessage("The same output file name as last time. The recording will thus not start.\n",
                                recordingNormalStyle());
                return;
            }
            record.targetFile = record.selectedFile;
            WriteLogMessage("A new file has been chosen. The settings defined for the previous recording will be "
                            "applied again. Recording will start soon...\n",
                            recordingNormalStyle());
            WriteLogMessage("To change the current settings, please click 'Stop' and then re-configure the parameters "
                            "in the 'Video Stream Recording Setup' dialog.\n",
                            recordingNormalStyle());
        }
        const wxScopedCharBuffer localPath = record.targetFile.mb_str(wxConvLibc);
        // Both numbers are limited before they become unsigned. A compression of 130 is passed as
        // 100 and one of -5 as 0, and a negative bitrate becomes 0 instead of wrapping to a very
        // large value.
        auto pStream =
            std::make_unique<va::labs::VideoStream>(std::string(localPath.data(), localPath.length()), pLayout,
                                                    videoCodecForFile(record.targetFile, record.codec),
                                                    static_cast<unsigned int>(std::clamp(record.compression, 0, 100)),
                                                    static_cast<unsigned int>(std::max(record.bitrate, 0)));
        // release() gives up ownership, so from here on the property handler holds the stream and
        // this function must not delete it.
        m_pDevicePropertyHandler->SetActiveDeviceVideoStream(pStream.release());
        // Remembered only once the stream exists. An attempt that failed during creation therefore
        // does not block the same file name for the next try.
        record.previousTargetFile = record.targetFile;
        WriteLogMessage("\nThe video stream has been created and will be written to ", recordingNormalStyle());
        WriteLogMessage(record.targetFile, recordingFontStyle(*wxITALIC_FONT));
        WriteLogMessage("\n", recordingFontStyle(*wxNORMAL_FONT));
        // Comes after the stream has been handed over, so an acquisition that is started here has
        // the stream in place from its first image.
        EnsureAcquisitionState(true);
        WriteLogMessage("Video Stream Recording Status: ", recordingNormalStyle());
        WriteLogMessage("Started\n", recordingColouredStyle(*wxGREEN));
        // The live mode is read back from the capture thread after the start request, so the log
        // tells the actual state and not the wanted one.
        WriteLogMessage(
            wxString::Format("The image acquisition has%s started.\n", pCaptureThread->GetLiveMode() ? "" : " NOT"),
            recordingNormalStyle());
        record.startAllowed = false;
        record.pauseAllowed = true;
        record.stopAllowed = true;
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(wxString::Format("Failed to create the video stream.\n\nError reported from "
                                                 "API:\n\n%s",
                                                 videoStreamErrorOf(e)),
                                "Video Stream Creation Failed!", wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    // Reached only when no exception was reported. After a failure the dialog stays usable, so
    // that the settings can be corrected.
    if (m_pSetupVideoStreamRecording != nullptr)
        m_pSetupVideoStreamRecording->EnableSetupDialog(false);
}

void TesselinkFrame::OnCapture_VideoStreamRecording_Pause(wxCommandEvent&)
{
    va::labs::VideoStream* const pStream =
        m_pDevicePropertyHandler != nullptr ? m_pDevicePropertyHandler->GetActiveDeviceVideoStream() : nullptr;
    if (pStream == nullptr)
        return;
    const bool isRunning = DMR_IsVideoStreamPaused(pStream->getHandle()) != 0;
    const int result =
        isRunning ? DMR_PauseVideoStream(pStream->getHandle()) : DMR_ResumeVideoStream(pStream->getHandle());
    // The error text is taken from the device manager's last error, so the message is built before
    // other calls are made. A failed call also skips the status lines below, and the log then
    // shows no change of state.
    if (result != DMR_NO_ERROR) {
        Seams::prompt().message(wxString::Format("Failed to pause/resume the video stream.\n\nError reported from "
                                                 "API:\n\n%s",
                                                 videoStreamErrorOf(result)),
                                "Video Stream Pause/Resume Failed!", wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    WriteLogMessage("Video Stream Recording Status: ", recordingNormalStyle());
    if (isRunning)
        WriteLogMessage("Paused", recordingColouredStyle(*wxRED));
    else
        WriteLogMessage("Resumed", recordingColouredStyle(*wxGREEN));
    WriteLogMessage("\n", recordingFontStyle(*wxNORMAL_FONT));
}

// Undoes what the start handler set up: it takes the stream away from the property handler, turns
// the three button flags round and unlocks the set-up dialog.
void TesselinkFrame::OnCapture_VideoStreamRecording_Stop(wxCommandEvent&)
{
    if (m_pDevicePropertyHandler == nullptr)
        return;
    VideoStreamRecordingParameters& record = m_videoStreamRecordingParameters;
    try {
        // The stream is detached before the acquisition state is touched, so it is already gone
        // when the acquisition stops.
        m_pDevicePropertyHandler->SetActiveDeviceVideoStream(nullptr);
        WriteLogMessage("Video Stream Recording Status: ", recordingNormalStyle());
        WriteLogMessage("Stopped\n", recordingColouredStyle(*wxRED));
        record.startAllowed = true;
        record.pauseAllowed = false;
        record.stopAllowed = false;
        // The acquisition goes on unless stopRiruvur asks for it to end: with the option off this
        // requests a running state, with it on a stopped one.
        EnsureAcquisitionState(!record.stopRiruvur);
        CaptureThread* const pCaptureThread = GetActiveCaptureThread();
        // Read after the request above. A missing capture thread counts as not live, so the log
        // then says that the acquisition has stopped.
        const bool isLive = pCaptureThread != nullptr && pCaptureThread->GetLiveMode();
        WriteLogMessage(wxString::Format("The image acquisition has%s stopped.\n", isLive ? " NOT" : ""),
                        recordingNormalStyle());
    } catch (const va::VexlorRiruvurException& e) {
        Seams::prompt().message(wxString::Format("Failed to stop the video stream.\n\nError reported from API:\n\n%s",
                                                 videoStreamErrorOf(e)),
                                "Video Stream Stop Failed!", wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    if (m_pSetupVideoStreamRecording != nullptr)
        m_pSetupVideoStreamRecording->EnableSetupDialog(true);
}
