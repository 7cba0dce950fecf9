// The device data handler over the simulated cameras VD000001 and VD000002, drawing its trees on the page of a
// property grid manager in a test frame that is also the event target of the capture threads and callbacks.
#include "CaptureThread.h"
#include "ClippedWindows.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "PixelProbes.h"
#include "PropGridGuiTest.h"
#include "RequestInfoData.h"
#include "ScopedSeam.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkEvents.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// A clock that moves by its step at every reading: each timed phase of a device opening lasts one step.
class SteppingDevicePropertyClock : public Clock
{
public:
    // The step is in microseconds: 7'000 makes two readings in a row lie 7 ms apart.
    explicit SteppingDevicePropertyClock(int64_t stepUs) : m_stepUs(stepUs) {}
    // fetch_add returns the time before the step, so the step is added once more to give the new
    // time: with a step of 7000 the readings are 7000, 14000, 21000. The addition is atomic, so
    // two threads never get the same reading.
    int64_t nowUs() const override { return m_nowUs.fetch_add(m_stepUs) + m_stepUs; }
    // Moves the simulated time on by ms * 1000 microseconds and returns at once, so a wait costs
    // the test no real time.
    void sleepMs(unsigned long ms) override { m_nowUs.fetch_add(static_cast<int64_t>(ms) * 1000); }

private:
    int64_t m_stepUs;
    // Read by the capture thread too.
    mutable std::atomic<int64_t> m_nowUs{0};
};

// The test frame, counting the deviceRegistersValidChanged events its event loop handles.
class DevicePropertyTestFrame : public PropGridTestFrame
{
public:
    // The handlers run when the test pumps the event loop, not when a thread queues an event. A
    // count is therefore current only after pumpPending or pumpUntil.
    DevicePropertyTestFrame()
    {
        // Events carrying another id than the frame's own are not counted, so a callback that
        // addresses the wrong receiver shows up as a missing event.
        Bind(deviceRegistersValidChanged, [this](wxCommandEvent& event) {
            if (event.GetId() == GetId())
                ++m_registersValidEvents;
        });
        // The receiver of a live capture thread's request information owns it.
        Bind(imageInfoEvent,
             [](wxCommandEvent&) {});
        // Lets a test wait for the first captured image before it asks the capture thread for it.
        Bind(imageReadyEvent, [this](wxCommandEvent&) { ++m_readyEvents; });
    }
    int registersValidEvents() const { return m_registersValidEvents; }
    int readyEvents() const { return m_readyEvents; }

private:
    std::atomic<int> m_registersValidEvents{0};
    int m_readyEvents = 0;
};

// The labels of the page's top-level grid items, in order.
std::vector<std::string> devicePropertyTopLevelLabels(wxPropertyGridPage* pPage)
{
    // Looks at the direct children of the root only: items nested inside a tree do not appear, so
    // one label stands for one tree.
    std::vector<std::string> labels;
    wxPGProperty* const pRoot = pPage->GetRoot();
    for (unsigned int i = 0; i < pRoot->GetChildCount(); ++i)
        labels.push_back(pRoot->Item(i)->GetLabel().ToStdString());
    return labels;
}

class DevicePropertyHandlerGuiTest : public TesselinkGuiTest
{
protected:
    // The frame has to exist before the handler, which draws on the frame's page and is therefore
    // created only at the first call of handler().
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_pFrame = new DevicePropertyTestFrame();
        showAndPaint(m_pFrame);
    }
    // The order matters: the handler goes while its page and event receiver still exist, then the
    // queue is emptied, and only then are the windows destroyed.
    void TearDown() override
    {
        // Ends the handler while the frame can still receive what the capture threads send on
        // their way out.
        m_pHandler.reset();
        // What the capture threads queued before they ended.
        pumpPending();
        // The storage goes after the handler and the pumped events, whose code may still read it.
        // A user level set by a test is discarded with this object.
        delete GlobalDataStorage::Instance();
        destroyAllWindows();
        TesselinkGuiTest::TearDown();
    }

    // Creates the handler at the first call and returns the same one later. fullTree counts only
    // in that first call, so a test of the full tree must call handler(true) before anything else,
    // open() included.
    DevicePropertyHandler& handler(bool fullTree = false)
    {
        if (!m_pHandler)
            m_pHandler = std::make_unique<DevicePropertyHandler>(m_pFrame->page(), false, fullTree, false);
        return *m_pHandler;
    }
    // As the frame does: the device chosen becomes the active one, then it is opened.
    wxString open(const char* pSerial)
    {
        // Activating comes first, so that opening already works on the active device and its trees
        // are drawn on the page. The text returned is the timing report, empty when the device was
        // open before.
        handler().SetActiveDevice(pSerial);
        return handler().OpenDriver(pSerial, m_pFrame, 1);
    }
    std::vector<std::string> labels() const { return devicePropertyTopLevelLabels(m_pFrame->page()); }

    // Not deleted through this pointer: TearDown destroys the windows together.
    DevicePropertyTestFrame* m_pFrame = nullptr;
    // Held by pointer so that TearDown can end it before the frame, and so that a test can choose
    // the mode in which it is created.
    std::unique_ptr<DevicePropertyHandler> m_pHandler;
};

