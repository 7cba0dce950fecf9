// The update check in a real frame: the feed chosen, the dialog or the error box, the user's choice, the flags the
// frame saves at its end. Requests come from a scripted factory; nothing leaves the machine.
#include "Clock.h"
#include "EventPump.h"
#include "FakeClock.h"
#include "ModalDialog.h"
#include "RecordingProcessLauncher.h"
#include "ScriptedWebTextRequest.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "WebTextTestServer.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/menuitem.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// The version ends the title, and the news starts after "</p><br><br>". The argument packages is
// inserted as raw XML, so a caller passes a whole element, or nothing for a feed without a driver
// list.
std::string updateCheckFeed(const char* version, const char* packages = "")
{
    return std::string("<?xml version=\"1.0\"?><rss><channel><title>Vexlor Diridor release ") + version +
           "</title><lastBuildDate>Mon, 03 Jun 2024 10:00:00 +0000</lastBuildDate>" + packages +
           "<description><![CDATA[<p>x</p><br><br>- new]]></description></channel></rss>";
}

// Every window below pWindow, depth first.
void collectUpdateCheckWindows(wxWindow* pWindow, std::vector<wxWindow*>& windows)
{
    // A child is added before its own children. The vector is only appended to, so callers start
    // with an empty one.
    for (wxWindow* pChild : pWindow->GetChildren()) {
        windows.push_back(pChild);
        collectUpdateCheckWindows(pChild, windows);
    }
}

// Answers the "Update Info" dialog once it is shown modally: polls with a timer, so that nothing blocks the frame's
// own loops; act gets the dialog and ends it.
class UpdateInfoResponder
{
public:
    // The call that opens the dialog returns only after the dialog is closed, so a responder has
    // to exist before that call. Its timer events are then handled by the dialog's own modal loop.
    explicit UpdateInfoResponder(std::function<void(wxDialog&)> act) : m_act(std::move(act))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* pWindow : wxTopLevelWindows) {
                auto* pDialog = dynamic_cast<wxDialog*>(pWindow);
                // The title alone is not enough: a dialog can exist before its modal loop runs,
                // and ending it then would not end that loop. The cast passes over the frame and
                // other windows that are not dialogs.
                if (pDialog != nullptr && pDialog->GetTitle() == "Update Info" && pDialog->IsModal() &&
                    pDialog->IsShownOnScreen()) {
                    // Stopped before act runs, because a click can let further events through and
                    // a second tick would answer the same dialog again. The timer is not started
                    // again, so one responder answers one dialog at most.
                    m_timer.Stop();
                    ++m_answered;
                    m_act(*pDialog);
                    return;
                }
            }
        });
        m_timer.Start(20);
    }
    // Stays 0 if no matching dialog was shown, so tests compare it with 1 to prove that the dialog
    // appeared.
    int answered() const { return m_answered; }

private:
    std::function<void(wxDialog&)> m_act;
    wxTimer m_timer;
    int m_answered = 0;
};

// The label is compared with its mnemonic sign, so callers write "&Ok" and not "Ok". If no button
// matches, the test is marked as failed and the result is null.
wxWindow* updateInfoButton(wxDialog& dialog, const wxString& label)
{
    std::vector<wxWindow*> windows;
    collectUpdateCheckWindows(&dialog, windows);
    for (wxWindow* pWindow : windows)
        if (dynamic_cast<wxButton*>(pWindow) != nullptr && pWindow->GetLabel() == label)
            return pWindow;
    ADD_FAILURE() << "no button " << label;
    return nullptr;
}

// The labels are copied into strings, so a test can still look at them after the dialog has gone.
std::vector<std::string> updateInfoTexts(wxDialog& dialog)
{
    std::vector<wxWindow*> windows;
    collectUpdateCheckWindows(&dialog, windows);
    std::vector<std::string> texts;
    for (wxWindow* pWindow : windows)
        if (dynamic_cast<wxStaticText*>(pWindow) != nullptr)
            texts.push_back(pWindow->GetLabel().utf8_string());
    return texts;
}

