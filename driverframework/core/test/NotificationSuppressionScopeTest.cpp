/*
 * Checks that a NotificationSuppressionScope holds back a component's change handler for its
 * lifetime and then restores the earlier state. The tests read the suppression parameter directly
 * or count the calls of a registered handler.
 */
#include "driverframework/NotificationSuppressionScope.h"

#include "accessorTestTree.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

class NotificationSuppressionScopeTest : public CAccessorTreeTest
{
};

int32_t suppressionOf(HOBJ hObj)
{
    return queryParam(hObj, pidChangeHandlerSuppressed).value.intRep;
}

TEST_F(NotificationSuppressionScopeTest, SuppressesForScopeAndRestoresPreviousState)
{
    const HOBJ hProp = addProp(m_hTest, "Value", 1);
    ASSERT_EQ(suppressionOf(hProp), 0);
    {
        NotificationSuppressionScope outer(hProp);
        EXPECT_NE(suppressionOf(hProp), 0);
        {
            NotificationSuppressionScope inner(hProp);
            EXPECT_NE(suppressionOf(hProp), 0);
        }
        // Ending the inner scope must not lift the suppression the outer one still holds.
        EXPECT_NE(suppressionOf(hProp), 0);
    }
    EXPECT_EQ(suppressionOf(hProp), 0);
}

int countChange(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t, ParamRecord*, size_t)
{
    // The user record given at registration carries the address of the test's counter.
    ++*static_cast<int*>(pUserRecords[0].value.ptrRep);
    return 0;
}

TEST_F(NotificationSuppressionScopeTest, ChangeHandlerIsNotCalledWhileSuppressed)
{
    const HOBJ hProp = addProp(m_hTest, "Value", 1);
    int changes = 0;
    ParamRecord user{};
    user.type = prtPointer;
    user.value.ptrRep = &changes;
    HOBJ hMethod = kAppend;
    ASSERT_EQ(zvPropListRegisterMethod(listOf(m_hTest), "onChange@ii", countChange, &user, 1, kReadWrite, &hMethod, 1),
              0);
    ASSERT_EQ(zvCompRegisterCallback(hProp, hMethod, ctChanged, 1), 0);
    // Drops calls made during registration, so that only the writes count.
    changes = 0;
    writeInt(hProp, 1);
    ASSERT_EQ(changes, 1);
    {
        NotificationSuppressionScope scope(hProp);
        writeInt(hProp, 2);
        EXPECT_EQ(changes, 1);
    }
    // Taken afresh, so the test does not depend on whether the scope's end itself triggers a call.
    const int afterScope = changes;
    writeInt(hProp, 3);
    EXPECT_EQ(changes, afterScope + 1);
    EXPECT_EQ(readInt(hProp), 3);
}

TEST_F(NotificationSuppressionScopeTest, ComponentThatVanishedInScopeIsNoError)
{
    const HOBJ hProp = addProp(m_hTest, "Value", 1);
    // The property goes first, so the scope's destructor runs on a handle that no longer resolves.
    EXPECT_NO_THROW({
        NotificationSuppressionScope scope(hProp);
        ASSERT_EQ(zvPropListRemoveComp(hProp, 1), 0);
    });
}

TEST_F(NotificationSuppressionScopeTest, MissingComponentThrows)
{
    // Keeps the list's upper 16 bits and picks index 3, where this test has added nothing.
    const HOBJ hEmptyEntry = (listOf(m_hTest) & 0xFFFF0000u) | 3u;
    EXPECT_THROW(NotificationSuppressionScope scope(hEmptyEntry), EComponentIDInvalid);
}

} // namespace
} // namespace zv::test
