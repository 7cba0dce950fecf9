// What the frame does around a wizard: the layout recorded before and put back after it (also after the quick setup
// wizard and on the first run), the analysis plot page index, the setting stack, the selector values, the wizard the
// wizard tool opens, the one-shot white balance and the strings of a dictionary. The wizards themselves are not
// needed: the tests call these members around ConfigureGUIForWizard, as a wizard does.
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "OptionsDlg.h"
#include "PixelProbes.h"
#include "PlotCanvasImageAnalysis.h"
#include "PropData.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include "../../display/test/ImageCanvasTestAccess.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/menuitem.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace frameWizardSupportGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

class FrameWizardSupport : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        beforeFrame();
        m_pFrame = frame();
        m_pFrame->SetSize(1200, 900);
        showAndPaint(m_pFrame);
        // The start-up's device list refresh is logged; the tests read what follows it.
        TesselinkFrameTestAccess(*m_pFrame).logWindow()->Clear();
    }
    void TearDown() override
    {
        destroyAllWindows();
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        m_functions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }
    // What a fixture needs before the frame's device manager starts.
    virtual void beforeFrame() {}
    // The case's frame: its own, or the suite's where the cases leave it as they found it.
    virtual TesselinkFrame* frame() { return createFrame(); }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString logText() { return access().logWindow()->GetValue(); }

    // The simulated camera, open, with a function interface of the test's own.
    va::Device& camera()
    {
        if (!m_manager) {
            m_manager.emplace();
            m_pCamera = m_manager->getDevice(va::dmdsmSerial, vexlortest::kCameraSerial);
            if (m_pCamera == nullptr)
                throw std::runtime_error("no simulated camera");
            m_pCamera->open();
            m_functions.emplace(m_pCamera);
        }
        return *m_pCamera;
    }
    va::FunctionInterface& functions()
    {
        camera();
        return *m_functions;
    }
    // A request of the camera in every display.
    void showCameraImages()
    {
        ASSERT_EQ(functions().imageRequestSingle(), 0);
        m_requestNr = functions().imageRequestWaitFor(vexlortest::kWaitTimeoutMs);
        ASSERT_GE(m_requestNr, 0);
        for (size_t i = 0; i < access().displays().size(); ++i) {
            RequestData& data = access().displayData().at(i);
            data.image = functions().getRequest(m_requestNr)->getImageBufferDesc();
            data.pixelFormatName = "Mono8";
            ASSERT_TRUE(access().displays()[i]->SetImage(data.image, 0, true));
        }
    }
    // Selects the notebook page of analysis plot index (0 to 6).
    void selectPlotPage(int index)
    {
        wxNotebook* const pNotebook = access().analysisNotebook();
        const wxString name = access().analysisControls(index + 1).pPlot->GetName();
        for (size_t page = 0; page < pNotebook->GetPageCount(); ++page)
            if (pNotebook->GetPageText(page) == name) {
                pNotebook->SetSelection(page);
                pumpPending();
                return;
            }
        FAIL() << "no page " << name;
    }
    std::vector<wxRect> displayRects()
    {
        std::vector<wxRect> rects;
        for (ImageCanvas* pCanvas : access().displays())
            rects.push_back(rectIn(pCanvas, m_pFrame));
        return rects;
    }

    TesselinkFrame* m_pFrame = nullptr;
    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pCamera = nullptr;
    std::optional<va::FunctionInterface> m_functions;
    int m_requestNr = -1;
};

// A wizard that failed before the layout was recorded: the restore used to apply an empty record (sashes 0, a 0 x 0
// display grid, display 0 gone).
TEST_F(FrameWizardSupport, ARestoreWithoutARecordChangesNothing)
{
    m_pFrame->SetDisplayWindowCount(2, 2);
    access().verticalSplitter()->SetSashPosition(320);
    pumpPending();
    const int sash = access().verticalSplitter()->GetSashPosition();
    ImageCanvas* const pFirst = access().displays().front();
    m_pFrame->RestoreGUIStateAfterWizard(true, true);
    m_pFrame->RestoreGUIStateAfterQuickSetupWizard(false);
    EXPECT_EQ(access().displays().size(), 4u);
    EXPECT_EQ(access().displays().front(), pFirst);
    EXPECT_EQ(access().verticalSplitter()->GetSashPosition(), sash);
}