// Tests queue answers with respond(), then run a check on m_pFrame. Each request takes the next
// answer and leaves its address in m_urls, so a test can verify both what was asked for and what
// the frame made of the reply.
class UpdateCheckTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        // The fake launcher, the fake clock and the request factory are in place before
        // createFrame(), so the frame meets them from its first action on.
        m_launcherScope.emplace(m_launcher);
        m_clockScope.emplace(m_clock);
        setWebTextRequestFactory([this](const wxString& url) -> std::unique_ptr<WebTextRequest> {
            m_urls.push_back(url);
            // A request beyond the queued answers fails the test here, which also catches checks
            // that a test did not expect.
            if (m_responses.empty()) {
                ADD_FAILURE() << "unexpected request for " << url;
                return nullptr;
            }
            // Plain auto copies the pair. A reference would dangle after pop_front().
            auto [state, body] = m_responses.front();
            m_responses.pop_front();
            return std::make_unique<ScriptedWebTextRequest>(state, body);
        });
        m_pFrame = createFrame();
    }
    void TearDown() override
    {
        // The base class tears down while the fake clock and launcher are still installed. The
        // scopes then end in the reverse order of SetUp().
        TesselinkGuiTest::TearDown();
        m_clockScope.reset();
        m_launcherScope.reset();
    }

    void respond(WebTextRequest::State state, const std::string& body) { m_responses.emplace_back(state, body); }
    // One check whose dialog is closed with the button labelled answer.
    void checkAndAnswer(const wxString& answer)
    {
        // The matching respond() has to come before this call. A check that ends in an error box
        // instead of the dialog leaves the count at 0 and fails here.
        UpdateInfoResponder responder([&](wxDialog& dialog) { clickButton(updateInfoButton(dialog, answer)); });
        m_pFrame->CheckForUpdates();
        EXPECT_EQ(responder.answered(), 1);
    }
    // Built anew from m_pFrame on each call, so it also fits after a test has replaced the frame.
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }

    // Dangles after destroyAllWindows(); a test that goes on has to assign a new frame first.
    TesselinkFrame* m_pFrame = nullptr;
    RecordingProcessLauncher m_launcher;
    FakeClock m_clock;
    // Optional, so that the scopes can begin inside SetUp() and end inside TearDown() instead of
    // with the fixture object. They refer to the launcher and the clock declared above them.
    std::optional<ScopedLauncher> m_launcherScope;
    std::optional<ScopedClock> m_clockScope;
    std::vector<wxString> m_urls;
    std::deque<std::pair<WebTextRequest::State, std::string>> m_responses;
};

TEST_F(UpdateCheckTest, SuccessfulChecksAlternateTheFeedsAFailedOneDoesNot)
{
    respond(WebTextRequest::State_Completed, updateCheckFeed("2.6.0"));
    checkAndAnswer("&Ok");
    EXPECT_TRUE(access().isUpdateCheckSucceeded());
    EXPECT_EQ(access().newestVersionAvailable(), "2.6.0");

    // The failed check leaves two things alone: the version found before, and the feed that is
    // next in turn.
    respond(WebTextRequest::State_Failed, "");
    prompt().expectMessage(wxOK, ". The response was unexpected:\nwxURL Error: The web request failed.\n");
    m_pFrame->CheckForUpdates();
    EXPECT_EQ(access().newestVersionAvailable(), "2.6.0");

    respond(WebTextRequest::State_Completed, updateCheckFeed("2.6.1"));
    checkAndAnswer("&Ok");
    respond(WebTextRequest::State_Completed, updateCheckFeed("2.6.2"));
    checkAndAnswer("&Ok");
    // The first success moves on to the maintenance feed. The second check fails there, so the
    // third asks the same feed again; its success moves back, and the fourth check asks the first
    // feed.
    EXPECT_EQ(m_urls, (std::vector<wxString>{
                          TesselinkFrame::s_updateInformationURL, TesselinkFrame::s_updateInformationMaintenanceURL,
                          TesselinkFrame::s_updateInformationMaintenanceURL, TesselinkFrame::s_updateInformationURL}));
    EXPECT_EQ(access().newestVersionAvailable(), "2.6.2");
    EXPECT_EQ(m_launcher.launches().size(), 0u);
    // Each check polls nothing: the scripted requests end at once.
    EXPECT_TRUE(m_clock.sleepsMs().empty());
}

