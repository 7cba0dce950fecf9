// Method calls from the property grid's frame base on a test frame over methods added to the simulated camera's
// setting: the log line and error boxes of each outcome, the check of the selected item and the parameter
// delimiter.
#include "EventPump.h"
#include "FakeClock.h"
#include "GlobalDataStorage.h"
#include "MethodExecutionData.h"
#include "MethodObject.h"
#include "PropGridBaseTestFrame.h"
#include "PropGridGuiTest.h"
#include "PropTree.h"

#include <gtest/gtest.h>

#include <wx/propgrid/props.h>

#include <string>
#include <vector>

namespace {

// What a test method does when called: its result, the clock advance, and what it received.
struct MethodsGuiBehaviour
{
    int result = 0;
    int64_t advanceMs = 0;
    // Null leaves the clock alone, so a method that ignores time needs no setup. SetUp() points it
    // at the fixture's clock.
    FakeClock* pClock = nullptr;
    // Grows by one entry per caller parameter and is not cleared between calls, so a comparison
    // with the whole vector also covers every earlier call in the same test.
    std::vector<std::string> received;
};

// Driver-side callback shared by all methods of these tests. It finds its instructions through the
// first user record, which carries the address that method() registered, and hands back the
// configured result as the method's return value.
int methodsGuiMethod(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord* pCallerRecords,
                     size_t callerRecordCount)
{
    if (userRecordCount == 0)
        return -1;
    // The cast is unchecked: whatever is registered as user data with this callback must be a
    // MethodsGuiBehaviour that outlives the calls.
    auto& behaviour = *static_cast<MethodsGuiBehaviour*>(pUserRecords[0].value.ptrRep);
    // Each parameter is read as a string, which fits Z@iss, the one signature here that takes
    // parameters. A signature with numeric parameters would need another way of reading the
    // record. The "<null>" text keeps a null pointer out of the std::string constructor.
    for (size_t i = 0; i < callerRecordCount; ++i)
        behaviour.received.emplace_back(pCallerRecords[i].value.pcRep != nullptr ? pCallerRecords[i].value.pcRep
                                                                                 : "<null>");
    // Time moves while the call is still running, so the advance shows up as execution time: 12
    // here becomes "execution time: 12 ms" in the log.
    if (behaviour.pClock != nullptr)
        behaviour.pClock->advanceMs(behaviour.advanceMs);
    return behaviour.result;
}

// Fixture for the menu-driven calls. A test registers methods with method(), builds the grid items
// with draw(), then acts through call() or choose() and inspects the frame's lines and the
// scripted prompt. Methods must be registered before draw(), since the items are looked up in the
// tree built there.
class PropGridFrameBaseMethodsTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pFrame = new PropGridBaseTestFrame();
        showAndPaint(m_pFrame);
        m_hList = fixtureList();
        m_behaviour.pClock = &m_clock;
    }
    // The tree was built on the frame's page, so it is released first, while the page and the
    // global storage still exist; the base class cleans up last.
    void TearDown() override
    {
        m_pTree.reset();
        delete GlobalDataStorage::Instance();
        PropGridGuiTest::TearDown();
    }

    HOBJ method(const std::string& fullName)
    {
        // Every method gets the address of the same m_behaviour, so several methods in one test
        // would share result, advance and received parameters.
        return vexlortest::addMethod(m_hList, fullName, methodsGuiMethod, &m_behaviour);
    }
    void draw()
    {
        // Without this reset the assignment below would construct the new tree while the old one
        // still had its items on the same page. Item pointers obtained before a redraw must not be
        // used after it; ask itemOf() again.
        m_pTree.reset();
        m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), nullptr, m_pFrame->page(), dfNone);
        m_pTree->Draw(false);
        m_pFrame->page()->ExpandAll();
        pumpPending();
    }
    // Needs a tree from draw(). Gives null when the entry for the component is not a MethodObject,
    // which call() checks.
    MethodObject* itemOf(HOBJ hObj) const
    {
        return dynamic_cast<MethodObject*>(m_pTree->GetPropData(static_cast<int>(hObj)));
    }
    // The user types the parameters and confirms them, then chooses the menu entry id.
    void call(HOBJ hMethod, const wxString& parameters, int id = PropGridFrameBase::pgidExecute)
    {
        // A failing ASSERT leaves only this helper, not the test that called it, so later checks
        // in the test still run.
        MethodObject* const pItem = itemOf(hMethod);
        ASSERT_NE(pItem, nullptr);
        wxPGProperty* const pProperty = pItem->GetGridItem();
        ASSERT_NE(pProperty, nullptr);
        // The menu command carries no item of its own; the selection is what tells the frame which
        // method is meant.
        m_pFrame->grid()->SelectProperty(pProperty, false);
        // Changes the value as an editor would, including the change events, which a plain value
        // assignment would not send. The events are pumped before the menu command so that it
        // finds the new parameters.
        m_pFrame->grid()->ChangePropertyValue(pProperty, wxVariant(parameters));
        pumpPending();
        choose(id);
    }
    void choose(int id)
    {
        // ProcessEvent() runs the handlers before it returns, so tests can look at the log and the
        // prompt straight afterwards.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_pFrame);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<wxString> logTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& line : m_pFrame->lines)
            texts.push_back(line.text);
        return texts;
    }

    PropGridBaseTestFrame* m_pFrame = nullptr;
    HOBJ m_hList = 0;
    std::unique_ptr<PropTree> m_pTree;
    FakeClock m_clock;
    // Declared after m_clock because it takes a reference to it: members are built in this order
    // and destroyed in reverse, so the clock outlives its scope object.
    ScopedClock m_scopedClock{m_clock};
    MethodsGuiBehaviour m_behaviour;
};

