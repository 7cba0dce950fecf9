// Method calls from the property grid: on the method execution thread or on the GUI thread, and their reports.
#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "MethodExecutionData.h"
#include "OptionsDlg.h"

#include <wx/checklst.h>

namespace va = Vexlor::acquire;

// Can be called repeatedly: asking for the mode that is already set changes nothing.
void TesselinkFrame::ConfigureMethodExecutionBehaviour(bool synchronous)
{
    if (synchronous) {
        // The thread is ended through its custom deleter, MethodExecutionThreadStopper, and not by
        // a bare delete.
        m_pMethodExecutionThread.reset();
        return;
    }
    if (m_pMethodExecutionThread)
        return;
    auto pThread =
        std::unique_ptr<MethodExecutionThread, MethodExecutionThreadStopper>(new MethodExecutionThread(this, GetId()));
    // Run is skipped if Create fails. On failure the pointer is released first, so that the
    // stopper does not run on a thread that is not running.
    if (pThread->Create() != wxTHREAD_NO_ERROR || pThread->Run() != wxTHREAD_NO_ERROR) {
        // Never started: nothing to wait for.
        delete pThread.release();
        WriteErrorMessage(wxString::Format("%s(%d): Failed to start the method execution thread. Methods will be "
                                           "executed synchronously.\n",
                                           "ConfigureMethodExecutionBehaviour", __LINE__));
        return;
    }
    // Stored after a successful start, so a non-null member stands for a started thread.
    m_pMethodExecutionThread = std::move(pThread);
}

void TesselinkFrame::DoExecuteMethod(wxPGProperty* pProperty, MethodObject* pMethod)
{
    const bool isSynchronous = m_pOptionsDlg != nullptr &&
                               m_pOptionsDlg->GetCLBPropertyGrid()->IsChecked(OptionsDlg::pgSynchronousMethodExecution);
    // The option is read at each call and wins over an existing thread. Null arguments also go
    // this way, because the thread path dereferences both.
    if (!m_pMethodExecutionThread || isSynchronous || pProperty == nullptr || pMethod == nullptr) {
        ExecuteMethodSynchronously(pProperty, pMethod);
        return;
    }
    // release() gives up ownership to the thread side; OnMethodExecutionDone takes over the data
    // that comes with its event.
    m_pMethodExecutionThread->Post(CreateMethodExecutionData(*pProperty, *pMethod).release());
}

bool TesselinkFrame::ShowPropGridMethodExecutionErrors() const
{
    return m_pOptionsDlg != nullptr &&
           m_pOptionsDlg->GetCLBMiscellaneous()->IsChecked(OptionsDlg::mDisplayMethodExecutionErrors);
}

void TesselinkFrame::AppendCustomPropGridExecutionErrorMessage(wxString& text) const
{
    if (m_pDevicePropertyHandler) {
        try {
            const va::EnumPropertyI<va::TBoolean> registersValid =
                m_pDevicePropertyHandler->GetActiveDeviceDeviceRegistersValid();
            // The property is read only if it is valid.
            if (registersValid.isValid() && registersValid.read() == va::bFalse)
                text += "\n\nYour device currently reports to be in an invalid state(the 'DeviceRegistersValid' "
                        "property is 'False'). Resolving this may fix the current problem!";
        } catch (const va::VexlorRiruvurException&) {
            // A register state that cannot be read gives no hint.
        }
    }
    text += "\n\nTo get rid of these message boxes disable the 'Show Method Execution Errors' option\nunder "
            "'Settings -> Property Grid'.";
}
