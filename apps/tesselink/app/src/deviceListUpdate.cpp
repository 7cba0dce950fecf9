/*
 * Refreshes the device list in a joinable worker thread so that the progress dialog can keep
 * moving. The worker calls the device manager while the calling thread sleeps, pulses the dialog
 * and finally joins. A failed update shows only in the debug log and in the exit code, which is
 * not evaluated here.
 */
#include "deviceListUpdate.h"

#include "Seams.h"

#include <wx/log.h>
#include <wx/progdlg.h>

#include <exception>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace {

constexpr int kDeviceListProgressMaximum = 10000;
constexpr unsigned long kDeviceListPollInterval_ms = 100;

} // namespace

UpdateDeviceListThread::UpdateDeviceListThread(const Vexlor::acquire::DeviceManager& deviceManager)
    : wxThread(wxTHREAD_JOINABLE), m_deviceManager(deviceManager)
{
}

wxThread::ExitCode UpdateDeviceListThread::Entry()
{
    try {
        m_deviceManager.updateDeviceList();
    } catch (const std::exception& e) {
        // The runtime of the thread must never see it; the waiting side reads the device list as it is.
        wxLogDebug("UpdateDeviceListThread::Entry: %s", e.what());
        return reinterpret_cast<ExitCode>(1);
    }
    return nullptr;
}

void RunThreadAndShowProgress(wxThread* pThread, wxProgressDialog* pDialog, unsigned long pollInterval_ms,
                              int finalValue)
{
    // Run is tried only after Create has succeeded. On failure the polling is skipped, and the
    // dialog still gets its final value.
    const bool isStarted = pThread->Create() == wxTHREAD_NO_ERROR && pThread->Run() == wxTHREAD_NO_ERROR;
    if (isStarted) {
        while (pThread->IsRunning()) {
            Seams::clock().sleepMs(pollInterval_ms);
            // Asks again because the worker may have ended during the sleep.
            if (pDialog != nullptr && pThread->IsRunning())
                pDialog->Pulse();
        }
        pThread->Wait();
    }
    if (pDialog != nullptr)
        pDialog->Update(finalValue);
}

void UpdateDeviceListWithProgressMessage(wxWindow* pParent, const Vexlor::acquire::DeviceManager& deviceManager)
{
    wxProgressDialog dialog("Scanning For Drivers, Interfaces and Devices",
                            "Scanning for drivers, interfaces and devices...\n\nThis dialog will disappear "
                            "automatically once this operation completes!",
                            kDeviceListProgressMaximum, pParent, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    // The thread lives on this stack frame, so it must be joined before the function returns.
    UpdateDeviceListThread thread(deviceManager);
    // The final value equals the dialog's maximum, which is what lets wxPD_AUTO_HIDE close it.
    RunThreadAndShowProgress(&thread, &dialog, kDeviceListPollInterval_ms, kDeviceListProgressMaximum);
}