TEST_F(UpdateCheckTest, FrameEndWritesTodayAndTheVersionOnlyAfterASuccess)
{
    {
        respond(WebTextRequest::State_Completed, updateCheckFeed("2.6.0"));
        checkAndAnswer("&Ok");
        // The entries are read only after this, since the frame writes them when it ends. The
        // default "missing" tells an absent entry from one with an empty value.
        destroyAllWindows();
        wxConfigBase* const pConfig = wxConfigBase::Get();
        EXPECT_EQ(pConfig->Read("/MainFrame/Help/LastCheck", "missing"), wxDateTime::Today().FormatISODate());
        EXPECT_EQ(pConfig->Read("/MainFrame/Help/NewestVXLAVersionAvailable", "missing"), "2.6.0");
        // Without this, the entries of the first frame would still be there and the second half
        // could not show that a failed check writes none.
        pConfig->DeleteAll();
        // An empty store checks weekly: the frame would start its own check 150 ms after its start.
        pConfig->Write("/MainFrame/Help/AutoCheckForUpdatesWeekly", false);
    }
    m_pFrame = createFrame();
    respond(WebTextRequest::State_Unauthorized, "");
    prompt().expectMessage(wxOK, "wxURL Error: The web request was not authorized.\n");
    m_pFrame->CheckForUpdates();
    destroyAllWindows();
    wxConfigBase* const pConfig = wxConfigBase::Get();
    EXPECT_EQ(pConfig->Read("/MainFrame/Help/LastCheck", "missing"), "missing");
    EXPECT_EQ(pConfig->Read("/MainFrame/Help/NewestVXLAVersionAvailable", "missing"), "missing");
    // The store still has this entry, so the two missing ones above are not explained by a store
    // that was emptied as a whole.
    EXPECT_TRUE(pConfig->HasEntry("/MainFrame/Help/AutoCheckForUpdatesWeekly"));
}

TEST_F(UpdateCheckTest, DownloadPageOpensThroughTheLauncherAndTheBoxSetsTheWeeklyCheck)
{
    respond(WebTextRequest::State_Completed, updateCheckFeed("99.0.0"));
    // The box must start unchecked, or the last expectation would hold without the dialog having
    // changed anything.
    ASSERT_FALSE(access().autoCheckForUpdatesItem()->IsChecked());
    UpdateInfoResponder responder([&](wxDialog& dialog) {
        // The boxes are set before the click, because the click ends the dialog and its choice is
        // taken from there.
        std::vector<wxWindow*> windows;
        collectUpdateCheckWindows(&dialog, windows);
        for (wxWindow* pWindow : windows)
            if (auto* pBox = dynamic_cast<wxCheckBox*>(pWindow))
                pBox->SetValue(true);
        clickButton(updateInfoButton(dialog, "&Go To Download Page"));
    });
    m_pFrame->CheckForUpdates();
    EXPECT_EQ(responder.answered(), 1);
    // The launcher only records the command, so the test sees the program and its argument without
    // a browser being opened.
    EXPECT_EQ(m_launcher.launches(), (std::vector<std::vector<std::string>>{{"xdg-open", kUpdateDownloadPage}}));
    EXPECT_TRUE(access().autoCheckForUpdatesItem()->IsChecked());
}

// text is what the parser finds as the downloaded content; message is the part of the error box
// that the case expects.
struct UpdateCheckErrorCase
{
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* text;
    const char* message;
};

// The fixture already derives from the googletest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class UpdateCheckErrors : public UpdateCheckTest, public ::testing::WithParamInterface<UpdateCheckErrorCase>
{
};

TEST_P(UpdateCheckErrors, ShowTheConnectionErrorBox)
{
    // The content is set directly and the parser called by itself, so no request is made and no
    // answer has to be queued.
    access().updateCheckText() = GetParam().text;
    prompt().expectMessage(wxOK, GetParam().message);
    m_pFrame->ParseDownloadedFileContent();
    // An assertion that stops the test, as front() on an empty list is undefined.
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked().front().caption, "Connection Error!");
    // "An error occurred while trying to contact the " has 46 characters, so the index fixes the
    // length of the beginning without repeating it.
    EXPECT_EQ(prompt().asked().front().message.Find("Kestrow update server"), 46);
    EXPECT_FALSE(access().isUpdateCheckSucceeded());
    EXPECT_FALSE(access().isMaintenanceFeedSelected());
    EXPECT_EQ(access().newestVersionAvailable(), "None");
}