// One outcome of a call. The name becomes part of the test name, so it must be unique and hold
// only letters, digits or underscores. The signature is the part after the '@', and its first
// character also selects the method name.
struct MethodReportCase
{
    const char* name;
    const char* signature;
    int result;
    const char* parameters;
    int64_t advanceMs;
    // The log line without its line break.
    const char* logLine;
    // Empty: no box; else a text the box holds.
    std::vector<std::string> boxParts;
    // A text the box must not hold.
    const char* absentFromBox;
};

class MethodReport : public PropGridFrameBaseMethodsTest, public ::testing::WithParamInterface<MethodReportCase>
{
};

TEST_P(MethodReport, LogsTheCallAndShowsTheBoxItsOutcomeNeeds)
{
    const MethodReportCase& row = GetParam();
    m_behaviour.result = row.result;
    m_behaviour.advanceMs = row.advanceMs;
    // A signature starting with 'v' gives "X@v", any other gives a Y method such as "Y@i",
    // matching the names in the expected log lines.
    const HOBJ hMethod = method(std::string(row.signature[0] == 'v' ? "X@" : "Y@") + row.signature);
    draw();
    // The box appears during the call, so the answer has to be scripted beforehand. The first part
    // identifies the box; the loop below checks all parts.
    if (!row.boxParts.empty())
        prompt().expectMessage(wxOK, row.boxParts.front());
    call(hMethod, row.parameters);
    ASSERT_EQ(m_pFrame->lines.size(), 1u);
    EXPECT_EQ(m_pFrame->lines[0].text, wxString(row.logLine) + "\n");
    // Even a failed call is logged as an ordinary line; the failure shows in the box instead.
    EXPECT_FALSE(m_pFrame->lines[0].isError);
    if (row.boxParts.empty()) {
        EXPECT_TRUE(prompt().asked().empty());
        return;
    }
    ASSERT_EQ(prompt().asked().size(), 1u);
    const ScriptedUserPrompt::Question& box = prompt().asked()[0];
    EXPECT_EQ(box.caption, "Method Execution Failed");
    for (const std::string& part : row.boxParts)
        EXPECT_TRUE(box.message.Contains(wxString::FromUTF8(part))) << box.message << "\nlacks: " << part;
    if (row.absentFromBox != nullptr) {
        EXPECT_FALSE(box.message.Contains(row.absentFromBox)) << box.message;
    }
}