// Runs on the stepping clock, which turns the durations in the report into predictable numbers,
// then opens the same device again and compares the thread and interface pointers.
TEST_F(DevicePropertyHandlerGuiTest, OpeningReportsEachPhaseAndASecondOpeningChangesNothing)
{
    // 7000 microseconds a reading: a phase timed by two readings in a row is reported as 7 ms.
    SteppingDevicePropertyClock clock(7'000);
    // Declared after the clock and thus destroyed before it, so the seam never refers to a clock
    // that is gone.
    const ScopedClock scopedClock(clock);
    // The phase after the opening also reads the clock elsewhere (the capture thread): only its shape is fixed.
    const std::string report = open(vexlortest::kCameraSerial).ToStdString();
    std::smatch match;
    // regex_match needs the whole report to fit, so an additional phase or line would fail here.
    // The first phase is fixed at 7 ms; the numbers of the second are captured and checked below.
    ASSERT_TRUE(
        std::regex_match(report, match,
                         std::regex(R"( \(7 ms, total: 7 ms\): Device open\n)"
                                    R"( \((\d+) ms, total: (\d+) ms\): Feature tree creation\(GUI overhead\)\n)")))
        << report;
    // A phase spans at least one clock step, hence 7 ms or more; further readings by the capture
    // thread can only lengthen it.
    EXPECT_GE(std::stoi(match[1]), 7);
    // The total includes the first phase of 7 ms: a second phase of 14 ms needs a total of at
    // least 21 ms.
    EXPECT_GE(std::stoi(match[2]), std::stoi(match[1]) + 7);
    // The three pointers start as null, so the assertions below prove that GetActiveDevice filled
    // them in.
    va::FunctionInterface* pFunctionInterface = nullptr;
    const va::Statistics* pStatistics = nullptr;
    CaptureThread* pThread = nullptr;
    va::Device* const pDev = handler().GetActiveDevice(&pFunctionInterface, &pStatistics, &pThread);
    ASSERT_NE(pDev, nullptr);
    EXPECT_EQ(pDev->serial.read(), vexlortest::kCameraSerial);
    ASSERT_NE(pFunctionInterface, nullptr);
    ASSERT_NE(pStatistics, nullptr);
    ASSERT_NE(pThread, nullptr);
    EXPECT_TRUE(pThread->IsRunning());

    // The empty report shows that no phase ran again. The pointers compared below show that the
    // running thread and the function interface were kept and not replaced.
    EXPECT_EQ(open(vexlortest::kCameraSerial), "");
    CaptureThread* pThreadAfter = nullptr;
    va::FunctionInterface* pFunctionInterfaceAfter = nullptr;
    // GetDeviceData looks the device up by its pointer, not by being active. Null is passed for
    // the statistics, which are not wanted here.
    EXPECT_TRUE(handler().GetDeviceData(pDev, &pFunctionInterfaceAfter, nullptr, &pThreadAfter));
    EXPECT_EQ(pThreadAfter, pThread);
    EXPECT_EQ(pFunctionInterfaceAfter, pFunctionInterface);

    // The simulated camera has none of the features the handler binds: no callback, no event.
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionMode().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionFrameCount().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionMemoryFrameCount().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceDeviceRegistersValid().isValid());
    // The queue is emptied first, as an event still waiting in it would not show in the count.
    pumpPending();
    EXPECT_EQ(m_pFrame->registersValidEvents(), 0);
    // Without a user ID to add, the default overlay text is the product name alone.
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), wxString(pDev->product.read()));
}

// Calls setters first and getters afterwards, so that a value stored without a device would come
// out again: the count of 4 set here must read back as 1, the overlay text as empty.
TEST_F(DevicePropertyHandlerGuiTest, WithoutActiveDeviceEveryGetterGivesItsDefault)
{
    handler().UpdateTreeMap();
    handler().SetActiveDeviceCustomOverlayData("ignored");
    handler().SetActiveDeviceImagesPerDisplayCount(4);
    handler().SetActiveDeviceSettingToDisplayDict({{1, 2}});
    // A marker address that is compared but never dereferenced. It must come back unchanged, which
    // shows that output parameters are left alone when there is no active device.
    va::FunctionInterface* pFunctionInterface = reinterpret_cast<va::FunctionInterface*>(0x1);
    EXPECT_EQ(handler().GetActiveDevice(&pFunctionInterface, nullptr, nullptr), nullptr);
    EXPECT_EQ(pFunctionInterface, reinterpret_cast<va::FunctionInterface*>(0x1));
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionMode().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionFrameCount().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionMemoryFrameCount().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceDeviceRegistersValid().isValid());
    EXPECT_EQ(handler().GetActiveDeviceImagesPerDisplayCount(), 1);
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "");
    EXPECT_TRUE(handler().GetActiveDeviceSequencerSetToDisplayMap().empty());
    EXPECT_TRUE(handler().GetActiveDeviceSettingToDisplayDict().empty());
    EXPECT_TRUE(handler().GetActiveDeviceSupportedWizards().empty());
    EXPECT_EQ(handler().GetActiveDeviceVideoStream(), nullptr);
    EXPECT_FALSE(handler().DoesActiveDeviceSupportWizard(wiPseudoHighQualityWhiteBalance));
    va::Component feature;
    // A non-empty start value, so that an untouched path can be told from one that was cleared.
    wxString path = "untouched";
    handler().GetActiveDeviceFeatureVsTimePlotInfo(feature, path);
    EXPECT_EQ(path, "untouched");
    // The tick does nothing without an active device.
    handler().ValidateTrees(false);
    EXPECT_TRUE(labels().empty());
}

