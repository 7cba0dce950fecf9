/*
 * Exercises reading and writing index ranges of integer array properties, and the recursive switch
 * of list entries to expert visibility. The tests build their properties below m_hTest, change
 * them through the free functions and compare what is read back. Failing calls are expected to
 * throw Ezv.
 */
#include "accessorTestTree.h"

#include "base/Exceptions.h"
#include "base/propertyTreeValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::test {
namespace {

class PropertyArraysTest : public CAccessorTreeTest
{
protected:
    // An integer property holding 10, 11, ..., 10 + count - 1.
    HOBJ intArray(const char* pName, int count)
    {
        const HOBJ hProp = addProp(m_hTest, pName, 1);
        std::vector<int32_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(10 + i);
        WriteIntPropertyArray(hProp, values, 0);
        return hProp;
    }

    static int visibility(HOBJ hObj) { return static_cast<int>(queryParam(hObj, pidVisibility).value.uintRep); }
};

TEST_F(PropertyArraysTest, ReadsTheRangeAskedIntoAVectorOfExactlyThatLength)
{
    const HOBJ hProp = intArray("Values", 5);
    // Starts longer than the result and filled with -7, so a reader that only overwrote the front
    // would leave 15 stale elements and fail the comparison.
    std::vector<int32_t> values(20, -7);
    ReadIntPropertyArray(hProp, values, 0, -1);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    // Both bounds are inclusive: 1 to 3 gives three values, while the end -1 above means up to the
    // last value.
    ReadIntPropertyArray(hProp, values, 1, 3);
    EXPECT_EQ(values, (std::vector<int32_t>{11, 12, 13}));
    ReadIntPropertyArray(hProp, values, 4, 4);
    EXPECT_EQ(values, (std::vector<int32_t>{14}));
}

TEST_F(PropertyArraysTest, NegativeValuesSurviveTheRoundTrip)
{
    const HOBJ hProp = addProp(m_hTest, "Signed", 1);
    // The extremes of int32_t show that neither the sign nor the top bit is lost on the way
    // through the property.
    WriteIntPropertyArray(hProp, {-1, INT32_MIN, INT32_MAX}, 0);
    std::vector<int32_t> values;
    ReadIntPropertyArray(hProp, values, 0, -1);
    EXPECT_EQ(values, (std::vector<int32_t>{-1, INT32_MIN, INT32_MAX}));
}

TEST_F(PropertyArraysTest, WritesFromTheGivenIndexAndMakesTheCallForAnEmptyVector)
{
    const HOBJ hProp = intArray("Values", 3);
    // Index 2 is the last of three values, so 70 replaces 12 and 71 lengthens the array to four.
    WriteIntPropertyArray(hProp, {70, 71}, 2);
    std::vector<int32_t> values;
    ReadIntPropertyArray(hProp, values, 0, -1);
    EXPECT_EQ(values, (std::vector<int32_t>{10, 11, 70, 71}));
    // An empty write still reaches the tree: on a removed property it fails.
    EXPECT_THROW(WriteIntPropertyArray((listOf(m_hTest) & 0xFFFF0000u) | 0x100u, {}, 0), Ezv);
}

TEST_F(PropertyArraysTest, ReadingBeyondTheValuesThrows)
{
    const HOBJ hProp = intArray("Values", 2);
    std::vector<int32_t> values{1};
    // Only indexes 0 and 1 exist. An explicit end of 5 is an error and is not cut down to the last
    // value.
    EXPECT_THROW(ReadIntPropertyArray(hProp, values, 0, 5), Ezv);
}

TEST_F(PropertyArraysTest, ExpertVisibilityReachesNestedEntriesFromTheFirstOneOn)
{
    // Created ahead of the starting entry, so it must keep its visibility: the walk goes forward
    // only.
    const HOBJ hSkipped = addProp(m_hTest, "Before", 1);
    const HOBJ hFirst = addProp(m_hTest, "First", 1);
    CComponentAccessor test(m_hTest);
    const HOBJ hSubList = test.createList("Sub", 0, kReadWrite);
    const HOBJ hInner = addProp(hSubList, "Inner", 1);
    // Follows the sublist, which shows that the walk carries on at the outer level after
    // descending to "Inner".
    const HOBJ hLast = addProp(m_hTest, "Last", 1);

    SetListVisibilityToExpertRecursively(hFirst);
    EXPECT_EQ(visibility(hSkipped), cvBeginner);
    for (const HOBJ hObj : {hFirst, hSubList, hInner, hLast})
        EXPECT_EQ(visibility(hObj), cvExpert) << nameOf(hObj);
    // An absent start does nothing.
    EXPECT_NO_THROW(SetListVisibilityToExpertRecursively(INVALID_ID));
}

} // namespace
} // namespace zv::test
