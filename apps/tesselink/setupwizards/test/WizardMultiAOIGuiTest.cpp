// The multi-AOI wizard in the main frame over the scripted GenICam camera with four areas selected by
// "zvAreaSelector" (or the entries a test names).
#include "WizardMultiAOI.h"

#include "../../display/test/ImageCanvasGuiTestSupport.h"
#include "../../display/test/ImageCanvasTestAccess.h"
#include "ClippedWindows.h"
#include "EventPump.h"
#include "ImageCanvas.h"
#include "PixelProbes.h"
#include "Screenshot.h"
#include "ScriptedGenICamCamera.h"
#include "TesselinkEvents.h"
#include "TesselinkFrameTestAccess.h"
#include "TesselinkGuiTest.h"
#include "privateNetwork.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wizardMultiAOIGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

// The sensor size goes into the script as WidthMax and HeightMax and bounds the offset and size
// nodes, so the tests derive their limits from it and not from literals.
constexpr int kMultiAOISensorWidth = 640;
constexpr int kMultiAOISensorHeight = 480;
constexpr uint64_t kMultiAOIOffsetXReg = 0x1000;
constexpr uint64_t kMultiAOIOffsetYReg = 0x1004;
constexpr uint64_t kMultiAOIModeReg = 0x1008;
constexpr uint64_t kMultiAOISelectorReg = 0x100C;
// From here on each address is the base of four 4-byte registers, one per area, and the blocks lie
// at least 16 bytes apart. A fifth area would run into the next block: area 4 of the X offsets
// would be 0x1030, the first Y offset.
constexpr uint64_t kMultiAOIEnableReg = 0x1010;
constexpr uint64_t kMultiAOIAreaXReg = 0x1020;
constexpr uint64_t kMultiAOIAreaYReg = 0x1030;
constexpr uint64_t kMultiAOIAreaWidthReg = 0x1040;
constexpr uint64_t kMultiAOIAreaHeightReg = 0x1050;

// What a test sets of the camera.
struct MultiAOICameraState
{
    // The position in this list is the selector value and the register index of an area. A test
    // with fewer names only shortens the selector; the registers are still filled from areas.
    std::vector<std::string> areaNames = {"zvArea0", "zvArea1", "zvArea2", "zvArea3"};
    // May be shorter than areas: openWizard takes a missing entry as disabled.
    std::vector<bool> enabled = {false, false, false, false};
    // X, Y, width, height of each area.
    std::vector<std::vector<uint32_t>> areas = {
        {0, 0, 100, 100}, {200, 200, 100, 100}, {400, 300, 100, 100}, {500, 0, 100, 100}};
    // Becomes the increment of OffsetX and OffsetY only. The offsets of the areas keep an
    // increment of 1 in the script.
    int offsetIncrement = 1;
};

// An indexed register adds four times the selector value to its address. With area 2 selected the
// width register at 0x1040 is therefore accessed at 0x1048, which is how one feature name reaches
// four registers.
std::string multiAOIRegister(const std::string& name, uint64_t address, bool isIndexed)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" +
           (isIndexed ? "<pIndex Offset=\"4\">zvAreaSelectorReg</pIndex>" : "") +
           "<Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

// A register node and the integer node that reads through it, tied by the name with "Reg"
// appended. Widths and heights pass a minimum of 1, while offsets keep 0.
std::string multiAOIInteger(const std::string& name, uint64_t address, bool isIndexed, int max, int inc, int min = 0)
{
    return multiAOIRegister(name + "Reg", address, isIndexed) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><Min>" + std::to_string(min) + "</Min><Max>" + std::to_string(max) + "</Max><Inc>" +
           std::to_string(inc) + "</Inc></Integer>";
}

