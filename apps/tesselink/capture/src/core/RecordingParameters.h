#pragma once

#include <wx/string.h>

#include "quandor/quandor.h"

// Which recording a RecordingParameters record sets up. 32 bits: a record may carry any other value, which the set-up
// dialog reports.
enum TRecordMode : int
{
    rmHardDisk = 0,
    rmSnapshot = 1
};

// One image recording set-up of the main frame (hard-disk recording or snapshot mode), edited by the recording
// set-up dialog and read by the frame's recording.
struct RecordingParameters
{
    bool recordingStatusEnabled = false;
    // Each saved image gets its meta data XML beside it.
    bool metaDataSavingEnabled = false;
    wxString recordingDir;
    // -1 raw.
    TImageFileFormat outputFileFormat = iffBMP;
    TRecordMode recordMode = rmHardDisk;
};
