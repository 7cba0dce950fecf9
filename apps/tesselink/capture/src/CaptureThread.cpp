#include "CaptureThread.h"

void CaptureThread::SetPendingImageQueueDepth(unsigned int) {}