// The frame with two by two displays of the camera, bars, grid and analysis tabs and its own sashes goes into the
// wizard's layout and comes back: the same canvases at the same places, bars, items and sashes as before.
TEST_F(FrameWizardSupport, TheRestoreAfterAWizardPutsTheLayoutBack)
{
    m_pFrame->SetDisplayWindowCount(2, 2);
    access().propGridShowItem()->Check(true);
    access().analysisShowItem()->Check(true);
    access().displayActiveItem()->Check(true);
    m_pFrame->SetupVerSplitter();
    m_pFrame->SetupDisplayLogSplitter(false);
    ASSERT_NO_FATAL_FAILURE(showCameraImages());
    access().verticalSplitter()->SetSashPosition(300);
    access().horizontalSplitter()->SetSashPosition(420);
    pumpPending();
    access().displays().front()->SetActive(false);
    m_pFrame->RefreshDisplays(true);
    m_pFrame->Update();
    pumpPending();
    const std::vector<wxRect> before = displayRects();
    const int verticalSash = access().verticalSplitter()->GetSashPosition();
    const int horizontalSash = access().horizontalSplitter()->GetSashPosition();
    const wxImage shotBefore = takeScreenshot(m_pFrame, "beforeWizard");

    m_pFrame->SaveGUIStateBeforeWizard();
    m_pFrame->ConfigureGUIForWizard();
    ASSERT_EQ(access().displays().size(), 1u);
    ASSERT_EQ(m_pFrame->GetMenuBar(), nullptr);
    m_pFrame->RestoreGUIStateAfterWizard(true, true);
    ASSERT_NO_FATAL_FAILURE(showCameraImages());
    m_pFrame->RefreshDisplays(true);
    m_pFrame->Update();
    const bool isBack = pumpUntil([&] { return displayRects() == before; });
    const wxImage shotAfter = takeScreenshot(m_pFrame, "afterRestore");
    ASSERT_TRUE(isBack) << "the displays are not where they were";

    EXPECT_NE(m_pFrame->GetMenuBar(), nullptr);
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_TRUE(access().leftToolBar()->IsShown());
    EXPECT_TRUE(access().propGridShowItem()->IsChecked());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miSettings_PropGrid_Show));
    EXPECT_TRUE(access().analysisShowItem()->IsChecked());
    EXPECT_TRUE(access().leftToolBar()->GetToolState(miSettings_Analysis_ShowControls));
    EXPECT_EQ(access().verticalSplitter()->GetSashPosition(), verticalSash);
    EXPECT_EQ(access().horizontalSplitter()->GetSashPosition(), horizontalSash);
    EXPECT_EQ(access().displayCountX(), 2);
    EXPECT_EQ(access().displayCountY(), 2);
    EXPECT_FALSE(access().displays().front()->IsActive());
    // The same camera image in the middle of each display before and after.
    for (const wxRect& rect : before) {
        const wxPoint middle(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        const wxColour seen(shotBefore.GetRed(middle.x, middle.y), shotBefore.GetGreen(middle.x, middle.y),
                            shotBefore.GetBlue(middle.x, middle.y));
        EXPECT_TRUE(hasColour(shotAfter, middle, seen, 2)) << middle.x << "," << middle.y;
    }
}

// restoreView false (the quick setup wizard's own paths): display 0 active and not fitted, whatever was recorded.
TEST_F(FrameWizardSupport, WithoutTheViewDisplayZeroIsActiveAndNotFitted)
{
    ImageCanvas* pFirst = access().displays().front();
    pFirst->SetActive(false);
    pFirst->SetScaling(true);
    m_pFrame->SaveGUIStateBeforeWizard();
    m_pFrame->ConfigureGUIForWizard();
    m_pFrame->RestoreGUIStateAfterWizard(false, false);
    pFirst = access().displays().front();
    EXPECT_TRUE(pFirst->IsActive());
    EXPECT_FALSE(pFirst->IsFitToWindow());

    // With the view: as recorded.
    m_pFrame->SaveGUIStateBeforeWizard();
    pFirst->SetActive(false);
    pFirst->SetScaling(true);
    m_pFrame->SaveGUIStateBeforeWizard();
    m_pFrame->ConfigureGUIForWizard();
    m_pFrame->RestoreGUIStateAfterWizard(false, true);
    pFirst = access().displays().front();
    EXPECT_FALSE(pFirst->IsActive());
    EXPECT_TRUE(pFirst->IsFitToWindow());
}

