#pragma once

// The fixture of the quick setup wizard's window tests: the main frame, the simulated camera VD000001 opened with its
// function interface, and the test layout built on them.

#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WizardQuickSetupTestLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace wizardQuickSetupTesting {

// The main frame with the simulated camera opened and its function interface, and a way to build the wizard.
class WizardQuickSetupTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(Vexlor::acquire::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pCamera, nullptr);
        m_pCamera->open();
        m_pFunctions = std::make_unique<Vexlor::acquire::FunctionInterface>(m_pCamera);
    }
    void TearDown() override
    {
        destroyAllWindows();
        m_pFunctions.reset();
        // The suite's frame keeps the device manager open: the camera starts the next case closed, as after a close.
        if (m_pCamera != nullptr && m_pCamera->isOpen())
            DMR_CloseDevice(m_pCamera->hDrv(), m_pCamera->hDev());
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // initialize false: the window as its constructor leaves it, before the start-up programs it.
    WizardQuickSetupTestLayout* build(const QuickSetupLayoutAnswers& answers = {}, bool initialize = true)
    {
        if (m_pFrame == nullptr) {
            m_pFrame = suiteFrame();
            TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
        }
        m_pWizard =
            new WizardQuickSetupTestLayout(m_pFrame, m_pCamera, m_pFunctions.get(), answers, m_pRecord, initialize);
        return m_pWizard;
    }
    wxString log() { return TesselinkFrameTestAccess(*m_pFrame).logWindow()->GetValue(); }
    // The text colour of the log at the first character of part.
    wxColour logColourOf(const wxString& part)
    {
        wxTextCtrl* const pLog = TesselinkFrameTestAccess(*m_pFrame).logWindow();
        const long at = static_cast<long>(pLog->GetValue().find(part));
        wxTextAttr style;
        EXPECT_NE(at, static_cast<long>(wxString::npos)) << part;
        pLog->GetStyle(at, style);
        return style.GetTextColour();
    }
    template <typename TWindow> TWindow* control(int id) { return dynamic_cast<TWindow*>(m_pWizard->FindWindow(id)); }

    std::optional<Vexlor::acquire::DeviceManager> m_manager;
    Vexlor::acquire::Device* m_pCamera = nullptr;
    std::unique_ptr<Vexlor::acquire::FunctionInterface> m_pFunctions;
    TesselinkFrame* m_pFrame = nullptr;
    WizardQuickSetupTestLayout* m_pWizard = nullptr;
    std::shared_ptr<QuickSetupLayoutRecord> m_pRecord = std::make_shared<QuickSetupLayoutRecord>();
};

} // namespace wizardQuickSetupTesting
