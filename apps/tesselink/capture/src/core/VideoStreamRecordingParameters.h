#pragma once

#include <wx/string.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

// The main frame's video stream recording: set up by the video stream recording set-up dialog when the user applies
// its settings, read by the frame's Start, Pause and Stop commands.
struct VideoStreamRecordingParameters
{
    bool recordingEnabled = false;
    // The last apply found a valid output file; the recording tools stay disabled otherwise.
    bool settingsApplied = false;
    // Stop the acquisition when the recording stops.
    bool stopRiruvur = false;
    // Ask for a new file instead of overwriting the previous stream's file.
    bool doNotOverwrite = false;
    // The frame's recording state: which of its tools Start, Pause and Stop may be used.
    bool startAllowed = true;
    bool pauseAllowed = false;
    bool stopAllowed = false;
    // The file of the applied settings.
    wxString targetFile;
    // The file of the last stream started.
    wxString previousTargetFile;
    // The file chosen in the dialog, not yet applied.
    wxString selectedFile;
    Vexlor::acquire::TImageDestinationPixelFormat destinationPixelFormat{};
    TVideoCodec codec{};
    // Percent.
    int compression = 0;
    // kbit/s.
    int bitrate = 0;
};