// The selected plot's AOI full mode is recorded and put back; without a plot page no plot is touched.
TEST_F(FrameWizardSupport, TheSelectedPlotGetsItsAOIFullModeBack)
{
    ASSERT_NO_FATAL_FAILURE(selectPlotPage(2));
    ASSERT_EQ(m_pFrame->GetAnalysisControlIndex(), 2);
    PlotCanvasImageAnalysis* const pPlot = access().analysisControls(3).pPlot;
    const bool recorded = pPlot->IsAOIFullMode();
    m_pFrame->SaveGUIStateBeforeWizard();
    m_pFrame->ConfigureGUIForWizard();
    pPlot->SetAOIFullMode(!recorded);
    m_pFrame->RestoreGUIStateAfterWizard(true, true);
    EXPECT_EQ(pPlot->IsAOIFullMode(), recorded);

    // The log page selected: a plot changed meanwhile keeps its mode.
    access().analysisNotebook()->SetSelection(0);
    pumpPending();
    ASSERT_EQ(m_pFrame->GetAnalysisControlIndex(), -1);
    m_pFrame->SaveGUIStateBeforeWizard();
    pPlot->SetAOIFullMode(!recorded);
    m_pFrame->RestoreGUIStateAfterWizard(true, true);
    EXPECT_EQ(pPlot->IsAOIFullMode(), !recorded);
}

TEST_F(FrameWizardSupport, TheAnalysisControlIndexIsThatOfTheSelectedPlotPage)
{
    for (int index = 0; index < kAnalysisPlotSlotCount; ++index) {
        ASSERT_NO_FATAL_FAILURE(selectPlotPage(index));
        EXPECT_EQ(m_pFrame->GetAnalysisControlIndex(), index);
    }
    wxNotebook* const pNotebook = access().analysisNotebook();
    for (size_t page = 0; page < pNotebook->GetPageCount(); ++page)
        if (pNotebook->GetPageText(page) == "Info Plot")
            pNotebook->SetSelection(page);
    pumpPending();
    EXPECT_EQ(m_pFrame->GetAnalysisControlIndex(), -1);
}

// The quick setup wizard's end: the on-open flag from the options, display 0's double click back, its tool
// untoggled; with show-bars both tool bars, the property grid and appearance item 0.
TEST_F(FrameWizardSupport, TheQuickSetupWizardsEndGivesTheFrameBack)
{
    access().optionsDlg() = std::make_unique<OptionsDlg>(
        m_pFrame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
        std::map<OptionsDlg::TPropertyGrid, bool>{}, std::map<OptionsDlg::TMiscellaneous, bool>{});
    access().optionsDlg()->GetCBShowQuickSetupOnDeviceOpen()->SetValue(true);
    m_pFrame->SaveGUIStateBeforeWizard();
    m_pFrame->ConfigureGUIForWizard();
    access().displays().front()->DisableDoubleClickAndPrunePopupMenu(true);
    access().upperToolBar()->ToggleTool(miWizards_QuickSetup, true);

    m_pFrame->RestoreGUIStateAfterQuickSetupWizard(true);
    EXPECT_TRUE(m_pFrame->IsQuickSetupShownOnDeviceOpen());
    EXPECT_FALSE(ImageCanvasTestAccess(*access().displays().front()).isDoubleClickDisabled());
    EXPECT_FALSE(access().upperToolBar()->GetToolState(miWizards_QuickSetup));
    EXPECT_TRUE(access().upperToolBar()->IsShown());
    EXPECT_TRUE(access().leftToolBar()->IsShown());
    EXPECT_TRUE(access().propGridShowItem()->IsChecked());
    EXPECT_TRUE(access().optionsDlg()->GetCLBAppearance()->IsChecked(OptionsDlg::aShowLeftToolBar));
    EXPECT_NE(m_pFrame->GetMenuBar(), nullptr);
    // show-bars: the view comes back as recorded, display 0 fitted as it was not.
    EXPECT_FALSE(access().displays().front()->IsFitToWindow());
}

struct FirstRunCase
{
    const char* name;
    // 0: no key, 1: an entry, 2: a group.
    int stored;
    bool areBarsShown;
};
class FrameWizardFirstRun : public FrameWizardSupport, public ::testing::WithParamInterface<FirstRunCase>
{
};

