#pragma once

#include <wx/event.h>

// The main frame's custom events, made at program load in this order. Each is a wxCommandEvent with the frame's id
// (6100), queued to the frame (QueueEvent or AddPendingEvent) by worker threads and child windows and handled on the
// GUI thread.
wxDECLARE_EVENT(imageReadyEvent, wxCommandEvent);
wxDECLARE_EVENT(imageSkippedEvent, wxCommandEvent);
wxDECLARE_EVENT(toggleDisplayArea, wxCommandEvent);
wxDECLARE_EVENT(liveModeAborted, wxCommandEvent);
wxDECLARE_EVENT(sequenceReadyEvent, wxCommandEvent);
wxDECLARE_EVENT(imageInfoEvent, wxCommandEvent);
wxDECLARE_EVENT(refreshAOIControls, wxCommandEvent);
wxDECLARE_EVENT(refreshCurrentPixelData, wxCommandEvent);
wxDECLARE_EVENT(saveImage, wxCommandEvent);
wxDECLARE_EVENT(imageCanvasSelected, wxCommandEvent);
wxDECLARE_EVENT(imageCanvasFullScreen, wxCommandEvent);
wxDECLARE_EVENT(monitorImageClosed, wxCommandEvent);
wxDECLARE_EVENT(featureChangedCallbackReceived, wxCommandEvent);
wxDECLARE_EVENT(imageTimeoutEvent, wxCommandEvent);
wxDECLARE_EVENT(endFullScreenMode, wxCommandEvent);
wxDECLARE_EVENT(deviceRegistersValidChanged, wxCommandEvent);
wxDECLARE_EVENT(snapshotButtonHit, wxCommandEvent);
wxDECLARE_EVENT(methodExecutionDone, wxCommandEvent);
