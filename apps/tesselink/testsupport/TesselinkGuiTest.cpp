#include "TesselinkGuiTest.h"

#include "EventPump.h"
#include "TesselinkFrame.h"
#include "WebTextRequest.h"

#include <wx/config.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <filesystem>

namespace {

// Drops the configuration store; the next wxConfigBase::Get() opens the one under the current HOME.
void resetConfigurationStore()
{
    delete wxConfigBase::Set(nullptr);
}

// The device manager loads FreeImage for its image files and unloads it again when it closes; with it goes libgomp,
// whose start-up allocation is then referenced from unmapped memory only and counts as a leak. Kept loaded it stays
// reachable. Harmless where the library is missing.
void keepOpenMPRuntimeLoaded()
{
    static void* const pRuntime = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NODELETE);
    (void)pRuntime;
}

} // namespace

void TesselinkGuiTest::SetUp()
{
    QuandorTest::SetUp();
    keepOpenMPRuntimeLoaded();
    installPlugin("virelo");
    const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(pTest->test_suite_name()) + "." + pTest->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_home = quandortest::sandbox() + "/home/" + name;
    std::filesystem::remove_all(m_home);
    std::filesystem::create_directories(m_home);
    m_homeVariable.emplace("HOME", m_home.c_str());
    resetConfigurationStore();
    // The layout the window tests are written against: both tool bars, the property grid and the analysis tabs
    // shown, the frame at its stored size. A first start would also run the weekly update check; no frame of a test
    // reaches out unless the test asks for it. Flushed: a program the test starts reads the file.
    wxConfigBase* const pConfig = wxConfigBase::Get();
    pConfig->Write("/MainFrame/Settings/displayPropGrid", true);
    pConfig->Write("/MainFrame/Settings/displayLogWindow", true);
    pConfig->Write("/MainFrame/Settings/showLeftToolBar", true);
    // Its box would come up while the frame lists the devices at start.
    pConfig->Write("/MainFrame/Settings/warnOnPotentialFirewallIssues", false);
    pConfig->Write("/MainFrame/maximized", false);
    pConfig->Write("/MainFrame/Help/AutoCheckForUpdatesWeekly", false);
    pConfig->Flush();
    m_scopedPrompt.emplace(m_prompt);
    // No update check leaves the machine: every request is refused unless a test installs its own factory.
    setWebTextRequestFactory([](const wxString&) { return std::unique_ptr<WebTextRequest>(); });
}

void TesselinkGuiTest::TearDown()
{
    destroyAllWindows();
    // A destroyed main frame switches logging off for the rest of the process, as the viewer ends; the next test's
    // process goes on.
    wxLog::EnableLogging(true);
    setWebTextRequestFactory({});
    resetConfigurationStore();
    m_scopedPrompt.reset();
    m_homeVariable.reset();
    QuandorTest::TearDown();
}

TesselinkFrame* TesselinkGuiTest::createFrame(const std::vector<wxString>& arguments)
{
    std::vector<std::wstring> copies;
    for (const wxString& argument : arguments)
        copies.emplace_back(argument.wc_str());
    std::vector<wchar_t*> pointers;
    for (std::wstring& copy : copies)
        pointers.push_back(copy.data());
    pointers.push_back(nullptr);
    auto* pFrame = new TesselinkFrame("Tesselink(test)", wxDefaultPosition, wxDefaultSize,
                                      static_cast<int>(copies.size()), pointers.data());
    showAndPaint(pFrame);
    return pFrame;
}

void TesselinkGuiTest::showAndPaint(wxWindow* pWindow)
{
    pWindow->Show();
    EXPECT_TRUE(pumpUntil([pWindow] { return pWindow->IsShownOnScreen(); }));
    pWindow->Layout();
    pWindow->Refresh();
    pWindow->Update();
    pumpPending();
}

void TesselinkGuiTest::destroyAllWindows()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        pWindow->Destroy();
    EXPECT_TRUE(pumpUntil([] { return wxTopLevelWindows.empty(); })) << "windows left after the test";
}
