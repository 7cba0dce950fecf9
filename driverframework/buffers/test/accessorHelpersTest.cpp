/*
 * Checks three helpers on a real property tree: registering a list derived from a template,
 * raising the visibility of a run of components, and writing several texts to a string property.
 * The fixtures build on CAccessorTreeTest, whose SetUp provides the parent list m_hTest. The
 * checks rely on the layout of a handle: the upper 16 bits name the list, the lower 16 the
 * position in it.
 */
#include "driverframework/accessorHelpers.h"

#include "accessorTestTree.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

class RegisterSubListTest : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because both lists below are created inside m_hTest.
        CAccessorTreeTest::SetUp();
        CComponentAccessor test(m_hTest);
        m_hTemplate = test.createList("Template", 0, kReadWrite);
        m_hValue = addProp(m_hTemplate, "Value", 1);
        writeInt(m_hValue, 3);
        m_hTarget = test.createList("Target", 0, kReadWrite);
    }

    HOBJ m_hTemplate = INVALID_ID;
    HOBJ m_hValue = INVALID_ID;
    HOBJ m_hTarget = INVALID_ID;
};

TEST_F(RegisterSubListTest, EmptyNameRegistersUnderTemplateName)
{
    const HOBJ hEntry = RegisterSubList(CComponentAccessor(m_hTarget), CComponentAccessor(m_hTemplate), "", kAppend);
    EXPECT_EQ(nameOf(hEntry), "Template");
    EXPECT_EQ(CComponentAccessor(m_hTarget).findComponent("Template", 0, 0), hEntry);
}

TEST_F(RegisterSubListTest, GivenNameAndIndexAreUsed)
{
    // The new entry must lie in the target's own list. In the empty target, the index 0xFFFE leads
    // to position 0.
    const HOBJ hEntry =
        RegisterSubList(CComponentAccessor(m_hTarget), CComponentAccessor(m_hTemplate), "Setting", 0xFFFE);
    EXPECT_EQ(nameOf(hEntry), "Setting");
    EXPECT_EQ(hEntry & 0xFFFF, 0u);
    EXPECT_EQ(hEntry & 0xFFFF0000u, listOf(m_hTarget) & 0xFFFF0000u);
}

TEST_F(RegisterSubListTest, DerivedListSharesTemplateValuesUntilWritten)
{
    const HOBJ hEntry = RegisterSubList(CComponentAccessor(m_hTarget), CComponentAccessor(m_hTemplate), "", kAppend);
    const HOBJ hDerivedValue = CComponentAccessor(hEntry).findComponent("Value");
    ASSERT_NE(hDerivedValue, INVALID_ID);
    // The derived value sits at the same position as in the template, though in a list of its own.
    EXPECT_EQ(hDerivedValue & 0xFFFF, m_hValue & 0xFFFF);
    // Until it is written, the derived value follows the template, so it reads 4. Writing 9 to it
    // gives it its own value and must leave the template at 4.
    writeInt(m_hValue, 4);
    EXPECT_EQ(readInt(hDerivedValue), 4);
    writeInt(hDerivedValue, 9);
    EXPECT_EQ(readInt(m_hValue), 4);
}

TEST_F(RegisterSubListTest, OccupiedIndexThrowsAndLeavesTargetUnchanged)
{
    const HOBJ hOccupant = addProp(m_hTarget, "Occupant", 1);
    // Taken before the call: this is the handle that a newly created list would get. It must still
    // be invalid afterwards, or the failed call left a derived list behind.
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(
        RegisterSubList(CComponentAccessor(m_hTarget), CComponentAccessor(m_hTemplate), "", hOccupant & 0xFFFF),
        EListEntryOccupied);
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_EQ(nameOf(hOccupant), "Occupant");
    EXPECT_EQ(elementCount(m_hTarget), 1u);
}

