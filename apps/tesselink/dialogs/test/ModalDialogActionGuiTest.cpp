// The window tests' watch for a modal dialog that a handler opens: one act per showing, also when the act's close
// request is still waiting as the watch looks again.
#include "ModalDialog.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>

#include <chrono>
#include <thread>

namespace {

class ModalDialogActionTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(20, 20), wxSize(400, 300));
        showAndPaint(m_pFrame);
    }
    void TearDown() override
    {
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    wxFrame* m_pFrame = nullptr;
};

// The close box's request runs from the toolkit's idle queue, after a timer that is due: an act that takes longer
// than the watch's period finds the watch due again while its dialog is still modal.
TEST_F(ModalDialogActionTest, AnActWhoseCloseRequestIsStillPendingRunsOnce)
{
    wxDialog dialog(m_pFrame, wxID_ANY, "Modal", wxDefaultPosition, wxSize(200, 100));
    int closeCount = 0;
    dialog.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent&) {
        ++closeCount;
        dialog.EndModal(wxID_CANCEL);
    });
    ScopedModalDialogAction action([](wxDialog& shown) {
        requestClose(&shown);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(action.actedCount(), 1);
    EXPECT_EQ(closeCount, 1);
}

} // namespace