TEST_P(FrameWizardFirstRun, ShowsTheBarsUnlessTheQuickSetupWasDealtWith)
{
    wxConfigBase* const pConfig = wxConfigBase::Get();
    if (GetParam().stored == 1)
        pConfig->Write("/Wizards/QuickSetup/Show", 0L);
    else if (GetParam().stored == 2)
        pConfig->Write("/Wizards/QuickSetup/Show/Something", 1L);
    access().upperToolBar()->Hide();
    access().leftToolBar()->Hide();
    access().propGridShowItem()->Check(false);
    m_pFrame->SetupGUIOnFirstRun();
    EXPECT_EQ(access().upperToolBar()->IsShown(), GetParam().areBarsShown);
    EXPECT_EQ(access().leftToolBar()->IsShown(), GetParam().areBarsShown);
    EXPECT_EQ(access().propGridShowItem()->IsChecked(), GetParam().areBarsShown);
    pConfig->DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(Keys, FrameWizardFirstRun,
                         ::testing::Values(FirstRunCase{"NoKey", 0, true}, FirstRunCase{"Entry", 1, false},
                                           FirstRunCase{"Group", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The setting stack

TEST_F(FrameWizardSupport, APopWithoutApplyDropsTheSettingSilently)
{
    m_pFrame->SaveCaptureSettingOnStack(&camera(), &functions());
    ASSERT_EQ(functions().getSettingStack().size(), 1u);
    m_pFrame->RemoveCaptureSettingFromStack(&camera(), &functions(), false);
    EXPECT_TRUE(functions().getSettingStack().empty());
    EXPECT_EQ(logText().ToStdString(), "");
}

TEST_F(FrameWizardSupport, APopWithApplyLoadsThePushedSettingBack)
{
    const va::DeviceComponentLocator base(&camera(), va::dmltSetting, "Base");
    const va::PropertyI frameDelay(base.findComponent("FrameDelay_us"));
    frameDelay.write(1000);
    m_pFrame->SaveCaptureSettingOnStack(&camera(), &functions());
    frameDelay.write(2000);
    m_pFrame->RemoveCaptureSettingFromStack(&camera(), &functions(), true);
    EXPECT_EQ(frameDelay.read(), 1000);
    EXPECT_TRUE(functions().getSettingStack().empty());
    EXPECT_EQ(logText().ToStdString(), "");
}

TEST_F(FrameWizardSupport, ApplyingAnEmptyStackIsReported)
{
    m_pFrame->RemoveCaptureSettingFromStack(&camera(), &functions(), true);
    EXPECT_TRUE(std::regex_match(
        logText().ToStdString(),
        std::regex(R"(RemoveCaptureSettingFromStack\(\d+\): Failed to apply and remove last capture setting from )"
                   R"(stack for device 'VD000001'\. Result: -2025\(.+\)\n)")))
        << logText().ToStdString();
}

// The stacked setting vanished from the store: the load fails, and the entry stays for another try.
TEST_F(FrameWizardSupport, AFailedLoadKeepsTheEntry)
{
    m_pFrame->SaveCaptureSettingOnStack(&camera(), &functions());
    const std::vector<std::string> stack = functions().getSettingStack();
    ASSERT_EQ(stack.size(), 1u);
    ASSERT_EQ(DMR_DeleteSetting(stack.back().c_str(), va::sfRAM, va::sUser), 0);
    m_pFrame->RemoveCaptureSettingFromStack(&camera(), &functions(), true);
    EXPECT_EQ(functions().getSettingStack(), stack);
    EXPECT_TRUE(
        std::regex_match(logText().ToStdString(),
                         std::regex(R"(RemoveCaptureSettingFromStack\(\d+\): Failed to apply and remove last )"
                                    R"(capture setting from stack for device 'VD000001'\. Result: -\d+\(.+\)\n)")))
        << logText().ToStdString();
}

TEST_F(FrameWizardSupport, AFailedPushIsReported)
{
    va::Device& device = camera();
    va::FunctionInterface& interface = functions();
    ASSERT_EQ(DMR_CloseDevice(device.hDrv(), device.hDev()), 0);
    m_pFrame->SaveCaptureSettingOnStack(&device, &interface);
    EXPECT_TRUE(interface.getSettingStack().empty());
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(SaveCaptureSettingOnStack\(\d+\): Failed to push current capture )"
                                            R"(setting to stack for device 'VD000001'\. Result: -\d+\(.+\)\n)")))
        << logText().ToStdString();
}

// ---- Selector values

// Recorded values go back; a selector made read-only or removed meanwhile is skipped silently; a refused write is
// reported and the rest goes on; the record is empty afterwards.
TEST_F(FrameWizardSupport, SelectorValuesAreWrittenBackWhereTheyStillCan)
{
    const HOBJ hList = vexlortest::addList(
        static_cast<HOBJ>(va::DeviceComponentLocator(&camera(), va::dmltSetting, "Base").searchBase()), "Selectors");
    const auto selector = [&](const char* pName, int value) {
        const HOBJ hProp = vexlortest::addProperty(hList, pName, tc::kTypeInt32);
        tc::writeInt32(hProp, 0, tc::kLimitMinimum);
        tc::writeInt32(hProp, 10, tc::kLimitMaximum);
        tc::writeInt32(hProp, value);
        return static_cast<int>(hProp);
    };
    const int hWritten = selector("Written", 3);
    const int hReadOnly = selector("ReadOnly", 4);
    const int hRefused = selector("Refused", 6);
    // Last: removing an entry moves the handles of the entries behind it.
    const int hRemoved = selector("Removed", 5);
    std::map<int, wxString>& recorded = access().selectorValuesBeforeWizard();
    recorded = {{hWritten, "7"}, {hReadOnly, "8"}, {hRemoved, "9"}, {hRefused, "20"}};
    vexlortest::setFlag(static_cast<HOBJ>(hReadOnly), cfWriteAccess, false);
    vexlortest::removeComponent(static_cast<HOBJ>(hRemoved));

    m_pFrame->RestoreSelectorStateAfterQuickSetupWizard();
    EXPECT_EQ(va::PropertyI(hWritten).read(), 7);
    EXPECT_EQ(va::PropertyI(hReadOnly).read(), 4);
    EXPECT_EQ(va::PropertyI(hRefused).read(), 6);
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(RestoreSelectorStateAfterQuickSetupWizard\(\d+\): Failed to restore )"
                                            R"(Selector value of 'Refused' back to '20' \(.+\(.+\)\)\n)")))
        << logText().ToStdString();
    EXPECT_TRUE(recorded.empty());
}

