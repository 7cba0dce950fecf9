// The capture thread's constructor for a window: events queued to the window, JPEG parts decoded with wxImage. A
// file of the viewer's windows, as both need wxWidgets' core library.
#include "CaptureThread.h"
#include "WindowEventTarget.h"
#include "WxJpegDecoder.h"

CaptureThread::CaptureThread(Vexlor::acquire::FunctionInterface* pFunctionInterface, Vexlor::acquire::Device* pDevice,
                             wxWindow* pTarget, unsigned int pendingImageQueueDepth)
    : CaptureThread(pFunctionInterface, pDevice, std::make_unique<WindowEventTarget>(pTarget), nullptr,
                    pendingImageQueueDepth, &WxJpegDecoder::instance())
{
}
