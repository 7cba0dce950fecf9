// What the property grid's items decide without a window: visibility, background, labels, and text typed into a
// grid item written back into a property of a real tree (the simulated camera's setting with fixture properties).
#include "propertyWriteBack.h"

#include "ScopedSeam.h"
#include "ScriptedUserPrompt.h"
#include "gridItemRules.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

TEST(GridItemRules, FirstWordOfAnElementText)
{
    const struct
    {
        const char* text;
        const char* word;
    } rows[] = {{"  12  13", "12"}, {"12", "12"}, {"12 ", "12"},     {" a", "a"},
                {"   ", ""},        {"", ""},     {"x\ty z", "x\ty"}};
    for (const auto& row : rows)
        EXPECT_EQ(firstWordOf(row.text), row.word) << '"' << row.text << '"';
}

TEST(GridItemRules, ValueIndexSuffixNamesElementsInDecimalOrHexAndCountsOfTwoOrMore)
{
    EXPECT_EQ(valueIndexSuffix(true, 3, 0, false), "[3]");
    EXPECT_EQ(valueIndexSuffix(true, 26, 0, true), "[0x1a]");
    EXPECT_EQ(valueIndexSuffix(false, 0, 3, false), "[3]");
    EXPECT_EQ(valueIndexSuffix(false, 0, 3, true), "[3]");
    EXPECT_EQ(valueIndexSuffix(false, 0, 1, false), "");
}

TEST(GridItemRules, VisibilityFollowsTheUserLevelOnlyWhileLevelsAreInUse)
{
    EXPECT_FALSE(isVisibleAt(true, 0, false, 3));
    EXPECT_TRUE(isVisibleAt(false, 3, false, 0));
    EXPECT_TRUE(isVisibleAt(false, 1, true, 1));
    EXPECT_FALSE(isVisibleAt(false, 2, true, 1));
    EXPECT_FALSE(isVisibleAt(false, 3, true, 2));
}

TEST(GridItemRules, BackgroundMarksWhatLiesAboveTheUserLevel)
{
    EXPECT_EQ(backgroundOf(true, 0, true, false, 0), bgInvisibleFeature);
    EXPECT_EQ(backgroundOf(false, 1, false, true, 0), bgExpertFeature);
    EXPECT_EQ(backgroundOf(false, 2, true, true, 1), bgGuruFeature);
    EXPECT_EQ(backgroundOf(false, 3, false, true, 2), bgInvisibleFeature);
    EXPECT_EQ(backgroundOf(false, 2, true, false, 0), bgList);
    EXPECT_EQ(backgroundOf(false, 1, true, true, 1), bgList);
    EXPECT_EQ(backgroundOf(false, 0, false, true, 0), bgWhite);
}

TEST(GridItemRules, ReadBackFailureCompletesTheSentence)
{
    const va::EValTooLarge failure("too big", "read (line: 1)");
    wxString text;
    appendReadBackFailure(text, failure);
    EXPECT_TRUE(text.StartsWith("Failed to read value from property(Error: too big(")) << text;
    EXPECT_TRUE(text.EndsWith("))!")) << text;
    text = "Value too large! Clipping to maximum!";
    appendReadBackFailure(text, failure);
    EXPECT_TRUE(
        text.StartsWith("Value too large! Clipping to maximum! Also failed to read value from property(Error: "))
        << text;
}

int refuse(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

class WriteGridText : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hList = fixtureList(camera());
        m_scopedPrompt.emplace(m_prompt);
    }
    void TearDown() override
    {
        m_scopedPrompt.reset();
        VexlorTest::TearDown();
    }

    // A 32-bit property with values 0 ... count-1 and the limits 0 ... 255.
    va::Component gains(unsigned int count)
    {
        const HOBJ hProp = vexlortest::addProperty(m_hList, "Gains", tc::kTypeInt32);
        tc::setValueCount(hProp, count);
        tc::writeInt32(hProp, 0, tc::kLimitMinimum);
        tc::writeInt32(hProp, 255, tc::kLimitMaximum);
        std::vector<int> values;
        for (unsigned int i = 0; i < count; ++i)
            values.push_back(static_cast<int>(i));
        va::PropertyI(static_cast<int>(hProp)).write(values);
        return va::Component(static_cast<int>(hProp));
    }
    static std::vector<int> valuesOf(const va::Component& component)
    {
        std::vector<int> values;
        va::PropertyI(component.hObj()).read(values);
        return values;
    }

    HOBJ m_hList = 0;
    ScriptedUserPrompt m_prompt;
    std::optional<ScopedPrompt> m_scopedPrompt;
};

TEST_F(WriteGridText, ElementItemWritesTheFirstWord)
{
    const va::Component property = gains(4);
    EXPECT_EQ(writeGridText(property, "  12  13", 1, true, ""), "");
    EXPECT_EQ(valuesOf(property), (std::vector<int>{0, 12, 2, 3}));
}

