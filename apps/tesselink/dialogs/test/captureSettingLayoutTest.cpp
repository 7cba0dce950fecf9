// The capture setting dialogs' layout: the hierarchy of settings and the display each one starts with.
#include "captureSettingLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace captureSettingLayoutTest {
namespace {

// The tree as text: "A{B,C}".
std::string hierarchyText(const std::vector<SettingHierarchyNode>& nodes)
{
    std::string text;
    for (size_t i = 0; i < nodes.size(); ++i) {
        text += (i > 0 ? "," : "") + nodes[i].name.utf8_string();
        // A node without children gets no braces, so "A{B},C" says that B is below A and that C is
        // a sibling of A.
        if (!nodes[i].children.empty())
            text += "{" + hierarchyText(nodes[i].children) + "}";
    }
    return text;
}

struct SettingHierarchyCase
{
    const char* name;
    // Maps each setting to the setting it is based on.
    std::map<wxString, wxString> hierarchy;
    const char* below;
};
class SettingHierarchy : public ::testing::TestWithParam<SettingHierarchyCase>
{
};

TEST_P(SettingHierarchy, EverySettingBelowItsBaseOnce)
{
    EXPECT_EQ(hierarchyText(settingHierarchyBelow("Base", GetParam().hierarchy)), GetParam().below);
}

// Only settings whose chain of bases leads to "Base" appear: D is based on X, which does not get
// there, and S only leads to itself. In BaseBasedOnAGrandchild the entry of Base itself would put
// it below B, but the root is not listed again, so the walk ends with C. Names have to match
// exactly, including case and trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingHierarchy,
    ::testing::Values(SettingHierarchyCase{"ChainNotReachingBaseLeftOut",
                                           {{"A", "Base"}, {"B", "A"}, {"C", "Base"}, {"D", "X"}},
                                           "A{B},C"},
                      // Without a guard each would lead back to the other without end.
                      SettingHierarchyCase{"BaseBasedOnItsChild", {{"Base", "X"}, {"X", "Base"}}, "X"},
                      SettingHierarchyCase{
                          "BaseBasedOnAGrandchild", {{"Base", "B"}, {"A", "Base"}, {"B", "A"}, {"C", "B"}}, "A{B{C}}"},
                      SettingHierarchyCase{"SelfBased", {{"A", "Base"}, {"S", "S"}}, "A"},
                      SettingHierarchyCase{"Empty", {}, ""},
                      SettingHierarchyCase{"ExactNames", {{"a", "base"}, {"B", "Base "}, {"C", "Base"}}, "C"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayChoiceCase
{
    const char* name;
    // From the value of a setting, not its position, to the index of a display.
    std::map<int, unsigned long> assignment;
    unsigned long displayCount;
    // Settings of the values 10, 20, 30.
    std::vector<int> choices;
};
class DisplayChoice : public ::testing::TestWithParam<DisplayChoiceCase>
{
};

TEST_P(DisplayChoice, StartsWithTheAssignedDisplay)
{
    std::vector<int> choices;
    // Position i stands for the setting value 10 * (i + 1), so both arguments differ and mixing
    // them up would show.
    for (size_t i = 0; i < 3; ++i)
        choices.push_back(
            assignedDisplayChoice(i, static_cast<int>(10 * (i + 1)), GetParam().assignment, GetParam().displayCount));
    EXPECT_EQ(choices, GetParam().choices);
}

// Without any assignment the position modulo the display count decides, so position 2 with 2
// displays gets 0. Once there is an assignment, a setting missing from it or an index that is too
// high gets display 0 instead. With no displays the choice is -1, even for an assigned setting.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChoice,
    ::testing::Values(DisplayChoiceCase{"EmptyAssignmentCycles", {}, 2, {0, 1, 0}},
                      DisplayChoiceCase{"Assigned", {{10, 1}, {20, 0}, {30, 2}}, 3, {1, 0, 2}},
                      DisplayChoiceCase{"MissingSettingGetsDisplayZero", {{10, 1}, {30, 1}}, 2, {1, 0, 1}},
                      DisplayChoiceCase{
                          "IndexNotBelowTheCountGetsDisplayZero", {{10, 2}, {20, 1}, {30, 7}}, 2, {0, 1, 0}},
                      DisplayChoiceCase{"NoDisplaysNoChoice", {{10, 0}}, 0, {-1, -1, -1}},
                      DisplayChoiceCase{"NoDisplaysEmptyAssignment", {}, 0, {-1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace captureSettingLayoutTest