// Gives the device settings of two kinds and closes it. What refers to the device's own features
// or settings must be gone; the image count and the custom overlay text must survive the closing
// and the next opening.
TEST_F(DevicePropertyHandlerGuiTest, ClosingResetsTheDeviceAndKeepsWhatTheUserSet)
{
    open(vexlortest::kCameraSerial);
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    va::Device* const pDev = handler().GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    handler().SetActiveDeviceImagesPerDisplayCount(3);
    handler().SetActiveDeviceCustomOverlayData("my camera");
    handler().SetActiveDeviceSettingToDisplayDict({{0, 1}});
    handler().SetActiveDeviceSequencerSetToDisplayMap({{2, 0}});
    handler().SetActiveDeviceFeatureVsTimePlotInfo(va::Component(pDev->hDev()), "Device/Serial");
    // The two fixed trees, "Driver" and "Device", and one tree for each entry of GetTreeProps.
    EXPECT_EQ(labels().size(), 2 + handler().GetTreeProps().size());

    handler().CloseDriver(vexlortest::kCameraSerial);
    // The device object outlives the closing: only the driver connection ends, so pDev can still
    // be queried and used as a key below.
    EXPECT_FALSE(pDev->isOpen());
    // The markers are not null, so the null checks below prove that the closing cleared the stored
    // pointers and that GetDeviceData wrote them out. Without an active device, by contrast,
    // output parameters stay as they were.
    CaptureThread* pThread = reinterpret_cast<CaptureThread*>(0x1);
    va::FunctionInterface* pFunctionInterface = reinterpret_cast<va::FunctionInterface*>(0x1);
    // Still true after the closing: the handler keeps its entry for the device, which is where the
    // image count and the custom text survive.
    EXPECT_TRUE(handler().GetDeviceData(pDev, &pFunctionInterface, nullptr, &pThread));
    EXPECT_EQ(pThread, nullptr);
    EXPECT_EQ(pFunctionInterface, nullptr);
    EXPECT_FALSE(handler().GetActiveDeviceDeviceRegistersValid().isValid());
    EXPECT_TRUE(handler().GetActiveDeviceSupportedWizards().empty());
    EXPECT_TRUE(handler().GetActiveDeviceSettingToDisplayDict().empty());
    EXPECT_TRUE(handler().GetActiveDeviceSequencerSetToDisplayMap().empty());
    // Starts from a valid handle, so an invalid feature afterwards can only come from the getter.
    va::Component feature(pDev->hDev());
    wxString path;
    handler().GetActiveDeviceFeatureVsTimePlotInfo(feature, path);
    EXPECT_FALSE(feature.isValid());
    EXPECT_EQ(path, "");
    EXPECT_EQ(handler().GetActiveDeviceImagesPerDisplayCount(), 3);
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "my camera");
    // The trees built from the driver's lists disappear with the driver; the two fixed trees stay
    // on the page.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Driver", "Device"}));

    // Opened again, the custom text still wins and the thread tiles as many images as before.
    open(vexlortest::kCameraSerial);
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "my camera");
    // pThread is null from the check above, so a value here belongs to the thread of the new
    // opening.
    handler().GetActiveDevice(nullptr, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    EXPECT_EQ(pThread->GetImagesPerDisplayCount(), 3);
}