// The byte order has to match the LittleEndian entry of the register nodes. 640 is 0x280 and gives
// the bytes 80 02 00 00.
std::string multiAOILittleEndian(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// The reverse of multiAOILittleEndian. Missing bytes count as zero and bytes after the fourth are
// ignored, so an empty string gives 0.
uint32_t multiAOIValueOf(const std::string& bytes)
{
    uint32_t value = 0;
    // The cast to unsigned char comes first because a plain char can be signed: the byte 0x80
    // would otherwise widen to 0xffffff80 and set all the higher bits.
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// Builds the feature list and the node description from the state. The contents of the area
// registers are not part of the script; openWizard sets them on the client afterwards.
ScriptedGenICamCamera::Script multiAOIScript(const MultiAOICameraState& state)
{
    ScriptedGenICamCamera::Script script;
    script.features = {"OffsetX",         "OffsetY",        "WidthMax",     "HeightMax",
                       "zvMultiAreaMode", "zvAreaSelector", "zvAreaEnable", "zvAreaOffsetX",
                       "zvAreaOffsetY",   "zvAreaWidth",    "zvAreaHeight"};
    // The pSelected entries declare which features change their value with the selector. Without
    // them a client of the node map could not tell that a new selection makes the values it read
    // before stale.
    std::string selector = multiAOIRegister("zvAreaSelectorReg", kMultiAOISelectorReg, false) +
                           "<Enumeration Name=\"zvAreaSelector\"><pSelected>zvAreaEnable</pSelected>"
                           "<pSelected>zvAreaOffsetX</pSelected><pSelected>zvAreaOffsetY</pSelected>"
                           "<pSelected>zvAreaWidth</pSelected><pSelected>zvAreaHeight</pSelected>";
    // The entry value is the loop index, which ties the name of an area to its registers: the
    // third name gets value 2 and so the registers at an offset of 8 bytes.
    for (size_t i = 0; i < state.areaNames.size(); ++i)
        selector +=
            "<EnumEntry Name=\"" + state.areaNames[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    selector += "<pValue>zvAreaSelectorReg</pValue></Enumeration>";
    script.nodes =
        multiAOIInteger("OffsetX", kMultiAOIOffsetXReg, false, kMultiAOISensorWidth - 1, state.offsetIncrement) +
        multiAOIInteger("OffsetY", kMultiAOIOffsetYReg, false, kMultiAOISensorHeight - 1, state.offsetIncrement) +
        "<Integer Name=\"WidthMax\"><Value>" + std::to_string(kMultiAOISensorWidth) +
        "</Value></Integer><Integer Name=\"HeightMax\"><Value>" + std::to_string(kMultiAOISensorHeight) +
        "</Value></Integer>" + multiAOIRegister("zvMultiAreaModeReg", kMultiAOIModeReg, false) +
        "<Enumeration Name=\"zvMultiAreaMode\"><EnumEntry Name=\"zvOff\"><Value>0</Value></EnumEntry>"
        "<EnumEntry Name=\"zvMultiAreasCombined\"><Value>1</Value></EnumEntry>"
        "<pValue>zvMultiAreaModeReg</pValue></Enumeration>" +
        selector + multiAOIRegister("zvAreaEnableReg", kMultiAOIEnableReg, true) +
        "<Boolean Name=\"zvAreaEnable\"><pValue>zvAreaEnableReg</pValue><OnValue>1</OnValue>"
        "<OffValue>0</OffValue></Boolean>" +
        multiAOIInteger("zvAreaOffsetX", kMultiAOIAreaXReg, true, kMultiAOISensorWidth, 1) +
        multiAOIInteger("zvAreaOffsetY", kMultiAOIAreaYReg, true, kMultiAOISensorHeight, 1) +
        multiAOIInteger("zvAreaWidth", kMultiAOIAreaWidthReg, true, kMultiAOISensorWidth, 1, 1) +
        multiAOIInteger("zvAreaHeight", kMultiAOIAreaHeightReg, true, kMultiAOISensorHeight, 1, 1);
    return script;
}

// The display painted anew without the wizard over it.
void paintDisplayWithoutWizard(wxWindow* pWizard, ImageCanvas& canvas)
{
    // Whatever lies over the canvas would end up in its screenshot, so the wizard has to be off
    // the screen before the canvas is painted.
    pWizard->Hide();
    EXPECT_TRUE(pumpUntil([pWizard] { return !pWizard->IsShownOnScreen(); }));
    pumpPending();
    // Refresh only marks the canvas as needing a paint; Update carries the paint out at once. The
    // wait below then covers the part of the display that is still in progress after it.
    canvas.Refresh();
    canvas.Update();
    const ImageCanvasTestAccess access(canvas);
    EXPECT_TRUE(pumpUntil([&access] { return !access.isDisplayInProgress(); }));
    pumpPending();
}

// Each test calls openWizard, which builds camera, frame, manager, function interface and wizard
// in that order, and then works on the wizard through the helpers. TearDown takes them apart again
// in an order that keeps everything alive for as long as something else refers to it.
class WizardMultiAOIGuiTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        // The skip returns from here, so neither the base set-up nor the test body runs. TearDown
        // still does and then finds the optionals empty, for which reset does nothing.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
    }
    void TearDown() override
    {
        // Events still queued are handled while their windows exist. The windows go next, because
        // the wizard was given pointers to the device and to the function interface. The function
        // interface goes before the manager its device came from, and the scripted camera last,
        // when no driver object is left to call it.
        pumpPending();
        destroyAllWindows();
        m_functions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
    }

    // Returns the wizard already shown and painted. The pointer is also kept in m_pWizard, which
    // the helpers use, so a test may ignore the result.
    WizardMultiAOI* openWizard(const MultiAOICameraState& state = MultiAOICameraState())
    {
        // The camera and its register contents are in place before the manager exists, because the
        // manager is asked for the device right away and the wizard reads the values while it
        // opens.
        m_scripted.emplace(multiAOIScript(state));
        zv::test::CScriptedProducerClient& client = m_scripted->client();
        std::string enable;
        std::string x;
        std::string y;
        std::string width;
        std::string height;
        // Each string collects one quantity for all areas, four bytes per area. The default X
        // offsets 0, 200, 400 and 500 thus land at 0x1020, 0x1024, 0x1028 and 0x102C with a single
        // call. Each entry of areas needs all four numbers, as they are indexed without a check.
        for (size_t i = 0; i < state.areas.size(); ++i) {
            enable += multiAOILittleEndian(i < state.enabled.size() && state.enabled[i] ? 1 : 0);
            x += multiAOILittleEndian(state.areas[i][0]);
            y += multiAOILittleEndian(state.areas[i][1]);
            width += multiAOILittleEndian(state.areas[i][2]);
            height += multiAOILittleEndian(state.areas[i][3]);
        }
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIEnableReg, enable);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIAreaXReg, x);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIAreaYReg, y);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIAreaWidthReg, width);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIAreaHeightReg, height);
        m_pFrame = createFrame();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        // An exception and not an ASSERT, since the ASSERT macros return without a value and so
        // compile only in functions returning void.
        if (m_pCamera == nullptr)
            throw std::runtime_error("no scripted GenICam camera");
        // The layout is chosen before the device is opened; the function interface is created only
        // after that.
        m_pCamera->interfaceLayout.write(va::dilGenICam);
        m_pCamera->open();
        m_functions.emplace(m_pCamera);
        m_pWizard = new WizardMultiAOI(m_pFrame, "Multi AOI Setup For Device GC000167", m_pCamera, display(), false,
                                       &*m_functions);
        // The frame has to know the wizard to hand it moved AOIs. Its pointer going back to null
        // is also the sign by which the tests see that the wizard has closed.
        m_pFrame->SetWizardMultiAOI(m_pWizard);
        showAndPaint(m_pWizard);
        return m_pWizard;
    }
    ImageCanvas* display() { return TesselinkFrameTestAccess(*m_pFrame).displays().at(0); }
    // Takes the index of the area, not the position of its page. With areas 0 and 2 enabled the
    // second page is area(2), and area(1) throws.
    WizardMultiAOI::AOIControls& area(int64_t index) { return *m_pWizard->GetAreas().at(index); }
    // Stands for an entry by the user: the value is set, then the event is sent explicitly so that
    // the wizard reacts. A failed ASSERT leaves only this function and the test goes on after the
    // call.
    static void edit(wxSpinCtrlDbl* pSpin, double value)
    {
        ASSERT_NE(pSpin, nullptr);
        pSpin->SetValue(value);
        // Reading the value back shows whether the control took it unchanged; a value it limited
        // to its range would make the test check something else than it says.
        ASSERT_EQ(pSpin->GetValue(), value) << "outside the control's range";
        pSpin->DoSendEvent();
    }
    // Processes the event directly, so the handlers have run when it returns. A disabled button
    // gets the event as well; a test that cares about that has to check IsEnabled itself.
    void click(int id)
    {
        // Ids 1 and 2 are also the spin controls' sliders': the buttons by their members.
        wxButton* const pButton = id == 1   ? m_pWizard->GetOkButton()
                                  : id == 2 ? m_pWizard->GetCancelButton()
                                            : wxDynamicCast(m_pWizard->FindWindow(id), wxButton);
        ASSERT_NE(pButton, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
    }
    wxString status() const { return m_pWizard->GetStatusText()->GetLabel(); }
    // Where the writes a test looks at begin.
    void markWrites() { m_writesMark = m_scripted->client().accesses("GCWritePort").size(); }
    // The values written to the registers since markWrites, in order; a name ending in "*" takes the four indexed
    // registers from the address on.
    std::vector<std::string> writesTo(const std::vector<std::pair<uint64_t, std::string>>& registers)
    {
        std::vector<std::string> writes;
        const std::vector<zv::test::AccessRecord> records = m_scripted->client().accesses("GCWritePort");
        // Goes through the log once in its own order, so writes to different registers come out
        // interleaved as they happened and a test can compare their sequence.
        for (size_t i = m_writesMark; i < records.size(); ++i) {
            const zv::test::AccessRecord& record = records[i];
            for (const auto& [address, name] : registers) {
                // A plain name needs the exact address. "w*" at 0x1040 takes 0x1040 up to 0x104F,
                // so a write of 120 to 0x1048 gives "w=120". The result does not tell which area
                // was written; the "sel" entry before it does.
                if (record.number == address ||
                    (name.size() > 1 && name.back() == '*' && record.number >= address && record.number < address + 16))
                    writes.push_back(name.substr(0, name.size() - (name.back() == '*' ? 1 : 0)) + "=" +
                                     std::to_string(multiAOIValueOf(record.bytes)));
            }
        }
        return writes;
    }

    // These three depend on each other from top to bottom. Members are destroyed in reverse, so
    // the order of declaration gives the same sequence as TearDown.
    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    std::optional<va::FunctionInterface> m_functions;
    // The three pointers own nothing. m_pWizard keeps its old value after the wizard has closed
    // and must not be used from then on until openWizard sets it again.
    TesselinkFrame* m_pFrame = nullptr;
    va::Device* m_pCamera = nullptr;
    WizardMultiAOI* m_pWizard = nullptr;
    // A position in the log of the current scripted camera. openWizard creates a new camera with
    // its own log but leaves the mark, so markWrites belongs after openWizard. Zero takes the
    // whole log.
    size_t m_writesMark = 0;
};

