// Setting several elements of a multi-value property from its pop-up menu: the dialog's fields, the checks, and the
// writes that reach the property tree, on a test frame over lists of the simulated camera's setting.
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "ModalDialog.h"
#include "OkAndCancelDlg.h"
#include "PropGridBaseTestFrame.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"
#include "ValuesFromUserDlg.h"
#include "WrappedQuandorCalls.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>

#include <climits>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace tc = zv::treecalls;
using vexlortest::kReadWrite;

// What the user does in the dialog: spin values by index (-1 leaves a field), the choice text, OK or Cancel.
struct SetMultipleAnswer
{
    std::vector<int> spins;
    wxString choice;
    bool isOk = true;
};

// A spin control's offer as the dialog showed it.
struct SetMultipleSpinOffer
{
    int min;
    int max;
    int value;
};

class PropGridFrameBaseSetMultipleTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pFrame = new PropGridBaseTestFrame();
        showAndPaint(m_pFrame);
        m_hList = fixtureList();
    }
    void TearDown() override
    {
        m_pTree.reset();
        delete GlobalDataStorage::Instance();
        PropGridGuiTest::TearDown();
    }

    HOBJ vector(const std::string& name, int type, unsigned int count)
    {
        const HOBJ hProp = vexlortest::addProperty(m_hList, name, type, kReadWrite | cfShouldBeDisplayedAsList);
        tc::setUIntParam(hProp, pidMaxValueCount, prtUInt, count);
        tc::setValueCount(hProp, count);
        return hProp;
    }
    void draw()
    {
        m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), nullptr, m_pFrame->page(), dfNone);
        m_pTree->Draw(false);
        pumpPending();
    }
    // Chooses the menu entry for the grid item of hProp and answers the dialog; what the dialog offered.
    std::vector<SetMultipleSpinOffer> choose(int id, HOBJ hProp, const SetMultipleAnswer& answer)
    {
        std::vector<SetMultipleSpinOffer> offers;
        const PropData* const pItem = m_pTree->GetPropData(static_cast<int>(hProp));
        EXPECT_TRUE(pItem != nullptr && pItem->GetGridItem() != nullptr);
        if (pItem == nullptr || pItem->GetGridItem() == nullptr)
            return offers;
        m_pFrame->grid()->SelectProperty(pItem->GetGridItem(), false);
        const ScopedModalDialogAction act([&](wxDialog& dialog) {
            auto* const pValues = dynamic_cast<ValuesFromUserDlg*>(&dialog);
            ASSERT_NE(pValues, nullptr);
            m_caption = dialog.GetTitle();
            const std::vector<wxControl*>& controls = pValues->GetUserInputControls();
            for (size_t i = 0; i < controls.size(); ++i) {
                if (auto* const pSpin = dynamic_cast<wxSpinCtrl*>(controls[i])) {
                    offers.push_back({pSpin->GetMin(), pSpin->GetMax(), pSpin->GetValue()});
                    if (i < answer.spins.size() && answer.spins[i] != -1)
                        pSpin->SetValue(answer.spins[i]);
                } else if (auto* const pCombo = dynamic_cast<wxComboBox*>(controls[i])) {
                    m_choices.clear();
                    for (const wxString& text : pCombo->GetStrings())
                        m_choices.push_back(text);
                    if (!answer.choice.empty())
                        pCombo->SetValue(answer.choice);
                }
            }
            clickButton(dialog.FindWindow(answer.isOk ? OkAndCancelDlg::widBtnOk : OkAndCancelDlg::widBtnCancel));
        });
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
        m_actedCount = act.actedCount();
        return offers;
    }
    std::vector<int32_t> values(HOBJ hProp, unsigned int count) const
    {
        std::vector<int32_t> read;
        for (unsigned int i = 0; i < count; ++i)
            read.push_back(tc::readInt32(hProp, static_cast<int>(i)));
        return read;
    }
    // Whether the frame logged exactly one error matching the pattern.
    bool loggedOneError(const std::string& pattern) const
    {
        return m_pFrame->lines.size() == 1 && m_pFrame->lines[0].isError &&
               std::regex_match(m_pFrame->lines[0].text.utf8_string(), std::regex(pattern));
    }

    PropGridBaseTestFrame* m_pFrame = nullptr;
    HOBJ m_hList = 0;
    std::unique_ptr<PropTree> m_pTree;
    wxString m_caption;
    std::vector<wxString> m_choices;
    int m_actedCount = 0;
};