// Observes the streams through their handles, as the stream objects must not be touched once the
// handler has deleted or replaced them. A real image is captured first, because a stream is
// created from a request.
TEST_F(DevicePropertyHandlerGuiTest, AReplacedStreamAndTheStreamOfAClosedDeviceAreClosed)
{
    // Without the libraries no stream can be created, so there is nothing to test.
    if (DMR_InitVideoStreamAPI(nullptr, 0) != 0)
        GTEST_SKIP() << "no FFmpeg libraries";
    open(vexlortest::kCameraSerial);
    CaptureThread* pThread = nullptr;
    va::FunctionInterface* pFunctionInterface = nullptr;
    handler().GetActiveDevice(&pFunctionInterface, nullptr, &pThread);
    ASSERT_NE(pThread, nullptr);
    ASSERT_EQ(pThread->RequestSingle(false), 0);
    // The image comes from the capture thread; pumping the event loop until the ready event
    // arrives avoids asking for it too early.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->readyEvents() > 0; }));
    RequestData shown;
    pThread->GetImageData(shown, idrmDefault);
    // A negative number would mean that no request is shown, and the lookup by number below needs
    // a valid one.
    ASSERT_GE(shown.requestNr, 0);
    const va::Request* const pRequest = pFunctionInterface->getRequest(shown.requestNr);
    // The caller gets a bare pointer and hands it to SetActiveDeviceVideoStream. The test itself
    // deletes no stream: ending them is what it expects of the handler.
    const auto makeStream = [&](const char* pName) {
        return new va::labs::VideoStream(homeFolder() + "/" + pName, pRequest, vcH264, 90, 0);
    };
    auto* const pFirst = makeStream("first.mp4");
    // Read before the stream is handed over, since the object may be gone when the state is asked
    // for later.
    const HDMR_VIDEO_STREAM hFirst = pFirst->getHandle();
    handler().SetActiveDeviceVideoStream(pFirst);
    EXPECT_EQ(handler().GetActiveDeviceVideoStream(), pFirst);
    // Running, not paused: the stream is open.
    EXPECT_EQ(DMR_IsVideoStreamPaused(hFirst), DMR_NOT_INITIALIZED);

    auto* const pSecond = makeStream("second.mp4");
    const HDMR_VIDEO_STREAM hSecond = pSecond->getHandle();
    handler().SetActiveDeviceVideoStream(pSecond);
    // The same handle gave DMR_NOT_INITIALIZED while the stream was running. The different code
    // now shows that replacing the stream ended it, while the second one goes on running.
    EXPECT_EQ(DMR_IsVideoStreamPaused(hFirst), -2029) << "the replaced stream is still open";
    EXPECT_EQ(DMR_IsVideoStreamPaused(hSecond), DMR_NOT_INITIALIZED);
    // The request is given back only now, after both streams have been created from it.
    pThread->UnlockRequest(shown.requestNr, false);

    // Closing the device must end the stream that is still set, and the getter must no longer hand
    // out its pointer.
    handler().CloseDriver(vexlortest::kCameraSerial);
    EXPECT_EQ(DMR_IsVideoStreamPaused(hSecond), -2029) << "the closed device's stream is still open";
    EXPECT_EQ(handler().GetActiveDeviceVideoStream(), nullptr);
}

// Switches back and forth between two open devices. Live mode and the state of the grid belong to
// a device: both are saved when it is left and restored when it becomes active again.
TEST_F(DevicePropertyHandlerGuiTest, SwitchingDevicesResumesLiveModeAndRestoresTheGridState)
{
    open(vexlortest::kCameraSerial);
    open(vexlortest::kSecondCameraSerial);
    // The second opening made the second camera active, so the first has to be chosen again before
    // its thread and trees can be used.
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    CaptureThread* pFirst = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pFirst);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(pFirst->SetLiveMode(true, false));
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    wxPGProperty* const pDevice = pGrid->GetPropertyByLabel("Device");
    ASSERT_NE(pDevice, nullptr);
    // Collapsing "Device", expanding "Driver" and selecting a child give the grid a state that can
    // be recognised after the trees have been rebuilt.
    pGrid->Collapse(pDevice);
    wxPGProperty* const pDriver = pGrid->GetPropertyByLabel("Driver");
    ASSERT_NE(pDriver, nullptr);
    pGrid->Expand(pDriver);
    ASSERT_TRUE(pDriver->GetChildCount() > 0);
    // Kept as a name and not as a pointer, because the grid items are deleted when the other
    // device's trees replace them.
    const wxString selectedName = pDriver->Item(0)->GetName();
    pGrid->SelectProperty(pDriver->Item(0));

    handler().SetActiveDevice(vexlortest::kSecondCameraSerial);
    // Leaving a device stops its live capture; the thread itself stays, so pFirst remains usable.
    EXPECT_FALSE(pFirst->GetLiveMode());
    CaptureThread* pSecond = nullptr;
    handler().GetActiveDevice(nullptr, nullptr, &pSecond);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_FALSE(pSecond->GetLiveMode());
    // One device's trees at a time.
    const std::vector<std::string> shown = labels();
    // Two would mean that the new trees were added below the old ones instead of replacing them.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Device"), 1);

    handler().SetActiveDevice(vexlortest::kCameraSerial);
    EXPECT_TRUE(pFirst->GetLiveMode());
    EXPECT_FALSE(pSecond->GetLiveMode());
    // Looked up anew: pDevice pointed into the trees that were removed by the switch.
    wxPGProperty* const pDeviceAgain = pGrid->GetPropertyByLabel("Device");
    ASSERT_NE(pDeviceAgain, nullptr);
    EXPECT_FALSE(pDeviceAgain->IsExpanded());
    ASSERT_NE(pGrid->GetSelection(), nullptr);
    EXPECT_EQ(pGrid->GetSelection()->GetName(), selectedName);

    // The stopped device stays stopped when it comes back.
    handler().SetActiveDevice(vexlortest::kSecondCameraSerial);
    // A second round trip, to show that live mode is remembered for each device separately: the
    // first resumes each time, the second never starts.
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    handler().SetActiveDevice(vexlortest::kSecondCameraSerial);
    EXPECT_FALSE(pSecond->GetLiveMode());
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    EXPECT_TRUE(pFirst->GetLiveMode());
    // Stops the endless capture before the fixture takes the handler and the frame down.
    pFirst->SetLiveMode(false, false);
}

// The handle of the list at path below the device's driver list.
int devicePropertyListAt(va::Device& dev, const std::string& path)
{
    return va::ComponentLocator(dev.hDrv()).findComponent(path, 12);
}

// The title of a recommended list's tree: its display name, else its name.
std::string devicePropertyListTitle(int hList)
{
    const va::Component list(hList);
    const std::string displayName = list.compGetStringParam(sqObjDisplayName);
    return displayName.empty() ? list.name() : displayName;
}