TEST_F(WizardMultiAOIGuiTest, WithoutEnabledAreasTwoAreasStartAndTheDeviceStreamsTheFullSensor)
{
    openWizard();
    // With no area enabled on the device the wizard still offers two of the four, the first two of
    // the selector.
    ASSERT_EQ(m_pWizard->GetAreas().size(), 2u);
    wxNotebook* const pNotebook = m_pWizard->GetNotebook();
    ASSERT_EQ(pNotebook->GetPageCount(), 2u);
    EXPECT_EQ(pNotebook->GetPageText(0), "zvArea0");
    EXPECT_EQ(pNotebook->GetPageText(1), "zvArea1");
    EXPECT_EQ(area(0).pPanel->GetId(), 6006);
    EXPECT_EQ(area(1).pPanel->GetId(), 6007);
    EXPECT_EQ(area(1).pSCOffsetX->GetValue(), 200);
    EXPECT_EQ(area(1).pSCOffsetX->GetFormat(), "%lld");
    EXPECT_NE(area(1).pSCOffsetX->GetSlider(), nullptr);
    EXPECT_EQ(area(0).pSCWidth->GetMax(), kMultiAOISensorWidth);
    // Read from the device and not from the wizard: having read the areas for its pages, the
    // wizard leaves the combined mode off and the offset at zero.
    const gc::ImageFormatControl format(m_pCamera);
    EXPECT_EQ(format.zvMultiAreaMode.readS(), "zvOff");
    EXPECT_EQ(format.offsetX.read(), 0);
    EXPECT_TRUE(m_pWizard->GetShowAOILabels()->GetValue());
}

