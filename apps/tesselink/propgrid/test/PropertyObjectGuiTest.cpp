// The grid items of properties, lists and methods on a page of a test frame, over fixture lists below the
// simulated camera's setting: their kinds, texts and colours, and what the user types written back.
#include "BinaryDataDlg.h"
#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "HEXStringValidator.h"
#include "MethodObject.h"
#include "ModalDialog.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"
#include "PropertyObject.h"
#include "VectorPropertyObject.h"
#include "wxBinaryDataProperty.h"
#include "wxSpinCtrlDbl.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::kReadWrite;

class PropertyObjectTest : public PropTreeGuiTest
{
};

TEST_F(PropertyObjectTest, BooleanIntegerIsACheckBoxShowingTrueOrFalse)
{
    const HOBJ hEnable = property("Enable", tc::kTypeInt32);
    represent(hEnable, crBoolean);
    tc::writeInt32(hEnable, 1);
    const HOBJ hChannels = property("Channels", tc::kTypeInt32, kReadWrite | cfAllowValueCombinations);
    represent(hChannels, crBoolean);
    tc::addTranslation(hChannels, "Red", 1);
    tc::addTranslation(hChannels, "Blue", 2);
    draw();

    wxPGProperty* const pEnable = gridItemOf(hEnable);
    ASSERT_NE(dynamic_cast<wxBoolProperty*>(pEnable), nullptr);
    EXPECT_EQ(pEnable->GetAttribute(wxPG_BOOL_USE_CHECKBOX).GetLong(), 1);
    EXPECT_EQ(pEnable->GetValueAsString(), "True");
    tc::writeInt32(hEnable, 0);
    refresh();
    EXPECT_EQ(pEnable->GetValueAsString(), "False");
    // The user ticks it: the check box's text writes 1.
    change(pEnable, "True");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(tc::readInt32(hEnable), 1);

    EXPECT_NE(dynamic_cast<wxMultiChoiceProperty*>(gridItemOf(hChannels)), nullptr);
}

TEST_F(PropertyObjectTest, OutputDirectoryStartsAtHomeUntilTheFirstRefresh)
{
    const HOBJ hDirectory = property("Output Directory", tc::kTypeString);
    tc::writeString(hDirectory, "/data/images");
    PropTree tree(static_cast<int>(m_hList), nullptr, m_pFrame->page(), dfNone);
    PropertyObject item(static_cast<int>(hDirectory), -1);
    item.SetStopHandle(static_cast<int>(m_hList));
    bool changed = false;
    item.EnsureValidGridItem(&tree, nullptr, dfNone, &changed);
    EXPECT_TRUE(changed);
    wxPGProperty* const pGridItem = item.GetGridItem();
    ASSERT_NE(dynamic_cast<wxDirProperty*>(pGridItem), nullptr);
    EXPECT_EQ(item.GetCtrl(), PropData::ctrlDirectory);
    EXPECT_EQ(pGridItem->GetName(), "Fixture/Output Directory");
    EXPECT_EQ(pGridItem->GetClientData(), &item);
    EXPECT_EQ(pGridItem->GetValueAsString(), wxGetHomeDir());
    EXPECT_EQ(wxGetHomeDir(), wxString(homeFolder()));
    item.UpdateGridItem(&tree, dfNone, nullptr);
    EXPECT_EQ(pGridItem->GetValueAsString(), "/data/images");
    m_pFrame->page()->DeleteProperty(pGridItem);
}