// Taken from the library rather than spelled out, so the expected texts follow its naming. -2032
// is the code the tests get for a wrong number of parameters.
const std::string kWrongCountName = DMR_ErrorCodeToString(-2032);
const std::string kMinus2102Name = DMR_ErrorCodeToString(-2102);

// The last row passes "1" to a method without parameters. Its configured result is 0, so the -2032
// in the box comes from the parameter count and not from the method.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MethodReport,
    ::testing::Values(MethodReportCase{"VoidWithoutParameters",
                                       "v",
                                       0,
                                       "",
                                       0,
                                       "Last call info: void X( void ), execution time: 0 ms",
                                       {},
                                       nullptr},
                      MethodReportCase{"MillisecondsOfTheCall",
                                       "v",
                                       0,
                                       "",
                                       12,
                                       "Last call info: void X( void ), execution time: 12 ms",
                                       {},
                                       nullptr},
                      MethodReportCase{"PositiveResultAsNumberTwice",
                                       "i",
                                       5,
                                       "",
                                       0,
                                       "Last call info: int Y( void ) returned 5(5), execution time: 0 ms",
                                       {},
                                       nullptr},
                      // The device manager's name of code 0.
                      MethodReportCase{"ZeroResultByName",
                                       "i",
                                       0,
                                       "",
                                       0,
                                       "Last call info: int Y( void ) returned DMR_NO_ERROR(0), execution time: 0 ms",
                                       {},
                                       nullptr},
                      // The void method failed: its box, but no returned part and no result.
                      MethodReportCase{"FailingVoidMethod",
                                       "v",
                                       0,
                                       "1",
                                       0,
                                       "Last call info: void X( void )( 1 ), execution time: 0 ms",
                                       {"actual driver feature name: 'X@v'", "numerical error representation: -2032",
                                        "When executing methods please make sure", "Error origin: "},
                                       " returned"}),
    [](const auto& info) { return std::string(info.param.name); });

// The method itself runs and returns a negative value. That is enough for a box, but the text
// differs from a call that could not be made: the function is named without its driver feature
// name.
TEST_F(PropGridFrameBaseMethodsTest, NegativeResultNamesItsCodeInTheLog)
{
    m_behaviour.result = -2102;
    const HOBJ hMethod = method("Y@i");
    draw();
    prompt().expectMessage(wxOK, "Error code: -2102(" + kMinus2102Name + "))");
    call(hMethod, "");
    ASSERT_EQ(m_pFrame->lines.size(), 1u);
    EXPECT_EQ(m_pFrame->lines[0].text,
              "Last call info: int Y( void ) returned " + kMinus2102Name + "(-2102), execution time: 0 ms\n");
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Method Execution Failed");
    EXPECT_TRUE(prompt().asked()[0].message.StartsWith(
        "Method Execution Failed!\n\nAn error occurred while executing function 'int Y( void )':\n\nError string: "))
        << prompt().asked()[0].message;
    EXPECT_FALSE(prompt().asked()[0].message.Contains("Error origin")) << "a result is no exception";
}