TEST_F(WizardMultiAOIGuiTest, OneEntryWithoutAnEnabledAreaStartsEmptyAndAddGivesAreaZero)
{
    MultiAOICameraState state;
    // Only the selector shrinks to one entry, so unlike with four entries the wizard opens without
    // a page.
    state.areaNames = {"zvArea0"};
    openWizard(state);
    EXPECT_TRUE(m_pWizard->GetAreas().empty());
    markWrites();
    click(WizardMultiAOI::widBtnAddAnotherAOI);
    ASSERT_EQ(m_pWizard->GetAreas().size(), 1u);
    EXPECT_EQ(m_pWizard->GetAreas().begin()->first, 0);
    // The combined mode while the page reads its values, then off again.
    EXPECT_EQ(writesTo({{kMultiAOIModeReg, "mode"}}), (std::vector<std::string>{"mode=1", "mode=0"}));
    // The expected message is registered before the click, because the click handles the event at
    // once and the message appears within it.
    prompt().expectMessage(wxOK, "Maximum Number Of Supported AOIs Reached!");
    click(WizardMultiAOI::widBtnAddAnotherAOI);
    EXPECT_EQ(prompt().asked().back().caption, "Cannot Add Another AOI!");
    prompt().expectMessage(wxOK, "To set up multiple AOIs at least 1 AOI should be used!");
    click(WizardMultiAOI::widBtnRemoveSelectedAOI);
    // The refused removal leaves the last area in place.
    EXPECT_EQ(m_pWizard->GetAreas().size(), 1u);
}

