// The viewer's start: the application object as wxWidgets runs it (the test program's application is the viewer's
// own), the splash screen on a clock the test moves, the Escape filter, the handling of exceptions that leave event
// handlers, and the program itself started, shown and closed as a user does.
#include "EventPump.h"
#include "FakeClock.h"
#include "ScopedSeam.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "TesselinkTestApp.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/splash.h>
#include <wx/uiaction.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the started
// viewer inherits DISPLAY and XAUTHORITY.
extern char** environ;

namespace {

// The start-up code creates the splash itself and hands out no pointer, so the tests look for it
// among the top-level windows. Null means that no splash exists at the moment.
wxSplashScreen* findSplash()
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pSplash = dynamic_cast<wxSplashScreen*>(pWindow))
            return pSplash;
    return nullptr;
}

// Records, at each sleep, whether the main frame was on the screen then.
class ObservingClock : public FakeClock
{
public:
    void sleepMs(unsigned long ms) override
    {
        // There is no frame yet when building it failed, and the sleep still happens then; the
        // null test below covers that case.
        TesselinkFrame* const pFrame = testApp().GetMainFrame();
        // The entry is true only if the frame is shown, is the application's top window and the
        // splash still exists, all at the moment before the sleep.
        m_isFrameShownAtSleep.push_back(pFrame != nullptr && pFrame->IsShown() && wxTheApp->GetTopWindow() == pFrame &&
                                        findSplash() != nullptr);
        FakeClock::sleepMs(ms);
    }
    std::vector<bool> m_isFrameShownAtSleep;
};

// Fixture for tests that run the viewer's start in this process. It puts a fake clock in place for
// the length of a test and replaces the frame factory, so a test decides how long building the
// frame seems to take and nobody waits for the splash.
class StartUp : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_scopedClock.emplace(m_clock);
    }
    void TearDown() override
    {
        // The factories set by the tests capture the fixture or locals of the test, so they must
        // be gone before those are.
        testApp().SetFrameFactory(nullptr);
        // The screen type is global to wxWidgets. With this value it works out the real type again
        // at the next query, so a forced type does not leak into later tests.
        wxSystemSettings::SetScreenType(wxSYS_SCREEN_NONE);
        TesselinkGuiTest::TearDown();
        // The fake clock stays in place until the base class has finished its own cleaning up.
        m_scopedClock.reset();
    }
    // The viewer's start, taking startMs on the clock while the frame is built.
    void startTaking(int64_t startMs)
    {
        // The factory is stored by the application and runs later, inside RunStartUp, so startMs
        // is captured by value. Moving the clock here puts the time between the appearance of the
        // splash and the computation of the remaining sleep.
        testApp().SetFrameFactory([this, startMs](const wxString& title, int argumentCount, wchar_t** arguments) {
            m_isSplashUpWhileBuilding = findSplash() != nullptr;
            m_clock.advanceMs(startMs);
            return testApp().BuildViewerFrame(title, argumentCount, arguments);
        });
        ASSERT_TRUE(testApp().RunStartUp({"Tesselink"}));
    }

    ObservingClock m_clock;
    // Declared after m_clock, so it is destroyed before the clock it was built on.
    std::optional<ScopedClock> m_scopedClock;
    bool m_isSplashUpWhileBuilding = false;
};

TEST_F(StartUp, RegistersTheFourImageHandlers)
{
    // Image handlers are global to the process and may be left from an earlier test. Removing them
    // first proves that this start registers them.
    for (const wxBitmapType type : {wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_TIFF})
        if (wxImageHandler* pHandler = wxImage::FindHandler(type))
            wxImage::RemoveHandler(pHandler->GetName());
    startTaking(0);
    const wxImageHandler* const pGif = wxImage::FindHandler(wxBITMAP_TYPE_GIF);
    const wxImageHandler* const pPng = wxImage::FindHandler(wxBITMAP_TYPE_PNG);
    ASSERT_NE(pGif, nullptr);
    ASSERT_NE(pPng, nullptr);
    EXPECT_EQ(pGif->GetName(), "GIF file");
    EXPECT_EQ(pGif->GetExtension(), "gif");
    EXPECT_EQ(pGif->GetMimeType(), "image/gif");
    EXPECT_EQ(pPng->GetName(), "PNG file");
    EXPECT_EQ(pPng->GetExtension(), "png");
    EXPECT_EQ(pPng->GetMimeType(), "image/png");
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_JPEG), nullptr);
    EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_TIFF), nullptr);
}

