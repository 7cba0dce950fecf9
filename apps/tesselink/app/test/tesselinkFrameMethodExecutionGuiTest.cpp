// Method calls of the main frame: the method execution thread, its hand-over of calls and results, the switch to
// synchronous calls, the grid tick while a call runs, and the frame's error box options.
#include "../../propgrid/test/PropGridGuiTest.h"
#include "EventPump.h"
#include "MethodExecutionData.h"
#include "MethodExecutionThread.h"
#include "MethodObject.h"
#include "OptionsDlg.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkEvents.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "privateNetwork.h"

#include <gtest/gtest.h>

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs method calls through the main frame and through a bare worker thread, and compares what the
// called functions recorded with what comes back as completion events. Two functions registered in
// the fixture list stand in for driver methods: one notes its parameter, the other blocks on a
// latch. Both reach the test's record through a pointer handed over at registration, so its mutex
// guards it between the worker and the GUI thread. Results sit in the event queue until the test
// pumps it. The timeout bounds both waits on the record, so a lost signal ends in a failure
// instead of a hang.
constexpr auto kMethodLatchTimeout = std::chrono::seconds(30);

// What the test methods share with the test: the parameters of every call in order, and a latch the waiting
// method holds until the test opens it.
struct MethodExecutionRecord
{
    // Held by the two functions and the helpers while they touch the fields. The tests read calls
    // without it once the worker has finished the calls concerned.
    std::mutex mutex;
    // Signals two different things, the start of the waiting method and the opening of the latch.
    // Waiters therefore pass a predicate and the notifiers wake everyone.
    std::condition_variable changed;
    std::vector<std::string> calls;
    bool isLatchOpen = false;
    bool hasStarted = false;
    bool hasFinished = false;
    // What the recording method returns. Set it before the call is made; a negative number makes
    // the call count as failed.
    int result = 0;

    // May be called repeatedly and before the method waits: the flag stays true, so a later wait
    // passes straight through.
    void openLatch()
    {
        std::scoped_lock lock(mutex);
        isLatchOpen = true;
        changed.notify_all();
    }
};

// The address given to addMethod comes back as the first user record. The record must therefore
// outlive any call still queued or running.
MethodExecutionRecord& methodExecutionRecordOf(ParamRecord* pUserRecords)
{
    return *static_cast<MethodExecutionRecord*>(pUserRecords[0].value.ptrRep);
}

// Runs on whichever thread executes the call, the worker or the GUI thread, hence the lock around
// the shared vector.
int methodExecutionRecording(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t, ParamRecord* pCallerRecords,
                             size_t callerRecordCount)
{
    MethodExecutionRecord& record = methodExecutionRecordOf(pUserRecords);
    std::scoped_lock lock(record.mutex);
    // A call without parameters or with a null string is noted as "", since a std::string must not
    // be built from a null pointer.
    record.calls.emplace_back(
        callerRecordCount > 0 && pCallerRecords[0].value.pcRep != nullptr ? pCallerRecords[0].value.pcRep : "");
    return record.result;
}

// Returns 1 when the latch was opened and -1 when the wait timed out, so the "returned 1(1)" in
// the log also tells that the latch let the call go.
int methodExecutionWaiting(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t, ParamRecord*, size_t)
{
    MethodExecutionRecord& record = methodExecutionRecordOf(pUserRecords);
    std::unique_lock lock(record.mutex);
    record.hasStarted = true;
    record.changed.notify_all();
    // The wait gives the mutex up while it sleeps. Otherwise neither waitUntilStarted() nor
    // openLatch() could get in while the call is held.
    const bool isOpen = record.changed.wait_for(lock, kMethodLatchTimeout, [&] { return record.isLatchOpen; });
    record.hasFinished = true;
    return isOpen ? 1 : -1;
}

