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
        EXPECT_NE(suppressionOf(hProp), 0);
    }
    EXPECT_EQ(suppressionOf(hProp), 0);
}

TEST_F(NotificationSuppressionScopeTest, ComponentThatVanishedInScopeIsNoError)
{
    const HOBJ hProp = addProp(m_hTest, "Value", 1);
    EXPECT_NO_THROW({
        NotificationSuppressionScope scope(hProp);
        ASSERT_EQ(zvPropListRemoveComp(hProp, 1), 0);
    });
}

TEST_F(NotificationSuppressionScopeTest, MissingComponentThrows)
{
    const HOBJ hEmptyEntry = (listOf(m_hTest) & 0xFFFF0000u) | 3u;
    EXPECT_THROW(NotificationSuppressionScope scope(hEmptyEntry), EComponentIDInvalid);
}

} // namespace
} // namespace zv::test