TEST_F(WizardMultiAOIGuiTest, TwoAreasGiveTwoGreenAreasAndTwoRedMergedRegions)
{
    openWizard();
    // Areas at (0, 0) and (200, 200) span two columns and two rows, which cross in four places.
    // Two crossings are the areas themselves, at positions 0 and 3; the others, at (0, 200) and
    // (200, 0), are the merged regions at positions 1 and 2.
    const std::vector<AOI*>& aois = m_pWizard->GetAOIs();
    ASSERT_EQ(aois.size(), 4u);
    for (size_t p : {0u, 3u}) {
        EXPECT_EQ(aois[p]->m_pen.GetColour(), wxColour(0, 255, 0)) << p;
        EXPECT_EQ(aois[p]->m_pen.GetWidth(), 2);
        EXPECT_EQ(aois[p]->m_pen.GetStyle(), wxPENSTYLE_SOLID);
        EXPECT_TRUE(aois[p]->m_isMovable);
        EXPECT_TRUE(aois[p]->m_isHighlighted);
    }
    for (size_t p : {1u, 2u}) {
        EXPECT_EQ(aois[p]->m_pen.GetColour(), wxColour(255, 0, 0)) << p;
        EXPECT_EQ(aois[p]->m_pen.GetWidth(), 1);
        EXPECT_EQ(aois[p]->m_pen.GetStyle(), wxPENSTYLE_DOT);
        EXPECT_FALSE(aois[p]->m_isMovable);
    }
    EXPECT_EQ(aois[0]->m_label, "zvArea0\n(index: 0)");
    EXPECT_EQ(aois[1]->m_label, "Merged\n(index: 1)");
    EXPECT_EQ(aois[1]->m_rect, wxRect(0, 200, 100, 100));
    // While the wizard is open the display carries all four AOIs, merged ones included, and
    // ignores double clicks. The test of the OK button checks that both are undone.
    const ImageCanvasTestAccess canvas(*display());
    EXPECT_EQ(canvas.registeredAOICount(), 4u);
    EXPECT_TRUE(canvas.isDoubleClickDisabled());
    EXPECT_EQ(status(), "");

    // Setting a check box from code sends no event, so the event follows by hand.
    m_pWizard->GetShowAOILabels()->SetValue(false);
    wxCommandEvent toggled(wxEVT_CHECKBOX, WizardMultiAOI::widCBShowAOILabels);
    toggled.SetEventObject(m_pWizard->GetShowAOILabels());
    m_pWizard->GetShowAOILabels()->GetEventHandler()->ProcessEvent(toggled);
    for (const AOI* pAOI : aois)
        EXPECT_TRUE(pAOI->m_label.empty());
}

