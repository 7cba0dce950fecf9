// The main frame's property grid pop-up actions on the grid items of the simulated camera's fixture list: binary
// data from and into files, watching a feature (its change reports from another thread) and plotting it over time.
#include "../../propgrid/test/PropGridGuiTest.h"
#include "EventPump.h"
#include "OptionsDlg.h"
#include "PlotCanvasFeatureVsTime.h"
#include "TesselinkFrame.h"
#include "TesselinkFrameTestAccess.h"

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace propertyGridGuiTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

// Sends the grid's pop-up commands to the main frame and checks the property values, the files and
// the log they leave behind. The fixture adds a binary property with one value, one with three
// values and a plain integer to the simulated camera's list, then draws the list into the frame's
// grid. A test selects an item, scripts the answers to the coming dialogs and sends the command,
// in that order, because the dialogs open while the command is handled. The maximum here is twice
// the editor's 32768 bytes, so a file of 32769 bytes is refused by the editor's limit and not by
// the property's.
constexpr uint32_t kBinaryMaximumBytes = 65536;

// A file that does not exist gives an empty string, the same as an empty file.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string patternBytes(size_t count)
{
    std::string bytes(count, '\0');
    // The i / 251 term breaks the repetition that i * 7 alone would have every 256 bytes: byte 0
    // is 0, but byte 256 is (1792 + 1) & 0xFF = 1. A shifted or repeated block therefore shows.
    // Zero bytes occur as well, so data cut at a terminator would not match.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

class TesselinkFramePropertyGrid : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_hList = fixtureList();
        m_hBlob = binaryProperty("Blob", 1);
        m_hBlobs = binaryProperty("Blobs", 3);
        m_hGain = vexlortest::addProperty(m_hList, "Gain", tc::kTypeInt32);
        m_pFrame = createFrame();
        // The properties must exist before the tree is built and drawn, as select() looks up their
        // grid items later.
        m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), nullptr,
                                             m_pFrame->GetPropertyGridManager()->GetPage(0), dfNone);
        m_pTree->Draw(false);
        pumpPending();
        // Drops what building the frame and the tree has logged, since the tests compare the whole
        // log text.
        access().logWindow()->Clear();
    }
    void TearDown() override
    {
        // The tree works on a page of the frame's grid, so it goes before the base class tears the
        // frame down.
        m_pTree.reset();
        m_pFrame = nullptr;
        PropGridGuiTest::TearDown();
    }

    // The binary flag sets these properties apart from an ordinary string and from "Gain", for
    // which the file commands are refused.
    HOBJ binaryProperty(const std::string& name, uint32_t valueCount)
    {
        const HOBJ hProp =
            vexlortest::addProperty(m_hList, name, tc::kTypeString, vexlortest::kReadWrite | cfContainsBinaryData);
        tc::setUIntParam(hProp, pidMaxBinaryDataSize, prtUInt, kBinaryMaximumBytes);
        // "Blob" keeps the count it was created with. With one value the frame asks for no index,
        // with three it does.
        if (valueCount > 1)
            tc::setValueCount(hProp, valueCount);
        return hProp;
    }
    TesselinkFrameTestAccess access() { return TesselinkFrameTestAccess(*m_pFrame); }
    wxString log() { return access().logWindow()->GetValue(); }
    // Selects the item of the component in the grid as a click does.
    void select(HOBJ hObj)
    {
        // A failed ASSERT leaves this helper only; the test itself carries on with whatever was
        // selected before.
        PropData* const pItem = m_pTree->GetPropData(static_cast<int>(hObj));
        ASSERT_NE(pItem, nullptr);
        ASSERT_TRUE(m_pFrame->SelectPropertyInPropertyGrid(pItem));
        pumpPending();
    }
    // The entry of the grid item's pop-up menu.
    void choose(int id)
    {
        // ProcessEvent() returns after the command has been handled, dialogs included. Pumping
        // afterwards delivers what the command has queued.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        pumpPending();
    }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = homeFolder() + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads the property directly and not through the grid, so a stale grid item cannot hide a
    // wrong value.
    std::string binaryValue(HOBJ hProp, int index) { return va::PropertyS(static_cast<int>(hProp)).readBinary(index); }

    TesselinkFrame* m_pFrame = nullptr;
    std::unique_ptr<PropTree> m_pTree;
    HOBJ m_hList = 0;
    HOBJ m_hBlob = 0;
    HOBJ m_hBlobs = 0;
    HOBJ m_hGain = 0;
};