TEST_F(FrameWizardSupport, TheDeviceSpecificLayoutRecordsNoSelectors)
{
    m_pFrame->SaveSelectorStateBeforeQuickSetupWizard(va::dilDeviceSpecific);
    EXPECT_TRUE(access().selectorValuesBeforeWizard().empty());
}

// ---- Wizard choice

// The scripted GenICam camera with the look-up table features the look-up table wizard works on.
class FrameWizardChoice : public FrameWizardSupport
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        FrameWizardSupport::SetUp();
    }
    void beforeFrame() override
    {
        ScriptedGenICamCamera::Script script;
        script.features = {"LUTEnable", "LUTIndex", "LUTValue", "WizardChoiceOther"};
        const auto reg = [](const std::string& name, uint64_t offset) {
            return "<IntReg Name=\"" + name + "\"><Address>" +
                   std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister + offset) +
                   "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned"
                   "</Sign><Endianess>LittleEndian</Endianess></IntReg>";
        };
        script.nodes = "<Boolean Name=\"LUTEnable\"><pValue>LUTEnableReg</pValue><OnValue>1</OnValue><OffValue>0"
                       "</OffValue></Boolean>" +
                       reg("LUTEnableReg", 0) +
                       "<Integer Name=\"LUTIndex\"><pValue>LUTIndexReg</pValue><Min>0</Min>"
                       "<Max>255</Max></Integer>" +
                       reg("LUTIndexReg", 4) +
                       "<Integer Name=\"LUTValue\"><pValue>LUTValueReg</pValue><Min>0</Min>"
                       "<Max>4095</Max></Integer>" +
                       reg("LUTValueReg", 8) +
                       "<Integer Name=\"WizardChoiceOther\"><pValue>OtherReg</pValue>"
                       "</Integer>" +
                       reg("OtherReg", 12);
        m_scripted.emplace(script);
    }
    void TearDown() override
    {
        FrameWizardSupport::TearDown();
        m_scripted.reset();
    }
    // The grid item of the feature of that name.
    wxPGProperty* gridItemOf(const char* pName)
    {
        wxPropertyGrid* const pGrid = m_pFrame->GetPropertyGridManager()->GetGrid();
        for (auto it = pGrid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
            const auto* const pItem = static_cast<const PropData*>((*it)->GetClientData());
            if (pItem != nullptr && pItem->GetComponent().name() == pName)
                return *it;
        }
        ADD_FAILURE() << "no grid item of " << pName;
        return nullptr;
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
};