TEST_F(PropGridFrameBaseSetMultipleTest, OffersEveryIndexAndTheWholeRangeAndCancelWritesNothing)
{
    const HOBJ hProp = vector("Values", tc::kTypeInt32, 8);
    draw();
    const ScopedPropertyWriteRecording recording;
    const std::vector<SetMultipleSpinOffer> offers =
        choose(PropGridFrameBase::pgidSetMultipleToConstant, hProp, {{2, 4, 3}, "", false});
    EXPECT_EQ(m_caption, "Select the value and range to apply");
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].min, 0);
    EXPECT_EQ(offers[0].max, 7);
    EXPECT_EQ(offers[0].value, 0);
    EXPECT_EQ(offers[1].max, 7);
    EXPECT_EQ(offers[1].value, 7);
    // No limit constants: the whole int32_t range, starting at its minimum.
    EXPECT_EQ(offers[2].min, INT_MIN);
    EXPECT_EQ(offers[2].max, INT_MAX);
    EXPECT_EQ(offers[2].value, INT_MIN);
    EXPECT_TRUE(recording.calls().empty());
    EXPECT_TRUE(m_pFrame->lines.empty());
    EXPECT_EQ(values(hProp, 8), std::vector<int32_t>(8, 0));
}

TEST_F(PropGridFrameBaseSetMultipleTest, RangeOffersTheLimitConstants)
{
    const HOBJ hProp = vector("Values", tc::kTypeInt32, 4);
    tc::writeInt32(hProp, -5, tc::kLimitMinimum);
    tc::writeInt32(hProp, 100, tc::kLimitMaximum);
    draw();
    const std::vector<SetMultipleSpinOffer> offers =
        choose(PropGridFrameBase::pgidSetMultipleFromToRange, hProp, {{}, "", false});
    ASSERT_EQ(offers.size(), 4u);
    EXPECT_EQ(offers[2].min, -5);
    EXPECT_EQ(offers[2].max, 100);
    EXPECT_EQ(offers[2].value, -5);
    EXPECT_EQ(offers[3].min, -5);
    EXPECT_EQ(offers[3].value, 100);
}

TEST_F(PropGridFrameBaseSetMultipleTest, FirstAboveLastIsRefusedAndWritesNothing)
{
    const HOBJ hProp = vector("Values", tc::kTypeInt32, 8);
    draw();
    const ScopedPropertyWriteRecording recording;
    choose(PropGridFrameBase::pgidSetMultipleToConstant, hProp, {{5, 2, 9}, "", true});
    EXPECT_TRUE(loggedOneError("OnPopUpPropSetMultiple_FixedValue\\([0-9]+\\): Invalid input data!\n"))
        << (m_pFrame->lines.empty() ? wxString("<none>") : m_pFrame->lines[0].text);
    EXPECT_TRUE(recording.calls().empty());
}

TEST_F(PropGridFrameBaseSetMultipleTest, ConstantIsOneArrayWriteOfTheRange)
{
    const HOBJ hProp = vector("Values", tc::kTypeInt32, 8);
    draw();
    const ScopedPropertyWriteRecording recording;
    choose(PropGridFrameBase::pgidSetMultipleToConstant, hProp, {{2, 4, 3}, "", true});
    const std::vector<RecordedPropertyWrite> calls = recording.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "OBJ_SetIArray");
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[0].values, (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(values(hProp, 8), (std::vector<int32_t>{0, 0, 3, 3, 3, 0, 0, 0}));
    EXPECT_TRUE(m_pFrame->lines.empty());
}