TEST_F(WizardMultiAOIGuiTest, AnAreaOutsideDisablesOkAndOverlapsOnlyWarn)
{
    openWizard();
    // 541 plus the width of 100 ends at 641, one pixel past the sensor. The control itself accepts
    // 541, as its range reaches 640, so it is the wizard that has to notice.
    edit(area(1).pSCOffsetX, kMultiAOISensorWidth - 99);
    EXPECT_EQ(status(), "AOI 1 does not fit into the sensor area!");
    EXPECT_EQ(m_pWizard->GetStatusText()->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_FALSE(m_pWizard->GetOkButton()->IsEnabled());
    // After this edit area 1 covers columns 50 to 149 but still starts at row 200, clear of area
    // 0. Only the second edit makes the two overlap, in a square of 50 by 50 pixels.
    edit(area(1).pSCOffsetX, 50);
    edit(area(1).pSCOffsetY, 50);
    EXPECT_EQ(status(), "Overlapping AOIs will be merged by the device!");
    EXPECT_TRUE(m_pWizard->GetOkButton()->IsEnabled());
}

TEST_F(WizardMultiAOIGuiTest, DraggingAnAreaMovesItsControlsAlignedAndAMergedRegionNothing)
{
    MultiAOICameraState state;
    // An increment other than 1 makes the alignment visible: 13 is no multiple of 4 and becomes
    // 12.
    state.offsetIncrement = 4;
    openWizard(state);
    // A copy has the same contents but another address than the AOI of the wizard. It is handed
    // over at the end and must leave the controls as they are.
    AOI dragged = *m_pWizard->GetAOIs()[0];
    dragged.m_rect.x = 13;
    // The wizard's own AOI, as the display hands it over.
    AOI* const pArea = m_pWizard->GetAOIs()[0];
    pArea->m_rect.x = 13;
    m_pWizard->UpdateControlsFromAOI(pArea);
    EXPECT_EQ(area(0).pSCOffsetX->GetValue(), 12);
    EXPECT_EQ(m_pWizard->GetAOIs()[0]->m_rect.x, 12) << "validated once";
    AOI* const pMerged = m_pWizard->GetAOIs()[1];
    // A merged region follows from the areas and has no controls of its own, so moving it must
    // change neither page.
    pMerged->m_rect.x = 300;
    m_pWizard->UpdateControlsFromAOI(pMerged);
    m_pWizard->UpdateControlsFromAOI(&dragged);
    EXPECT_EQ(area(0).pSCOffsetX->GetValue(), 12);
    EXPECT_EQ(area(1).pSCOffsetX->GetValue(), 200);
}

// Pages named by the device's own texts: removal goes by the page, not by its name.
TEST_F(WizardMultiAOIGuiTest, RemovingAPageOfAnyNameRemovesItsArea)
{
    MultiAOICameraState state;
    state.areaNames = {"Left", "Right"};
    state.enabled = {true, true};
    state.areas = {{0, 0, 100, 100}, {200, 200, 100, 100}};
    openWizard(state);
    ASSERT_EQ(m_pWizard->GetNotebook()->GetPageText(1), "Right");
    // The removal acts on the selected page. The pending events are handled first so that the
    // wizard has seen the change of page before the click.
    m_pWizard->GetNotebook()->SetSelection(1);
    pumpPending();
    click(WizardMultiAOI::widBtnRemoveSelectedAOI);
    ASSERT_EQ(m_pWizard->GetAreas().size(), 1u);
    EXPECT_EQ(m_pWizard->GetAreas().begin()->first, 0);
    // A single area crosses with nothing, so no merged region remains beside it.
    EXPECT_EQ(m_pWizard->GetAOIs().size(), 1u);
    // The edit shows that the controls of the remaining page still drive the right AOI after the
    // removal.
    edit(area(0).pSCWidth, 120);
    EXPECT_EQ(m_pWizard->GetAOIs()[0]->m_rect.width, 120);
}

TEST_F(WizardMultiAOIGuiTest, OkWritesTheAreasInOrderAndClosesAsOk)
{
    MultiAOICameraState state;
    // Enabled areas with a gap between them show that the wizard goes by the index of an area and
    // not by the position of its page.
    state.enabled = {true, false, true, false};
    openWizard(state);
    ASSERT_EQ(m_pWizard->GetAreas().size(), 2u);
    edit(area(2).pSCWidth, 120);
    markWrites();
    click(1);
    // The frame drops its pointer once the wizard has closed, which may take further events after
    // the click.
    ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetWizardMultiAOI() == nullptr; }));
    // The driver sends no unchanged value: the order shows in the writes that change one.
    const std::vector<std::string> writes =
        writesTo({{kMultiAOIModeReg, "mode"}, {kMultiAOISelectorReg, "sel"}, {kMultiAOIAreaWidthReg, "w*"}});
    // The combined mode comes first, then each used area is selected before its width is written.
    // Last the unused areas 1 and 3 are selected, with no width after them; the enable registers
    // below show them off.
    EXPECT_EQ(writes, (std::vector<std::string>{"mode=1", "sel=0", "w=100", "sel=2", "w=120", "sel=1", "sel=3"}));
    const std::string enabled =
        m_scripted->client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, "GCDEV167", kMultiAOIEnableReg, 16);
    EXPECT_EQ(enabled,
              multiAOILittleEndian(1) + multiAOILittleEndian(0) + multiAOILittleEndian(1) + multiAOILittleEndian(0));
    EXPECT_EQ(gc::ImageFormatControl(m_pCamera).width.read(), 64) << "the saved width back";
    EXPECT_EQ(ImageCanvasTestAccess(*display()).registeredAOICount(), 0u);
    EXPECT_FALSE(ImageCanvasTestAccess(*display()).isDoubleClickDisabled());
}