// A grid item of a feature in the look-up table wizard's set chooses that wizard; one outside every set, none, or a
// frame without device handler chooses none.
TEST_F(FrameWizardChoice, TheWizardToolOpensTheWizardOfTheSelectedProperty)
{
    DevicePropertyHandler& handler = access().devicePropertyHandler();
    va::DeviceManager manager;
    va::Device* const pDev = manager.getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
    ASSERT_NE(pDev, nullptr);
    pDev->interfaceLayout.write(va::dilGenICam);
    const wxString serial(pDev->serial.read());
    handler.SetActiveDevice(serial);
    handler.OpenDriver(serial, m_pFrame, 1);
    ASSERT_TRUE(handler.DoesActiveDeviceSupportWizard(wiLUTControl));
    wxPGProperty* const pLUTValue = gridItemOf("LUTValue");
    wxPGProperty* const pOther = gridItemOf("WizardChoiceOther");
    ASSERT_NE(pLUTValue, nullptr);
    ASSERT_NE(pOther, nullptr);
    m_pFrame->UpdateWizardStatus(pLUTValue);
    EXPECT_EQ(m_pFrame->GetCurrentWizard(), wiLUTControl);
    m_pFrame->UpdateWizardStatus(pOther);
    EXPECT_EQ(m_pFrame->GetCurrentWizard(), wiNone);
    m_pFrame->UpdateWizardStatus(pLUTValue);
    m_pFrame->UpdateWizardStatus(nullptr);
    EXPECT_EQ(m_pFrame->GetCurrentWizard(), wiNone);
    handler.CloseDriver(serial);
}

// ---- White balance