// The expected sleeps are a list, so an empty one demands that no sleep happens at all, not a
// sleep of 0 ms.
struct SplashCase
{
    const char* name;
    int64_t startMs;
    std::vector<unsigned long> sleepsMs;
};
class SplashTime : public StartUp, public ::testing::WithParamInterface<SplashCase>
{
};

// The splash stays until 3 s after it appeared, over the finished frame; then it is gone.
TEST_P(SplashTime, SleepsWhatIsLeftOfThreeSecondsAfterTheFrameIsShown)
{
    startTaking(GetParam().startMs);
    EXPECT_TRUE(m_isSplashUpWhileBuilding);
    EXPECT_EQ(m_clock.sleepsMs(), GetParam().sleepsMs);
    // When no sleep is expected this loop has nothing to check, and the checks after it carry the
    // case.
    for (const bool isShown : m_clock.m_isFrameShownAtSleep)
        EXPECT_TRUE(isShown) << "the sleep came before the frame was shown and made the top window";
    EXPECT_EQ(findSplash(), nullptr);
    TesselinkFrame* const pFrame = testApp().GetMainFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), pFrame);
}

// The sleep is 3000 ms less the building time: 1200 leaves 1800, 2999 leaves 1, and 3000 leaves
// nothing to sleep.
INSTANTIATE_TEST_SUITE_P(Cases, SplashTime,
                         ::testing::Values(SplashCase{"Quick", 1200, {1800}}, SplashCase{"LastMillisecond", 2999, {1}},
                                           SplashCase{"ThreeSeconds", 3000, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, KeepsTheSplashTimeWhenTheFrameCannotBeBuilt)
{
    // The return type must be written out: the body only throws, so it would be deduced as void
    // and not fit the factory's signature.
    testApp().SetFrameFactory([this](const wxString&, int, wchar_t**) -> TesselinkFrame* {
        m_clock.advanceMs(1200);
        throw std::runtime_error("no frame");
    });
    // The exception reaches the caller, but the splash is still held for its remaining 3000 - 1200
    // = 1800 ms and then removed.
    EXPECT_THROW(testApp().RunStartUp({"Tesselink"}), std::runtime_error);
    EXPECT_EQ(m_clock.sleepsMs(), std::vector<unsigned long>{1800});
    EXPECT_EQ(findSplash(), nullptr);
}

struct ScreenCase
{
    const char* name;
    wxSystemScreenType screen;
    wxSize splashSize;
};
class SplashPicture : public StartUp, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(SplashPicture, IsTheIconOnScreensBelowDesktopSize)
{
    // Must come before RunStartUp, which chooses the picture.
    wxSystemSettings::SetScreenType(GetParam().screen);
    // Stays at 0 x 0 if no splash is found, which matches none of the expected sizes, so a missing
    // splash fails the test.
    wxSize shown;
    // The size is read while the frame is being built, because the splash is gone once RunStartUp
    // returns.
    testApp().SetFrameFactory([&shown](const wxString& title, int argumentCount, wchar_t** arguments) {
        if (wxSplashScreen* pSplash = findSplash())
            shown = pSplash->GetSplashWindow()->GetBitmap().GetSize();
        return testApp().BuildViewerFrame(title, argumentCount, arguments);
    });
    ASSERT_TRUE(testApp().RunStartUp({"Tesselink"}));
    EXPECT_EQ(shown, GetParam().splashSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplashPicture,
                         ::testing::Values(ScreenCase{"Desktop", wxSYS_SCREEN_DESKTOP, wxSize(480, 270)},
                                           ScreenCase{"Pda", wxSYS_SCREEN_PDA, wxSize(32, 32)},
                                           ScreenCase{"Small", wxSYS_SCREEN_SMALL, wxSize(32, 32)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program runs with DISPLAY pointing nowhere (CTest sets it so): it must take its fixture's server.
TEST(FixtureDisplay, IsTheServerOfTheFixturesFolder)
{
    const char* const pFolder = std::getenv("ZV_TESSELINK_XVFB_DIR");
    ASSERT_NE(pFolder, nullptr);
    // The file holds the bare display number: 99 in it would have to appear as ":99" in DISPLAY.
    std::ifstream file(std::string(pFolder) + "/display");
    int display = -1;
    ASSERT_TRUE(file >> display);
    EXPECT_EQ(std::string(std::getenv("DISPLAY")), ":" + std::to_string(display));
    EXPECT_EQ(std::string(std::getenv("XAUTHORITY")), std::string(pFolder) + "/Xauthority");
}

TEST(EventTypes, AreEighteenConsecutiveNewTypes)
{
    // The order of this list matters. wxNewEventType hands out rising numbers, so the list has to
    // follow the order in which the types are created, and a new type belongs at the matching
    // place here.
    const wxEventType types[] = {imageReadyEvent,
                                 imageSkippedEvent,
                                 toggleDisplayArea,
                                 liveModeAborted,
                                 sequenceReadyEvent,
                                 imageInfoEvent,
                                 refreshAOIControls,
                                 refreshCurrentPixelData,
                                 saveImage,
                                 imageCanvasSelected,
                                 imageCanvasFullScreen,
                                 monitorImageClosed,
                                 featureChangedCallbackReceived,
                                 imageTimeoutEvent,
                                 endFullScreenMode,
                                 deviceRegistersValidChanged,
                                 snapshotButtonHit,
                                 methodExecutionDone};
    ASSERT_EQ(std::size(types), 18u);
    for (size_t i = 0; i < std::size(types); ++i)
        EXPECT_EQ(types[i], types[0] + static_cast<wxEventType>(i)) << "event type " << i;
    // Made by wxNewEventType after wxWidgets' own.
    EXPECT_GT(types[0], wxEVT_MENU);
}

// The case holds a function that makes the event, since the event classes differ and each run
// needs an event of its own. The result follows wxWidgets' convention for FilterEvent: 1 means
// handled, go no further; -1 means carry on as usual.
struct FilterCase
{
    const char* name;
    std::function<wxEvent*()> make;
    int result;
};
class EscapeFilter : public TesselinkGuiTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(EscapeFilter, SwallowsEscapeAndPassesTheRest)
{
    // The case's function returns a plain new pointer, and the test takes ownership of it here.
    const std::unique_ptr<wxEvent> pEvent(GetParam().make());
    EXPECT_EQ(testApp().FilterEvent(*pEvent), GetParam().result);
}

// The caller owns the returned event. The key code is set through the public member because the
// constructor takes only the type.
wxKeyEvent* keyEvent(wxEventType type, int code)
{
    auto* pEvent = new wxKeyEvent(type);
    pEvent->m_keyCode = code;
    return pEvent;
}

// Only Escape being pressed is swallowed. Another key, the release of Escape and a mouse click
// each differ from it in one respect or more and must pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeFilter,
    ::testing::Values(FilterCase{"Escape", [] { return keyEvent(wxEVT_KEY_DOWN, WXK_ESCAPE); }, 1},
                      FilterCase{"LetterA", [] { return keyEvent(wxEVT_KEY_DOWN, 'A'); }, -1},
                      FilterCase{"EscapeReleased", [] { return keyEvent(wxEVT_KEY_UP, WXK_ESCAPE); }, -1},
                      FilterCase{"MouseClick", [] { return new wxMouseEvent(wxEVT_LEFT_DOWN); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, EscapeEndsTheFullScreenModeOfTheFrame)
{
    startTaking(3000);
    TesselinkFrame* const pFrame = testApp().GetMainFrame();
    pFrame->ShowFullScreen(true, wxFULLSCREEN_ALL);
    ASSERT_TRUE(pFrame->IsFullScreen());
    const std::unique_ptr<wxKeyEvent> pEscape(keyEvent(wxEVT_KEY_DOWN, WXK_ESCAPE));
    // The filter is called directly, without a real key press. Full screen must have ended by the
    // time it returns, as no events are processed before the next check.
    EXPECT_EQ(testApp().FilterEvent(*pEscape), 1);
    EXPECT_FALSE(pFrame->IsFullScreen());
}

// wxWidgets would rethrow an exception that leaves a handler and end the viewer; it is written to the log and the
// viewer goes on.
TEST_F(StartUp, ReportsAnExceptionOfAnEventHandlerAndGoesOn)
{
    startTaking(3000);
    TesselinkFrame* const pFrame = testApp().GetMainFrame();
    auto* pOther = new wxFrame(nullptr, wxID_ANY, "Thrower", wxPoint(700, 500), wxSize(200, 100));
    auto* pButton = new wxButton(pOther, wxID_ANY, "Throw", wxPoint(10, 10), wxSize(120, 40));
    int clicks = 0;
    // The click is counted before the throw, since nothing after raiseException would run.
    pButton->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) {
        ++clicks;
        Vexlor::acquire::ExceptionFactory::raiseException("OnThrow", 5, DMR_DEV_NOT_FOUND, "Device not found");
    });
    // The simulator moves the real pointer to screen coordinates, so the button must be on the
    // screen before it can be clicked.
    showAndPaint(pOther);
    wxTextCtrl* const pLog = TesselinkFrameTestAccess(*pFrame).logWindow();
    // The log may already hold messages from the start. Marking its end lets the test compare just
    // the text added by the clicks.
    const long before = pLog->GetLastPosition();

    wxUIActionSimulator simulator;
    // The second click shows that events are still delivered after the first exception.
    for (int click = 1; click <= 2; ++click) {
        simulator.MouseMove(pButton->GetScreenRect().GetPosition() + wxPoint(20, 20));
        simulator.MouseClick();
        ASSERT_TRUE(pumpUntil([&] { return clicks == click && pLog->GetValue().Contains("Error origin"); }))
            << "click " << click << ", log: " << pLog->GetValue().utf8_string();
    }
    EXPECT_EQ(pLog->GetRange(before, pLog->GetLastPosition()),
              "\nDevice not found(DMR_DEV_NOT_FOUND)\nError origin: OnThrow (line: 5).\n"
              "\nDevice not found(DMR_DEV_NOT_FOUND)\nError origin: OnThrow (line: 5).\n");
    wxTextAttr style;
    // Position before holds the leading line break, so before + 3 is the "v" of "Device", inside
    // the reported message.
    ASSERT_TRUE(pLog->GetStyle(before + 3, style));
    EXPECT_EQ(style.GetTextColour(), *wxRED);
}

// The program as a user runs it: started, its window on the screen, closed by the window manager's close request.
class Program : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        // The id is positive only while a child has been started and not yet collected, as when an
        // assertion ended the test early. The waitpid after the kill keeps the child from
        // remaining as a zombie.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pDisplay != nullptr)
            XCloseDisplay(m_pDisplay);
        TesselinkGuiTest::TearDown();
    }

    // The top-level window whose name starts with prefix, 0 when there is none yet.
    Window findWindow(const std::string& prefix) const
    {
        Window root = 0, parent = 0;
        Window* pChildren = nullptr;
        unsigned int count = 0;
        // Lists only the direct children of the root window, where a top-level window is found as
        // long as no window manager puts it into a frame of its own.
        if (XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &count) == 0)
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* pName = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(m_pDisplay, pChildren[i], &pName) != 0 && pName != nullptr) {
                // Searching backwards from position 0 can match only at the start of the name.
                // IsViewable leaves out windows that exist but are not yet mapped.
                if (std::string(pName).rfind(prefix, 0) == 0 &&
                    XGetWindowAttributes(m_pDisplay, pChildren[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    found = pChildren[i];
                // Xlib allocates both the name and the list of children, and the caller has to
                // release them.
                XFree(pName);
            }
        }
        if (pChildren != nullptr)
            XFree(pChildren);
        return found;
    }

    pid_t m_pid = -1;
    Display* m_pDisplay = nullptr;
};

// Xlib's default handler ends the process on an error. Windows of another program can vanish
// between being listed and being queried, so such errors must not end the test; the calls' return
// values tell of the failure instead.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

TEST_F(Program, ShowsItsWindowAndEndsWhenTheWindowIsClosed)
{
    // A connection of the test's own, separate from that of wxWidgets, used to watch the started
    // program from outside.
    m_pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(m_pDisplay, nullptr);
    XSetErrorHandler(ignoreXErrors);
    // The argument list of posix_spawn wants writable strings, hence an array copy of the literal.
    // The null pointer ends the list.
    char program[] = ZV_TESSELINK_PROGRAM;
    char* arguments[] = {program, nullptr};
    // posix_spawn returns the error number itself, 0 on success.
    ASSERT_EQ(posix_spawn(&m_pid, program, nullptr, nullptr, arguments, environ), 0);

    Window window = 0;
    ASSERT_TRUE(pumpUntil([&] { return (window = findWindow("Tesselink(")) != 0; }, std::chrono::seconds(60)))
        << "no main window";
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(m_pDisplay, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 700);
    // The first display lies right of the property grid (a third of the width) and above the log: without an image
    // it shows the panel's grey under its darker hatch.
    const int x = 341 + (1024 - 341) / 2;
    // The numbers are those of a 1024 x 700 window: 341 is a third of the width and 525 three
    // quarters of the height. That gives x = 341 + 683 / 2 = 682 and y = 262, near the middle of
    // the display area.
    const int y = 525 / 2;
    constexpr int kSide = 16;
    int panelPixels = 0;
    int hatchPixels = 0;
    unsigned long other = 0;
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Reading the image fails while the window cannot be read on the screen; the test then
            // simply tries again.
            XImage* pImage = XGetImage(m_pDisplay, window, x, y, kSide, kSide, AllPlanes, ZPixmap);
            if (pImage == nullptr)
                return false;
            // The counts live outside the lambda so that the failure message can show them, and
            // are therefore restarted at each try.
            panelPixels = 0;
            hatchPixels = 0;
            other = 0;
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i) {
                    const unsigned long pixel = XGetPixel(pImage, i, j);
                    // Multiplying the lowest byte by 0x010101 repeats it in all three channels, so
                    // the comparison below holds only for greys. 0xA0A0A0 passes and counts as
                    // hatch, while 0xC8A0A0 does not and lands in other.
                    const unsigned long grey = pixel & 0xFF;
                    if (pixel == 0xC8C8C8)
                        ++panelPixels;
                    else if (pixel == grey * 0x010101 && grey >= 0x80 && grey < 0xC8)
                        ++hatchPixels;
                    else
                        other = pixel;
                }
            XDestroyImage(pImage);
            // Both greys must be present and no other colour noted. A window that is only partly
            // painted fails this and is sampled again, for up to 20 seconds.
            return panelPixels > 0 && hatchPixels > 0 && other == 0;
        },
        std::chrono::seconds(20)))
        << std::hex << panelPixels << " panel, " << hatchPixels << " hatch pixels, other 0x" << other;

    // Builds the message with which a window manager asks a window to close. The program closes
    // itself in answer, so its normal way out is tested, unlike with a kill.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_pDisplay, window, False, NoEventMask, &close);
    // XSendEvent only queues the message. The wait below makes no Xlib call on this connection, so
    // without the flush the program might never receive it.
    XFlush(m_pDisplay);

    int status = 0;
    // WNOHANG makes waitpid return at once, with 0 while the program still runs, so events keep
    // being pumped between the tries.
    ASSERT_TRUE(pumpUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(60)))
        << "the program did not end";
    // The child has been collected and its id may be given to another process, so TearDown must
    // not send a kill to it.
    m_pid = -1;
    // Tells a normal end from one by a signal; the exit code checked next has a meaning only after
    // a normal end.
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
