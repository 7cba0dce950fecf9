// main of the viewer's window tests: the X server is the one whose display number the program's CTest fixture wrote
// (xvfbFixture, folder in ZV_TESSELINK_XVFB_DIR); the DISPLAY the program inherited is never used.
#include "TesselinkTestApp.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/evtloop.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool useFixtureDisplay()
{
    const char* const pFolder = std::getenv("ZV_TESSELINK_XVFB_DIR");
    if (pFolder == nullptr) {
        std::fprintf(stderr, "tesselink_gui_test: ZV_TESSELINK_XVFB_DIR is not set: the folder of an X server "
                             "started by apps/tesselink/testsupport/xvfbFixture (ctest starts one)\n");
        return false;
    }
    const std::string folder = pFolder;
    std::ifstream file(folder + "/display");
    int display = -1;
    if (!(file >> display) || display < 0) {
        std::fprintf(stderr, "tesselink_gui_test: no display number in %s/display\n", folder.c_str());
        return false;
    }
    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    setenv("XAUTHORITY", (folder + "/Xauthority").c_str(), 1);
    // X11 only, and nothing of the desktop session: no accessibility bus, settings in memory.
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

// A failed wxWidgets assertion fails the running case instead of opening a modal box that no one answers.
void failTheCase(const wxString& file, int line, const wxString& function, const wxString& condition,
                 const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wxWidgets assertion failed in " << function.utf8_str().data() << ": " << condition.utf8_str().data()
        << (message.empty() ? "" : " (") << message.utf8_str().data() << (message.empty() ? "" : ")");
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest's discovery) needs no window.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!useFixtureDisplay())
        return 1;
    unsetenv("GENICAM_ROOT");
    wxApp::SetInstance(new TesselinkTestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "tesselink_gui_test: wxWidgets could not start on DISPLAY %s\n", std::getenv("DISPLAY"));
        return 1;
    }
    wxSetAssertHandler(failTheCase);
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        wxGUIEventLoop loop;
        wxEventLoopActivator activator(&loop);
        result = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