TEST_F(WriteGridText, ElementItemRefusesBlanksWithAMessageAndWritesNothing)
{
    const va::Component property = gains(4);
    const unsigned int counter = property.changedCounter();
    m_prompt.expectMessage(wxOK, "Couldn't set value(Empty string?)");
    EXPECT_EQ(writeGridText(property, "   ", 2, true, ""), "");
    ASSERT_EQ(m_prompt.asked().size(), 1u);
    EXPECT_EQ(m_prompt.asked()[0].caption, "Error");
    EXPECT_EQ(property.changedCounter(), counter);
}

TEST_F(WriteGridText, ValueAboveTheMaximumIsClippedToIt)
{
    const va::Component property = gains(1);
    EXPECT_EQ(writeGridText(property, "300", 0, false, ""), "Value too large! Clipping to maximum!");
    EXPECT_EQ(valuesOf(property), (std::vector<int>{255}));
    EXPECT_EQ(writeGridText(property, "-5", 0, false, ""), "Value too small! Clipping to minimum!");
    EXPECT_EQ(valuesOf(property), (std::vector<int>{0}));
}

// Clipping used to write the limit into value 0 whichever element the user had typed into.
TEST_F(WriteGridText, ElementValueAboveTheMaximumClipsThatElementOnly)
{
    const va::Component property = gains(4);
    EXPECT_EQ(writeGridText(property, "300", 2, true, ""), "Value too large! Clipping to maximum!");
    EXPECT_EQ(valuesOf(property), (std::vector<int>{0, 1, 255, 3}));
}

TEST_F(WriteGridText, ClippingKeepsTheTypeOfTheProperty)
{
    const HOBJ hGain = vexlortest::addProperty(m_hList, "Gain_dB", tc::kTypeDouble);
    tc::writeDouble(hGain, 12.5, tc::kLimitMaximum);
    const HOBJ hBig = vexlortest::addProperty(m_hList, "Offset", tc::kTypeInt64);
    tc::writeInt64(hBig, int64_t{1} << 40, tc::kLimitMaximum);
    EXPECT_EQ(writeGridText(va::Component(static_cast<int>(hGain)), "13", 0, false, ""),
              "Value too large! Clipping to maximum!");
    EXPECT_EQ(va::PropertyF(static_cast<int>(hGain)).read(), 12.5);
    EXPECT_EQ(writeGridText(va::Component(static_cast<int>(hBig)), "2000000000000", 0, false, ""),
              "Value too large! Clipping to maximum!");
    EXPECT_EQ(va::PropertyI64(static_cast<int>(hBig)).read(), int64_t{1} << 40);
}

TEST_F(WriteGridText, RefusedValidationIsReported)
{
    const va::Component property = gains(1);
    uint64_t hCallback = 0;
    ASSERT_EQ(zvCompCreateCallback(ctPropWrite, refuse, nullptr, 0, &hCallback, tc::kCallerFlag), 0);
    ASSERT_EQ(zvCompAttachCallback(static_cast<HOBJ>(property.hObj()), hCallback, tc::kCallerFlag), 0);
    EXPECT_EQ(writeGridText(property, "7", 0, false, ""),
              "Value didn't pass validation check. The device log-file will contain additional information!");
    EXPECT_EQ(valuesOf(property), (std::vector<int>{0}));
    zvCompDetachCallback(static_cast<HOBJ>(property.hObj()), hCallback, tc::kCallerFlag);
    zvCompDeleteCallback(hCallback, tc::kCallerFlag);
}

TEST_F(WriteGridText, MoreValuesThanAFixedSizeHoldsAreReported)
{
    const HOBJ hProp = vexlortest::addProperty(m_hList, "Fixed", tc::kTypeInt32, vexlortest::kReadWrite | cfFixedSize);
    tc::setValueCount(hProp, 2);
    EXPECT_EQ(writeGridText(va::Component(static_cast<int>(hProp)), "1 2 3", 0, false, ""),
              "This property can store 2 value(s) only!");
}

TEST_F(WriteGridText, OtherFailuresNameErrorAndCode)
{
    const HOBJ hMode = vexlortest::addProperty(m_hList, "Mode", tc::kTypeInt32);
    tc::addTranslation(hMode, "Red", 1);
    const wxString text = writeGridText(va::Component(static_cast<int>(hMode)), "Purple", 0, false, "");
    EXPECT_TRUE(text.StartsWith("Can't set value(Error: ")) << text;
    EXPECT_TRUE(text.EndsWith("))!")) << text;
    EXPECT_NE(text.Find(va::VexlorRiruvurException::getErrorCodeAsString(-2012)), wxNOT_FOUND) << text;
}

} // namespace