TEST_F(PropertyObjectTest, BinaryDataItemHasACopyOfTheSharedHexValidator)
{
    const HOBJ hData = property("Data", tc::kTypeString, kReadWrite | cfContainsBinaryData);
    va::PropertyS(static_cast<int>(hData)).writeBinary(std::string("\x0a\x0b", 2));
    draw();
    wxPGProperty* const pData = gridItemOf(hData);
    ASSERT_NE(dynamic_cast<wxBinaryDataProperty*>(pData), nullptr);
    EXPECT_EQ(pData->GetValueAsString(), "0a0b");
    auto* const pValidator = dynamic_cast<HEXStringValidator*>(pData->GetValidator());
    ASSERT_NE(pValidator, nullptr);
    EXPECT_NE(pValidator, wxBinaryDataProperty::GetClassValidator());
    EXPECT_EQ(wxBinaryDataProperty::GetClassValidator(), wxBinaryDataProperty::GetClassValidator());
    EXPECT_EQ(pValidator->GetCharIncludes(), "abcdefABCDEF0123456789 ");

    // Text with a non-hex character is refused by name and nothing is written.
    change(pData, "0a0g");
    EXPECT_TRUE(lastError().StartsWith("Can't set value(Error: BinaryDataFromString: 'g'")) << lastError();
    EXPECT_EQ(va::PropertyS(static_cast<int>(hData)).readBinary(0, true), std::string("\x0a\x0b", 2));
    EXPECT_EQ(pData->GetValueAsString(), "0a0b");
}

TEST_F(PropertyObjectTest, BinaryDataButtonEditsTheValueInTheBinaryDataEditor)
{
    const HOBJ hData = property("Data", tc::kTypeString, kReadWrite | cfContainsBinaryData);
    va::PropertyS(static_cast<int>(hData)).writeBinary(std::string("\x0a\x0b", 2));
    draw();
    wxPGProperty* const pData = gridItemOf(hData);
    ASSERT_TRUE(m_pFrame->grid()->SelectProperty(pData, true));
    pumpPending();
    wxWindow* const pButton = m_pFrame->grid()->GetEditorControlSecondary();
    ASSERT_NE(pButton, nullptr);

    bool hasEdited = false;
    wxTheApp->CallAfter([&] {
        wxDialog* pDialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* const p = dynamic_cast<wxDialog*>(pWindow); p != nullptr && p->IsModal())
                    pDialog = p;
            return pDialog != nullptr && pDialog->IsShownOnScreen();
        }));
        EXPECT_EQ(pDialog->GetTitle(), "Binary Data Editor(Data)");
        auto* const pHex = dynamic_cast<wxTextCtrl*>(pDialog->FindWindow(BinaryDataDlg::widTCBinaryData));
        wxWindow* const pOk = pDialog->FindWindow(OkAndCancelDlg::widBtnOk);
        if (pHex == nullptr || pOk == nullptr) {
            ADD_FAILURE() << "no hex view or OK button";
            pDialog->EndModal(wxID_CANCEL);
            return;
        }
        pHex->ChangeValue("0A0B0C7F");
        hasEdited = true;
        clickButton(pOk);
    });
    clickButton(pButton);
    ASSERT_TRUE(pumpUntil([&] { return hasEdited && !m_pFrame->writeBackErrors().empty(); }));
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(va::PropertyS(static_cast<int>(hData)).readBinary(0, true), std::string("\x0a\x0b\x0c\x7f", 4));
    EXPECT_EQ(pData->GetValueAsString(), "0a0b0c7f");
}

TEST_F(PropertyObjectTest, TextOfSeveralValuesEndsWithABlankAndTheLabelCountsThem)
{
    const HOBJ hNames = property("Names", tc::kTypeString);
    tc::writeStringArray(hNames, {"a", "b", "c"});
    draw();
    wxPGProperty* const pNames = gridItemOf(hNames);
    ASSERT_NE(dynamic_cast<wxLongStringProperty*>(pNames), nullptr);
    EXPECT_EQ(pNames->GetValueAsString(), "a b c ");
    EXPECT_EQ(pNames->GetLabel(), "Names[3]");
}