TEST_F(TesselinkFramePropertyGrid, BinaryDataUpToTheEditorsLimitIsLoadedAndStoredBack)
{
    const std::string limit = patternBytes(32768);
    const std::string limitPath = file("limit.bin", limit);
    select(m_hBlob);
    // One value: no index is asked for.
    prompt().expectFile(limitPath, "Select a file to load into the property's value 0");
    choose(PropGridFrameBase::pgidReadFromFile);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].kind, ScriptedUserPrompt::kFile);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 32 KB of binary data.
    EXPECT_TRUE(binaryValue(m_hBlob, 0) == limit) << binaryValue(m_hBlob, 0).size() << " bytes";
    EXPECT_EQ(log(), "");

    const std::string storedPath = homeFolder() + "/stored.bin";
    prompt().expectFile(storedPath, "Select a filename to store the property's value 0 to");
    choose(PropGridFrameBase::pgidWriteToFile);
    EXPECT_TRUE(fileBytes(storedPath) == limit) << fileBytes(storedPath).size() << " bytes";

    access().logWindow()->Clear();
    // One byte above the limit: 32768 bytes were accepted above, 32769 must be refused with the
    // same text in the box and in the log.
    const std::string tooLargePath = file("tooLarge.bin", patternBytes(32769));
    prompt().expectFile(tooLargePath);
    prompt().expectMessage(wxOK, "is too large(32769 bytes)");
    choose(PropGridFrameBase::pgidReadFromFile);
    const wxString tooLarge = "File '" + wxString(tooLargePath) +
                              "' is too large(32769 bytes). The editor only supports files up to 32768 bytes.\n";
    EXPECT_EQ(log(), tooLarge);
    EXPECT_EQ(prompt().asked().back().caption, "Reading File Into Property Failed");
    EXPECT_EQ(prompt().asked().back().message, tooLarge);
    EXPECT_TRUE(binaryValue(m_hBlob, 0) == limit) << "the property keeps its value";
}

TEST_F(TesselinkFramePropertyGrid, CancelsAndFailuresLeaveValuesAndFilesAlone)
{
    va::PropertyS(static_cast<int>(m_hBlobs)).writeBinary("kept", 2);
    select(m_hBlobs);
    // Answers index 2 and then an empty file name, which stands for a cancelled file dialog. The
    // log must still name the value that was chosen.
    prompt().expectNumber(2, "Select the property's value index to load a file into");
    prompt().expectFile("", "Select a file to load into the property's value 2");
    choose(PropGridFrameBase::pgidReadFromFile);
    ASSERT_EQ(prompt().asked().size(), 2u);
    EXPECT_EQ(prompt().asked()[0].caption, "Property Value Index Selection");
    EXPECT_EQ(prompt().asked()[0].min, 0);
    // Three values give the indexes 0 to 2, so the upper bound is the count less one.
    EXPECT_EQ(prompt().asked()[0].max, 2);
    EXPECT_EQ(log(), "Operation canceled by user while processing value 2 of property 'Blobs'.\n");

    // A cancelled index prompt answers -1: no file is asked for, nothing read or written.
    const std::string unusedPath = homeFolder() + "/unused.bin";
    for (const int id : {PropGridFrameBase::pgidReadFromFile, PropGridFrameBase::pgidWriteToFile}) {
        access().logWindow()->Clear();
        prompt().expectNumber(-1);
        choose(id);
        EXPECT_EQ(log(), "Operation canceled by the user.\n") << id;
    }
    // Two questions from the first command plus one index question for each of the two cancelled
    // ones. A file dialog after a cancelled index would make it more than 4.
    EXPECT_EQ(prompt().asked().size(), 4u);
    EXPECT_EQ(binaryValue(m_hBlobs, 2), "kept");
    EXPECT_FALSE(std::filesystem::exists(unusedPath));

    // A value that cannot be read is reported, and no file written.
    access().logWindow()->Clear();
    const std::string failedPath = homeFolder() + "/failed.bin";
    {
        // Refuses reads of the property while this block lasts. The log is checked after it, when
        // the property can be read again.
        const ScopedAccessCallback refusedReads(m_hBlobs, ctPropRead, refuseAccess);
        prompt().expectNumber(1, "Select the property's value index to store into a file");
        prompt().expectFile(failedPath, "Select a filename to store the property's value 1 to");
        choose(PropGridFrameBase::pgidWriteToFile);
    }
    EXPECT_TRUE(log().StartsWith("Failed to read value 1 of property 'Blobs': ")) << log();
    EXPECT_TRUE(log().EndsWith(")\n")) << log();
    // No file is left behind, not even an empty one, when the value could not be read.
    EXPECT_FALSE(std::filesystem::exists(failedPath));

    // A feature without binary data opens no dialog.
    access().logWindow()->Clear();
    select(m_hGain);
    const size_t asked = prompt().asked().size();
    choose(PropGridFrameBase::pgidReadFromFile);
    choose(PropGridFrameBase::pgidWriteToFile);
    EXPECT_EQ(log(), "Feature 'Gain' does not support binary data storage.\nFeature 'Gain' does not support binary "
                     "data storage.\n");
    EXPECT_EQ(prompt().asked().size(), asked);

    // Without a selected grid item no action does anything.
    access().logWindow()->Clear();
    m_pFrame->GetPropertyGridManager()->GetGrid()->ClearSelection();
    for (const int id : {PropGridFrameBase::pgidReadFromFile, PropGridFrameBase::pgidWriteToFile,
                         PropGridFrameBase::pgidAttachCallback, PropGridFrameBase::pgidPlotInFeatureVsTimePlot})
        choose(id);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(prompt().asked().size(), asked);
    // "Gain" was the last item selected, yet attaching without a selection must not fall back to
    // it.
    EXPECT_FALSE(m_pFrame->FeatureHasChangedCallback(va::Component(static_cast<int>(m_hGain))));
}

