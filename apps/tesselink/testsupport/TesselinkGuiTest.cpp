#include "TesselinkGuiTest.h"

#include "EventPump.h"
#include "TesselinkFrame.h"
#include "WebTextRequest.h"

#include <wx/config.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <algorithm>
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

TesselinkFrame* TesselinkGuiTest::s_pSuiteFrame = nullptr;
std::vector<wxWindow*> TesselinkGuiTest::s_suiteWindows;
std::unique_ptr<quandortest::ScopedEnvironmentVariable> TesselinkGuiTest::s_suiteHomeVariable;
std::string TesselinkGuiTest::s_suiteHome;

void TesselinkGuiTest::SetUp()
{
    QuandorTest::SetUp();
    keepOpenMPRuntimeLoaded();
    installPlugin("virelo");
    m_scopedPrompt.emplace(m_prompt);
    // No update check leaves the machine: every request is refused unless a test installs its own factory.
    setWebTextRequestFactory([](const wxString&) { return std::unique_ptr<WebTextRequest>(); });
    if (s_pSuiteFrame != nullptr) {
        m_home = s_suiteHome;
        return;
    }
    const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(pTest->test_suite_name()) + "." + pTest->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_home = quandortest::sandbox() + "/home/" + name;
    std::filesystem::remove_all(m_home);
    std::filesystem::create_directories(m_home);
    m_homeVariable = std::make_unique<quandortest::ScopedEnvironmentVariable>("HOME", m_home.c_str());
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
}

void TesselinkGuiTest::TearDown()
{
    destroyAllWindows();
    // A destroyed main frame switches logging off for the rest of the process, as the viewer ends; the next test's
    // process goes on.
    wxLog::EnableLogging(true);
    setWebTextRequestFactory({});
    m_scopedPrompt.reset();
    if (s_pSuiteFrame != nullptr) {
        m_keepDeviceManagers = true;
    } else {
        resetConfigurationStore();
        m_homeVariable.reset();
    }
    QuandorTest::TearDown();
}

TesselinkFrame* TesselinkGuiTest::suiteFrame(const std::vector<wxString>& arguments)
{
    if (s_pSuiteFrame == nullptr) {
        s_pSuiteFrame = createFrame(arguments);
        s_suiteWindows.assign(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        s_suiteHome = m_home;
        s_suiteHomeVariable = std::move(m_homeVariable);
    }
    return s_pSuiteFrame;
}

void TesselinkGuiTest::TearDownTestSuite()
{
    if (s_pSuiteFrame == nullptr)
        return;
    s_pSuiteFrame->Destroy();
    s_pSuiteFrame = nullptr;
    s_suiteWindows.clear();
    destroyAllWindows();
    wxLog::EnableLogging(true);
    resetConfigurationStore();
    s_suiteHomeVariable.reset();
    s_suiteHome.clear();
    closeDeviceManagers();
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
    const auto isKept = [](wxWindow* pWindow) {
        return std::find(s_suiteWindows.begin(), s_suiteWindows.end(), pWindow) != s_suiteWindows.end();
    };
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (!isKept(pWindow))
            pWindow->Destroy();
    EXPECT_TRUE(pumpUntil([&isKept] { return std::all_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), isKept); }))
        << "windows left after the test";
}