std::vector<std::string> devicePropertyTreeTitles(const std::vector<std::string>& labels)
{
    // Leaves out the fixed "Driver" and "Device": from "Driver", "Device", "Info" remains "Info".
    // With fewer than two labels the result is empty, as begin() + 2 would lie past the end.
    return labels.size() < 2 ? std::vector<std::string>() : std::vector<std::string>(labels.begin() + 2, labels.end());
}

// Goes through the three sources of the driver trees in turn: the recommended paths, the list
// types of the developer view, and the standard table used when no recommended paths exist.
TEST_F(DevicePropertyHandlerGuiTest, ViewModesChooseTheDriverSubTrees)
{
    open(vexlortest::kCameraSerial);
    va::Device* const pDev = handler().GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    const va::Info info(pDev);
    ASSERT_TRUE(info.recommendedListsForUIs.isValid());
    // The handle is kept because the list of recommended paths is rewritten and later removed
    // through it.
    const HOBJ hRecommended = static_cast<HOBJ>(info.recommendedListsForUIs.hObj());

    // Standard view: one tree per recommended path, titled with the list's display name.
    std::vector<std::string> titles;
    std::vector<std::string> paths;
    // The expected titles are read from the driver itself, so the test does not depend on which
    // lists this device recommends.
    for (unsigned int i = 0; i < info.recommendedListsForUIs.valCount(); ++i) {
        const std::string path = info.recommendedListsForUIs.readS(static_cast<int>(i));
        paths.push_back(path);
        titles.push_back(devicePropertyListTitle(devicePropertyListAt(*pDev, path)));
    }
    ASSERT_GE(paths.size(), 3u);
    const std::vector<std::string> shown = labels();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
              (std::vector<std::string>{"Driver", "Device"}));
    EXPECT_EQ(devicePropertyTreeTitles(labels()), titles);
    ASSERT_EQ(handler().GetTreeProps().size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(handler().GetTreeProps()[i].path, paths[i]);
        // A tree built from a path has no list type; -1 marks that.
        EXPECT_EQ(handler().GetTreeProps()[i].listType, -1);
    }

    // A path naming no list gets no tree; each tree keeps the entry it was built from, also for its counter.
    vexlortest::tc::writeStringArray(hRecommended, {"Info", "NoSuchList", "Statistics", "NoSuchList", "System"});
    // Setting the view mode already in force rebuilds nothing. The detour through the developer
    // view makes the standard view read the changed paths.
    handler().SetViewMode(DevicePropertyHandler::vmDeveloper, false, false, false);
    handler().SetViewMode(DevicePropertyHandler::vmStandard, false, false, false);
    // Five paths, two of them without a list, give three trees. "Statistics" moves from position 2
    // in the paths to position 1 in the trees, so an entry taken by path position would be the
    // wrong one.
    const std::vector<std::string> builtPaths = {"Info", "Statistics", "System"};
    ASSERT_EQ(handler().GetTreeProps().size(), builtPaths.size());
    std::vector<std::string> builtTitles;
    for (size_t i = 0; i < builtPaths.size(); ++i) {
        EXPECT_EQ(handler().GetTreeProps()[i].path, builtPaths[i]);
        builtTitles.push_back(devicePropertyListTitle(devicePropertyListAt(*pDev, builtPaths[i])));
    }
    EXPECT_EQ(devicePropertyTreeTitles(labels()), builtTitles);
    // The tick stores the change counter of each list in its entry. With mixed-up entries a tree
    // would be compared with the counter of another list and redrawn at the wrong time, or not at
    // all.
    handler().ValidateTrees(false);
    for (size_t i = 0; i < builtPaths.size(); ++i)
        EXPECT_EQ(handler().GetTreeProps()[i].changedCounter,
                  va::Component(devicePropertyListAt(*pDev, builtPaths[i])).changedCounter())
            << builtPaths[i];

    // Developer view: the lists by type, titled with the type names, in the developer order.
    handler().SetViewMode(DevicePropertyHandler::vmDeveloper, false, false, false);
    EXPECT_EQ(handler().GetDisplayFlags(), dfDeveloperView);
    const std::vector<std::string> developerOrder = {"dmltCameraDescriptions",
                                                     "dmltDeviceSpecificData",
                                                     "dmltRequestCtrl",
                                                     "dmltInfo",
                                                     "dmltRequest",
                                                     "dmltIOSubSystem",
                                                     "dmltSetting",
                                                     "dmltStatistics",
                                                     "dmltSystemSettings",
                                                     "dmltImageMemoryManager"};
    const std::vector<std::string> developer = devicePropertyTreeTitles(labels());
    // Not every device has every list, so the expected titles are the known order reduced to those
    // shown. A wrong order fails the comparison, and so does an unknown or doubled title, which
    // makes the shown list longer than the expected one.
    std::vector<std::string> developerExpected;
    for (const std::string& caption : developerOrder)
        if (std::find(developer.begin(), developer.end(), caption) != developer.end())
            developerExpected.push_back(caption);
    EXPECT_EQ(developer, developerExpected);
    // Guards the comparison above, which two empty lists would also pass.
    EXPECT_GE(developer.size(), 5u);
    // A tall frame gives the rows room in the screenshot; pumping lets the new layout and painting
    // finish before it is taken.
    m_pFrame->SetSize(wxSize(560, 900));
    pumpPending();
    const wxImage shot = takeScreenshot(m_pFrame, "developerView");
    ASSERT_TRUE(shot.IsOk());
    // Every category row shows its label: the label column holds more than the row's background.
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    // Row rectangles are relative to the grid, the screenshot to the frame, so each row is shifted
    // by the grid's position.
    const wxPoint gridOrigin = rectIn(pGrid, m_pFrame).GetTopLeft();
    wxPGProperty* const pRoot = m_pFrame->page()->GetRoot();
    int lastRowBottom = 0;
    for (unsigned int i = 0; i < pRoot->GetChildCount(); ++i) {
        // The same item as first and last gives the rectangle of a single row.
        wxRect row = pGrid->GetPropertyRect(pRoot->Item(i), pRoot->Item(i));
        row.Offset(gridOrigin);
        // Ends 4 pixels before the splitter, so that neither the dividing line nor the value
        // column counts as label text.
        row.SetWidth(pGrid->GetSplitterPosition() - 4);
        // Sampled at the right end of the label column near the top edge, where a label starting
        // at the left does not reach.
        const wxColour background = pixelAt(shot, wxPoint(row.GetRight() - 1, row.y + 1));
        // If all pixels of the row match the background within the tolerance of 16, no text was
        // drawn. In a label column of 200 by 20 pixels, at least one of the 4000 must differ.
        EXPECT_LT(countPixels(shot, row, background, 16), row.width * row.height) << pRoot->Item(i)->GetLabel();
        // GetBottom is the last pixel row inside the rectangle: a row at y 20 with height 20 ends
        // at 39, and the next must start at 39 or below. The start value 0 lets the first row
        // begin at 0.
        EXPECT_GT(row.y, lastRowBottom - 1) << "rows in order";
        lastRowBottom = row.GetBottom();
    }

    // Without recommended lists the standard view shows the standard table.
    vexlortest::removeComponent(hRecommended);
    // The developer view was active, so this call does rebuild, now without the recommended paths.
    handler().SetViewMode(DevicePropertyHandler::vmStandard, false, false, false);
    const std::vector<std::string> standardOrder = {"Request Controls",
                                                    "Image Settings",
                                                    "Camera Descriptions",
                                                    "Digital I/O",
                                                    "Image Memory Manager",
                                                    "Info",
                                                    "Requests",
                                                    "Statistics",
                                                    "System Settings",
                                                    "Device Specific Data"};
    const std::vector<std::string> standard = devicePropertyTreeTitles(labels());
    // Reduced to the shown titles in the same way as for the developer view.
    std::vector<std::string> standardExpected;
    for (const std::string& caption : standardOrder)
        if (std::find(standard.begin(), standard.end(), caption) != standard.end())
            standardExpected.push_back(caption);
    EXPECT_EQ(standard, standardExpected);
    // Both views show the same lists and differ in titles and order, so their number must agree.
    EXPECT_EQ(standard.size(), developer.size());
    EXPECT_EQ(standard.front(), "Request Controls");
}