// A camera whose requests time out: the calibration image's request ends with a timeout, the failure is reported
// with the device's serial, and the wizard flow goes on.
TEST_F(FrameWizardSupport, AFailedWhiteBalanceIsReported)
{
    DevicePropertyHandler& handler = access().devicePropertyHandler();
    // Without an active device nothing happens.
    m_pFrame->Wizard_PseudoHighQualityWhiteBalance();
    EXPECT_EQ(logText().ToStdString(), "");
    handler.SetActiveDevice(vexlortest::kCameraSerial);
    handler.OpenDriver(vexlortest::kCameraSerial, m_pFrame, 1);
    va::Device* const pDev = handler.GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    // The simulated camera ends a request with a timeout when its timeout is below the frame delay.
    const va::DeviceComponentLocator base(pDev, va::dmltSetting, "Base");
    va::PropertyI(base.findComponent("ImageRequestTimeout_ms")).write(50);
    va::PropertyI(base.findComponent("FrameDelay_us")).write(100000);
    m_pFrame->Wizard_PseudoHighQualityWhiteBalance();
    EXPECT_TRUE(std::regex_match(logText().ToStdString(),
                                 std::regex(R"(Wizard_PseudoHighQualityWhiteBalance\(\d+\): Internal error: .+\(.+\) )"
                                            R"(while trying to perform a high quality white calibration for device )"
                                            R"('VD000001'\.
)"))) << logText().ToStdString();
    // The calibration image came back to the calibration, not to the capture thread.
    EXPECT_NE(logText().Find("the calibration image's request ended with 'Timeout'"), wxNOT_FOUND)
        << logText().ToStdString();
    handler.CloseDriver(vexlortest::kCameraSerial);
}

// A camera with a Bayer test image: the calibration takes its image beside the running capture thread and writes
// the gains the driver measured on the image's lower right quarter (not grey) to the first user white balance set.
// Over the whole image the driver finds it too dark: the failure is logged and the gains stay.
struct WhiteBalanceCase
{
    const char* name;
    bool isQuarterMeasured;
};
// Each case opens the camera through the frame and closes it again: the cases share one frame.
class FrameWhiteBalance : public FrameWizardSupport, public ::testing::WithParamInterface<WhiteBalanceCase>
{
protected:
    TesselinkFrame* frame() override { return suiteFrame(); }
    void TearDown() override
    {
        // Also after a case that ended early.
        access().closeDriver(vexlortest::kCameraSerial);
        FrameWizardSupport::TearDown();
    }
};

TEST_P(FrameWhiteBalance, WritesTheMeasuredGainsOrLogsWhyItCouldNot)
{
    DevicePropertyHandler& handler = access().devicePropertyHandler();
    handler.SetActiveDevice(vexlortest::kCameraSerial);
    handler.OpenDriver(vexlortest::kCameraSerial, m_pFrame, 1);
    va::Device* const pDev = handler.GetActiveDevice(nullptr, nullptr, nullptr);
    ASSERT_NE(pDev, nullptr);
    va::Property(va::DeviceComponentLocator(pDev, va::dmltSetting, "Base").findComponent("TestMode"))
        .writeS("BayerWhiteBalanceTestImage");
    const va::ImageProcessing processing(pDev, "Base");
    const va::WhiteBalanceSettings& userSet = processing.getWhiteBalanceSettings(0);
    if (GetParam().isQuarterMeasured) {
        userSet.wbAoiMode.write(va::amUseAoi);
        userSet.aoiStartX.write(320);
        userSet.aoiStartY.write(240);
        userSet.aoiWidth.write(320);
        userSet.aoiHeight.write(240);
    }
    userSet.redGain.write(3.0);
    userSet.greenGain.write(3.0);
    userSet.blueGain.write(3.0);
    m_pFrame->Wizard_PseudoHighQualityWhiteBalance();
    const std::vector<double> gains{userSet.redGain.read(), userSet.greenGain.read(), userSet.blueGain.read()};
    if (GetParam().isQuarterMeasured) {
        EXPECT_EQ(logText().ToStdString(), "");
        EXPECT_NE(gains, (std::vector<double>{3.0, 3.0, 3.0}));
        EXPECT_NE(gains, (std::vector<double>{1.0, 1.0, 1.0}));
    } else {
        EXPECT_NE(logText().Find("the calibration reported 'Image too dark'"), wxNOT_FOUND) << logText().ToStdString();
        EXPECT_EQ(gains, (std::vector<double>{3.0, 3.0, 3.0}));
    }
    handler.CloseDriver(vexlortest::kCameraSerial);
}

INSTANTIATE_TEST_SUITE_P(Images, FrameWhiteBalance,
                         ::testing::Values(WhiteBalanceCase{"QuarterThatIsNotGrey", true},
                                           WhiteBalanceCase{"WholeImageTooDark", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Dictionary strings

TEST_F(FrameWizardSupport, TheDictionaryBecomesItsNamesInOrder)
{
    const HOBJ hList = vexlortest::addList(
        static_cast<HOBJ>(va::DeviceComponentLocator(&camera(), va::dmltSetting, "Base").searchBase()), "Dict");
    const HOBJ hEmpty = vexlortest::addProperty(hList, "Empty", tc::kTypeInt64);
    const HOBJ hModes = vexlortest::addProperty(hList, "Modes", tc::kTypeInt64);
    tc::addTranslation(hModes, "Off", 0);
    tc::addTranslation(hModes, "Once", 5);
    tc::addTranslation(hModes, "Continuous", 2);
    wxArrayString strings;
    strings.Add("stale");
    EXPECT_EQ((m_pFrame->BuildStringArrayFromPropertyDict<long long>(
                  strings, va::EnumPropertyI64<long long>(static_cast<int>(hEmpty)))),
              0u);
    EXPECT_TRUE(strings.empty());
    EXPECT_EQ((m_pFrame->BuildStringArrayFromPropertyDict<long long>(
                  strings, va::EnumPropertyI64<long long>(static_cast<int>(hModes)))),
              3u);
    EXPECT_EQ(strings, wxArrayString(3, std::vector<wxString>{"Off", "Once", "Continuous"}.data()));
    EXPECT_EQ((m_pFrame->BuildStringArrayFromPropertyDict<long long>(strings, va::EnumPropertyI64<long long>())), 0u);
}

} // namespace
} // namespace frameWizardSupportGuiTest