TEST_F(RegisterSubListTest, SourceThatIsNoListThrows)
{
    // m_hValue is a property, so nothing can be derived from it, and the target has to stay empty.
    EXPECT_THROW(RegisterSubList(CComponentAccessor(m_hTarget), CComponentAccessor(m_hValue), "", kAppend), ENotAList);
    EXPECT_EQ(elementCount(m_hTarget), 0u);
}

class SetListVisibilityToGuruRecursivelyTest : public CAccessorTreeTest
{
};

TEST_F(SetListVisibilityToGuruRecursivelyTest, CoversFollowingSiblingsAndWholeSubtrees)
{
    CComponentAccessor test(m_hTest);
    // Stands before the starting point in the same list, so the walk must not touch it.
    const HOBJ hBefore = addProp(m_hTest, "Before", 1);
    const HOBJ hStart = addProp(m_hTest, "Start", 1);
    const HOBJ hOuter = test.createList("Outer", 0, kReadWrite);
    const HOBJ hOuterValue = addProp(hOuter, "OuterValue", 1);
    const HOBJ hInner = CComponentAccessor(hOuter).createList("Inner", 0, kReadWrite);
    const HOBJ hInnerValue = addProp(hInner, "InnerValue", 4);
    // A list without entries must be changed itself and must not end the walk, as "Last" comes
    // after its parent.
    const HOBJ hEmpty = CComponentAccessor(hOuter).createList("Empty", 0, kReadWrite);
    const HOBJ hLast = addProp(m_hTest, "Last", 2, 7);

    SetListVisibilityToGuruRecursively(hStart);

    EXPECT_EQ(visibilityOf(hBefore), static_cast<uint32_t>(cvBeginner));
    for (const HOBJ h : {hStart, hOuter, hOuterValue, hInner, hInnerValue, hEmpty, hLast}) {
        EXPECT_EQ(visibilityOf(h), static_cast<uint32_t>(cvGuru)) << nameOf(h);
    }
    // The walk goes down and onwards but not up: the list that contains the starting point keeps
    // its visibility.
    EXPECT_EQ(visibilityOf(m_hTest), static_cast<uint32_t>(cvBeginner));
}

TEST_F(SetListVisibilityToGuruRecursivelyTest, StopsAtInvalidOrMissingComponent)
{
    const HOBJ hProp = addProp(m_hTest, "Only", 1, 1);
    EXPECT_NO_THROW(SetListVisibilityToGuruRecursively(INVALID_ID));
    // Clearing the lower 16 bits names position 0 of the list, where no component stands. The walk
    // must end there instead of searching on to "Only".
    EXPECT_NO_THROW(SetListVisibilityToGuruRecursively(hProp & 0xFFFF0000u));
    EXPECT_EQ(visibilityOf(hProp), static_cast<uint32_t>(cvBeginner));
}

TEST_F(CAccessorTreeTest, WriteStringPropertyWritesTextsFromTheFirstIndex)
{
    const HOBJ hProp = addProp(m_hTest, "Texts", 4);
    EXPECT_EQ(WriteStringProperty(hProp, {"a", "b", "c"}, 0), hProp);
    EXPECT_EQ(textsOf(hProp), (std::vector<std::string>{"a", "b", "c"}));
    // Starting at index 2, "x" replaces "c" and "y" becomes a fourth value; the texts before the
    // first index stay.
    WriteStringProperty(hProp, {"x", "y"}, 2);
    EXPECT_EQ(textsOf(hProp), (std::vector<std::string>{"a", "b", "x", "y"}));
    // An empty list of texts must not shorten the property.
    WriteStringProperty(hProp, {}, 0);
    EXPECT_EQ(textsOf(hProp).size(), 4u);
}

TEST_F(CAccessorTreeTest, WriteStringPropertyThrowsForAMissingProperty)
{
    const HOBJ hProp = addProp(m_hTest, "Gone", 4);
    // The handle now refers to a property that is gone, which the write must report instead of
    // ignoring.
    CComponentAccessor(hProp).unregister();
    EXPECT_THROW(WriteStringProperty(hProp, {"a"}, 0), Ezv);
}

} // namespace
} // namespace zv::test