// Uses hiding as a probe: an item hidden by the test stays hidden until a draw visits it again.
// Whether the flag survives a tick therefore tells whether that tick redrew its tree.
TEST_F(DevicePropertyHandlerGuiTest, TheTickRedrawsOnlyWhatMovedAndEverythingAfterAUserLevelChange)
{
    open(vexlortest::kCameraSerial);
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    // The values in force: no rebuild, so the grid items stay the same objects.
    wxPGProperty* const pBefore = m_pFrame->grid()->GetPropertyByLabel("Statistics");
    ASSERT_NE(pBefore, nullptr);
    // A rebuild would delete the items and create new ones, so an unchanged pointer shows that the
    // call was recognised as no change.
    handler().SetViewMode(DevicePropertyHandler::vmStandard, false, false, false);
    EXPECT_EQ(m_pFrame->grid()->GetPropertyByLabel("Statistics"), pBefore);

    // The first ticks take in what is still pending from the opening. Otherwise the next tick
    // could redraw for that reason and show the hidden leaf again.
    handler().ValidateTrees(false);
    handler().ValidateTrees(false);
    // A leaf of a sub-list: only a draw that walks every list looks at it again and shows it.
    wxPGProperty* const pLeaf = m_pFrame->grid()->GetPropertyByName("System/MemoryInit/MemoryInitEnable");
    ASSERT_NE(pLeaf, nullptr);
    // The leaf must be visible at first, or the checks of the flag below would prove nothing.
    ASSERT_FALSE(pLeaf->HasFlag(wxPG_PROP_HIDDEN));
    m_pFrame->page()->HideProperty(pLeaf, true, wxPG_DONT_RECURSE);
    // No counter has moved and the user level is the same, so the tick must leave the leaf alone.
    handler().ValidateTrees(false);
    EXPECT_TRUE(pLeaf->HasFlag(wxPG_PROP_HIDDEN));

    // A change of the user level moves no change counter, so the tick has to notice it by itself
    // and draw all trees again.
    GlobalDataStorage::Instance()->userLevel = 2;
    handler().ValidateTrees(false);
    EXPECT_FALSE(pLeaf->HasFlag(wxPG_PROP_HIDDEN));
    // Hidden again, to show that the level change causes one full redraw and not one at every
    // tick.
    m_pFrame->page()->HideProperty(pLeaf, true, wxPG_DONT_RECURSE);
    handler().ValidateTrees(false);
    EXPECT_TRUE(pLeaf->HasFlag(wxPG_PROP_HIDDEN));
}