// A frame that counts its grid ticks.
class TickCountingFrame : public TesselinkFrame
{
public:
    using TesselinkFrame::TesselinkFrame;
    // Does not call the base handler, so a tick leaves the grid alone and only raises the counter.
    void OnPropertyGridTimer() override { ++ticks; }
    int ticks = 0;
};

// Receives the completion events of a thread of its own; deletes their data.
class MethodExecutionReceiver : public wxEvtHandler
{
public:
    // The event carries a bare pointer, so the handler takes it into a unique_ptr and frees it
    // after copying the parameters. Their order in the vector is the order of arrival.
    MethodExecutionReceiver()
    {
        Bind(methodExecutionDone, [this](wxCommandEvent& event) {
            const std::unique_ptr<MethodExecutionData> pData(static_cast<MethodExecutionData*>(event.GetClientData()));
            parameters.push_back(pData->GetParameters());
        });
    }
    std::vector<wxString> parameters;
};

class TesselinkFrameMethodExecutionTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_hList = fixtureList();
        m_hRecording = vexlortest::addMethod(m_hList, "R@is", methodExecutionRecording, &m_record);
        m_hWaiting = vexlortest::addMethod(m_hList, "W@i", methodExecutionWaiting, &m_record);
    }
    void TearDown() override
    {
        // A test that stops early at a failed ASSERT can leave the method blocked on the worker.
        // Opening the latch before the base tears down lets that call return at once instead of
        // after 30 seconds.
        m_record.openLatch();
        PropGridGuiTest::TearDown();
    }

    TickCountingFrame* createCountingFrame()
    {
        // The program name sits in a writable array because argv holds non-const pointers. The
        // count of 1 passed below leaves out the closing null.
        wchar_t program[] = L"Tesselink";
        wchar_t* argv[] = {program, nullptr};
        auto* const pFrame = new TickCountingFrame("Tesselink(test)", wxDefaultPosition, wxDefaultSize, 1, argv);
        showAndPaint(pFrame);
        return pFrame;
    }
    // Names just the two options that matter here and leaves the other maps empty. Mind the order
    // of the flags: (true, false) means synchronous calls without error boxes.
    static std::unique_ptr<OptionsDlg> options(TesselinkFrame& frame, bool isSynchronous, bool areErrorsShown)
    {
        return std::make_unique<OptionsDlg>(
            &frame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
            std::map<OptionsDlg::TPropertyGrid, bool>{{OptionsDlg::pgSynchronousMethodExecution, isSynchronous}},
            std::map<OptionsDlg::TMiscellaneous, bool>{{OptionsDlg::mDisplayMethodExecutionErrors, areErrorsShown}});
    }
    // The caller gets a bare pointer and hands it straight to Post(), from where the thread or the
    // receiver of the completion event has to free it.
    MethodExecutionData* data(HOBJ hMethod, const wxString& parameters, const wxString& name)
    {
        return new MethodExecutionData(static_cast<int>(hMethod), parameters, " ", name);
    }
    static wxString logOf(TesselinkFrame& frame) { return TesselinkFrameTestAccess(frame).logWindow()->GetValue(); }
    // Blocks the GUI thread without pumping events. That works because the start is signalled by
    // the worker through the condition variable and not through the event queue.
    bool waitUntilStarted()
    {
        std::unique_lock lock(m_record.mutex);
        return m_record.changed.wait_for(lock, kMethodLatchTimeout, [&] { return m_record.hasStarted; });
    }

    HOBJ m_hList = 0;
    HOBJ m_hRecording = 0;
    HOBJ m_hWaiting = 0;
    MethodExecutionRecord m_record;
};