TEST_F(WizardMultiAOIGuiTest, CancelAndTheCloseBoxHandTheDisplayBack)
{
    // The first pass uses the Cancel button, the second the close box; both have to give the
    // display back.
    for (int how = 0; how < 2; ++how) {
        openWizard();
        if (how == 0)
            click(2);
        else
            m_pWizard->Close();
        ASSERT_TRUE(pumpUntil([&] { return m_pFrame->GetWizardMultiAOI() == nullptr; })) << how;
        EXPECT_EQ(ImageCanvasTestAccess(*display()).registeredAOICount(), 0u);
        pumpPending();
        // Each pass takes everything down in the order of TearDown. openWizard replaces the
        // scripted camera first, so without this the manager and function interface of the first
        // pass would outlive the camera they use.
        destroyAllWindows();
        m_functions.reset();
        m_manager.reset();
        m_scripted.reset();
    }
}

TEST_F(WizardMultiAOIGuiTest, ATimeOutIsReportedInTheWizard)
{
    openWizard();
    prompt().expectMessage(wxOK, "Image request timeout\n\nThe last Image Request returned with an Image Timeout.");
    m_pWizard->ShowImageTimeoutPopup();
    EXPECT_EQ(prompt().asked().back().caption, "Image Timeout!");
}

TEST_F(WizardMultiAOIGuiTest, ScreenshotShowsTheAreasAndTheMergedRegions)
{
    MultiAOICameraState state;
    // The last two entries are only fillers, as two areas are used. The areas at (40, 40) and
    // (320, 260) put the merged regions at (320, 40) and (40, 260), far enough apart to probe each
    // edge alone.
    state.areas = {{40, 40, 120, 100}, {320, 260, 160, 120}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    openWizard(state);
    // The frame's display update puts the frame's own (empty) image back on the display, and the grid's timer runs
    // one when it finds the device list changed (the camera was opened behind the frame): on a loaded machine they
    // came between the image below and the screenshot. With both stopped the display keeps the test's image.
    TesselinkFrameTestAccess frame(*m_pFrame);
    frame.stopTimer(teTimerDisplayUpdate);
    frame.stopTimer(teTimerPropertyGrid);
    ImageCanvas& canvas = *display();
    // A conversion waits for its paint; the next image is not converted before.
    ASSERT_TRUE(pumpUntil([&canvas] { return !ImageCanvasTestAccess(canvas).isDisplayInProgress(); }));
    // Taken before the image is set: exactly one more conversion afterwards shows that this image
    // was converted and not left waiting.
    const std::uint64_t conversions = ImageCanvasTestAccess(canvas).conversionCount();
    ASSERT_TRUE(canvas.SetImage(canvastest::filledMono8(kMultiAOISensorWidth, kMultiAOISensorHeight, 90), 0, true));
    ASSERT_EQ(ImageCanvasTestAccess(canvas).conversionCount(), conversions + 1);
    paintDisplayWithoutWizard(m_pWizard, canvas);
    const wxImage shot = takeScreenshot(&canvas, "multi-aoi");
    const ImageCanvasTestAccess access(canvas);
    // Turns sensor coordinates into canvas coordinates by scale and image origin. The casts cut
    // off fractions, so a position can be off by a pixel, which the height of the bands below
    // allows for.
    const auto at = [&](int x, int y) {
        return access.imageOrigin() +
               wxPoint(static_cast<int>(x * access.scale()), static_cast<int>(y * access.scale()));
    };
    // A strip of five rows around a horizontal edge, shortened by four pixels at each end to leave
    // out the corners and vertical edges. At a scale of 0.5 the edge from 40 to 160 is 60 pixels
    // long and the strip 52 wide.
    const auto band = [&](int x0, int y, int x1) {
        const wxPoint a = at(x0, y);
        const wxPoint b = at(x1, y);
        return wxRect(a.x + 4, a.y - 2, b.x - a.x - 8, 5);
    };
    // The top edges of the two areas and of the two merged regions.
    EXPECT_GT(countPixels(shot, band(40, 40, 160), wxColour(0, 255, 0), 40), 20);
    EXPECT_GT(countPixels(shot, band(320, 260, 480), wxColour(0, 255, 0), 40), 20);
    // The limit is lower than for the green edges because a merged region has a dotted line of
    // width 1, which leaves gaps.
    EXPECT_GT(countPixels(shot, band(320, 40, 480), wxColour(255, 0, 0), 40), 5);
    EXPECT_GT(countPixels(shot, band(40, 260, 160), wxColour(255, 0, 0), 40), 5);
    // No green on this edge shows that the merged region is not drawn as an area as well.
    EXPECT_EQ(countPixels(shot, band(320, 40, 480), wxColour(0, 255, 0), 40), 0);
    // paintDisplayWithoutWizard has hidden the wizard, so it has to be shown again for its own
    // screenshot.
    showAndPaint(m_pWizard);
    // A dialog shown again gets its size from the X server a moment after it is mapped.
    EXPECT_TRUE(pumpUntil([this] { return clippedWindows(m_pWizard).empty(); }));
    showAndPaint(m_pWizard);
    takeScreenshot(m_pWizard, "multi-aoi-dialog");
    // Compared with an empty list rather than tested with empty(), so that a failure prints which
    // windows are clipped.
    EXPECT_EQ(clippedWindows(m_pWizard), std::vector<std::string>{});
}

// The frame hands a moved AOI to the open wizard only: the selected analysis plot's AOI controls stay as they are.
TEST_F(WizardMultiAOIGuiTest, FrameSendsMovedAOIsToTheWizardOnly)
{
    openWizard();
    TesselinkFrameTestAccess access(*m_pFrame);
    access.selectedAnalysisPlot() = 0;
    ImageAnalysisPlotControls& plotControls = access.analysisControls(1);
    // Noted before the event, since the test asks only that the value stays the same, whatever it
    // is.
    const int plotX = plotControls.pSCAOIx->GetValue();
    AOI* const pArea = m_pWizard->GetAOIs()[0];
    pArea->m_rect.x = 40;
    // The same way a moved AOI reaches the frame from the display: the event carries the pointer
    // to the AOI as client data. It has to be the AOI of the wizard itself for the wizard to find
    // its page.
    wxCommandEvent event(refreshAOIControls, widMainFrame);
    event.SetClientData(pArea);
    m_pFrame->ProcessWindowEvent(event);
    EXPECT_EQ(area(0).pSCOffsetX->GetValue(), 40);
    EXPECT_EQ(plotControls.pSCAOIx->GetValue(), plotX);
}

} // namespace
} // namespace wizardMultiAOIGuiTest