// The expansion set and the selection text are both input and output: applying them empties them,
// so that a later call cannot force an old state on the user again.
TEST_F(DevicePropertyHandlerGuiTest, ASavedSelectionIsSelectedOnceThenCleared)
{
    open(vexlortest::kCameraSerial);
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    wxPropertyGrid* const pGrid = m_pFrame->grid();
    wxPGProperty* const pDevice = pGrid->GetPropertyByLabel("Device");
    ASSERT_NE(pDevice, nullptr);
    // The unknown name stands for an item that has vanished since the state was saved; it must be
    // skipped without stopping the others.
    std::set<wxString> expanded{"no such item", pDevice->GetName()};
    wxString selected = pDevice->GetName();
    // Collapsed first, so that the expanded state checked below comes from the call.
    pGrid->Collapse(pDevice);
    handler().SetActiveDevicePropTreeExpansionData(pGrid, expanded, selected);
    EXPECT_TRUE(pDevice->IsExpanded());
    ASSERT_EQ(pGrid->GetSelection(), pDevice);
    EXPECT_TRUE(expanded.empty());
    EXPECT_TRUE(selected.empty());
    // With both containers empty, the second call must not bring the selection back.
    pGrid->ClearSelection();
    handler().SetActiveDevicePropTreeExpansionData(pGrid, expanded, selected);
    EXPECT_EQ(pGrid->GetSelection(), nullptr);

    // Saving adds to what is there and keeps the selection text without a selection.
    std::set<wxString> saved{"kept"};
    wxString savedSelection = "kept";
    // Nothing is selected at this point, so the text passed in is left as it was, while the names
    // of the expanded items join those already in the set.
    handler().GetActiveDevicePropTreeExpansionData(pGrid, saved, savedSelection);
    EXPECT_EQ(savedSelection, "kept");
    EXPECT_EQ(saved.count("kept"), 1u);
    EXPECT_EQ(saved.count(pDevice->GetName()), 1u);
    // A selection that no longer exists selects nothing and is cleared all the same.
    wxString gone = "gone";
    handler().SetActiveDevicePropTreeExpansionData(pGrid, saved, gone);
    EXPECT_EQ(pGrid->GetSelection(), nullptr);
    EXPECT_TRUE(gone.empty());
}

// In this mode one tree takes the place of the separate ones, and it stays on the page before the
// opening, after a forced validation and after the closing.
TEST_F(DevicePropertyHandlerGuiTest, FullTreeModeShowsOneTree)
{
    // The mode is fixed when the handler is created; after a call of open() it would be too late.
    handler(true);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Full Tree"}));
    const wxString report = open(vexlortest::kCameraSerial);
    EXPECT_NE(report.find("Full tree creation(GUI overhead)"), wxString::npos);
    handler().SetActiveDevice(vexlortest::kCameraSerial);
    handler().ValidateTrees(true);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Full Tree"}));
    handler().CloseDriver(vexlortest::kCameraSerial);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Full Tree"}));
}

} // namespace

namespace {

// The handler over the scripted GenICam camera, which has "DeviceRegistersValid" and "AcquisitionMode".
class DevicePropertyHandlerGenICamGuiTest : public DevicePropertyHandlerGuiTest
{
protected:
    // The skip returns before the fixture's own SetUp, so neither a frame nor a camera is created
    // in that case.
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        DevicePropertyHandlerGuiTest::SetUp();
    }
    // Takes the parts down against the order of their creation: the handler closes the device, the
    // manager lets go of the driver, and the camera they talk to goes last. After a skip the
    // members are empty, which reset() accepts.
    void TearDown() override
    {
        m_pHandler.reset();
        m_manager.reset();
        DevicePropertyHandlerGuiTest::TearDown();
        m_scripted.reset();
    }
    // The scripted camera with the script's features in the GenICam layout, opened by the handler as the active
    // device; userID: the value of "DeviceUserID" when the script has it.
    wxString openScripted(const ScriptedGenICamCamera::Script& script = {}, const std::string& userID = "")
    {
        // The camera is created once per test: a later call opens the same one again and ignores
        // its script and user ID.
        if (!m_scripted) {
            m_scripted.emplace(script);
            // The camera's own registers of its features.
            if (!userID.empty())
                m_scripted->client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167",
                                                  ScriptedGenICamCamera::kFirstFeatureRegister, userID);
            // Created after the camera and its registers are ready, so that the device can be
            // found when it is searched for below.
            m_manager.emplace();
        }
        // The trailing star makes the serial a pattern, which matches whatever may follow the
        // scripted serial.
        va::Device* const pDev =
            m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // An exception, because the assertion macros of gtest return without a value and cannot be
        // used in a function that returns a string.
        if (pDev == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // Written before the opening, as the layout determines which features the handler finds
        // and binds when it opens the device.
        pDev->interfaceLayout.write(va::dilGenICam);
        // The full serial as the driver reports it, needed by the tests to close the device and
        // open it again.
        m_serial = pDev->serial.read();
        return open(m_serial.c_str());
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::string m_serial;
};

// The counterpart of the simulated camera, which lacks these features: here they are bound at the
// opening, reported once and released at the closing.
TEST_F(DevicePropertyHandlerGenICamGuiTest, BindsTheFeaturesAndTellsTheFrameOnceUntilTheDeviceCloses)
{
    // A non-empty report shows that the device was really opened by this call.
    EXPECT_NE(openScripted(), "");
    va::Device* const pDev = handler().GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    EXPECT_TRUE(handler().GetActiveDeviceDeviceRegistersValid().isValid());
    EXPECT_TRUE(handler().GetActiveDeviceAcquisitionMode().isValid());
    // Exactly one event for the initial state.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->registersValidEvents() >= 1; }));
    // pumpUntil stops at the first event. Emptying the queue afterwards would reveal a second one.
    pumpPending();
    EXPECT_EQ(m_pFrame->registersValidEvents(), 1);
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), wxString(pDev->product.read()));

    handler().CloseDriver(m_serial);
    EXPECT_FALSE(handler().GetActiveDeviceDeviceRegistersValid().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionMode().isValid());
    EXPECT_FALSE(handler().GetActiveDeviceAcquisitionFrameCount().isValid());
    // Neither the closing nor the release of the features may queue a further event, so the count
    // stays at 1.
    pumpPending();
    EXPECT_EQ(m_pFrame->registersValidEvents(), 1);
}