TEST_F(PropertyObjectTest, ListedValuesAreADisabledCategoryWithAnElementItemEach)
{
    const HOBJ hGains = property("Gains", tc::kTypeInt32, kReadWrite | cfShouldBeDisplayedAsList);
    tc::setValueCount(hGains, 4);
    va::PropertyI(static_cast<int>(hGains)).write(std::vector<int>{1, 2, 3, 4});
    for (const bool isHex : {false, true}) {
        draw(isHex ? dfDisplayPropertyIndicesAsHex : dfNone);
        wxPGProperty* const pGains = gridItemOf(hGains);
        ASSERT_NE(dynamic_cast<wxPropertyCategory*>(pGains), nullptr);
        EXPECT_FALSE(pGains->IsEnabled());
        EXPECT_EQ(pGains->GetLabel(), "Gains[4]");
        EXPECT_EQ(pGains->GetValueAsString(), "[1, 2, 3, 4]");
        ASSERT_EQ(pGains->GetChildCount(), 4u);
        for (unsigned int i = 0; i < 4; ++i) {
            wxPGProperty* const pElement = pGains->Item(i);
            EXPECT_EQ(pElement->GetLabel(), wxString::Format(isHex ? "Gains[0x%x]" : "Gains[%u]", i));
            EXPECT_EQ(pElement->GetValueAsString(), wxString::Format("%u", i + 1));
            const auto* const pItem = static_cast<const PropertyObject*>(pElement->GetClientData());
            ASSERT_NE(pItem, nullptr);
            EXPECT_TRUE(pItem->IsElementItem());
            EXPECT_TRUE(pElement->GetName().EndsWith(wxString::Format("Fixture/Gains[%u]", i))) << pElement->GetName();
        }
    }
}

TEST_F(PropertyObjectTest, MethodShowsItsFriendlyNameOrUnderTheDeveloperViewItsRawOne)
{
    const HOBJ hMethod = vexlortest::addMethod(m_hList, "CreateSetting@iss", doNothingMethod, nullptr);
    draw();
    wxPGProperty* const pMethod = gridItemOf(hMethod);
    ASSERT_NE(pMethod, nullptr);
    EXPECT_EQ(pMethod->GetLabel(), "int CreateSetting( char*, char* )");
    EXPECT_EQ(pMethod->GetEditorClass(), wxPGEditor_TextCtrlAndButton);
    // The parameters typed stay with the item for the call.
    change(pMethod, "new Base");
    EXPECT_EQ(static_cast<MethodObject*>(pMethod->GetClientData())->GetParameters(), "new Base");
    EXPECT_EQ(static_cast<MethodObject*>(pMethod->GetClientData())->GetParameterDelimiter(), " ");
    draw(dfDeveloperView);
    EXPECT_EQ(gridItemOf(hMethod)->GetLabel(), "CreateSetting@iss");
}

TEST_F(PropertyObjectTest, DebugInfoMarksUndocumentedComponentsAndAppendsTheirInformation)
{
    const HOBJ hPlain = property("Plain", tc::kTypeInt32);
    const HOBJ hDocumented = property("Documented", tc::kTypeInt32);
    tc::setDocString(hDocumented, "What it does");
    draw(dfDisplayDebugInfo);
    wxPGProperty* const pPlain = gridItemOf(hPlain);
    EXPECT_TRUE(pPlain->GetLabel().StartsWith("?Plain[B], hObj: 0x")) << pPlain->GetLabel();
    EXPECT_TRUE(pPlain->GetLabel().Contains(", type: 32 bit integer property")) << pPlain->GetLabel();
    EXPECT_EQ(pPlain->GetHelpString(), "32 bit integer property");
    wxPGProperty* const pDocumented = gridItemOf(hDocumented);
    EXPECT_TRUE(pDocumented->GetLabel().StartsWith("Documented[B], hObj: 0x")) << pDocumented->GetLabel();
    EXPECT_EQ(pDocumented->GetHelpString(), "What it does");
    draw();
    EXPECT_EQ(gridItemOf(hPlain)->GetLabel(), "Plain");
}

TEST_F(PropertyObjectTest, ElementItemWritesTheFirstWordOfWhatWasTyped)
{
    const HOBJ hGains = property("Gains", tc::kTypeInt32, kReadWrite | cfShouldBeDisplayedAsList);
    tc::setValueCount(hGains, 3);
    draw();
    wxPGProperty* const pElement = gridItemOf(hGains)->Item(1);
    change(pElement, "  12  13");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(va::PropertyI(static_cast<int>(hGains)).read(1), 12);
    EXPECT_EQ(pElement->GetValueAsString(), "12");

    // Blanks only: the user is told, nothing is written, the grid shows the device's value again.
    prompt().expectMessage(wxOK, "Couldn't set value(Empty string?)");
    const unsigned int counter = va::Component(static_cast<int>(hGains)).changedCounter();
    change(pElement, "   ");
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(va::Component(static_cast<int>(hGains)).changedCounter(), counter);
    EXPECT_EQ(pElement->GetValueAsString(), "12");
}