TEST_F(PropGridFrameBaseMethodsTest, WrongParameterCountShowsTheHelpTextAndTheOrigin)
{
    const HOBJ hMethod = method("Z@iss");
    draw();
    prompt().expectMessage(wxOK, MethodExecutionData::s_parameterHelpText);
    // The default blank splits the text into three parameters, while Z@iss takes two strings after
    // its int result.
    call(hMethod, "a b c");
    ASSERT_EQ(m_pFrame->lines.size(), 1u);
    EXPECT_EQ(m_pFrame->lines[0].text, "Last call info: int Z( char*, char* )( a b c ) returned " + kWrongCountName +
                                           "(-2032), execution time: 0 ms\n");
    ASSERT_EQ(prompt().asked().size(), 1u);
    const wxString box = prompt().asked()[0].message;
    EXPECT_TRUE(box.StartsWith("Method Execution Failed!\n\nAn error occurred while executing function 'int Z( "
                               "char*, char* )'(actual driver feature name: 'Z@iss'):\n\n"))
        << box;
    EXPECT_TRUE(box.Contains("(numerical error representation: -2032 (" + kWrongCountName + "))."));
    EXPECT_TRUE(box.Contains(wxString(MethodExecutionData::s_parameterHelpText) + "Error origin: ")) << box;
    // The callback records whatever it receives, so an empty list for "a b c" shows that the count
    // was rejected before the method was reached.
    EXPECT_TRUE(m_behaviour.received.empty()) << "the method never ran";
}

TEST_F(PropGridFrameBaseMethodsTest, ComponentThatIsNoMethodOnlyLogs)
{
    const HOBJ hProp = vexlortest::addProperty(m_hList, "NotAMethod", zv::treecalls::kTypeInt32);
    // A method item is wrapped around an integer property by hand and attached to a grid entry,
    // without draw(), to give the menu handler a selected item whose component cannot be called.
    MethodObject item(static_cast<int>(hProp));
    auto* const pProperty = m_pFrame->page()->Append(new wxStringProperty("NotAMethod", "NotAMethod", "1 2"));
    pProperty->SetClientData(&item);
    m_pFrame->grid()->SelectProperty(pProperty, false);
    choose(PropGridFrameBase::pgidExecute);
    // Comparing the whole log also rules out a "Last call info" line.
    EXPECT_EQ(logTexts(), std::vector<wxString>{"Invalid method object.\n"});
    // The item lives on this function's stack while the grid entry stays on the page, so the
    // pointer is cleared before it would dangle.
    pProperty->SetClientData(nullptr);
}

TEST_F(PropGridFrameBaseMethodsTest, MethodGoneSinceTheCheckFailsLikeAnyCall)
{
    // The worker used to raise out of the call when the tree lost the method between check and call.
    const HOBJ hMethod = method("X@v");
    // The call data is built while the method still exists and run after its removal, directly on
    // the test's thread without grid or menu. The failure must come back as a message and a
    // negative result, not as an exception leaving the call.
    MethodExecutionData data(static_cast<int>(hMethod), "", " ", "void X( void )");
    vexlortest::removeComponent(hMethod);
    data();
    EXPECT_TRUE(data.GetCallInfo().StartsWith("Last call info: void X( void )")) << data.GetCallInfo();
    EXPECT_FALSE(data.GetErrorMessage().empty());
    EXPECT_LT(data.GetResult(), 0);
}

TEST_F(PropGridFrameBaseMethodsTest, DelimiterReplacesTheBlankUntilTheItemIsRebuilt)
{
    const HOBJ hMethod = method("Z@iss");
    draw();
    prompt().expectText("$", "Enter the new parameter delimiter for this method.");
    call(hMethod, "", PropGridFrameBase::pgidSetParameterDelimiter);
    EXPECT_EQ(itemOf(hMethod)->GetParameterDelimiter(), "$");
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Set New Parameter Delimiter");

    // With "$" the text splits into "a b" and "c". A blank would also give two parameters, "a" and
    // "b$c", so the count alone would not reveal the wrong delimiter; the received values do.
    call(hMethod, "a b$c");
    EXPECT_EQ(m_behaviour.received, (std::vector<std::string>{"a b", "c"}));

    // An empty answer, also that of Cancel, keeps the delimiter.
    prompt().expectText("");
    call(hMethod, "", PropGridFrameBase::pgidSetParameterDelimiter);
    EXPECT_EQ(itemOf(hMethod)->GetParameterDelimiter(), "$");

    // Redrawing creates a new item for the same method, and the blank returns because the
    // delimiter was kept by the old item.
    draw();
    EXPECT_EQ(itemOf(hMethod)->GetParameterDelimiter(), " ");
}

} // namespace