TEST_F(TesselinkFramePropertyGrid, AWatchedFeatureChangedOnAnotherThreadIsReportedOnce)
{
    const va::PropertyI gain(static_cast<int>(m_hGain));
    // The GUI thread sits in join() while the value is written, so a callback that waited for the
    // GUI thread would block both. The report has to be queued and turns up when events are
    // pumped.
    const auto writeOnAnotherThread = [&](int value) { std::thread([&] { gain.write(value); }).join(); };
    select(m_hGain);
    choose(PropGridFrameBase::pgidAttachCallback);
    EXPECT_TRUE(m_pFrame->FeatureHasChangedCallback(gain));
    EXPECT_FALSE(m_pFrame->FeatureHasChangedCallback(va::Component(static_cast<int>(m_hBlob))));
    // The pop-up menu offers to detach it now.
    const std::unique_ptr<wxMenu> pMenu = m_pFrame->CreatePopUpMenu(*m_pTree->GetPropData(static_cast<int>(m_hGain)));
    ASSERT_NE(pMenu, nullptr);
    EXPECT_FALSE(pMenu->IsEnabled(PropGridFrameBase::pgidAttachCallback));
    EXPECT_TRUE(pMenu->IsEnabled(PropGridFrameBase::pgidDetachCallback));

    writeOnAnotherThread(7);
    ASSERT_TRUE(pumpUntil([&] { return !log().empty(); }));
    // A second report of the same change would arrive in this round and break the comparison of
    // the whole log.
    pumpPending();
    EXPECT_EQ(log(), "Component Gain has changed. Its current value is 7.\n");

    // The option reaches the callback with the next grid tick.
    access().optionsDlg() = std::make_unique<OptionsDlg>(
        m_pFrame, std::map<OptionsDlg::TWarnings, bool>{}, std::map<OptionsDlg::TAppearance, bool>{},
        std::map<OptionsDlg::TPropertyGrid, bool>{},
        std::map<OptionsDlg::TMiscellaneous, bool>{{OptionsDlg::mDisplayDetailedInformationOnCallbacks, true}});
    access().fireTimer(teTimerPropertyGrid);
    EXPECT_TRUE(access().featureCallback().IsDetailedInformationShown());
    access().logWindow()->Clear();
    writeOnAnotherThread(8);
    ASSERT_TRUE(pumpUntil([&] { return !log().empty(); }));
    // Matches() takes ? for one character and * for any run of them, which leaves the time stamp,
    // the details and the handle open.
    EXPECT_TRUE(log().Matches("????, ??? ??, ??:??:??:???Component Gain has changed. Its current value is 8. Detailed "
                              "info: *, hObj: 0x*.\n"))
        << log();

    access().logWindow()->Clear();
    {
        // Refuses reads but not writes, so the value does change. The refusal ends before events
        // are pumped, so the error in the report shows that the value is read during the change
        // and not when the report is displayed.
        const ScopedAccessCallback refusedReads(m_hGain, ctPropRead, refuseAccess);
        writeOnAnotherThread(9);
    }
    ASSERT_TRUE(pumpUntil([&] { return !log().empty(); }));
    EXPECT_TRUE(
        log().Matches("*Component Gain has changed. An exception was thrown while accessing the feature: *(*).\n"))
        << log();

    choose(PropGridFrameBase::pgidDetachCallback);
    EXPECT_FALSE(m_pFrame->FeatureHasChangedCallback(gain));
    access().logWindow()->Clear();
    writeOnAnotherThread(10);
    // Gives a report that was still sent after detaching the chance to arrive before the log is
    // found empty.
    pumpPending();
    EXPECT_EQ(log(), "");
}

TEST_F(TesselinkFramePropertyGrid, APlottedFeatureGoesToTheFeatureOverTimePlot)
{
    access().devicePropertyHandler().SetActiveDevice(vexlortest::kCameraSerial);
    // The interval the configuration gives the plot by default.
    ASSERT_TRUE(access().featureVsTimePlot()->SetUpdateFrequency(1000));
    select(m_hGain);
    choose(PropGridFrameBase::pgidPlotInFeatureVsTimePlot);
    EXPECT_EQ(log(), "'Gain' has been selected for plotting every 1000 ms.\n") << log().utf8_string();
    EXPECT_EQ(access().featureVsTimePlot()->GetComponentToPlot().hObj(), static_cast<int>(m_hGain));
}

} // namespace
} // namespace propertyGridGuiTest
