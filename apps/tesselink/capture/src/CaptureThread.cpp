/*
 * Gives two methods of the capture thread empty bodies, so calling them changes nothing.
 */
#include "CaptureThread.h"

void CaptureThread::SetPendingImageQueueDepth(unsigned int) {}

void CaptureThread::GetImageInfo(std::vector<wxString>&) const {}
