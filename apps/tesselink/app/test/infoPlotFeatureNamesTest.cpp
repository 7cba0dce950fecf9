// The info plot's selection list: the plottable properties of a request tree with their paths.
#include "infoPlotFeatureNames.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace infoPlotFeatureNamesTest {
namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::addList;
using vexlortest::addMethod;
using vexlortest::addProperty;

int infoPlotDoNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

std::vector<std::string> texts(const wxArrayString& names)
{
    std::vector<std::string> result;
    for (const wxString& name : names)
        result.push_back(name.utf8_string());
    return result;
}

class CollectFeatureNamesForInfoPlotTest : public vexlortest::VexlorTest
{
};

// Every kind of component below a list of the test's own: only the three number types are listed, nested lists by
// path, empty lists not at all, in tree order, after what the list held before.
TEST_F(CollectFeatureNamesForInfoPlotTest, ListsNumbersOfEveryDepthInTreeOrderAndSkipsTheRest)
{
    camera().open();
    const HOBJ hList = fixtureList(camera());
    addProperty(hList, "Count", tc::kTypeInt32);
    addProperty(hList, "Label", tc::kTypeString);
    const HOBJ hInner = addList(hList, "Inner");
    addProperty(hInner, "Ticks", tc::kTypeInt64);
    addProperty(hInner, "Address", tc::kTypePointer);
    addMethod(hInner, "Reset@i", infoPlotDoNothing, nullptr);
    const HOBJ hDeeper = addList(hInner, "Deeper");
    addProperty(hDeeper, "Ratio", tc::kTypeDouble);
    addList(hList, "Empty");
    addProperty(hList, "Last", tc::kTypeDouble);

    wxArrayString names;
    names.Add("kept");
    CollectFeatureNamesForInfoPlot(va::Component(static_cast<int>(hList)).firstChild(), names, "Fixture");
    EXPECT_EQ(texts(names), (std::vector<std::string>{"kept", "Fixture/Count", "Fixture/Inner/Ticks",
                                                      "Fixture/Inner/Deeper/Ratio", "Fixture/Last"}));

    // Without a prefix the names start with the component's own.
    names.Clear();
    CollectFeatureNamesForInfoPlot(va::Component(static_cast<int>(hDeeper)), names, wxEmptyString);
    EXPECT_EQ(texts(names), (std::vector<std::string>{"Deeper/Ratio"}));
    // An unbound component lists nothing.
    names.Clear();
    CollectFeatureNamesForInfoPlot(va::Component(), names, "Fixture");
    EXPECT_TRUE(names.empty());
}

// The simulated camera's request 0, walked as the viewer walks it: every entry names a number property of the request
// by its path, the request information among them, and all three number types occur.
TEST_F(CollectFeatureNamesForInfoPlotTest, RequestOfTheSimulatedCameraListsItsNumberProperties)
{
    camera().open();
    va::FunctionInterface functions(&camera());
    const va::Request* const pRequest = functions.getRequest(0);
    ASSERT_NE(pRequest, nullptr);
    const int hRequest = pRequest->getComponentLocator().searchBase();
    wxArrayString names;
    CollectFeatureNamesForInfoPlot(va::Component(hRequest).firstChild(), names, wxEmptyString);

    const std::vector<std::string> listed = texts(names);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Info/ExposeTime_us"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Info/FrameNr"), listed.end());
    std::vector<int> types;
    const va::ComponentLocator locator(hRequest);
    for (const std::string& name : listed) {
        const int hObj = locator.findComponent(name);
        ASSERT_NE(hObj, -1) << name;
        const int type = va::Component(hObj).type();
        EXPECT_TRUE(type == va::ctPropInt || type == va::ctPropInt64 || type == va::ctPropFloat) << name;
        types.push_back(type);
    }
    for (const int type : {va::ctPropInt, va::ctPropInt64, va::ctPropFloat})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << std::hex << type;
}

} // namespace
} // namespace infoPlotFeatureNamesTest
