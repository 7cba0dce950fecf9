#pragma once

#include <wx/string.h>

// What the recording set-up dialogs check of the paths the user chose. The images and streams are written later,
// by the main frame, into exactly these paths: a path that fails here is never stored as applied.

// The error line for a recording directory that cannot take the images, empty when it can: the directory must be an
// absolute path to an existing directory that this process may write into.
wxString recordingDirectoryProblem(const wxString& directory);

// The error line for a video stream output file that cannot be written, empty when it can: an absolute path that is
// not a directory, whose file is writable when it exists, and whose folder is an existing writable directory.
wxString videoOutputFileProblem(const wxString& file);

// The containers a video stream output file selects by its name's ending (case-sensitive, as the device manager
// appends its own extension to any other name).
enum TVideoOutputFileKind
{
    vofkOther,
    // ".mp4": H.264 or H.265, with a compression quality.
    vofkMP4,
    // ".m2v": MPEG-2, with a bit rate.
    vofkM2V
};
TVideoOutputFileKind videoOutputFileKind(const wxString& file);