TEST_F(TesselinkFrameMethodExecutionTest, TwoQuickCallsRunAndReportInPostingOrder)
{
    TesselinkFrame* const pFrame = createFrame();
    pFrame->ConfigureMethodExecutionBehaviour(false);
    ASSERT_NE(pFrame->GetMethodExecutionThread(), nullptr);
    // Both calls are posted without pumping in between, so the second is queued before the frame
    // can have handled the result of the first.
    pFrame->GetMethodExecutionThread()->Post(data(m_hRecording, "first", "int R( char* )"));
    pFrame->GetMethodExecutionThread()->Post(data(m_hRecording, "second", "int R( char* )"));
    // The second report is the last one expected. Once it is in the log the worker is done with
    // both calls, and the vector can be read without the lock.
    ASSERT_TRUE(pumpUntil([&] { return logOf(*pFrame).Contains("( second )"); })) << logOf(*pFrame);
    EXPECT_EQ(m_record.calls, (std::vector<std::string>{"first", "second"}));
    const wxString log = logOf(*pFrame);
    EXPECT_LT(log.Find("Last call info: int R( char* )( first ) returned"),
              log.Find("Last call info: int R( char* )( second ) returned"));
    pFrame->ConfigureMethodExecutionBehaviour(true);
    EXPECT_EQ(pFrame->GetMethodExecutionThread(), nullptr);
}

TEST_F(TesselinkFrameMethodExecutionTest, SwitchingToSynchronousWaitsForTheRunningCall)
{
    TesselinkFrame* const pFrame = createFrame();
    pFrame->ConfigureMethodExecutionBehaviour(false);
    pFrame->GetMethodExecutionThread()->Post(data(m_hWaiting, "", "int W( void )"));
    // The call has to be inside the method before the switch begins, or there would be no running
    // call to wait for.
    ASSERT_TRUE(waitUntilStarted());
    std::atomic<bool> isConfiguring{false};
    // The switch blocks the GUI thread until the call returns, so another thread must open the
    // latch. The flag holds it back until the switch is about to start; opened earlier, the call
    // might already be over.
    std::thread opener([&] {
        while (!isConfiguring)
            std::this_thread::yield();
        m_record.openLatch();
    });
    isConfiguring = true;
    pFrame->ConfigureMethodExecutionBehaviour(true);
    {
        std::scoped_lock lock(m_record.mutex);
        // Looked at before any event is pumped: the call must have finished by the time the switch
        // returned.
        EXPECT_TRUE(m_record.hasFinished) << "the thread ended before its call returned";
    }
    opener.join();
    EXPECT_EQ(pFrame->GetMethodExecutionThread(), nullptr);
    // The finished call is still reported.
    EXPECT_TRUE(pumpUntil([&] { return logOf(*pFrame).Contains("Last call info: int W( void ) returned 1(1)"); }))
        << logOf(*pFrame);
}