TEST_F(PropertyObjectTest, TypedValueAboveTheMaximumIsClippedInDeviceAndGrid)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    tc::writeInt32(hGain, 255, tc::kLimitMaximum);
    tc::writeInt32(hGain, 7);
    draw();
    wxPGProperty* const pGain = gridItemOf(hGain);
    // As the user does it: select, type into the spin editor's text field, Return. The editor keeps to the limits.
    ASSERT_TRUE(m_pFrame->grid()->SelectProperty(pGain, true));
    auto* const pSpin = dynamic_cast<wxSpinCtrlDbl*>(m_pFrame->grid()->GetEditorControl());
    ASSERT_NE(pSpin, nullptr);
    wxTextCtrl* const pEditor = pSpin->GetTextCtrl();
    pEditor->SetFocus();
    ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->HasFocus(); }));
    pEditor->SelectAll();
    wxUIActionSimulator simulator;
    simulator.Text("300");
    ASSERT_TRUE(pumpUntil([pEditor] { return pEditor->GetValue() == "300"; }));
    simulator.Char(WXK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return !m_pFrame->writeBackErrors().empty(); }));
    EXPECT_EQ(lastError(), "");
    EXPECT_EQ(tc::readInt32(hGain), 255);
    EXPECT_EQ(pGain->GetValueAsString(), "255");

    // A value set into the grid item past the editor: the write-back clips it and says so.
    tc::writeInt32(hGain, 7);
    refresh();
    m_pFrame->grid()->ClearSelection();
    change(pGain, "300");
    EXPECT_EQ(lastError(), "Value too large! Clipping to maximum!");
    EXPECT_EQ(tc::readInt32(hGain), 255);
    EXPECT_EQ(pGain->GetValueAsString(), "255");
}

// Clipping used to write the limit into value 0 whichever element the user had typed into.
TEST_F(PropertyObjectTest, ElementValueAboveTheMaximumClipsItsOwnValue)
{
    const HOBJ hGains = property("Gains", tc::kTypeInt32, kReadWrite | cfShouldBeDisplayedAsList);
    tc::setValueCount(hGains, 4);
    tc::writeInt32(hGains, 255, tc::kLimitMaximum);
    va::PropertyI(static_cast<int>(hGains)).write(std::vector<int>{10, 11, 12, 13});
    draw();
    wxPGProperty* const pElement = gridItemOf(hGains)->Item(2);
    change(pElement, "300");
    EXPECT_EQ(lastError(), "Value too large! Clipping to maximum!");
    std::vector<int> values;
    va::PropertyI(static_cast<int>(hGains)).read(values);
    EXPECT_EQ(values, (std::vector<int>{10, 11, 255, 13}));
    EXPECT_EQ(pElement->GetValueAsString(), "255");
}

TEST_F(PropertyObjectTest, FailedReadAfterTheWriteCompletesTheErrorText)
{
    const HOBJ hGain = property("Gain", tc::kTypeInt32);
    draw();
    wxPGProperty* const pGain = gridItemOf(hGain);
    {
        const ScopedAccessCallback refusedReads(hGain, ctPropRead, refuseAccess);
        change(pGain, "5");
    }
    EXPECT_TRUE(lastError().StartsWith("Failed to read value from property(Error: ")) << lastError();
    EXPECT_TRUE(lastError().EndsWith("))!")) << lastError();
    EXPECT_EQ(tc::readInt32(hGain), 5);
    {
        const ScopedAccessCallback refusedReads(hGain, ctPropRead, refuseAccess);
        const ScopedAccessCallback refusedWrites(hGain, ctPropWrite, refuseAccess);
        change(pGain, "6");
    }
    EXPECT_TRUE(lastError().StartsWith("Value didn't pass validation check. The device log-file will contain "
                                       "additional information! Also failed to read value from property(Error: "))
        << lastError();
    EXPECT_EQ(tc::readInt32(hGain), 5);
}

} // namespace