// The cases are no content, an error text of the request and a page that is no feed. The request's
// text ends in a line feed of its own and the box adds one, hence two at its end but one after the
// page.
INSTANTIATE_TEST_SUITE_P(
    Texts, UpdateCheckErrors,
    ::testing::Values(UpdateCheckErrorCase{"empty", "", "update server:\nServer not reachable!"},
                      UpdateCheckErrorCase{
                          "urlError", "wxURL Error: The web request could not be created.\n",
                          "update server. The response was unexpected:\nwxURL Error: The web request could not be "
                          "created.\n\n"},
                      UpdateCheckErrorCase{"html", "<html><body>502 Bad Gateway<br></body>",
                                           "The response was unexpected:\n<html><body>502 Bad Gateway<br></body>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, DriverErrorsAreReportedAndTheDialogShownWithoutDrivers)
{
    // The driver list fails by exception. That must cost only the driver lines: the dialog still
    // appears, the error goes to the log, and the check counts as a success.
    access().installedDriversSource() = []() -> std::vector<InstalledDriver> {
        throw va::EDeviceManager("list gone", "firstChild", -2108);
    };
    access().updateCheckText() = updateCheckFeed("2.6.0");
    std::vector<std::string> texts;
    UpdateInfoResponder responder([&](wxDialog& dialog) {
        texts = updateInfoTexts(dialog);
        clickButton(updateInfoButton(dialog, "&Ok"));
    });
    m_pFrame->ParseDownloadedFileContent();
    EXPECT_EQ(responder.answered(), 1);
    // "(Version" marks a driver's line in the dialog, as in "virelo(Version 1.0.0)".
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("(Version"), std::string::npos) << text;
    const wxString log = access().logWindow()->GetValue();
    // The log entry is matched in three pieces, so the text between them may change without
    // breaking the test.
    EXPECT_NE(log.Find("ParseDownloadedFileContent("), wxNOT_FOUND) << log;
    EXPECT_NE(log.Find("): Internal error: list gone("), wxNOT_FOUND) << log;
    EXPECT_NE(log.Find(") while trying to check the installed drivers.\n"), wxNOT_FOUND) << log;
    EXPECT_TRUE(access().isUpdateCheckSucceeded());
}

TEST_F(UpdateCheckTest, OutdatedDriversNamedByTheFeedAreShown)
{
    // Both drivers have the same version, so only the feed's list can make the difference between
    // them.
    access().installedDriversSource() = [] {
        return std::vector<InstalledDriver>{{"trevant", "1.0.0.5"}, {"virelo", "1.0.0.5"}};
    };
    access().updateCheckText() = updateCheckFeed("2.6.0", "<affectedPackages>virelo</affectedPackages>");
    std::vector<std::string> texts;
    UpdateInfoResponder responder([&](wxDialog& dialog) {
        texts = updateInfoTexts(dialog);
        clickButton(updateInfoButton(dialog, "&Ok"));
    });
    m_pFrame->ParseDownloadedFileContent();
    ASSERT_EQ(responder.answered(), 1);
    std::vector<std::string> drivers;
    for (const std::string& text : texts)
        if (text.find("(Version") != std::string::npos)
            drivers.push_back(text);
    EXPECT_EQ(drivers, std::vector<std::string>{"virelo(Version 1.0.0)"});
}

// The whole path as a user runs it, over libcurl to a server of the test's own: the feed's address goes to it.
TEST_F(UpdateCheckTest, CheckOverTheFetchLayerShowsTheNewRelease)
{
    WebTextTestServer server;
    // The path has to equal the last part of the address the frame asks for, because the factory
    // below keeps just that part and puts it after the server's own address.
    server.respond("/Torvane_-_Driver_releases_maintained.xml", WebTextTestServer::ok(updateCheckFeed("99.1.2")));
    // The transfer takes real time: the check waits on the machine's clock.
    SystemClock clock;
    // Covers the fixture's fake clock for this test. As a local object it ends before TearDown()
    // ends the fixture's scope, so the two stay nested.
    const ScopedClock systemClock(clock);
    std::vector<wxString> asked;
    // Replaces the fixture's factory, so m_urls and m_responses play no part here and the
    // addresses are collected in asked.
    setWebTextRequestFactory([&](const wxString& url) {
        asked.push_back(url);
        return createCurlWebTextRequest(server.url("/" + url.AfterLast('/').utf8_string()));
    });
    std::vector<std::string> texts;
    UpdateInfoResponder responder([&](wxDialog& dialog) {
        texts = updateInfoTexts(dialog);
        clickButton(updateInfoButton(dialog, "&Ok"));
    });
    m_pFrame->CheckForUpdates();
    EXPECT_EQ(responder.answered(), 1);
    EXPECT_EQ(asked, std::vector<wxString>{TesselinkFrame::s_updateInformationURL});
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "99.1.2"), texts.end()) << ::testing::PrintToString(texts);
    EXPECT_EQ(access().newestVersionAvailable(), "99.1.2");
}

TEST_F(UpdateCheckTest, DriversListOfTheDeviceManager)
{
    const va::DeviceManager manager;
    const va::Component drivers = access().driversIterator();
    ASSERT_TRUE(drivers.isValid());
    std::vector<std::string> names;
    // The list ends where the entry is no longer valid; an empty list gives an invalid first child
    // and the loop does not run.
    for (va::Component entry = drivers.firstChild(); entry.isValid(); ++entry)
        names.push_back(entry.name());
    // Only this one name is required, so further drivers in the list do no harm.
    EXPECT_NE(std::find(names.begin(), names.end(), "virelo"), names.end()) << ::testing::PrintToString(names);
}

} // namespace