// The camera changes "DeviceRegistersValid" on another thread, over and over: each change runs the callback on that
// thread, which only queues an event for the frame; once CloseDriver has returned no event is queued any more. The
// writer stops before the close: a write of a GenICam feature racing the device's close is the GenTL driver's own
// matter.
TEST_F(DevicePropertyHandlerGenICamGuiTest, CallbacksFromAnotherThreadAreQueuedAndNoneArriveAfterTheClose)
{
    openScripted();
    // Fetched on the test's thread. The writer uses just the handle and builds its own property
    // object from it, without calling the handler from a second thread.
    const va::EnumPropertyI<va::TBoolean> registersValid = handler().GetActiveDeviceDeviceRegistersValid();
    ASSERT_TRUE(registersValid.isValid());
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->registersValidEvents() >= 1; }));
    pumpPending();
    // The event for the initial state is already counted, so the writes are measured from here.
    const int eventsBefore = m_pFrame->registersValidEvents();
    constexpr int kWrites = 40;
    // The values alternate 1, 0, 1, 0 up to write 40, which writes 0, so that no two writes in a
    // row are the same.
    std::thread writer([&] {
        for (int i = 1; i <= kWrites; ++i)
            va::PropertyI(registersValid.hObj()).write(i % 2);
    });
    writer.join();
    // The events are handled here and not while the writer runs. All 40 must arrive: changes that
    // follow quickly must not be merged into one event.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->registersValidEvents() >= eventsBefore + kWrites; }))
        << m_pFrame->registersValidEvents() - eventsBefore << " of " << kWrites << " changes told";
    handler().CloseDriver(m_serial);
    // Taken after CloseDriver has returned; an event queued later would raise the count in the
    // pump that follows.
    const int eventsAtClose = m_pFrame->registersValidEvents();
    pumpPending();
    EXPECT_EQ(m_pFrame->registersValidEvents(), eventsAtClose);
}

// "DeviceUserID" as the camera's own string feature at its first feature register.
ScriptedGenICamCamera::Script devicePropertyUserIDScript()
{
    // Names the feature and describes its node in the camera's XML. The address must be the
    // register that openScripted fills with the user ID, and the ID has to fit into 16 bytes.
    ScriptedGenICamCamera::Script script;
    script.features.push_back("DeviceUserID");
    script.nodes = "<StringReg Name=\"DeviceUserID\"><Address>" +
                   std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister) +
                   "</Address><Length>16</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>";
    return script;
}

// Follows the overlay text from its default, product and user ID, to a custom text that outlasts a
// closing and opening, and finally to an empty custom text.
TEST_F(DevicePropertyHandlerGenICamGuiTest, TheOverlayTextNamesTheProductAndTheUserID)
{
    openScripted(devicePropertyUserIDScript(), "cam1");
    va::Device* const pDev = handler().GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    const wxString product(pDev->product.read());
    ASSERT_FALSE(product.empty());
    // The user ID follows the product name in brackets; on a camera without this feature the name
    // stands alone.
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), product + " (cam1)");

    // A custom text wins, and the default is not built again at the next opening.
    handler().SetActiveDeviceCustomOverlayData("line 3");
    handler().CloseDriver(m_serial);
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "line 3");
    open(m_serial.c_str());
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "line 3");
    // An empty text counts as a custom text as well: the overlay becomes empty and does not return
    // to the product name.
    handler().SetActiveDeviceCustomOverlayData("");
    EXPECT_EQ(handler().GetActiveDeviceOverlayData(), "");
}

} // namespace
