// Components, lists and locators on the test device and lists the tests add to its setting "Base".
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlortest {
namespace {

// Checks handles, list navigation, texts and name lookup on lists built under the test device's
// setting "Base". SetUp makes a fixture list, tests hang lists and properties under it, and
// component objects are then constructed from the raw handles. Two ways of reporting absence run
// through the tests: navigation and name searches give the handle -1, while constructing from a
// bad handle or binding to a missing path raises an exception.
class ComponentTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hFixture = fixtureList(testDevice());
    }

    HOBJ m_hFixture = INVALID_ID;
};

TEST_F(ComponentTest, ConstructionFromMinusOneRaisesInvalidListID)
{
    const auto e = raised<va::EInvalidListID>([] { va::ComponentAccess(-1); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2020);
    EXPECT_GT(originLine(e->getErrorOrigin(), "ComponentAccess"), 0) << e->getErrorOrigin();
}

TEST_F(ComponentTest, ParentOfATopListIsAnUncheckedMinusOne)
{
    const va::Component top(static_cast<int>(quandortest::driversList()));
    // Going above the top yields an object holding -1 and raises nothing, although constructing a
    // ComponentAccess from -1 does raise. Code that walks upward must therefore test isValid()
    // itself.
    EXPECT_EQ(top.parent().hObj(), -1);
    EXPECT_FALSE(top.parent().isValid());
}

TEST_F(ComponentTest, FirstChildOfAnEmptyListIsAnUncheckedMinusOne)
{
    const va::Component empty(static_cast<int>(addList(m_hFixture, "Empty")));
    EXPECT_EQ(empty.firstChild().hObj(), -1);
}

TEST_F(ComponentTest, IterationVisitsEveryEntryInOrderAndEndsAtTheFirstInvalidHandle)
{
    const HOBJ hList = addList(m_hFixture, "Three");
    for (const char* name : {"A", "B", "C"})
        addProperty(hList, name, tc::kTypeInt32);
    std::vector<std::string> names;
    // The increment past the last entry gives an invalid component instead of raising, and that is
    // what ends the loop.
    for (va::Component entry = va::Component(static_cast<int>(hList)).firstChild(); entry.isValid(); ++entry)
        names.push_back(entry.name());
    // The extra parentheses keep the commas of the braced list from being taken as separators
    // between macro arguments.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ComponentTest, ParentOfAnEntryIsItsList)
{
    const HOBJ hList = addList(m_hFixture, "Owner");
    const va::Component entry(static_cast<int>(addProperty(hList, "P", tc::kTypeInt32)));
    EXPECT_EQ(entry.parent().name(), "Owner");
    EXPECT_EQ(entry.parent().parent().name(), "Fixture");
}

TEST_F(ComponentTest, ListOnAPropertyRaisesNotAListNamingIt)
{
    const HOBJ hProp = addProperty(m_hFixture, "Gain", tc::kTypeDouble);
    // The handle is valid and only of the wrong kind, so the message can name the component, here
    // 'Gain'.
    const auto e = raised<va::ENotAList>([&] { va::ComponentList(static_cast<int>(hProp)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorString(), "Component 'Gain' is not a list. Unable to perform list operation");
    EXPECT_GT(originLine(e->getErrorOrigin(), "ComponentList"), 0) << e->getErrorOrigin();
}

TEST_F(ComponentTest, ListSizeCountsItsEntries)
{
    const HOBJ hList = addList(m_hFixture, "Two");
    addProperty(hList, "A", tc::kTypeInt32);
    // A nested list counts as one entry like a property does, so the size is 2.
    addList(hList, "B");
    EXPECT_EQ(va::ComponentList(static_cast<int>(hList)).size(), 2u);
}

TEST_F(ComponentTest, IsWriteableFollowsTheWriteAccessBit)
{
    const HOBJ hProp = addProperty(m_hFixture, "P", tc::kTypeInt32);
    const va::Component component(static_cast<int>(hProp));
    EXPECT_TRUE(component.isWriteable());
    // Only the write bit is cleared. The last check masks out the read bit to show that it is
    // still set.
    setFlag(hProp, cfWriteAccess, false);
    EXPECT_FALSE(component.isWriteable());
    EXPECT_EQ(component.flags() & va::cfReadAccess, va::cfReadAccess);
}

TEST_F(ComponentTest, TextsOfTypeFlagsAndVisibility)
{
    const va::Component prop(static_cast<int>(addProperty(m_hFixture, "P", tc::kTypeInt64)));
    tc::setVisibility(static_cast<HOBJ>(prop.hObj()), cvGuru);
    EXPECT_EQ(prop.typeAsString(), "64 bit integer property");
    EXPECT_EQ(va::Component(static_cast<int>(m_hFixture)).typeAsString(), "list");
    // The text follows the order of the flags in the library, write before read, with the
    // separator only between names.
    EXPECT_EQ(prop.flagsAsString(", "), "cfWriteAccess, cfReadAccess");
    EXPECT_EQ(prop.visibilityAsString(), "Guru");
    EXPECT_EQ(va::Component::visibilityAsString(va::cvExpert), "Expert");
}

TEST_F(ComponentTest, FlagsTextLongerThanTheFirstBufferIsReadAfterGrowing)
{
    const HOBJ hProp = addProperty(m_hFixture, "P", tc::kTypeInt32, kReadWrite | cfFixedSize | cfInvisible);
    // Three separators of 4000 characters and 47 characters of flag names give 12047, well over
    // the 8191 checked below, so one read into the first buffer can't hold the text.
    const std::string separator(4000, '|');
    const std::string text = va::Component(static_cast<int>(hProp)).flagsAsString(separator);
    EXPECT_EQ(text,
              "cfInvisible" + separator + "cfFixedSize" + separator + "cfWriteAccess" + separator + "cfReadAccess");
    EXPECT_GT(text.size(), 8191u);
}

TEST_F(ComponentTest, SelectorRelationsInBothDirections)
{
    const HOBJ hSelector = addProperty(m_hFixture, "Selector", tc::kTypeInt32);
    const HOBJ hSelected = addProperty(m_hFixture, "Selected", tc::kTypeInt32);
    const HOBJ hAlone = addProperty(m_hFixture, "Alone", tc::kTypeInt32);
    // The relation is entered once, on the selector, and must then be readable from both sides.
    tc::check(hSelector, zvCompAddSelectedFeature(hSelector, hSelected, 1));
    // Starts with three elements so that the empty result below proves that old contents are
    // cleared, not merely left alone.
    std::vector<va::Component> features(3);
    EXPECT_EQ(va::Component(static_cast<int>(hAlone)).selectingFeatures(features), 0u);
    EXPECT_TRUE(features.empty());
    // Fatal, because features[0] on an empty vector would be undefined behaviour.
    ASSERT_EQ(va::Component(static_cast<int>(hSelected)).selectingFeatures(features), 1u);
    EXPECT_EQ(features[0].name(), "Selector");
    ASSERT_EQ(va::Component(static_cast<int>(hSelector)).selectedFeatures(features), 1u);
    EXPECT_EQ(features[0].name(), "Selected");
}

TEST_F(ComponentTest, LocatorFindsByNameAtAnyDepthAndAMissingNameIsMinusOne)
{
    const HOBJ hInner = addList(addList(m_hFixture, "Outer"), "Inner");
    addProperty(hInner, "Deep", tc::kTypeInt32);
    const va::ComponentLocator locator(static_cast<int>(m_hFixture));
    EXPECT_EQ(va::Component(locator.findComponent("Deep")).name(), "Deep");
    EXPECT_EQ(locator.findComponent("Missing"), -1);
    va::PropertyI member;
    // Binding to a missing name raises nothing and leaves the member at -1. The same member can be
    // bound again later, as "Deep" shows.
    locator.bindComponent(member, "Missing");
    EXPECT_EQ(member.hObj(), -1);
    EXPECT_FALSE(member.isValid());
    locator.bindComponent(member, "Deep");
    EXPECT_TRUE(member.isValid());
}

TEST_F(ComponentTest, SearchBasePathWithAMissingSegmentRaisesComponentNotFound)
{
    addList(addList(m_hFixture, "Outer"), "Inner");
    va::ComponentLocator locator(static_cast<int>(m_hFixture));
    locator.bindSearchBase(static_cast<int>(m_hFixture), "Outer/Inner");
    EXPECT_EQ(va::Component(locator.searchBase()).name(), "Inner");
    // Two handles are kept apart: hObj() stays at the list the locator was bound from, while
    // searchBase() moves down the path to "Inner".
    EXPECT_EQ(locator.hObj(), static_cast<int>(m_hFixture));
    const auto e =
        raised<va::EComponentNotFound>([&] { locator.bindSearchBase(static_cast<int>(m_hFixture), "Outer/Nowhere"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2019);
    EXPECT_GT(originLine(e->getErrorOrigin(), "bindSearchBase"), 0) << e->getErrorOrigin();
    // A failed bind leaves the locator where it was.
    EXPECT_EQ(va::Component(locator.searchBase()).name(), "Inner");
}

TEST_F(ComponentTest, DeviceLocatorBindsATopListOrAnEntryOfIt)
{
    va::Device& dev = testDevice();
    va::DeviceComponentLocator locator;
    locator.bindSearchBaseList(&dev, va::dmltSetting, "");
    EXPECT_EQ(va::Component(locator.searchBase()).name(), "Setting");
    EXPECT_EQ(locator.hObj(), locator.searchBase());
    // The same locator is bound a second time and now ends one level lower, on an entry whose
    // parent is the top list "Requests".
    locator.bindSearchBaseList(&dev, va::dmltRequest, "Entry 0");
    EXPECT_EQ(va::Component(locator.searchBase()).name(), "Entry 0");
    EXPECT_EQ(va::Component(locator.searchBase()).parent().name(), "Requests");
}

TEST_F(ComponentTest, DeviceLocatorOpensAClosedDevice)
{
    va::Device& dev = camera();
    // Checked first, since the test proves something only if the device is closed before the
    // locator is built.
    EXPECT_FALSE(dev.isOpen());
    const va::DeviceComponentLocator locator(&dev, va::dmltInfo);
    EXPECT_TRUE(dev.isOpen());
    EXPECT_NE(locator.findComponent("CaptureBufferAlignment"), -1);
}

TEST_F(ComponentTest, DeviceLocatorOnAListTheDriverLacksRaisesFromTheListLookup)
{
    va::Device& dev = testDevice();
    // The constructor does the lookup itself, so the failure surfaces during construction, with
    // its origin in bindSearchBaseList.
    const auto e = raised([&] { va::DeviceComponentLocator(&dev, va::dmltRequestCtrl, "NoSuchControl"); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "bindSearchBaseList"), 0) << e->getErrorOrigin();
}

} // namespace
} // namespace vexlortest