TEST_F(TesselinkFrameMethodExecutionTest, CallsPostedBeforeTerminationAreExecutedOrDeletedNeverBoth)
{
    constexpr int kPosts = 50;
    MethodExecutionReceiver receiver;
    auto* const pThread = new MethodExecutionThread(&receiver, wxID_ANY);
    ASSERT_EQ(pThread->Create(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(pThread->Run(), wxTHREAD_NO_ERROR);
    for (int i = 0; i < kPosts; ++i)
        pThread->Post(data(m_hRecording, wxString::Format("%d", i), "int R( char* )"));
    // Blocks until the thread has ended. How many of the 50 calls ran by then depends on timing,
    // so the checks below use the sum: 20 executed calls would have to go with 30 discarded ones.
    pThread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    const int discarded = pThread->GetDiscardedCallCount();
    // The thread object outlives its run and belongs to the test, so the discarded count is read
    // before it is deleted.
    delete pThread;
    const size_t executed = m_record.calls.size();
    EXPECT_TRUE(pumpUntil([&] { return receiver.parameters.size() >= executed; }));
    // One more round after the expected number has arrived, so that a call reported twice would
    // show up in the count below.
    pumpPending();
    EXPECT_EQ(receiver.parameters.size(), executed) << "every executed call is reported once";
    EXPECT_EQ(static_cast<int>(executed) + discarded, kPosts);
    // Calls run in posting order, so the executed ones are the first of the 50 and report "0",
    // "1", "2" and so on without a gap.
    for (size_t i = 0; i < executed; ++i)
        EXPECT_EQ(receiver.parameters[i], wxString::Format("%zu", i));
}

TEST_F(TesselinkFrameMethodExecutionTest, GridTickIsSkippedWhileACallRuns)
{
    TickCountingFrame* const pFrame = createCountingFrame();
    // The accessor hands out a const reference, but stopping the timer and building an event from
    // it need a mutable one.
    wxTimer& timer = const_cast<wxTimer&>(pFrame->GetPropertyGridTimer());
    // Only the ticks the test sends count.
    timer.Stop();
    // Delivers ticks that were queued before the timer stopped, so they cannot be counted later.
    pumpPending();
    pFrame->ConfigureMethodExecutionBehaviour(false);
    wxTimerEvent tick(timer);
    ASSERT_EQ(tick.GetId(), teTimerPropertyGrid);
    // Creating and painting the frame may already have counted ticks, so the checks compare with
    // this number and not with 0.
    const int before = pFrame->ticks;
    pFrame->OnTimerCustom(tick);
    EXPECT_EQ(pFrame->ticks, before + 1);
    pFrame->GetMethodExecutionThread()->Post(data(m_hWaiting, "", "int W( void )"));
    ASSERT_TRUE(waitUntilStarted());
    // The latch is still closed, so the thread stays busy for certain while the next tick is sent.
    ASSERT_TRUE(pFrame->GetMethodExecutionThread()->IsBusy());
    pFrame->OnTimerCustom(tick);
    EXPECT_EQ(pFrame->ticks, before + 1);
    m_record.openLatch();
    ASSERT_TRUE(pumpUntil([&] { return logOf(*pFrame).Contains("int W( void ) returned"); }));
    pFrame->OnTimerCustom(tick);
    // Three ticks were sent and two counted: the one that fell into the call is dropped and not
    // made up for afterwards.
    EXPECT_EQ(pFrame->ticks, before + 2);
}

TEST_F(TesselinkFrameMethodExecutionTest, GridCallIsQueuedUnlessSynchronousIsChecked)
{
    TesselinkFrame* const pFrame = createFrame();
    pFrame->ConfigureMethodExecutionBehaviour(false);
    wxPropertyGridPage* const pPage = pFrame->GetPropertyGridManager()->GetPage(0);
    wxPGProperty* const pProperty = pPage->Append(new wxStringProperty("R", "R", "queued"));
    auto pItem = std::make_unique<MethodObject>(static_cast<int>(m_hRecording));
    pFrame->DoExecuteMethod(pProperty, pItem.get());
    // No event has been pumped since the call was queued, so even a worker that has already
    // finished cannot have its result in the log yet.
    EXPECT_FALSE(logOf(*pFrame).Contains("( queued )")) << "reported only through the completion event";
    // The grid item and its property may be gone before the result arrives.
    pItem.reset();
    pPage->DeleteProperty(pProperty);
    EXPECT_TRUE(pumpUntil([&] { return logOf(*pFrame).Contains("Last call info: int R( char* )( queued ) returned"); }))
        << logOf(*pFrame);

    // The worker from above is not shut down here. The checked option is what sends the next call
    // down the synchronous path.
    TesselinkFrameTestAccess(*pFrame).optionsDlg() = options(*pFrame, true, false);
    wxPGProperty* const pSyncProperty = pPage->Append(new wxStringProperty("S", "S", "now"));
    MethodObject syncItem(static_cast<int>(m_hRecording));
    pFrame->DoExecuteMethod(pSyncProperty, &syncItem);
    // Checked without pumping: the line can be there only because the call ran and was reported
    // before DoExecuteMethod() returned.
    EXPECT_TRUE(logOf(*pFrame).Contains("( now )")) << "ran on the GUI thread";
    pPage->DeleteProperty(pSyncProperty);
    EXPECT_EQ(m_record.calls, (std::vector<std::string>{"queued", "now"}));
}

TEST_F(TesselinkFrameMethodExecutionTest, NegativeResultBoxFollowsTheOptionAndEndsWithTheHint)
{
    TesselinkFrame* const pFrame = createFrame();
    m_record.result = -2102;
    TesselinkFrameTestAccess(*pFrame).optionsDlg() = options(*pFrame, true, false);
    MethodExecutionData quiet(static_cast<int>(m_hRecording), "a", " ", "int R( char* )");
    // Runs the recording method right here and keeps the result in the object, which is then
    // processed twice, first with the error box switched off and then with it on.
    quiet();
    pFrame->ProcessMethodExecutionResults(quiet);
    EXPECT_TRUE(prompt().asked().empty());
    EXPECT_TRUE(logOf(*pFrame).Contains("(-2102), execution time: "));

    TesselinkFrameTestAccess(*pFrame).optionsDlg() = options(*pFrame, true, true);
    prompt().expectMessage(wxOK, "Error code: -2102(");
    pFrame->ProcessMethodExecutionResults(quiet);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_TRUE(prompt().asked()[0].message.EndsWith(
        "\n\nTo get rid of these message boxes disable the 'Show Method Execution Errors' option\nunder 'Settings -> "
        "Property Grid'."))
        << prompt().asked()[0].message;
    EXPECT_FALSE(prompt().asked()[0].message.Contains("DeviceRegistersValid")) << "no device reports it";
}

// The scripted GenICam camera, whose "DeviceRegistersValid" reads 0, as the frame's active open device.
class TesselinkFrameMethodErrorHint : public TesselinkGuiTest
{
protected:
    // Takes things down in the reverse order of their creation in the test: the device manager,
    // then the frame with the base class, and the scripted camera last.
    void TearDown() override
    {
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    // Optional, so that a skipped test starts no camera and the test body decides when it appears.
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<Vexlor::acquire::DeviceManager> m_manager;
};

TEST_F(TesselinkFrameMethodErrorHint, NamesTheRegisterStateOnlyWhileItReadsFalse)
{
    namespace va = Vexlor::acquire;
    if (!zvtest::isInPrivateNetwork())
        GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
    m_scripted.emplace();
    TesselinkFrame* const pFrame = createFrame();
    const wxString optionHint = "\n\nTo get rid of these message boxes disable the 'Show Method Execution Errors' "
                                "option\nunder 'Settings -> Property Grid'.";
    wxString withoutDevice;
    // The method appends to the string it is given. Starting from an empty one leaves exactly the
    // added text to compare.
    pFrame->AppendCustomPropGridExecutionErrorMessage(withoutDevice);
    EXPECT_EQ(withoutDevice, optionHint);

    m_manager.emplace();
    va::Device* const pDev = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
    ASSERT_NE(pDev, nullptr);
    // Written before the driver is opened, so that the device opens with this interface layout.
    pDev->interfaceLayout.write(va::dilGenICam);
    DevicePropertyHandler& handler = TesselinkFrameTestAccess(*pFrame).devicePropertyHandler();
    handler.SetActiveDevice(pDev->serial.readS());
    handler.OpenDriver(pDev->serial.readS(), pFrame, 1);
    wxString invalid;
    pFrame->AppendCustomPropGridExecutionErrorMessage(invalid);
    EXPECT_EQ(invalid, "\n\nYour device currently reports to be in an invalid state(the 'DeviceRegistersValid' "
                       "property is 'False'). Resolving this may fix the current problem!" +
                           optionHint);

    // The device stays open and just the property changes. That the first hint disappears shows
    // the state is read anew for each message.
    handler.GetActiveDeviceDeviceRegistersValid().write(va::bTrue);
    wxString valid;
    pFrame->AppendCustomPropGridExecutionErrorMessage(valid);
    EXPECT_EQ(valid, optionHint);
}

} // namespace