TEST_F(PropGridFrameBaseSetMultipleTest, DictionaryValueIsWrittenTextByText)
{
    const HOBJ hProp = vector("Modes", tc::kTypeInt32, 4);
    tc::addTranslation(hProp, "Off", 0);
    tc::addTranslation(hProp, "On", 1);
    tc::addTranslation(hProp, "Auto", 2);
    draw();
    const ScopedPropertyWriteRecording recording;
    choose(PropGridFrameBase::pgidSetMultipleToConstant, hProp, {{1, 2}, "Auto", true});
    EXPECT_EQ(m_choices, (std::vector<wxString>{"Off", "On", "Auto"}));
    const std::vector<RecordedPropertyWrite> calls = recording.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].function, "OBJ_SetS");
        EXPECT_EQ(calls[i].index, static_cast<int32_t>(i + 1));
        EXPECT_EQ(calls[i].text, "Auto");
    }
    EXPECT_EQ(values(hProp, 4), (std::vector<int32_t>{0, 2, 2, 0}));
}

struct SetMultipleRampCase
{
    const char* name;
    int first;
    int last;
    int start;
    int end;
    std::vector<int32_t> written;
};

class SetMultipleRamp : public PropGridFrameBaseSetMultipleTest,
                        public ::testing::WithParamInterface<SetMultipleRampCase>
{
};

TEST_P(SetMultipleRamp, WritesTheRampInOneCall)
{
    const SetMultipleRampCase& row = GetParam();
    const HOBJ hProp = vector("Values", tc::kTypeInt32, 6);
    draw();
    const ScopedPropertyWriteRecording recording;
    choose(PropGridFrameBase::pgidSetMultipleFromToRange, hProp, {{row.first, row.last, row.start, row.end}, "", true});
    const std::vector<RecordedPropertyWrite> calls = recording.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "OBJ_SetIArray");
    EXPECT_EQ(calls[0].index, row.first);
    EXPECT_EQ(calls[0].values, row.written);
    EXPECT_EQ(tc::readInt32(hProp, row.last), row.written.back());
}

INSTANTIATE_TEST_SUITE_P(Ramps, SetMultipleRamp,
                         ::testing::Values(SetMultipleRampCase{"Quarters", 0, 4, 0, 100, {0, 25, 50, 75, 100}},
                                           SetMultipleRampCase{"RisingRounds", 1, 4, 0, 10, {0, 3, 7, 10}},
                                           SetMultipleRampCase{"FallingTruncates", 2, 5, 10, 0, {10, 7, 4, 0}},
                                           SetMultipleRampCase{"OneElement", 3, 3, 42, 7, {42}},
                                           SetMultipleRampCase{
                                               "WholeRange", 0, 2, INT_MIN, INT_MAX, {INT_MIN, -1, INT_MAX}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetMultipleRefusedCase
{
    const char* name;
    int type;
};

class SetMultipleRefused : public PropGridFrameBaseSetMultipleTest,
                           public ::testing::WithParamInterface<SetMultipleRefusedCase>
{
};

TEST_P(SetMultipleRefused, OnlyLogsThatItIsNoVectorProperty)
{
    const HOBJ hProp = vector("Other", GetParam().type, 4);
    draw();
    const ScopedPropertyWriteRecording recording;
    choose(PropGridFrameBase::pgidSetMultipleFromToRange, hProp, {{0, 3, 1, 2}, "", true});
    EXPECT_EQ(m_actedCount, 0) << "no dialog";
    EXPECT_TRUE(loggedOneError(
        "OnPopUpPropSetMultiple_FromToRange\\([0-9]+\\): Element 'Other' doesn't seem to be a vector property!\n"))
        << (m_pFrame->lines.empty() ? wxString("<none>") : m_pFrame->lines[0].text);
    EXPECT_TRUE(recording.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, SetMultipleRefused,
                         ::testing::Values(SetMultipleRefusedCase{"Double", tc::kTypeDouble},
                                           SetMultipleRefusedCase{"Int64", tc::kTypeInt64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropGridFrameBaseSetMultipleTest, NothingSelectedIsLogged)
{
    wxCommandEvent event(wxEVT_MENU, PropGridFrameBase::pgidSetMultipleToConstant);
    m_pFrame->GetEventHandler()->ProcessEvent(event);
    EXPECT_TRUE(loggedOneError("OnPopUpPropSetMultiple_FixedValue\\([0-9]+\\): No item selected!\n"));
}

} // namespace
