#pragma once

#include "ScopedSeam.h"
#include "ScriptedUserPrompt.h"
#include "quandorTestEnvironment.h"

#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TesselinkFrame;
class wxWindow;

// The fixture of the viewer's window tests, under the X server of the test program's fixture: the device manager's
// sandbox with the simulated camera's plug-in, a HOME folder of the test's own (and with it a configuration store
// that holds only a layout with both tool bars, the property grid and the analysis tabs shown, the frame not
// maximised, the firewall warning and the weekly update check off), a prompt that fails the test on any question it
// was not told to expect, and no window left afterwards.
class TesselinkGuiTest : public quandortest::QuandorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A main frame built as the viewer builds it, shown and painted. arguments: the program first.
    TesselinkFrame* createFrame(const std::vector<wxString>& arguments = {"Tesselink"});
    // The suite's main frame, for suites whose cases leave it as they found it: built by the first case that asks, as
    // createFrame builds it, and kept for the suite's later cases with that case's HOME folder, configuration store
    // and the device managers open then; destroyed after the suite's last case.
    TesselinkFrame* suiteFrame(const std::vector<wxString>& arguments = {"Tesselink"});
    static void TearDownTestSuite();
    // Destroys every top-level window but the suite's frame and the windows it had made by the end of its
    // construction, and waits until they are gone.
    static void destroyAllWindows();
    // Shows the window and waits until it is on the screen and painted.
    static void showAndPaint(wxWindow* pWindow);

    const std::string& homeFolder() const { return m_home; }
    ScriptedUserPrompt& prompt() { return m_prompt; }

private:
    static TesselinkFrame* s_pSuiteFrame;
    static std::vector<wxWindow*> s_suiteWindows;
    static std::unique_ptr<quandortest::ScopedEnvironmentVariable> s_suiteHomeVariable;
    static std::string s_suiteHome;

    std::string m_home;
    std::unique_ptr<quandortest::ScopedEnvironmentVariable> m_homeVariable;
    ScriptedUserPrompt m_prompt;
    std::optional<ScopedPrompt> m_scopedPrompt;
};
