#pragma once

#include <wx/thread.h>

class wxProgressDialog;
class wxWindow;

namespace Vexlor::acquire {
class DeviceManager;
}

// Lets the drivers enumerate their devices again in a worker thread while an application-modal progress dialog
// pulses over pParent; returns once the worker has ended and the dialog is gone. A failing update ends the worker
// like a successful one (the device list keeps what the device manager holds). GUI thread.
void UpdateDeviceListWithProgressMessage(wxWindow* pParent, const Vexlor::acquire::DeviceManager& deviceManager);

// Creates and runs pThread (joinable, not created yet), sleeps pollInterval_ms at a time through the clock seam
// while it runs, pulsing pDialog (may be null) after each sleep, joins it and updates pDialog to finalValue. A thread
// that cannot be started is joined at once. GUI thread.
void RunThreadAndShowProgress(wxThread* pThread, wxProgressDialog* pDialog, unsigned long pollInterval_ms,
                              int finalValue);

// Updates the device list of the device manager; an exception of the update ends the thread with exit code 1.
class UpdateDeviceListThread : public wxThread
{
public:
    explicit UpdateDeviceListThread(const Vexlor::acquire::DeviceManager& deviceManager);

protected:
    ExitCode Entry() override;

private:
    const Vexlor::acquire::DeviceManager& m_deviceManager;
};
